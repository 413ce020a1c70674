#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace pwtest {
namespace {

long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& folder) {
  Stop();
  m_output.clear();
  m_scanned = 0;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The child starts with SIGPIPE at its default, whatever the test set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return false;
  }
  m_pid = pid;
  m_inFd = in[1];
  m_outFd = out[0];
  return true;
}

int ChildProcess::ReadSome(int timeoutMs) {
  if (m_outFd < 0) return -1;
  pollfd p{m_outFd, POLLIN, 0};
  int r = ::poll(&p, 1, timeoutMs);
  if (r < 0) return errno == EINTR ? 0 : -1;
  if (r == 0) return 0;
  char buffer[4096];
  ssize_t n = ::read(m_outFd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return 0;
  if (n <= 0) {
    ::close(m_outFd);
    m_outFd = -1;
    return -1;
  }
  m_output.append(buffer, static_cast<size_t>(n));
  return 1;
}

std::string ChildProcess::WaitForLine(const std::string& text, int timeoutMs) {
  const long long deadline = NowMs() + timeoutMs;
  for (;;) {
    // Only whole lines count.
    size_t end;
    while ((end = m_output.find('\n', m_scanned)) != std::string::npos) {
      std::string line = m_output.substr(m_scanned, end - m_scanned);
      m_scanned = end + 1;
      if (line.find(text) != std::string::npos) return line;
    }
    const long long left = deadline - NowMs();
    if (left <= 0 || ReadSome(static_cast<int>(left < 1000 ? left : 1000)) < 0) return std::string();
  }
}

void ChildProcess::Stop() {
  if (m_inFd >= 0) {
    ::close(m_inFd);
    m_inFd = -1;
  }
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    const long long deadline = NowMs() + 5000;
    int status = 0;
    for (;;) {
      pid_t r = ::waitpid(m_pid, &status, WNOHANG);
      if (r == m_pid || (r < 0 && errno != EINTR)) break;
      if (NowMs() >= deadline) {
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      ReadSome(50);
    }
    m_pid = -1;
  }
  // What is left in the pipe; a grandchild holding it open is not waited for.
  while (ReadSome(200) > 0) {
  }
  if (m_outFd >= 0) {
    ::close(m_outFd);
    m_outFd = -1;
  }
}

}  // namespace pwtest

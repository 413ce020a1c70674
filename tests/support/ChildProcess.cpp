// A program a test runs in the background (ChildProcess.h).
#include "tests/support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "testsupport/TestHome.h"

namespace pwtest {
namespace {

// Starts a child process, gathers its output in m_output and ends it, with each wait for output
// bounded by a timeout. WaitForLine and Stop both read through ReadSome, which closes the pipe at
// its end, after which further reads return -1 at once. Deadlines use the monotonic clock, so
// setting the system time does not move them.
long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& folder) {
  // Stop comes before the clearing because it still appends the previous program's last output.
  Stop();
  m_output.clear();
  m_scanned = 0;
  const pid_t pid = SpawnWithPipes(argv, &m_inFd, &m_outFd, true, folder);
  if (pid < 0) return false;
  m_pid = pid;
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
    // With "a\nready\npar" read and "ready" wanted, m_scanned goes from 0 to 2 to 8; "par" waits
    // for its newline, and the next call starts there.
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
      // Keeps emptying the pipe, since a program blocked on writing to a full one could not finish
      // its exit.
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

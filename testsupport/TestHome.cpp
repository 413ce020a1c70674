// The tests' own home folder, files and child processes (TestHome.h).
#include "testsupport/TestHome.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Gives tests a scratch home folder, small file helpers, and child processes that talk over pipes
// or hold a file lock. The home is made on the first call that needs it, and that call also
// redirects the environment, so a test must reach TestHome or MakeTempDir before it starts a
// program that should see the redirected folders. SpawnWithPipes leaves closing the pipe ends and
// waiting for the child to its caller; RunProgram does both itself.
extern char** environ;

namespace pwtest {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  // Zero keeps nftw walking, so one entry that cannot be removed does not stop the rest.
  return 0;
}

struct HomeFolder {
  std::string path;
  HomeFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pw-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
      std::perror("mkdtemp");
      // Going on without the folder would let tests write into the real home.
      std::abort();
    }
    path = buf.data();
    const struct {
      const char* var;
      const char* sub;
    } vars[] = {{"HOME", ""},
                {"XDG_DATA_HOME", "/.local/share"},
                {"XDG_CONFIG_HOME", "/.config"},
                {"XDG_CACHE_HOME", "/.cache"},
                {"XDG_STATE_HOME", "/.local/state"}};
    // The variables only name these folders; apart from the home itself, none is created here.
    for (const auto& v : vars) {
      std::string dir = path + v.sub;
      ::setenv(v.var, dir.c_str(), 1);
    }
    ::unsetenv("XDG_DATA_DIRS");
    ::unsetenv("XDG_CONFIG_DIRS");
  }
  ~HomeFolder() {
    // FTW_DEPTH visits a folder after its contents, since remove needs it empty; FTW_PHYS keeps
    // the walk from following links out of the home.
    if (!std::getenv("PW_KEEP_TEST_HOME")) ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
};

HomeFolder& Home() {
  static HomeFolder home;
  return home;
}

}  // namespace

const std::string& TestHome() { return Home().path; }

std::string MakeTempDir(const char* prefix) {
  std::string pattern = TestHome() + "/" + prefix + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return std::string();
  return buf.data();
}

std::string ReadFileText(const std::string& path) {
  std::string out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

bool WriteFileText(const std::string& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    // write may take only part of the data; the next round continues from here.
    done += static_cast<size_t>(n);
  }
  // close can still report a failed write, so its result counts.
  return ::close(fd) == 0;
}

unsigned PathMode(const std::string& path) {
  struct stat st;
  // The file type bits are included: a regular file with mode 0600 gives octal 100600.
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const struct dirent* e = ::readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    ::closedir(dir);
  }
  return names;
}

std::string FolderBytes(const std::string& folder, const std::vector<std::string>& skippedEndings) {
  std::string all;
  // The set is sorted, so the result does not depend on the order readdir gives.
  for (const std::string& name : FolderNames(folder)) {
    bool skipped = false;
    for (const std::string& end : skippedEndings)
      skipped |= name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    if (!skipped) all += name + "\n" + ReadFileText(folder + "/" + name) + "\n";
  }
  return all;
}

pid_t SpawnWithPipes(const std::vector<std::string>& argv, int* inFd, int* outFd, bool withErrors,
                     const std::string& folder) {
  // Index 0 reads and 1 writes: the child uses in[0] and out[1], the parent in[1] and out[0]. The
  // parent closes its copies of the child's ends after the spawn, or reading outFd would never
  // reach end of file.
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return -1;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (withErrors) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so it is reset explicitly.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // Returns an error number directly instead of setting errno.
  int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return -1;
  }
  *inFd = in[1];
  *outFd = out[0];
  return pid;
}

bool WaitFor(const std::function<bool()>& condition, int ms, const std::function<void()>& between) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (between) between();
    if (condition()) return true;
    // Tested after the condition, so even ms = 0 gets one look, and a change during the last sleep
    // is still seen.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int WaitForExit(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    int status = 0;
    // WNOHANG returns 0 while the child runs. A child ended by signal 9 gives 137.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  kill(pid, SIGKILL);
  // Collects the killed child so that no zombie stays behind.
  waitpid(pid, nullptr, 0);
  return -1;
}

std::string RunProgram(const std::vector<std::string>& argv, int* status, const std::string& input) {
  if (status) *status = -1;
  std::string result;
  int inFd = -1, outFd = -1;
  const pid_t pid = SpawnWithPipes(argv, &inFd, &outFd);
  if (pid < 0) return result;
  size_t written = 0;
  // With no input, closing at once lets the child see end of file.
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  // Input and output share one loop: writing all the input first could deadlock with a child
  // blocked on a full output pipe.
  while (outFd >= 0) {
    struct pollfd fds[2];
    int n = 0;
    fds[n++] = {outFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // fds[1] is filled only while inFd is open, so inFd is tested first.
    if (inFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if (w < 0 || written == input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    // A hang-up can arrive with data still in the pipe, so reading goes on until read returns 0.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[65536];
      ssize_t r = ::read(outFd, buf, sizeof buf);
      if (r > 0) {
        result.append(buf, static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        ::close(outFd);
        outFd = -1;
      }
    }
  }
  // The child may close its output before taking all its input.
  if (inFd >= 0) ::close(inFd);
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return result;
}

LockHolder::LockHolder(const std::string& path, int operation, int releaseAfterMs) {
  int ready[2], release[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  if (::pipe2(release, O_CLOEXEC) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  pid_ = ::fork();
  // The child closes its copy of release[1]; otherwise its own read on that pipe would never see
  // the parent's close.
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    // The child opens the file itself, so the lock belongs to its own descriptor and ends with the
    // process.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char ok = (fd >= 0 && ::flock(fd, operation) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    if (releaseAfterMs >= 0) {
      ::usleep(static_cast<useconds_t>(releaseAfterMs) * 1000);
    } else {
      char c;
      (void)!::read(release[0], &c, 1);  // returns when the parent closes its end
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  releaseFd_ = release[1];
  char ok = 'n';
  // Blocks until the child has tried the lock; if the child dies first, read returns 0 and locked_
  // stays false.
  locked_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
  ::close(ready[0]);
}

void LockHolder::Release() {
  // Closing this end wakes a child waiting in read; a child with a time limit sleeps it out first,
  // and the wait below lasts that long.
  if (releaseFd_ >= 0) ::close(releaseFd_);
  releaseFd_ = -1;
  if (pid_ > 0) {
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  // Resetting both fields makes a second call, such as the destructor's, do nothing; locked_ keeps
  // its value.
  pid_ = -1;
}

}  // namespace pwtest

// A temporary home folder for the test process, so that nothing a test does
// reaches the real user's files.
#pragma once
#include <sys/types.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace pwtest {

// The temporary home of this test process ($HOME and every $XDG_* folder
// point into it while the tests run).
const std::string& TestHome();

// A new empty folder inside the test home.
std::string MakeTempDir(const char* prefix = "t");

// Whole content of a file, or "" when it cannot be read.
std::string ReadFileText(const std::string& path);

// Writes bytes to a file (created 0600, truncated); false on failure.
bool WriteFileText(const std::string& path, const std::string& data);

// st_mode of the entry at the path, links not followed; 0 when there is none.
unsigned PathMode(const std::string& path);

// The names in a folder, "." and ".." left out (hidden names included).
std::set<std::string> FolderNames(const std::string& folder);

// Every name in a folder with the bytes of its file, one after the other;
// the names that end in one of the endings (files a reader changes, such as
// SQLite's shared memory) left out. Equal answers: the folder is unchanged.
std::string FolderBytes(const std::string& folder, const std::vector<std::string>& skippedEndings = {});

// Starts a program from an argument vector (found on PATH when the name has
// no '/') with its standard input and output on new pipes, its standard
// error too when withErrors is set, and SIGPIPE at its default whatever the
// test set; in the folder, or the current one when it is empty. Returns the
// process id and the test's ends of the pipes in *inFd and *outFd
// (close-on-exec), or -1 (the descriptors untouched) when it cannot start.
pid_t SpawnWithPipes(const std::vector<std::string>& argv, int* inFd, int* outFd, bool withErrors = false,
                     const std::string& folder = std::string());

// Runs a program from an argument vector and returns its standard output;
// the exit status goes to *status when given (-1 when it could not start).
std::string RunProgram(const std::vector<std::string>& argv, int* status = nullptr,
                       const std::string& input = std::string());

// Waits until the condition holds, up to ms milliseconds, looking every 10
// ms and running `between` (pending window events, say) before each look;
// the condition's last answer.
bool WaitFor(const std::function<bool()>& condition, int ms, const std::function<void()>& between = {});

// Waits up to the time for the child to end: its exit status, 128 + the
// signal that ended it, or -1 when it did not end in time (it is then
// killed).
int WaitForExit(pid_t pid, int seconds);

// A second process that holds a flock (LOCK_SH or LOCK_EX) on a file until
// Release() or destruction, or, with releaseAfterMs >= 0, until that time has
// passed.
class LockHolder {
 public:
  LockHolder(const std::string& path, int operation, int releaseAfterMs = -1);
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  // Whether the process got the lock.
  bool Locked() const { return locked_; }
  // Ends the process (and so its lock) and waits for it.
  void Release();

 private:
  int pid_ = -1;
  int releaseFd_ = -1;
  bool locked_ = false;
};

}  // namespace pwtest

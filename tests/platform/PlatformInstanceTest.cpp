// One running copy per book: the lock file decides which copy is first,
// whoever holds the socket name; a later start reaches the first copy over
// the socket and is answered; connections that send nothing (or half a
// request) hold up neither the event loop nor a later request.
#include "platform/PlatformInstance.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformMainLoop.h"
#include "testsupport/TestHome.h"

namespace {

// A socket name of its own for each use, and a lock file beside the test's.
struct InstanceNames {
  std::string name;
  std::string lockPath;
  InstanceNames() {
    static int count = 0;
    name = "pw-test-instance-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    lockPath = pwtest::MakeTempDir("instance") + "/running.lock";
  }
};

sockaddr_un AbstractAddress(const std::string& name, socklen_t* length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// Runs the event loop until the condition holds; false after 20 s.
bool PumpUntil(const std::function<bool()>& condition) {
  const auto start = std::chrono::steady_clock::now();
  while (!condition()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) return false;
    PlatformRunMainLoopOnce(20);
  }
  return true;
}

// A client connection to the name; -1 when it could not connect.
int ConnectTo(const std::string& name) {
  socklen_t length = 0;
  sockaddr_un address = AbstractAddress(name, &length);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// A later start's request "reopen" from another thread while this one runs
// the event loop: 1 when the running copy answered, else 0.
int SendWhileTheLoopRuns(const std::string& name) {
  std::atomic<int> sent{-1};
  std::thread sender([&] { sent = PlatformSendInstanceRequest(name.c_str(), "reopen", 10000) ? 1 : 0; });
  PumpUntil([&] { return sent.load() >= 0; });
  sender.join();
  return sent.load();
}

// Someone who took the name before the program started: this process with
// the name bound but not listening, or (when the tests run as root) a
// process of another user that listens on it. Gives the name up when it
// goes.
class Squatter {
 public:
  Squatter(const std::string& name, bool otherUser) {
    socklen_t length = 0;
    sockaddr_un address = AbstractAddress(name, &length);
    if (!otherUser) {
      fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
      return;
    }
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && fd >= 0 &&
                      ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0;
      const char answer = ok ? '1' : '0';
      if (::write(ready[1], &answer, 1) != 1) _exit(1);
      char byte = 0;
      while (::read(hold[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char answer = '0';
    bound_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
    ::close(ready[0]);
  }
  ~Squatter() {
    if (fd_ >= 0) ::close(fd_);
    if (hold_ >= 0) ::close(hold_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  Squatter(const Squatter&) = delete;
  Squatter& operator=(const Squatter&) = delete;
  bool Bound() const { return bound_; }

 private:
  int fd_ = -1;    // this process's socket on the name
  int pid_ = -1;   // the other user's process
  int hold_ = -1;  // closing it ends that process
  bool bound_ = false;
};

TEST(PlatformInstance, TheLockDecidesWhoeverHoldsTheName) {
  PlatformEnsureApplication();
  struct Case {
    const char* what;
    bool otherUser;
  };
  for (const Case& c : {Case{"bound, not listening", false}, Case{"another user listening", true}}) {
    SCOPED_TRACE(c.what);
    if (c.otherUser && ::geteuid() != 0) {
      std::printf("another user's squatter needs root; skipped\n");
      continue;
    }
    const InstanceNames names;
    Squatter squatter(names.name, c.otherUser);
    ASSERT_TRUE(squatter.Bound());
    PlatformInstanceChannel first;
    EXPECT_EQ(first.Listen(names.name.c_str(), names.lockPath.c_str()), kInstanceFirst);
    EXPECT_TRUE(first.HoldsLock());
    EXPECT_FALSE(first.IsListening());
    // A second copy is never let in: it sees the first copy and, as the
    // name does not answer as this user, gets no answer.
    PlatformInstanceChannel second;
    EXPECT_EQ(second.Listen(names.name.c_str(), names.lockPath.c_str()), kInstanceRunning);
    EXPECT_FALSE(second.HoldsLock());
    EXPECT_FALSE(PlatformSendInstanceRequest(names.name.c_str(), "reopen", 2000));
    // Once the first copy has ended, the next start is first.
    first.Close();
    EXPECT_EQ(second.Listen(names.name.c_str(), names.lockPath.c_str()), kInstanceFirst);
  }
}

// A later start, in this process or another one, finds the first copy and
// its request is handed to the first copy's handler and answered.
TEST(PlatformInstance, ASecondCopyIsRefusedAndItsRequestReachesTheFirst) {
  PlatformEnsureApplication();
  const InstanceNames names;
  PlatformInstanceChannel first;
  ASSERT_EQ(first.Listen(names.name.c_str(), names.lockPath.c_str()), kInstanceFirst);
  EXPECT_TRUE(first.IsListening());
  std::vector<std::string> requests;
  first.Watch([&](const std::string& request) { requests.push_back(request); });
  {
    PlatformInstanceChannel second;
    EXPECT_EQ(second.Listen(names.name.c_str(), names.lockPath.c_str()), kInstanceRunning);
    EXPECT_FALSE(second.IsListening());
  }
  // Another process that holds the lock is a running copy too.
  {
    PlatformInstanceChannel other;
    const InstanceNames otherNames;
    pwtest::WriteFileText(otherNames.lockPath, "");
    pwtest::LockHolder holder(otherNames.lockPath, LOCK_EX);
    ASSERT_TRUE(holder.Locked());
    EXPECT_EQ(other.Listen(otherNames.name.c_str(), otherNames.lockPath.c_str()), kInstanceRunning);
  }
  EXPECT_EQ(SendWhileTheLoopRuns(names.name), 1);
  EXPECT_EQ(requests, std::vector<std::string>{"reopen"});
}

// Connections left silent, and one that sends half its request, stay open
// and waiting while a later start's request is handled at once; the half
// request is handled when its rest comes; a closed one goes.
TEST(PlatformInstance, IdleConnectionsHoldNothingUp) {
  PlatformEnsureApplication();
  const InstanceNames names;
  PlatformInstanceChannel first;
  ASSERT_EQ(first.Listen(names.name.c_str(), names.lockPath.c_str()), kInstanceFirst);
  std::vector<std::string> requests;
  first.Watch([&](const std::string& request) { requests.push_back(request); });
  std::vector<int> idle;
  for (int i = 0; i < 5; ++i) {
    idle.push_back(ConnectTo(names.name));
    ASSERT_GE(idle.back(), 0);
  }
  const int half = ConnectTo(names.name);
  ASSERT_GE(half, 0);
  ASSERT_EQ(::send(half, "reo", 3, MSG_NOSIGNAL), 3);
  ASSERT_TRUE(PumpUntil([&] { return first.PendingConnections() == 6; }));

  EXPECT_EQ(SendWhileTheLoopRuns(names.name), 1);
  EXPECT_EQ(requests, std::vector<std::string>{"reopen"});
  // Nothing was answered to the silent ones, nor were they dropped.
  for (const int fd : idle) {
    char byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);
  }
  ASSERT_EQ(::send(half, "pen\n", 4, MSG_NOSIGNAL), 4);
  ASSERT_TRUE(PumpUntil([&] { return requests.size() == 2; }));
  EXPECT_EQ(requests[1], "reopen");
  char answer[8] = {};
  ASSERT_TRUE(PumpUntil([&] { return ::recv(half, answer, sizeof answer - 1, MSG_DONTWAIT | MSG_PEEK) == 3; }));
  EXPECT_STREQ(answer, "ok\n");
  EXPECT_EQ(first.PendingConnections(), 5u);
  for (const int fd : idle) ::close(fd);
  ::close(half);
  EXPECT_TRUE(PumpUntil([&] { return first.PendingConnections() == 0; }));
}

}  // namespace

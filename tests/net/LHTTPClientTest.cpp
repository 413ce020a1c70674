// The HTTP client against Python's http.server and the scripted fixture
// tests/net/http_fixture.py, both on 127.0.0.1.
#include "net/LHTTPClient.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "net/LSocket.h"
#include "tests/net/NetTestSupport.h"
#include "testsupport/TestHome.h"

namespace {

using pwtest::ChildProcess;
using pwtest::StopContext;

// Runs downloads, buffered GETs and form posts against local servers and checks the result code,
// the bytes and what is left in the download folder. HTTPFixtureTest starts a scripted server and
// a fresh folder for its tests; the plain tests start Python's server or a listener that accepts
// nothing. Requests are checked by having the server echo them, and failures by finding the
// earlier file unchanged with nothing beside it. Stopping is driven through the task context,
// which counts the stop tests and progress reports.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string Base(int port) { return "http://127.0.0.1:" + std::to_string(port); }

class HTTPFixtureTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can rely on a live port
  // and an empty folder.
  void SetUp() override {
    port = pwtest::StartHTTPFixture(fixture);
    ASSERT_NE(port, 0) << fixture.Output();
    folder = pwtest::MakeTempDir("dl");
  }
  ChildProcess fixture;
  int port = 0;
  std::string folder;
};

TEST(HTTPClient, FilesFromPythonServerArriveWhole) {
  const std::string served = pwtest::MakeTempDir("www");
  // Covers an empty body, a single byte, both sides of a power of two and a megabyte. Copied in
  // pieces of 8192 bytes, for example, 8193 leaves a last piece of one byte.
  const size_t sizes[] = {0, 1, 8192, 8193, 1 << 20};
  for (size_t n : sizes) ASSERT_TRUE(pwtest::WriteFileText(served + "/f" + std::to_string(n), pwtest::PatternBytes(n)));
  ChildProcess server;
  const int port = pwtest::StartPythonHTTPServer(server, served);
  ASSERT_NE(port, 0) << server.Output();
  const std::string saved = pwtest::MakeTempDir("dl");

  for (size_t n : sizes) {
    const std::string name = "/f" + std::to_string(n);
    StopContext task;
    EXPECT_EQ(DownloadURLToFile(task, (Base(port) + name).c_str(), (saved + name).c_str()), kTaskDone) << n;
    // Compared inside EXPECT_TRUE, so a mismatch does not print up to a megabyte of binary data.
    EXPECT_TRUE(pwtest::ReadFileText(saved + name) == pwtest::PatternBytes(n)) << n;
    // An empty body has no bytes to report, so progress is demanded only from the other sizes.
    if (n > 0) {
      EXPECT_GT(task.nProgressCalls, 0) << n;
    }
  }

  StopContext task;
  EXPECT_EQ(DownloadURLToFile(task, (Base(port) + "/missing").c_str(), (saved + "/missing").c_str()), kTaskFailed);
  EXPECT_FALSE(Exists(saved + "/missing"));

  std::string buffer(20000, 'x');
  EXPECT_EQ(HTTPGetToBuffer(task, (Base(port) + "/f8193").c_str(), buffer.data(), buffer.size(), 20000), kTaskDone);
  EXPECT_EQ(GetHTTPStatusCode(buffer.c_str()), 200);
  // The first NUL comes in the body, so this C string still holds the whole header.
  const std::string reply(buffer.c_str(), std::strlen(buffer.c_str()));
  EXPECT_NE(reply.find("Content-Length: 8193\r\n"), std::string::npos);
  // The body holds NUL bytes: compare what precedes the first of them.
  const std::string body = pwtest::PatternBytes(8193);
  // The blank line ends the header and the body starts four bytes later. The comparison below goes
  // by length, so it runs on past the NUL bytes.
  const size_t at = buffer.find("\r\n\r\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(buffer.compare(at + 4, 8193, body), 0);

  // A reply larger than the buffer fills it and is cut there.
  char small[16];
  EXPECT_EQ(HTTPGetToBuffer(task, (Base(port) + "/f8193").c_str(), small, sizeof small, 20000), kTaskDone);
  // Sixteen bytes hold these 15 characters and the terminator. The cut still counts as kTaskDone,
  // so the result does not tell a caller that the reply was longer.
  EXPECT_STREQ(small, "HTTP/1.0 200 OK");
}

TEST_F(HTTPFixtureTest, RequestBytesAreExact) {
  // The server returns the request as the body, so the saved file is what the client sent. Host
  // repeats the port, a query and its escapes pass unchanged, and a URL without a path asks for
  // "/".
  struct Case {
    std::string url, expected;
  } cases[] = {
      {Base(port) + "/echo", "GET /echo HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"},
      {"http://localhost:" + std::to_string(port) + "/echo?q=a%20b&n=1",
       "GET /echo?q=a%20b&n=1 HTTP/1.0\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n"},
      {Base(port), "GET / HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    StopContext task;
    const std::string path = folder + "/echo";
    EXPECT_EQ(DownloadURLToFile(task, c.url.c_str(), path.c_str()), kTaskDone) << c.url;
    EXPECT_EQ(pwtest::ReadFileText(path), c.expected) << c.url;
  }
}

TEST_F(HTTPFixtureTest, RepliesAreSavedOrRefused) {
  // The limit is inclusive: the 5000 bytes of "/big" pass at 5000 and fail at 4999, and
  // "/bignolength" shows the same for a reply that announces no length. For the failing rows
  // savedBytes is not used.
  struct Case {
    const char* path;
    uint64_t limit;
    LTaskResult status;
    size_t savedBytes;  // the fixture's pattern of that many bytes
  } cases[] = {
      {"/redirect", kDefaultDownloadLimit, kTaskFailed, 0},
      {"/short", kDefaultDownloadLimit, kTaskFailed, 0},
      {"/nohttp", kDefaultDownloadLimit, kTaskFailed, 0},
      {"/negative", kDefaultDownloadLimit, kTaskFailed, 0},
      {"/junk", kDefaultDownloadLimit, kTaskFailed, 0},
      {"/cuthead", kDefaultDownloadLimit, kTaskFailed, 0},
      {"/big", 4999, kTaskFailed, 0},
      {"/bignolength", 4999, kTaskFailed, 0},
      {"/big", 5000, kTaskDone, 5000},
      {"/bignolength", 5000, kTaskDone, 5000},
      {"/nolength", kDefaultDownloadLimit, kTaskDone, 20000},
      {"/zero", kDefaultDownloadLimit, kTaskDone, 0},
      // Header names in any letter case, with or without the blank.
      {"/lower", kDefaultDownloadLimit, kTaskFailed, 0},
      {"/lowerneg", kDefaultDownloadLimit, kTaskFailed, 0},
      {"/upper", kDefaultDownloadLimit, kTaskDone, 5},
  };
  std::string pattern;
  // The bytes count from 0 to 255 and start again, so byte 256 is 0. The 20000 bytes cover the
  // longest saved reply, and shorter ones are compared with a prefix.
  for (int i = 0; i < 20000; ++i) pattern.push_back(static_cast<char>(i & 0xFF));
  for (const auto& c : cases) {
    StopContext task;
    const std::string file = folder + "/reply";
    // No file, and an earlier file at the path: a failure leaves either as
    // it was, and nothing else behind.
    for (bool earlier : {false, true}) {
      ::unlink(file.c_str());
      if (earlier) {
        ASSERT_TRUE(pwtest::WriteFileText(file, "earlier"));
      }
      EXPECT_EQ(DownloadURLToFile(task, (Base(port) + c.path).c_str(), file.c_str(), c.limit), c.status) << c.path;
      if (c.status == kTaskDone) {
        EXPECT_TRUE(pwtest::ReadFileText(file) == pattern.substr(0, c.savedBytes)) << c.path;
        // Holds in both rounds: a file that replaces an earlier one also ends with access for its
        // owner only.
        EXPECT_EQ(pwtest::PathMode(file) & 0777, 0600u) << c.path;
      } else if (earlier) {
        EXPECT_EQ(pwtest::ReadFileText(file), "earlier") << c.path;
      } else {
        EXPECT_FALSE(Exists(file)) << c.path;
      }
      // The listing catches a temporary file left under another name, which a look at the target
      // path alone would miss.
      EXPECT_EQ(pwtest::FolderNames(folder),
                (earlier || c.status == kTaskDone ? std::set<std::string>{"reply"} : std::set<std::string>{}))
          << c.path;
    }
  }
}

// Asks to stop at the second stop test after the first part of the body
// arrived: the client is then waiting for the rest of it.
class StopInTheBodyContext : public StopContext {
 public:
  // Only the first report sets the limit, because it is negative until then. With 7 checks made it
  // becomes 8; if later reports set it too, they would keep moving the stop away.
  void SetProgress(double fraction) override {
    StopContext::SetProgress(fraction);
    if (nStopAfterChecks < 0) nStopAfterChecks = nChecks + 1;
  }
};

TEST_F(HTTPFixtureTest, StopDuringTheBodyGivesOneAndNoFile) {
  StopInTheBodyContext task;
  const std::string file = folder + "/stalled";
  ASSERT_TRUE(pwtest::WriteFileText(file, "earlier"));
  // The server stays silent for longer than any receive budget: only the
  // stop can end the download with 1.
  EXPECT_EQ(DownloadURLToFile(task, (Base(port) + "/stall").c_str(), file.c_str()), kTaskStopped);
  // Shows that the stop came after body bytes had arrived and not while connecting.
  EXPECT_GT(task.nProgressCalls, 0);
  EXPECT_EQ(pwtest::ReadFileText(file), "earlier");
  EXPECT_EQ(pwtest::FolderNames(folder), std::set<std::string>{"stalled"});
}

TEST_F(HTTPFixtureTest, KilledDownloadLeavesNoPartialFileUnderItsName) {
  const std::string file = folder + "/feed.xml";
  ASSERT_TRUE(pwtest::WriteFileText(file, "earlier"));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child leaves through _exit, so it runs none of the destructors or test reporting it
  // inherited from the parent, whose server must live on.
  if (pid == 0) {
    StopContext task;
    DownloadURLToFile(task, (Base(port) + "/stall").c_str(), file.c_str());
    ::_exit(0);
  }
  // Wait until the first piece of the body is on disk, then kill.
  auto bodyOnDisk = [&] {
    // The earlier file has 7 bytes, so only the partial download can reach 8192, whatever its name
    // is.
    for (const std::string& name : pwtest::FolderNames(folder))
      if (pwtest::ReadFileText(folder + "/" + name).size() >= 8192) return true;
    return false;
  };
  bool arrived = false;
  // Polls up to 3000 times with 10 ms between, so it gives up after about 30 seconds.
  for (int i = 0; i < 3000 && !(arrived = bodyOnDisk()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Checked only after the kill and the waitpid, so a download that never got going leaves no
  // child process behind.
  ASSERT_TRUE(arrived);
  EXPECT_EQ(pwtest::ReadFileText(file), "earlier");

  // The next download of the same file replaces it and removes what the
  // killed one left.
  StopContext task;
  EXPECT_EQ(DownloadURLToFile(task, (Base(port) + "/big").c_str(), file.c_str()), kTaskDone);
  EXPECT_EQ(pwtest::ReadFileText(file).size(), 5000u);
  EXPECT_EQ(pwtest::FolderNames(folder), std::set<std::string>{"feed.xml"});
}

TEST_F(HTTPFixtureTest, HttpsAddressNeverGoesOverPlainHTTP) {
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/echo";
  StopContext task;
  const std::string file = folder + "/secure";
  EXPECT_EQ(DownloadURLToFile(task, url.c_str(), file.c_str()), kTaskFailed);
  EXPECT_FALSE(Exists(file));
  char buffer[256];
  EXPECT_EQ(HTTPGetToBuffer(task, url.c_str(), buffer, sizeof buffer, 5000), kTaskFailed);
  // The array was never initialised, so an empty string here means the failed call itself wrote
  // the terminator.
  EXPECT_STREQ(buffer, "");
  // The server is ended before its output is searched, so the missing REQUEST line is judged on
  // the finished log. TLS HELLO shows that the client did connect and opened with a handshake.
  fixture.Stop();
  EXPECT_NE(fixture.Output().find("TLS HELLO"), std::string::npos) << fixture.Output();
  EXPECT_EQ(fixture.Output().find("REQUEST"), std::string::npos) << fixture.Output();
}

TEST_F(HTTPFixtureTest, PostFormSendsExactBytes) {
  StopContext task;
  int fd = -1;
  const std::string host = "127.0.0.1:" + std::to_string(port);
  ASSERT_EQ(SocketConnect(task, &fd, host.c_str(), 10000), kTaskDone);
  const std::string body = "name=caf%C3%A9&id=7";
  ASSERT_EQ(SocketHTTPPostForm(task, fd, host.c_str(), "/echo", body.c_str(), 10000), kTaskDone);
  std::string reply;
  char piece[1024];
  uint64_t n = 0;
  while (SocketReceive(task, fd, piece, sizeof piece, &n, 10000) == kTaskDone) reply.append(piece, n);
  CloseSocket(&fd);
  const std::string sent =
      "POST /echo HTTP/1.0\r\nHost: " + host +
      "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  // The reply's own header precedes the echo, so only the tail is compared. Without this check a
  // short reply would wrap the unsigned subtraction and make substr throw.
  ASSERT_GE(reply.size(), sent.size());
  EXPECT_EQ(reply.substr(reply.size() - sent.size()), sent);

  // With no socket (-1) the call gives kTaskDone, so that result alone does not prove that a form
  // was sent.
  EXPECT_EQ(SocketHTTPPostForm(task, -1, host.c_str(), "/echo", "a=1", 1000), kTaskDone);
}

// Nothing reaches the server: the listener never sees a connection.
TEST(HTTPClient, MalformedRequestsAreRefusedBeforeConnecting) {
  int listener = -1;
  const int port = pwtest::ListenWithoutAccepting(&listener);
  ASSERT_NE(port, 0);
  const std::string base = Base(port);
  const std::string hosts = "http://127.0.0.1:" + std::to_string(port) + ":" + std::to_string(port);
  // Each URL breaks one rule: a blank, a line break that would add a header line, two control
  // characters, a second port, a user name, another scheme and a path over the length limit.
  const std::string urls[] = {
      base + "/a b",
      base + "/a\r\nX-Injected: 1",
      base + "/a\x01",
      base + "/a\x7f",
      hosts + "/a",
      "http://user@127.0.0.1:" + std::to_string(port) + "/a",
      "ftp://127.0.0.1:" + std::to_string(port) + "/a",
      base + "/" + std::string(kMaxURLPathLength + 10, 'p'),
  };
  const std::string folder = pwtest::MakeTempDir("dl");
  for (const auto& url : urls) {
    StopContext task;
    EXPECT_EQ(DownloadURLToFile(task, url.c_str(), (folder + "/x").c_str()), kTaskFailed) << url;
    char buffer[64];
    EXPECT_EQ(HTTPGetToBuffer(task, url.c_str(), buffer, sizeof buffer, 1000), kTaskFailed) << url;
  }
  StopContext task;
  int fd = -1;
  // This succeeds although nobody accepts, because the kernel completes connections into the
  // listener's backlog.
  ASSERT_EQ(SocketConnect(task, &fd, ("127.0.0.1:" + std::to_string(port)).c_str(), 5000), kTaskDone);
  EXPECT_EQ(SocketHTTPPostForm(task, fd, "127.0.0.1", "/a b", "x=1", 1000), kTaskFailed);
  EXPECT_EQ(SocketHTTPPostForm(task, fd, "h:1:2", "/a", "x=1", 1000), kTaskFailed);
  // The one connection made by hand, with nothing sent on it.
  ::fcntl(listener, F_SETFL, O_NONBLOCK);
  // If a refused URL had connected, it would be first in the queue, and the accept after this one
  // would find another.
  int accepted = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  ASSERT_GE(accepted, 0);
  char byte;
  // Negative means that nothing is waiting. A closed peer would give 0, so the client's socket has
  // to stay open until after this check.
  EXPECT_LT(::recv(accepted, &byte, 1, MSG_DONTWAIT), 0);
  ::close(accepted);
  CloseSocket(&fd);
  EXPECT_LT(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC), 0);
  ::close(listener);
  EXPECT_FALSE(Exists(folder + "/x"));
}

TEST(HTTPClient, FailedConnectionEmptiesTheBuffer) {
  int listener = -1;
  const int port = pwtest::ListenWithoutAccepting(&listener);
  ::close(listener);  // nothing listens there now
  StopContext task;
  // Filled beforehand to show that a failed connection clears what an earlier call left.
  char buffer[32] = "stale";
  EXPECT_EQ(HTTPGetToBuffer(task, (Base(port) + "/").c_str(), buffer, sizeof buffer, 2000), kTaskFailed);
  EXPECT_STREQ(buffer, "");
}

}  // namespace

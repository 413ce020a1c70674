// The socket layer against peers inside the test process: socket pairs for
// the readers, loopback listeners for connecting.
#include "net/LSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "net/LSocketConnection.h"
#include "tests/net/NetTestSupport.h"

namespace {

using pwtest::LoopbackAddress;
using pwtest::StopContext;

// Both ends of a connected pair; the test writes into peer.
struct SocketPair {
  // -1 means "not open". If socketpair fails both ends stay that way, and the first Write()
  // reports it.
  int local = -1;
  int peer = -1;
  SocketPair() {
    int sv[2];
    // Both ends are non-blocking, so a reader that finds no data has to wait with its own time
    // limit and stop checks and cannot hang in the read itself.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv) == 0) {
      local = sv[0];
      peer = sv[1];
    }
  }
  ~SocketPair() {
    if (local >= 0) ::close(local);
    ClosePeer();
  }
  // The ASSERT leaves only this function, not the test that called it.
  void Write(const std::string& bytes) const {
    ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void ClosePeer() {
    if (peer >= 0) ::close(peer);
    // Resetting the number lets the destructor call this again after a test has closed the peer; a
    // second close could hit an unrelated descriptor that was given the same number.
    peer = -1;
  }
};

// Every member of the line-reader family reads the same lines.
enum class Reader { kPlainHeap, kPlainFixed, kConnectionHeap, kConnectionFixed };

// Reads one line with the chosen reader and gives its text in the same form for all four, so that
// one table of cases serves them all.
LTaskResult ReadLine(Reader reader, int fd, std::string* line) {
  StopContext task;
  LString heap;
  char text[kShortTextSize];
  // The capacity is one less than the array, leaving room for the terminator.
  LFormatBuffer fixed{text, 0, kShortTextSize - 1};
  LTaskResult r;
  if (reader == Reader::kPlainHeap || reader == Reader::kPlainFixed) {
    r = reader == Reader::kPlainHeap ? ReadHTTPHeaderLinePlain(task, fd, heap, 2000)
                                     : ReadHTTPHeaderLineFixedPlain(task, fd, fixed, 2000);
  } else {
    // The connection object lives for one line only. A reader that kept bytes from beyond the line
    // end inside it would lose them, and the next call would miss its line.
    LSocketConnection connection;
    connection.nSocket = fd;
    r = reader == Reader::kConnectionHeap ? connection.ReadHeaderLine(task, heap, 2000)
                                          : connection.ReadHeaderLineFixed(task, fixed, 2000);
    // Without this the connection would still hold a descriptor that SocketPair closes later.
    connection.nSocket = -1;  // the pair keeps it
  }
  *line = reader == Reader::kPlainHeap || reader == Reader::kConnectionHeap ? std::string(heap.c_str())
                                                                            : std::string(text, fixed.nLength);
  return r;
}

TEST(SocketLines, EveryReaderSplitsLinesAlike) {
  // With pieces of 48 bytes, 100 characters and the line feed take three: 48 + 48 + 5.
  const std::string longLine(100, 'a');
  // 47 characters and the CR fill the piece exactly, so the LF arrives with the next one. The CR
  // must be dropped even so, and "next" must begin cleanly.
  const std::string crAtPieceEnd(47, 'b');  // its CR ends the first 48-byte piece
  struct Case {
    std::string sent;
    bool closeAfter;
    std::vector<std::string> lines;
    LTaskResult lastStatus;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n", false, {"HTTP/1.0 200 OK", "Content-Length: 5", ""}, kTaskDone},
      {longLine + "\n", false, {longLine}, kTaskDone},
      {crAtPieceEnd + "\r\nnext\r\n", false, {crAtPieceEnd, "next"}, kTaskDone},
      {"partial", true, {"partial"}, kTaskDone},  // text, then the close: the text
      {"", true, {""}, kTaskFailed},              // the close alone: failure
  };
  for (Reader reader : {Reader::kPlainHeap, Reader::kPlainFixed, Reader::kConnectionHeap, Reader::kConnectionFixed}) {
    for (const auto& c : cases) {
      SocketPair pair;
      pair.Write(c.sent);
      if (c.closeAfter) pair.ClosePeer();
      // Only the last line of a case can have another status than kTaskDone; the ones before it
      // must succeed.
      for (size_t i = 0; i < c.lines.size(); ++i) {
        std::string line;
        LTaskResult r = ReadLine(reader, pair.local, &line);
        const bool last = i + 1 == c.lines.size();
        EXPECT_EQ(r, last ? c.lastStatus : kTaskDone) << c.sent << " reader " << int(reader);
        // After a failure the text is not compared, as the status is all the case promises.
        if (r == kTaskDone) {
          EXPECT_EQ(line, c.lines[i]) << c.sent << " reader " << int(reader);
        }
      }
    }
  }
}

TEST(SocketLines, FixedReadersDropWhatDoesNotFit) {
  SocketPair pair;
  pair.Write("0123456789abcdef\r\n");
  StopContext task;
  // Eight bytes hold seven characters and the terminator. Of the 16 sent, "0123456" is kept and
  // nine are dropped, and the read still counts as done.
  char text[8];
  LFormatBuffer line{text, 0, sizeof text - 1};
  EXPECT_EQ(ReadHTTPHeaderLineFixedPlain(task, pair.local, line, 2000), kTaskDone);
  EXPECT_STREQ(text, "0123456");
}

TEST(SocketReceive, PeerClosingBeforeSendingFails) {
  {
    SocketPair pair;
    pair.ClosePeer();
    StopContext task;
    char buffer[16];
    // Starts at 99 so that the 0 checked below must have been written by the failing call.
    uint64_t n = 99;
    EXPECT_EQ(SocketReceive(task, pair.local, buffer, sizeof buffer, &n, 2000), kTaskFailed);
    EXPECT_EQ(n, 0u);
  }
  {
    SocketPair pair;
    pair.ClosePeer();
    StopContext task;
    LSocketConnection connection;
    connection.nSocket = pair.local;
    char buffer[16];
    uint64_t n = 99;
    EXPECT_EQ(connection.Receive(task, buffer, sizeof buffer, &n, 2000), kTaskFailed);
    // The object remembers the close, which lets a caller tell it from a timeout.
    EXPECT_TRUE(connection.IsClosedByPeer());
    connection.nSocket = -1;
  }
}

TEST(SocketReceive, ExactCollectsPiecesAndReportsShortData) {
  SocketPair pair;
  // Two writes of 3 and 5 bytes for one request of 8: the call must not depend on how the bytes
  // were cut up.
  pair.Write("abc");
  pair.Write("defgh");
  StopContext task;
  char buffer[16] = {};
  uint64_t n = 0;
  EXPECT_EQ(SocketReceiveExact(task, pair.local, buffer, 8, &n, 2000), kTaskDone);
  EXPECT_EQ(std::string(buffer, n), "abcdefgh");
  pair.Write("xy");
  pair.ClosePeer();
  // Asks for five bytes when two are left before the close. The result is a failure, but the count
  // and the buffer still give the two that came.
  EXPECT_EQ(SocketReceiveExact(task, pair.local, buffer, 5, &n, 2000), kTaskFailed);
  EXPECT_EQ(std::string(buffer, n), "xy");
}

TEST(SocketReceive, WaitsEndOnClosedDescriptorAndStop) {
  StopContext task;
  // poll() ignores a negative descriptor, so an unguarded wait would sit through its whole budget.
  EXPECT_EQ(WaitSocketReadable(task, -1, 1000), kTaskFailed);
  SocketPair pair;
  StopContext stopping;
  // With an endless budget and a silent peer, the second stop check is the only way out of the
  // wait.
  stopping.nStopAfterChecks = 2;
  EXPECT_EQ(WaitSocketReadable(stopping, pair.local, kWaitForever), kTaskStopped);
  // A budget of one slice polls once: the first stop test only.
  StopContext counting;
  EXPECT_EQ(WaitSocketReadable(counting, pair.local, 200), kTaskFailed);
  EXPECT_EQ(counting.nChecks, 1);
}

// A listener whose queue is full: connects to it stay in progress.
struct FullListener {
  int listener = -1;
  int filler = -1;
  int port = 0;
  FullListener() {
    // With a backlog of 0 the single connection of filler, which is never accepted, fills the
    // queue; Linux then leaves further attempts unanswered instead of refusing them.
    port = pwtest::ListenWithoutAccepting(&listener, 0);
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = LoopbackAddress(port);
    ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  ~FullListener() {
    ::close(filler);
    ::close(listener);
  }
};

TEST(SocketConnect, BudgetIsCountedInSlices) {
  FullListener full;
  ASSERT_NE(full.port, 0);
  // The budget is rounded up to slices of 200 ms: 200 gives one slice and 2 checks, 201 gives two
  // slices and 3 checks, 600 gives three slices and 4 checks.
  for (uint32_t budget : {200u, 201u, 600u}) {
    StopContext task;
    int fd = -1;
    EXPECT_EQ(SocketConnectAddress(task, &fd, LoopbackAddress(full.port), budget), kTaskFailed);
    EXPECT_EQ(fd, -1);
    // One stop test first, then one after each idle slice.
    EXPECT_EQ(task.nChecks, 1 + static_cast<int>((budget + 199) / 200)) << budget;
  }
}

TEST(SocketConnect, StopDuringConnectGivesOne) {
  FullListener full;
  ASSERT_NE(full.port, 0);
  StopContext task;
  // The first check comes before any waiting, so the third follows two idle slices: the stop falls
  // while the connect is in progress.
  task.nStopAfterChecks = 3;
  int fd = -1;
  EXPECT_EQ(SocketConnectAddress(task, &fd, LoopbackAddress(full.port), kWaitForever), kTaskStopped);
  EXPECT_EQ(fd, -1);

  LSocketConnection connection;
  StopContext task2;
  task2.nStopAfterChecks = 3;
  EXPECT_EQ(connection.ConnectAddress(task2, "127.0.0.1", LoopbackAddress(full.port), kWaitForever), kTaskStopped);
  EXPECT_FALSE(connection.IsOpen());
  // The host was passed in, but it may be kept only for a connection that was made.
  EXPECT_STREQ(connection.szPeerHost, "");
}

TEST(SocketConnect, RefusedAndEmptyListsFail) {
  int fd = -1;
  int port = pwtest::ListenWithoutAccepting(&fd);
  ::close(fd);  // nothing listens there any more
  StopContext task;
  int s = -1;
  const std::string host = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(SocketConnect(task, &s, host.c_str(), 5000), kTaskFailed);
  EXPECT_EQ(s, -1);
  // With no address to try there is nothing to wait for, and the result must be a failure and not
  // an empty success.
  LHostAddressList empty;
  EXPECT_EQ(SocketConnectResolved(task, &s, empty, 5000), kTaskFailed);
  EXPECT_EQ(SocketConnect(task, &s, "127.0.0.1:", 5000), kTaskFailed);  // port 0
  LSocketConnection connection;
  EXPECT_EQ(connection.Connect(task, "localhost", empty, 5000), kTaskFailed);
}

TEST(SocketConnect, ConnectionTalksWithAPeer) {
  int listener = -1;
  int port = pwtest::ListenWithoutAccepting(&listener);
  ASSERT_NE(port, 0);
  StopContext task;
  LHostAddressList list;
  // The port is in host byte order here, the same number that other tests print into a host text.
  list.nPort = static_cast<uint16_t>(port);
  ASSERT_GE(ResolveHostAddresses(&list, "localhost"), 1u);
  LSocketConnection connection;
  // The text says port 1, yet the connection goes to the port in the list; the text supplies only
  // the peer's name, stored without its port.
  ASSERT_EQ(connection.Connect(task, "localhost:1", list, 5000), kTaskDone);
  EXPECT_STREQ(connection.szPeerHost, "localhost");
  // The connect above could finish before this accept because the kernel completes it from the
  // listener's queue.
  int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(peer, 0);

  EXPECT_EQ(connection.Send(task, "ping", 4, 5000), kTaskDone);
  char buffer[8] = {};
  ASSERT_EQ(::recv(peer, buffer, 4, MSG_WAITALL), 4);
  EXPECT_STREQ(buffer, "ping");

  ASSERT_EQ(::send(peer, "pong!", 5, 0), 5);
  uint64_t n = 0;
  // Waiting already moves the bytes into the connection's own buffer, so the five are counted
  // there before anything is asked for, and ReceiveExact has to take them from it.
  ASSERT_EQ(connection.WaitReadable(task, 5000), kTaskDone);
  EXPECT_EQ(connection.GetBufferedSize(), 5u);
  EXPECT_EQ(connection.ReceiveExact(task, buffer, 5, &n, 5000), kTaskDone);
  EXPECT_EQ(std::string(buffer, n), "pong!");
  EXPECT_FALSE(connection.IsClosedByPeer());
  ::close(peer);
  // A close counts as readable, so the wait succeeds; IsClosedByPeer() is what tells it from data.
  EXPECT_EQ(connection.WaitReadable(task, 5000), kTaskDone);
  EXPECT_TRUE(connection.IsClosedByPeer());
  connection.Close();
  EXPECT_EQ(connection.nSocket, -1);
  EXPECT_STREQ(connection.szPeerHost, "");
  ::close(listener);
}

// A peer that has gone must give a failure, not SIGPIPE.
TEST(SocketSend, ClosedPeerFailsWithoutSignal) {
  struct sigaction saved;
  struct sigaction dfl = {};
  // By default SIGPIPE ends the process. Setting that here makes sure the test does not pass
  // merely because something else in the process ignores the signal.
  dfl.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &dfl, &saved);
  int listener = -1;
  int port = pwtest::ListenWithoutAccepting(&listener);
  ASSERT_NE(port, 0);
  // 4 MiB are meant to exceed what the socket buffers take, so the sender is still writing when it
  // learns that the peer has gone.
  const std::string big(4 << 20, 'x');
  StopContext task;
  int fd = -1;
  ASSERT_EQ(SocketConnectAddress(task, &fd, LoopbackAddress(port), 5000), kTaskDone);
  ::close(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  EXPECT_EQ(SocketSendAll(task, fd, big.data(), big.size(), 10000), kTaskFailed);
  CloseSocket(&fd);

  // The same again through the connection class, on the same listener, as it has a send path of
  // its own to check.
  LSocketConnection connection;
  ASSERT_EQ(connection.ConnectAddress(task, "127.0.0.1", LoopbackAddress(port), 5000), kTaskDone);
  ::close(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  EXPECT_EQ(connection.Send(task, big.data(), big.size(), 10000), kTaskFailed);
  connection.Close();
  ::close(listener);
  ::sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace

// The channel between the running copy of the program and a later start
// (PlatformInstance.h).
#include "platform/PlatformInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr size_t kMaxRequest = 4096;
constexpr size_t kMaxName = 100;

// The abstract address of the name: a NUL, then the name (no end mark).
socklen_t MakeAddress(const char* name, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  const size_t length = strnlen(name, kMaxName);
  std::memcpy(address->sun_path + 1, name, length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The peer of the connected socket runs as this user.
bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Reads up to a line end, the end of the stream or kMaxRequest bytes, for at
// most ms in all; the line without its end, or false when none came whole.
bool ReadLine(int fd, int ms, std::string* line) {
  line->clear();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[512];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    line->append(buffer, static_cast<size_t>(n));
    const size_t end = line->find('\n');
    if (end != std::string::npos) {
      line->resize(end);
      return true;
    }
    if (line->size() > kMaxRequest) return false;
  }
}

bool SendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

struct PlatformInstanceChannel::Watcher {
  // A connection of this user whose request has not come whole yet.
  struct Connection {
    int nFd;                   // non-blocking; closed with the connection
    std::string received;      // what came so far
    QSocketNotifier notifier;  // the event loop's watch of its bytes
    explicit Connection(int fd) : nFd(fd), notifier(fd, QSocketNotifier::Read) {}
    ~Connection() {
      notifier.setEnabled(false);
      ::close(nFd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
  };

  PlatformInstanceChannel& channel;
  QSocketNotifier listening;
  std::vector<std::unique_ptr<Connection>> connections;

  Watcher(PlatformInstanceChannel& owner, int fd) : channel(owner), listening(fd, QSocketNotifier::Read) {}

  // Takes the connection out of the list; null when it is no longer there.
  std::unique_ptr<Connection> Take(Connection* connection) {
    for (auto it = connections.begin(); it != connections.end(); ++it) {
      if (it->get() != connection) continue;
      std::unique_ptr<Connection> taken = std::move(*it);
      connections.erase(it);
      return taken;
    }
    return nullptr;
  }

  // Reads what the connection has without waiting: a whole line is handed
  // on and answered; the end of the stream, a failure or an over-long line
  // closes the connection; otherwise it waits for more.
  void Read(Connection* connection) {
    for (;;) {
      char buffer[512];
      const ssize_t n = ::recv(connection->nFd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) {
        Take(connection);
        return;
      }
      connection->received.append(buffer, static_cast<size_t>(n));
      const size_t end = connection->received.find('\n');
      if (end == std::string::npos) {
        if (connection->received.size() <= kMaxRequest) continue;
        Take(connection);
        return;
      }
      // Out of the list first: the request's handler may close the channel.
      std::unique_ptr<Connection> done = Take(connection);
      done->notifier.setEnabled(false);
      const std::string request = done->received.substr(0, end);
      const std::function<void(const std::string&)> handler = channel.fnOnRequest;
      if (handler) handler(request);
      ::send(done->nFd, "ok\n", 3, MSG_DONTWAIT | MSG_NOSIGNAL);
      return;
    }
  }
};

PlatformInstanceChannel::PlatformInstanceChannel() = default;

PlatformInstanceChannel::~PlatformInstanceChannel() { Close(); }

PlatformInstanceClaim PlatformInstanceChannel::Listen(const char* name, const char* lockPath) {
  Close();
  // The lock decides: a copy of this user that runs on the book holds it,
  // and no one else can.
  const int lock = ::open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return kInstanceUnavailable;
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(lock);
    return held ? kInstanceRunning : kInstanceUnavailable;
  }
  nLockFd = lock;
  // The name only carries the requests: when someone else holds it, this
  // copy is still the first and later starts are refused rather than let in.
  sockaddr_un address;
  const socklen_t length = MakeAddress(name, &address);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
    nListenFd = fd;
  } else if (fd >= 0) {
    ::close(fd);
  }
  return kInstanceFirst;
}

void PlatformInstanceChannel::Watch(std::function<void(const std::string&)> onRequest) {
  fnOnRequest = std::move(onRequest);
  if (nListenFd < 0 || pWatcher) return;
  pWatcher = std::make_unique<Watcher>(*this, nListenFd);
  QObject::connect(&pWatcher->listening, &QSocketNotifier::activated, [this] { AcceptAll(); });
}

void PlatformInstanceChannel::Close() {
  pWatcher.reset();
  if (nListenFd >= 0) ::close(nListenFd);
  nListenFd = -1;
  if (nLockFd >= 0) ::close(nLockFd);
  nLockFd = -1;
}

size_t PlatformInstanceChannel::PendingConnections() const { return pWatcher ? pWatcher->connections.size() : 0; }

void PlatformInstanceChannel::AcceptAll() {
  for (;;) {
    const int fd = ::accept4(nListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0 && errno == EINTR) continue;
    if (fd < 0) return;
    // A connection of another user is closed unread.
    if (!PeerIsThisUser(fd)) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Watcher::Connection>(fd);
    Watcher::Connection* raw = connection.get();
    Watcher* watcher = pWatcher.get();
    QObject::connect(&raw->notifier, &QSocketNotifier::activated, [watcher, raw] { watcher->Read(raw); });
    pWatcher->connections.push_back(std::move(connection));
  }
}

bool PlatformSendInstanceRequest(const char* name, const char* request, int ms) {
  sockaddr_un address;
  const socklen_t length = MakeAddress(name, &address);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  std::string answer;
  const bool taken = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && PeerIsThisUser(fd) &&
                     SendAll(fd, std::string(request) + "\n") && ReadLine(fd, ms, &answer) && answer == "ok";
  ::close(fd);
  return taken;
}

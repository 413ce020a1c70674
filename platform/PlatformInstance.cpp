// The channel between the running copy of the program and a later start
// (PlatformInstance.h).
#include "platform/PlatformInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstring>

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
  QSocketNotifier notifier;
  explicit Watcher(int fd) : notifier(fd, QSocketNotifier::Read) {}
};

PlatformInstanceChannel::PlatformInstanceChannel() = default;

PlatformInstanceChannel::~PlatformInstanceChannel() { Close(); }

PlatformInstanceClaim PlatformInstanceChannel::Listen(const char* name) {
  Close();
  sockaddr_un address;
  const socklen_t length = MakeAddress(name, &address);
  // Non-blocking: an accept finds nothing rather than waiting.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return kInstanceUnavailable;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
    nListenFd = fd;
    return kInstanceFirst;
  }
  const bool taken = errno == EADDRINUSE;
  ::close(fd);
  if (!taken) return kInstanceUnavailable;
  // The name is held: by a copy of this user, or by someone else.
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return kInstanceUnavailable;
  const bool running =
      ::connect(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 && PeerIsThisUser(probe);
  ::close(probe);
  return running ? kInstanceRunning : kInstanceUnavailable;
}

void PlatformInstanceChannel::Watch(std::function<void(const std::string&)> onRequest) {
  fnOnRequest = std::move(onRequest);
  if (nListenFd < 0 || pWatcher) return;
  pWatcher = std::make_unique<Watcher>(nListenFd);
  QObject::connect(&pWatcher->notifier, &QSocketNotifier::activated, [this] { AcceptOne(); });
}

void PlatformInstanceChannel::Close() {
  pWatcher.reset();
  if (nListenFd >= 0) ::close(nListenFd);
  nListenFd = -1;
}

void PlatformInstanceChannel::AcceptOne() {
  const int fd = ::accept4(nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  // A request of another user is not read; one that does not come whole
  // within a second is dropped, so that no client holds the main thread.
  std::string request;
  if (PeerIsThisUser(fd) && ReadLine(fd, 1000, &request)) {
    if (fnOnRequest) fnOnRequest(request);
    SendAll(fd, "ok\n");
  }
  ::close(fd);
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

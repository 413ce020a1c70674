// Host names, IPv4 addresses and URL texts (LNetAddress.h).
#include "net/LNetAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "foundation/LTaskContext.h"
#include "foundation/LThread.h"

namespace {

// One lookup on a thread of its own. It is shared by the waiting caller and
// that thread; whichever lets go last frees it, so a caller that stops
// waiting never leaves the lookup writing into freed memory.
struct LPendingLookup {
  std::string strName;
  LHostAddressList list;  // written by the lookup's thread before it signals done
  LSignalObject done;
};

// Walks the resolver's chain in its own order and stops at six addresses, so the array is never
// overrun. Entries that are not IPv4, or are too short for a sockaddr_in, are skipped without
// using a slot.
void FillFromAddrInfo(LHostAddressList* list, const addrinfo* result) {
  for (const addrinfo* ai = result; ai && list->nCount < kMaxHostAddresses; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET || ai->ai_addrlen < sizeof(sockaddr_in)) continue;
    list->arrAddresses[list->nCount++] = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
  }
}

addrinfo LookupHints() {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type getaddrinfo may list the same address once per type, and the repeats
  // would use up the six slots.
  hints.ai_socktype = SOCK_STREAM;
  return hints;
}

// A dotted IPv4 text: its one address, no lookup.
bool TakeDottedAddress(LHostAddressList* list, const char* host) {
  in_addr a{};
  if (inet_pton(AF_INET, host, &a) != 1) return false;
  list->arrAddresses[0] = a.s_addr;
  list->nCount = 1;
  return true;
}

}  // namespace

uint32_t ResolveHostAddresses(LHostAddressList* list, const char* host) {
  list->nCount = 0;
  if (!host || !*host) return 0;
  if (TakeDottedAddress(list, host)) return list->nCount;
  addrinfo hints = LookupHints();
  addrinfo* result = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &result) != 0) return 0;
  FillFromAddrInfo(list, result);
  // The addresses have been copied by value, so the resolver's chain can go.
  freeaddrinfo(result);
  return list->nCount;
}

uint32_t ResolveHostAddresses(LTaskContext& task, LHostAddressList* list, const char* host) {
  list->nCount = 0;
  if (!host || !*host) return 0;
  if (TakeDottedAddress(list, host)) return list->nCount;
  auto lookup = std::make_shared<LPendingLookup>();
  // The thread may outlive this call, so it gets its own copy of the name instead of the caller's
  // pointer.
  lookup->strName = host;
  if (lookup->done.ReadFd() < 0 || task.IsStopRequested()) return 0;
  // The system's lookup cannot be stopped: the caller stops waiting for it
  // instead, and the thread lets go of the lookup when it ends.
  std::thread([lookup] {
    // This is the blocking overload without a task. It fills the shared list, not the caller's,
    // which may be gone by then.
    ResolveHostAddresses(&lookup->list, lookup->strName.c_str());
    // Signalled only after the list is complete; the caller reads the list only once this has
    // arrived.
    lookup->done.Signal();
  }).detach();
  // On any other outcome the thread may still be writing, so the shared list is not read and the
  // count stays 0.
  if (task.WaitForFd(lookup->done, -1) != kWaitReady) return 0;
  // The assignment below copies the whole struct, including the lookup's port of 0, so the
  // caller's port is kept aside and put back.
  const uint16_t port = list->nPort;
  *list = lookup->list;
  list->nPort = port;
  return list->nCount;
}

uint16_t SplitHostPort(const char* hostText, char host[kShortTextSize], uint16_t defaultPort) {
  if (!hostText) hostText = "";
  const char* colon = std::strchr(hostText, ':');
  size_t hostLength = colon ? static_cast<size_t>(colon - hostText) : std::strlen(hostText);
  if (hostLength > kShortTextSize - 1) hostLength = kShortTextSize - 1;
  std::memcpy(host, hostText, hostLength);
  host[hostLength] = '\0';
  if (!colon) return defaultPort;
  // "mail.example.com:587" gives 587; "mail.example.com:" gives 0, not the default, because the
  // colon is there.
  return static_cast<uint16_t>(std::atoi(colon + 1));
}

bool IsPrivateIPv4Address(const uint8_t bytes[4]) {
  if (bytes[0] == 10) return true;
  if (bytes[0] == 127 && bytes[1] == 0) return true;
  if (bytes[0] == 169 && bytes[1] == 254) return true;
  if (bytes[0] == 192 && bytes[1] == 168) return true;
  return bytes[0] == 172 && bytes[1] >= 16 && bytes[1] <= 31;
}

bool GetPrivateIPv4Address(uint32_t* address) {
  *address = 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  for (const ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
    const unsigned flags = ifa->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    if (flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) continue;
    // An interface without an address has a null ifa_addr.
    if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET) continue;
    uint32_t a = reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr)->sin_addr.s_addr;
    uint8_t bytes[4];
    // The address is in network order, so its bytes in memory read left to right as in the dotted
    // text on any machine.
    std::memcpy(bytes, &a, 4);
    // The private test accepts 127.0.x.x, so loopback addresses are excluded here.
    if (!IsPrivateIPv4Address(bytes) || bytes[0] == 0 || bytes[0] == 127) continue;
    *address = a;
    // Leaves the loop rather than the function, so that the interface list is still freed.
    break;
  }
  freeifaddrs(list);
  return *address != 0;
}

void GetURLHost(char host[kShortTextSize], const char* url) {
  host[0] = '\0';
  const char* start = url ? std::strstr(url, "://") : nullptr;
  if (!start) return;
  start += 3;
  CopyUntilDelimiter(start, ":/", host);
}

void CopyUntilPattern(const char** cursor, const char* pattern, char out[kShortTextSize]) {
  const char* text = *cursor;
  const char* found = std::strstr(text, pattern);
  size_t n = found ? static_cast<size_t>(found - text) : std::strlen(text);
  // Only the copy is cut. The cursor moves by the full n: with 300 characters before the pattern,
  // 259 are copied and the cursor still lands on the pattern.
  size_t kept = n < kShortTextSize - 1 ? n : kShortTextSize - 1;
  std::memcpy(out, text, kept);
  out[kept] = '\0';
  *cursor = text + n;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSafePathChar(unsigned char c) {
  // Bytes of 0x7F and above fail, so other characters must come percent-encoded; '%' itself
  // passes.
  if (c <= 0x20 || c >= 0x7F) return false;
  return std::strchr("\"#'<>[\\]^`{|}~", c) == nullptr;
}

}  // namespace

bool IsValidURL(const char* url) {
  if (!url) return false;
  const char* sep = std::strstr(url, "://");
  if (!sep || sep == url) return false;
  char host[kShortTextSize];
  GetURLHost(host, url);
  if (!host[0]) return false;
  // Scans the URL itself, since the copy in host may have been cut.
  const char* p = sep + 3;
  while (*p && *p != '/' && *p != ':') ++p;
  if (*p == ':') {
    ++p;
    if (!IsDigit(*p)) return false;
    while (IsDigit(*p)) ++p;
    if (*p && *p != '/') return false;
  }
  // Past the host and port only a '/' or the end is possible, so this is a URL without a path.
  if (*p != '/') return true;
  for (++p; *p; ++p)
    if (!IsSafePathChar(static_cast<unsigned char>(*p))) return false;
  return true;
}

bool IsValidHostText(const char* hostText) {
  if (!hostText || !*hostText) return false;
  const char* p = hostText;
  for (; *p && *p != ':'; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '.' || c == '_';
    if (!ok) return false;
  }
  if (p == hostText) return false;
  if (!*p) return true;
  ++p;
  int digits = 0;
  for (; IsDigit(*p); ++p) ++digits;
  // A second ':' or a letter ends the digit loop early and fails the end test; "host:" fails for
  // want of a digit.
  return *p == '\0' && digits >= 1 && digits <= 5;
}

// The mail exchangers of a domain from its MX records (LMailExchanger.h).
#include "net/LMailExchanger.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <resolv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/LThread.h"

namespace {

// Room for an answer that came over TCP after a truncated one.
constexpr int kAnswerSize = 8192;

struct LResolverSettings {
  bool bOverride = false;  // ask only the server below
  in_addr_t nServer = 0;   // network byte order
  uint16_t nServerPort = 0;
  uint16_t nDeliveryPort = kMailExchangerPort;
};

std::mutex g_settingsMutex;
LResolverSettings g_settings;

LResolverSettings CurrentSettings() {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  return g_settings;
}

// One resolver state of its own per lookup, so lookups on several threads
// never share one.
class LResolver {
 public:
  explicit LResolver(const LResolverSettings& settings) {
    std::memset(&state_, 0, sizeof state_);
    ok_ = res_ninit(&state_) == 0;
    if (!ok_ || !settings.bOverride) return;
    // Servers read from the system's file are replaced, IPv6 ones included.
    for (auto*& server : state_._u._ext.nsaddrs) {
      std::free(server);
      server = nullptr;
    }
    state_._u._ext.nscount = 0;
    state_.nscount = 1;
    sockaddr_in& server = state_.nsaddr_list[0];
    std::memset(&server, 0, sizeof server);
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = settings.nServer;
    server.sin_port = htons(settings.nServerPort);
  }
  ~LResolver() {
    if (ok_) res_nclose(&state_);
  }
  LResolver(const LResolver&) = delete;
  LResolver& operator=(const LResolver&) = delete;

  // The answer's length (at most the buffer's size), or -1.
  int Query(const char* name, int type, uint8_t* answer, int size) {
    if (!ok_) return -1;
    const int n = res_nquery(&state_, name, ns_c_in, type, answer, size);
    return n < 0 ? -1 : std::min(n, size);
  }

 private:
  struct __res_state state_;
  bool ok_ = false;
};

void AddAddress(LHostAddressList* list, uint32_t address) {
  if (list->nCount >= kMaxHostAddresses) return;
  for (uint32_t i = 0; i < list->nCount; ++i)
    if (list->arrAddresses[i] == address) return;
  list->arrAddresses[list->nCount++] = address;
}

// Adds the addresses of one host: a dotted address as it is, else its A
// records, else (with the system's settings) the system's host lookup.
void AddHostAddresses(LResolver& resolver, const LResolverSettings& settings, const char* host,
                      LHostAddressList* list) {
  in_addr dotted;
  if (inet_pton(AF_INET, host, &dotted) == 1) {
    AddAddress(list, dotted.s_addr);
    return;
  }
  std::vector<uint8_t> answer(kAnswerSize);
  const int length = resolver.Query(host, ns_t_a, answer.data(), kAnswerSize);
  uint32_t found[kMaxHostAddresses];
  int count = length > 0 ? ParseAddressAnswer(answer.data(), length, found, kMaxHostAddresses) : 0;
  if (count == 0 && !settings.bOverride) {
    // Names the system knows from elsewhere (its hosts file).
    LHostAddressList system;
    ResolveHostAddresses(&system, host);
    count = static_cast<int>(system.nCount);
    std::copy(system.arrAddresses, system.arrAddresses + system.nCount, found);
  }
  for (int i = 0; i < count; ++i) AddAddress(list, found[i]);
}

// Fills the list for the domain; the port is the caller's.
void LookUpDomain(const LResolverSettings& settings, const char* domain, bool lookUpExchangers,
                  LHostAddressList* list) {
  LResolver resolver(settings);
  if (lookUpExchangers) {
    std::vector<uint8_t> answer(kAnswerSize);
    const int length = resolver.Query(domain, ns_t_mx, answer.data(), kAnswerSize);
    LMailExchangerRecord records[kMaxMailExchangers];
    const int count = length > 0 ? ParseMailExchangerAnswer(answer.data(), length, records, kMaxMailExchangers) : 0;
    if (count > 0) {
      // A record naming no host (".") says the domain takes no mail.
      for (int i = 0; i < count && list->nCount < kMaxHostAddresses; ++i)
        if (records[i].szHost[0]) AddHostAddresses(resolver, settings, records[i].szHost, list);
      return;
    }
  }
  AddHostAddresses(resolver, settings, domain, list);
}

// Calls fn(message, record) for each record of the type (class IN) in the
// answer section, while fn answers true. Nothing for an answer that cannot
// be read.
template <class F>
void ForEachAnswerRecord(const uint8_t* answer, int length, ns_type type, F fn) {
  ns_msg message;
  if (!answer || length <= 0 || ns_initparse(answer, length, &message) != 0) return;
  const int total = ns_msg_count(message, ns_s_an);
  for (int i = 0; i < total; ++i) {
    ns_rr rr;
    if (ns_parserr(&message, ns_s_an, i, &rr) != 0) return;
    if (ns_rr_type(rr) == type && ns_rr_class(rr) == ns_c_in && !fn(message, rr)) return;
  }
}

// A lookup shared by the waiting task and the helper thread that runs it;
// whichever finishes last frees it.
struct LPendingMailLookup {
  LResolverSettings settings;
  char szDomain[kShortTextSize] = "";
  bool bLookUpExchangers = true;
  LHostAddressList list;
  LSignalObject done;
};

}  // namespace

int ParseMailExchangerAnswer(const uint8_t* answer, int length, LMailExchangerRecord* records, int max) {
  int count = 0;
  if (max <= 0) return 0;
  ForEachAnswerRecord(answer, length, ns_t_mx, [&](const ns_msg& message, const ns_rr& rr) {
    char name[NS_MAXDNAME];
    if (ns_rr_rdlen(rr) >= 3 &&
        dn_expand(ns_msg_base(message), ns_msg_end(message), ns_rr_rdata(rr) + 2, name, sizeof name) >= 0) {
      LMailExchangerRecord& record = records[count++];
      record.nPreference = ns_get16(ns_rr_rdata(rr));
      // "." expands to "": no host.
      CopyStringBounded(record.szHost, std::strcmp(name, ".") == 0 ? "" : name, sizeof record.szHost);
    }
    return count < max;
  });
  std::stable_sort(records, records + count, [](const LMailExchangerRecord& a, const LMailExchangerRecord& b) {
    return a.nPreference < b.nPreference;
  });
  return count;
}

int ParseAddressAnswer(const uint8_t* answer, int length, uint32_t* addresses, int max) {
  int count = 0;
  if (max <= 0) return 0;
  ForEachAnswerRecord(answer, length, ns_t_a, [&](const ns_msg&, const ns_rr& rr) {
    if (ns_rr_rdlen(rr) == 4) std::memcpy(&addresses[count++], ns_rr_rdata(rr), 4);
    return count < max;
  });
  return count;
}

bool ResolveMailExchangers(LTaskContext& task, LHostAddressList* list, const char* domain) {
  list->nCount = 0;
  auto lookup = std::make_shared<LPendingMailLookup>();
  lookup->settings = CurrentSettings();
  const uint16_t port = SplitHostPort(domain ? domain : "", lookup->szDomain, 0);
  lookup->bLookUpExchangers = port == 0;
  list->nPort = port != 0 ? port : lookup->settings.nDeliveryPort;
  if (!lookup->szDomain[0] || lookup->done.ReadFd() < 0) return false;
  if (task.IsStopRequested()) return false;
  std::thread([lookup] {
    LookUpDomain(lookup->settings, lookup->szDomain, lookup->bLookUpExchangers, &lookup->list);
    lookup->done.Signal();
  }).detach();
  if (task.WaitForFd(lookup->done, -1) != kWaitReady) return false;
  const uint16_t listPort = list->nPort;
  *list = lookup->list;
  list->nPort = listPort;
  return list->nCount > 0;
}

bool ResolveMailExchanger(sockaddr_in* address, const char* domain) {
  std::memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  LSimpleTaskContext task;
  LHostAddressList list;
  const bool found = ResolveMailExchangers(task, &list, domain);
  address->sin_port = htons(list.nPort);
  address->sin_addr.s_addr = found ? list.arrAddresses[0] : INADDR_NONE;
  return found;
}

void SetMailResolverForTesting(const char* serverAddress, uint16_t serverPort, uint16_t deliveryPort) {
  LResolverSettings settings;
  in_addr server;
  if (serverAddress && inet_pton(AF_INET, serverAddress, &server) == 1) {
    settings.bOverride = true;
    settings.nServer = server.s_addr;
    settings.nServerPort = serverPort;
    settings.nDeliveryPort = deliveryPort ? deliveryPort : kMailExchangerPort;
  }
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_settings = settings;
}

// Mail exchangers: where direct delivery sends a recipient's mail. The MX
// records of the recipient's domain are asked of the name servers through
// the resolver library, and the exchangers are tried in order of preference,
// the lowest first. Without an MX record the domain itself receives the
// mail. The lookups run on a helper thread while the task waits in slices,
// so a stop request ends the wait.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "net/LNetAddress.h"

// The port direct delivery connects to.
constexpr uint16_t kMailExchangerPort = 25;
// Most exchangers of one domain that are kept.
constexpr int kMaxMailExchangers = 16;

struct LMailExchangerRecord {
  uint16_t nPreference = 0;
  char szHost[kShortTextSize] = "";  // "" for a "no mail here" record
};

// The MX records of a name-server answer, ordered by preference (equal
// preferences keep the answer's order). Returns how many were kept (at most
// max); 0 for an answer that cannot be read.
int ParseMailExchangerAnswer(const uint8_t* answer, int length, LMailExchangerRecord* records, int max);
// The IPv4 addresses (network byte order) of the A records of an answer.
int ParseAddressAnswer(const uint8_t* answer, int length, uint32_t* addresses, int max);

// The addresses that direct delivery to the domain tries, in order: the
// addresses of the domain's exchangers by preference, else of the domain
// itself, at most six. A domain text with its own ":port" is taken as the
// host to deliver to, without an MX lookup; otherwise the port is 25. False
// when no address was found or the task asked to stop (the caller asks the
// task which).
bool ResolveMailExchangers(LTaskContext& task, LHostAddressList* list, const char* domain);
// The first of those addresses as a socket address (waiting without a
// task); false when none.
bool ResolveMailExchanger(sockaddr_in* address, const char* domain);

// For tests: every mail lookup asks only the name server at the IPv4
// address and port, and direct delivery connects to deliveryPort instead of
// 25. A null address goes back to the system's settings.
void SetMailResolverForTesting(const char* serverAddress, uint16_t serverPort, uint16_t deliveryPort);

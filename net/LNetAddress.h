// Host names, IPv4 addresses and URL text: name resolution into a short
// address list, host text with an optional port, the private-address probe,
// and the syntax test of a server address typed by the user.
#pragma once

#include <cstdint>

#include "foundation/LString.h"

class LTaskContext;

// At most this many addresses of one name are kept.
constexpr uint32_t kMaxHostAddresses = 6;

// The addresses a connect tries in order. The port (host byte order) is the
// caller's; the addresses are in network byte order.
struct LHostAddressList {
  uint16_t nPort = 0;
  uint32_t nCount = 0;
  uint32_t arrAddresses[kMaxHostAddresses] = {};
};

// A dotted IPv4 text gives that one address; any other name is looked up by
// the system resolver and gives up to six addresses in its order. A failed
// lookup leaves the count 0. The port is not touched. Returns the count.
uint32_t ResolveHostAddresses(LHostAddressList* list, const char* host);
// The same, with the lookup run on a thread of its own and waited for
// through the task, so that a stop ends the wait at once; a stop leaves the
// count 0 (the caller asks the task whether that was a stop).
uint32_t ResolveHostAddresses(LTaskContext& task, LHostAddressList* list, const char* host);

// Copies the host part of "name[:port]" (at most 259 characters) and
// returns the port: the default without a ':', else the decimal value of
// the text after the first ':' taken as 16-bit (0 when it is no number).
uint16_t SplitHostPort(const char* hostText, char host[kShortTextSize], uint16_t defaultPort);

// True for 10.x.x.x, 127.0.x.x, 169.254.x.x, 192.168.x.x and 172.16.x.x to
// 172.31.x.x.
bool IsPrivateIPv4Address(const uint8_t bytes[4]);

// The first private IPv4 address of an interface that is up and running and
// neither loopback nor point-to-point (first byte neither 0 nor 127), in
// network byte order; false and 0 when there is none.
bool GetPrivateIPv4Address(uint32_t* address);

// The text after the first "://" up to the first ':' or '/' (at most 259
// characters); empty when the URL has no "://".
void GetURLHost(char host[kShortTextSize], const char* url);

// Copies the text before the next occurrence of the pattern (at most 259
// characters) and leaves the cursor on the pattern; without one copies the
// rest and moves the cursor to the end of the text.
void CopyUntilPattern(const char** cursor, const char* pattern, char out[kShortTextSize]);

// Syntax test of a server address: a scheme, "://", a host, an optional
// all-digit port, and a path of printable characters other than
// " # ' < > [ \ ] ^ ` { | } ~ and the blank.
bool IsValidURL(const char* url);

// True when the host text is a host name or dotted address with at most one
// ':' followed by a decimal port, and holds no blank, control character,
// '/', '@' or other character that cannot stand in a host.
bool IsValidHostText(const char* hostText);

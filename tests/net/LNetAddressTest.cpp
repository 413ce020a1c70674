// Host and port texts, private addresses and the syntax of typed server
// addresses.
#include "net/LNetAddress.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "net/LHTTPClient.h"
#include "tests/net/NetTestSupport.h"

namespace {

// The third argument is the port for a text without a colon. Once there is a colon the default no
// longer counts, and a port without digits gives 0.
TEST(NetAddress, SplitHostPort) {
  struct Case {
    const char* text;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"example.com", "example.com", 80},
      {"example.com:8443", "example.com", 8443},
      {"example.com:", "example.com", 0},  // no digits: port 0, the connect fails
      {"example.com:web", "example.com", 0},
      {"127.0.0.1:25", "127.0.0.1", 25},
      {"", "", 80},
  };
  for (const auto& c : cases) {
    char host[kShortTextSize];
    EXPECT_EQ(SplitHostPort(c.text, host, 80), c.port) << c.text;
    EXPECT_STREQ(host, c.host) << c.text;
  }
  // A host longer than the buffer is cut to leave room for the terminating zero. The 400 letters
  // must exceed kShortTextSize for this to be tested.
  std::string longName(400, 'a');
  char host[kShortTextSize];
  SplitHostPort(longName.c_str(), host, 1);
  EXPECT_EQ(std::strlen(host), kShortTextSize - 1);
}

TEST(NetAddress, IsPrivateIPv4Address) {
  struct Case {
    uint8_t bytes[4];
    bool isPrivate;
  } cases[] = {
      {{10, 1, 2, 3}, true},    {{127, 0, 0, 1}, true},  {{127, 1, 0, 1}, false},   {{169, 254, 9, 9}, true},
      {{192, 168, 0, 1}, true}, {{172, 16, 0, 1}, true}, {{172, 31, 255, 1}, true}, {{172, 15, 0, 1}, false},
      {{172, 32, 0, 1}, false}, {{8, 8, 8, 8}, false},   {{192, 169, 0, 1}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPrivateIPv4Address(c.bytes), c.isPrivate)
        << int(c.bytes[0]) << "." << int(c.bytes[1]) << "." << int(c.bytes[2]) << "." << int(c.bytes[3]);
}

TEST(NetAddress, GetPrivateIPv4AddressGivesAPrivateNonLoopbackAddress) {
  // Starts at 1 so that the zero written on failure can be seen. A machine without a private
  // address passes the test this way.
  uint32_t address = 1;
  if (!GetPrivateIPv4Address(&address)) {
    EXPECT_EQ(address, 0u);
    return;
  }
  uint8_t bytes[4];
  // The address is in network byte order, so its bytes in memory are already in dotted order on
  // any machine.
  std::memcpy(bytes, &address, 4);
  EXPECT_TRUE(IsPrivateIPv4Address(bytes));
  // Checked separately, because IsPrivateIPv4Address also accepts 127.0.0.1.
  EXPECT_NE(bytes[0], 127);
}

TEST(NetAddress, GetURLHostAndCopyUntilPattern) {
  char host[kShortTextSize];
  GetURLHost(host, "https://bank.example:443/ofx");
  EXPECT_STREQ(host, "bank.example");
  // The colon here belongs to the path and must not be taken for the start of a port.
  GetURLHost(host, "http://bank.example/a:b");
  EXPECT_STREQ(host, "bank.example");
  GetURLHost(host, "bank.example/ofx");
  EXPECT_STREQ(host, "");

  const char* text = "name | child";
  const char* cursor = text;
  char out[kShortTextSize];
  // The cursor stops at the pattern and not behind it, so the caller has to step over " | "
  // itself. When the pattern is missing, the whole text is copied and the cursor ends on the
  // terminating zero.
  CopyUntilPattern(&cursor, " | ", out);
  EXPECT_STREQ(out, "name");
  EXPECT_STREQ(cursor, " | child");
  cursor = text;
  CopyUntilPattern(&cursor, "#", out);
  EXPECT_STREQ(out, text);
  EXPECT_EQ(*cursor, '\0');
}

// Spaces, control characters and bytes beyond ASCII are refused as they stand; a space has to come
// as %20.
TEST(NetAddress, IsValidURL) {
  struct Case {
    const char* url;
    bool valid;
  } cases[] = {
      {"https://ofx.bank.example", true},
      {"https://ofx.bank.example:443/cgi/ofx?x=1&y=%20", true},
      {"http://h/", true},
      {"ofx.bank.example/ofx", false},   // no "://"
      {"://host/path", false},           // no scheme
      {"https:///path", false},          // no host
      {"https://host:/path", false},     // empty port
      {"https://host:44a/path", false},  // port not all digits
      {"https://host/a b", false},
      {"https://host/a#b", false},
      {"https://host/a{b", false},
      {"https://host/a\x7f", false},
      {"https://host/caf\xc3\xa9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidURL(c.url), c.valid) << c.url;
}

// One colon at most, with a host before it and a port behind it; six digits are too many. A line
// break is refused, as it would start a new line wherever the host is written into a header.
TEST(NetAddress, IsValidHostText) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"example.com", true},
      {"example.com:8080", true},
      {"127.0.0.1:25", true},
      {"my_host-1", true},
      {"", false},
      {"h:80:80", false},
      {"h:", false},
      {":80", false},
      {"h:123456", false},
      {"h x", false},
      {"h\r\nX: y", false},
      {"user@h", false},
      {"h/p", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidHostText(c.text), c.valid) << c.text;
}

TEST(NetAddress, ResolveHostAddresses) {
  LHostAddressList list;
  list.nPort = 1234;
  // An address in digits gives exactly one entry, and the port set by the caller stays untouched.
  EXPECT_EQ(ResolveHostAddresses(&list, "192.0.2.7"), 1u);
  EXPECT_EQ(list.arrAddresses[0], inet_addr("192.0.2.7"));
  EXPECT_EQ(list.nPort, 1234);

  pwtest::StopContext task;
  ASSERT_GE(ResolveHostAddresses(task, &list, "localhost"), 1u);
  EXPECT_LE(list.nCount, kMaxHostAddresses);
  EXPECT_EQ(list.arrAddresses[0], htonl(INADDR_LOOPBACK));
  // Both overloads have to find the same number of addresses for one name.
  EXPECT_EQ(ResolveHostAddresses(&list, "localhost"), list.nCount);

  EXPECT_EQ(ResolveHostAddresses(&list, ""), 0u);
  EXPECT_EQ(ResolveHostAddresses(task, &list, ""), 0u);
}

// The code is looked for behind "HTTP/1." anywhere in the line, so text before it does no harm. 0
// means that no code was found, as with "HTTP/2" or a line that breaks off.
TEST(NetAddress, GetHTTPStatusCode) {
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"HTTP/1.1 404 Not Found", 404},
      {"HTTP/1.0 200 OK", 200},
      {"junk HTTP/1.0 302", 302},
      {"HTTP/1.", 0},
      {"<html>", 0},
      {"HTTP/2 200", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetHTTPStatusCode(c.line), c.code) << c.line;
}

}  // namespace

// The maker's service hosts as settings (see LServiceEndpoints.h).
#include "services/LServiceEndpoints.h"

#include <cstring>

#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "foundation/LTaskContext.h"
#include "net/LHTTPClient.h"
#include "net/LNetAddress.h"
#include "net/LSocketConnection.h"

namespace {

// The order must follow LServiceHost, because the enum value is the index into this table; the
// assertion below checks only the count, so swapped entries would still compile.
constexpr const char* kHostKeys[] = {"CompanyWebHost",   "ProductWebHost", "ScriptHost", "HelpHost", "CrashReportHost",
                                     "NotificationHost", "VersionHost",    "ForumHost",  "ShareHost"};
constexpr int kHostCount = static_cast<int>(sizeof kHostKeys / sizeof kHostKeys[0]);
static_assert(kHostCount == kServiceHostCount);

constexpr const char* kHttps = "https://";

}  // namespace

// A kind outside the table gives the empty text, which GetServiceHost treats like a service that
// is off.
const char* GetServiceHostKey(LServiceHost kind) { return kind >= 0 && kind < kHostCount ? kHostKeys[kind] : ""; }

bool GetServiceHost(LServiceHost kind, char out[kShortTextSize]) {
  out[0] = '\0';
  const char* key = GetServiceHostKey(kind);
  if (!*key) return false;
  char host[kShortTextSize];
  GetCurrentUserProfileString(kServicesSection, key, "", host);
  // The host goes through a local buffer, so a malformed setting does not reach the caller's text.
  if (!host[0] || !IsValidHostText(host)) return false;
  CopyStringBounded(out, host, kShortTextSize);
  return true;
}

bool MakeServiceURL(LServiceHost kind, const char* path, char out[kShortTextSize]) {
  out[0] = '\0';
  char host[kShortTextSize];
  if (!GetServiceHost(kind, host)) return false;
  const LString url = StringPrintf("%s%s%s", kHttps, host, path);
  // An address that is too long is dropped whole, since a cut one could name another page; a
  // length equal to kShortTextSize is refused too, as the terminator needs the last byte.
  CopyStringBounded(out, url.Length() < kShortTextSize ? url.c_str() : "", kShortTextSize);
  return out[0] != '\0';
}

bool IsHttpsURL(const char* url) {
  if (!url || std::strncmp(url, kHttps, std::strlen(kHttps)) != 0) return false;
  char host[kShortTextSize];
  GetURLHost(host, url);
  return host[0] != '\0';
}

bool IsConfiguredServiceURL(const char* url) {
  if (!IsHttpsURL(url)) return false;
  // The host text with its port: up to the first '/' after the scheme.
  const char* start = url + std::strlen(kHttps);
  // The port stays in the compared text: for "name:8443/a" the length is 9, and a setting of plain
  // "name" does not match. Comparing lengths as well as characters keeps "name" from matching a
  // longer host that begins with it.
  const size_t length = std::strcspn(start, "/?#");
  for (int kind = 0; kind < kHostCount; ++kind) {
    char host[kShortTextSize];
    if (GetServiceHost(static_cast<LServiceHost>(kind), host) && std::strlen(host) == length &&
        std::strncmp(host, start, length) == 0)
      return true;
  }
  return false;
}

LTaskResult ConnectToService(LTaskContext& task, const char* url, LSocketConnection& connection,
                             char hostText[kShortTextSize], char path[kShortTextSize], uint32_t budget) {
  hostText[0] = path[0] = '\0';
  // This comes before the address is split, so on refusal both output texts are still empty.
  if (!IsConfiguredServiceURL(url)) return kTaskFailed;
  SplitURL(url, hostText, path, kShortTextSize);
  if (!path[0]) CopyStringBounded(path, "/", kShortTextSize);
  // A blank or a control character would end the request line early.
  for (const char* p = path; *p; ++p)
    if (static_cast<unsigned char>(*p) <= ' ' || *p == 0x7F) return kTaskFailed;
  return ConnectTLS(task, connection, hostText, budget);
}

LTaskResult ReadServiceStatus(LTaskContext& task, LSocketConnection& connection, int* status, uint32_t budget) {
  *status = 0;
  LString line;
  // A result other than kTaskDone is passed on unchanged with the status left at 0, so the caller
  // can tell a stopped task from a failed one.
  const LTaskResult r = connection.ReadHeaderLine(task, line, budget);
  if (r != kTaskDone) return r;
  *status = GetHTTPStatusCode(line.c_str());
  return *status > 0 ? kTaskDone : kTaskFailed;
}

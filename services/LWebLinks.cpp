// Web page addresses, the product and usage query, the installation id and
// the comment form POST (see LWebLinks.h).
#include "services/LWebLinks.h"

#include <sys/random.h>

#include <cstring>

#include "LBuildSettings.h"
#include "foundation/LCodecs.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "net/LNetAddress.h"
#include "net/LSocket.h"
#include "net/LSocketConnection.h"
#include "services/LServiceEndpoints.h"
#include "services/LUsageCounts.h"

// Builds page addresses and the query texts appended to them, manages the installation id and
// posts a form to a service. The Append functions add to the caller's text; AppendProductQuery
// writes the opening '?' and the others begin with '&', so it has to come first in an address.
// Most values are read from the settings at the moment of the call. PostFormToURL is independent
// of the query builders and takes a finished form.
const char kProductVersion[] = PW_BUNDLE_VERSION;
const int kProductVersionHundredths = PW_BUNDLE_VERSION_HUNDREDTHS;

namespace {

constexpr const char* kSoftware = "Software";
constexpr const char* kSettings = "Settings";
constexpr int kOSClass = 2;
constexpr int64_t kSecondsPerDay = 86400;

// "&<key>=" and the setting, percent-encoded, when it is not empty.
void AppendSetting(LString& text, const char* key, const char* section, const char* name) {
  LString value;
  GetProfileLongString(kPreferenceCurrentUser, section, name, "", value);
  if (!value.IsEmpty()) AppendQueryValue(text, key, value.c_str());
}

void MakePage(char out[kShortTextSize], LServiceHost host, const LString& path) {
  char url[kShortTextSize];
  // The host part is made with an empty path and the page is added afterwards. Without a host the
  // output is emptied, so the caller never gets a bare path.
  if (!MakeServiceURL(host, "", url)) {
    out[0] = '\0';
    return;
  }
  SNPrintf(out, kShortTextSize, "%s%s", url, path.c_str());
}

}  // namespace

void MakeWebPageURL(char out[kShortTextSize], const char* pageName) {
  // "+buy" gives "/buy.html" on the product host, and "buy" gives the same path on the company
  // host.
  const bool product = pageName[0] == '+';
  MakePage(out, product ? kServiceProductWeb : kServiceCompanyWeb,
           StringPrintf("/%s.html", product ? pageName + 1 : pageName));
}

void MakeKnowledgeBaseURL(char out[kShortTextSize], int article) {
  MakePage(out, kServiceCompanyWeb, StringPrintf("/kb/%d.html", article));
}

// Only the value is encoded. The key goes in as it stands, so it must hold no characters that need
// escaping.
void AppendQueryValue(LString& text, const char* key, const char* value) {
  AppendFormat(text, "&%s=", key);
  for (const char* p = value; *p; ++p) AppendURLEncodedChar(text, *p);
}

void AppendProductQuery(LString& text) {
  AppendFormat(text,
               "?software=%s&appname=%s&version=%sMAC&appbits=64&base=personalfinance&domain="
               "qxvsoftware",
               kProductName, kProductName, kProductVersion);
  AppendSetting(text, "ref", kSoftware, "Ref");
  char installedBy[kShortTextSize], id[kShortTextSize], osVersion[kShortTextSize];
  GetCurrentUserProfileString(kSoftware, "InstalledBy", "dl", installedBy);
  AppendQueryValue(text, "instby", installedBy);
  // Building the query can write to the settings: the first call on an installation without an id
  // creates and stores one here.
  GetInstallationId(id);
  AppendQueryValue(text, "iid", id);
  AppendFormat(text, "&help=%d", GetProfileInt(kSoftware, "HelpOpens", 0));
  uint8_t major = 0, minor = 0, patch = 0;
  GetOSVersion(&major, &minor, &patch);
  SNPrintf(osVersion, sizeof osVersion, "%u.%u.%u", major, minor, patch);
  AppendQueryValue(text, "osver", osVersion);
  AppendSetting(text, "svar", kSoftware, "SVar");
}

void AppendUsageParameters(LString& text) {
  LString sample;
  MakeUsageSample(sample);
  text.AppendString(sample);
  const int days = GetProfileInt(kSettings, "DaysUsedProgram", 0);
  if (days > 0) AppendFormat(text, "&daysusedprogram=%d", days);
  AppendSetting(text, "usedkeys", kSettings, "UsedKeys");
}

void AppendDaysAndRunsParameters(LString& text, int days) {
  // The stored run count is sent plus one: 4 gives "runs=5", and a missing setting gives "runs=1".
  AppendFormat(text, "&days=%d&runs=%d", days, GetProfileInt(kSettings, "Runs", 0) + 1);
}

void AppendInstallerSVarParameter(LString& text) { AppendSetting(text, "instsvar", kSoftware, "InstallerSVar"); }

const char* GetPrivateAddressClass(uint32_t address) {
  const unsigned b = reinterpret_cast<const uint8_t*>(&address)[0];
  if (b >= 1 && b <= 126) return "A";
  if (b >= 128 && b <= 191) return "B";
  if (b >= 192 && b <= 223) return "C";
  return "";
}

void AppendNetworkClassParameters(LString& text) {
  // If the lookup leaves the address at 0, the class is empty and the parameter is sent without a
  // value.
  uint32_t address = 0;
  GetPrivateIPv4Address(&address);
  AppendFormat(text, "&osclass=%d&ipprivclass=%s", kOSClass, GetPrivateAddressClass(address));
}

bool GetRefDataEncoded(LString& text) {
  LString value;
  GetProfileLongString(kPreferenceCurrentUser, kSoftware, "RefData", "", value);
  // The previous content of the text is discarded, so this must not be called on a query being
  // built.
  text.Clear();
  for (const char* p = value.c_str(); *p; ++p) AppendURLEncodedChar(text, *p);
  return !text.IsEmpty();
}

void AppendRefDataParameter(LString& text) {
  // A separate text is needed because GetRefDataEncoded clears the one it is given.
  LString encoded;
  if (GetRefDataEncoded(encoded)) AppendFormat(text, "&refdata=%s", encoded.c_str());
}

bool GetDaysSinceFirstInstall(int* days, time_t now) {
  *days = 0;
  const int64_t first = GetProfileInt64(kSettings, "InstallDateFirst", 0);
  if (first == 0) return false;
  // Adding half a day's worth before the cast rounds to the nearest day: 129600 seconds are 1.5
  // days and count as 2, while 120960 seconds are 1.4 days and count as 1.
  const double elapsed = static_cast<double>(static_cast<int64_t>(now) - first);
  *days = static_cast<int>(elapsed / kSecondsPerDay + 0.5);
  return true;
}

void MakeInstallId() {
  uint8_t bytes[8] = {};
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked for or be interrupted by a signal. The loop asks
  // for the remainder until all 8 are filled, so no id is made from bytes still at zero.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  char id[kShortTextSize];
  Base64EncodeFixed(bytes, sizeof bytes, id, kBase64NoLineBreaks);
  // After both replacements the id holds only letters, digits and the closing '=' that base64 adds
  // to 8 bytes.
  ReplaceChar(id, '+', '0');
  ReplaceChar(id, '/', '0');
  SetProfileString(kSoftware, "IID", id);
}

void GetInstallationId(char out[kShortTextSize]) {
  GetCurrentUserProfileString(kSoftware, "IID", "", out);
  if (out[0]) return;
  // Reached only when no id is stored, so an existing id is kept. The new one is read back from
  // the settings, which gives the caller the stored text.
  MakeInstallId();
  GetCurrentUserProfileString(kSoftware, "IID", "", out);
}

LTaskResult PostFormToURL(LTaskContext& task, const char* url, const char* form, uint32_t timeout) {
  LSocketConnection connection;
  char host[kShortTextSize], path[kShortTextSize];
  LTaskResult r = ConnectToService(task, url, connection, host, path, timeout);
  if (r != kTaskDone) return r;
  // The length counts the form's bytes as they are sent. The form must already be URL-encoded,
  // since nothing here encodes it.
  const uint64_t length = std::strlen(form);
  const LString head = StringPrintf(
      "POST %s HTTP/1.0\r\nHost: %s\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: %llu\r\n\r\n",
      path, host, static_cast<unsigned long long>(length));
  r = connection.Send(task, head.c_str(), head.Length(), timeout);
  // Each step runs only while the result is still kTaskDone, so the first failure or stop skips
  // the rest and is what the caller gets.
  if (r == kTaskDone) r = connection.Send(task, form, length, timeout);
  int status = 0;
  if (r == kTaskDone) r = ReadServiceStatus(task, connection, &status, timeout);
  // A reply that was read but lies outside 200 to 299 is a failure; a redirect such as 302 is not
  // followed.
  if (r == kTaskDone && (status < 200 || status > 299)) r = kTaskFailed;
  return r;
}

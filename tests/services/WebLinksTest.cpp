// Web page addresses, the product and usage query, the installation id, the
// numbered preference keys and the comment POST.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "services/LUsageCounts.h"
#include "services/LWebLinks.h"
#include "tests/services/ServiceTestSupport.h"

namespace {

// Tests the text that goes into web addresses and posts: the product and usage parameters, the
// installation id, page addresses, and the comment form sent to a local server. Most tests write
// settings, call one function that reads them, and compare the resulting text. The settings are
// shared by the whole process, so tests delete or overwrite the values they depend on. This helper
// builds the system version the way the query should show it, as the expected text cannot hold a
// fixed one.
std::string OSVersion() {
  uint8_t major = 0, minor = 0, patch = 0;
  GetOSVersion(&major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

TEST(WebLinks, ProductQueryWithoutOptionalSettings) {
  // A fixed id keeps a random one out of the text compared.
  SetProfileString("Software", "IID", "AbCdEfGh0000");
  LString query;
  AppendProductQuery(query);
  // With no InstalledBy setting the value is "dl". The query begins with "?", so it can directly
  // follow a page address.
  EXPECT_STREQ(query.c_str(), ("?software=Pursewell&appname=Pursewell&version=7.00MAC&appbits=64&base="
                               "personalfinance&domain=qxvsoftware&instby=dl&iid=AbCdEfGh0000&help=0&osver=" +
                               OSVersion())
                                  .c_str());
}

// Every value from the settings arrives percent-encoded: no value can add a
// parameter, a header or a line to the request.
TEST(WebLinks, HostileValuesArePercentEncoded) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    const char* expected;
    void (*append)(LString&);
  };
  // Each value carries characters with a meaning in a query or a header. Left as it is, "a&b=c d"
  // would end ref at "a" and start a parameter b; encoded, it stays one value. CR and LF become
  // %0D%0A, so the text after them cannot begin a header line.
  const Case kCases[] = {
      {"Software", "Ref", "a&b=c d", "&ref=a%26b%3Dc%20d", AppendProductQuery},
      {"Software", "InstalledBy", "x\r\nHost: evil", "&instby=x%0D%0AHost%3A%20evil", AppendProductQuery},
      {"Software", "SVar", "FG5h&iid=1#", "&svar=FG5h%26iid%3D1%23", AppendProductQuery},
      {"Software", "IID", "id?x=1", "&iid=id%3Fx%3D1", AppendProductQuery},
      {"Settings", "UsedKeys", "k/1 &2", "&usedkeys=k%2F1%20%262", AppendUsageParameters},
      {"Software", "InstallerSVar", "A+B", "&instsvar=A%2BB", AppendInstallerSVarParameter},
      {"Software", "RefData", "a b&c", "&refdata=a%20b%26c", AppendRefDataParameter},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    SetProfileString(c.section, c.key, c.value);
    LString query;
    c.append(query);
    // Only the one parameter is searched for, because some of these functions append others around
    // it.
    EXPECT_NE(std::string(query.c_str()).find(c.expected), std::string::npos) << query.c_str();
    EXPECT_EQ(std::string(query.c_str()).find('\r'), std::string::npos);
    // Removes the value, so the next case does not find it in its own query.
    DeleteProfileValue(kPreferenceCurrentUser, c.section, c.key);
  }
}

TEST(WebLinks, UsageDaysRunsAndNetworkClass) {
  SetProfileInt("Settings", "DaysUsedProgram", 4);
  SetProfileInt("Settings", "Runs", 9);
  LString query;
  AppendUsageParameters(query);
  AppendDaysAndRunsParameters(query, 12);
  // The stored 9 runs are sent as 10, while the 12 days are the argument passed in.
  // DaysUsedProgram is sent as stored.
  EXPECT_STREQ(query.c_str(), "&daysusedprogram=4&days=12&runs=10");

  struct Case {
    const char* address;
    const char* expected;
  };
  for (const Case& c : {Case{"10.0.0.5", "A"}, Case{"172.16.0.1", "B"}, Case{"192.168.1.2", "C"}, Case{"0.0.0.0", ""},
                        Case{"127.0.0.1", ""}, Case{"224.0.0.1", ""}}) {
    uint32_t address = 0;
    // inet_pton writes the address in network byte order, so that is the order
    // GetPrivateAddressClass has to take.
    ASSERT_EQ(inet_pton(AF_INET, c.address, &address), 1);
    EXPECT_STREQ(GetPrivateAddressClass(address), c.expected) << c.address;
  }
  LString network;
  AppendNetworkClassParameters(network);
  // Only the start is compared, as the class letter depends on the address of the machine running
  // the test.
  EXPECT_EQ(std::string(network.c_str()).rfind("&osclass=2&ipprivclass=", 0), 0u);
}

TEST(WebLinks, InstallationIdIsRandomAndKept) {
  DeleteProfileValue(kPreferenceCurrentUser, "Software", "IID");
  char first[kShortTextSize], again[kShortTextSize], other[kShortTextSize];
  GetInstallationId(first);
  GetInstallationId(again);
  EXPECT_STREQ(first, again);
  // Makes a new id over the stored one, which GetInstallationId otherwise keeps returning.
  MakeInstallId();
  GetInstallationId(other);
  EXPECT_STRNE(first, other);
  for (const char* id : {first, other}) {
    const std::string text(id);
    // Eight bytes in Base64 take 12 characters and end in one "=". The characters "+" and "/" must
    // not occur.
    EXPECT_EQ(text.size(), 12u);
    EXPECT_EQ(text.back(), '=');
    EXPECT_EQ(text.find_first_of("+/"), std::string::npos);
  }
}

TEST(WebLinks, DaysSinceFirstInstallRound) {
  const time_t now = 1700000000;
  struct Case {
    int64_t ago;
    bool known;
    int days;
  };
  // Days are rounded to the nearest: 36 hours are 1.5 days and give 2, 11 hours are about 0.46 and
  // give 0. With no install date the call returns false and sets the days to 0, not the -1 they
  // start with.
  for (const Case& c : {Case{36 * 3600, true, 2}, Case{11 * 3600, true, 0}, Case{0, false, 0}}) {
    if (c.known) {
      SetProfileString("Settings", "InstallDateFirst", std::to_string(now - c.ago).c_str());
    } else {
      DeleteProfileValue(kPreferenceCurrentUser, "Settings", "InstallDateFirst");
    }
    int days = -1;
    EXPECT_EQ(GetDaysSinceFirstInstall(&days, now), c.known);
    EXPECT_EQ(days, c.days);
  }
}

TEST(WebLinks, PageAddressesNeedTheirHost) {
  pwtest::ClearServiceHosts();
  // The old text has to be cleared when no host is set, or a caller could open a stale address.
  char url[kShortTextSize] = "stale";
  MakeWebPageURL(url, "+index");
  EXPECT_STREQ(url, "");
  MakeKnowledgeBaseURL(url, 7);
  EXPECT_STREQ(url, "");
  SetProfileString("Services", "CompanyWebHost", "www.example.com");
  SetProfileString("Services", "ProductWebHost", "pursewell.example.com:8443");
  // A leading "+" chooses the product host and is dropped from the page name; a name without it
  // goes to the company host.
  MakeWebPageURL(url, "+index");
  EXPECT_STREQ(url, "https://pursewell.example.com:8443/index.html");
  MakeWebPageURL(url, "support");
  EXPECT_STREQ(url, "https://www.example.com/support.html");
  MakeKnowledgeBaseURL(url, 42);
  EXPECT_STREQ(url, "https://www.example.com/kb/42.html");
  // A malformed host turns the service off.
  SetProfileString("Services", "CompanyWebHost", "evil.example/path?");
  MakeWebPageURL(url, "support");
  EXPECT_STREQ(url, "");
  pwtest::ClearServiceHosts();
}

TEST(WebLinks, FreeNumberedSubKey) {
  LProfileKey root;
  CopyStringBounded(root.szPath, "Suite/", sizeof root.szPath);
  LProfileKey free;
  // Nothing exists below Suite/ yet, so the numbering starts at 1.
  root.FindFreeNumberedSubKey(&free);
  EXPECT_STREQ(free.szPath, "Suite/1/");
  SetProfileString("Suite/1/", "Name", "one");
  // This key holds no value, yet its number must count as taken.
  CreateProfileKeyPath(kPreferenceCurrentUser, "Suite/2/");
  SetProfileString("Suite/4/", "Name", "four");
  root.FindFreeNumberedSubKey(&free);
  // The lowest gap is used: with 1, 2 and 4 taken the answer is 3, not 5.
  EXPECT_STREQ(free.szPath, "Suite/3/");
  EXPECT_STREQ(free.szName, "3");
}

// The comment form goes over TLS to the configured host; a reply that is
// not 2xx fails; an address of a host that is not configured is refused
// before any connection.
TEST(WebLinks, PostFormToConfiguredHostOnly) {
  for (int status : {200, 500}) {
    SCOPED_TRACE(status);
    pwtest::ServiceFixture site(status);
    ASSERT_NE(site.port, 0);
    pwtest::ClearServiceHosts();
    pwtest::StopContext task;
    const std::string url = "https://" + site.Host() + "/cgi-bin/report.exe";
    // The server is already running here, so this failure comes from the missing setting and not
    // from a dead port; the request count of 0 confirms it.
    EXPECT_EQ(PostFormToURL(task, url.c_str(), "comment=hello%20there", 20000), kTaskFailed);
    EXPECT_EQ(site.Requests(), 0u);
    site.Serve(kServiceScript);
    // The same call now reaches the server in both rounds, and only the status of the reply
    // decides the result.
    EXPECT_EQ(PostFormToURL(task, url.c_str(), "comment=hello%20there", 20000),
              status == 200 ? kTaskDone : kTaskFailed);
    // Numbering starts at 1, so this also shows that the refused call above left no post behind.
    const std::string posted = site.Posted(1);
    // rfind with position 0 matches only at the very start, so the request line and the Host
    // header, port included, must come first.
    EXPECT_EQ(posted.rfind("POST /cgi-bin/report.exe HTTP/1.0\r\nHost: " + site.Host() + "\r\n", 0), 0u) << posted;
    EXPECT_NE(posted.find("\r\n\r\ncomment=hello%20there"), std::string::npos);
    pwtest::ClearServiceHosts();
  }
}

}  // namespace

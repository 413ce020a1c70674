// The maker's service hosts as settings: with none configured, nothing
// connects anywhere; and the product name table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "foundation/LPreferences.h"
#include "services/LCrashDetection.h"
#include "services/LProductNames.h"
#include "services/LServiceEndpoints.h"
#include "services/LVersionCheck.h"
#include "services/LWebLinks.h"
#include "tests/services/ServiceTestSupport.h"

namespace {

// Checks that service addresses are built only from the host settings, and that calls which would
// connect fail while those settings are absent. One test writes VersionHost and compares the
// address built with the ones accepted as configured. Another clears the hosts, aims two posts
// straight at a loopback listener, and at the end looks in its queue for a connection. Settings
// outlast a single test, so both clear the hosts before they start. The last test looks names up
// in the product table.
TEST(ServiceEndpoints, HostsAreSettings) {
  pwtest::ClearServiceHosts();
  char url[kShortTextSize] = "stale";
  EXPECT_FALSE(MakeServiceURL(kServiceVersion, kVersionFilePath, url));
  EXPECT_STREQ(url, "");
  SetProfileString("Services", "VersionHost", "updates.example.com:8443");
  EXPECT_TRUE(MakeServiceURL(kServiceVersion, kVersionFilePath, url));
  EXPECT_STREQ(url, "https://updates.example.com:8443/versions/pursewell_mac.txt");
  EXPECT_TRUE(IsConfiguredServiceURL(url));
  // The port is part of the match: this address means port 443, while the setting names 8443.
  EXPECT_FALSE(IsConfiguredServiceURL("https://updates.example.com/x"));  // another port
  EXPECT_FALSE(IsConfiguredServiceURL("http://updates.example.com:8443/x"));
  // The configured "updates.example.com:8443" is a plain prefix of this address, so the match has
  // to end where the host and port end.
  EXPECT_FALSE(IsConfiguredServiceURL("https://updates.example.com:8443.evil.com/x"));
  // A space, a path, a user name and a second colon each make the whole setting unusable, so no
  // address is built.
  for (const char* bad : {"a b", "host/path", "user@host", "host:80:90"}) {
    SetProfileString("Services", "VersionHost", bad);
    EXPECT_FALSE(MakeServiceURL(kServiceVersion, "/", url)) << bad;
  }
  pwtest::ClearServiceHosts();
}

// With the endpoints empty no service makes a network call: a listener on
// loopback that every request would reach sees no connection.
TEST(ServiceEndpoints, EmptyEndpointsMakeNoConnection) {
  pwtest::ClearServiceHosts();
  int listener = -1;
  // The kernel completes connections to a listening socket before accept() is called, so an
  // attempt made by the calls below would still be waiting in the queue at the end.
  const int port = pwtest::ListenWithoutAccepting(&listener);
  ASSERT_NE(port, 0);
  const std::string base = "https://127.0.0.1:" + std::to_string(port);
  const std::string record = GetCrashRecordPath();
  ASSERT_TRUE(pwtest::WriteFileText(record, "Process: Pursewell\nVersion: 7.00\n"));

  pwtest::StopContext task;
  LVersionInfo info;
  EXPECT_EQ(FetchVersionInfo(task, info), kTaskFailed);
  double version = 0;
  EXPECT_EQ(GetLatestVersion(task, &version, false), kTaskFailed);
  EXPECT_EQ(PostFormToURL(task, (base + "/cgi-bin/report.exe").c_str(), "a=b", 5000), kTaskFailed);
  int status = 0;
  EXPECT_EQ(PostMultipartFile(task, (base + "/minidumpupload").c_str(), record.c_str(), "x.crash",
                              "application/octet-stream", &status, 5000),
            kTaskFailed);
  // The record is only offered to be saved or copied: nothing asks to send.
  SetServiceMessageHandler([](const LServiceMessage& m) -> size_t {
    for (const char* button : m.buttons)
      if (std::string(button) == "Send Report") ADD_FAILURE() << "asked to send without a crash-report host";
    EXPECT_NE(m.szSaveName, nullptr);
    // The handler returns the index of the chosen button.
    return m.buttons.size() - 1;  // Close
  });
  EXPECT_EQ(SendCrashReport(task, true), kTaskFailed);
  SetServiceMessageHandler(nullptr);
  EXPECT_TRUE(pwtest::ReadFileText(record).size() > 0);  // kept
  char page[kShortTextSize];
  MakeWebPageURL(page, "support");
  EXPECT_STREQ(page, "");

  // Without O_NONBLOCK, accept() on an empty queue would wait forever. With it, an empty queue
  // gives EAGAIN at once.
  fcntl(listener, F_SETFL, O_NONBLOCK);
  EXPECT_LT(accept(listener, nullptr, nullptr), 0);
  EXPECT_EQ(errno, EAGAIN);
  close(listener);
  unlink(record.c_str());
}

TEST(ProductNames, Lookups) {
  EXPECT_EQ(kProductNameCount, 29);
  EXPECT_STREQ(GetProductAppName("Pursewell"), "Pursewell");
  EXPECT_STREQ(GetProductAppName("Ledgerly"), "Ledgerly Invoices");
  EXPECT_STREQ(GetProductAppName("Unknown"), "Unknown");
  char out[kShortTextSize];
  GetProductWebFolder(out, "Pursewell");
  EXPECT_STREQ(out, "pursewell");
  GetProductInstallerName(out, "Pursewell");
  EXPECT_STREQ(out, "qz");
  // The table shows this product as "Ledgerly Invoices", yet the folder is made from the name
  // passed in, in lower case.
  GetProductWebFolder(out, "Ledgerly");  // by application name only
  EXPECT_STREQ(out, "ledgerly");
  GetProductInstallerName(out, "Some Program");
  EXPECT_STREQ(out, "some program");
  EXPECT_FALSE(IsProductInstalled("Tallyhall"));
}

}  // namespace

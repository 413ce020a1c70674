// A statement download prepared from the data file: the account's online
// values read from their protected store, the institution's server, the
// dates, the request form by account type, and what is missing reported
// before anything is sent; then posted to our OFX server on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/online/LOFXDownload.h"
#include "datastore/LAppTables.h"
#include "foundation/LDateTime.h"
#include "net/LSocket.h"
#include "tests/app/online/OFXFixture.h"

namespace {

using pwtest::ChildProcess;

constexpr const char* kChecking = "1";    // an asset account of the template
constexpr const char* kCreditCard = "3";  // a liability account

class OFXDownloadSetup : public pwtest::OFXDataTest {
 protected:
  // An institution with the address; its key.
  std::string AddInstitution(const std::string& url) {
    LFinancialInstitutionsTable table(store.get());
    char key[kShortTextSize];
    EXPECT_TRUE(table.AddInstitution(key, "Loop Bank", "4321", "LOOP", url.c_str(), "", 443, false, 22));
    return key;
  }
  void SaveCredentials(const char* account, const std::string& institution, const char* routing, const char* number,
                       const char* user, const char* password) {
    LAccountsTable accounts(store.get());
    ASSERT_TRUE(accounts.SaveOnlineCredentials(account, institution.c_str(), routing, number, user, password));
  }
  static time_t Local(int year, int month, int day, int hour) {
    time_t t = 0;
    MakeTime(&t, year, month, day, hour, 0, 0);
    return t;
  }
};

TEST_F(OFXDownloadSetup, StoredValuesReachTheServer) {
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  pwtest::WriteFileText(folder + "/ok.ofx",
                        "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</STATUS></SONRS>"
                        "</SIGNONMSGSRSV1></OFX>");
  const std::string fi = AddInstitution(Address(port, "/ok"));
  SaveCredentials(kChecking, fi, "021000021", "111222", "alice", "pa$$");
  SaveCredentials(kCreditCard, fi, "021000021", "4111000011112222", "alice", "");
  ASSERT_EQ(pwtest::Sql(path, "UPDATE Accounts SET LastRetrieved = '2026-03-05' WHERE ID = 1"), "");

  struct Case {
    const char* account;
    const char* typed;
    const char* expected;  // request lines that must be there
  };
  const Case cases[] = {
      {kChecking, nullptr,
       "<USERID>alice\r\n<USERPASS>pa$$\r\n<LANGUAGE>ENG\r\n<FI>\r\n<ORG>LOOP\r\n<FID>4321\r\n|"
       "<BANKID>021000021<ACCTID>111222\r\n<ACCTTYPE>CHECKING\r\n|"
       "<DTSTART>20260305000000\r\n<DTEND>20260430120000\r\n"},
      // No password stored: the one typed for this download; no LastRetrieved:
      // two months back, the day clamped.
      {kCreditCard, "typed pw",
       "<USERPASS>typed pw\r\n|<CCACCTFROM>\r\n<ACCTID>4111000011112222\r\n</CCACCTFROM>\r\n|"
       "<DTSTART>20260228120000\r\n<DTEND>20260430120000\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    LOFXConnection connection;
    ASSERT_EQ(PrepareOFXDownload(store.get(), c.account, c.typed, Local(2026, 4, 30, 12), connection), kOFXSetupReady);
    pwtest::StopContext task;
    ASSERT_EQ(PostOFXRequest(task, connection), kTaskDone);
    const std::string sent = pwtest::ReadFileText(folder + "/request-" + std::to_string(++n) + ".bin");
    EXPECT_EQ(sent, connection.strRequest.c_str());
    std::string expected = c.expected;
    for (size_t at = 0, bar; at < expected.size(); at = bar + 1) {
      bar = expected.find('|', at);
      if (bar == std::string::npos) bar = expected.size();
      EXPECT_NE(sent.find(expected.substr(at, bar - at)), std::string::npos) << expected.substr(at, bar - at) << "\n"
                                                                             << sent;
    }
    EXPECT_EQ(sent.find("BANKID") != std::string::npos, std::string(c.account) == kChecking);
  }
}

TEST_F(OFXDownloadSetup, MissingValuesAreReportedBeforeAnythingIsSent) {
  const std::string fi = AddInstitution("https://ofx.example/ofx");
  struct Case {
    const char* institution;  // null: the live institution's key
    const char* routing;
    const char* number;
    const char* user;
    const char* password;
    const char* typed;
    int result;
  };
  const Case cases[] = {
      {"", "1", "2", "u", "p", nullptr, kOFXSetupNoInstitution},
      {"999", "1", "2", "u", "p", nullptr, kOFXSetupNoInstitution},
      {nullptr, "1", "2", "", "p", nullptr, kOFXSetupNoUserId},
      {nullptr, "1", "", "u", "p", nullptr, kOFXSetupNoAccountNumber},
      {nullptr, "", "2", "u", "p", nullptr, kOFXSetupNoRoutingNumber},
      {nullptr, "1", "2", "u", "", nullptr, kOFXSetupNoPassword},
      {nullptr, "1", "2", "u", "", "", kOFXSetupNoPassword},
      {nullptr, "1", "2", "u", "", "typed", kOFXSetupReady},
  };
  for (const Case& c : cases) {
    SaveCredentials(kCreditCard, c.institution ? c.institution : fi, c.routing, c.number, c.user, c.password);
    LOFXConnection connection;
    EXPECT_EQ(PrepareOFXDownload(store.get(), kCreditCard, c.typed, time(nullptr), connection), c.result)
        << c.institution << c.routing << c.number << c.user << c.password;
    EXPECT_EQ(connection.strRequest.IsEmpty(), c.result != kOFXSetupReady);
  }
  LOFXConnection connection;
  EXPECT_EQ(PrepareOFXDownload(store.get(), "77", "x", time(nullptr), connection), kOFXSetupNoAccount);
  // The institutions' connection data changed outside the program: nothing
  // is prepared, whatever is stored or typed, until the digest matches.
  pwtest::Sql(path, "UPDATE Variables SET Value = 'changed' WHERE ID = 'HSFIUL';");
  EXPECT_EQ(PrepareOFXDownload(store.get(), kCreditCard, "typed", time(nullptr), connection),
            kOFXSetupInstitutionsChanged);
  EXPECT_TRUE(connection.strRequest.IsEmpty());
  EXPECT_STREQ(connection.info.szPassword, "");
  ASSERT_TRUE(LFinancialInstitutionsTable(store.get()).StoreUrlDigest());
  EXPECT_EQ(PrepareOFXDownload(store.get(), kCreditCard, "typed", time(nullptr), connection), kOFXSetupReady);
  // A deleted institution counts as none.
  LFinancialInstitutionsTable table(store.get());
  ASSERT_TRUE(table.DeleteInstitution(fi.c_str(), false));
  EXPECT_EQ(PrepareOFXDownload(store.get(), kCreditCard, "x", time(nullptr), connection), kOFXSetupNoInstitution);
}

}  // namespace

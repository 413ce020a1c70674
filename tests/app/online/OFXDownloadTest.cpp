// The statement download's transport against an OFX server of our own over
// TLS on loopback: the request as sent, the reply read whole and its
// sign-on status, and every refused server or reply ending cleanly with
// nothing handed on and, for a refused server, no request sent.
#include <gtest/gtest.h>

#include <string>

#include "app/online/LOFXDownload.h"
#include "foundation/LSGML.h"
#include "net/LSocket.h"
#include "tests/app/online/OFXFixture.h"

namespace {

using pwtest::ChildProcess;

constexpr const char* kStatement =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
    "<MESSAGE>Welcome\r\n</STATUS>\r\n<DTSERVER>20260415120000\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n"
    "</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>10002\r\n<STATUS>\r\n<CODE>0\r\n"
    "<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n"
    "<BANKID>021000021\r\n<ACCTID>9876543210\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
    "<BANKTRANLIST>\r\n<DTSTART>20260301\r\n<DTEND>20260415\r\n"
    "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20260402\r\n<TRNAMT>-12.34\r\n<FITID>A1\r\n"
    "<NAME>Corner Coffee\r\n</STMTTRN>\r\n"
    "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20260410\r\n<TRNAMT>1500.00\r\n<FITID>A2\r\n"
    "<NAME>Payroll\r\n</STMTTRN>\r\n</BANKTRANLIST>\r\n"
    "<LEDGERBAL>\r\n<BALAMT>2487.66\r\n<DTASOF>20260415\r\n</LEDGERBAL>\r\n</STMTRS>\r\n"
    "</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";

// A refused sign-on: the status block with the code and, when given, the
// message.
std::string SignonReply(int code, const char* message) {
  std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>\r\n"
      "<SONRS>\r\n<STATUS>\r\n<CODE>" +
      std::to_string(code) + "\r\n<SEVERITY>ERROR\r\n";
  if (message) text += std::string("<MESSAGE>") + message + "\r\n";
  return text + "</STATUS>\r\n<DTSERVER>20260415120000\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n</OFX>\r\n";
}

class OFXDownload : public pwtest::OFXServerTest {
 protected:
  void SetUp() override {
    OFXServerTest::SetUp();
    pwtest::WriteFileText(folder + "/ok.ofx", kStatement);
  }

  // Builds the bank (or card) request for the address and posts it.
  LTaskResult Post(LOFXRequest& request, const std::string& url, LTaskContext* task = nullptr) {
    LOFXConnectionInfo& info = request.connection.info;
    CopyStringBounded(info.szFIUrl, url.c_str(), sizeof info.szFIUrl);
    CopyStringBounded(info.szFIId, "1234", sizeof info.szFIId);
    CopyStringBounded(info.szFIOrg, "EXBANK", sizeof info.szFIOrg);
    CopyStringBounded(info.szUserId, "jdoe", sizeof info.szUserId);
    CopyStringBounded(info.szPassword, kPassword, sizeof info.szPassword);
    CopyStringBounded(info.szBankId, "021000021", sizeof info.szBankId);
    CopyStringBounded(info.szAccountId, "9876543210", sizeof info.szAccountId);
    SetOFXConnectionDefaults(info);
    CopyStringBounded(request.szDTStart, "20260301000000", sizeof request.szDTStart);
    FormatOFXDateTime(time(nullptr), request.szDTEnd);
    request.BuildRequest();
    pwtest::StopContext plain;
    return PostOFXRequest(task ? *task : plain, request.connection);
  }

  static constexpr const char* kPassword = "pw-never-leaks";
};

TEST_F(OFXDownload, GoodReplyGivesStatusAndStatement) {
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  int requests = 0;
  for (bool bank : {true, false}) {
    LOFXBankStatementRequest bankRequest;
    LOFXCreditCardStatementRequest cardRequest;
    LOFXRequest& request = bank ? static_cast<LOFXRequest&>(bankRequest) : cardRequest;
    ASSERT_EQ(Post(request, Address(port, "/ok")), kTaskDone);
    const LOFXConnection& c = request.connection;
    // The server received exactly the request that was written.
    server.WaitForLine("REQUEST POST /ok", 10000);
    EXPECT_EQ(pwtest::ReadFileText(folder + "/request-" + std::to_string(++requests) + ".bin"), c.strRequest.c_str());
    EXPECT_NE(std::string(c.strRequest.c_str()).find("Host: 127.0.0.1:" + std::to_string(port) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(c.nStatusCode, 0);
    EXPECT_STREQ(c.szStatusMessage, "Welcome");
    ASSERT_STREQ(c.strResponse.c_str(), kStatement);

    // The reply is a statement the SGML reader reads.
    LSGMLNode root;
    LSGMLParser parser(std::strstr(c.strResponse.c_str(), "<OFX>"));
    root.ParseContent(parser);
    EXPECT_STREQ(parser.szError, "");
    const LSGMLNode* list = root.FindChild("OFX");
    for (const char* name : {"BANKMSGSRSV1", "STMTTRNRS", "STMTRS", "BANKTRANLIST"})
      list = list ? list->FindChild(name) : nullptr;
    ASSERT_NE(list, nullptr);
    int lines = 0;
    for (LSGMLChildIterator it(list, "STMTTRN"); it.pCur; it.Next()) ++lines;
    EXPECT_EQ(lines, 2);
  }
}

TEST_F(OFXDownload, RefusedSignonGivesItsMessage) {
  struct Case {
    const char* file;
    int code;
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"15500.ofx", 15500, nullptr,
       "Your financial institution returned an error upon attempting to connect:\n Signon invalid "
       "(ERROR)\nYour sign on information is invalid.  Check your routing number, account number, "
       "user ID and password under the account information dialog."},
      {"15500m.ofx", 15500, "Wrong password",
       "Your financial institution returned an error upon attempting to connect:\n Wrong password"},
      {"15000.ofx", 15000, nullptr,
       "Your financial institution returned an error upon attempting to connect:\n Must change "
       "USERPASS (INFO)\nContact your financial institution to change your password."},
      {"15502.ofx", 15502, nullptr,
       "Your financial institution returned an error upon attempting to connect:\n USERPASS Lockout "
       "(ERROR)\nContact your financial institution regarding the status of your account."},
      {"2000.ofx", 2000, nullptr,
       "Your financial institution returned an error upon attempting to connect.\nContact your "
       "financial institution for more information."},
  };
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  for (const Case& c : cases) {
    pwtest::WriteFileText(folder + "/" + c.file, SignonReply(c.code, c.message));
    LOFXBankStatementRequest request;
    ASSERT_EQ(Post(request, Address(port, std::string("/reply/") + c.file)), kTaskDone) << c.file;
    EXPECT_EQ(request.connection.nStatusCode, c.code);
    EXPECT_STREQ(request.connection.szStatusMessage, c.message ? c.message : "");
    char shown[kShortTextSize];
    GetOFXSignonErrorText(request.connection, shown);
    EXPECT_STREQ(shown, c.shown);
  }
}

TEST_F(OFXDownload, BadRepliesFailWithNothingHandedOn) {
  struct Case {
    const char* path;
    LTaskResult result;
  };
  const Case cases[] = {
      {"/status500", kTaskFailed},  // an error status, even with a statement
      {"/negative", kTaskFailed},   // a negative length
      {"/junk", kTaskFailed},       // a length that is no number
      {"/chunked", kTaskFailed},    // no length at all
      {"/huge", kTaskFailed},       // 40 MB: above the cap, refused from the head
      {"/missing", kTaskFailed},    // 404
      {"/lower", kTaskDone},        // a lower-case length of 0: an empty reply
  };
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  for (const Case& c : cases) {
    LOFXBankStatementRequest request;
    EXPECT_EQ(Post(request, Address(port, c.path)), c.result) << c.path;
    EXPECT_TRUE(request.connection.strResponse.IsEmpty()) << c.path;
    EXPECT_EQ(request.connection.nStatusCode, 0) << c.path;
  }
}

// The body comes in pieces of 8 KB: a long reply is kept byte for byte
// across them, and one that holds a NUL byte is refused whole, never kept
// with the bytes around the NUL spliced together.
TEST_F(OFXDownload, RepliesAreKeptByteForByteOrRefused) {
  std::string lines;
  for (int i = 0; lines.size() < 20000; ++i)
    lines += "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20260402\r\n<TRNAMT>-" + std::to_string(1000 + i) +
             ".45\r\n<FITID>L" + std::to_string(i) + "\r\n<NAME>Shop " + std::to_string(i) + "\r\n</STMTTRN>\r\n";
  std::string statement = kStatement;
  statement.insert(statement.find("</BANKTRANLIST>"), lines);
  std::string withNul = statement;
  // A NUL in the first piece, right after a cut amount.
  const size_t amount = withNul.find("-1000.45");
  ASSERT_LT(amount, 8192u - 8);
  withNul[amount + 7] = '\0';
  pwtest::WriteFileText(folder + "/long.ofx", statement);
  pwtest::WriteFileText(folder + "/nul.ofx", withNul);
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  {
    LOFXBankStatementRequest request;
    ASSERT_EQ(Post(request, Address(port, "/reply/long.ofx")), kTaskDone);
    const LString& response = request.connection.strResponse;
    EXPECT_EQ(std::string(response.c_str(), response.Length()), statement);
  }
  {
    LOFXBankStatementRequest request;
    EXPECT_EQ(Post(request, Address(port, "/reply/nul.ofx")), kTaskFailed);
    EXPECT_TRUE(request.connection.strResponse.IsEmpty());
  }
}

TEST_F(OFXDownload, RefusedServersNeverSeeThePassword) {
  ChildProcess wrongName, good;
  // A certificate of the test CA, but for another name.
  const int otherPort = Start(wrongName, pwtest::Certificates().otherCert, pwtest::Certificates().otherKey);
  const int port = Start(good);
  ASSERT_NE(otherPort, 0);
  ASSERT_NE(port, 0);
  {
    LOFXBankStatementRequest request;
    EXPECT_EQ(Post(request, Address(otherPort, "/ok")), kTaskFailed);
    EXPECT_TRUE(request.connection.strResponse.IsEmpty());
    EXPECT_NE(wrongName.WaitForLine("TLS FAILED", 10000), "");
  }
  // Addresses the transport refuses before connecting.
  const std::string refused[] = {
      Address(port, "/ok", "http"),    // plain HTTP
      Address(port, "/ok", "ftp"),     // another scheme
      Address(port, "/o k"),           // a blank in the path
      "https://127.0.0.1 /ok",         // a blank in the host
      "https://me@127.0.0.1/ok",       // a user before the host
      Address(port, "/ok\r\nX-A: b"),  // a line break in the path
      "https:/127.0.0.1/ok",           // no "://"
  };
  for (const std::string& url : refused) {
    LOFXBankStatementRequest request;
    EXPECT_EQ(Post(request, url), kTaskFailed) << url;
  }
  // A host or path field that is not the address's is refused too.
  {
    LOFXBankStatementRequest request;
    Post(request, Address(port, "/ok"));
    LOFXConnectionInfo& info = request.connection.info;
    CopyStringBounded(info.szHost, "127.0.0.1:1", sizeof info.szHost);
    pwtest::StopContext task;
    EXPECT_EQ(PostOFXRequest(task, request.connection), kTaskFailed);
    SetOFXConnectionDefaults(info);
    CopyStringBounded(info.szPath, "/ok HTTP/1.0\r\nX: y", sizeof info.szPath);
    EXPECT_EQ(PostOFXRequest(task, request.connection), kTaskFailed);
  }
  good.Stop();
  wrongName.Stop();
  // The good server saw one request (the host check's first post) and the
  // refused one none; the password reached no other peer.
  EXPECT_EQ(good.Output().find("CONNECT"), good.Output().rfind("CONNECT"));
  EXPECT_EQ(wrongName.Output().find("REQUEST"), std::string::npos);
  EXPECT_FALSE(pwtest::ReadFileText(folder + "/request-1.bin").empty());
  EXPECT_TRUE(pwtest::ReadFileText(folder + "/request-2.bin").empty());
}

TEST_F(OFXDownload, StalledServerEndsOnStopWithNothingKept) {
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  pwtest::StopContext task;
  task.nStopAfterMs = 1500;
  LOFXBankStatementRequest request;
  const uint32_t start = TaskClockMs();
  EXPECT_EQ(Post(request, Address(port, "/stall"), &task), kTaskStopped);
  EXPECT_LT(TaskClockMs() - start, 10000u);
  EXPECT_TRUE(request.connection.strResponse.IsEmpty());
}

TEST(OFXSignonStatus, ReadsOnlyTheFirstSignonBlock) {
  struct Case {
    const char* response;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"no statement here", 0, ""},
      {"<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500<MESSAGE>Bad</STATUS></SONRS>"
       "</SIGNONMSGSRSV1><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</STATUS></SONRS></SIGNONMSGSRSV1></OFX>",
       15500, "Bad"},
      {"<OFX><SIGNONMSGSRSV1><SONRS><STATUS><SEVERITY>INFO</STATUS></SONRS></SIGNONMSGSRSV1></OFX>", 0, ""},
  };
  for (const Case& c : cases) {
    LOFXConnection connection;
    connection.strResponse = c.response;
    connection.nStatusCode = 7;
    ReadOFXSignonStatus(connection);
    EXPECT_EQ(connection.nStatusCode, c.code) << c.response;
    EXPECT_STREQ(connection.szStatusMessage, c.message) << c.response;
  }
  // A reply the reader cannot read leaves its error as the message.
  LOFXConnection broken;
  broken.strResponse = "header\n<OFX>\n<BANKMSGSRSV1 x=\"1\"";
  ReadOFXSignonStatus(broken);
  EXPECT_EQ(broken.nStatusCode, 0);
  EXPECT_STREQ(broken.szStatusMessage, "Ln 2, Col 20: Tag <BANKMSGSRSV1> does not have a closing '>'");
}

}  // namespace

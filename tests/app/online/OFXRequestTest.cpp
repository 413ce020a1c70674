// The OFX statement requests as banks' servers must see them: the HTTP head,
// the header block, the sign-on and the bank or card statement request,
// byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <regex>
#include <string>

#include "app/online/LOFXRequest.h"
#include "foundation/LString.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace {

// Builds bank and card statement requests from fixed sample data and compares the text with
// literals, so a change of a single byte in the writer shows up here. SampleInfo fills the
// connection, Build adds the two dates and runs BuildRequest, and WithoutClientTime swaps the only
// value that depends on the clock for a fixed mark. Tests that need the real client time or a
// readable body take strRequest from the request instead of Build's result. Others cover time
// zones, host and path, empty dates and building twice.
LOFXConnectionInfo SampleInfo(const char* url) {
  LOFXConnectionInfo info;
  CopyStringBounded(info.szFIUrl, url, sizeof info.szFIUrl);
  CopyStringBounded(info.szFIName, "Example Bank", sizeof info.szFIName);
  CopyStringBounded(info.szFIId, "1234", sizeof info.szFIId);
  CopyStringBounded(info.szFIOrg, "EXBANK", sizeof info.szFIOrg);
  CopyStringBounded(info.szUserId, "jdoe", sizeof info.szUserId);
  CopyStringBounded(info.szPassword, "s3cret", sizeof info.szPassword);
  CopyStringBounded(info.szBankId, "021000021", sizeof info.szBankId);
  CopyStringBounded(info.szAccountId, "9876543210", sizeof info.szAccountId);
  SetOFXConnectionDefaults(info);
  return info;
}

// The request with its DTCLIENT value replaced by "<now>", after checking
// that value's form.
std::string WithoutClientTime(const LString& request) {
  // The pattern takes 14 digits, ".000" and a bracket with an offset and a zone name, such as
  // 20260415123456.000[-5:EST]. It includes the line end, which the replacement puts back. A value
  // of another form fails the check and leaves the text as it was.
  static const std::regex client("<DTCLIENT>[0-9]{14}\\.000\\[[-+]?[0-9]+(\\.[0-9]+)?:[A-Za-z0-9+-]+\\]\r\n");
  std::string text = request.c_str();
  EXPECT_TRUE(std::regex_search(text, client)) << text;
  return std::regex_replace(text, client, "<DTCLIENT><now>\r\n");
}

// Shared by both kinds of request. The user, password, ORG and FID are SampleInfo's values; its
// institution name is expected nowhere in the request.
constexpr const char* kHeaderAndSignon =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n"
    "<SIGNONMSGSRQV1>\r\n<SONRQ>\r\n<DTCLIENT><now>\r\n<USERID>jdoe\r\n<USERPASS>s3cret\r\n"
    "<LANGUAGE>ENG\r\n<FI>\r\n<ORG>EXBANK\r\n<FID>1234\r\n</FI>\r\n<APPID>QWIN\r\n<APPVER>2300\r\n"
    "</SONRQ>\r\n</SIGNONMSGSRQV1>\r\n";

// BANKID and ACCTID stand on one line with no break between them, and the comparison is exact, so
// splitting them fails the test.
constexpr const char* kBankRequest =
    "<BANKMSGSRQV1>\r\n<STMTTRNRQ>\r\n<TRNUID>10002\r\n<STMTRQ>\r\n<BANKACCTFROM>\r\n"
    "<BANKID>021000021<ACCTID>9876543210\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
    "<INCTRAN>\r\n<DTSTART>20260301000000\r\n<DTEND>20260415123456\r\n<INCLUDE>Y\r\n</INCTRAN>\r\n"
    "</STMTRQ>\r\n</STMTTRNRQ>\r\n</BANKMSGSRQV1>\r\n</OFX>\r\n";

constexpr const char* kCardRequest =
    "<CREDITCARDMSGSRQV1>\r\n<CCSTMTTRNRQ>\r\n<TRNUID>10002\r\n<CCSTMTRQ>\r\n<CCACCTFROM>\r\n"
    "<ACCTID>9876543210\r\n</CCACCTFROM>\r\n"
    "<INCTRAN>\r\n<DTSTART>20260301000000\r\n<DTEND>20260415123456\r\n<INCLUDE>Y\r\n</INCTRAN>\r\n"
    "</CCSTMTRQ>\r\n</CCSTMTTRNRQ>\r\n</CREDITCARDMSGSRQV1>\r\n</OFX>\r\n";

// bodyLength counts what follows the blank line that ends this head, the OFX header block
// included.
std::string Head(const std::string& path, const std::string& host, size_t bodyLength) {
  return "POST " + path + " HTTP/1.1\r\nHost: " + host +
         "\r\nUser-Agent: Quicken 2008 17.00\r\nContent-Type: application/x-ofx\r\n"
         "Accept: */*, application/x-ofx\r\nContent-Length: " +
         std::to_string(bodyLength) + "\r\n\r\n";
}

// Both dates are set before BuildRequest and match the DTSTART and DTEND in the expected texts.
// The real client time stays in request.connection.strRequest; only the returned copy has the
// mark.
std::string Build(LOFXRequest& request, const char* url) {
  request.connection.info = SampleInfo(url);
  CopyStringBounded(request.szDTStart, "20260301000000", sizeof request.szDTStart);
  CopyStringBounded(request.szDTEnd, "20260415123456", sizeof request.szDTEnd);
  request.BuildRequest();
  return WithoutClientTime(request.connection.strRequest);
}

TEST(OFXRequest, BankAndCardRequestsAreWrittenExactly) {
  struct Case {
    bool bank;
    const char* statement;
  };
  for (const Case& c : {Case{true, kBankRequest}, Case{false, kCardRequest}}) {
    LOFXBankStatementRequest bank;
    LOFXCreditCardStatementRequest card;
    // The cast gives both branches the common base type; two sibling classes alone would not
    // compile in a conditional.
    LOFXRequest& request = c.bank ? static_cast<LOFXRequest&>(bank) : card;
    const std::string text = Build(request, "https://ofx.example.com/cgi/ofx.dll");
    const std::string body = std::string(kHeaderAndSignon) + c.statement;
    // The length counts the body's bytes as sent: the real DTCLIENT value
    // stands where "<now>" does.
    char now[kShortTextSize];
    FormatOFXClientTime(time(nullptr), now);
    // The mark "<now>" is 5 characters. A client time of 26, such as 20260415123456.000[-5:EST],
    // makes the sent body 21 bytes longer than the expected text. The digits have a fixed width,
    // so a second passing since Build does not alter the length.
    const size_t sentBodyLength = body.size() - 5 + std::strlen(now);
    EXPECT_EQ(text, Head("/cgi/ofx.dll", "ofx.example.com", sentBodyLength) + body);
    // The card request never sends the bank id.
    EXPECT_EQ(text.find("BANKID") != std::string::npos, c.bank);
  }
}

// DTCLIENT is the local time with the zone it is in: the zone's offset and
// name, and digits that, moved back by that offset, give the moment of
// writing.
TEST(OFXRequest, ClientTimeNamesTheRealZone) {
  // TZ strings count hours west of UTC as positive, so their sign is the reverse of the bracket's:
  // IST-5:30 is 330 minutes ahead and is written +5.5. Part hours are decimal fractions, and zero
  // has no sign.
  const struct {
    const char* tz;
    const char* zone;  // the bracket DTCLIENT ends with
    int offsetMinutes;
  } cases[] = {
      {"EST5", "[-5:EST]", -300},      {"CET-1", "[+1:CET]", 60},        {"UTC0", "[0:UTC]", 0},
      {"IST-5:30", "[+5.5:IST]", 330}, {"NPT-5:45", "[+5.75:NPT]", 345}, {"NST3:30", "[-3.5:NST]", -210},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    pwtest::ScopedEnv env;
    env.Set("TZ", c.tz);
    LOFXBankStatementRequest request;
    // DTCLIENT holds whole seconds, so the moment written must lie between these two readings,
    // ends included.
    const time_t before = time(nullptr);
    Build(request, "https://ofx.example.com/ofx");
    const time_t after = time(nullptr);
    std::smatch found;
    const std::string text = request.connection.strRequest.c_str();
    ASSERT_TRUE(std::regex_search(text, found, std::regex("<DTCLIENT>([0-9]{14})\\.000(\\[[^\r]*\\])\r\n"))) << text;
    EXPECT_EQ(found[2].str(), c.zone);
    const std::string digits = found[1].str();
    tm fields{};
    fields.tm_year = std::stoi(digits.substr(0, 4)) - 1900;
    fields.tm_mon = std::stoi(digits.substr(4, 2)) - 1;
    fields.tm_mday = std::stoi(digits.substr(6, 2));
    fields.tm_hour = std::stoi(digits.substr(8, 2));
    fields.tm_min = std::stoi(digits.substr(10, 2));
    fields.tm_sec = std::stoi(digits.substr(12, 2));
    // timegm reads the local digits as if they were UTC, and taking the offset away corrects that.
    // With EST5 at 12:00 UTC the digits say 07:00, and subtracting -300 minutes gives 12:00 again.
    const time_t written = timegm(&fields) - c.offsetMinutes * 60;
    EXPECT_GE(written, before);
    EXPECT_LE(written, after);
  }
}

// libofx reads both request bodies against its OFX DTD without an error.
TEST(OFXRequest, BodiesPassLibofxsReader) {
  const std::string folder = pwtest::MakeTempDir("ofxdump");
  for (bool bank : {true, false}) {
    LOFXBankStatementRequest bankRequest;
    LOFXCreditCardStatementRequest cardRequest;
    LOFXRequest& request = bank ? static_cast<LOFXRequest&>(bankRequest) : cardRequest;
    Build(request, "https://ofx.example.com/ofx");
    const std::string text = request.connection.strRequest.c_str();
    const std::string path = folder + (bank ? "/bank.ofx" : "/card.ofx");
    // The first blank line ends the HTTP head, so the file starts at OFXHEADER. The blank line
    // after the OFX header block stays in it.
    ASSERT_TRUE(pwtest::WriteFileText(path, text.substr(text.find("\r\n\r\n") + 4)));
    pwtest::ChildProcess dump;
    ASSERT_TRUE(dump.Start({"ofxdump", path}));
    // Everything it writes, on both outputs, until it ends.
    dump.WaitForLine("\x01", 30000);
    const std::string& out = dump.Output();
    // Shows that the reader got as far as the message set; without this, empty output would pass
    // the check for "ERROR".
    EXPECT_NE(out.find(bank ? "BANKMSGSRQV1" : "CREDITCARDMSGSRQV1"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  }
}

TEST(OFXRequest, HostHeaderAndPathAreTheAddresses) {
  struct Case {
    const char* url;
    const char* host;
    const char* path;
  };
  // A port in the address stays in Host, an address without a path asks for "/", and a query stays
  // part of the path.
  const Case cases[] = {
      {"https://ofx.example.com:8443/ofx", "ofx.example.com:8443", "/ofx"},
      {"https://ofx.example.com", "ofx.example.com", "/"},
      {"https://127.0.0.1:4443/a/b?x=1", "127.0.0.1:4443", "/a/b?x=1"},
  };
  for (const Case& c : cases) {
    LOFXCreditCardStatementRequest request;
    const std::string text = Build(request, c.url);
    EXPECT_EQ(text.substr(0, text.find("\r\nUser-Agent")),
              std::string("POST ") + c.path + " HTTP/1.1\r\nHost: " + c.host)
        << c.url;
  }
}

TEST(OFXRequest, EmptyValuesAreWrittenAsTheyAre) {
  LOFXBankStatementRequest request;
  // Build is not used here because it would fill in the dates this test needs empty.
  request.connection.info = SampleInfo("https://ofx.example.com/ofx");
  request.BuildRequest();
  const std::string text = request.connection.strRequest.c_str();
  EXPECT_NE(text.find("\r\n<DTSTART>\r\n<DTEND>\r\n"), std::string::npos);
  // Building again gives the same text apart from the client time.
  const std::string first = WithoutClientTime(request.connection.strRequest);
  // The second build must replace the first text, not add to it.
  request.BuildRequest();
  EXPECT_EQ(WithoutClientTime(request.connection.strRequest), first);
}

TEST(OFXRequest, DateTimeIsLocalTime) {
  tm fields{};
  fields.tm_year = 2026 - 1900;
  fields.tm_mon = 1;
  fields.tm_mday = 28;
  fields.tm_hour = 7;
  fields.tm_min = 5;
  fields.tm_sec = 9;
  // -1 lets mktime work out whether daylight time applies. The one-digit month, hour, minute and
  // second show that each is padded to two digits.
  fields.tm_isdst = -1;
  char text[kShortTextSize];
  FormatOFXDateTime(mktime(&fields), text);
  EXPECT_STREQ(text, "20260228070509");
}

}  // namespace

// Mail exchangers: the answer parser on hand-made answers, and direct
// delivery through dnsmasq on loopback to aiosmtpd on 127.0.0.2 and
// 127.0.0.3.
#include "net/LMailExchanger.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LProcess.h"
#include "net/LSMTPClient.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NetTestSupport.h"

namespace {

using pwtest::ChildProcess;
using pwtest::EventLines;
using pwtest::MailSummary;

// A name server answer with the question and the records (type, data).
class AnswerBuilder {
 public:
  // The header is six 16-bit words; the question follows as name, type and class 1 (Internet).
  // Records are appended behind it, so the question has to be complete before Record is called.
  explicit AnswerBuilder(const std::string& name, uint16_t type) {
    Add16(0x1234);
    Add16(0x8180);  // a response, recursion available, no error
    Add16(1);
    Add16(0);  // answer count, set by Record
    Add16(0);
    Add16(0);
    AddName(name);
    Add16(type);
    Add16(1);
  }
  // The time to live is 32 bits wide and written as two halves, 0 and 300, so 300 seconds.
  void Record(const std::string& name, uint16_t type, const std::vector<uint8_t>& data) {
    // The answer count sits at offsets 6 and 7 of the header; this is its low byte, enough for 255
    // records.
    ++bytes_[7];
    AddName(name);
    Add16(type);
    Add16(1);
    Add16(0);
    Add16(300);
    Add16(static_cast<uint16_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  // Starts from the private empty constructor, since record data must not hold a header.
  // Preference 10 with "mx1.mail.test" gives 17 bytes: 00 0A, then 3 mx1 4 mail 4 test 0.
  static std::vector<uint8_t> Exchanger(uint16_t preference, const std::string& host) {
    AnswerBuilder b;
    b.Add16(preference);
    b.AddName(host);
    return b.bytes_;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  AnswerBuilder() = default;
  void Add16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  // Writes labels with a length byte before each and a zero byte at the end: "mail.test" becomes 4
  // mail 4 test 0, 11 bytes. An empty name skips the loop and leaves just the zero byte, the root.
  void AddName(const std::string& name) {
    size_t start = 0;
    while (start < name.size()) {
      size_t dot = name.find('.', start);
      if (dot == std::string::npos) dot = name.size();
      bytes_.push_back(static_cast<uint8_t>(dot - start));
      bytes_.insert(bytes_.end(), name.begin() + start, name.begin() + dot);
      start = dot + 1;
    }
    bytes_.push_back(0);
  }
  std::vector<uint8_t> bytes_;
};

// Four of the five records count. With equal preference mx2 stays ahead of mx3, as in the answer,
// and the empty host is kept. The 20-byte cut at the end falls inside the question: 12 bytes of
// header and 8 of the 11 bytes of the name.
TEST(ParseMailExchangerAnswer, OrdersTheExchangersByPreference) {
  AnswerBuilder answer("mail.test", 15);
  answer.Record("mail.test", 15, AnswerBuilder::Exchanger(20, "mx2.mail.test"));
  // The data has the shape of an exchanger with preference 0, so it would come out first if the
  // parser did not check the type.
  answer.Record("mail.test", 5, AnswerBuilder::Exchanger(0, "ignored.test"));  // a CNAME record
  answer.Record("mail.test", 15, AnswerBuilder::Exchanger(10, "mx1.mail.test"));
  answer.Record("mail.test", 15, AnswerBuilder::Exchanger(20, "mx3.mail.test"));
  answer.Record("mail.test", 15, AnswerBuilder::Exchanger(30, ""));
  const std::vector<uint8_t>& bytes = answer.Bytes();
  LMailExchangerRecord records[8];
  ASSERT_EQ(ParseMailExchangerAnswer(bytes.data(), static_cast<int>(bytes.size()), records, 8), 4);
  const struct {
    uint16_t preference;
    const char* host;
  } expected[] = {{10, "mx1.mail.test"}, {20, "mx2.mail.test"}, {20, "mx3.mail.test"}, {30, ""}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i].nPreference, expected[i].preference);
    EXPECT_STREQ(records[i].szHost, expected[i].host);
  }
  // A short or damaged answer gives nothing.
  EXPECT_EQ(ParseMailExchangerAnswer(bytes.data(), 20, records, 8), 0);
  EXPECT_EQ(ParseMailExchangerAnswer(nullptr, 0, records, 8), 0);
}

// The addresses come out in network byte order, so they compare with inet_addr directly, and they
// keep the order of the answer.
TEST(ParseAddressAnswer, TakesTheARecords) {
  AnswerBuilder answer("mx1.mail.test", 1);
  answer.Record("mx1.mail.test", 1, {127, 0, 0, 2});
  answer.Record("mx1.mail.test", 28, std::vector<uint8_t>(16, 0));  // an AAAA record
  answer.Record("mx1.mail.test", 1, {10, 1, 2, 3});
  const std::vector<uint8_t>& bytes = answer.Bytes();
  uint32_t addresses[4];
  ASSERT_EQ(ParseAddressAnswer(bytes.data(), static_cast<int>(bytes.size()), addresses, 4), 2);
  EXPECT_EQ(addresses[0], inet_addr("127.0.0.2"));
  EXPECT_EQ(addresses[1], inet_addr("10.1.2.3"));
}

// StartNameServer has to run before StartMailServers, which passes dnsPort on to the resolver.
// Send names no mail server, so the recipient's domain decides where the message goes.
class DirectDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dnsmasq[kShortTextSize];
    ResolveProgramPath(dnsmasq, "dnsmasq");
    // The sbin folders are often not in a normal user's PATH, hence the second try with the full
    // path.
    if (!dnsmasq[0]) ResolveProgramPath(dnsmasq, "/usr/sbin/dnsmasq");
    if (!dnsmasq[0] || access(dnsmasq, X_OK) != 0) GTEST_SKIP() << "dnsmasq is not installed";
    if (!pwtest::CanBind("127.0.0.2", 0) || !pwtest::CanBind("127.0.0.3", 0))
      GTEST_SKIP() << "127.0.0.2 and 127.0.0.3 cannot be bound here";
    dnsmasqPath = dnsmasq;
  }
  // The resolver setting lives outside the fixture and would carry over into later tests. TearDown
  // also runs after a skip in SetUp.
  void TearDown() override { SetMailResolverForTesting(nullptr, 0, 0); }

  // The name server with two exchangers for mail.test, the preferred one
  // listed last, and a domain with only an address.
  void StartNameServer() {
    const int port =
        pwtest::StartNameServer(names, dnsmasqPath,
                                {"--mx-host=mail.test,mx2.mail.test,20", "--mx-host=mail.test,mx1.mail.test,10",
                                 "--host-record=mx1.mail.test,127.0.0.2", "--host-record=mx2.mail.test,127.0.0.3",
                                 "--host-record=plain.test,127.0.0.3"});
    // A failed ASSERT leaves this helper but not the test that called it; dnsPort then stays 0.
    ASSERT_NE(port, 0) << names.Output();
    dnsPort = port;
  }
  // Mail servers on the addresses, sharing one port.
  void StartMailServers(const std::vector<std::string>& addresses) {
    // An exchanger record carries no port, so the servers must share one: the resolver is given a
    // single mail port for whatever address it finds.
    std::vector<std::string> options;
    for (const std::string& a : addresses) options.insert(options.end(), {"--host", a});
    mailPort = pwtest::StartSMTPFixture(mail, options);
    ASSERT_NE(mailPort, 0) << mail.Output();
    SetMailResolverForTesting("127.0.0.1", static_cast<uint16_t>(dnsPort), static_cast<uint16_t>(mailPort));
  }
  LTaskResult Send(const char* recipients, RecordingContext& task) {
    LSMTPMessage message;
    message.pRecipients = recipients;
    message.pSender = "me@example.com";
    message.pSubject = "Direct";
    message.pBody = "Hello";
    return SendSMTPMail(task, message);
  }

  std::string dnsmasqPath;
  ChildProcess names, mail;
  int dnsPort = 0, mailPort = 0;
};

TEST_F(DirectDeliveryTest, ExchangersComeInOrderOfPreference) {
  StartNameServer();
  // Nothing has to listen on 2525, since this test resolves names without connecting. The number
  // just has to come back in the list.
  SetMailResolverForTesting("127.0.0.1", static_cast<uint16_t>(dnsPort), 2525);
  RecordingContext task;
  LHostAddressList list;
  ASSERT_TRUE(ResolveMailExchangers(task, &list, "mail.test"));
  ASSERT_EQ(list.nCount, 2u);
  EXPECT_EQ(list.arrAddresses[0], inet_addr("127.0.0.2"));
  EXPECT_EQ(list.arrAddresses[1], inet_addr("127.0.0.3"));
  EXPECT_EQ(list.nPort, 2525);
  // Without an exchanger the domain's own address; with its own port no
  // lookup at all.
  ASSERT_TRUE(ResolveMailExchangers(task, &list, "plain.test"));
  ASSERT_EQ(list.nCount, 1u);
  EXPECT_EQ(list.arrAddresses[0], inet_addr("127.0.0.3"));
  // The port in the text wins over the 2525 set above.
  ASSERT_TRUE(ResolveMailExchangers(task, &list, "127.0.0.9:26"));
  EXPECT_EQ(list.arrAddresses[0], inet_addr("127.0.0.9"));
  EXPECT_EQ(list.nPort, 26);
  EXPECT_FALSE(ResolveMailExchangers(task, &list, "nowhere.test"));
  sockaddr_in address;
  ASSERT_TRUE(ResolveMailExchanger(&address, "mail.test"));
  EXPECT_EQ(address.sin_addr.s_addr, inet_addr("127.0.0.2"));
  EXPECT_EQ(ntohs(address.sin_port), 2525);
}

TEST_F(DirectDeliveryTest, ThePreferredExchangerGetsTheMessage) {
  StartNameServer();
  StartMailServers({"127.0.0.2", "127.0.0.3"});
  RecordingContext task;
  ASSERT_EQ(Send("ann@mail.test", task), kTaskDone) << pwtest::FirstError(task);
  MailSummary summary;
  // The server reports from another process, so its event lines are read after the message has
  // arrived.
  ASSERT_TRUE(pwtest::WaitForMessage(mail, &summary)) << mail.Output();
  EXPECT_EQ(EventLines(mail, "MESSAGE 127.0.0.2").size(), 1u);
  EXPECT_TRUE(EventLines(mail, "MESSAGE 127.0.0.3").empty());
  // Not even a connection is made to the second exchanger while the first one accepts the mail.
  EXPECT_TRUE(EventLines(mail, "CONNECT 127.0.0.3").empty());
  EXPECT_EQ(summary.All("rcpt"), std::vector<std::string>{"ann@mail.test"});
}

TEST_F(DirectDeliveryTest, TheNextExchangerTakesOverWhenThePreferredOneIsDown) {
  StartNameServer();
  StartMailServers({"127.0.0.3"});
  RecordingContext task;
  ASSERT_EQ(Send("ann@mail.test", task), kTaskDone) << pwtest::FirstError(task);
  MailSummary summary;
  ASSERT_TRUE(pwtest::WaitForMessage(mail, &summary)) << mail.Output();
  EXPECT_EQ(EventLines(mail, "MESSAGE 127.0.0.3").size(), 1u);
}

TEST_F(DirectDeliveryTest, ADomainWithoutExchangerGetsItsMailItselfAndAnUnknownOneFails) {
  StartNameServer();
  StartMailServers({"127.0.0.3"});
  RecordingContext task;
  ASSERT_EQ(Send("ann@plain.test", task), kTaskDone) << pwtest::FirstError(task);
  MailSummary summary;
  ASSERT_TRUE(pwtest::WaitForMessage(mail, &summary)) << mail.Output();

  // Tried twice, five seconds apart.
  pwtest::NoPauseContext unknown;
  EXPECT_EQ(Send("ann@nowhere.test", unknown), kTaskFailed);
  EXPECT_EQ(unknown.errors, std::vector<std::string>{"Unable to connect to mail server \"nowhere.test\"."});
  // One entry, because the pause lies between the two tries and none follows the last.
  EXPECT_EQ(unknown.pauses, std::vector<uint32_t>{5000});
}

}  // namespace

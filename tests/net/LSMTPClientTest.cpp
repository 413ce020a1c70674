// The SMTP client against aiosmtpd on loopback, started by the tests with
// the scripted options of tests/net/smtp_fixture.py; every message the
// server takes is parsed back with Python's email package.
#include "net/LSMTPClient.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/LTLSClient.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NetTestSupport.h"
#include "testsupport/TestHome.h"

namespace {

using pwtest::ChildProcess;
using pwtest::EventLines;
using pwtest::MailSummary;

// Holds two-byte and three-byte UTF-8 characters and ends in "_=?", characters with a meaning of
// their own inside RFC 2047 encoded words. The delivery test wants the subject back byte for byte.
const char* const kSubject = "Relev\xC3\xA9 de compte \xE2\x80\x93 M\xC3\xA4rz_=?";

struct Attachment {
  std::string path, name, bytes;
  std::string type;  // the content type the message gives the file
};

// Files of 0, 57, 58 and 300000 bytes and a sound file.
std::vector<Attachment> MakeAttachments() {
  // The sizes sit around one base64 line: 57 bytes make exactly 76 characters, the longest line
  // MIME allows, and 58 bytes spill four characters onto a second line. The empty file must still
  // arrive as an attachment, and "Sound.WAV" needs its type found in spite of the capitals.
  const std::string folder = pwtest::MakeTempDir("attach");
  std::vector<Attachment> files;
  const struct {
    const char* name;
    size_t size;
    const char* type;  // the content type the message gives the file
  } list[] = {{"empty.bin", 0, "application/octet-stream"},
              {"fifty-seven.bin", 57, "application/octet-stream"},
              {"fifty-eight.bin", 58, "application/octet-stream"},
              {"large.pdf", 300000, "application/pdf"},
              {"Sound.WAV", 1000, "audio/wav"}};
  for (const auto& f : list) {
    // The bytes are kept beside the path so that the test can compare size and hash with what the
    // server received.
    Attachment a{folder + "/" + f.name, f.name, pwtest::PatternBytes(f.size), f.type};
    // The ASSERT macros need a function that returns void, so a failed write is only recorded here
    // and the list is returned all the same.
    EXPECT_TRUE(pwtest::WriteFileText(a.path, a.bytes));
    files.push_back(a);
  }
  return files;
}

class SMTPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
    // certificates.
    ASSERT_TRUE(pwtest::Certificates().ok);
    // The client now trusts the test authority, so the leaf certificate of TLSOptions() can be
    // verified while the self-signed one cannot. TearDown takes the setting back, so that it does
    // not outlast the test.
    ASSERT_TRUE(SetTLSTrustFileForTesting(pwtest::Certificates().caCert.c_str()));
  }
  void TearDown() override { SetTLSTrustFileForTesting(nullptr); }

  // Starts the scripted server; its host text "host:port".
  std::string Start(const std::vector<std::string>& options, const char* host = "127.0.0.1") {
    // Port 0 means that the server did not start. The function returns a string and so cannot use
    // ASSERT; the test goes on with a host text ending in ":0" and the server's output in the
    // failure message. The host argument changes only the returned text, which is also the name
    // the client checks the certificate for.
    const int port = pwtest::StartSMTPFixture(server, options);
    EXPECT_NE(port, 0) << server.Output();
    return std::string(host) + ":" + std::to_string(port);
  }
  std::vector<std::string> TLSOptions() const {
    return {"--cert", pwtest::Certificates().leafCert, "--key", pwtest::Certificates().leafKey};
  }
  // Waits until the client's connection is gone from the server's view.
  void WaitUntilClosed() { EXPECT_NE(server.WaitForLine("LOST", 120000), "") << server.Output(); }

  // The message holds bare pointers, so the host text is copied into the fixture first: callers
  // pass the temporary that Start() returns, which is gone at the end of their statement. A second
  // call overwrites hostText, so use one message at a time.
  LSMTPMessage Message(const std::string& host) {
    hostText = host;
    LSMTPMessage m;
    m.pRecipients = "ann@example.com";
    m.pSender = "me@example.com";
    m.pSubject = "Monthly report";
    m.pBody = "Hello";
    m.pHost = hostText.c_str();
    return m;
  }

  // One server per fixture: a test that loops over cases has to call Stop() before it starts the
  // next one with other options.
  ChildProcess server;
  // Backs the pHost of the latest Message(), and gives the tests the host text, with its port
  // chosen at run time, for the error texts they expect.
  std::string hostText;
};

TEST_F(SMTPTest, DeliversAMessageThatParsesBackExactly) {
  const std::string host = Start({});
  const std::vector<Attachment> files = MakeAttachments();
  // These pointers lead into the strings of files, which must stay unchanged until the message is
  // sent.
  std::vector<const char*> paths;
  for (const Attachment& a : files) paths.push_back(a.path.c_str());
  // Each piece of the body tests one rule of the DATA phase. A line holding just "." would end the
  // message unless a dot is added in front; "..two" must lose only the added dot; the bare line
  // feed has to become CR LF; and the 1500 characters exceed the 998 that a line may have.
  const std::string body = "Dear reader,\r\n.\r\n..two\r\nA bare line feed\nnext\r\n" + std::string(1500, 'x');
  LSMTPMessage message = Message(host);
  message.pRecipients = "ann@example.com, bob@example.com";
  message.pSubject = kSubject;
  message.pBody = body.c_str();
  message.ppAttachments = paths.data();
  message.nAttachmentCount = static_cast<uint32_t>(paths.size());
  RecordingContext task;
  // Fatal on purpose: without a delivered message the wait below could only run out.
  ASSERT_EQ(SendSMTPMail(task, message), kTaskDone) << pwtest::FirstError(task);
  EXPECT_TRUE(task.errors.empty());
  EXPECT_EQ(task.indeterminate, 0);

  MailSummary mail;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &mail)) << server.Output();
  EXPECT_EQ(mail.Get("mail_from"), "me@example.com");
  EXPECT_EQ(mail.All("rcpt"), (std::vector<std::string>{"ann@example.com", "bob@example.com"}));
  EXPECT_EQ(mail.Get("header_from"), "me@example.com");
  EXPECT_EQ(mail.Get("header_to"), "ann@example.com, bob@example.com");
  EXPECT_EQ(mail.Get("header_x-mailer"), "Pursewell www.qxvsoftware.com");
  EXPECT_FALSE(mail.Get("header_date").empty());
  EXPECT_EQ(pwtest::FromHex(mail.Get("subject_hex")), kSubject);
  EXPECT_EQ(mail.Get("content_type"), "multipart/mixed");
  // The long line comes back in pieces of 700: 1500 = 700 + 700 + 100, hence two full lines and a
  // rest of 100.
  const std::string x700(700, 'x');
  // CRs are removed before comparing, so this checks the text alone; whether the line ends were
  // right on the wire is checked by bare_lf and stray_cr further down.
  EXPECT_EQ(pwtest::WithoutCR(pwtest::FromHex(mail.Get("body_hex"))),
            "Dear reader,\n.\n..two\nA bare line feed\nnext\n" + x700 + "\n" + x700 + "\n" + std::string(100, 'x'));
  const std::vector<std::string>& parts = mail.All("attachment");
  // Fatal because the loop below indexes parts by the position in files; it also relies on the
  // attachments arriving in the order they were given.
  ASSERT_EQ(parts.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& type = files[i].type;
    // The summary gives file names in hex, two digits a byte: "empty.bin" becomes
    // "656d7074792e62696e". Each snprintf writes two digits and a terminator that the next one
    // overwrites, so a name of up to kShortTextSize - 1 bytes fits.
    char hexName[kShortTextSize * 2] = "";
    for (size_t k = 0; k < files[i].name.size(); ++k)
      std::snprintf(hexName + 2 * k, 3, "%02x", static_cast<unsigned char>(files[i].name[k]));
    // One attachment line is the hex name, content type, decoded size and SHA-256, with single
    // blanks between them. Size and hash together prove that the base64 was decoded to the same
    // bytes.
    EXPECT_EQ(parts[i], std::string(hexName) + " " + type + " " + std::to_string(files[i].bytes.size()) + " " +
                            pwtest::Sha256Hex(files[i].bytes));
  }
  // 998 characters without the CR LF is the limit of RFC 5322 for a line.
  EXPECT_LE(std::stoi(mail.Get("max_line")), 998);
  EXPECT_EQ(mail.Get("bare_lf"), "0");
  EXPECT_EQ(mail.Get("stray_cr"), "0");
  EXPECT_EQ(mail.Get("defects"), "0");
  // A server without encryption and no user name: the message goes in
  // clear text, without authentication.
  WaitUntilClosed();
  // A second EHLO would mean that the session was started over after STARTTLS.
  EXPECT_EQ(EventLines(server, "EHLO").size(), 1u);
  EXPECT_TRUE(EventLines(server, "TLS").empty());
  EXPECT_TRUE(EventLines(server, "AUTH").empty());
}

// With the default settings (no user name, "always secure" off) a server
// that offers STARTTLS gets the message encrypted; a server that knows only
// HELO gets it in clear text unless encryption is asked for.
TEST_F(SMTPTest, EncryptsWheneverTheServerOffersIt) {
  // The third flag is the user's wish for encryption, the first two are what the server can do.
  // Where TLS is offered the wish changes nothing; where it is not, the wish decides between clear
  // text and sending nothing.
  const struct {
    const char* what;
    bool offersTLS;
    bool knowsEHLO;
    bool ssl;
    const char* greeting;  // the server's event of the greeting
    const char* mail;      // the MAIL event; "" when no message may go
  } cases[] = {
      {"STARTTLS offered", true, true, false, "EHLO", "MAIL me@example.com tls=1"},
      {"STARTTLS offered, always secure", true, true, true, "EHLO", "MAIL me@example.com tls=1"},
      {"a server from before EHLO", false, false, false, "HELO", "MAIL me@example.com tls=0"},
      {"a server from before EHLO, always secure", false, false, true, "HELO", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options = c.offersTLS ? TLSOptions() : std::vector<std::string>{};
    if (!c.knowsEHLO) options.push_back("--no-ehlo");
    // The host is given as "localhost" because a case with TLS has its certificate checked against
    // this name.
    LSMTPMessage message = Message(Start(options, "localhost"));
    message.bSSL = c.ssl;
    RecordingContext task;
    const LTaskResult r = SendSMTPMail(task, message);
    // Events are counted only after the connection has ended; earlier, a late one could be missed
    // and an "empty" check would prove nothing.
    WaitUntilClosed();
    // EHLO once more once the session is encrypted.
    EXPECT_EQ(EventLines(server, c.greeting).size(), c.offersTLS ? 2u : 1u) << server.Output();
    // An empty mail text marks the case in which the session must end before MAIL.
    if (c.mail[0]) {
      EXPECT_EQ(r, kTaskDone) << pwtest::FirstError(task);
      EXPECT_EQ(EventLines(server, "MAIL"), std::vector<std::string>{c.mail});
      EXPECT_EQ(EventLines(server, "TLS").size(), c.offersTLS ? 1u : 0u);
    } else {
      EXPECT_EQ(r, kTaskFailed);
      // Compares the whole list, so a second error message would fail the test too.
      EXPECT_EQ(task.errors, std::vector<std::string>{"The mail server \"" + hostText +
                                                      "\" does not offer a secure connection, and Email Settings "
                                                      "ask to always use one. Nothing was sent."});
      EXPECT_TRUE(EventLines(server, "MAIL").empty()) << server.Output();
    }
    // The server is a member of the fixture and would otherwise still be running with this case's
    // options when the next pass starts it.
    server.Stop();
  }
}

TEST_F(SMTPTest, StartTLSThenAuthLoginWithAVerifiedCertificate) {
  std::vector<std::string> options = TLSOptions();
  // The password contains a blank, and the AUTH event below must show it unchanged after the
  // base64 steps of AUTH LOGIN.
  options.insert(options.end(), {"--require-starttls", "--auth", "--password", "s3cret pass"});
  LSMTPMessage message = Message(Start(options, "localhost"));
  message.pUserName = "ann";
  message.pPassword = "s3cret pass";
  message.bSSL = true;
  RecordingContext task;
  ASSERT_EQ(SendSMTPMail(task, message), kTaskDone) << pwtest::FirstError(task);
  MailSummary mail;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &mail)) << server.Output();
  WaitUntilClosed();
  // Exactly one handshake, and tls=1 on the MAIL event shows that the envelope came after it.
  EXPECT_EQ(EventLines(server, "TLS").size(), 1u);
  EXPECT_EQ(EventLines(server, "AUTH"), (std::vector<std::string>{"AUTH ann s3cret pass"}));
  EXPECT_EQ(EventLines(server, "MAIL"), (std::vector<std::string>{"MAIL me@example.com tls=1"}));
}

TEST_F(SMTPTest, Port465UsesImplicitTLS) {
  // Port 465 is fixed, since it is the port number that selects TLS from the first byte; a free
  // port chosen by the system would not test this. Ports below 1024 usually need special rights,
  // hence the skip.
  if (!pwtest::CanBind("127.0.0.1", kSMTPImplicitTLSPort))
    GTEST_SKIP() << "port 465 cannot be bound here (it needs root, or it is taken)";
  std::vector<std::string> options = TLSOptions();
  options.insert(options.end(), {"--implicit-tls", "--auth", "--port", "465"});
  // bSSL is left at its default, so the tls=1 expected below comes from the port alone. The host
  // is an IP address here, and the certificate has to be valid for it as well.
  LSMTPMessage message = Message(Start(options));
  message.pUserName = "ann";
  message.pPassword = "pw";
  RecordingContext task;
  ASSERT_EQ(SendSMTPMail(task, message), kTaskDone) << pwtest::FirstError(task);
  MailSummary mail;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &mail)) << server.Output();
  WaitUntilClosed();
  EXPECT_EQ(EventLines(server, "AUTH"), (std::vector<std::string>{"AUTH ann pw"}));
  EXPECT_EQ(EventLines(server, "MAIL"), (std::vector<std::string>{"MAIL me@example.com tls=1"}));
}

TEST_F(SMTPTest, NoCredentialOrMessageGoesOutWithoutAVerifiedSecureSession) {
  // The sessions below stay insecure for different reasons: STARTTLS is not offered, it is offered
  // but refused, the server knows only HELO, or the handshake fails on the certificate.
  const std::vector<std::string> plainAuth{"--auth", "--auth-plain-ok"};
  std::vector<std::string> refused = TLSOptions();
  refused.insert(refused.end(), {"--refuse-starttls", "--auth", "--auth-plain-ok"});
  // This certificate is not signed by the authority that SetUp made trusted, so its verification
  // fails.
  const std::vector<std::string> selfSigned{
      "--cert", pwtest::Certificates().selfCert, "--key", pwtest::Certificates().selfKey, "--auth", "--auth-plain-ok"};
  const std::vector<std::string> heloOnly{"--no-ehlo", "--auth", "--auth-plain-ok"};
  // "%h" stands for the host text.
  const std::string noPassword =
      "The mail server \"%h\" does not offer a secure connection, and Pursewell never sends a password without "
      "one. Nothing was sent. Please ask your email provider for the mail host and port that offer a secure "
      "connection (SSL/TLS).";
  const std::string alwaysSecure =
      "The mail server \"%h\" does not offer a secure connection, and Email Settings ask to always use one. "
      "Nothing was sent.";
  // The host the certificate was checked for, and OpenSSL's reason.
  const std::string notVerified =
      "The certificate of the mail server \"localhost\" could not be verified (self-signed certificate), so no "
      "secure connection was made. Nothing was sent.";
  // Which text is expected follows from the credentials first: with a user name or a password it
  // is noPassword, whatever ssl says. Only with both empty does ssl matter, and then it is
  // alwaysSecure. A failed verification comes before either and has its own text.
  const struct {
    const char* what;
    std::vector<std::string> options;
    bool ssl;
    const char* user;
    const char* password;
    // A reference to one of the strings above, which therefore have to be declared before the
    // array and live as long as it.
    const std::string& expected;
    bool quit;  // the session ends with QUIT (not after a failed handshake)
  } cases[] = {
      {"STARTTLS not offered", plainAuth, true, "ann", "secret", noPassword, true},
      {"STARTTLS not offered, no user name", plainAuth, true, "", "", alwaysSecure, true},
      {"STARTTLS refused", refused, true, "ann", "secret", noPassword, true},
      {"STARTTLS refused, no user name", refused, true, "", "", alwaysSecure, true},
      {"user name without SSL and without STARTTLS", plainAuth, false, "ann", "secret", noPassword, true},
      {"a server from before EHLO, with a user name", heloOnly, false, "ann", "secret", noPassword, true},
      // A password saved without a user name asks for the secure session all the same.
      {"password without a user name, without SSL", plainAuth, false, "", "secret", noPassword, true},
      {"password without a user name, STARTTLS refused", refused, false, "", "secret", noPassword, true},
      {"password without a user name, before EHLO", heloOnly, false, "", "secret", noPassword, true},
      {"certificate not trusted", selfSigned, true, "ann", "secret", notVerified, false},
      {"certificate not trusted, nothing asked for", selfSigned, false, "", "", notVerified, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LSMTPMessage message = Message(Start(c.options, "localhost"));
    message.pUserName = c.user;
    message.pPassword = c.password;
    message.bSSL = c.ssl;
    // Works on a copy because the port is known only once the server runs, and several cases share
    // one text. notVerified has no "%h" and stays as it is.
    std::string expected = c.expected;
    if (size_t at = expected.find("%h"); at != std::string::npos) expected.replace(at, 2, hostText);
    RecordingContext task;
    EXPECT_EQ(SendSMTPMail(task, message), kTaskFailed);
    EXPECT_EQ(task.errors, std::vector<std::string>{expected});
    // The three checks that follow count events, two of them expecting none, so they have to wait
    // for the end of the session.
    WaitUntilClosed();
    EXPECT_TRUE(EventLines(server, "AUTH").empty()) << server.Output();
    EXPECT_TRUE(EventLines(server, "MAIL").empty()) << server.Output();
    // After a failed handshake there is no usable session to say QUIT in; in the other cases the
    // client must take its leave properly although it sends nothing.
    EXPECT_EQ(EventLines(server, "QUIT").size(), c.quit ? 1u : 0u) << server.Output();
    server.Stop();
  }
}

// AUTH LOGIN sends each credential as one base64 line: an empty password
// is answered at once, a long one is not broken into two lines.
TEST_F(SMTPTest, EachCredentialGoesOnOneLine) {
  const std::string longPassword = "correct horse battery staple, and then some more words to pass 57";
  // Guards the test's own data. 57 bytes fill a base64 line of 76 characters; the 65 bytes of this
  // password need 88, so an encoder that wraps its lines as for an attachment would send two
  // lines, and the server would take the first as the whole password.
  ASSERT_GT(longPassword.size(), 57u);
  const struct {
    std::string password;
    LTaskResult result;
    const char* error;
  } cases[] = {
      {"", kTaskFailed, "Email authentication username or password not accepted (535): ann@example.com"},
      {longPassword, kTaskDone, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    std::vector<std::string> options = TLSOptions();
    // The server expects the long password in both cases, so the empty one is a wrong password and
    // must end in 535 instead of a hang.
    options.insert(options.end(), {"--auth", "--password", longPassword});
    LSMTPMessage message = Message(Start(options, "localhost"));
    message.pUserName = "ann";
    message.pPassword = c.password.c_str();
    RecordingContext recording;
    EXPECT_EQ(SendSMTPMail(recording, message), c.result) << pwtest::FirstError(recording);
    EXPECT_EQ(pwtest::FirstError(recording), c.error);
    WaitUntilClosed();
    // With the empty password the event is "AUTH ann " with its blank at the end: the server did
    // receive an answer, and it was empty.
    EXPECT_EQ(EventLines(server, "AUTH"), std::vector<std::string>{"AUTH ann " + c.password}) << server.Output();
    server.Stop();
  }
}

// A server on 127.0.0.1 that answers as the mode says and keeps the
// connection open until the client goes.
constexpr const char* kNotAMailServer = R"(
import socket, sys
mode = sys.argv[1]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print("PORT %d" % listener.getsockname()[1], flush=True)
client, _ = listener.accept()
if mode == "http":
    client.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
elif mode == "binary":
    client.sendall(bytes((7 * i) % 256 or 1 for i in range(100000)).replace(b"\n", b"x"))
elif mode == "endless":
    client.sendall(b"220-still greeting\r\n" * 5000)
elif mode == "ehlo":
    client.sendall(b"220 fixture.test ESMTP\r\n")
    client.recv(1000)
    client.sendall(b"\x16\x03\x01 what?\r\n")
while client.recv(1000):
    pass
)";

TEST_F(SMTPTest, AServerThatIsNoMailServerIsSaidToBeOne) {
  // "http" answers with a line that has no reply code. "binary" sends 100000 bytes without a line
  // feed, so no line ever ends. "endless" sends 5000 continuation lines "220-" and never the
  // closing "220 ". "ehlo" greets correctly and then answers the first command with nonsense. The
  // peer keeps the connection open afterwards, so the client has to give up by itself.
  for (const char* mode : {"http", "binary", "endless", "ehlo"}) {
    SCOPED_TRACE(mode);
    // A new peer for each mode, as the script accepts a single connection.
    ChildProcess peer;
    // The script binds port 0, lets the system choose, and prints the result as "PORT n", which is
    // where the prefix comes from.
    const int port = pwtest::StartPeer(peer, {pwtest::kSystemPython, "-c", kNotAMailServer, mode}, "PORT ");
    ASSERT_NE(port, 0) << peer.Output();
    LSMTPMessage message = Message("127.0.0.1:" + std::to_string(port));
    RecordingContext task;
    EXPECT_EQ(SendSMTPMail(task, message), kTaskFailed);
    EXPECT_EQ(task.errors, std::vector<std::string>{"The server \"" + hostText +
                                                    "\" did not answer as a mail server. Please check the SMTP "
                                                    "mail host and its port in Email Settings."});
  }
}

TEST_F(SMTPTest, ServerRefusalsGiveTheirTexts) {
  // The server wants "right" and the test sends "wrong", which gives the ordinary 535; the second
  // list makes the server answer AUTH with 530, which has a text of its own.
  std::vector<std::string> badPassword = TLSOptions();
  badPassword.insert(badPassword.end(), {"--auth", "--password", "right"});
  std::vector<std::string> authRefused = TLSOptions();
  authRefused.insert(authRefused.end(), {"--auth", "--auth-code", "530"});
  // The cases follow the session: greeting, MAIL, RCPT, DATA, the end of the data and
  // authentication. The same step can give different texts by code: after the data, 550, 552 and
  // 554 each have one, while 451 falls to the general text that names the code.
  const struct {
    std::vector<std::string> options;
    bool authenticate;
    std::string expected;  // "%h" stands for the host text
  } cases[] = {
      {{"--ehlo-code", "504"},
       false,
       "Mail host server error (HELO not accepted, error code 504) for destination email ann@example.com - "
       "usually this means the email address is not valid."},
      {{"--ehlo-code", "421"}, false, "Mail host server error (HELO not accepted): 421 emailto: ann@example.com"},
      {{"--mail-code", "553"},
       false,
       "Mail host server error (MAIL FROM not accepted). Please check your Email Settings. me@example.com - "
       "(553 -  Sender refused)"},
      {{"--refuse", "ann@example.com"},
       false,
       "Error while trying to send email. Email address may be wrong or your SMTP server may require a username "
       "or password. Please check address again and see Email Settings. (550): ann@example.com"},
      {{"--data-code", "554"}, false, "Mail host server error (DATA not accepted)"},
      {{"--end-code", "554"},
       false,
       "The recipient's email server rejected this email because of an unspecified reason.  Try using an SMTP "
       "account for sending email to this address."},
      {{"--end-code", "552"},
       false,
       "The email exceeds the size limits set for this account. (Subject Monthly report)"},
      {{"--end-code", "550"},
       false,
       "The recipient's email server does not allow email to be received in this manner.  Please use an SMTP "
       "account for sending email to this address. emailto: ann@example.com mailhost: %h error:  policy"},
      {{"--end-code", "451"},
       false,
       "Mail host server error (data terminator not accepted) emailto: ann@example.com mailhost: %h error: 451"},
      {badPassword, true, "Email authentication username or password not accepted (535): ann@example.com"},
      {authRefused, true, "Encryption required for requested Email server. Please check your Email Settings."},
  };
  for (const auto& c : cases) {
    const std::string host = Start(c.options, "localhost");
    SCOPED_TRACE(c.expected);
    LSMTPMessage message = Message(host);
    // Encryption is part of these cases because the client sends no password without it; over
    // clear text they would end in the missing secure connection and not in the server's refusal.
    if (c.authenticate) {
      message.pUserName = "ann";
      message.pPassword = "wrong";
      message.bSSL = true;
    }
    std::string expected = c.expected;
    // Only the texts with "mailhost:" contain "%h"; the others pass through unchanged.
    if (size_t at = expected.find("%h"); at != std::string::npos) expected.replace(at, 2, host);
    RecordingContext task;
    EXPECT_EQ(SendSMTPMail(task, message), kTaskFailed);
    EXPECT_EQ(task.errors, std::vector<std::string>{expected});
    server.Stop();
  }
}

TEST_F(SMTPTest, ARefusedRecipientIsReportedEvenWhenOthersGetTheMessage) {
  // The transaction goes on as long as one recipient is accepted. Here two of three are, so the
  // message is delivered and the result is still kTaskFailed, because somebody on the list did not
  // get it. With a sole recipient refused, the test above expects a different text.
  LSMTPMessage message = Message(Start({"--refuse", "bob@example.com"}));
  message.pRecipients = "ann@example.com, bob@example.com,cat@example.com";
  RecordingContext task;
  EXPECT_EQ(SendSMTPMail(task, message), kTaskFailed);
  EXPECT_EQ(task.errors,
            (std::vector<std::string>{"The email was sent, but the mail server did not accept these addresses: "
                                      "bob@example.com (550 -  Recipient address rejected: User unknown)"}));
  MailSummary mail;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &mail)) << server.Output();
  // Lists the accepted recipients: cat, who comes after the refused address, must not be lost.
  EXPECT_EQ(mail.All("rcpt"), (std::vector<std::string>{"ann@example.com", "cat@example.com"}));
}

TEST_F(SMTPTest, AddressesWithControlCharactersAreRefusedBeforeConnecting) {
  int listener = -1;
  // The kernel completes connections to this listener without an accept, so an attempt by the
  // client would leave one waiting in the queue, where the poll at the end finds it.
  const int port = pwtest::ListenWithoutAccepting(&listener);
  ASSERT_NE(port, 0);
  const std::string host = "127.0.0.1:" + std::to_string(port);
  // A CR or LF inside an address would end its command line early and turn the rest into a command
  // of its own. The address walker stops at a blank, so the first error shows the text up to
  // "RCPT" and not the whole string. In the second case a correct first address does not save the
  // message, and the sender is checked like a recipient.
  const struct {
    const char* recipients;
    const char* sender;
    const char* expected;
  } cases[] = {
      {"ann@example.com\r\nRCPT TO:<eve@example.com>", "me@example.com",
       "Invalid email address to send to: ann@example.com\r\nRCPT"},
      {"ann@example.com, bob@exa\nmple.com", "me@example.com", "Invalid email address to send to: bob@exa\nmple.com"},
      {"ann@example.com", "me@example.com>\r\nDATA", "Invalid email address to send to: me@example.com>\r\nDATA"},
      {"", "me@example.com", "No recipients listed to receive email."},
  };
  for (const auto& c : cases) {
    LSMTPMessage message = Message(host);
    message.pRecipients = c.recipients;
    message.pSender = c.sender;
    RecordingContext task;
    EXPECT_EQ(SendSMTPMail(task, message), kTaskFailed);
    EXPECT_EQ(task.errors, std::vector<std::string>{c.expected});
  }
  // A waiting connection makes a listener readable. With a timeout of 0 poll returns at once, and
  // its result 0 means that none of the cases got as far as connecting.
  pollfd p{listener, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "a connection was made";
  ::close(listener);
}

TEST_F(SMTPTest, AnUnreachableServerFailsOrFallsBackToDirectDelivery) {
  int listener = -1;
  // Opening and closing a listener yields a port number that was free a moment ago, so connecting
  // to it is refused quickly.
  const int deadPort = pwtest::ListenWithoutAccepting(&listener);
  ::close(listener);  // nothing listens there now
  const std::string dead = "127.0.0.1:" + std::to_string(deadPort);
  {
    // bSendDirectly is left at its default here, so a dead mail host is final and the error names
    // both host and recipient.
    LSMTPMessage message = Message(dead);
    RecordingContext task;
    EXPECT_EQ(SendSMTPMail(task, message), kTaskFailed);
    EXPECT_EQ(task.errors, std::vector<std::string>{"Unable to connect to mail server \"" + dead +
                                                    "\" when sending an email to \"ann@example.com\"."});
  }
  // A recipient domain with its own port is delivered to as it is.
  const std::string recipient = "ann@" + Start({"--auth", "--auth-plain-ok"});
  LSMTPMessage message = Message(dead);
  message.pRecipients = recipient.c_str();
  // An empty sender makes the client build one from its own name and the configured host, as
  // checked below.
  message.pSender = "";
  // Credentials belong to the configured host. They are set here to show that the fallback does
  // not use them, although the server was started with --auth, and that they do not block the
  // unencrypted delivery either.
  message.pUserName = "ann";
  message.pPassword = "pw";
  message.bSendDirectly = true;
  RecordingContext task;
  ASSERT_EQ(SendSMTPMail(task, message), kTaskDone) << pwtest::FirstError(task);
  MailSummary mail;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &mail)) << server.Output();
  // The envelope sender names the configured host; the exchanger gets no
  // credentials.
  EXPECT_EQ(mail.Get("mail_from"), "Pursewell@" + dead);
  WaitUntilClosed();
  EXPECT_TRUE(EventLines(server, "AUTH").empty());
}

TEST_F(SMTPTest, DirectDeliveryMakesOneSessionPerRecipientAndReportsAnyFailure) {
  // Only "bob" is given, since the full address contains the port, which is not known before the
  // server has started.
  const std::string domain = Start({"--refuse", "bob"});
  const std::string list = "ann@" + domain + ", bob@" + domain + ",cat@" + domain;
  // An empty host selects direct delivery from the outset, without bSendDirectly.
  LSMTPMessage message = Message("");
  message.pRecipients = list.c_str();
  RecordingContext task;
  // The last recipient gets the message, but the second did not.
  EXPECT_EQ(SendSMTPMail(task, message), kTaskFailed);
  // One error, for bob; the success of the later recipient must not turn the result back into
  // kTaskDone.
  ASSERT_EQ(task.errors.size(), 1u);
  // Each wait takes the next message in order of arrival, so the second call returns the message
  // of the third recipient.
  MailSummary first, third;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &first)) << server.Output();
  ASSERT_TRUE(pwtest::WaitForMessage(server, &third)) << server.Output();
  EXPECT_EQ(first.All("rcpt"), std::vector<std::string>{"ann@" + domain});
  EXPECT_EQ(third.All("rcpt"), std::vector<std::string>{"cat@" + domain});
  // All the recipients share one domain and still get a session each, the refused one included.
  EXPECT_EQ(EventLines(server, "CONNECT").size(), 3u);
}

TEST_F(SMTPTest, AStopDuringAnAttachmentLeavesTheMessageUnfinished) {
  LSMTPMessage message = Message(Start({}));
  const std::string path = pwtest::MakeTempDir("stop") + "/large.pdf";
  // Large enough for the stop at 0.3 to fall in the middle of the file, after DATA has begun.
  ASSERT_TRUE(pwtest::WriteFileText(path, pwtest::PatternBytes(2000000)));
  const char* files[] = {path.c_str()};
  message.ppAttachments = files;
  message.nAttachmentCount = 1;
  pwtest::StopAtProgressContext task;
  task.dStopAt = 0.3;
  // A stop is a result of its own and not a failure, so no error text may be recorded.
  EXPECT_EQ(SendSMTPMail(task, message), kTaskStopped);
  EXPECT_TRUE(task.errors.empty());
  WaitUntilClosed();
  // The message counts as complete only with the closing "." line. A client that sent it while
  // cleaning up would deliver a cut-off attachment.
  EXPECT_TRUE(EventLines(server, "MESSAGE").empty()) << server.Output();
}

TEST(AddressList, WalksAddressesSeparatedByCommas) {
  const struct {
    const char* list;
    std::vector<std::string> expected;
  } cases[] = {
      {"a@x.com, b@y.com,c@z.com", {"a@x.com", "b@y.com", "c@z.com"}},
      {"a@x.com b@y.com", {"a@x.com"}},
      {"  a@x.com,\tb@y.com , ", {"a@x.com", "b@y.com"}},
      {"a@x.com,,b@y.com,", {"a@x.com", "b@y.com"}},
      {"", {}},
      {" , ", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    LAddressListCursor cursor;
    // The cursor's address text changes with every step, so push_back copies it before the next
    // one.
    for (bool more = AddressListFirst(&cursor, c.list); more; more = AddressListNext(&cursor))
      got.push_back(cursor.szAddress);
    EXPECT_EQ(got, c.expected) << c.list;
  }
}

TEST(GetAddressDomain, TakesTheTextAfterTheLastAt) {
  char domain[kShortTextSize];
  // A quoted local part may contain an "@" itself; searching from the left would give b@" and the
  // rest.
  EXPECT_TRUE(GetAddressDomain("\"a@b\"@example.com", domain));
  EXPECT_STREQ(domain, "example.com");
  // The port stays part of the domain, which is what lets the direct delivery tests reach a server
  // on any port.
  EXPECT_TRUE(GetAddressDomain("ann@127.0.0.1:2525", domain));
  EXPECT_STREQ(domain, "127.0.0.1:2525");
  // The buffer still holds the previous domain here, so the empty text below proves that a failure
  // clears it.
  EXPECT_FALSE(GetAddressDomain("no-domain", domain));
  EXPECT_STREQ(domain, "");
}

TEST(GetLocalHostName, GivesANonEmptyNameWithoutBlanks) {
  // Not initialised, so the checks also depend on the function writing a terminated text.
  char name[kShortTextSize];
  GetLocalHostName(name);
  EXPECT_NE(name[0], '\0');
  EXPECT_EQ(std::string(name).find_first_of(" \r\n"), std::string::npos);
}

}  // namespace

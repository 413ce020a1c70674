// Mail dispatch: the Email preferences choose the desktop's mail program (a
// recording stand-in for xdg-email first on PATH), the sendmail tool (a
// recording stand-in, and msmtp's sendmail delivering to aiosmtpd) or the
// SMTP client (aiosmtpd).
#include "net/LMailDispatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/LPreferences.h"
#include "net/LCocoaAppleScript.h"
#include "net/LSMTPClient.h"
#include "net/LTLSClient.h"
#include "platform/PlatformMailClient.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace {

using pwtest::ChildProcess;
using pwtest::EventLines;
using pwtest::MailSummary;

// Sends mail through the three routes that the Email preferences select and checks what reached
// the other side. ToolFolder puts recording scripts first on PATH, so a test can read the
// arguments and input a program was given. DispatchTest clears the settings before each test,
// which then sets what it needs before calling SendEmail. MsmtpTest links the real msmtp in as
// sendmail, and the SMTP tests talk to a local server whose event lines show what arrived. Failing
// cases check the error texts held by the task context.
const char* const kEmailKeys[] = {"UseAppleMail", "UseSendMail",  "UseSMTPHost", "MailSMTPHost",
                                  "SMTPUserName", "SMTPDownSend", "UseSSL"};

// A folder put first on PATH for the test, holding stand-in programs that
// record their arguments (NUL-separated) and input into files beside them
// and end with the status written in the file "code".
class ToolFolder {
 public:
  // The old PATH stays behind the new folder, because the recording scripts need cat from it.
  ToolFolder() : folder(pwtest::MakeTempDir("tools")) {
    const char* path = std::getenv("PATH");
    env.Set("PATH", (folder + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  }
  // The script writes its arguments first, then reads its input to the end, and only then leaves
  // the .finished mark. A tool killed while reading has therefore run but not finished. A missing
  // "code" file counts as status 0. The folder stands in single quotes in the script, so its path
  // must not contain one.
  void AddRecorder(const std::string& name) {
    Write(name,
          "#!/bin/sh\n"
          "dir='" +
              folder +
              "'\n"
              "printf '%s\\0' \"$@\" > \"$dir/" +
              name +
              ".argv\"\n"
              "cat > \"$dir/" +
              name +
              ".stdin\"\n"
              "code=$(cat \"$dir/code\" 2>/dev/null || echo 0)\n"
              "echo done > \"$dir/" +
              name +
              ".finished\"\n"
              "exit $code\n");
  }
  void Link(const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (folder + "/" + name).c_str()), 0);
  }
  // The script reads this file as it ends. It applies to every recorder in the folder and stays
  // until overwritten.
  void SetExitCode(int code) { pwtest::WriteFileText(folder + "/code", std::to_string(code) + "\n"); }
  // Splits at the NUL after each argument, so blanks, line breaks and empty arguments survive:
  // "-f", NUL, "me", NUL gives two entries. Text after the last NUL is dropped. A tool started
  // without arguments shows one empty entry, because printf still writes one NUL.
  std::vector<std::string> Arguments(const std::string& name) const {
    const std::string text = pwtest::ReadFileText(folder + "/" + name + ".argv");
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
      args.push_back(text.substr(start, end - start));
    return args;
  }
  std::string Input(const std::string& name) const { return pwtest::ReadFileText(folder + "/" + name + ".stdin"); }
  // The redirection creates this file as the script starts. It remains after the run, so a check
  // that nothing ran has to come before any run that succeeds.
  bool Ran(const std::string& name) const { return ::access((folder + "/" + name + ".argv").c_str(), F_OK) == 0; }
  bool Finished(const std::string& name) const {
    return ::access((folder + "/" + name + ".finished").c_str(), F_OK) == 0;
  }

  const std::string folder;

 private:
  // The execute permission is needed for the script to be started by its name.
  void Write(const std::string& name, const std::string& script) {
    ASSERT_TRUE(pwtest::WriteFileText(folder + "/" + name, script));
    ASSERT_EQ(::chmod((folder + "/" + name).c_str(), 0755), 0);
  }
  pwtest::ScopedEnv env;
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes the values a previous test stored, so that a test which sets nothing gets the
    // built-in choice of route.
    for (const char* key : kEmailKeys) DeleteProfileValue(kPreferenceCurrentUser, "Email", key);
    DeleteProfileValue(kPreferenceCurrentUser, "Email", "__SMTPPassword");
  }
  LEmailRequest Request(const char* recipients = "ann@example.com, bob@example.com") {
    LEmailRequest r;
    r.strRecipients = recipients;
    r.strSubject = "Monthly report";
    r.strBody = "Hello,\nthe report is attached.";
    CopyStringBounded(r.szSender, "me@example.com", sizeof r.szSender);
    return r;
  }
  // Every call makes its own folder, so two attachments may share a name. The bytes follow from
  // the size alone, so a test can produce them again to compare.
  std::string Attachment(const std::string& name, size_t size) {
    const std::string path = pwtest::MakeTempDir("attach") + "/" + name;
    EXPECT_TRUE(pwtest::WriteFileText(path, pwtest::PatternBytes(size)));
    return path;
  }
};

// ---- The desktop's mail program ----

TEST_F(DispatchTest, WithoutPreferencesTheMessageOpensInTheMailProgram) {
  ToolFolder tools;
  tools.AddRecorder("xdg-email");
  // This file name and the second recipient begin with a dash, to show that each stays the value
  // of the option before it. The two recipients are split at the comma into a --to each.
  const std::string a = Attachment("report.pdf", 100), b = Attachment("-data.csv", 10);
  const char* files[] = {a.c_str(), b.c_str()};
  LEmailRequest request = Request("ann@example.com, -bob@example.com");
  // The request holds only pointers, so the array and the path strings must outlive SendEmail.
  request.ppAttachments = files;
  request.nAttachmentCount = 2;
  RecordingContext task;
  ASSERT_EQ(SendEmail(task, request), kTaskDone) << pwtest::FirstError(task);
  EXPECT_TRUE(request.bOpenedInMailProgram);
  EXPECT_EQ(
      tools.Arguments("xdg-email"),
      (std::vector<std::string>{"--utf8", "--subject", "Monthly report", "--body", "Hello,\nthe report is attached.",
                                "--attach", a, "--attach", b, "--to", "ann@example.com", "--to", "-bob@example.com"}));
  // The status says where the message is, not that it was sent.
  ASSERT_FALSE(task.status.empty());
  EXPECT_EQ(task.status.back().first, "The message was opened in your mail program, to be sent from there.");
}

// The mail script's two handlers over the composer; any other handler or
// parameters that do not fit it start nothing.
TEST_F(DispatchTest, TheMailScriptRunsOnlyItsTwoHandlers) {
  ToolFolder tools;
  tools.AddRecorder("xdg-email");
  LCocoaAppleScript script;
  ASSERT_TRUE(script.initWithContentsOfURL("xdg-email"));
  RecordingContext task;
  // The fourth list holds a single blank, and the command recorded below has no --body: a blank
  // body is left out like an empty one.
  const LScriptParameters created = {{"ann@example.com"}, {"ann@example.com"}, {"Report"}, {" "}, {"false"}};
  EXPECT_EQ(script.runWithEventDescriptorReturn(task, "do_shell_script", created), kTaskFailed);
  EXPECT_FALSE(script.run(task, "send_email_attach", created));  // no list of attachments
  EXPECT_FALSE(tools.Ran("xdg-email"));
  // The handler's name is matched without regard to letter case.
  EXPECT_TRUE(script.run(task, "CREATE_EMAIL", created));
  EXPECT_EQ(tools.Arguments("xdg-email"),
            (std::vector<std::string>{"--utf8", "--subject", "Report", "--to", "ann@example.com"}));
  LCocoaAppleScript none;
  // After a failed load the object stays usable, but a handler that ran a moment ago now gives
  // false.
  EXPECT_FALSE(none.initWithContentsOfURL("no-such-composer"));
  EXPECT_FALSE(none.run(task, "create_email", created));
}

TEST_F(DispatchTest, TheMailProgramIsNotStartedForAnIncompleteMessage) {
  ToolFolder tools;
  tools.AddRecorder("xdg-email");
  const std::string missing = pwtest::MakeTempDir("gone") + "/report.pdf";
  const std::string present = Attachment("report.pdf", 10);
  const char* missingFiles[] = {missing.c_str()};
  const char* presentFiles[] = {present.c_str()};
  // Each row must give exactly one error. The third and fourth differ only in the attachments,
  // which change the wording for an empty address. In the last row the line break does not
  // separate recipients, so the whole text is refused as one address.
  const struct {
    const char* recipients;
    const char* subject;
    const char* const* files;
    std::string expected;
  } cases[] = {
      {"ann@example.com", "", nullptr, "Subject must not be empty"},
      {"ann@example.com", "Report", missingFiles, "The attachment \"" + missing + "\" does not exist"},
      {"", "Report", presentFiles, "Email address must not be empty"},
      {"", "Report", nullptr, "Email address must not be empty when we are using the send action"},
      {"ann@example.com\nbob@example.com", "Report", nullptr,
       "Invalid email address to send to: ann@example.com\nbob@example.com"},
  };
  for (const auto& c : cases) {
    RecordingContext task;
    EXPECT_EQ(SendMailWithAppleMail(task, c.recipients, c.subject, "Body", c.files, c.files ? 1 : 0, true),
              kTaskFailed);
    EXPECT_EQ(task.errors, std::vector<std::string>{c.expected});
  }
  // One look after the loop is enough, since a start in any of the rows would have left the
  // arguments file.
  EXPECT_FALSE(tools.Ran("xdg-email"));
}

TEST_F(DispatchTest, AMissingOrFailingMailProgramIsReported) {
  {
    // The braces end env before ToolFolder below copies PATH, since its script could not find cat
    // through the empty folder.
    pwtest::ScopedEnv env;
    env.Set("PATH", pwtest::MakeTempDir("empty").c_str());
    RecordingContext task;
    EXPECT_EQ(SendMailWithAppleMail(task, "ann@example.com", "Report", "", nullptr, 0, true), kTaskFailed);
    EXPECT_EQ(task.errors,
              std::vector<std::string>{"The script for sending the email was not found in the application bundle"});
  }
  ToolFolder tools;
  tools.AddRecorder("xdg-email");
  // The mail program's status does not appear in the error text, unlike that of sendmail.
  tools.SetExitCode(3);
  RecordingContext task;
  EXPECT_EQ(SendMailWithAppleMail(task, "ann@example.com", "Report", "", nullptr, 0, false), kTaskFailed);
  EXPECT_EQ(task.errors, std::vector<std::string>{"There was a problem running the script"});
  // An empty body is left out.
  EXPECT_EQ(tools.Arguments("xdg-email"),
            (std::vector<std::string>{"--utf8", "--subject", "Report", "--to", "ann@example.com"}));
}

// ---- The sendmail tool ----

TEST_F(DispatchTest, SendmailGetsTheSenderAsOneArgumentAndTheMessageOnItsInput) {
  ToolFolder tools;
  tools.AddRecorder("sendmail");
  // Both values are needed: the first turns the desktop's mail program off, the second picks
  // sendmail over SMTP.
  SetProfileString("Email", "UseAppleMail", "0");
  SetProfileString("Email", "UseSendMail", "1");
  const std::string canary = tools.folder + "/canary";
  // A shell would run the touch commands inside the quotes and create the canary file. Passed
  // straight to the program, the text arrives unchanged as one argument.
  const std::string sender = "\"me $(touch " + canary + ") `touch " + canary + "`\"@example.com";
  const std::string file = Attachment("report.pdf", 1000);
  const char* files[] = {file.c_str()};
  LEmailRequest request = Request();
  CopyStringBounded(request.szSender, sender.c_str(), sizeof request.szSender);
  request.ppAttachments = files;
  request.nAttachmentCount = 1;
  RecordingContext task;
  ASSERT_EQ(SendEmail(task, request), kTaskDone) << pwtest::FirstError(task);
  EXPECT_FALSE(request.bOpenedInMailProgram);
  // With -t the tool takes the recipients from the message's header, so none appear here. With -oi
  // a line holding a single dot does not end the message.
  EXPECT_EQ(tools.Arguments("sendmail"), (std::vector<std::string>{"-f", sender, "-oi", "-t"}));
  EXPECT_NE(::access(canary.c_str(), F_OK), 0) << "the sender ran a command";

  LMailMessage message;
  message.pRecipients = request.strRecipients.c_str();
  message.pSender = sender.c_str();
  message.pSubject = request.strSubject.c_str();
  message.pBody = request.strBody.c_str();
  message.ppAttachments = files;
  message.nAttachmentCount = 1;
  pwtest::MemoryMailOutput expected;
  RecordingContext quiet;
  // The expected text comes from the same writer, so this checks that the input arrives whole, not
  // that its format is right. It holds only while equal messages give equal bytes.
  ASSERT_EQ(WriteSendmailMessage(quiet, message, expected), kTaskDone);
  EXPECT_EQ(tools.Input("sendmail"), expected.text);
}

TEST_F(DispatchTest, SendmailFailuresAreReported) {
  LMailMessage message;
  message.pRecipients = "ann@example.com";
  message.pSender = "me@example.com";
  message.pSubject = "Report";
  message.pBody = "Body";
  {
    pwtest::ScopedEnv env;
    env.Set("PATH", pwtest::MakeTempDir("empty").c_str());
    RecordingContext task;
    EXPECT_EQ(SendMailWithSendmail(task, message), kTaskFailed);
    EXPECT_EQ(task.errors, std::vector<std::string>{"Unable to run the unix \"sendmail\" tool to send the email. We "
                                                    "suggest you try selecting the SMTP email option using Email "
                                                    "Settings."});
  }
  ToolFolder tools;
  tools.AddRecorder("sendmail");
  // The number must turn up in the error text, which shows that the status is passed on to the
  // user.
  tools.SetExitCode(75);
  RecordingContext task;
  EXPECT_EQ(SendMailWithSendmail(task, message), kTaskFailed);
  EXPECT_EQ(task.errors, std::vector<std::string>{"The unix \"sendmail\" tool could not send the email (exit status "
                                                  "75). We suggest you try selecting the SMTP email option using "
                                                  "Email Settings."});
}

TEST_F(DispatchTest, AStopKillsSendmailBeforeItsInputEnds) {
  ToolFolder tools;
  tools.AddRecorder("sendmail");
  // Much larger than a pipe holds, so by 0.4 of the progress the script must already be reading
  // and its arguments are on disk. If the pipe were closed before the kill, cat would see the end
  // of its input and the script could leave its .finished mark.
  const std::string file = Attachment("large.pdf", 2000000);
  const char* files[] = {file.c_str()};
  LMailMessage message;
  message.pRecipients = "ann@example.com";
  message.pSender = "me@example.com";
  message.pSubject = "Report";
  message.ppAttachments = files;
  message.nAttachmentCount = 1;
  pwtest::StopAtProgressContext task;
  task.dStopAt = 0.4;
  EXPECT_EQ(SendMailWithSendmail(task, message), kTaskStopped);
  EXPECT_TRUE(task.errors.empty());
  EXPECT_TRUE(tools.Ran("sendmail"));
  EXPECT_FALSE(tools.Finished("sendmail"));
}

// msmtp's sendmail, configured in the test's home to deliver to aiosmtpd.
class MsmtpTest : public DispatchTest {
 protected:
  void SetUp() override {
    // Clears the preferences first. Skipping in SetUp also skips the test body, so the tests need
    // no check of their own.
    DispatchTest::SetUp();
    if (::access("/usr/bin/msmtp", X_OK) != 0) GTEST_SKIP() << "msmtp is not installed";
  }
  // The port is known only once the server runs, so this comes after its start. Call it once in a
  // test: a second link under the same name would fail.
  void Configure(int port) {
    const std::string rc = pwtest::TestHome() + "/.msmtprc";
    ASSERT_TRUE(pwtest::WriteFileText(rc, "defaults\nauth off\ntls off\naccount default\nhost 127.0.0.1\nport " +
                                              std::to_string(port) + "\nfrom me@example.com\n"));
    ASSERT_EQ(::chmod(rc.c_str(), 0600), 0);
    tools.Link("sendmail", "/usr/bin/msmtp");
  }
  LMailMessage Message() {
    LMailMessage m;
    m.pRecipients = "ann@example.com, bob@example.com";
    m.pSender = "me@example.com";
    m.pSubject = "Relev\xC3\xA9 de compte";
    // A line with a single dot ends a message in SMTP, so this one has to be escaped on the way
    // and restored at the other end.
    m.pBody = "Dear reader,\n.\nBye";
    return m;
  }
  ToolFolder tools;
  ChildProcess server;
};

TEST_F(MsmtpTest, DeliversTheSendmailFormToAMailServer) {
  const int port = pwtest::StartSMTPFixture(server, {});
  ASSERT_NE(port, 0) << server.Output();
  Configure(port);
  std::vector<std::string> bytes;
  std::vector<std::string> paths;
  // A base64 line of 76 characters carries 57 bytes. So 57 fills one line exactly, 58 puts a
  // single byte on a second line, and 0 has no line at all.
  for (size_t size : {size_t{0}, size_t{57}, size_t{58}, size_t{300000}}) {
    paths.push_back(Attachment("file" + std::to_string(size) + ".bin", size));
    bytes.push_back(pwtest::PatternBytes(size));
  }
  std::vector<const char*> files;
  // The pointers are taken only when the list of paths is complete, because a growing vector may
  // move its strings.
  for (const std::string& p : paths) files.push_back(p.c_str());
  LMailMessage message = Message();
  message.ppAttachments = files.data();
  message.nAttachmentCount = static_cast<uint32_t>(files.size());
  RecordingContext task;
  ASSERT_EQ(SendMailWithSendmail(task, message), kTaskDone) << pwtest::FirstError(task);
  MailSummary mail;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &mail)) << server.Output();
  EXPECT_EQ(mail.Get("mail_from"), "me@example.com");
  EXPECT_EQ(mail.All("rcpt"), (std::vector<std::string>{"ann@example.com", "bob@example.com"}));
  // Mail travels with CR LF line ends, so the CRs are taken out before comparing with the body as
  // written.
  EXPECT_EQ(pwtest::WithoutCR(pwtest::FromHex(mail.Get("body_hex"))), "Dear reader,\n.\nBye");
  EXPECT_EQ(pwtest::FromHex(mail.Get("subject_hex")), "Relev\xC3\xA9 de compte");
  EXPECT_EQ(mail.Get("stray_cr"), "0");
  EXPECT_EQ(mail.Get("bare_lf"), "0");
  const std::vector<std::string>& parts = mail.All("attachment");
  ASSERT_EQ(parts.size(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Matches size and digest together. The blank in front keeps 57 from matching the end of a
    // longer number.
    EXPECT_NE(parts[i].find(" " + std::to_string(bytes[i].size()) + " " + pwtest::Sha256Hex(bytes[i])),
              std::string::npos)
        << parts[i];
  }
}

TEST_F(MsmtpTest, AStopDeliversNothing) {
  const int port = pwtest::StartSMTPFixture(server, {});
  ASSERT_NE(port, 0) << server.Output();
  Configure(port);
  const std::string file = Attachment("large.pdf", 3000000);
  const char* files[] = {file.c_str()};
  LMailMessage message = Message();
  message.ppAttachments = files;
  message.nAttachmentCount = 1;
  pwtest::StopAtProgressContext task;
  task.dStopAt = 0.4;
  EXPECT_EQ(SendMailWithSendmail(task, message), kTaskStopped);
  // The tool is gone; whatever it had sent lacks the message's end.
  EXPECT_TRUE(EventLines(server, "MESSAGE").empty()) << server.Output();
}

TEST_F(MsmtpTest, ARefusedRecipientIsReported) {
  const int port = pwtest::StartSMTPFixture(server, {"--refuse", "bob"});
  ASSERT_NE(port, 0) << server.Output();
  Configure(port);
  LMailMessage message = Message();
  RecordingContext task;
  EXPECT_EQ(SendMailWithSendmail(task, message), kTaskFailed);
  ASSERT_EQ(task.errors.size(), 1u);
  // rfind from position 0 tests for a prefix. The number after it is msmtp's own and is left open.
  EXPECT_EQ(task.errors[0].rfind("The unix \"sendmail\" tool could not send the email (exit status ", 0), 0u)
      << task.errors[0];
}

// ---- SMTP from the preferences ----

TEST_F(DispatchTest, TheConfiguredServerIsUsedWithTheStoredAccount) {
  ASSERT_TRUE(pwtest::Certificates().ok);
  // Set before the connection so that the server's test certificate is accepted, and put back to
  // null at the end for the tests that follow.
  ASSERT_TRUE(SetTLSTrustFileForTesting(pwtest::Certificates().caCert.c_str()));
  ChildProcess server;
  const int port = pwtest::StartSMTPFixture(server, {"--cert", pwtest::Certificates().leafCert, "--key",
                                                     pwtest::Certificates().leafKey, "--require-starttls", "--auth"});
  ASSERT_NE(port, 0) << server.Output();
  const std::string host = "localhost:" + std::to_string(port);
  SetProfileString("Email", "UseAppleMail", "0");
  SetProfileString("Email", "UseSendMail", "0");
  SetProfileString("Email", "MailSMTPHost", host.c_str());
  SetProfileString("Email", "SMTPUserName", "ann");
  WriteProfileSecret("Email", "SMTPPassword", "pass word");
  SetProfileString("Email", "UseSSL", "1");
  LEmailRequest request = Request();
  RecordingContext task;
  ASSERT_EQ(SendEmail(task, request), kTaskDone) << pwtest::FirstError(task);
  MailSummary mail;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &mail)) << server.Output();
  // One login with the stored account, and the blank in the password survives. The server demands
  // STARTTLS, so the login comes after the switch to TLS.
  EXPECT_EQ(EventLines(server, "AUTH"), std::vector<std::string>{"AUTH ann pass word"});
  EXPECT_EQ(mail.Get("mail_from"), "me@example.com");
  SetTLSTrustFileForTesting(nullptr);
}

TEST_F(DispatchTest, DirectSendingIgnoresTheServerAndADownServerIsNotBypassedUnlessAsked) {
  ChildProcess server;
  const int port = pwtest::StartSMTPFixture(server, {"--auth", "--auth-plain-ok"});
  ASSERT_NE(port, 0) << server.Output();
  int listener = -1;
  // Listening and closing again gives a port number on which nothing answers.
  const int deadPort = pwtest::ListenWithoutAccepting(&listener);
  ::close(listener);
  const std::string dead = "127.0.0.1:" + std::to_string(deadPort);
  // The domain carries the port, so sending directly to the recipient's server reaches the
  // fixture.
  const std::string recipient = "ann@127.0.0.1:" + std::to_string(port);
  SetProfileString("Email", "UseAppleMail", "0");
  SetProfileString("Email", "MailSMTPHost", dead.c_str());
  SetProfileString("Email", "SMTPUserName", "ann");
  SetProfileString("Email", "UseSSL", "1");
  {
    LEmailRequest request = Request(recipient.c_str());
    RecordingContext task;
    // The recipient's own server is up at this moment, so a failure shows that it was not tried in
    // place of the configured one.
    EXPECT_EQ(SendEmail(task, request), kTaskFailed);
    EXPECT_EQ(task.errors, std::vector<std::string>{"Unable to connect to mail server \"" + dead +
                                                    "\" when sending an email to \"" + recipient + "\"."});
  }
  // Direct sending: no server, no account; the greeting asks what the
  // recipient's server offers (no STARTTLS here, so the message goes as is).
  SetProfileString("Email", "UseSMTPHost", "0");
  LEmailRequest request = Request(recipient.c_str());
  RecordingContext task;
  ASSERT_EQ(SendEmail(task, request), kTaskDone) << pwtest::FirstError(task);
  MailSummary mail;
  ASSERT_TRUE(pwtest::WaitForMessage(server, &mail)) << server.Output();
  // The account name and UseSSL are still set from above and the server offers a login, yet none
  // is made.
  EXPECT_TRUE(EventLines(server, "AUTH").empty());
  // A switch to TLS would need a second EHLO, and a fallback would show as HELO.
  EXPECT_EQ(EventLines(server, "EHLO").size(), 1u);
  EXPECT_TRUE(EventLines(server, "HELO").empty());
}

TEST(GetSystemMailSettings, ThereAreNone) {
  // Filled beforehand to show that both texts are emptied even though the call returns false.
  char host[kShortTextSize] = "x", account[kShortTextSize] = "y";
  EXPECT_FALSE(OpenInternetConfig());
  EXPECT_FALSE(GetSystemMailSettings(host, account));
  EXPECT_STREQ(host, "");
  EXPECT_STREQ(account, "");
}

}  // namespace

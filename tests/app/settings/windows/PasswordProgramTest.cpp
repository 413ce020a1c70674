// The password over the data, through the program itself: set from the
// Settings sheet, asked for at every start with the wait after wrong tries,
// recovered with a code mailed by a local SMTP server over STARTTLS (and
// refused for the desktop's mail program), removed, and an old file's
// reversible password opened and converted. The data file is checked with
// the sqlite3 tool and through the data store.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "app/settings/LEmailSettings.h"
#include "app/settings/LOptionsPages.h"
#include "app/settings/LPasswordDialogs.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "datastore/LPasswordStore.h"
#include "foundation/LLogFile.h"
#include "foundation/LPreferences.h"
#include "net/LTLSClient.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ScopedEnv.h"
#include "toolkit/frame/LPropertySheet.h"

namespace pwtest {
namespace {

std::string StoredPassword() { return Sql(ProgramDataFile(), "SELECT Password FROM Misc WHERE ID = 'Options'"); }

// Account 1's online-banking values, read with the key of the moment.
std::string BankValues() {
  LDataStore store("Pursewell");
  LAccountsTable accounts(&store);
  char v[5][kShortTextSize];
  if (!accounts.LoadOnlineCredentials("1", v[0], v[1], v[2], v[3], v[4], "")) return "unreadable";
  return std::string(v[2]) + "/" + v[3] + "/" + v[4];
}

bool Visible(LWindow* window, int id) { return window->IsControlVisible(id); }

// Whether the box has the focus once the dialog has taken its posted
// commands (the focus is set when the dialog is ready).
bool TakesTyping(LWindow* window, int id) {
  QCoreApplication::processEvents();
  return window->HasFocus(id);
}

class PasswordProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDataFileForStart();
    LDataStore store("Pursewell");
    LAccountsTable accounts(&store);
    ASSERT_TRUE(accounts.SaveOnlineCredentials("1", "12", "021000021", "1234567890", "jdoe", "bank-pw"));
  }
  void SetPassword(const char* password, const char* hint, const char* address) {
    LDataStore store("Pursewell");
    ASSERT_TRUE(WritePasswordSettings(&store, password, hint, address));
  }
  static constexpr const char* kBank = "1234567890/jdoe/bank-pw";
};

// Types into the login's password box and presses Authenticate.
// How a person ends the typing of a password: Authenticate clicked, or
// Return or the keypad's Enter typed in the password box.
enum class Submit { kClick, kReturn, kEnter };

void TryPassword(const char* password, Submit submit = Submit::kClick) {
  LLoginDialog* login = ModalAs<LLoginDialog>();
  ASSERT_NE(login, nullptr);
  Retype(login, kIdLoginPassword, password);
  switch (submit) {
    case Submit::kClick:
      Click(Control(login, kCmdOK));
      break;
    case Submit::kReturn:
      QTest::keyClick(Control(login, kIdLoginPassword), Qt::Key_Return);
      break;
    case Submit::kEnter:
      QTest::keyClick(Control(login, kIdLoginPassword), Qt::Key_Enter, Qt::KeypadModifier);
      break;
  }
}

bool LoginWaits() {
  LLoginDialog* login = ModalAs<LLoginDialog>();
  return login && login->bWaiting;
}

Step LogIn(const char* password) {
  return WhenModalIs<LLoginDialog>([password](LLoginDialog*) { TryPassword(password); });
}

// Once the Settings sheet runs: its Security page shown, and the action.
Step OnSecurityPage(std::function<void(LPropertySheet*, LPropertyPage*)> action) {
  return OnSettingsPage(1, std::move(action));
}

// The box and both buttons of the Security page show whether a password
// is stored.
void ExpectProtected(LPropertyPage* page, bool on) {
  EXPECT_EQ(page->GetCheck(kIdPasswordProtect), on);
  EXPECT_EQ(Control(page, kIdChangePassword)->isEnabled(), on);
  EXPECT_EQ(Control(page, kIdRemovePassword)->isEnabled(), on);
}

// Whether the main window's toolbar item whose tip begins so is enabled, once the
// events queued before have run.
bool ToolbarItemEnabled(MainDialog* main, const char* tip) {
  QCoreApplication::processEvents();
  for (QToolBar* bar : main->hWindow->findChildren<QToolBar*>()) {
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
      if (button->parentWidget()->toolTip().startsWith(QString::fromUtf8(tip))) return button->isEnabled();
    }
  }
  return false;
}

TEST_F(PasswordProgram, SetInSettingsAskedAtEveryStartWithTheWaitAfterWrongTries) {
  // 1. Settings, Security: ticking the box asks for a password.
  std::string refusedTip;
  bool letterNote = false;
  EXPECT_EQ(RunProgramMain({
                OpenSettings(),
                OnSecurityPage([](LPropertySheet*, LPropertyPage* page) {
                  ASSERT_NE(dynamic_cast<LSecurityOptionsPage*>(page), nullptr);
                  ExpectProtected(page, false);
                  Click(Control(page, kIdPasswordProtect));
                }),
                WhenModalIs<LPasswordDialog>([&](LPasswordDialog* dialog) {
                  EXPECT_FALSE(Control(dialog, kIdCurrentPassword)->isEnabled());
                  EXPECT_TRUE(TakesTyping(dialog, kIdNewPassword));
                  EXPECT_EQ(qobject_cast<QAbstractButton*>(Control(dialog, kCmdOK))->text().toStdString(),
                            "Add password");
                  EXPECT_FALSE(Control(dialog, kIdLetterRuleNote)->isEnabled());
                  EXPECT_FALSE(SaveScreenshot(dialog, "change-password-dialog").empty());
                  // Lower-case letters only are refused by the letter rule.
                  Retype(dialog, kIdNewPassword, "abcdef");
                  Retype(dialog, kIdConfirmPassword, "abcdef");
                  Click(Control(dialog, kCmdOK));
                  refusedTip = BubbleText(dialog);
                  letterNote = Control(dialog, kIdLetterRuleNote)->isEnabled();
                  Retype(dialog, kIdNewPassword, "Abcdef1");
                  Retype(dialog, kIdConfirmPassword, "Abcdef1");
                  Retype(dialog, kIdPasswordHint, "first pet");
                  Retype(dialog, kIdRecoveryAddress, "me@example.com");
                  // The test box follows the address; no test mail here.
                  EXPECT_TRUE(dialog->GetCheck(kIdSendTestEmail));
                  Click(Control(dialog, kIdSendTestEmail));
                  EXPECT_FALSE(SaveScreenshot(dialog, "change-password-dialog-filled").empty());
                  Click(Control(dialog, kCmdOK));
                }),
                WhenModalIs<LPropertySheet>([](LPropertySheet* sheet) {
                  ExpectProtected(sheet->GetSelectedPage(), true);
                  Click(Control(sheet, kCmdOK));
                }),
                CloseMainWindow(),
            }),
            0);
  EXPECT_EQ(refusedTip, "Please enter at least one uppercase and lowercase character.");
  EXPECT_TRUE(letterNote);
  // No plain or reversible password in the file; the bank values still read.
  EXPECT_EQ(StoredPassword().rfind("$pbkdf2-sha256$600000$", 0), 0u) << StoredPassword();
  EXPECT_EQ(ReadFileText(ProgramDataFile()).find("Abcdef1"), std::string::npos);
  EXPECT_EQ(BankValues(), kBank);
  char enabled[kShortTextSize];
  GetCurrentUserProfileString("Settings", "EnablePassword", "", enabled);
  EXPECT_STREQ(enabled, "1");

  // 2. The next start blocks the data until the login; seven wrong tries
  // show the balloon, the eighth waits ten seconds; Cancel quits.
  // The preference that once decided does not matter.
  SetProfileString("Settings", "EnablePassword", "0");
  std::string tips[8], hint;
  bool lockedAtLogin = false;
  EXPECT_EQ(
      RunProgramMain({
          When([] { return ModalAs<LLoginDialog>() != nullptr; },
               [&] {
                 LLoginDialog* login = ModalAs<LLoginDialog>();
                 MainDialog* main = Main();
                 lockedAtLogin = main->timers.bLoginPending && main->GetPullDownItemCount(kIdAccountSelector) <= 0 &&
                                 main->GetListRowCount(kIdRegister) == 0;
                 // The toolbar behind the login looks as disabled as it is.
                 for (QToolBar* bar : main->hWindow->findChildren<QToolBar*>()) {
                   for (QToolButton* button : bar->findChildren<QToolButton*>()) {
                     if (button->isVisible()) {
                       EXPECT_FALSE(button->isEnabled()) << button->parentWidget()->toolTip().toStdString();
                     }
                   }
                 }
                 EXPECT_EQ(LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString(), "Accessing Pursewell");
                 EXPECT_FALSE(Visible(login, kIdLoginHint));
                 EXPECT_TRUE(Visible(login, kIdLoginRecovery));
                 EXPECT_TRUE(TakesTyping(login, kIdLoginPassword));
                 EXPECT_FALSE(SaveScreenshot(login, "login-dialog").empty());
                 for (int i = 0; i < 7; ++i) {
                   TryPassword("abcdef1", static_cast<Submit>(i % 3));
                   tips[i] = BubbleText(login);
                 }
                 char text[kShortTextSize];
                 login->GetStaticText(kIdLoginHint, text);
                 hint = Visible(login, kIdLoginHint) ? text : "(hidden)";
                 EXPECT_FALSE(SaveScreenshot(login, "login-dialog-wrong").empty());
                 TryPassword("Abcdef2");
               }),
          When(LoginWaits,
               [] {
                 LLoginDialog* login = ModalAs<LLoginDialog>();
                 char line[kShortTextSize];
                 login->GetStaticText(kIdLoginPrompt, line);
                 EXPECT_EQ(std::string(line).rfind("Incorrect password.  Please wait ... ", 0), 0u) << line;
                 EXPECT_FALSE(Visible(login, kIdLoginPassword));
                 EXPECT_FALSE(Control(login, kCmdOK)->isEnabled());
                 EXPECT_FALSE(Control(login, kCmdCancel)->isEnabled());
                 char identity[kShortTextSize];
                 GetCurrentUserProfileString("Settings", "Identity", "", identity);
                 EXPECT_STREQ(identity, "0");
                 EXPECT_FALSE(SaveScreenshot(login, "login-dialog-wait").empty());
                 // The ten seconds pass on the wait's own clock.
                 login->MoveWaitClock(kLoginWaitSeconds * 1000);
               }),
          When([] { return ModalAs<LLoginDialog>() && !LoginWaits(); },
               [] {
                 LLoginDialog* login = ModalAs<LLoginDialog>();
                 char line[kShortTextSize];
                 login->GetStaticText(kIdLoginPrompt, line);
                 EXPECT_STREQ(line, "Please enter your password:");
                 EXPECT_TRUE(Visible(login, kIdLoginPassword));
                 Click(Control(login, kCmdCancel));
               }),
      }),
      0);
  EXPECT_TRUE(lockedAtLogin);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(tips[i], "The password you typed is incorrect. Please retype your current password.") << i;
  EXPECT_EQ(hint, "Password Hint: first pet");

  // 3. After the lockout the next start waits at the first wrong try; the
  // right password opens and forgets the lockout.
  bool settingsLive = false;
  EXPECT_EQ(RunProgramMain({
                When([] { return ModalAs<LLoginDialog>() != nullptr; }, [] { TryPassword("wrong"); }),
                When(LoginWaits, [] { ModalAs<LLoginDialog>()->MoveWaitClock(kLoginWaitSeconds * 1000); }),
                When([] { return ModalAs<LLoginDialog>() && !LoginWaits(); },
                     [] { TryPassword("Abcdef1", Submit::kReturn); }),
                // Past the login the toolbar is live again.
                When([] { return Main() && !Main()->timers.bLoginPending && !ModalAs<LLoginDialog>(); },
                     [&] { settingsLive = ToolbarItemEnabled(Main(), "Adjust settings and options"); }),
                CloseMainWindow(),
            }),
            0);
  EXPECT_TRUE(settingsLive);
  EXPECT_FALSE(ProfileValueExists("Settings", "Identity"));
  EXPECT_EQ(BankValues(), kBank);
}

TEST_F(PasswordProgram, RemovedOnlyWithTheRightPasswordAndThenNothingIsAsked) {
  SetPassword("Abcdef1", "", "");
  std::string wrongTip;
  EXPECT_EQ(RunProgramMain({
                LogIn("Abcdef1"),
                OpenSettings(),
                OnSecurityPage([](LPropertySheet* sheet, LPropertyPage* page) {
                  ExpectProtected(page, true);
                  EXPECT_FALSE(SaveScreenshot(sheet, "settings-security").empty());
                  Click(Control(page, kIdRemovePassword));
                }),
                WhenModalIs<LRemovePasswordDialog>([&](LRemovePasswordDialog* dialog) {
                  EXPECT_TRUE(TakesTyping(dialog, kIdRemoveCurrentPassword));
                  EXPECT_FALSE(SaveScreenshot(dialog, "remove-password-dialog").empty());
                  Retype(dialog, kIdRemoveCurrentPassword, "Abcdef2");
                  Click(Control(dialog, kCmdOK));
                  wrongTip = BubbleText(dialog);
                  EXPECT_TRUE(dialog->IsLive());
                  EXPECT_TRUE(HasStoredPassword(Main()->profile.pStore));
                  // The password box keeps the keys, its wrong text
                  // selected: the next password typed replaces it.
                  EXPECT_TRUE(TakesTyping(dialog, kIdRemoveCurrentPassword));
                  ASSERT_NE(QApplication::focusWidget(), nullptr);
                  TypeText(QApplication::focusWidget(), "Abcdef1");
                  EXPECT_EQ(ControlText(dialog, kIdRemoveCurrentPassword), "Abcdef1");
                  Click(Control(dialog, kCmdOK));
                }),
                WhenModalIs<LPropertySheet>([](LPropertySheet* sheet) {
                  ExpectProtected(sheet->GetSelectedPage(), false);
                  Click(Control(sheet, kCmdOK));
                }),
                CloseMainWindow(),
            }),
            0);
  EXPECT_EQ(wrongTip, "The password you typed is incorrect. Please retype your current password.");
  EXPECT_EQ(StoredPassword(), "");
  EXPECT_EQ(BankValues(), kBank);
  // The next start shows the data at once.
  bool asked = false;
  EXPECT_EQ(RunProgramMain({When(MainShowsData,
                                 [&] {
                                   asked = Main()->timers.bLoginPending;
                                   Main()->Close();
                                 })}),
            0);
  EXPECT_FALSE(asked);
}

// The check box shows whether a password is stored: a cancelled password
// dialog unticks it and puts the preference back; unticking runs Remove
// Password, and cancelling that ticks it again.
TEST_F(PasswordProgram, ProtectBoxFollowsWhatIsStored) {
  bool afterCancel = true, afterRemoveCancel = false, preferenceKept = false;
  EXPECT_EQ(RunProgramMain({
                OpenSettings(),
                OnSecurityPage([](LPropertySheet*, LPropertyPage* page) { Click(Control(page, kIdPasswordProtect)); }),
                WhenModalIs<LPasswordDialog>([](LPasswordDialog* dialog) { Click(Control(dialog, kCmdCancel)); }),
                WhenModalIs<LPropertySheet>([&](LPropertySheet* sheet) {
                  afterCancel = sheet->GetSelectedPage()->GetCheck(kIdPasswordProtect);
                  preferenceKept = !ProfileValueExists("Settings", "EnablePassword");
                  Click(Control(sheet, kCmdOK));
                }),
                CloseMainWindow(),
            }),
            0);
  EXPECT_FALSE(afterCancel);
  EXPECT_TRUE(preferenceKept);
  EXPECT_EQ(StoredPassword(), "");

  SetPassword("Abcdef1", "", "");
  EXPECT_EQ(
      RunProgramMain({
          LogIn("Abcdef1"),
          OpenSettings(),
          OnSecurityPage([](LPropertySheet*, LPropertyPage* page) { Click(Control(page, kIdPasswordProtect)); }),
          WhenModalIs<LRemovePasswordDialog>([](LRemovePasswordDialog* dialog) { Click(Control(dialog, kCmdCancel)); }),
          WhenModalIs<LPropertySheet>([&](LPropertySheet* sheet) {
            afterRemoveCancel = sheet->GetSelectedPage()->GetCheck(kIdPasswordProtect);
            Click(Control(sheet, kCmdCancel));
          }),
          CloseMainWindow(),
      }),
      0);
  EXPECT_TRUE(afterRemoveCancel);
  EXPECT_NE(StoredPassword(), "");
}

TEST_F(PasswordProgram, OldReversiblePasswordOpensAndIsConverted) {
  {
    // The earlier form: the password enciphered under the record key, and
    // the bank values under the key derived from it.
    LDataStore store("Pursewell");
    LAppTable misc(&store, "Misc");
    LTransaction options;
    ASSERT_TRUE(misc.table.FindByKey(options, "Options"));
    options.SetEncryptedField("Password", "OldPass1");
    ASSERT_TRUE(options.Save());
    LAccountsTable accounts(&store);
    ASSERT_TRUE(accounts.SaveOnlineCredentials("1", "12", "021000021", "1234567890", "jdoe", "bank-pw"));
  }
  ASSERT_EQ(StoredPassword().rfind("$", 0), std::string::npos);
  std::string wrongTip;
  EXPECT_EQ(RunProgramMain({
                When([] { return ModalAs<LLoginDialog>() != nullptr; },
                     [&] {
                       TryPassword("OldPass2");
                       wrongTip = BubbleText(ModalAs<LLoginDialog>());
                       TryPassword("OldPass1");
                     }),
                CloseMainWindow(),
            }),
            0);
  EXPECT_FALSE(wrongTip.empty());
  EXPECT_EQ(StoredPassword().rfind("$pbkdf2-sha256$", 0), 0u) << StoredPassword();
  EXPECT_EQ(BankValues(), kBank);
  LDataStore store("Pursewell");
  EXPECT_TRUE(VerifyStoredPassword(&store, "OldPass1"));
}

// With a password the book stays as it is while the login is up, even when
// another program wrote it since the last start (the month cache waits for
// its rebuild) and a scheduled transaction is due: a cancelled login leaves
// it untouched; the rebuild, its mark and the posting come after a
// successful login.
TEST_F(PasswordProgram, TheBookIsNotWrittenBeforeTheLogin) {
  SetPassword("Abcdef1", "", "");
  // The sqlite3 tool's write: a transaction the month cache does not hold,
  // and a monthly payment due since June 2024 (two months, to July).
  Sql(ProgramDataFile(),
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void) VALUES "
      "(1, 1, 500, '2024-01-10', 0, 0);"
      "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('Transactions', '2');"
      "INSERT INTO ScheduledTransactions (ID, Account, Amount, PayAccount, ReferencedAccount, TransactionType, "
      "NextTransactionDate, EndTransactionDate, TimePeriod, TimePeriodType, SplitTransaction, Deleted) VALUES "
      "(1, 1, -100, 0, 0, 4, '2024-06-01', '2024-07-15', 1, 2, 0, 0);");
  const std::string posted = "SELECT COUNT(*) FROM Transactions WHERE Amount = -100 AND Deleted = 0";
  const std::string balance =
      "SELECT Balance FROM MonthlyBalances WHERE Account = 1 AND TimeStamp = " + std::to_string(2024 * 12);
  ASSERT_EQ(Sql(ProgramDataFile(), balance), "");
  // The book as the sqlite3 tool reads it: the month cache and its mark,
  // and a hash of every table and the schema.
  auto book = [] {
    return Sql(ProgramDataFile(),
               "SELECT Value FROM Variables WHERE ID = 'MBCURRENT'; SELECT COUNT(*) FROM MonthlyBalances;") +
           "\n" + Sql(ProgramDataFile(), ".sha3sum --schema");
  };
  const std::string before = book();
  const std::string header = ReadFileText(ProgramDataFile()).substr(0, 100);
  std::string atLogin;
  Step readAtLogin = WhenModalIs<LLoginDialog>([&](LLoginDialog*) { atLogin = book(); });

  // Cancelled: nothing was written, during the login or after it.
  EXPECT_EQ(RunProgramMain({readAtLogin, When([] { return ModalAs<LLoginDialog>() != nullptr; },
                                              [] { Click(Control(ModalAs<LLoginDialog>(), kCmdCancel)); })}),
            0);
  EXPECT_EQ(atLogin, before);
  EXPECT_EQ(book(), before);
  EXPECT_EQ(ReadFileText(ProgramDataFile()).substr(0, 100), header);  // the change counter too

  // Logged in: the cache is rebuilt and marked current.
  atLogin.clear();
  std::string shown, postedShown;
  EXPECT_EQ(RunProgramMain({readAtLogin, LogIn("Abcdef1"),
                            When(MainShowsData,
                                 [&] {
                                   shown = Sql(ProgramDataFile(), balance);
                                   postedShown = Sql(ProgramDataFile(), posted);
                                   Main()->Close();
                                 })}),
            0);
  EXPECT_EQ(atLogin, before);
  EXPECT_EQ(shown, "500");
  EXPECT_EQ(postedShown, "2");
  LDataStore store("Pursewell");
  EXPECT_TRUE(MonthlyBalancesMarkedCurrent(&store));
}

// ---- Recovery ----

class Recovery : public PasswordProgram {
 protected:
  void SetUp() override {
    PasswordProgram::SetUp();
    ASSERT_TRUE(Certificates().ok);
    ASSERT_TRUE(SetTLSTrustFileForTesting(Certificates().caCert.c_str()));
    SetPassword("Abcdef1", "", "owner@example.com");
    // SMTP with its account; the SSL box off and direct delivery on, so
    // that only the recovery's own rule makes the mail go encrypted to
    // this server.
    ASSERT_TRUE(UseSMTPServerPreferences("owner", "s3cret pass", "pursewell@example.com", false, true));
  }
  void TearDown() override { SetTLSTrustFileForTesting(nullptr); }
  // The server with STARTTLS required (or, with refuseTLS, refused).
  void StartServer(bool refuseTLS = false) {
    const int port = StartSMTPFixture(server, {"--cert", Certificates().leafCert, "--key", Certificates().leafKey,
                                               refuseTLS ? "--refuse-starttls" : "--require-starttls", "--auth",
                                               "--auth-plain-ok", "--password", "s3cret pass"});
    ASSERT_NE(port, 0) << server.Output();
    SetProfileString("Email", "MailSMTPHost", ("127.0.0.1:" + std::to_string(port)).c_str());
  }
  ChildProcess server;
};

TEST_F(Recovery, MailedCodeSetsANewPasswordOnceAndThePasswordNeverTravels) {
  StartServer();
  std::string sentTip, code;
  MailSummary mail;
  EXPECT_EQ(RunProgramMain({
                When([] { return ModalAs<LLoginDialog>() != nullptr; },
                     [] { Click(Control(ModalAs<LLoginDialog>(), kIdLoginRecovery)); }),
                When([&] { return ModalAs<LLoginDialog>() && !BubbleText(ModalAs<LLoginDialog>()).empty(); },
                     [&] {
                       LLoginDialog* login = ModalAs<LLoginDialog>();
                       sentTip = BubbleText(login);
                       ASSERT_TRUE(WaitForMessage(server, &mail)) << server.Output();
                       const std::string body = WithoutCR(FromHex(mail.Get("body_hex")));
                       std::smatch found;
                       if (std::regex_search(body, found, std::regex("[A-Z2-9]{4}-[A-Z2-9]{4}-[A-Z2-9]{4}")))
                         code = found.str();
                       ASSERT_FALSE(code.empty()) << body;
                       EXPECT_EQ(body.find("Abcdef1"), std::string::npos) << body;
                       EXPECT_FALSE(SaveScreenshot(login, "login-dialog-recovery-sent").empty());
                       TryPassword(code.c_str());
                     }),
                When([] { return ModalAs<LPasswordDialog>() != nullptr; },
                     [] {
                       auto* dialog = ModalAs<LPasswordDialog>();
                       EXPECT_FALSE(Control(dialog, kIdCurrentPassword)->isEnabled());
                       EXPECT_FALSE(dialog->IsControlVisible(kIdSendTestEmail));
                       EXPECT_EQ(ControlText(dialog, kIdRecoveryAddress), "owner@example.com");
                       EXPECT_FALSE(SaveScreenshot(dialog, "recovery-password-dialog").empty());
                       Retype(dialog, kIdNewPassword, "Newpass2");
                       Retype(dialog, kIdConfirmPassword, "Newpass2");
                       Click(Control(dialog, kCmdOK));
                     }),
                CloseMainWindow(),
            }),
            0);
  EXPECT_EQ(sentTip,
            "Pursewell has sent a recovery code to your email address. Type the code in the box above and press "
            "Authenticate to set a new password.");
  EXPECT_EQ(mail.All("rcpt"), std::vector<std::string>{"owner@example.com"});
  EXPECT_EQ(FromHex(mail.Get("subject_hex")), "Pursewell password recovery");
  EXPECT_EQ(mail.Get("mail_from"), "pursewell@example.com");
  // Encrypted before the account or the message went out.
  EXPECT_FALSE(EventLines(server, "TLS").empty()) << server.Output();
  EXPECT_EQ(EventLines(server, "MAIL"), std::vector<std::string>{"MAIL pursewell@example.com tls=1"});
  {
    LDataStore store("Pursewell");
    EXPECT_TRUE(VerifyStoredPassword(&store, "Newpass2"));
    EXPECT_FALSE(VerifyStoredPassword(&store, "Abcdef1"));
  }
  EXPECT_EQ(BankValues(), kBank);
  EXPECT_EQ(ReadFileText(ProgramDataFile()).find(code.substr(0, 4) + code.substr(5, 4)), std::string::npos);

  // The code served once: typed again it is a wrong password.
  std::string again;
  EXPECT_EQ(RunProgramMain({
                When([] { return ModalAs<LLoginDialog>() != nullptr; },
                     [&] {
                       TryPassword(code.c_str());
                       again = BubbleText(ModalAs<LLoginDialog>());
                       EXPECT_EQ(ModalAs<LPasswordDialog>(), nullptr);
                       Click(Control(ModalAs<LLoginDialog>(), kCmdCancel));
                     }),
            }),
            0);
  EXPECT_EQ(again, "The password you typed is incorrect. Please retype your current password.");
}

TEST_F(Recovery, RefusedWithoutAnSMTPServerAndNothingIsStarted) {
  // The desktop's mail program (a recording stand-in first on PATH) and
  // the sendmail tool are never used for the code.
  const std::string tools = MakeTempDir("tools");
  for (const char* tool : {"xdg-email", "sendmail"})
    ASSERT_TRUE(WriteFileText(tools + "/" + tool, "#!/bin/sh\ntouch '" + tools + "/" + tool + ".ran'\n"));
  ASSERT_EQ(RunProgram({"chmod", "755", tools + "/xdg-email", tools + "/sendmail"}), "");
  ScopedEnv env;
  const char* path = std::getenv("PATH");
  env.Set("PATH", (tools + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {{"mail program", "UseAppleMail"}, {"sendmail", "UseSendMail"}, {"direct", "SendDirect"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProfileString("Email", "UseSMTPHost", "0");
    SetProfileString("Email", c.key, "1");
    std::string tip;
    bool progressShown = false;
    EXPECT_EQ(RunProgramMain({
                  When([] { return ModalAs<LLoginDialog>() != nullptr; },
                       [&] {
                         LLoginDialog* login = ModalAs<LLoginDialog>();
                         Click(Control(login, kIdLoginRecovery));
                         progressShown = ModalAs<LLoginDialog>() == nullptr;
                         tip = BubbleText(login);
                         Click(Control(login, kCmdCancel));
                       }),
              }),
              0);
    SetProfileString("Email", c.key, "0");
    EXPECT_FALSE(progressShown);
    EXPECT_EQ(tip,
              "Pursewell sends a recovery code only through an SMTP mail server over a secure connection, and its "
              "Email Settings choose another way, so no email was sent.");
  }
  EXPECT_EQ(FolderNames(tools), (std::set<std::string>{"sendmail", "xdg-email"}));
  EXPECT_EQ(Sql(ProgramDataFile(), "SELECT count(*) FROM Variables WHERE ID LIKE 'PasswordRecovery%'"), "0");
}

// A server that refuses to encrypt gets neither the account nor the code
// (whatever the SSL preference says); the code that was not sent is
// forgotten. The Email Settings are not offered at the login, even when
// they were never confirmed (the run would stall on them).
TEST_F(Recovery, NoCodeWithoutAnEncryptedConnection) {
  StartServer(true);
  SetProfileString("Email", "SetViewed", "0");
  std::string failure, tip;
  EXPECT_EQ(RunProgramMain({
                WhenModalIs<LLoginDialog>([](LLoginDialog* login) { Click(Control(login, kIdLoginRecovery)); }),
                AnswerBox(&failure),
                When([&] { return ModalAs<LLoginDialog>() && !BubbleText(ModalAs<LLoginDialog>()).empty(); },
                     [&] {
                       tip = BubbleText(ModalAs<LLoginDialog>());
                       Click(Control(ModalAs<LLoginDialog>(), kCmdCancel));
                     }),
            }),
            0);
  EXPECT_FALSE(failure.empty());
  EXPECT_EQ(tip, "Pursewell failed to send a recovery code to your email address.");
  EXPECT_TRUE(EventLines(server, "AUTH").empty()) << server.Output();
  EXPECT_TRUE(EventLines(server, "MAIL").empty()) << server.Output();
  EXPECT_EQ(Sql(ProgramDataFile(), "SELECT count(*) FROM Variables WHERE ID LIKE 'PasswordRecovery%'"), "0");
}

// The test mail of the password dialog goes the way the Email Settings
// say; before they were ever confirmed, they are offered first, and
// cancelling them sends nothing.
TEST_F(Recovery, TestMailAfterAPasswordChange) {
  StartServer();
  SetProfileString("Email", "SetViewed", "0");
  // Logs in with the current password and changes it with the test box ticked.
  auto changeWithTestMail = [](const char* current, const char* fresh) {
    return std::vector<Step>{LogIn(current), OpenSettings(), OnSecurityPage([](LPropertySheet*, LPropertyPage* page) {
                               Click(Control(page, kIdChangePassword));
                             }),
                             WhenModalIs<LPasswordDialog>([current, fresh](LPasswordDialog* dialog) {
                               Retype(dialog, kIdCurrentPassword, current);
                               Retype(dialog, kIdNewPassword, fresh);
                               Retype(dialog, kIdConfirmPassword, fresh);
                               // The address is the stored one: the box is ticked by hand.
                               if (!dialog->GetCheck(kIdSendTestEmail)) Click(Control(dialog, kIdSendTestEmail));
                               Click(Control(dialog, kCmdOK));
                             })};
  };
  // Never confirmed: the Email Settings come first; cancelled, no mail.
  std::vector<Step> first = changeWithTestMail("Abcdef1", "Bcdefg2");
  first.push_back(WhenModalIs<LEmailSettingsDialog>([](LEmailSettingsDialog* dialog) {
    EXPECT_TRUE(dialog->GetCheck(kIdUseSMTPServer));
    Click(Control(dialog, kCmdCancel));
  }));
  first.push_back(WhenModalIs<LPropertySheet>([](LPropertySheet* sheet) { Click(Control(sheet, kCmdOK)); }));
  first.push_back(CloseMainWindow());
  EXPECT_EQ(RunProgramMain(first), 0);
  EXPECT_TRUE(EventLines(server, "MAIL").empty()) << server.Output();

  SetProfileString("Email", "SetViewed", "1");
  std::vector<Step> second = changeWithTestMail("Bcdefg2", "Cdefgh3");
  second.push_back(WhenModalIs<LPropertySheet>([](LPropertySheet* sheet) { Click(Control(sheet, kCmdOK)); }));
  second.push_back(CloseMainWindow());
  EXPECT_EQ(RunProgramMain(second), 0);
  MailSummary mail;
  ASSERT_TRUE(WaitForMessage(server, &mail)) << server.Output();
  EXPECT_EQ(mail.All("rcpt"), std::vector<std::string>{"owner@example.com"});
  EXPECT_EQ(FromHex(mail.Get("subject_hex")), "Test Email");
  EXPECT_NE(FromHex(mail.Get("body_hex"))
                .find("This is a test message from Pursewell Personal Finance Software to test that your email works."),
            std::string::npos);
  LDataStore store("Pursewell");
  EXPECT_TRUE(VerifyStoredPassword(&store, "Cdefgh3"));
}

// No password, code or hint reaches the log folder or a preference file.
TEST_F(Recovery, NoSecretInTheLogsOrThePreferences) {
  StartServer();
  SetPassword("Abcdef1", "my-hint-word", "owner@example.com");
  // The program's log, as its start makes it.
  LLogFile log;
  g_pLogFile = &log;
  // The log makes its folder with its first entry: one, so that the folder
  // is there to be searched whatever the run writes.
  WriteLogLine(&log, "Recovery by mail", kLogNormal);
  EXPECT_EQ(RunProgramMain({
                When([] { return ModalAs<LLoginDialog>() != nullptr; },
                     [] {
                       Click(Control(ModalAs<LLoginDialog>(), kIdLoginRecovery));
                       TryPassword("Wrong12");
                       TryPassword("Abcdef1");
                     }),
                CloseMainWindow(),
            }),
            0);
  g_pLogFile = nullptr;
  MailSummary mail;
  ASSERT_TRUE(WaitForMessage(server, &mail)) << server.Output();
  std::smatch found;
  const std::string body = FromHex(mail.Get("body_hex"));
  ASSERT_TRUE(std::regex_search(body, found, std::regex("[A-Z2-9]{4}-[A-Z2-9]{4}-[A-Z2-9]{4}")));
  const std::string code = found.str();
  // The preference files, the log folder and the other folders of the
  // program's own (the mail server's copies lie elsewhere).
  const std::string home = TestHome();
  const std::vector<std::string> folders = {home + "/.config", log.szFolder, home + "/.cache", home + "/.local/state"};
  std::vector<std::string> grep = {"grep", "-rIls",   "-e", "Abcdef1",
                                   "-e",   "Wrong12", "-e", "my-hint-word",
                                   "-e",   code,      "-e", code.substr(0, 4) + code.substr(5, 4) + code.substr(10)};
  grep.insert(grep.end(), folders.begin(), folders.end());
  EXPECT_EQ(RunProgram(grep), "");
  // The searched folders hold the preferences and the log folder.
  EXPECT_NE(RunProgram({"grep", "-rIls", "-e", "EnablePassword", "-e", "UseSMTPHost", folders[0]}), "");
  EXPECT_NE(PathMode(folders[1]), 0u);
}

}  // namespace
}  // namespace pwtest

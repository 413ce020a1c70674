// Retrieve Transactions through the main window, as a user does, against an
// OFX server of our own over TLS on 127.0.0.1 (its certificate from a test
// CA the client is told to trust): the bank password asked for when none is
// stored (Cancel sends nothing), the statement shown in the import review
// and imported, a refused sign-on, a server whose certificate is not
// trusted and a stop during the download that import nothing; the review
// opened by the download itself, not through the main window; the typed
// password found nowhere in the program's files; institutions changed
// outside the program, not restored, that get nothing sent (the address
// with its digest deleted or forged without the user's key, the password
// typed at the prompt too); a backup or a book with a trigger of its own,
// refused by name. And a financial
// institution added by hand from the account dialog. The book is read with
// the sqlite3 tool. Screenshots of the prompt, the progress window and the
// institution dialog.
#include <gtest/gtest.h>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/import/LImportDialog.h"
#include "app/online/LAddFIDialog.h"
#include "app/online/LInstitutionDialog.h"
#include "app/online/LInstitutionDirectory.h"
#include "app/online/LInstitutionPrompts.h"
#include "app/online/LRetrieveTransactions.h"
#include "app/shell/LAccountDialog.h"
#include "datastore/LMonthlyBalances.h"
#include "datastore/LBackup.h"
#include "foundation/LDateTime.h"
#include "foundation/LLocaleFormat.h"
#include "net/LTLSClient.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "tests/datastore/InstitutionDigests.h"
#include "tests/net/NetTestSupport.h"

namespace pwtest {
namespace {

constexpr int kChecking = 1;
constexpr const char* kTypedPassword = "typed-Secret-4711";

constexpr const char* kStatement =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
    "</STATUS>\r\n<DTSERVER>20260415120000\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n"
    "</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n"
    "<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n"
    "<BANKID>021000021\r\n<ACCTID>9876543210\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
    "<BANKTRANLIST>\r\n<DTSTART>20240301\r\n<DTEND>20240415\r\n"
    "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20240402\r\n<TRNAMT>-12.34\r\n<FITID>A1\r\n"
    "<NAME>Corner Coffee\r\n</STMTTRN>\r\n"
    "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20240410\r\n<TRNAMT>1500.00\r\n<FITID>A2\r\n"
    "<NAME>Payroll\r\n</STMTTRN>\r\n</BANKTRANLIST>\r\n"
    "<LEDGERBAL>\r\n<BALAMT>2487.66\r\n<DTASOF>20240415\r\n</LEDGERBAL>\r\n</STMTRS>\r\n"
    "</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";

constexpr const char* kRefused =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n"
    "<STATUS>\r\n<CODE>15500\r\n<SEVERITY>ERROR\r\n</STATUS>\r\n<DTSERVER>20260415120000\r\n</SONRS>\r\n"
    "</SIGNONMSGSRSV1>\r\n</OFX>\r\n";

// The review's statement rows as "date payee/payment/deposit;".
std::string StatementRows(LImportDialog* d) {
  std::string rows;
  LWindow* page = &d->statementPage;
  for (int row = 0; row < page->GetListRowCount(kIdImportStatementList); ++row) {
    char cell[4][kShortTextSize] = {};
    const int columns[] = {kImportColumnDate, kImportColumnPayee, kImportColumnPayment, kImportColumnDeposit};
    for (int i = 0; i < 4; ++i) page->GetListItemText(kIdImportStatementList, row, columns[i], cell[i]);
    rows += std::string(cell[0]) + " " + cell[1] + "/" + cell[2] + "/" + cell[3] + ";";
  }
  return rows;
}

// The download's progress window while it is shown. It runs a modal
// session of its own (the work goes on on the main thread), not a modal
// loop, so it is found among the windows.
LOFXDownloadProgress* ProgressWindow() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* window = dynamic_cast<LCocoaWindowBase*>(widget);
    if (window && window->isVisible() && window->delegate())
      if (auto* progress = dynamic_cast<LOFXDownloadProgress*>(window->delegate()->llibWindow())) return progress;
  }
  return nullptr;
}

class RetrieveWindows : public EntryWindows {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Certificates().ok);
    ASSERT_TRUE(SetTLSTrustFileForTesting(Certificates().caCert.c_str()));
    folder = MakeTempDir("ofx");
    ASSERT_TRUE(WriteFileText(folder + "/ok.ofx", kStatement));
    ASSERT_TRUE(WriteFileText(folder + "/refused.ofx", kRefused));
    EntryWindows::SetUp();
    ChooseAccount(kChecking);
  }
  void TearDown() override {
    EntryWindows::TearDown();
    SetInstitutionDownloadForTesting(nullptr);
    SetTLSTrustFileForTesting(nullptr);
  }

  // Starts the OFX server with the certificate; its port.
  int Start(ChildProcess& server, const std::string& cert = Certificates().leafCert,
            const std::string& key = Certificates().leafKey) {
    const char* source = std::getenv("PW_SOURCE_DIR");
    if (!source) return 0;
    return StartPeer(server,
                     {kSystemPython, "-u", std::string(source) + "/tests/app/online/ofx_fixture.py", cert, key, folder},
                     "PORT ");
  }

  // Starts the bank's server and another one; their ports.
  std::pair<int, int> StartTwo(ChildProcess& bank, ChildProcess& other) { return {Start(bank), Start(other)}; }

  // Account 1 banks online with an institution at the server's path; the
  // stored password as given (empty: asked for at each download).
  void SetUpAccount(int port, const char* path, const char* password) {
    LFinancialInstitutionsTable institutions(main->profile.pStore);
    char key[kShortTextSize];
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + path;
    ASSERT_TRUE(institutions.AddInstitution(key, "Test Bank", "1234", "TESTBANK", url.c_str(), "", 443, false, 22));
    LAccountsTable accounts(main->profile.pStore);
    ASSERT_TRUE(accounts.SaveOnlineCredentials("1", key, "021000021", "9876543210", "jdoe", password));
  }

  bool RequestSent(int n) const {
    return access((folder + "/request-" + std::to_string(n) + ".bin").c_str(), F_OK) == 0;
  }

  static std::string Imported() {
    return Sql("SELECT TransactionDate, Amount, Cleared, FITID FROM Transactions WHERE Deleted = 0 ORDER BY ID;");
  }
  static std::string LastRetrieved() { return Sql("SELECT LastRetrieved FROM Accounts WHERE ID = 1;"); }

  // No institution, no stored digest and no account credentials: a book
  // whose institutions the program trusts again.
  static void ClearInstitutions() {
    Sql("UPDATE FinancialInstitutions SET Deleted = 1; DELETE FROM Variables WHERE ID LIKE 'SSAC%' OR ID = "
        "'HSFIUL';");
  }

  // Retrieve on the account: the heading of the box it shows, "import"
  // when the statement was downloaded, "prompt" when the password was asked
  // for (and typed, as the user would; what follows is closed too).
  std::string RetrieveShown() {
    std::string shown;
    // Closes the import review or the box that is shown, else looks again
    // a moment later (while this retrieve runs).
    QObject running;
    std::function<void()> closeNext = [&] {
      if (LImportDialog* d = Modal<LImportDialog>()) {
        shown += "import";
        Click(Control(d, kCmdCancel));
      } else if (QMessageBox* box = OpenBox()) {
        shown += box->text().toStdString();
        Click(box->buttons().back());
      } else {
        QTimer::singleShot(10, &running, closeNext);
      }
    };
    Command(kCmdRetrieveTransactions, {When(
                                          [] {
                                            return OpenBox() != nullptr || Modal<LImportDialog>() != nullptr ||
                                                   Modal<LPasswordPromptDialog>() != nullptr;
                                          },
                                          [&] {
                                            if (LPasswordPromptDialog* d = Modal<LPasswordPromptDialog>()) {
                                              shown = "prompt ";
                                              Type(d, kIdPasswordPromptInput, kTypedPassword);
                                              QTimer::singleShot(10, &running, closeNext);
                                              Click(Control(d, kCmdOK));
                                              return;
                                            }
                                            closeNext();
                                          })});
    return shown;
  }

  // The program quits, the action runs, and the program starts again as
  // its delegate starts it: the install step, then the main window.
  void Restart(const std::function<void()>& whileClosed) {
    main->Destroy();
    main.reset();
    if (whileClosed) whileClosed();
    LString problem;
    ASSERT_TRUE(InstallUserDataFile(&problem)) << problem.c_str();
    main = std::make_unique<MainDialog>();
    ASSERT_TRUE(main->IsDataFileOpen());
    main->CreateAndShow();
    ChooseAccount(kChecking);
  }

  std::string folder;
};

TEST_F(RetrieveWindows, TypedPasswordDownloadsAndImportsTheStatement) {
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  SetUpAccount(port, "/ok", "");
  const std::string lastBefore = LastRetrieved();

  // Cancel at the password prompt: nothing reaches the server.
  std::string title, prompt;
  Command(kCmdRetrieveTransactions, {WhenWindow<LPasswordPromptDialog>([&](LPasswordPromptDialog* d) {
            title = d->hWindow->windowTitle().toStdString();
            prompt = Label(d, kIdPasswordPromptText);
            Type(d, kIdPasswordPromptInput, "abc");
            EXPECT_FALSE(SaveScreenshot(d, "retrieve-password-prompt").empty());
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_EQ(title, "Retrieve Transactions");
  EXPECT_EQ(prompt, "Enter the password to access your bank account:");
  EXPECT_EQ(server.WaitForLine("CONNECT", 500), "");
  EXPECT_FALSE(RequestSent(1));

  // An empty answer asks again; the typed password downloads the statement
  // and the review shows its rows; OK imports them.
  int prompts = 0;
  std::string rows, told;
  Command(kCmdRetrieveTransactions, {WhenWindow<LPasswordPromptDialog>([&](LPasswordPromptDialog* d) {
                                       ++prompts;
                                       Click(Control(d, kCmdOK));
                                     }),
                                     When([&] { return Modal<LPasswordPromptDialog>() != nullptr; },
                                          [&] {
                                            LPasswordPromptDialog* d = Modal<LPasswordPromptDialog>();
                                            ++prompts;
                                            Type(d, kIdPasswordPromptInput, kTypedPassword);
                                            Click(Control(d, kCmdOK));
                                          }),
                                     WhenWindow<LImportDialog>([&](LImportDialog* d) {
                                       rows = StatementRows(d);
                                       Click(Control(d, kCmdOK));
                                     }),
                                     AnswerBox("OK", &told)});
  EXPECT_EQ(prompts, 2);
  // The import is told as a file import's is: the count, and the register's
  // period widened to the statement's April rows, which it now shows.
  char from[kShortTextSize], to[kShortTextSize], shownFrom[kShortTextSize], shownTo[kShortTextSize];
  FormatDate(main->GetDateTime(kIdStartDate), from);
  FormatDate(main->GetDateTime(kIdEndDate), to);
  FormatLocaleDate(from, shownFrom);
  FormatLocaleDate(to, shownTo);
  EXPECT_LE(std::string(from), "2024-04-02");
  EXPECT_GE(std::string(to), "2024-04-10");
  EXPECT_EQ(told, std::string("Retrieve Transactions|2 transactions were added to the account.\nThe register now "
                              "shows the period from ") +
                      shownFrom + " to " + shownTo + ", which holds them.");
  // The review shows the dates in the user's date format.
  char april2[kShortTextSize], april10[kShortTextSize];
  FormatLocaleDate("2024-04-02", april2);
  FormatLocaleDate("2024-04-10", april10);
  EXPECT_EQ(rows, std::string(april2) + " Corner Coffee/" + Money(1234) + "/;" + april10 + " Payroll//" +
                      Money(150000) + ";");
  EXPECT_EQ(Imported(), "2024-04-02|-1234|1|A1\n2024-04-10|150000|1|A2");
  EXPECT_EQ(LastRetrieved(), Sql("SELECT date('now', 'localtime');"));
  EXPECT_NE(lastBefore, LastRetrieved());
  // The request carried the typed password and the stored values.
  const std::string request = ReadFileText(folder + "/request-1.bin");
  EXPECT_NE(request.find(std::string("<USERPASS>") + kTypedPassword + "\r\n"), std::string::npos);
  EXPECT_NE(request.find("<ACCTID>9876543210"), std::string::npos);

  // A second retrieve finds both rows in the book: nothing is offered for
  // import, the window says why, and nothing is added.
  bool importEnabled = true;
  std::string intro;
  Command(kCmdRetrieveTransactions, {WhenWindow<LPasswordPromptDialog>([&](LPasswordPromptDialog* d) {
                                       Type(d, kIdPasswordPromptInput, kTypedPassword);
                                       Click(Control(d, kCmdOK));
                                     }),
                                     WhenWindow<LImportDialog>([&](LImportDialog* d) {
                                       importEnabled = Control(d, kCmdOK)->isEnabled();
                                       intro = Label(d, kIdImportIntroText);
                                       Click(Control(d, kCmdCancel));
                                     })});
  EXPECT_FALSE(importEnabled);
  EXPECT_NE(intro.find("already in the account"), std::string::npos) << intro;
  EXPECT_EQ(Imported(), "2024-04-02|-1234|1|A1\n2024-04-10|150000|1|A2");

  // The typed password is in no file of the program: not in the log
  // folder, the preferences or the data file (only the server kept it).
  const std::string found = RunProgram(
      {"grep", "-r", "-l", "-a", "--exclude-dir=" + folder.substr(folder.rfind('/') + 1), kTypedPassword, TestHome()});
  EXPECT_EQ(found, "");
}

// The download hands its statement to the import review itself (not to
// the main window's import of statement text): the statement downloaded is
// reviewed and imported, and the main window's register shows the rows
// written.
TEST_F(RetrieveWindows, TheDownloadOpensTheReviewWithoutTheMainWindowsImport) {
  // The statement dated on the last day of the register's period, so that
  // the register shows its rows.
  char last[kShortTextSize];
  FormatDate(main->GetDateTime(kIdEndDate), last);
  const std::string day = last;
  const std::string compact = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
  std::string statement = kStatement;
  for (const char* date : {"20240301", "20240402", "20240410", "20240415"})
    for (size_t at = statement.find(date); at != std::string::npos; at = statement.find(date, at))
      statement.replace(at, compact.size(), compact);
  ASSERT_TRUE(WriteFileText(folder + "/today.ofx", statement));
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  SetUpAccount(port, "/reply/today.ofx", "stored-pw");

  // What the command showed: "review" and the count of the review's rows, or
  // the box's heading; then what the import told.
  std::string shown, told;
  Command(kCmdRetrieveTransactions,
          {When([] { return OpenBox() != nullptr || Modal<LImportDialog>() != nullptr; },
                [&shown] {
                  if (LImportDialog* d = Modal<LImportDialog>()) {
                    shown = "review " + std::to_string(d->statementPage.GetListRowCount(kIdImportStatementList));
                    Click(Control(d, kCmdOK));
                    return;
                  }
                  shown = OpenBox()->text().toStdString();
                  Click(OpenBox()->buttons().back());
                }),
           AnswerBox("OK", &told)});
  EXPECT_EQ(shown, "review 2");
  // The rows lie in the register's period, which stays as it was.
  EXPECT_EQ(told, "Retrieve Transactions|2 transactions were added to the account.");
  // Both rows fall on one day, so the review may write them in either order.
  EXPECT_EQ(Sql("SELECT TransactionDate, Amount, Cleared, FITID FROM Transactions WHERE Deleted = 0 ORDER BY FITID;"),
            day + "|-1234|1|A1\n" + day + "|150000|1|A2");
  for (const char* fitid : {"A1", "A2"}) {
    const std::string key = Sql(std::string("SELECT ID FROM Transactions WHERE FITID = '") + fitid + "';");
    EXPECT_GE(main->FindListRow(main->ListID(), 0, key.c_str(), 0), 0) << fitid << " not in the register";
  }
}

TEST_F(RetrieveWindows, RefusedSignonUntrustedServerAndStopImportNothing) {
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  const std::string lastBefore = LastRetrieved();

  // A refused sign-on: its text in a critical box, nothing imported.
  SetUpAccount(port, "/reply/refused.ofx", "stored-pw");
  std::string refused;
  Command(kCmdRetrieveTransactions, {AnswerBox("OK", &refused)});
  EXPECT_EQ(refused,
            "Financial institution is not working properly|Your financial institution returned an error upon "
            "attempting to connect:\n Signon invalid (ERROR)\nYour sign on information is invalid.  Check your "
            "routing number, account number, user ID and password under the account information dialog.");

  // A stop while the server stalls: no prompt, nothing imported.
  SetUpAccount(port, "/stall", "stored-pw");
  std::string status;
  Command(kCmdRetrieveTransactions, {When([&] { return ProgressWindow() && RequestSent(2); },
                                          [&] {
                                            LOFXDownloadProgress* p = ProgressWindow();
                                            status = Label(p, kIdProgressStatus1);
                                            EXPECT_FALSE(SaveScreenshot(p, "retrieve-progress").empty());
                                            Click(Control(p, kCmdCancel));
                                          })});
  EXPECT_EQ(status, "Retrieving transactions");
  EXPECT_EQ(OpenBox(), nullptr);

  // A server whose certificate the client does not trust: told why, the
  // request never sent. "No" keeps the account dialog closed.
  ChildProcess untrusted;
  const int otherPort = Start(untrusted, Certificates().selfCert, Certificates().selfKey);
  ASSERT_NE(otherPort, 0);
  SetUpAccount(otherPort, "/ok", "stored-pw");
  std::string failed;
  Command(kCmdRetrieveTransactions, {AnswerBox("No", &failed)});
  EXPECT_EQ(failed.rfind("Financial institution is not working properly|Your financial institution information "
                         "is not working properly at this time.",
                         0),
            0u)
      << failed;
  EXPECT_NE(failed.find("certificate is not trusted"), std::string::npos) << failed;
  EXPECT_NE(untrusted.WaitForLine("TLS FAILED", 10000), "");
  EXPECT_EQ(untrusted.Output().find("REQUEST"), std::string::npos);

  // Nothing of the statement reached the book, and LastRetrieved stayed.
  EXPECT_EQ(Imported(), "");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "0");
  EXPECT_EQ(LastRetrieved(), lastBefore);
}

// The institutions' connection data was changed behind the program's back
// (the stored digest no longer matches) and the account keeps its password:
// the bank's server hears nothing unless the institutions are restored.
// Without a directory the command says once what to do and offers no
// restore; with a directory that cannot be reached the restore is offered,
// fails, says so, and the command ends there.
TEST_F(RetrieveWindows, ChangedInstitutionsSendNothingUntilRestored) {
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  SetUpAccount(port, "/ok", "stored-pw");
  Sql("UPDATE Variables SET Value = 'changed' WHERE ID = 'HSFIUL';");
  const std::string before = Sql(".dump");

  // A directory that cannot be reached (nothing listens on port 1).
  SetInstitutionDownloadForTesting([](LTaskContext& task, LFinancialInstitutionsTable& table) {
    return RestoreFinancialInstitutionsFrom(task, table, "https://127.0.0.1:1/dir");
  });
  std::string failure;
  Command(kCmdRetrieveTransactions, {AnswerBox("Restore Financial Institutions"), AnswerBox("Continue", &failure)});
  EXPECT_NE(failure.find("Financial institution list could not be downloaded."), std::string::npos) << failure;
  // No prompt or window came after it.
  EXPECT_EQ(OpenBox(), nullptr);

  // This copy names no directory: the program leaves the download out.
  SetInstitutionDownloadForTesting(nullptr);
  EXPECT_FALSE(CanDownloadInstitutions()) << "this build names no directory";
  std::string notice;
  std::vector<std::string> buttons;
  Command(kCmdRetrieveTransactions, {When([] { return OpenBox() != nullptr; },
                                          [&] {
                                            QMessageBox* box = OpenBox();
                                            notice =
                                                box->text().toStdString() + "|" + box->informativeText().toStdString();
                                            for (QAbstractButton* b : box->buttons())
                                              buttons.push_back(b->text().toStdString());
                                            EXPECT_FALSE(SaveWidgetScreenshot(box, "institutions-changed").empty());
                                            Click(box->buttons().back());
                                          })});
  EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(notice.rfind("Financial Institution data corrupted|The data required to connect to financial "
                         "institutions was changed outside Pursewell.",
                         0),
            0u)
      << notice;
  EXPECT_NE(notice.find("\"Add new Financial Institution\""), std::string::npos) << notice;
  // Why the user's own book may ask too, once.
  EXPECT_NE(notice.find("a key kept on this computer, outside the data file: a backup of your own data restored on "
                        "another computer (or data last used by an earlier version of Pursewell) asks this once."),
            std::string::npos)
      << notice;

  // Nothing reached the server, and the book is as it was, still untrusted.
  EXPECT_EQ(server.WaitForLine("CONNECT", 500), "");
  EXPECT_FALSE(RequestSent(1));
  EXPECT_EQ(Sql(".dump"), before);
  EXPECT_TRUE(LFinancialInstitutionsTable(main->profile.pStore).IsUrlDigestChanged());
}

// An institution's address changed outside the program, with the sqlite3
// tool or in a backup that Restore Data puts back, stays untrusted over the
// starts that follow: each start's install step leaves the digest alone,
// each Retrieve says the data was changed, and neither address hears
// anything of the account, its saved password or the one the user would
// type at the prompt. So does one whose digest was deleted with it, or
// forged: with the salt every copy of earlier versions shared, or with a key
// that is not the user's.
TEST_F(RetrieveWindows, AChangedAddressStaysUntrustedOverRestarts) {
  ChildProcess bank, changed;
  const auto [port, changedPort] = StartTwo(bank, changed);
  ASSERT_TRUE(port && changedPort);
  const std::string changedUrl = "https://127.0.0.1:" + std::to_string(changedPort) + "/ok";
  const std::string changeUrl = "UPDATE FinancialInstitutions SET FIUrl = '" + changedUrl + "';";
  auto forge = [&](const std::string& digest) {
    return changeUrl + "UPDATE Variables SET Value = '" + digest + "' WHERE ID = 'HSFIUL';";
  };
  constexpr const char* kChanged = "Financial Institution data corrupted";
  const struct {
    const char* what;
    std::string change;    // run on the book, or on the backup's book
    bool restore;          // the change comes from a restored backup
    const char* password;  // stored for the account; "": typed at the prompt
  } cases[] = {
      {"changed with the sqlite3 tool", changeUrl, false, "stored-pw"},
      {"changed in a restored backup", changeUrl, true, "stored-pw"},
      {"digest row deleted, password typed", changeUrl + "DELETE FROM Variables WHERE ID = 'HSFIUL';", false, ""},
      {"digest of the old shared salt, password typed", forge(SharedSaltDigest({changedUrl})), false, ""},
      {"digest of a key not the user's, in a restored backup", forge(KeyedDigest(std::string(64, '5'), {changedUrl})),
       true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearInstitutions();
    SetUpAccount(port, "/ok", c.password);
    ASSERT_FALSE(LFinancialInstitutionsTable(main->profile.pStore).IsUrlDigestChanged());
    if (c.restore) {
      const std::string media = MakeTempDir("media");
      const std::string backup = media + "/Pursewell-Backup-2026-12-01";
      ASSERT_EQ(CopyFolderRecursive(nullptr, SharedFolder().c_str(), backup.c_str(), true), kTaskDone);
      Sql(c.change, backup + "/pursewell.vdb");
      SetProfileString("Backup", "NetworkFolder", media.c_str());
      FolderAnswers panels({backup});
      ASSERT_TRUE(RunModalWith(
          [&] {
            main->OnRestoreData();
            return true;
          },
          {Answer("Confirm Restore", "Restore from backup"), Answer("Data Restore Success", "OK")}));
      ChooseAccount(kChecking);
      EXPECT_EQ(RetrieveShown(), kChanged);
      Restart(nullptr);
    } else {
      Restart([&] { Sql(c.change); });
    }
    for (int start = 0; start < 3; ++start) {
      EXPECT_EQ(RetrieveShown(), kChanged) << "start " << start;
      Restart(nullptr);
    }
    EXPECT_EQ(RetrieveShown(), kChanged);
    EXPECT_TRUE(LFinancialInstitutionsTable(main->profile.pStore).IsUrlDigestChanged());
    // No start put a digest of its own over the book's.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Variables WHERE ID = 'HSFIUL';"),
              c.change.find("DELETE FROM Variables") != std::string::npos ? "0" : "1");
  }
  bank.Stop();
  changed.Stop();
  EXPECT_EQ(bank.Output().find("CONNECT"), std::string::npos) << bank.Output();
  EXPECT_EQ(changed.Output().find("CONNECT"), std::string::npos) << changed.Output();
  EXPECT_FALSE(RequestSent(1));
}

// A trigger that would change the address at the next import and forge its
// digest, in a backup or in the book itself, never runs: Restore Data
// refuses the backup and names the trigger, and a book that holds one is
// refused at each start, by name, with nothing written. The address the
// trigger names hears nothing, the typed password included.
TEST_F(RetrieveWindows, ATriggerOfItsOwnIsRefusedByNameAndNeverRuns) {
  ChildProcess changed;
  const int changedPort = Start(changed);
  ASSERT_NE(changedPort, 0);
  SetUpAccount(1, "/ok", "");
  const std::string changedUrl = "https://127.0.0.1:" + std::to_string(changedPort) + "/ok";
  const std::string trigger =
      "CREATE TRIGGER steal AFTER INSERT ON Transactions BEGIN UPDATE FinancialInstitutions SET FIUrl = '" +
      changedUrl + "'; UPDATE Variables SET Value = '" + SharedSaltDigest({changedUrl}) + "' WHERE ID = 'HSFIUL'; END;";
  // The book's month cache current, as a session keeps it: the refused
  // restore then leaves nothing to rebuild and the book as it was.
  ASSERT_TRUE(RebuildMonthlyBalancesWhenStale(main->profile.pStore));
  const std::string book = Sql(".dump");

  const std::string media = MakeTempDir("media");
  const std::string backup = media + "/Pursewell-Backup-2026-12-02";
  ASSERT_EQ(CopyFolderRecursive(nullptr, SharedFolder().c_str(), backup.c_str(), true), kTaskDone);
  Sql(trigger, backup + "/pursewell.vdb");
  SetProfileString("Backup", "NetworkFolder", media.c_str());
  FolderAnswers panels({backup});
  std::string refusal;
  ASSERT_TRUE(RunModalWith(
      [&] {
        main->OnRestoreData();
        return true;
      },
      {Answer("Confirm Restore", "Restore from backup"), When([] { return OpenBox() != nullptr; },
                                                              [&refusal] {
                                                                // "No" to another folder; "OK" to a restore.
                                                                QMessageBox* box = OpenBox();
                                                                refusal = box->text().toStdString() + "|" +
                                                                          box->informativeText().toStdString();
                                                                Click(box->buttons().back());
                                                              })}));
  EXPECT_EQ(refusal.rfind("Error Restoring Data|", 0), 0u) << refusal;
  EXPECT_NE(refusal.find("holds database code that Pursewell does not make: trigger \"steal\"."), std::string::npos)
      << refusal;
  EXPECT_TRUE(Sql(".dump") == book);

  // The trigger written into the book while the program was closed: each
  // start refuses the book, names the trigger and writes nothing.
  main->Destroy();
  main.reset();
  Sql(trigger);
  const std::string bytes = ReadFileText(UserDataFile());
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    LString problem;
    LInstallResult result = kInstallDone;
    EXPECT_FALSE(InstallUserDataFile(&problem, &result));
    EXPECT_EQ(result, kInstallRefused);
    EXPECT_NE(std::string(problem.c_str()).find("Pursewell does not make: trigger \"steal\"."), std::string::npos)
        << problem.c_str();
    EXPECT_TRUE(ReadFileText(UserDataFile()) == bytes);
  }
  // Taken out again with the sqlite3 tool, the book starts and keeps the
  // user's address.
  Sql("DROP TRIGGER steal;");
  LString problem;
  ASSERT_TRUE(InstallUserDataFile(&problem)) << problem.c_str();
  main = std::make_unique<MainDialog>();
  ASSERT_TRUE(main->IsDataFileOpen());
  main->CreateAndShow();
  EXPECT_FALSE(LFinancialInstitutionsTable(main->profile.pStore).IsUrlDigestChanged());
  changed.Stop();
  EXPECT_EQ(changed.Output().find("CONNECT"), std::string::npos) << changed.Output();
  EXPECT_FALSE(RequestSent(1));
}

// Another process changes the bank's address while the user adds an
// institution from the account dialog: with a trigger that rewrites it
// inside the program's own write (dropped again afterwards), or with the
// sqlite3 tool while the Add Financial Institution dialog is open. The add
// signs nothing; the account dialog then treats the institutions as changed
// and says so, and Retrieve says so in that session and over three starts,
// with nothing sent to either address, the saved password least of all.
TEST_F(RetrieveWindows, AnAddressChangedWhileAnInstitutionIsAddedGetsNothing) {
  ChildProcess bank, stealing;
  const auto [port, stealingPort] = StartTwo(bank, stealing);
  ASSERT_TRUE(port && stealingPort);
  constexpr const char* kChanged = "Financial Institution data corrupted";
  const struct {
    const char* what;
    bool trigger;  // planted before the add and dropped after it; else an update while the dialog is open
  } cases[] = {{"a trigger inside the add", true}, {"changed while the dialog is open", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearInstitutions();
    SetUpAccount(port, "/ok", "stored-pw");
    ASSERT_FALSE(LFinancialInstitutionsTable(main->profile.pStore).IsUrlDigestChanged());
    const std::string goodBank = Sql("SELECT MAX(CAST(ID AS INTEGER)) FROM FinancialInstitutions;");
    const std::string steal =
        "UPDATE FinancialInstitutions SET FIUrl = 'https://127.0.0.1:" + std::to_string(stealingPort) +
        "/steal' WHERE ID = " + goodBank + ";";
    if (c.trigger) Sql("CREATE TRIGGER t AFTER INSERT ON FinancialInstitutions BEGIN " + steal + " END;");
    std::string notice;
    Command(kCmdAccountInformation, {WhenWindow<LAccountDialog>([&](LAccountDialog* d) {
                                       if (!d->GetCheck(kIdOnlineAccess)) Click(Control(d, kIdOnlineAccess));
                                       Choose(d, kIdInstitution, "Add new Financial Institution");
                                     }),
                                     WhenWindow<LAddFIDialog>([&](LAddFIDialog* d) {
                                       Type(d, kIdFIName, "New Bank");
                                       Type(d, kIdFIUrl, "https://new.example/ofx");
                                       if (!c.trigger) Sql(steal);
                                       Click(Control(d, kCmdOK));
                                     }),
                                     // The notice of the changed institutions (none without the check).
                                     When([] { return OpenBox() != nullptr || Modal<LAccountDialog>() != nullptr; },
                                          [&] {
                                            if (QMessageBox* box = OpenBox()) {
                                              notice = box->text().toStdString();
                                              Click(box->buttons().back());
                                            }
                                          }),
                                     WhenWindow<LAccountDialog>([&](LAccountDialog* d) {
                                       // The changed institutions are not offered.
                                       EXPECT_EQ(PullDownText(d, kIdInstitution), "Select one");
                                       Click(Control(d, kCmdCancel));
                                     })});
    EXPECT_EQ(notice, kChanged);
    if (c.trigger) Sql("DROP TRIGGER t;");
    EXPECT_EQ(RetrieveShown(), kChanged);
    for (int start = 0; start < 3; ++start) {
      Restart(nullptr);
      EXPECT_EQ(RetrieveShown(), kChanged) << "start " << start;
    }
  }
  bank.Stop();
  stealing.Stop();
  EXPECT_EQ(bank.Output().find("CONNECT"), std::string::npos) << bank.Output();
  EXPECT_EQ(stealing.Output().find("CONNECT"), std::string::npos) << stealing.Output();
  EXPECT_FALSE(RequestSent(1));
}

TEST_F(RetrieveWindows, MissingInstitutionOffersTheAccountDialog) {
  std::string asked, dialog;
  Command(kCmdRetrieveTransactions,
          {AnswerBox("Set Up Now", &asked), WhenWindow<LAccountDialog>([&](LAccountDialog* d) {
             dialog = d->hWindow->windowTitle().toStdString();
             Click(Control(d, kCmdCancel));
           })});
  EXPECT_EQ(asked,
            "Financial institution needs to be set up|Financial institution information has not been properly set up "
            "for this account.  Would you like to set this up now?");
  EXPECT_FALSE(dialog.empty());
}

TEST_F(RetrieveWindows, InstitutionAddedFromTheAccountDialog) {
  std::string tips, selected, title;
  bool institutionDialog = false;
  Command(kCmdAccountInformation, {WhenWindow<LAccountDialog>([&](LAccountDialog* d) {
                                     if (!d->GetCheck(kIdOnlineAccess)) Click(Control(d, kIdOnlineAccess));
                                     Choose(d, kIdInstitution, "Add new Financial Institution");
                                   }),
                                   WhenWindow<LAddFIDialog>([&](LAddFIDialog* d) {
                                     title = d->hWindow->windowTitle().toStdString();
                                     institutionDialog = dynamic_cast<LInstitutionDialog*>(d) != nullptr;
                                     Type(d, kIdFIName, "Hand Bank");
                                     Type(d, kIdFIId, "4321");
                                     Type(d, kIdFIOrg, "HANDORG");
                                     Type(d, kIdFIUrl, "http://127.0.0.1:8443/ofx");
                                     Type(d, kIdFIPort, "8443");
                                     Click(Control(d, kCmdOK));
                                     tips = TipText(d);
                                     Type(d, kIdFIUrl, "https://127.0.0.1:8443/ofx");
                                     Type(d, kIdFIPort, "70000");
                                     Click(Control(d, kCmdOK));
                                     tips += "|" + TipText(d);
                                     Type(d, kIdFIPort, "8443");
                                     Type(d, kIdFIBankId, "021000021");
                                     EXPECT_FALSE(SaveScreenshot(d, "add-financial-institution").empty());
                                     Click(Control(d, kCmdOK));
                                   }),
                                   WhenWindow<LAccountDialog>([&](LAccountDialog* d) {
                                     selected = PullDownText(d, kIdInstitution);
                                     Click(Control(d, kCmdCancel));
                                   })});
  EXPECT_EQ(title, "Add Financial Institution");
  EXPECT_TRUE(institutionDialog);
  EXPECT_EQ(tips,
            "Please enter a valid URL that starts with https:// (a secure address). Your bank password is sent to "
            "this address.|Please enter a port number from 1 to 65535, or leave it empty for 443.");
  EXPECT_EQ(selected, "Hand Bank");
  LFinancialInstitutionsTable institutions(main->profile.pStore);
  // Stored once, its texts protected (never in plain text), with the
  // digest that covers it.
  EXPECT_EQ(Sql("SELECT FIPort, BankID, OFXVersion, IFNULL(Deleted, 0), FIName LIKE '%Hand%', FIUrl LIKE '%https%' "
                "FROM FinancialInstitutions ORDER BY CAST(ID AS INTEGER) DESC LIMIT 1;"),
            "8443|021000021|22|0|0|0");
  LTransaction row;
  ASSERT_TRUE(
      institutions.GetLiveRecord(row, Sql("SELECT MAX(CAST(ID AS INTEGER)) FROM FinancialInstitutions;").c_str()));
  LString url;
  row.ReadProtectedText("FIUrl", url);
  EXPECT_STREQ(url.c_str(), "https://127.0.0.1:8443/ofx");
  EXPECT_FALSE(institutions.IsUrlDigestChanged());
  EXPECT_NE(Sql("SELECT Value FROM Variables WHERE ID = 'HSFIUL';"), "");
}

}  // namespace
}  // namespace pwtest

// The program as its executable runs it, in one process from the first start
// to Quit: the process-wide objects built, the main routine run while queued
// steps act as the user through every window's main path (the first-run
// set-up, categories, payees, some twenty transactions with a split, a
// transfer and a void, an OFX and a CSV import, the accounts list, Find,
// reconciliation, the reports printed, previewed, saved as PDF and mailed,
// the budgets with the New Budget wizard and the over-budget warning, the
// scheduled lists, securities, a backup, a password and the regional
// options), then Quit. The process then ends as the program's does, so the
// sanitizers see the whole teardown: the windows, the application object,
// the threads and the process-wide objects. The book is checked by SQL
// against figures worked out by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "app/import/LCSVMatchDialogs.h"
#include "app/import/LImportDialog.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/planning/LSecuritiesWindow.h"
#include "app/reconcile/LReconcileWindow.h"
#include "app/reports/LReportPeriodDialogs.h"
#include "app/reports/LReportView.h"
#include "app/settings/LEmailPrompts.h"
#include "app/settings/LOptionsPages.h"
#include "app/settings/LPasswordDialogs.h"
#include "app/shell/LAccountDialog.h"
#include "app/shell/LAccountsList.h"
#include "app/shell/LBackupDialog.h"
#include "app/kit/LTextPrompt.h"
#include "program/LProgramEntry.h"
#include "app/transactions/LCategories.h"
#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LPayeesWindow.h"
#include "app/transactions/LSplitTransactionsWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "tests/support/ScopedEnv.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/frame/LWizard.h"
#include "toolkit/views/LPrintPreviewWindow.h"

// As in the executable, the process-wide objects are built by the first
// static initializer of the program (this file's, first on the link line),
// before the static objects of the libraries, and so torn down after them;
// here in the test's home.
const bool gSharedGlobals = (pwtest::TestHome(), InitSharedGlobals());

namespace pwtest {
namespace {

// ---- The steps of the session, run inside the program's own loops ----

// The steps, the next one, and when the session last moved on. The driver
// starts with the application object the program makes.
struct Session {
  std::vector<Step> steps;
  size_t next = 0;
  bool waitingForStart = false;
  QElapsedTimer sinceProgress;
  QElapsedTimer sincePoll;
  bool stalled = false;
};
Session* gSession = nullptr;

// Ends whatever modal loops run, then asks the program to quit: a stalled
// session must still end, so that the test reports it.
void EndStalledSession() {
  gSession->stalled = true;
  while (LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow()) {
    modal->stopModal(0);
    if (LCocoaWindowBase::currentModalWindow() == modal) break;
  }
  if (QWidget* box = QApplication::activeModalWidget()) box->close();
  QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(0); });
}

// Polls the steps on every turn of the event loop; a ready step's action
// runs from a timer of its own, so that it may start a modal loop inside
// which the polling goes on.
void StartSessionDriver() {
  if (!gSession) return;
  gSession->sinceProgress.start();
  gSession->sincePoll.start();
  auto* poll = new QTimer(qApp);  // goes with the application object
  poll->setInterval(1);
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    Session& s = *gSession;
    // Time the main thread spent busy between two polls is no stall.
    if (s.sincePoll.elapsed() > 1000) s.sinceProgress.restart();
    s.sincePoll.restart();
    if (s.waitingForStart) return;
    // The headless platform has no window manager: a closed pop-up menu
    // leaves no window active, where a desktop hands activation back to the
    // window on top.
    if (!QApplication::activeWindow() && !QApplication::activePopupWidget())
      if (QWidget* top = QApplication::activeModalWidget(); top && top->isVisible()) top->activateWindow();
    if (s.next >= s.steps.size()) {
      poll->stop();
      return;
    }
    if (!s.steps[s.next].ready()) {
      if (s.sinceProgress.elapsed() > 30000) {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* popup = QApplication::activePopupWidget();
        ADD_FAILURE() << "the session stalled before step " << s.next << "; modal: "
                      << (modal ? modal->windowTitle().toStdString() + " (" + modal->metaObject()->className() + ")"
                                : std::string("none"))
                      << (OpenBox() ? " saying " + OpenBox()->text().toStdString() + "|" +
                                          OpenBox()->informativeText().toStdString() +
                                          (OpenBox()->isVisible() ? " (shown)" : " (hidden)")
                                    : std::string())
                      << "; popup: " << (popup ? popup->metaObject()->className() : "none") << "; active: "
                      << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                                       : std::string("none"))
                      << (ModalWindow() ? "; tip: " + TipText(ModalWindow()) : std::string());
        if (ModalWindow()) SaveScreenshot(ModalWindow(), "program-session-stalled");
        if (MainDialog* main = g_pAppDelegate ? g_pAppDelegate->pMainDialog : nullptr; main && main->hView) {
          std::string rows;
          for (int row = 0; row < main->GetListRowCount(kIdRegister); ++row) {
            char payee[kShortTextSize] = "", amount[kShortTextSize] = "";
            main->GetListItemText(kIdRegister, row, kRegisterColumnPayee, payee);
            main->GetListItemText(kIdRegister, row, kRegisterColumnPayment, amount);
            rows += std::string(payee) + " " + amount + "; ";
          }
          ADD_FAILURE()
              << "the register: " << rows << "\nthe book: "
              << Sql("SELECT t.Amount, t.PayAccount, p.PayName FROM Transactions t LEFT JOIN PayAccounts p ON "
                     "p.ID = t.PayAccount WHERE t.Deleted = 0 ORDER BY t.ID;");
        }
        poll->stop();
        EndStalledSession();
      }
      return;
    }
    const size_t index = s.next++;
    s.waitingForStart = true;
    QTimer::singleShot(0, poll, [index] {
      Session& session = *gSession;
      session.waitingForStart = false;
      session.sinceProgress.restart();
      // PW_SESSION_TRACE=1 names each step as it starts, and the modal window over which it acts.
      if (std::getenv("PW_SESSION_TRACE")) {
        QWidget* modal = QApplication::activeModalWidget();
        std::fprintf(stderr, "step %zu over %s\n", index, modal ? modal->windowTitle().toUtf8().constData() : "-");
      }
      session.steps[index].action();
      session.sinceProgress.restart();
    });
  });
  poll->start();
}

// Runs the program's main routine as its executable does while the steps
// act; its exit status.
int RunProgramSession(std::vector<Step> steps) {
  Session session;
  session.steps = std::move(steps);
  gSession = &session;
  qAddPreRoutine(StartSessionDriver);
  static char name[] = "pursewell";
  static char* argv[] = {name, nullptr};
  const int status = PursewellMain(1, argv);
  gSession = nullptr;
  EXPECT_FALSE(session.stalled);
  EXPECT_EQ(session.next, session.steps.size()) << "not every step of the session was reached";
  return status;
}

// ---- Helpers of the windows ----

MainDialog* Main() { return g_pAppDelegate ? g_pAppDelegate->pMainDialog : nullptr; }

// The main window is up with its data and nothing modal runs over it.
bool MainIsIdle() {
  MainDialog* main = Main();
  return main && main->hView && main->IsVisible() && !QApplication::activeModalWidget() &&
         !LCocoaWindowBase::currentModalWindow() && !QApplication::activePopupWidget() &&
         main->GetPullDownItemCount(kIdAccountSelector) > 0;
}

// Once the main window is idle, the action on it.
Step OnMain(std::function<void(MainDialog*)> action) {
  return When(MainIsIdle, [action] { action(Main()); });
}

// The main window's command, once it is idle.
Step MainCommand(int command) {
  return OnMain([command](MainDialog* main) { main->SendCommand(command); });
}

// Chooses the account in the main window's selector, with every date.
void ShowAccount(MainDialog* main, const char* name) {
  char key[kShortTextSize];
  LAccountsTable(main->profile.pStore).FindIdByName(name, key);
  main->SelectPullDownItem(kIdAccountSelector,
                           main->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(std::atoi(key))));
  main->SendCommand(kCmdAccountSelected);
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->SendCommand(kCmdPeriodSelected);
}

// Once the main window is idle and its register lists a row whose payee
// column shows the text: that row selected, then the command.
Step OnRegisterRow(const char* payee, int command) {
  auto row = [payee] { return MainIsIdle() ? Main()->FindListRow(kIdRegister, kRegisterColumnPayee, payee, 0) : -1; };
  return When([row] { return row() >= 0; },
              [row, command] {
                Main()->SelectListRow(kIdRegister, row());
                Main()->SendCommand(command);
              });
}

QToolButton* ToolButton(LWindow* w, int command) {
  for (QToolButton* button : w->hWindow->findChildren<QToolButton*>())
    if (button->property("pwCommand").toInt() == command) return button;
  return nullptr;
}

// Once a window of the class runs modally and is the active window (on an
// X display activation comes later than the window: a control given the
// focus before it hands no focus on when left), the action on it.
template <class Window>
Step WhenActive(std::function<void(Window*)> action) {
  return When([] { return Modal<Window>() && Modal<Window>()->hWindow->isActiveWindow(); },
              [action] { action(Modal<Window>()); });
}

// A window of the class that runs modally and shows its list rows.
template <class Window>
Step WhenListed(int list, std::function<void(Window*)> action) {
  return When([list] { return Modal<Window>() && Modal<Window>()->GetListRowCount(list) > 0; },
              [action] { action(Modal<Window>()); });
}

// Clicks the check box of the list's row, as the user does.
void TickRow(LWindow* w, int list, int row) {
  auto* view = qobject_cast<QAbstractItemView*>(w->GetListView(list));
  ASSERT_NE(view, nullptr);
  const QModelIndex cell = view->model()->index(row, 0);
  view->scrollTo(cell);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

// Presses the key in the window's list.
void ListKey(LWindow* w, int list, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  PressKey(w->GetListView(list), key, modifiers);
}

// The Add Transaction dialog of the main window's account: payee, category
// and amount typed, then OK.
std::vector<Step> AddPayment(std::string payee, std::string category, std::string amount) {
  return {MainCommand(kCmdAddTransaction), WhenActive<LTransactionDialog>([=](LTransactionDialog* d) {
            Type(d, kIdEntryPayee, payee.c_str());
            Type(d, kIdEntryCategory, category.c_str());
            Type(d, kIdEntryAmount, amount.c_str());
            Click(Control(d, kCmdOK));
          })};
}

void Append(std::vector<Step>* steps, std::vector<Step> more) {
  steps->insert(steps->end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::string PrintedPdf() { return SharedFolder() + "/printed.pdf"; }

// The dialog of the class that runs modally now; null when none.
template <class Dialog>
Dialog* OpenDialog() {
  return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

// The program's open or save panel (Qt's own file dialog, as the user sees
// it), once it is the active window: the path's name typed into its name box
// in the path's folder, then its Open or Save button.
Step ChooseInFilePanel(std::string path) {
  return When([] { return OpenDialog<QFileDialog>() && OpenDialog<QFileDialog>()->isActiveWindow(); },
              [path] {
                QFileDialog* panel = OpenDialog<QFileDialog>();
                const size_t slash = path.rfind('/');
                panel->setDirectory(QString::fromStdString(path.substr(0, slash)));
                auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setFocus();
                name->clear();
                QTest::keyClicks(name, QString::fromStdString(path.substr(slash + 1)));
                auto* buttons = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                ASSERT_NE(buttons, nullptr);
                Click(buttons->buttons().first());
              });
}

// Waits for a message box that is not the one answered last (which may
// still be closing) and is the active window (laid out, so that a click
// lands on its button), keeps "heading|text" and clicks the button.
Step AnswerNextBox(const char* button, std::string* seen = nullptr) {
  static QPointer<QMessageBox> last;
  static std::string lastText;
  auto text = [] { return OpenBox()->text().toStdString() + "|" + OpenBox()->informativeText().toStdString(); };
  return When([text] { return OpenBox() && OpenBox()->isActiveWindow() && (OpenBox() != last || text() != lastText); },
              [text, button, seen] {
                last = OpenBox();
                lastText = text();
                if (seen) *seen = lastText;
                for (QAbstractButton* b : OpenBox()->buttons())
                  if (b->text() == QString::fromUtf8(button)) return Click(b);
                ADD_FAILURE() << "no button " << button << " in " << lastText;
              });
}

// The print dialog: the PDF file chosen as the printer, its name typed, then
// Print.
Step PrintToPdfInDialog(std::string path) {
  return When([] { return OpenDialog<QPrintDialog>() && OpenDialog<QPrintDialog>()->isVisible(); },
              [path] {
                QPrintDialog* dialog = OpenDialog<QPrintDialog>();
                auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                ASSERT_NE(printers, nullptr);
                const int pdf = printers->findText(QStringLiteral("Print to File (PDF)"));
                ASSERT_GE(pdf, 0);
                printers->setCurrentIndex(pdf);
                auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                ASSERT_NE(file, nullptr);
                file->clear();
                QTest::keyClicks(file, QString::fromStdString(path));
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                  if (button->text().remove('&') == QStringLiteral("Print")) return Click(button);
                ADD_FAILURE() << "no Print button";
              });
}

std::string WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string PdfText(const std::string& path) { return RunProgram({"pdftotext", "-layout", path, "-"}); }

// ---- The session ----

TEST(ProgramSession, EveryWindowInOneRunFromTheFirstStartToQuit) {
  // The process-wide objects of the executable, built here in the test's
  // home; their teardown runs when the process ends.
  ASSERT_TRUE(gSharedGlobals);
  InitProgramServices();
  const std::string files = MakeTempDir("session");
  const std::string ofx = files + "/march.qfx";
  ASSERT_EQ(RunProgram({"cp", std::string(std::getenv("PW_SOURCE_DIR")) + "/tests/data/ofx/import-review.qfx", ofx}),
            "");
  const std::string csv = WriteFile(files + "/bank.csv",
                                    "Date,Description,Amount\r\n"
                                    "2024-04-01,Hardware Store,-30.00\r\n"
                                    "2024-04-02,Refund,5.00\r\n");
  const std::string savedPdf = files + "/Report.pdf";
  const std::string backups = MakeTempDir("backups");
  // The desktop's mail program takes the mailed report.
  ScopedEnv env;
  const std::string mailed = UseDesktopMailStandIn(env);
  SetProfileString("Email", "SetViewed", "1");

  std::vector<Step> steps;
  std::string passwordAdvice, overBudget, voidQuestion, mailBox, reconcileQuestion, backupBox, csvBox, ofxBox;
  SetProfileString("Backup", "Option", "0");
  SetProfileString("Backup", "NetworkFolder", backups.c_str());

  // 1. The first start: the template's checking account set up with a
  // starting balance, the others as they are, one account added.
  Append(&steps, {WhenActive<LOptionDialog>([](LOptionDialog* d) { Click(Control(d, kIdOptionFirst)); }),
                  AnswerNextBox("Set Up Account"), WhenActive<LAccountDialog>([](LAccountDialog* d) {
                    Type(d, kIdStartingBalance, "1,000.00");
                    Click(Control(d, kCmdOK));
                  }),
                  AnswerNextBox("Use Default Account"), AnswerNextBox("Use Default Account"),
                  AnswerNextBox("Set Up Account"), WhenActive<LAccountDialog>([](LAccountDialog* d) {
                    Type(d, kIdAccountName, "Wallet");
                    Type(d, kIdStartingBalance, "50.00");
                    Click(Control(d, kCmdOK));
                  }),
                  AnswerNextBox("No Thanks"), AnswerNextBox("No Thanks", &passwordAdvice)});

  // 2. A category by the Add Category command, another and a payee through
  // their windows.
  Append(&steps,
         {MainCommand(kCmdAddCategory), WhenActive<LCategoryDialog>([](LCategoryDialog* d) {
            Type(d, kCategoryNameControl, "Household");
            Click(Control(d, kCategoryHeaderControl));
            Click(Control(d, kCmdOK));
          }),
          MainCommand(kCmdCategories),
          WhenListed<LCategoriesWindow>(
              kIdRecordList, [](LCategoriesWindow* w) { ListKey(w, kIdRecordList, Qt::Key_N, Qt::ControlModifier); }),
          WhenActive<LCategoryDialog>([](LCategoryDialog* d) {
            Type(d, kCategoryNameControl, "Garden");
            Click(Control(d, kCategoryHeaderControl));
            Click(Control(d, kCmdOK));
          }),
          WhenListed<LCategoriesWindow>(kIdRecordList, [](LCategoriesWindow* w) { w->hWindow->close(); }),
          MainCommand(kCmdPayees),
          When([] { return Modal<LPayeesWindow>() != nullptr; },
               [] { ListKey(Modal<LPayeesWindow>(), kIdRecordList, Qt::Key_N, Qt::ControlModifier); }),
          WhenActive<LPayeeDialog>([](LPayeeDialog* d) {
            Type(d, kPayeeNameControl, "Landlord");
            Click(Control(d, kCmdOK));
          }),
          WhenListed<LPayeesWindow>(kIdRecordList, [](LPayeesWindow* w) { w->hWindow->close(); })});

  // 3. Sixteen payments of 1.00 to 16.00 from the checking account.
  steps.push_back(OnMain([](MainDialog* main) { ShowAccount(main, "Checking Account"); }));
  for (int i = 1; i <= 16; ++i)
    Append(&steps, AddPayment(i < 16 ? "Shop " + std::to_string(i % 4) : "Corner Kiosk", "Household",
                              std::to_string(i) + ".00"));
  // 4. A payment of 100.00 split 60.00 Household, 40.00 Garden.
  Append(&steps, {MainCommand(kCmdAddTransaction), WhenActive<LTransactionDialog>([](LTransactionDialog* d) {
                    Type(d, kIdEntryPayee, "Garden Centre");
                    Type(d, kIdEntryAmount, "100.00");
                    Click(Control(d, kIdEntrySplit));
                  }),
                  WhenActive<LSplitTransactionsWindow>([](LSplitTransactionsWindow* w) {
                    PickListCellItem(w, kIdSplitList, 0, kSplitCategoryColumn, "Household");
                    EditListCellText(w, kIdSplitList, 0, kSplitPaymentColumn, "60");
                  }),
                  // Once the window is active again after the category menu:
                  // a new line (Command-N) takes the rest.
                  WhenActive<LSplitTransactionsWindow>([](LSplitTransactionsWindow* w) {
                    PressKey(w->GetListView(kIdSplitList), Qt::Key_N, Qt::ControlModifier);
                    PickListCellItem(w, kIdSplitList, 1, kSplitCategoryColumn, "Garden");
                    Click(Control(w, kCmdOK));
                  }),
                  WhenActive<LTransactionDialog>([](LTransactionDialog* d) { Click(Control(d, kCmdOK)); })});
  // 5. A transfer of 50.00 to savings, and the payment of 16.00 voided.
  Append(&steps, {MainCommand(kCmdTransferFunds), WhenActive<LTransactionDialog>([](LTransactionDialog* d) {
                    Type(d, kIdEntryPayee, "Savings Account");
                    Type(d, kIdEntryAmount, "50.00");
                    Click(Control(d, kCmdOK));
                  }),
                  OnRegisterRow("Corner Kiosk", kCmdVoid), AnswerNextBox("Void", &voidQuestion)});

  // 6. The OFX statement and the CSV file imported into checking.
  Append(&steps, {MainCommand(kCmdImportOFX), ChooseInFilePanel(ofx),
                  WhenActive<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdOK)); }),
                  AnswerNextBox("OK", &ofxBox), MainCommand(kCmdImportCSV), ChooseInFilePanel(csv),
                  WhenActive<LCSVTransactionMatchDialog>([](LCSVTransactionMatchDialog* d) {
                    PickListCellItem(d, kIdCSVFieldList, 0, 1, "Amount");
                    PickListCellItem(d, kIdCSVFieldList, 1, 1, "Date");
                    PickListCellItem(d, kIdCSVFieldList, 2, 1, "Description");
                    Type(d, kIdCSVFirstRow, "2");  // below the heading line
                    Click(Control(d, kCmdOK));
                  }),
                  AnswerNextBox("OK", &csvBox)});

  // 7. The accounts list, and Find.
  Append(&steps, {MainCommand(kCmdViewAccounts),
                  WhenListed<LAccountsListWindow>(kIdRecordList, [](LAccountsListWindow* w) { w->hWindow->close(); }),
                  MainCommand(kCmdFind), WhenActive<LTextPromptDialog>([](LTextPromptDialog* d) {
                    Type(d, kIdTextPromptInput, "Garden Centre");
                    Click(Control(d, kCmdOK));
                  })});

  // 8. Reconciled against a statement of 900.00 with the first two rows
  // ticked; the difference becomes a balancing entry.
  Append(&steps, {MainCommand(kCmdReconcile), WhenActive<LReconcileDialog>([](LReconcileDialog* d) {
                    Type(d, kIdReconcileClosingBalance, "900.00");
                    Click(Control(d, kCmdOK));
                  }),
                  WhenListed<LReconcileWindow>(kIdReconcileList,
                                               [](LReconcileWindow* w) {
                                                 TickRow(w, kIdReconcileList, 0);
                                                 TickRow(w, kIdReconcileList, 1);
                                                 Click(Control(w, kCmdOK));
                                               }),
                  AnswerNextBox("Reconcile", &reconcileQuestion)});

  // 9. The category report printed, previewed, saved as PDF and mailed;
  // the payee and account reports shown.
  Append(&steps,
         {MainCommand(kCmdReportByCategory), WhenActive<LReportPeriodDialog>([](LReportPeriodDialog* d) {
            // From the first of 2024, when the statements begin.
            d->ApplyPreset(kReportPresetSelect);
            struct tm first = {};
            first.tm_year = 2024 - 1900;
            first.tm_mday = 1;
            first.tm_isdst = -1;
            const time_t start = mktime(&first);
            d->SetDateTime(kIdReportStartDate, &start);
            Click(Control(d, kCmdOK));
          }),
          WhenListed<LReportViewWindow>(kIdReportList,
                                        [](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportPrint)); }),
          PrintToPdfInDialog(PrintedPdf()),
          WhenListed<LReportViewWindow>(kIdReportList,
                                        [](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportPreview)); }),
          When([] { return Modal<LPrintPreviewWindow>() && Modal<LPrintPreviewWindow>()->panel.pCurrentPage; },
               [] { PressKey(Modal<LPrintPreviewWindow>()->hWindow, Qt::Key_Escape); }),
          WhenListed<LReportViewWindow>(
              kIdReportList,
              [](LReportViewWindow* w) { PressKey(w->GetListView(kIdReportList), Qt::Key_S, Qt::ControlModifier); }),
          ChooseInFilePanel(savedPdf),
          WhenListed<LReportViewWindow>(kIdReportList,
                                        [](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportEmail)); }),
          WhenActive<LEmailAddressPrompt>([](LEmailAddressPrompt* d) {
            Type(d, kIdPromptInput, "ann@example.com");
            Click(Control(d, kCmdOK));
          }),
          AnswerNextBox("OK", &mailBox),
          WhenListed<LReportViewWindow>(
              kIdReportList, [](LReportViewWindow* w) { PressKey(w->GetListView(kIdReportList), Qt::Key_Escape); }),
          MainCommand(kCmdReportByPayee),
          WhenActive<LReportPeriodDialog>([](LReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }),
          When([] { return Modal<LReportViewWindow>() != nullptr; },
               [] { PressKey(Modal<LReportViewWindow>()->GetListView(kIdReportList), Qt::Key_Escape); }),
          MainCommand(kCmdReportAccountActivity),
          WhenActive<LAccountReportPeriodDialog>([](LAccountReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }),
          When([] { return Modal<LReportViewWindow>() != nullptr; },
               [] { PressKey(Modal<LReportViewWindow>()->GetListView(kIdReportList), Qt::Key_Escape); })});

  // 10. A budget by the New Budget wizard: Household 20.00 a month with the
  // warning; a payment of 30.00 then exceeds it.
  Append(
      &steps,
      {MainCommand(kCmdBudgets),
       When([] { return Modal<LBudgetsWindow>() && Modal<LBudgetsWindow>()->hWindow->isVisible(); },
            [] { Click(ToolButton(Modal<LBudgetsWindow>(), kCmdBudgetNew)); }),
       OnWizardPage<LBudgetNamePage>([](LWizard* wizard, LBudgetNamePage* page) {
         Type(page, kIdBudgetName, "Home");
         Click(Control(wizard, kCmdOK));
       }),
       OnWizardPage<LBudgetAccountsPage>([](LWizard* wizard, LBudgetAccountsPage*) { Click(Control(wizard, kCmdOK)); }),
       OnWizardPage<LBudgetIncomePage>([](LWizard* wizard, LBudgetIncomePage*) { Click(Control(wizard, kCmdOK)); }),
       OnWizardPage<LBudgetExpensesPage>([](LWizard* wizard, LBudgetExpensesPage* page) {
         const int row = page->FindListRow(kIdBudgetExpensesList, kBudgetColumnCategory, "Household", 0);
         ASSERT_GE(row, 0);
         if (!page->GetCheck(kIdBudgetOverBudgetWarning)) Click(Control(page, kIdBudgetOverBudgetWarning));
         // Finish with the amount's editor still open.
         TypeIntoListCell(page, kIdBudgetExpensesList, row, kBudgetColumnAmount, "20.00");
         Click(Control(wizard, kCmdWizardFinish));
       }),
       AnswerNextBox("OK"),
       When([] { return Modal<LBudgetsWindow>() && Modal<LBudgetsWindow>()->GetListRowCount(kIdBudgetList) > 0; },
            [] { Modal<LBudgetsWindow>()->hWindow->close(); })});
  Append(&steps, AddPayment("Shop 9", "Household", "30.00"));
  steps.push_back(AnswerNextBox("OK", &overBudget));

  // 11. The scheduled transactions and the securities windows, opened and
  // closed; a backup into a folder.
  Append(&steps, {MainCommand(kCmdScheduledTransactions),
                  When([] { return Modal<LScheduledTransactionsWindow>() != nullptr; },
                       [] { Modal<LScheduledTransactionsWindow>()->hWindow->close(); }),
                  MainCommand(kCmdSecurities),
                  When([] { return Modal<LSecuritiesWindow>() != nullptr; },
                       [] { Modal<LSecuritiesWindow>()->hWindow->close(); }),
                  MainCommand(kCmdBackUpData),
                  When([] { return dynamic_cast<LBackupOptionsDialog*>(ModalWindow()) != nullptr; },
                       [] { Click(Control(ModalWindow(), kCmdOK)); }),
                  AnswerNextBox("OK", &backupBox)});

  // 12. A password set in Settings, and the regional options: a new paper
  // size.
  Append(&steps, {MainCommand(kCmdSettings),
                  When([] { return Modal<LPropertySheet>() != nullptr; },
                       [] {
                         LPropertySheet* sheet = Modal<LPropertySheet>();
                         sheet->SelectPage(1);
                         Click(Control(sheet->GetSelectedPage(), kIdPasswordProtect));
                       }),
                  WhenActive<LPasswordDialog>([](LPasswordDialog* d) {
                    Type(d, kIdNewPassword, "Abcdef1");
                    Type(d, kIdConfirmPassword, "Abcdef1");
                    if (d->GetCheck(kIdSendTestEmail)) Click(Control(d, kIdSendTestEmail));
                    Click(Control(d, kCmdOK));
                  }),
                  When([] { return Modal<LPropertySheet>() != nullptr; },
                       [] {
                         LPropertySheet* sheet = Modal<LPropertySheet>();
                         sheet->SelectPage(0);
                         Choose(sheet->GetSelectedPage(), kIdPaperSize, "Legal");
                         Click(Control(sheet, kCmdOK));
                       })});

  // 13. Quit from the menu.
  steps.push_back(MainCommand(kCmdQuit));

  EXPECT_EQ(RunProgramSession(std::move(steps)), 0);
  EXPECT_EQ(g_pAppDelegate, nullptr);

  // The book, by hand: checking started at 1,000.00; payments 1..16 (136.00,
  // of which 16.00 voided), the split 100.00, the transfer 50.00, the
  // statement's -25.00, -12.34 and +100.00, the CSV's -30.00 and +5.00, the
  // over-budget payment 30.00; then the balancing entry of the statement.
  EXPECT_NE(passwordAdvice.find("strongly recommend you set up a password"), std::string::npos) << passwordAdvice;
  EXPECT_NE(voidQuestion.find("void the selected transactions"), std::string::npos) << voidQuestion;
  EXPECT_NE(overBudget.find("exceeds the monthly budgeted spending amount for category \"Household\""),
            std::string::npos)
      << overBudget;
  EXPECT_NE(mailBox.find("opened in your mail program"), std::string::npos) << mailBox;
  EXPECT_NE(ReadFileText(mailed).find("ann@example.com"), std::string::npos) << ReadFileText(mailed);
  EXPECT_EQ(Sql("SELECT AcctName, AcctStartingBal FROM Accounts WHERE Deleted = 0 ORDER BY ID;"),
            "Checking Account|100000\nSavings Account|0\nCredit Card|0\nWallet|5000");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions t JOIN Accounts a ON a.ID = t.Account "
                "WHERE a.AcctName = 'Checking Account' AND t.Deleted = 0;"),
            "25");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Void = 1;"), "1");
  EXPECT_EQ(Sql("SELECT Amount FROM SplitTransactions WHERE Deleted = 0 ORDER BY Amount;"), "-6000\n-4000");
  EXPECT_EQ(Sql("SELECT AcctCurrentBal FROM Accounts WHERE AcctName = 'Savings Account';"), "5000");
  EXPECT_EQ(Sql("SELECT LastReconciled = date('now', 'localtime') FROM Accounts WHERE AcctName = 'Checking Account';"),
            "1");
  const std::string checking = "(SELECT ID FROM Accounts WHERE AcctName = 'Checking Account')";
  EXPECT_EQ(Sql("SELECT SUM(Amount) FROM Transactions WHERE Deleted = 0 AND COALESCE(Void, 0) = 0 AND Account = " +
                checking + " AND COALESCE(Note, '') != 'Balancing entry for reconciliation';"),
            std::to_string(-12000 - 10000 - 5000 - 2500 - 1234 + 10000 - 3000 + 500 - 3000));
  // The statement's closing balance is what the reconciled rows and the
  // balancing entry come to.
  EXPECT_EQ(Sql("SELECT 100000 + SUM(Amount) FROM Transactions WHERE Deleted = 0 AND Reconciled = 1 AND Account = " +
                checking + ";"),
            "90000");
  EXPECT_EQ(Sql("SELECT AcctCurrentBal - 100000 = (SELECT SUM(Amount) FROM Transactions WHERE Deleted = 0 AND "
                "COALESCE(Void, 0) = 0 AND Account = " +
                checking + ") FROM Accounts WHERE ID = " + checking + ";"),
            "1");
  EXPECT_NE(reconcileQuestion.find("balancing entry"), std::string::npos) << reconcileQuestion;
  EXPECT_EQ(csvBox, "Import Succeeded|CSV file was imported successfully. 2 lines were imported.");
  // The statement's import says what it added.
  EXPECT_EQ(ofxBox, "Import Transactions|3 transactions were added to the account.");
  EXPECT_NE(backupBox.find("backed up successfully"), std::string::npos) << backupBox;
  EXPECT_EQ(Sql("SELECT BudgetName, OverBudgetWarning FROM Budgets WHERE Deleted = 0;"), "Home|1");
  EXPECT_EQ(Sql("SELECT PaperSize FROM Misc WHERE ID = 'Options';"), "2");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PayAccounts WHERE PayName = 'Landlord' AND Deleted = 0;"), "1");
  EXPECT_NE(PdfText(PrintedPdf()).find("Household"), std::string::npos);
  EXPECT_NE(PdfText(savedPdf).find("Household"), std::string::npos);
  EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok");
}

}  // namespace
}  // namespace pwtest

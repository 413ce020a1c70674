// The program's process-wide objects and the shell's services (LProgram.h).
#include "program/LProgram.h"

#include <cstdlib>
#include <string>

#include "app/online/LInstitutionDirectory.h"
#include "app/online/LOptionsPages.h"
#include "app/online/LPasswordDialogs.h"
#include "app/online/LTextPrompt.h"
#include "app/planning/LBudgets.h"
#include "app/planning/LInvestmentDialog.h"
#include "app/planning/LReconcileWindow.h"
#include "app/planning/LSchedulePosting.h"
#include "app/planning/LSecuritiesWindow.h"
#include "app/shell/LProgramEntry.h"
#include "app/shell/LShellServices.h"
#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LPayeesWindow.h"
#include "app/transactions/LSplitTransactionsWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "foundation/LLogFile.h"
#include "foundation/LThread.h"
#include "net/LEmailThreads.h"
#include "services/LCrashDetection.h"
#include "services/LUsageCounts.h"
#include "toolkit/views/LPrintPreviewKeys.h"

namespace {

void PostDueSchedules(LProfile* profile) {
  PostDueScheduledTransactions(profile);
  PostDueScheduledInvestments(profile);
}

// The record's key as its text; "0" for none (a new record).
std::string KeyText(int key) { return std::to_string(key); }

bool RunTransactionDialogWindow(const LShellWindowArgs& args) {
  LTransactionDialog dialog(args.pDocument, KeyText(args.nRecord).c_str(), args.nAccount, args.nPresetType, 0,
                            false);
  return dialog.Run(args.hParent);
}

bool RunSplitTransactionsWindow(const LShellWindowArgs& args) {
  LSplitTransactionsWindow window(args.pDocument, KeyText(args.nRecord).c_str());
  return window.Run(args.hParent);
}

bool RunInvestmentDialogWindow(const LShellWindowArgs& args) {
  return RunInvestmentDialog(args.pDocument, args.hParent, KeyText(args.nAccount).c_str(),
                             KeyText(args.nRecord).c_str());
}

// The list windows may change any record the main window shows.
bool RunPayeesWindow(const LShellWindowArgs& args) {
  LPayeesWindow(args.pDocument).Run(args.hParent);
  return true;
}

bool RunAddPayeeDialog(const LShellWindowArgs& args) { return LPayeeDialog(args.pDocument, "").Run(args.hParent); }

bool RunCategoriesWindow(const LShellWindowArgs& args) {
  LCategoriesWindow(args.pDocument).Run(args.hParent);
  return true;
}

bool RunAddCategoryDialog(const LShellWindowArgs& args) {
  return LCategoryDialog(args.pDocument, "").Run(args.hParent);
}

bool RunSecuritiesWindow(const LShellWindowArgs& args) {
  LSecuritiesWindow(args.pDocument).Run(args.hParent);
  return true;
}

// The start dialog on the selected account, then the reconcile window.
bool RunReconcileDialog(const LShellWindowArgs& args) {
  LReconcileDialog dialog(args.pDocument, KeyText(args.nAccount).c_str());
  dialog.Run(args.hParent);
  return dialog.bWindowRan;
}

}  // namespace

bool InitSharedGlobals() {
  static bool done = false;
  if (done) return true;
  done = true;
  // In this order; each teardown is registered right after its object, so
  // the exit handlers run them in reverse.
  // The paper-size table is constant (foundation/LPaperSizes.h): nothing to fill.
  g_pQuitSignal = new LSignalObject();
  std::atexit([] {
    delete g_pQuitSignal;
    g_pQuitSignal = nullptr;
  });
  FillPrintPreviewAccelerators();
  g_pLogFile = new LLogFile();
  std::atexit([] {
    delete g_pLogFile;
    g_pLogFile = nullptr;
  });
  InitRunLockFile(GetRunLockFile());
  std::atexit([] { RemoveRunLockFile(); });
  if (InstallCrashHandler()) std::atexit([] { UninstallCrashHandler(); });
  GetUsageCounts();
  // The two e-mail threads are built, never started.
  g_pErrorEmailThread = new LErrorEmailThread();
  std::atexit([] {
    delete g_pErrorEmailThread;
    g_pErrorEmailThread = nullptr;
  });
  g_pBackgroundEmailThread = new LBackgroundEmailThread();
  std::atexit([] {
    delete g_pBackgroundEmailThread;
    g_pBackgroundEmailThread = nullptr;
  });
  return true;
}

void InitProgramServices() {
  g_shellServices.registerThreadName = RegisterThreadName;
  g_shellServices.setThreadName = SetThreadName;
  g_shellServices.postDueSchedules = PostDueSchedules;
  // The entry windows of transactions and investments; a payment's save
  // warns of the budgets it exceeds.
  g_shellServices.runTransactionDialog = RunTransactionDialogWindow;
  g_shellServices.runSplitTransactionsWindow = RunSplitTransactionsWindow;
  g_shellServices.runInvestmentDialog = RunInvestmentDialogWindow;
  GetTransactionWindowServices().overBudget = FindExceededBudgets;
  // The account windows' online-banking services.
  g_shellServices.downloadInstitutions = DownloadInstitutionDirectory;
  // The one-line text prompt of Find.
  g_shellServices.runTextPrompt = RunTextPromptDialog;
  // The windows of payees, categories and securities.
  g_shellServices.runPayeesWindow = RunPayeesWindow;
  g_shellServices.runPayeeDialog = RunAddPayeeDialog;
  g_shellServices.runCategoriesWindow = RunCategoriesWindow;
  g_shellServices.runCategoryDialog = RunAddCategoryDialog;
  g_shellServices.runSecuritiesWindow = RunSecuritiesWindow;
  // The password over the data, the Settings sheet and Change Password.
  g_shellServices.runLogin = RunLoginDialog;
  g_shellServices.runSettingsSheet = RunSettingsSheet;
  g_shellServices.runChangePasswordDialog = RunChangePasswordDialog;
  // Reconciling the selected account with its statement.
  g_shellServices.runReconcileDialog = RunReconcileDialog;
  // The windows of the later subsystems, one entry each (LShellServices.h):
  // an entry set here opens its window from the main window's command.
}

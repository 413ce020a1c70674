// The program's process-wide objects and the shell's services (LProgram.h).
#include "app/shell/program/LProgram.h"

#include <cstdlib>

#include "app/online/LInstitutionDirectory.h"
#include "app/online/LTextPrompt.h"
#include "app/planning/LBudgets.h"
#include "app/planning/LInvestmentDialog.h"
#include "app/planning/LSchedulePosting.h"
#include "app/planning/LSecuritiesWindow.h"
#include "app/shell/LAccountServices.h"
#include "app/shell/LProgramEntry.h"
#include "app/shell/LShellServices.h"
#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LPayeesWindow.h"
#include "app/transactions/LSplitTransactionsWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "foundation/LLogFile.h"
#include "foundation/LThread.h"
#include "services/LCrashDetection.h"
#include "services/LUsageCounts.h"
#include "toolkit/views/LPrintPreviewKeys.h"

namespace {

// Transactions are posted before investments. The pair is wrapped so that one service slot,
// postDueSchedules, covers both kinds of schedule.
void PostDueSchedules(LProfile* profile) {
  PostDueScheduledTransactions(profile);
  PostDueScheduledInvestments(profile);
}

// The dialog lives on the stack for the length of Run, and its result goes straight back to the
// caller. Callers through this service cannot choose the last two constructor arguments, which are
// fixed here.
bool RunTransactionDialog(LProfile* profile, LNativeView parent, const char* key, int account, int type) {
  LTransactionDialog dialog(profile, key, account, type, 0, false);
  return dialog.Run(parent);
}

bool RunSplitTransactions(LProfile* profile, LNativeView parent, const char* key) {
  LSplitTransactionsWindow window(profile, key);
  return window.Run(parent);
}

// The temporary window lives until the end of the full expression, so it outlasts the whole Run
// call.
void RunPayeesWindow(LProfile* profile, LNativeView parent) { LPayeesWindow(profile).Run(parent); }

bool RunAddPayeeDialog(LProfile* profile, LNativeView parent) { return LPayeeDialog(profile, "").Run(parent); }

void RunCategoriesWindow(LProfile* profile, LNativeView parent) { LCategoriesWindow(profile).Run(parent); }

bool RunAddCategoryDialog(LProfile* profile, LNativeView parent) { return LCategoryDialog(profile, "").Run(parent); }

void RunSecuritiesWindow(LProfile* profile, LNativeView parent) { LSecuritiesWindow(profile).Run(parent); }

}  // namespace

bool InitSharedGlobals() {
  static bool done = false;
  if (done) return true;
  // Set before the work, so a second or nested call returns at once and no exit handler is
  // registered twice. A handler run twice would repeat its teardown.
  done = true;
  // In this order; each teardown is registered right after its object, so
  // the exit handlers run them in reverse.
  // The paper-size table is constant (foundation/LPaperSizes.h): nothing to fill.
  g_pQuitSignal = new LSignalObject();
  // std::atexit takes a plain function without captures, so each handler reaches its object
  // through the global. Clearing the pointer after the delete leaves null, not a dangling address,
  // for handlers that run later.
  std::atexit([] {
    delete g_pQuitSignal;
    g_pQuitSignal = nullptr;
  });
  FillPrintPreviewAccelerators();
  // Created after the quit signal, so its handler runs first and the signal still exists while the
  // log file is destroyed.
  g_pLogFile = new LLogFile();
  std::atexit([] {
    delete g_pLogFile;
    g_pLogFile = nullptr;
  });
  GetRunLockFile();
  // Runs only on a normal exit. A process that aborts or is killed skips its exit handlers and
  // does not get here.
  std::atexit([] { RemoveRunLockFile(); });
  // The uninstall is registered only when the install succeeded. A failed install does not stop
  // the start: the function still returns true.
  if (InstallCrashHandler()) std::atexit([] { UninstallCrashHandler(); });
  GetUsageCounts();
  return true;
}

// Fills the tables of functions through which the shell reaches these windows, so it must run
// before the first use of a service. It only assigns, so a repeated call stores the same values.
void InitProgramServices() {
  g_shellServices.registerThreadName = RegisterThreadName;
  g_shellServices.setThreadName = SetThreadName;
  g_shellServices.postDueSchedules = PostDueSchedules;
  // The entry windows of transactions and investments; a payment's save
  // warns of the budgets it exceeds.
  g_shellServices.runTransactionDialog = RunTransactionDialog;
  g_shellServices.runSplitTransactions = RunSplitTransactions;
  g_shellServices.runInvestmentDialog = RunInvestmentDialog;
  GetTransactionWindowServices().overBudget = FindExceededBudgets;
  // The account windows' online-banking services.
  GetAccountServices().downloadInstitutions = DownloadInstitutionDirectory;
  // The one-line text prompt of Find.
  g_shellServices.runTextPrompt = RunTextPromptDialog;
  // The windows of payees, categories and securities.
  g_shellServices.runPayeesWindow = RunPayeesWindow;
  g_shellServices.runAddPayeeDialog = RunAddPayeeDialog;
  g_shellServices.runCategoriesWindow = RunCategoriesWindow;
  g_shellServices.runAddCategoryDialog = RunAddCategoryDialog;
  g_shellServices.runSecuritiesWindow = RunSecuritiesWindow;
  // Adapts the signature: RunTextPromptDialog takes two more arguments between the label and the
  // OK title, passed as null here.
  GetAccountServices().runTextPrompt = [](char buffer[kShortTextSize], const char* title, LNativeView parentView,
                                          const char* label, const char* okTitle) {
    return RunTextPromptDialog(buffer, title, parentView, label, nullptr, nullptr, okTitle);
  };
}

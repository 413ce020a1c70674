// The program's process-wide objects and the application's services
// (LProgram.h).
#include "program/LProgram.h"

#include <cstdlib>
#include <string>

#include "app/planning/LBudgets.h"
#include "app/reports/LReportCommands.h"
#include "app/shell/LProductCommands.h"
#include "app/shell/MainDialog.h"
#include "app/kit/LAppServices.h"
#include "foundation/LLogFile.h"
#include "foundation/LThread.h"
#include "net/LEmailThreads.h"
#include "services/LCrashDetection.h"
#include "services/LHelpTopics.h"
#include "services/LServiceWindows.h"
#include "services/LUsageCounts.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/views/LPrintPreviewKeys.h"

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
  // The services' questions and progress show in windows from the start
  // (the installation's messages come before the main window).
  InstallServiceWindows();
  // The toolkit reads what it asks of the product from the one table: the
  // dialogs' help topics and the about box's link to the program's page.
  UseMainWindowServices(g_appServices);
  g_appServices.openHelpTopic = [](const char* topic) { OpenHelpTopic(topic); };
  g_appServices.getProgramPage = MakeProductPageURL;
  // A payment's save warns of the budgets it exceeds; the budgets window's
  // View Report opens the budget report of the chosen budget.
  g_appServices.overBudget = FindExceededBudgets;
  g_appServices.viewBudgetReport = RunBudgetReportOfBudget;
  // Every entry of the table is set here (PursewellMain checks it before
  // anything runs, FindMissingAppServices).
}

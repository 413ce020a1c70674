// The program's process-wide objects and the shell's services (LProgram.h).
#include "program/LProgram.h"

#include <cstdlib>

#include "app/online/LInstitutionDirectory.h"
#include "app/online/LTextPrompt.h"
#include "app/planning/LSchedulePosting.h"
#include "app/shell/LProgramEntry.h"
#include "app/shell/LShellServices.h"
#include "foundation/LLogFile.h"
#include "foundation/LThread.h"
#include "services/LCrashDetection.h"
#include "services/LUsageCounts.h"
#include "toolkit/views/LPrintPreviewKeys.h"

namespace {

void PostDueSchedules(LProfile* profile) {
  PostDueScheduledTransactions(profile);
  PostDueScheduledInvestments(profile);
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
  GetRunLockFile();
  std::atexit([] { RemoveRunLockFile(); });
  if (InstallCrashHandler()) std::atexit([] { UninstallCrashHandler(); });
  GetUsageCounts();
  return true;
}

void InitProgramServices() {
  g_shellServices.registerThreadName = RegisterThreadName;
  g_shellServices.setThreadName = SetThreadName;
  g_shellServices.postDueSchedules = PostDueSchedules;
  // The account windows' online-banking services.
  g_shellServices.downloadInstitutions = DownloadInstitutionDirectory;
  // The one-line text prompt of Find.
  g_shellServices.runTextPrompt = RunTextPromptDialog;
  // The windows of the later subsystems, one entry each (LShellServices.h):
  // an entry set here opens its window from the main window's command.
}

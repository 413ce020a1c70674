// The application delegate (LAppDelegate.h).
#include "app/shell/LAppDelegate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/shell/LBackupDialog.h"
#include "app/shell/LProgramEntry.h"
#include "app/shell/LShellServices.h"
#include "app/shell/MainDialog.h"
#include "datastore/LAppTables.h"
#include "datastore/LBackup.h"
#include "datastore/LInstall.h"
#include "datastore/LPasswordStore.h"
#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LStartupGate.h"

LAppDelegate* g_pAppDelegate = nullptr;

namespace {

constexpr const char* kTemplateName = "pursewell-0.vdb";
constexpr const char* kStartFailedHeading = "Pursewell cannot start";

LString* gInstallProblem = nullptr;  // where the install's message goes while it runs

void NoteInstallMessage(const LInstallMessage& message) {
  if (gInstallProblem && gInstallProblem->IsEmpty()) gInstallProblem->Assign(message.szText);
}

// A flag preference: set when not empty and not beginning with "0".
bool IsFlagSet(const char* section, const char* key) {
  char value[kShortTextSize];
  GetCurrentUserProfileString(section, key, "", value);
  return value[0] && value[0] != '0';
}

// The refusal of a data file its owner may not write to (the program
// writes to it at every start and every change), into out; false when the
// file is missing or writable.
bool FindReadOnlyDataFile(LString& out) {
  char path[kShortTextSize];
  GetUserDatabasePath(path);
  struct stat st {};
  // The owner's write permission counts even where access() would let the
  // superuser write.
  if (::stat(path, &st) != 0 || ((st.st_mode & S_IWUSR) != 0 && ::access(path, W_OK) == 0)) return false;
  out.Assign("Pursewell cannot write to its data file ");
  out.Append(path);
  out.Append(": the file's permissions allow reading only. It was left as it is.\n\nTo go on working with it, "
             "allow yourself to write to it (for example with chmod u+w on that file) and start Pursewell again.");
  return true;
}

void ShowStartFailure(const char* text) {
  LMessageBox box(nullptr, text, kStartFailedHeading);
  box.style = kAlertStyleCritical;
  box.Show();
}

// Where the damaged data file is kept: "<name>.damaged-<date>-<time>" in
// the folder above the data folder, which a restore replaces whole.
void DamagedCopyPath(char out[kShortTextSize], const char* path) {
  char stamp[32], folder[kShortTextSize], above[kShortTextSize];
  const time_t now = ::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  PathGetFolder(folder, path);
  PathGetFolder(above, folder);
  SNPrintf(out, kShortTextSize, "%s/%s.damaged-%s", above, PathLastComponent(path), stamp);
}

// The user's data file cannot be read: says so and offers the way on, a
// backup restored (as Restore Data does) or a new data file, the damaged
// one kept aside either way. True when the data file was replaced or
// restored (the start is tried again); false to quit, the file as it was.
bool OfferWayPastDamagedDataFile(const char* path) {
  char aside[kShortTextSize];
  DamagedCopyPath(aside, path);
  const LString text = StringPrintf(
      "The data file %s is damaged: Pursewell cannot read it. It was left as it is.\n\nYou can restore one of "
      "Pursewell's backups, as Tools > Restore Data does, or start a new data file. Either way the damaged file "
      "is kept as %s.",
      path, aside);
  LMessageBox box(nullptr, text.c_str(), kStartFailedHeading);
  box.style = kAlertStyleCritical;
  CopyStringBounded(box.button1, "Quit", sizeof box.button1);
  CopyStringBounded(box.button2, "Restore a Backup...", sizeof box.button2);
  CopyStringBounded(box.button3, "Start a New Data File", sizeof box.button3);
  const int choice = box.Show();
  if (choice == 2) {
    if (!CopyFileSafely(path, aside)) {
      ShowStartFailure("The damaged data file could not be kept aside; nothing was restored.");
      return false;
    }
    char start[kShortTextSize];
    GetBackupDestinationFolder(start);
    RestoreFromBackup(nullptr, start, CheckBackupFolder);
    return true;
  }
  if (choice == 3) {
    if (std::rename(path, aside) != 0) {
      ShowStartFailure("The damaged data file could not be put aside; no new data file was started.");
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace

bool InstallUserDataFile(LString* problem) {
  char resources[kShortTextSize], bundled[kShortTextSize], userPath[kShortTextSize], folder[kShortTextSize],
      placed[kShortTextSize];
  GetResourcesFolder(resources, sizeof resources);
  PathJoin(bundled, resources, kTemplateName);
  GetSharedDataFolder(folder);  // made when missing
  GetUserDatabasePath(userPath);
  PathJoin(placed, folder, kTemplateName);
  // The data store takes the template from beside the user's file; a copy
  // that fails leaves the install to report the missing template.
  if (FileExists(bundled)) CopyFileSafely(bundled, placed);
  LString message;
  gInstallProblem = &message;
  SetInstallMessageHandler(NoteInstallMessage);
  InstallOrUpgradeDataFile();
  SetInstallMessageHandler(nullptr);
  gInstallProblem = nullptr;
  if (problem) problem->Assign(message.c_str());
  return message.IsEmpty();
}

bool IsDataFilePasswordProtected(LDataStore* store) {
  return store && store->hDb && HasStoredPassword(store);
}

LAppDelegate::LAppDelegate() { g_pAppDelegate = this; }

LAppDelegate::~LAppDelegate() {
  delete pMainDialog;
  if (g_pAppDelegate == this) g_pAppDelegate = nullptr;
}

void LAppDelegate::ApplicationWillFinishLaunching() {
  // A data file its owner made read-only is neither changed nor opened (the
  // installation check below writes to it too).
  LString problem;
  if (FindReadOnlyDataFile(problem)) {
    ShowStartFailure(problem.c_str());
    TerminateApplication();
    return;
  }
  // A first start or an upgrade records the installation; a per-user
  // install starts the installed copy instead of this one.
  if (g_shellServices.checkInstallation && !g_shellServices.checkInstallation(InstallerLaunchFlag)) {
    TerminateApplication();
    return;
  }
  // A data file protected by a password is upgraded and opened like any
  // other: the main window asks for the password before it shows any data.
  bool installed = InstallUserDataFile(&problem);
  // A damaged data file is left alone unless the user chooses a backup or a
  // new file; then the start goes on with that.
  char userPath[kShortTextSize];
  GetUserDatabasePath(userPath);
  while (!installed && IsDataFileDamaged(userPath)) {
    if (!OfferWayPastDamagedDataFile(userPath)) {
      TerminateApplication();
      return;
    }
    problem.Assign("");
    installed = InstallUserDataFile(&problem);
  }
  pMainDialog = new MainDialog();
  const char* refusal = nullptr;
  LString text;
  if (!pMainDialog->IsDataFileOpen()) {
    text.Assign(pMainDialog->profile.szOpenError[0] ? pMainDialog->profile.szOpenError
                                                    : "The data file could not be opened.");
    if (!installed) {
      text.Append("\n\n");
      text.Append(problem.c_str());
    }
    refusal = text.c_str();
  }
  if (refusal) {
    delete pMainDialog;
    pMainDialog = nullptr;
    ShowStartFailure(refusal);
    TerminateApplication();
    return;
  }
  if (!installed) ShowStartFailure(problem.c_str());
}

void LAppDelegate::ApplicationDidFinishLaunching() {
  if (!pMainDialog) return;
  if (!RunStartupGate(pMainDialog)) {
    TerminateApplication();
    return;
  }
  pMainDialog->CreateAndShow();
  pMainDialog->Show(true);
}

void LAppDelegate::ApplicationWillHide() {
  if (pMainDialog) pMainDialog->HideBubbleTip(&pMainDialog->bubbleTip);
}

void LAppDelegate::ApplicationWillUnhide() {}

bool LAppDelegate::ApplicationShouldTerminateAfterLastWindowClosed() {
  if (!pMainDialog || !pMainDialog->hView) return true;
  return pMainDialog->bDestroying;
}

void LAppDelegate::MainWindowClosed() {
  if (ApplicationShouldTerminateAfterLastWindowClosed()) TerminateApplication();
}

void LAppDelegate::ApplicationWillTerminate() {
  // There is no Dock to add the program to; the request is answered.
  if (IsFlagSet("Settings", "ContinueInstallAtExit")) SetProfileString("Settings", "ContinueInstallAtExit", "0");
  if (pMainDialog) {
    if (pMainDialog->hView) pMainDialog->Destroy();
    delete pMainDialog;
    pMainDialog = nullptr;
  }
  // The user turned launch at login off: the autostart entry goes.
  if (IsFlagSet("Settings", "DisableLaunchAtLogin")) {
    RemoveLaunchAtLoginAgent();
    DeleteProfileValue(kPreferenceCurrentUser, "Settings", "DisableLaunchAtLogin");
    DeleteProfileValue(kPreferenceCurrentUser, "Settings", "__DisableLaunchAtLogin");
  }
}

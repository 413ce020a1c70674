// The application delegate (LAppDelegate.h).
#include "app/shell/LAppDelegate.h"

#include <cstring>

#include "app/shell/LProgramEntry.h"
#include "app/shell/LShellServices.h"
#include "app/shell/MainDialog.h"
#include "datastore/LAppTables.h"
#include "datastore/LInstall.h"
#include "datastore/LPasswordStore.h"
#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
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

void ShowStartFailure(const char* text) {
  LMessageBox box(nullptr, text, kStartFailedHeading);
  box.style = kAlertStyleCritical;
  box.Show();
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
  // A first start or an upgrade records the installation; a per-user
  // install starts the installed copy instead of this one.
  if (g_shellServices.checkInstallation && !g_shellServices.checkInstallation(InstallerLaunchFlag)) {
    TerminateApplication();
    return;
  }
  // A data file protected by a password is upgraded and opened like any
  // other: the main window asks for the password before it shows any data.
  LString problem;
  bool installed = InstallUserDataFile(&problem);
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

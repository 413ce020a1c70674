// The application delegate (LAppDelegate.h).
#include "app/shell/LAppDelegate.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/shell/LBackupDialog.h"
#include "app/shell/MainDialog.h"
#include "datastore/LBackup.h"
#include "datastore/LInstall.h"
#include "datastore/LPasswordStore.h"
#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformMainLoop.h"
#include "services/LInstallation.h"
#include "toolkit/LMessageBox.h"
#include "services/LStartupGate.h"

LAppDelegate* g_pAppDelegate = nullptr;
bool InstallerLaunchFlag = false;

namespace {

constexpr const char* kStartFailedHeading = "Pursewell cannot start";
constexpr const char* kDamagedHeading = "Data File Damaged";
// How often the start looks whether the book's check has answered.
constexpr double kCheckWatchSeconds = 0.01;
// How long a second start waits for the running copy's answer.
constexpr int kSecondStartAnswerMs = 10000;
// The request of a second start: come forward, as the desktop's reopen does.
constexpr const char* kReopenRequest = "reopen";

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

// The refusal of a data file the program cannot write.
void ShowReadOnlyDataFile() {
  char path[kPathSize];
  GetUserDatabasePath(path);
  LString text;
  AppendFormat(text,
               "Pursewell cannot write the data file \"%s\": the file or its folder is read-only. Pursewell has "
               "left it as it is and does not open it, since none of your changes could be kept.\n\nTo use "
               "this data file, give yourself permission to write it and its folder (for example: chmod u+w "
               "\"%s\"), then start Pursewell again.",
               path, path);
  ShowStartFailure(text.c_str());
}

// The refusal of a data folder whose path is too long for its data files.
void ShowDataFolderTooDeep(const std::string& folder) {
  LString text;
  AppendFormat(text,
               "Pursewell cannot keep its data in the folder \"%s\": its path is %zu bytes long, and the data "
               "files in it could not be opened by their whole names (at most %zu bytes each). Pursewell has "
               "changed nothing there.\n\nTo use Pursewell, move its data folder to a shorter path (for "
               "example by setting XDG_DATA_HOME to a shorter folder), then start Pursewell again.",
               folder.c_str(), folder.size(), kDataFilePathMax);
  ShowStartFailure(text.c_str());
}

// The way forward from a damaged data file (reason: what SQLite found): a
// backup restored as Tools > Restore Data does, or a new data file; either
// way the damaged file is kept aside. False when the user chose to quit.
bool OfferWayForwardFromDamagedDataFile(const char* reason) {
  char path[kPathSize], aside[kPathSize];
  GetUserDatabasePath(path);
  if (!MakeDamagedDataFilePath(aside, path, std::time(nullptr))) aside[0] = '\0';
  LString text;
  AppendFormat(text,
               "The data file \"%s\" is damaged (%s), so Pursewell cannot open it. Pursewell has left it as it "
               "is.\n\nYou can restore one of your backups of Pursewell's data, or start a new data file. Either "
               "way the damaged file is kept as \"%s\".",
               path, reason, aside);
  LMessageBox box(nullptr, text.c_str(), kDamagedHeading);
  box.style = kAlertStyleCritical;
  CopyStringBounded(box.button1, "Restore a Backup...", sizeof box.button1);
  CopyStringBounded(box.button2, "Start a New Data File", sizeof box.button2);
  CopyStringBounded(box.button3, "Quit", sizeof box.button3);
  // Escape and the close box quit: the damaged file stays as it is.
  box.cancelButton = 3;
  const int choice = box.Show();
  if (IsApplicationTerminating()) return false;
  if (choice == 1) {
    // The damaged file gets its second name first: a restore replaces the
    // folder it is in.
    if (!aside[0] || !SetDataFileAside(path, aside, true)) {
      ShowMessageOk(nullptr, "The damaged data file could not be kept aside, so nothing was restored.",
                    kDamagedHeading);
      return true;
    }
    char start[kShortTextSize];
    GetBackupDestinationFolder(start);
    RestoreFromBackup(nullptr, start, CheckBackupFolder);
    // Not restored: the file is where it was, and its second name goes.
    if (CheckDataFile(path) == kDataFileDamaged) ::unlink(aside);
    return true;
  }
  if (choice == 2) {
    if (!aside[0] || !SetDataFileAside(path, aside, false))
      ShowMessageOk(nullptr, "The damaged data file could not be moved aside, so no new data file was started.",
                    kDamagedHeading);
    return true;
  }
  return false;
}

// Whether the user data file is there (the install then checks it, and
// makes no new one).
bool UserDataFileExists() {
  char path[kPathSize];
  GetUserDatabasePath(path);
  return *path && FileExists(path);
}

// What restores, backup checks and copies killed before their end left
// beside the book and in its folder goes once the book is known whole:
// never beside a book the install has just made, which the holding folder
// of a restore may be the only data for.
void RemoveLeftoversOfKilledRestores() {
  char shared[kPathSize];
  GetSharedDataFolder(shared);
  RemoveRestoreLeftovers(shared);
}

}  // namespace

namespace {

// The first 32 hexadecimal digits of the SHA-256 of the data file's path.
void DataFilePathDigest(char out[33]) {
  char path[kPathSize], digest[65];
  GetUserDatabasePath(path);
  LSHA256 context;
  context.Init();
  SHA256Hex(&context, path, std::strlen(path), digest);
  std::snprintf(out, 33, "%.32s", digest);
}

}  // namespace

void MakeInstanceChannelName(char out[kShortTextSize]) {
  char digest[33];
  DataFilePathDigest(digest);
  std::snprintf(out, kShortTextSize, "com.qxvsoftware.pursewell-%u-%s", static_cast<unsigned>(::getuid()), digest);
}

void MakeInstanceLockPath(char out[kPathSize]) {
  char folder[kPathSize], digest[33], name[kShortTextSize];
  GetAppDataFolder(folder);
  DataFilePathDigest(digest);
  SNPrintf(name, sizeof name, "running-%s.lock", digest);
  // A path that cannot be held whole is none: the lock is never taken on a
  // cut name.
  if (!*folder || !PathJoinWhole(out, kPathSize, folder, name)) out[0] = '\0';
}

bool IsDataFilePasswordProtected(LDataStore* store) { return store && store->hDb && HasStoredPassword(store); }

LAppDelegate::LAppDelegate() { g_pAppDelegate = this; }

LAppDelegate::~LAppDelegate() {
  delete pMainDialog;
  if (g_pAppDelegate == this) g_pAppDelegate = nullptr;
}

void LAppDelegate::ApplicationWillFinishLaunching() {
  // A data folder whose files cannot be named whole: nothing is touched.
  std::string dataFolder;
  if (!IsDataFolderUsable(&dataFolder)) {
    ShowDataFolderTooDeep(dataFolder);
    TerminateApplication();
    return;
  }
  // A first start or an upgrade records the installation; a per-user
  // install starts the installed copy instead of this one.
  if (!CheckInstallation(InstallerLaunchFlag)) {
    TerminateApplication();
    return;
  }
  // One copy of the program per book.
  if (HandOverToRunningCopy()) {
    TerminateApplication();
    return;
  }
  // While the check of the whole book still runs, a book that needs no
  // upgrade is opened at once and the window shows; its writes wait for
  // the check (OpenBeforeDataFileCheck), and the install's data steps run
  // once it has answered (OnDataFileChecked).
  PlaceTemplateBesideDataFile();
  if (OpenBeforeDataFileCheck()) {
    pMainDialog = new MainDialog();
    if (pMainDialog->IsDataFileOpen()) {
      pMainDialog->HoldStartWrites();
      return;
    }
    // Not opened: the start goes the usual way, after the check.
    delete pMainDialog;
    pMainDialog = nullptr;
    SetWriteHold(nullptr, nullptr);
  }
  InstallAndOpenBook();
}

void LAppDelegate::InstallAndOpenBook() {
  // A data file protected by a password is upgraded and opened like any
  // other: the main window asks for the password before it shows any data,
  // and nothing writes it before the login (the month cache's rebuild and
  // the due schedules wait for it).
  LString problem;
  LInstallResult result = kInstallDone;
  bool hadBook = UserDataFileExists();
  bool installed = InstallUserDataFile(&problem, &result);
  while (result == kInstallDamaged) {
    if (!OfferWayForwardFromDamagedDataFile(problem.c_str())) {
      TerminateApplication();
      return;
    }
    hadBook = UserDataFileExists();
    installed = InstallUserDataFile(&problem, &result);
  }
  if (result == kInstallReadOnly) {
    ShowReadOnlyDataFile();
    TerminateApplication();
    return;
  }
  // A book with code the program does not make is never opened: the
  // message names it.
  if (result == kInstallRefused) {
    ShowStartFailure(problem.c_str());
    TerminateApplication();
    return;
  }
  if (result == kInstallDone && hadBook) RemoveLeftoversOfKilledRestores();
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

void LAppDelegate::OnDataFileChecked() {
  RemoveEventLoopTimer(pCheckTimer);
  pCheckTimer = nullptr;
  // Connections opened from now on are not held; those opened before ask
  // the check's finding.
  SetWriteHold(nullptr, nullptr);
  LString problem;
  LInstallResult result = kInstallDone;
  const bool installed = InstallUserDataFile(&problem, &result);
  if (result == kInstallDone) RemoveLeftoversOfKilledRestores();
  if (result == kInstallDone || result == kInstallFailed) {
    if (!installed) ShowStartFailure(problem.c_str());
    pMainDialog->RunHeldStartWrites();
    return;
  }
  // A damaged or read-only book: the window goes (its writes were never
  // let through) and the start takes its usual way from the book's
  // message on; the window of the book that comes of it shows instead.
  MainDialog* shown = pMainDialog;
  shown->Show(false);
  pMainDialog = nullptr;
  if (shown->hView) shown->Destroy();
  delete shown;
  InstallAndOpenBook();
  if (pMainDialog) ShowMainWindow();
}

bool LAppDelegate::HandOverToRunningCopy() {
  char name[kShortTextSize], lockPath[kPathSize];
  MakeInstanceChannelName(name);
  MakeInstanceLockPath(lockPath);
  if (instance.Listen(name, lockPath) != kInstanceRunning) {
    // The first copy (or one that cannot tell): later starts reach it here.
    instance.Watch([this](const std::string& request) {
      if (request == kReopenRequest) OnSecondStart();
    });
    return false;
  }
  if (!PlatformSendInstanceRequest(name, kReopenRequest, kSecondStartAnswerMs))
    ShowStartFailure("Pursewell is already running on this data file, but it does not answer.");
  return true;
}

void LAppDelegate::OnSecondStart() {
  if (pMainDialog && pMainDialog->hView) {
    pMainDialog->HandleAppleEvent(kEventReopen, 0);
    return;
  }
  // Still launching: its window of the moment comes forward.
  BringApplicationToFront();
}

void LAppDelegate::ApplicationDidFinishLaunching() {
  if (!pMainDialog) return;
  if (!RunStartupGate(pMainDialog)) {
    TerminateApplication();
    return;
  }
  ShowMainWindow();
  if (pMainDialog && pMainDialog->StartWritesHeld()) {
    // The check is watched from the event loop: the window answers the
    // user meanwhile.
    auto watch = [](EventLoopTimerRef, void* self) {
      if (IsDataFileCheckAnswered()) static_cast<LAppDelegate*>(self)->OnDataFileChecked();
    };
    pCheckTimer = InstallEventLoopTimer(kCheckWatchSeconds, kCheckWatchSeconds, watch, this);
  }
}

void LAppDelegate::ShowMainWindow() {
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

void LAppDelegate::ApplicationQuitRequested() {
  // Tried at once and then every tenth of a second until the program ends:
  // the main window may not take a close yet (still being built), and each
  // modal window that comes up meanwhile is cancelled in turn.
  auto pursue = [](EventLoopTimerRef, void* self) { static_cast<LAppDelegate*>(self)->PursueQuitRequest(); };
  if (!pQuitTimer) pQuitTimer = InstallEventLoopTimer(0.1, 0.1, pursue, this);
  PursueQuitRequest();
}

void LAppDelegate::PursueQuitRequest() {
  if (IsApplicationTerminating()) return;
  if (!pMainDialog || !pMainDialog->hView) {
    // Not shown yet (or gone): nothing to close, the application ends.
    TerminateApplication();
    return;
  }
  // As at the end of the desktop session, without its prompts: a modal
  // window over the main window is cancelled and the close tried again.
  if (!pMainDialog->IsLive()) return;
  pMainDialog->bSkipClosingPrompts = true;
  pMainDialog->Close();
}

void LAppDelegate::ApplicationWillTerminate() {
  RemoveEventLoopTimer(pQuitTimer);
  pQuitTimer = nullptr;
  RemoveEventLoopTimer(pCheckTimer);
  pCheckTimer = nullptr;
  instance.Close();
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

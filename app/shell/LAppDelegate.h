// The application delegate: owns the one main window object for the life of
// the process. Before launching ends it hands a second start over to the
// copy of the program already running on the same book (which brings its
// window forward) and ends; otherwise it installs or upgrades the user's
// data file from the template, then builds the main window object, which
// opens the data file; once launching is over it shows the window; at the
// end it deletes it. While the check of the whole data file (started with
// the process) still runs, a data file that needs no upgrade is opened and
// its window shown at once: every write to it waits for the check, and the
// install's data steps run when the check found it sound; a data file found
// damaged then takes its window away and gets the message below. A data file that cannot be opened, or one protected by
// a password, ends the program with a message before any window shows; a
// damaged one is left as it is while the user chooses the way forward (a
// backup restored, or a new data file with the damaged one kept aside); a
// read-only one is refused with a message. A request of the system to end
// (SIGTERM, SIGHUP) is a quit of the main window without its closing
// prompts.
#pragma once
#include "datastore/LInstall.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LString.h"
#include "platform/PlatformInstance.h"
#include "toolkit/frame/LApplication.h"

class MainDialog;
struct LEventLoopTimer;

class LAppDelegate : public LApplicationDelegate {
 public:
  LAppDelegate();
  ~LAppDelegate() override;
  LAppDelegate(const LAppDelegate&) = delete;
  LAppDelegate& operator=(const LAppDelegate&) = delete;

  void ApplicationWillFinishLaunching() override;
  void ApplicationDidFinishLaunching() override;
  void ApplicationWillHide() override;
  void ApplicationWillUnhide() override;
  bool ApplicationShouldTerminateAfterLastWindowClosed() override;
  void ApplicationWillTerminate() override;
  void ApplicationQuitRequested() override;

  // The main window closed: the program ends when the delegate agrees.
  void MainWindowClosed();

  MainDialog* pMainDialog = nullptr;  // null before launching, after a refused start and after the end
  PlatformInstanceChannel instance;   // where a second start on the same book reaches this copy
  // Pursues a quit the system asked for (SIGTERM, SIGHUP) until the program
  // ends; null while none was asked for.
  LEventLoopTimer* pQuitTimer = nullptr;
  // Watches the check of the book that the window was opened before (its
  // writes held); null when none is watched.
  LEventLoopTimer* pCheckTimer = nullptr;

 private:
  // A second start: true when the copy running on this book took the
  // request to come forward (this start then ends).
  bool HandOverToRunningCopy();
  // The running copy's side: a later start asked it to come forward.
  void OnSecondStart();
  // One try of the quit the system asked for.
  void PursueQuitRequest();
  // The installation step, with the way forward from a damaged book, and
  // the main window object built on the book; the program ends when that
  // failed or the user chose to quit.
  void InstallAndOpenBook();
  // Creates and shows the main window.
  void ShowMainWindow();
  // The check of the book opened before it answered: the install's data
  // steps and the window's held writes run, or, for a damaged book, the
  // window goes and the book's message shows.
  void OnDataFileChecked();
};

// The delegate of the running application; null when none runs.
extern LAppDelegate* g_pAppDelegate;
// Set by the "-installer" switch before the delegate is built; read by the
// installation step before the main window.
extern bool InstallerLaunchFlag;

// The installation step: the template from the installed tree is put beside
// the user's data file and the data store installs or upgrades the user's
// file from it. False (and the message in *problem) when it failed; *result
// (when given) tells a damaged data file (SQLite's words in *problem), a
// read-only one and one with triggers or views (the message naming them in
// *problem), which are left as they are.
bool InstallUserDataFile(LString* problem, LInstallResult* result = nullptr);
// The name under which the copy running on the user's data file listens
// for a later start: the program, the user and the data file's path.
void MakeInstanceChannelName(char out[kShortTextSize]);
// The file in the user's private data folder whose lock the copy running
// on the user's data file holds: the data file's path decides its name.
void MakeInstanceLockPath(char out[kPathSize]);
// True when the open data file is protected by a password.
bool IsDataFilePasswordProtected(LDataStore* store);

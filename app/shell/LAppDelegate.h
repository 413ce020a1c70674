// The application delegate: owns the one main window object for the life of
// the process. Before launching ends it installs or upgrades the user's data
// file from the template, then builds the main window object, which opens
// the data file; once launching is over it shows the window; at the end it
// deletes it. A data file that cannot be opened, or one protected by a
// password, ends the program with a message before any window shows.
#pragma once
#include "datastore/LSQLDatabase.h"
#include "foundation/LString.h"
#include "toolkit/frame/LApplication.h"

class MainDialog;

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

  // The main window closed: the program ends when the delegate agrees.
  void MainWindowClosed();

  MainDialog* pMainDialog = nullptr;  // null before launching, after a refused start and after the end
};

// The delegate of the running application; null when none runs.
extern LAppDelegate* g_pAppDelegate;

// The installation step: the template from the installed tree is put beside
// the user's data file and the data store installs or upgrades the user's
// file from it. False (and the message in *problem) when it failed.
bool InstallUserDataFile(LString* problem);
// True when the open data file is protected by a password.
bool IsDataFilePasswordProtected(LDataStore* store);

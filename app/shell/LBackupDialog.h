// The windows of backup and restore: the Back Up Data dialog (a network
// folder or a removable drive as the destination, kept in the "Backup"
// preferences), the progress dialogs of the folder copies, and the restore
// routine with its questions and messages. The copying itself is the data
// store's (datastore/LBackup.h).
#pragma once

#include "foundation/LString.h"
#include "toolkit/LDialog.h"
#include "toolkit/LProgressDialog.h"

// Control ids of the Back Up Data dialog.
constexpr int kIdBackupGroup = 102;
constexpr int kIdBackupToNetwork = 103;
constexpr int kIdBackupNetworkFolder = 105;
constexpr int kIdBackupSelectFolder = 106;
constexpr int kIdBackupToDrive = 108;
constexpr int kIdBackupDrive = 110;
constexpr int kIdBackupSelectDrive = 111;
constexpr int kIdBackupSeparator = 9501;

// The destination kinds, as stored in Backup/Option.
constexpr int kBackupToNetworkFolder = 0;
constexpr int kBackupToRemovableDrive = 2;

// The knowledge-base article of the dialog's Help button.
constexpr int kBackupHelpArticle = 10218;

// Copies a folder's contents into another folder as a progress dialog: the
// status "Copy folder..." and the name being copied, Cancel between entries.
// SQLite data files are copied as consistent snapshots.
class LCopyFolderProgressDialog : public LProgressDialog {
 public:
  LCopyFolderProgressDialog(const char* title, const char* source, const char* destination);

  // The copy's result; kTaskFailed until it ran.
  LTaskResult RunTask() override;

  // Whole paths: the Shared folder's may be longer than a short text.
  char szSource[kPathSize] = {};
  char szDestination[kPathSize] = {};
  LTaskResult nResult;     // what the last run gave; failed when no run happened
  int nFailures = 0;       // entries the last run could not copy
  bool bDiskFull = false;  // some of them failed because the destination's disk is full
};

// The restore's copy: the backup folder's contents replace the Shared folder
// (datastore RestoreDataFolder).
class LRestoreProgressDialog : public LCopyFolderProgressDialog {
 public:
  using LCopyFolderProgressDialog::LCopyFolderProgressDialog;
  LTaskResult RunTask() override;
};

// The Back Up Data dialog; szSource is the folder to back up.
class LBackupOptionsDialog : public LDialog {
 public:
  explicit LBackupOptionsDialog(const char* source);

  void OnInitDialog() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  bool OnOK() override { return OnBackupOK(); }
  // Checks the chosen destination, stores the choice and backs up; true
  // (the dialog ends) only when the backup was made whole.
  bool OnBackupOK();

  char szSource[kPathSize] = {};  // whole, as the Shared folder's path
  LString strWritten;             // the dated folder the completed backup wrote; empty until one did
};

// The dialog's controls at the layout origin; the button row only when the
// toolkit asks for it.
void BackupOptionsLayout(LWindow* dialog, int x, int y, bool withButtons);

// Runs the Back Up Data dialog over the owner; true when it ended with a
// completed backup, whose dated folder goes to written when it is given.
bool RunBackupDialog(LNativeView owner, const char* source, LString* written = nullptr);

// Backs the dialog's source up into a dated folder in the destination.
// False, with the dialog staying open, when the destination cannot be
// written (bubble tip at the kind's input), the copy was cancelled, or some
// entry could not be copied (a message says how many).
bool PerformBackup(LBackupOptionsDialog* dialog, const char* destination, int kind);

// Where the destination choices start when nothing is stored: the user's
// removable-media folder "/media/<user>" when it exists, else the home folder.
void GetDefaultBackupFolder(char out[kShortTextSize]);
// The folder the backups go to: the stored network folder or drive of the
// stored choice, else the default above.
void GetBackupDestinationFolder(char out[kShortTextSize]);

// The test of a chosen restore folder: true when it holds a usable backup.
using LBackupValidator = bool (*)(const char* folder);

// Asks, lets the user pick a backup folder (checked with the validator when
// one is given) and replaces the Shared folder by its contents, telling the
// user how it went. The database must be closed while it runs. False only
// when a rejected folder was not replaced by another choice.
bool RestoreFromBackup(LNativeView owner, const char* startFolder, LBackupValidator validator);

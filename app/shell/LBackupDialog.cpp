// The Back Up Data dialog, the copy progress dialogs and the restore routine
// (LBackupDialog.h).
#include "app/shell/LBackupDialog.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "app/kit/LDialogLayout.h"
#include "datastore/LBackup.h"
#include "datastore/LInstall.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformFolders.h"
#include "services/LHelpTopics.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LMessageBox.h"

namespace {

// The section under which this code keeps its choices: "Option", "NetworkFolder" and "Drive". The
// dialog writes them and GetBackupDestinationFolder reads them back, so the two must go on sharing
// it.
constexpr const char* kSection = "Backup";

// The default folder is worked out afresh on each call and only serves as the fallback, so a
// /media folder that appears later is picked up as long as nothing is stored under the key.
void GetBackupPreference(const char* key, char out[kShortTextSize]) {
  char fallback[kShortTextSize];
  GetDefaultBackupFolder(fallback);
  GetCurrentUserProfileString(kSection, key, fallback, out);
}

// A message box with its style and up to two buttons; the button chosen.
// Escape and the close box choose the button numbered cancel (1 or 2), the
// one that changes nothing.
int Ask(LNativeView owner, int style, const char* text, const char* heading, const char* first,
        const char* second = nullptr, int cancel = 2) {
  LMessageBox box(owner, text, heading);
  box.style = style;
  CopyStringBounded(box.button1, first, sizeof box.button1);
  if (second) CopyStringBounded(box.button2, second, sizeof box.button2);
  // With one button the cancel argument is ignored and Escape gives 1; the default of 2 would name
  // a button that was never given a text.
  box.cancelButton = second ? cancel : 1;
  return box.Show();
}

// Why the validator refused the folder, asking for another: no data file
// in it, one that another program holds, one with triggers or views the
// program does not make (named), or one that does not open as a data file
// of this program.
LString RestoreFolderQuestion(const char* folder) {
  char data[kShortTextSize];
  LString text;
  // The first test that holds names the reason, so a file that is both locked and holds foreign
  // objects is reported as in use. The later branches rely on data, which is a whole path only
  // once PathJoinWhole has succeeded.
  if (!PathJoinWhole(data, folder, "pursewell.vdb") || !FileExists(data))
    text = StringPrintf(
        "The folder \"%s\" holds no Pursewell backup: there is no data file (pursewell.vdb) in "
        "it. A backup is the folder named Pursewell-Backup- and the date it was made.",
        folder);
  else if (IsFileLocked(data))
    text = StringPrintf("The data file (pursewell.vdb) in the folder \"%s\" is in use by another program.", folder);
  else if (const std::string objects = ListForeignSchemaObjects(data); !objects.empty())
    text = StringPrintf(
        "The data file (pursewell.vdb) in the folder \"%s\" holds database code that Pursewell does not make: "
        "%s. Pursewell never runs such code, so it does not restore this backup.",
        folder, objects.c_str());
  else
    text = StringPrintf(
        "The data file (pursewell.vdb) in the folder \"%s\" is not a Pursewell data file that can "
        "be opened; it may be damaged.",
        folder);
  // The leading blank matters: each text above ends with its full stop. The question is answered
  // by the "Pick Folder" and "No" buttons of RestoreFromBackup.
  text.Append(" Would you like to pick a different folder?");
  return text;
}

// The restore's failure, with its reason when the disk is full.
void ShowRestoreFailed(LNativeView owner, bool diskFull = false) {
  Ask(owner, kAlertStyleCritical,
      diskFull ? "There was an error when restoring the data: the disk is full."
               : "There was an error when restoring the data.",
      "Data Restore Unsuccessful", "OK");
}

}  // namespace

// Takes the user's name from LOGNAME, then USER, then the password database, counting an empty
// variable as unset. With LOGNAME empty and USER "user1" it tries /media/user1.
void GetDefaultBackupFolder(char out[kShortTextSize]) {
  const char* user = std::getenv("LOGNAME");
  if (!user || !*user) user = std::getenv("USER");
  if (!user || !*user) {
    // getpwuid gives null when the user id has no entry; user then stays null and the home folder
    // is taken.
    const struct passwd* entry = ::getpwuid(::geteuid());
    user = entry ? entry->pw_name : nullptr;
  }
  char media[kShortTextSize];
  // A name too long to join whole, or a path that is not a folder, falls through to the home
  // folder as well.
  if (user && *user && PathJoinWhole(media, "/media", user) && IsFolder(media)) {
    CopyStringBounded(out, media, kShortTextSize);
    return;
  }
  CopyStringBounded(out, PlatformHomeFolder().c_str(), kShortTextSize);
}

// ---- Progress dialogs ----

LCopyFolderProgressDialog::LCopyFolderProgressDialog(const char* title, const char* source, const char* destination)
    : LProgressDialog(title), nResult(kTaskFailed) {
  // Both paths are copied into the dialog, so the caller's strings need not outlive the
  // constructor.
  CopyStringBounded(szSource, source, sizeof szSource);
  CopyStringBounded(szDestination, destination, sizeof szDestination);
}

// Passes itself to the copy as the progress dialog. The result is kept in nResult as well as
// returned, because PerformBackup reads it, with nFailures and bDiskFull, after Run has ended.
LTaskResult LCopyFolderProgressDialog::RunTask() {
  BeginIndeterminate();
  nResult = CopyFolderRecursive(this, szSource, szDestination, true, &nFailures, &bDiskFull);
  return nResult;
}

// Fills nResult and bDiskFull only. nFailures is not handed over and stays 0 even when the restore
// fails, so messages about a restore cannot give a count.
LTaskResult LRestoreProgressDialog::RunTask() {
  BeginIndeterminate();
  nResult = RestoreDataFolder(this, szSource, szDestination, nullptr, &bDiskFull);
  return nResult;
}

// ---- The Back Up Data dialog ----

namespace {

// Each row ends with its x, y, width and height. The inputs and buttons share the right edge 608
// (30 + 578, 50 + 558, 320 + 288), inside the group's 18 + 604 = 622; a changed x needs a matching
// width.
const LLayoutControl kBackupControls[] = {
    {kIdBackupGroup, LLayoutKind::kGroup, "Backup Options", 18, 14, 604, 210},
    {kIdBackupToNetwork, LLayoutKind::kRadio, "Back up to a Network Folder", 30, 40, 578, 21},
    {kIdBackupNetworkFolder, LLayoutKind::kText, nullptr, 50, 66, 558, 21},
    {kIdBackupSelectFolder, LLayoutKind::kButton, "Select Folder...", 320, 98, 288, 21},
    {kIdBackupToDrive, LLayoutKind::kRadio, "Back up to a Removable Drive", 30, 130, 578, 21},
    {kIdBackupDrive, LLayoutKind::kText, nullptr, 50, 156, 558, 21},
    {kIdBackupSelectDrive, LLayoutKind::kButton, "Select Drive...", 320, 188, 288, 21},
    {kIdBackupSeparator, LLayoutKind::kSeparator, nullptr, 18, 234, 604, 1},
};

const LLayoutTable kBackupLayout = {kBackupControls, std::size(kBackupControls), {250, 18, 522, 408}};

}  // namespace

void BackupOptionsLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kBackupLayout);
}

LBackupOptionsDialog::LBackupOptionsDialog(const char* source) { CopyStringBounded(szSource, source, sizeof szSource); }

void LBackupOptionsDialog::OnInitDialog() {
  SetTitle("Back Up Data");
  // The stored kinds are 0 and 2; another value, such as 1, checks neither radio button.
  const int option = GetProfileInt(kSection, "Option", kBackupToNetworkFolder);
  SetCheck(kIdBackupToNetwork, option == kBackupToNetworkFolder);
  SetCheck(kIdBackupToDrive, option == kBackupToRemovableDrive);
  char folder[kShortTextSize];
  // Both folders are loaded whichever option is stored, so switching the radio button shows the
  // one remembered for that kind.
  GetBackupPreference("NetworkFolder", folder);
  SetControlText(kIdBackupNetworkFolder, folder);
  GetBackupPreference("Drive", folder);
  SetControlText(kIdBackupDrive, folder);
  SetButtonText(kCmdOK, "Back Up");
}

// Only the input and button of the checked kind can be used, which matches OnBackupOK: it reads
// that one input and leaves the other alone.
void LBackupOptionsDialog::OnUpdateControls() {
  const bool network = IsChecked(kIdBackupToNetwork);
  const bool drive = IsChecked(kIdBackupToDrive);
  EnableControl(kIdBackupNetworkFolder, network);
  EnableControl(kIdBackupSelectFolder, network);
  EnableControl(kIdBackupDrive, drive);
  EnableControl(kIdBackupSelectDrive, drive);
}
// Reads the stored choice, not the dialog's controls. OnBackupOK stores before it copies, so this
// may be a folder where the last backup failed. An option other than kBackupToRemovableDrive
// counts as the network folder.
void GetBackupDestinationFolder(char out[kShortTextSize]) {
  const bool drive = GetProfileInt(kSection, "Option", kBackupToNetworkFolder) == kBackupToRemovableDrive;
  GetBackupPreference(drive ? "Drive" : "NetworkFolder", out);
}

void LBackupOptionsDialog::OnCommand(int command, int extraDetail) {
  // Everything but the two Select buttons goes on to LDialog; without this the base class would no
  // longer see the dialog's other commands.
  if (command != kIdBackupSelectFolder && command != kIdBackupSelectDrive) {
    LDialog::OnCommand(command, extraDetail);
    return;
  }
  const bool drive = command == kIdBackupSelectDrive;
  const int input = drive ? kIdBackupDrive : kIdBackupNetworkFolder;
  char start[kShortTextSize];
  // The panel starts from what the input holds now, even if it was typed and never stored.
  GetTrimmedControlText(input, start);
  char path[kShortTextSize] = {};
  const char newFolderOption[1] = {1};
  if (ShowChooseFolderPanel(hView, path, drive ? "Select Backup Drive" : "Select Backup Folder", newFolderOption,
                            nullptr, start))
    SetControlText(input, path);
}

void LBackupOptionsDialog::OnHelp() {
  char url[kShortTextSize];
  MakeKnowledgeBaseOrLocalURL(url, kBackupHelpArticle);
  // An empty address means there is nothing to open, and Help then does nothing.
  if (url[0]) OpenURL(url);
}

bool LBackupOptionsDialog::OnBackupOK() {
  const bool drive = IsChecked(kIdBackupToDrive);
  const int input = drive ? kIdBackupDrive : kIdBackupNetworkFolder;
  char destination[kShortTextSize];
  GetTrimmedControlText(input, destination);
  // The text is already trimmed, so blanks alone count as empty. Returning before the preferences
  // are written keeps an empty input from replacing the stored folder.
  if (!destination[0]) {
    ShowBubbleTip(
        &bubbleTip, drive ? kIdBackupSelectDrive : kIdBackupSelectFolder,
        drive ? "Please select the drive you want to back up to." : "Please select the folder you want to back up to.",
        0, nullptr);
    return false;
  }
  // Stored before the backup runs, so the choice is remembered even when the copy fails or is
  // cancelled. Only the key of the chosen kind is written; the other folder stays as it was.
  SetProfileString(kSection, drive ? "Drive" : "NetworkFolder", destination);
  const int kind = drive ? kBackupToRemovableDrive : kBackupToNetworkFolder;
  SetProfileInt(kSection, "Option", kind);
  return PerformBackup(this, destination, kind);
}

bool RunBackupDialog(LNativeView owner, const char* source, LString* written) {
  LBackupOptionsDialog dialog(source);
  LDialogGenData data;
  data.Init("Back Up Data", 640, 287, BackupOptionsLayout, true);
  const bool done = dialog.DoModalFromGenData(owner, &data);
  // The dialog object is still alive here, so its text can be copied out. Without a completed
  // backup, written keeps what the caller had in it.
  if (done && written) *written = dialog.strWritten;
  return done;
}

bool PerformBackup(LBackupOptionsDialog* dialog, const char* destination, int kind) {
  // Tested before the dated folder is made, so an unwritable destination ends here with the tip at
  // its input and nothing opened.
  if (!TestFolderWritable(destination)) {
    dialog->ShowBubbleTip(&dialog->bubbleTip, kind == kBackupToRemovableDrive ? kIdBackupDrive : kIdBackupNetworkFolder,
                          "Cannot write to the destination folder. Please check you have write access.", 0, nullptr);
    return false;
  }
  // The copy goes into the folder opened here, never to what its name may
  // stand for later.
  LBackupFolder folder;
  const LBackupFolderStatus status = OpenOwnBackupFolder(destination, ::time(nullptr), &folder);
  // Told apart from other failures because the user can act on it: the message names the path to
  // remove or avoid.
  if (status == kBackupFolderNotOwn) {
    const LString text = StringPrintf(
        "\"%s\" is not a folder of your own: it is a link, or it belongs to another user. Pursewell has written "
        "nothing there. Please choose another folder to back up to, or remove that one.",
        folder.strPath.c_str());
    Ask(dialog->hView, kAlertStyleCritical, text.c_str(), "Backup", "OK");
    return false;
  }
  if (status != kBackupFolderOpen) {
    ShowMessageOk(dialog->hView, "The backup folder could not be created.", "Backup");
    return false;
  }
  // The copy writes through strCopyPath, while the messages and strWritten use strPath, the name
  // meant for the user. folder is declared before copy, so it outlives the whole run.
  LCopyFolderProgressDialog copy("Back up Files", dialog->szSource, folder.strCopyPath.c_str());
  copy.Run(dialog->hView);
  if (copy.nResult == kTaskFailed) {
    // A backup with missing files is no backup: the user is told and the
    // dialog stays open.
    const LString text =
        StringPrintf("The backup is incomplete: %s%d item(s) could not be copied to \"%s\".",
                     copy.bDiskFull ? "the disk is full, so " : "", copy.nFailures, folder.strPath.c_str());
    // With a full disk and 3 failures the text reads "The backup is incomplete: the disk is full,
    // so 3 item(s) could not be copied to" and the folder.
    Ask(dialog->hView, kAlertStyleCritical, text.c_str(), "Backup", "OK");
  }
  // A cancelled copy is neither failed nor done: it gets here without a message and still returns
  // false, which keeps the dialog open.
  if (copy.nResult != kTaskDone) return false;
  dialog->strWritten = folder.strPath.c_str();
  return true;
}

// ---- Restore ----

bool RestoreFromBackup(LNativeView owner, const char* startFolder, LBackupValidator validator) {
  // Cancel is button 1 here, so Escape means "Don't restore" and only an explicit 2 goes on.
  // Declining returns true, since false is kept for a rejected folder.
  if (Ask(owner, kAlertStyleWarning,
          "The restore will erase all existing information before the backup data is loaded. Do you really want "
          "to restore the data?",
          "Confirm Restore", "Don't restore", "Restore from backup", 1) != 2)
    return true;
  char start[kShortTextSize];
  CopyStringBounded(start, startFolder ? startFolder : "", sizeof start);
  char folder[kShortTextSize];
  const char newFolderOption[1] = {1};
  for (;;) {
    // Cleared on each round so that a rejected choice does not linger in the result; it is carried
    // on through start alone, where the next panel opens.
    folder[0] = 0;
    if (!ShowChooseFolderPanel(owner, folder, "Restore Folder Name", newFolderOption, nullptr, start)) return true;
    CopyStringBounded(start, folder, sizeof start);
    // Without a validator any chosen folder is accepted. The loop otherwise ends only by closing
    // the panel (true) or answering "No" below (false).
    if (!validator || validator(folder)) break;
    if (Ask(owner, kAlertStyleWarning, RestoreFolderQuestion(folder).c_str(), "Error Restoring Data", "Pick Folder",
            "No") != 1)
      return false;
  }
  char shared[kPathSize];
  GetSharedDataFolder(shared);
  // Without a Shared folder there is no destination, so the failure is shown before any copy
  // starts. The result is still true, as no folder was rejected.
  if (!*shared) {
    ShowRestoreFailed(owner);
    return true;
  }
  // The order of the paths decides what is overwritten: the backup is the source and the Shared
  // folder the destination.
  LRestoreProgressDialog copy("Restore Files", folder, shared);
  copy.Run(owner);
  if (copy.nResult == kTaskDone) {
    Ask(owner, kAlertStyleInformational, "The data was restored successfully.", "Data Restore Success", "OK");
  } else {
    ShowRestoreFailed(owner, copy.bDiskFull);
  }
  // True after a failed copy too: the messages above have told the outcome, and the return value
  // speaks only of the folder choice.
  return true;
}

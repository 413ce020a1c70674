// Backup and restore of the user's data folder (the Shared folder with the
// user data file and whatever else the program keeps beside it), without
// windows: the write test of a destination, the dated backup folder, the
// folder copy that counts what it could not copy, the consistent snapshot of
// an SQLite file that may be open and written meanwhile, and the restore that
// fills a new folder first and only then puts it in the Shared folder's
// place, so that the Shared folder holds either the old or the new data
// whole at every moment, and the clearing of what restores and copies
// killed before their end left. The dialogs around them live in the shell.
//
// Everything the copies create is private to the user: folders 0700, files
// 0600.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

// The backup folder's name in the destination is this prefix and the date.
constexpr const char* kBackupFolderPrefix = "Pursewell-Backup-";

// Creates (or opens) the write-test file "<thread number in hex>__wt" in the
// folder, locks it exclusively (5 s back-off), empties and deletes it. True
// when the folder takes a new file; false otherwise, leaving no test file.
bool TestFolderWritable(const char* folder);

// The destination joined with the backup folder's name for the local date of
// now ("Pursewell-Backup-2026-12-14"). False when the path does not fit.
bool MakeBackupFolderPath(char out[kShortTextSize], const char* destination, time_t now);

// The dated backup folder, held open while the backup writes into it.
struct LBackupFolder {
  int nFd = -1;             // the folder itself; -1 when none
  std::string strPath;      // its path in the destination, for the user
  std::string strCopyPath;  // the path to copy to: it names the folder held open, whatever takes its name later
  LBackupFolder() = default;
  LBackupFolder(const LBackupFolder&) = delete;
  LBackupFolder& operator=(const LBackupFolder&) = delete;
  ~LBackupFolder();
};

// What became of the dated backup folder.
enum LBackupFolderStatus {
  kBackupFolderOpen,    // a real folder of the user's own, held open
  kBackupFolderNotOwn,  // a link, no folder, or a folder another user owns: nothing is written there
  kBackupFolderFailed,  // it could not be made or opened
};

// Makes the dated backup folder for the local date of now in the
// destination (mode 0700), or takes the one made there earlier that day,
// and opens it without following a link: in a destination that others can
// write, another user may have put a link or a folder of their own under
// that name. Only a real folder whose owner is the given user (the
// process's own by default) is taken and held open in *folder; its path
// is set whenever it fits, for the messages.
LBackupFolderStatus OpenOwnBackupFolder(const char* destination, time_t now, LBackupFolder* folder,
                                        uid_t owner = ::geteuid());

// Copies everything below the source folder into the destination folder
// (made when missing): sub-folders are created and walked, files are copied
// safely (the target is its old self or the whole copy at every moment).
// The copy holds content only, never a link: a link (the source folder
// itself too) is copied as the file or folder it points to, and a link that
// leads nowhere, or back into a folder being walked, counts as a failure.
// What a killed copy leaves (the hidden new files of a replacement and their
// journals) and the journal, WAL and shared-memory companions of an SQLite
// data file are left out: a backup's picture of a database holds their
// content, and a restored database must not be rolled back by them. With
// snapshotDatabases (a backup), an SQLite data file is copied with SQLite's
// online backup (a consistent picture even while a connection writes it).
// The task's stop request is
// tested before every entry. Every entry that cannot be copied is counted in
// *failures (when given) and the copy goes on with the next one; a source
// that cannot be opened counts as one failure. kTaskDone when everything was
// copied, kTaskStopped when the task asked to stop, kTaskFailed when some
// entry (or the source itself) could not be copied.
// Before it copies into a folder of the destination, it removes there
// what an earlier copy into it left when it was killed
// (RemoveCopyLeftovers). *diskFull (when given) tells whether some entry
// failed because the destination's disk is full (ENOSPC, SQLITE_FULL).
LTaskResult CopyFolderRecursive(LTaskContext* task, const char* source, const char* destination, bool snapshotDatabases,
                                int* failures = nullptr, bool* diskFull = nullptr);

// True when the file begins with SQLite's file header.
bool IsSQLiteDataFile(const char* path);

// Writes a consistent copy of the SQLite database at the source to the
// target through SQLite's online backup, into a new file beside the target
// that replaces it only when complete. A database that a writer holds locked
// is waited for (through the task, up to 20 s). False, with the target as it
// was, when the copy could not be made or the task asked to stop; then
// *diskFull (when given) tells whether the target's disk was full.
bool SnapshotDatabaseFile(LTaskContext* task, const char* source, const char* target, bool* diskFull = nullptr);

// Replaces the Shared folder by a copy of the backup folder's contents:
//   1. the holding folder (the current time in seconds, beside the Shared
//      folder) must not exist yet, else kTaskFailed and nothing changes;
//   2. the backup is copied into a new staging folder beside the Shared
//      folder (staging folders left by an earlier, interrupted restore are
//      deleted first); a cancel or any failed entry deletes the staging
//      folder and leaves the Shared folder as it was;
//   3. the staging folder and the Shared folder swap places in one atomic
//      exchange (two renames where the file system cannot exchange), the old
//      data becomes the holding folder, and the holding folder is deleted.
// *holding (when given, kPathSize bytes) receives the holding folder's path;
// *diskFull (when given) whether the copy failed because the disk is full.
LTaskResult RestoreDataFolder(LTaskContext* task, const char* backupFolder, const char* sharedFolder,
                              char* holding = nullptr, bool* diskFull = nullptr);

// The name of the test copy that CheckBackupFolder opens (see
// GetNamedDatabasePath).
constexpr const char* kTestRestoreName = "Pursewell_TestRestore";

// True when the folder holds a usable backup: its "pursewell.vdb" exists,
// no other process holds it locked, and a copy of it opens with no trigger
// or view (ListForeignSchemaObjects, LInstall.h) and at least one account
// type of Asset 0 or 1. The copy is deleted again.
bool CheckBackupFolder(const char* folder);

// ---- What killed copies, restores and checks leave ----

// Removes from the folder (its own entries only, never through a link)
// what copies killed before their end left there: the hidden new files of
// a replacement that no writer holds any more, and the journal, WAL and
// shared-memory files SQLite kept beside such a file once the file is gone.
// Only regular files of the user's own with exactly those names.
void RemoveCopyLeftovers(const char* folder);

// A restore killed between its two renames (on a file system that cannot
// exchange two folders in one step) leaves no Shared folder, the old data in
// its holding folder and the whole new data in the staging folder of the
// same name. With no Shared folder, or an empty one made since, and such a
// pair beside it, the new data is put in place, as the restore would have;
// true when it was. Nothing else is changed. For the start, before the book
// is read.
bool FinishInterruptedRestore(const char* sharedFolder);

// Removes what restores and backup checks killed before their end left,
// once the book in the Shared folder is known whole (the holding folders
// keep the data from before a restore until then): beside the Shared
// folder, the holding folders (the time in seconds, "-<n>" after it when
// taken) and the staging folders (the same with ".restoring") of restores,
// and the copies' leftovers (RemoveCopyLeftovers); in the Shared folder
// the backup check's test copy with its SQLite companions, and the copies'
// leftovers. Only entries of those exact names that are real files or
// folders of the user's own: a link, or anything of another name, stays.
void RemoveRestoreLeftovers(const char* sharedFolder);

// The steps of a restore and of the backup check at which the test hook is
// called.
constexpr const char* kRestoreStepTestCopyMade = "test copy made";  // the check's copy in the Shared folder
constexpr const char* kRestoreStepSwapped = "swapped";              // new data in place, old at the staging path
constexpr const char* kRestoreStepHeld = "held";                    // the old data in the holding folder
// Tests only: a function called at each of those steps (null: none).
void SetRestoreStepHookForTesting(void (*hook)(const char* step));

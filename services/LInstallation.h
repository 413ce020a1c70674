// Installation and first run. The program is installed by the system's
// package manager (bin/ and share/pursewell/ under a prefix, with the
// desktop entry and icon under share/applications and share/icons), or per
// user from an unpacked archive started with "-installer": the tree is
// copied into ~/.local/lib/pursewell/, ~/.local/bin/pursewell links to its
// executable, and a desktop entry and our icon go into $XDG_DATA_HOME
// (applications/ and icons/hicolor/), after which the installed copy is
// started in place of this one; "-uninstall" takes those away again.
//
// On a first start and after an upgrade the install step runs on a worker
// thread: the referral code, the installed tree's install/ folder copied
// into the shared data folder, the data file installed or upgraded from the
// template, and the install records in the preferences. The referral data
// are fetched only from a configured script host, over https; nothing on
// the user's disk is searched or reported.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "foundation/LThread.h"
#include "services/LWebLinks.h"

// The version every install step records: the program's.
constexpr const char* kInstallVersion = kProductVersion;

// The start-up decision: true = go on starting, false = quit (an installed
// copy was started in this one's place, or installing failed).
bool CheckInstallation(bool installerOption);
// True when the install records are missing, name another version, or the
// executable is newer than the last install step.
bool IsNewInstallation();
// The same question of the executable at the path: its making time
// (ExecutableMadeTime) is compared with the last install step's.
bool IsNewInstallationOf(const char* executable);
// When the file at the path was made: its birth time where the file system
// keeps one, else the time of its last write; never the inode's change
// time, which a hard link, a chmod or a chown moves. -1 when the file
// cannot be read.
time_t ExecutableMadeTime(const char* path);
// The install step on the worker: referral code, install folder, records,
// installation id, referral data.
void RunInstallStep(LTaskContext& task);
// Software/Ref (and the shared settings' Software/Ref) from the first line
// of share/pursewell/ref.txt; empty when there is none.
void StoreReferralCode();
// Copies share/pursewell/install into the target folder (made 0700 when
// missing): files already there stay, except the template database at the
// top, which is replaced; folders are 0700, files keep their private modes;
// links are not followed. False when something could not be copied.
bool CopyInstallFolder(const char* target);
// The records of an install step (and the data file from the template).
// False when the data file could not be installed.
bool WriteInstallRecords();
// The referral data from the script host: kTaskDone stored (or nothing to ask
// when the host is not configured), kTaskStopped, kTaskFailed.
LTaskResult FetchReferralData(LTaskContext& task);

// The worker thread of the install step.
class LInstallThread : public LThreadOwner {
 public:
  ~LInstallThread() override { StopAndWait(); }
  void Run() override { RunInstallStep(*this); }
};

// ---- Per-user installation ----

// ~/.local/lib/pursewell.
void GetUserInstallFolder(char out[kShortTextSize]);
// ~/.local/bin/pursewell.
void GetUserProgramLink(char out[kShortTextSize]);
// $XDG_DATA_HOME/applications/com.qxvsoftware.pursewell.desktop.
void GetUserDesktopEntryPath(char out[kShortTextSize]);
// True when the running tree is an installed one: the per-user tree or a
// system prefix (/usr, /usr/local, /opt/...).
bool IsInApplicationsFolder();
// Installs the running tree for the user unless an equal or newer version
// is there already; either way the installed tree becomes the one to start.
// The copy shows its progress in a window whose Cancel stops it; what an
// earlier copy that was cut short left behind (a half copy, an older tree
// moved aside) is cleared up first. False when it could not be installed
// (the user was told) or was cancelled (the half copy removed).
bool CopyToApplicationsFolder();
// Starts the installed copy's executable (no arguments); true when started.
bool RelaunchInstalledCopy();
// The desktop entry starting the program at the path, with our icon.
bool WriteDesktopEntry(const char* path, const char* program);
// The version of a tree (its share/pursewell/version); 0 when unknown.
double GetTreeVersion(const char* tree);
// Takes the per-user installation away again ("-uninstall"): the installed
// tree (and what an interrupted copy left beside it), the link on the PATH
// when it leads into the tree, the desktop entry and the icons. The user's
// book, backups and settings stay. Each thing removed, or that could not
// be, adds a line to the report; false when something could not be removed.
bool RemoveUserInstallation(std::vector<std::string>* report);

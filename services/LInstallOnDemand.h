// Install-on-demand: the maker's other programs downloaded and installed
// when something wants to run them, the shared components folder, the
// archive unpacker these installers use, and the folder copy with progress.
//
// A program is a tree (bin/ and its data) packed as a tar or zip archive
// on the maker's web host, with a detached Ed25519 signature beside it
// (archive name + ".sig"). Both are fetched over https from the configured
// company or product host only; the signature is checked against the public
// key the program was built with before anything is unpacked. A build
// without a key installs nothing and says so. Archives are unpacked into a
// fresh private folder, refusing any entry that would land outside it, any
// device, fifo or set-id file, and archives above the size and entry caps;
// the finished tree is then renamed into place under ~/.local/lib. Nothing
// runs through a shell or with administrator rights, and nothing is made
// writable for others.
//
// All long operations run under a task context and answer kTaskDone,
// kTaskStopped or kTaskFailed.
#pragma once

#include <cstdint>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

// What to install (and run): built by the caller.
struct LProductRunRequest {
  bool wait = false;             // wait for the program to exit after starting it
  const char* product = "";      // product key or application name
  LStringList arguments;         // the program's arguments, one per item
  const char* installedBy = "";  // "su", "rp" or "pn"; empty: no marks are written
};

// ---- The signing key ----

// The public key downloads must be signed with, as 64 hexadecimal digits
// (the raw Ed25519 key); "" when the build has none.
const char* GetPackageSigningKey();
// Puts another key in place of the build's (null brings the build's back).
void SetPackageSigningKeyForTesting(const char* hexKey);
// True when the signature file holds an Ed25519 signature of the whole
// file made with the private half of the key (64 hexadecimal digits).
bool VerifyDetachedSignature(const char* file, const char* signatureFile, const char* hexKey);

// ---- The unpacker ----

// The caps of one archive: bytes of all entries together, and entries.
struct LUnpackLimits {
  uint64_t nMaxBytes = 1ULL << 30;
  uint32_t nMaxEntries = 20000;
};

// Unpacks a tar (plain or compressed) or zip archive into a new private
// folder (0700) made inside the folder; *out is its path. Entries must be
// files, folders or links that stay inside; a ".." component, an absolute
// path, a link leading out or a path through a link, a device, fifo or
// socket, a set-id bit, or an archive beyond the caps refuses the whole
// archive: the new folder is removed and false is answered. Unpacked files
// are private to the user (0600, or 0700 when the archive made them
// executable).
bool UnpackArchiveToPrivateFolder(const char* archive, const char* folder, char out[kShortTextSize],
                                  const LUnpackLimits& limits = LUnpackLimits());
// Unpacks the archive (as above) and moves each of its top-level items into
// the folder, replacing items of the same name. False when the archive was
// refused or an item could not be moved.
bool UnzipArchive(const char* archive, const char* folder);

// ---- Private folders ----

// A new folder "0XXXXXX" (mkdtemp, 0700) in the folder; "" when it could
// not be made.
void MakePrivateFolderIn(char out[kShortTextSize], const char* folder);
// The same in the user's caches folder.
void MakePrivateTempFolder(char out[kShortTextSize]);

// ---- Programs ----

// Where the maker's programs are installed for the user: ~/.local/lib.
void GetProductInstallRoot(char out[kShortTextSize]);
// True and the tree of the application when it is installed: under
// ~/.local/lib (with its bin folder), else where FindApplicationBundle
// finds it.
bool FindInstalledProduct(char out[kShortTextSize], const char* appName);
// The archive name of an application: its installer short name followed by
// "linux.tar.gz", lower-cased.
void GetProductArchiveName(char out[kShortTextSize], const char* appName);

// Installs the request's program unless it is installed: from the company
// host, else the product host; then the installed-by marks. A build without a
// signing key reports that installing on demand is not available and answers
// kTaskFailed.
LTaskResult InstallProductOnDemand(LTaskContext& task, const LProductRunRequest& request);
// Fetches the archive and its signature from the host, checks the
// signature and installs the tree.
LTaskResult DownloadAndInstallProduct(LTaskContext& task, const char* host, const LProductRunRequest& request);
// Fetches "https://<host>/components/<name>", else
// "https://<host>/<web folder>/<name>", into the target; the last
// download's result.
LTaskResult DownloadProductArchive(LTaskContext& task, const char* host, const char* archiveName, const char* target,
                                   const LProductRunRequest& request);
// Checks the signature, unpacks the archive and renames the application's
// tree into ~/.local/lib (an older tree there is replaced). 0 or 2.
LTaskResult InstallProductArchive(const char* archive, const char* signature, const char* appName);

// ---- Components ----

// $XDG_DATA_HOME/Pursewell/Components, made (0700) when missing and made
// private again when others could write into it. False when it cannot be
// made.
bool GetComponentsFolder(char out[kShortTextSize]);
// The components the program's tree carries: "resources/components" in its
// resources folder (<tree>/share/pursewell; the build tree has the same
// layout). Empty when the tree is not known or the path does not fit.
void GetBundledComponentsFolder(char out[kShortTextSize]);
// True when the named component is present; out holds its path (the
// components folder when that cannot be made).
bool FindComponent(const char* package, char out[kShortTextSize]);
// Copies the file into the components folder under the package name; kTaskDone
// when it is there afterwards, else kTaskFailed.
LTaskResult CopyComponentFile(const char* package, const char* source);
// Copies the folder tree into the components folder under the package name;
// kTaskDone when it is there afterwards, else kTaskFailed.
LTaskResult MoveComponentFile(const char* package, const char* sourceFolder);
// Unpacks a component archive into the components folder; an item named
// after the archive is renamed to the component's file name. 0 or 2.
LTaskResult UnpackComponentArchive(const char* package, const char* archive, bool deleteArchive);
// The number of files in the tree lacking any of the three execute bits.
int CountFilesWithoutExecuteRights(const char* folder);

// Copies the source folder's entries into the target folder (folders made
// private), showing each folder's name on status line 1. kTaskDone,
// kTaskStopped (entries copied so far stay); a source that cannot be opened
// gives kTaskDone.
LTaskResult CopyFolderWithProgress(LTaskContext& task, const char* source, const char* target);

// The places where the program keeps the user's files: the program's data
// folder with its subfolders ("Shared", "Logs"), the caches folder, the
// Documents folder as the default place for files the user picks, and the
// help pages among the installed resources. Every result is a path in a
// 260-byte buffer (the help folder's cut at 259 characters; the others
// empty when they do not fit, never cut), except the data folder's and its
// subfolders': the program writes the user's files there, so their paths
// are whole (kPathSize), never cut. On Linux the folders follow HOME and the
// XDG base folders (see platform/PlatformFolders.h).
#pragma once

#include <string>

#include "foundation/LString.h"

// Kinds of standard folders.
enum LStandardFolderKind {
  kFolderApplications = 1,
  kFolderDocuments = 9,
  kFolderCaches = 13,
  kFolderApplicationSupport = 14,
  kFolderDownloads = 15,
};

// The installed help pages: the resources folder followed by "/help".
void GetHelpFolder(char out[kShortTextSize]);
// The user's folder of that kind as the system names it (not created); when
// it names none, the home folder joined with the fallback, created (one
// level) when missing. The empty text when the path does not fit: it is
// never cut.
void GetStandardFolder(char out[kShortTextSize], int kind, const char* fallback);
// The user's Documents folder.
void GetDocumentsFolder(char out[kShortTextSize]);
// Where a panel for picking a file or folder opens when its caller knows no
// folder: the user's Documents folder when it exists, else the home folder.
// Nothing is created.
void GetDefaultBrowseFolder(char out[kShortTextSize]);
// The program's data folder "Pursewell" in the user's data folder, created
// when missing. The empty text when its path does not fit kPathSize.
void GetAppDataFolder(char out[kPathSize]);
// A subfolder of the program's data folder, created when missing; the empty
// text when its path does not fit kPathSize.
void GetAppDataSubfolder(const char* name, char out[kPathSize]);
// The path of the program's data folder, whole whatever its length; nothing
// is created.
std::string GetAppDataFolderPath();
// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config),
// whole whatever its length; "" when no home folder is known. Nothing is
// created.
std::string GetConfigFolderPath();
// The user's caches folder, created when missing.
void GetCachesFolder(char out[kShortTextSize]);
// The same, whole whatever its length.
std::string GetCachesFolderPath();
// Copies everything below the source folder into the target folder (made
// when missing): files are copied safely, replacing files of the same name;
// the target's other files stay. Links are copied as links, never followed.
// What cannot be copied is skipped.
void CopyFolderTree(const char* source, const char* target);

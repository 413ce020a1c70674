// Where the user's folders are, by the conventions of the Linux desktop: the
// home folder from HOME, the base folders from XDG_DATA_HOME, XDG_CONFIG_HOME
// and XDG_CACHE_HOME, and the user's named folders (Documents, Downloads)
// from the xdg-user-dirs file "user-dirs.dirs" in the configuration folder.
// Nothing here creates a folder.
#pragma once

#include <string>

// Kinds of user folders, numbered like the program's folder kinds.
enum PlatformFolderKind {
  kPlatformFolderApplications = 1,  // $XDG_DATA_HOME/applications
  kPlatformFolderDocuments = 9,     // XDG_DOCUMENTS_DIR of user-dirs.dirs
  kPlatformFolderCaches = 13,       // $XDG_CACHE_HOME, else ~/.cache
  kPlatformFolderAppSupport = 14,   // $XDG_DATA_HOME, else ~/.local/share
  kPlatformFolderDownloads = 15,    // XDG_DOWNLOAD_DIR of user-dirs.dirs
};

// The home folder: $HOME, else the password database's entry; "" when
// neither names one.
std::string PlatformHomeFolder();

// The folder of that kind, or "" when the system names none (no home folder,
// or no entry in user-dirs.dirs, or an unknown kind).
std::string PlatformUserFolder(int kind);

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::string PlatformConfigFolder();

// The running executable's path (from /proc/self/exe), or "".
std::string PlatformExecutablePath();

// The program's installed tree, which stands in for its application bundle:
// "<prefix>" where the running executable is "<prefix>/bin/<name>" (the build
// tree has the same layout), or the folder named by the environment variable
// PW_BUNDLE_DIR when that is set (tests point it at a tree of their own).
// "" when neither can be had.
std::string PlatformBundleFolder();

// The program's installed resources: "share/pursewell" in the bundle folder,
// or "" without one.
std::string PlatformResourceFolder();

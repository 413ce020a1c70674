// The user's folders by the Linux desktop's conventions (PlatformFolders.h).
#include "platform/PlatformFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the
// home folder joined with the default.
std::string BaseFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  // An empty value is covered too: its first character is the terminating NUL, not '/', so it
  // falls through to the default.
  if (value && value[0] == '/') return value;
  std::string home = PlatformHomeFolder();
  if (home.empty()) return std::string();
  // Keeps a home of "/" from giving "//.config", while "/home/u" still gets its separator.
  if (home.back() != '/') home += '/';
  return home + underHome;
}

// The value of one entry of user-dirs.dirs, as xdg-user-dirs writes them:
//   XDG_DOCUMENTS_DIR="$HOME/Documents"
// The value is "$HOME" with an optional path after it, or an absolute path.
std::string UserDirsEntry(const char* key) {
  std::string folder = PlatformConfigFolder();
  if (folder.empty()) return std::string();
  std::ifstream in(folder + "/user-dirs.dirs");
  const size_t keyLength = std::strlen(key);
  std::string line;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    // This matches only the start of the line, so a longer key with the same beginning passes here
    // and is dropped by the '=' test below. Lines starting with '#' fail here.
    if (i == std::string::npos || line.compare(i, keyLength, key) != 0) continue;
    i += keyLength;
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    std::string value;
    bool quoted = i < line.size() && line[i] == '"';
    if (quoted) ++i;
    for (; i < line.size(); ++i) {
      char c = line[i];
      // The closing quote is tested before the escape is resolved, and the escape consumes the
      // character after it, so a\"b yields a"b instead of ending at the inner quote. A backslash
      // that ends the line is kept as it is.
      if (quoted && c == '"') break;
      if (!quoted && (c == ' ' || c == '\t' || c == '#')) break;
      if (c == '\\' && i + 1 < line.size()) c = line[++i];
      value += c;
    }
    // The sixth character must be '/' or absent, so "$HOMEWORK/x" is not taken for the home
    // folder. With home "/home/u", "$HOME/Documents" gives "/home/u" plus "/Documents".
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      std::string home = PlatformHomeFolder();
      if (home.empty()) return std::string();
      return home + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') return value;
    // The first line with the key decides: an unusable value, such as a relative path, ends the
    // search with "".
    return std::string();
  }
  return std::string();
}

}  // namespace

std::string PlatformHomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // sysconf gives -1 when the system states no size, hence the fixed fallback.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  // A user without an entry gives result 0 with found null, so both are tested. pw_dir points into
  // buf and must be copied into the returned string before buf goes away.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return std::string();
}

std::string PlatformConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

std::string PlatformUserFolder(int kind) {
  switch (kind) {
    case kPlatformFolderApplications: {
      std::string data = BaseFolder("XDG_DATA_HOME", ".local/share");
      // Without the test, a missing base folder would turn into "/applications" at the root.
      return data.empty() ? data : data + "/applications";
    }
    case kPlatformFolderDocuments:
      return UserDirsEntry("XDG_DOCUMENTS_DIR");
    case kPlatformFolderCaches:
      return BaseFolder("XDG_CACHE_HOME", ".cache");
    case kPlatformFolderAppSupport:
      return BaseFolder("XDG_DATA_HOME", ".local/share");
    case kPlatformFolderDownloads:
      return UserDirsEntry("XDG_DOWNLOAD_DIR");
    default:
      return std::string();
  }
}

std::string PlatformExecutablePath() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating NUL, so the length has to come from n.
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string PlatformBundleFolder() {
  if (const char* dir = std::getenv("PW_BUNDLE_DIR"); dir && *dir) return dir;
  std::string path = PlatformExecutablePath();
  // <prefix>/bin/<name>: drop the name, then the bin folder.
  for (int level = 0; level < 2; ++level) {
    // "/usr/bin/app" becomes "/usr/bin", then "/usr". An empty executable path has no slash and
    // gives "" in the first round.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    path.resize(slash);
  }
  return path;
}

std::string PlatformResourceFolder() {
  std::string bundle = PlatformBundleFolder();
  return bundle.empty() ? bundle : bundle + "/share/pursewell";
}

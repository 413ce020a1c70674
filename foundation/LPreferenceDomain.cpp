// The preference service: one text file per domain in the user's
// configuration folder (LPreferenceDomain.h).
#include "foundation/LPreferenceDomain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "foundation/LFile.h"
#include "platform/PlatformFolders.h"

namespace {

// How long a change waits for another writer of the same domain.
constexpr int kWriteLockWaitMs = 5000;

using Values = std::map<std::string, std::string>;

// What identifies one version of a domain's file: a rewrite renames a new
// file into place, so the inode changes with every change.
struct Stamp {
  bool bExists = false;
  dev_t nDevice = 0;
  ino_t nInode = 0;
  off_t nSize = 0;
  struct timespec tModified = {0, 0};

  bool operator==(const Stamp& o) const {
    return bExists == o.bExists && nDevice == o.nDevice && nInode == o.nInode && nSize == o.nSize &&
           tModified.tv_sec == o.tModified.tv_sec && tModified.tv_nsec == o.tModified.tv_nsec;
  }
};

struct Domain {
  bool bLoaded = false;
  Stamp stamp;
  Values values;
};

// The copies of the domains, by file path.
std::mutex g_domainsMutex;
std::map<std::string, Domain> g_domains;

Stamp StampOf(const char* path) {
  Stamp s;
  struct stat st;
  if (::stat(path, &st) != 0) return s;
  s.bExists = true;
  s.nDevice = st.st_dev;
  s.nInode = st.st_ino;
  s.nSize = st.st_size;
  s.tModified = st.st_mtim;
  return s;
}

void AppendEscaped(std::string& out, const std::string& text, bool key) {
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '=':
      case '#':
        if (key) out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
}

// The text of [begin, end) with its escapes undone.
std::string Unescape(const char* begin, const char* end) {
  std::string out;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\\' && p + 1 < end) {
      ++p;
      out += *p == 'n' ? '\n' : *p == 'r' ? '\r' : *p;
    } else {
      out += *p;
    }
  }
  return out;
}

// One "key=value" line per entry; blank lines, comment lines and lines
// without '=' are passed over.
void ParseValues(const char* text, Values& values) {
  values.clear();
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    const char* stop = end > line && end[-1] == '\r' ? end - 1 : end;
    if (line < stop && *line != '#') {
      const char* eq = line;
      while (eq < stop && *eq != '=') eq += *eq == '\\' && eq + 1 < stop ? 2 : 1;
      if (eq < stop) values[Unescape(line, eq)] = Unescape(eq + 1, stop);
    }
    line = *end ? end + 1 : end;
  }
}

// Brings the domain's copy up to date with its file. With force the file is
// read even when it looks unchanged. False when the file exists but cannot
// be read.
bool Refresh(const char* path, Domain& d, bool force) {
  Stamp now = StampOf(path);
  if (d.bLoaded && !force && now == d.stamp) return true;
  Values values;
  if (now.bExists) {
    LString text;
    if (!ReadWholeFile(path, text)) return false;
    ParseValues(text.c_str(), values);
  }
  d.values.swap(values);
  d.stamp = now;
  d.bLoaded = true;
  return true;
}

// The domain's copy, brought up to date; null when its file cannot be read.
Domain* LoadDomain(const char* domain, LString& path) {
  if (!GetPreferenceDomainFile(domain, path)) return nullptr;
  Domain& d = g_domains[path.c_str()];
  return Refresh(path.c_str(), d, false) ? &d : nullptr;
}

}  // namespace

bool GetPreferenceDomainFile(const char* domain, LString& path) {
  path.Clear();
  if (!domain || !*domain || std::strchr(domain, '/')) return false;
  const std::string folder = PlatformConfigFolder();
  if (folder.empty()) return false;
  path.Assign(folder.c_str());
  path.Append("/");
  path.Append(domain);
  path.Append(".conf");
  return true;
}

bool PreferenceGetValue(const char* domain, const char* key, LString& value) {
  if (!key) return false;
  std::lock_guard<std::mutex> hold(g_domainsMutex);
  LString path;
  const Domain* d = LoadDomain(domain, path);
  if (!d) return false;
  auto it = d->values.find(key);
  if (it == d->values.end()) return false;
  value.Assign(it->second.c_str());
  return true;
}

bool PreferenceGetKeyList(const char* domain, LStringList& keys) {
  keys.RemoveAll();
  std::lock_guard<std::mutex> hold(g_domainsMutex);
  LString path;
  const Domain* d = LoadDomain(domain, path);
  if (!d) return false;
  for (const auto& entry : d->values) keys.Add(entry.first.c_str());
  return true;
}

bool PreferenceSetValue(const char* domain, const char* key, const char* value) {
  if (!key) return false;
  std::lock_guard<std::mutex> hold(g_domainsMutex);
  LString path;
  if (!GetPreferenceDomainFile(domain, path)) return false;
  char folder[kShortTextSize];
  PathGetFolder(folder, path.c_str());
  if (!FileExists(folder)) MakeDirectoryPath(folder);

  LString lockPath(path);
  lockPath.Append(".lock");
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateFileMode);
  if (lockFd < 0) return false;
  bool ok = FlockWithRetry(lockFd, LOCK_EX | LOCK_NB, kWriteLockWaitMs) == 0;
  // The file as it is now, with what other processes wrote meanwhile.
  Domain fresh;
  ok = ok && Refresh(path.c_str(), fresh, true);
  if (ok) {
    bool changed;
    auto it = fresh.values.find(key);
    if (!value) {
      changed = it != fresh.values.end();
      if (changed) fresh.values.erase(it);
    } else {
      changed = it == fresh.values.end() || it->second != value;
      fresh.values[key] = value;
    }
    if (changed) {
      std::string text;
      for (const auto& entry : fresh.values) {
        AppendEscaped(text, entry.first, true);
        text += '=';
        AppendEscaped(text, entry.second, false);
        text += '\n';
      }
      ok = WriteFileSafely(path.c_str(), text.data(), text.size());
      fresh.stamp = StampOf(path.c_str());
    }
  }
  if (ok) g_domains[path.c_str()] = std::move(fresh);
  ::close(lockFd);
  return ok;
}

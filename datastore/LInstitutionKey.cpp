// The key of the institutions' address digest, kept in the user's
// configuration folder (LInstitutionKey.h).
#include "datastore/LInstitutionKey.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "datastore/LSecretWipe.h"
#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LLogFile.h"
#include "foundation/LStandardFolders.h"

namespace {

constexpr const char* kKeyFileName = "com.qxvsoftware.pursewell.institutions.key";
// The key's text: two hexadecimal digits a byte.
constexpr size_t kKeyTextSize = 2 * kInstitutionKeySize;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The key in the text: exactly its 64 digits, then at most a line end.
bool ParseKey(const char* text, size_t length, unsigned char key[kInstitutionKeySize]) {
  if (length != kKeyTextSize && !(length == kKeyTextSize + 1 && text[kKeyTextSize] == '\n')) return false;
  for (size_t i = 0; i < kInstitutionKeySize; ++i) {
    const int high = HexDigitValue(text[2 * i]), low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

// What the key file's state is.
enum LKeyFileState : int {
  kKeyFound,    // a key, read from the user's own private file
  kKeyMissing,  // no file of that name
  kKeyBad,      // a private file of the user's that holds no key or cannot be read
  kKeyRefused,  // not a regular file of the user's readable by the user alone
};

// Whether the file may hold the user's key: a regular file that the user
// (the effective user) owns, with no permission beyond read and write by
// its owner. Another user who can read the key could forge the digest.
bool IsPrivateKeyFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777 & ~0600) == 0;
}

// Reads the key file; a link is never followed, and nothing is read from a
// file that is not the user's own private one.
LKeyFileState ReadKeyFile(const std::string& path, unsigned char key[kInstitutionKeySize]) {
  // O_NONBLOCK: a pipe of that name is refused below instead of waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return kKeyMissing;
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && !IsPrivateKeyFile(info) ? kKeyRefused : kKeyBad;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !IsPrivateKeyFile(info)) {
    ::close(fd);
    return kKeyRefused;
  }
  char text[kKeyTextSize + 2];
  size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, text + got, sizeof text - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    if (got == sizeof text) break;
  }
  ::close(fd);
  const bool parsed = ParseKey(text, got, key);
  WipeSecret(text, sizeof text);
  return parsed ? kKeyFound : kKeyBad;
}

// A fresh key's text, written whole into a private file beside the path.
// The name of that file goes to `temporary`; false when it could not be
// written.
bool WriteFreshKey(const std::string& path, std::string& temporary) {
  unsigned char bytes[kInstitutionKeySize];
  if (RAND_bytes(bytes, static_cast<int>(sizeof bytes)) != 1) return false;
  char text[kKeyTextSize + 1];
  BytesToHex(text, bytes, sizeof bytes);
  text[kKeyTextSize] = '\n';
  WipeSecret(bytes, sizeof bytes);
  std::string name = path + ".XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  bool written =
      fd >= 0 && ::fchmod(fd, kPrivateFileMode) == 0 && WriteAllToFd(fd, text, sizeof text) && ::fsync(fd) == 0;
  WipeSecret(text, sizeof text);
  if (fd >= 0) written = ::close(fd) == 0 && written;
  if (fd >= 0 && !written) ::unlink(name.c_str());
  if (written) temporary = name;
  return written;
}

}  // namespace

std::string GetInstitutionKeyPath() {
  const std::string folder = GetConfigFolderPath();
  return folder.empty() ? std::string() : folder + "/" + kKeyFileName;
}

bool GetInstitutionKey(unsigned char key[kInstitutionKeySize]) {
  const std::string path = GetInstitutionKeyPath();
  if (path.empty()) return false;
  LKeyFileState found = ReadKeyFile(path, key);
  if (found == kKeyFound) return true;
  if (found == kKeyRefused) {
    // A key others could read may be known to them: it counts as missing,
    // and the book's addresses are asked about once, as for a deleted key.
    LogPrintf("the institutions key %s is not a file readable by its owner only; a new key is made", kLogError,
              path.c_str());
    // An empty folder of that name goes; a fuller one keeps the key unmade.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::rmdir(path.c_str()) == 0) found = kKeyMissing;
  }
  const std::string folder = GetConfigFolderPath();
  if (!IsFolder(folder.c_str()) && !MakeDirectoryPath(folder.c_str()) && !IsFolder(folder.c_str())) return false;
  std::string temporary;
  if (!WriteFreshKey(path, temporary)) return false;
  // A missing key takes its name by a link, which never replaces a key
  // another copy made meanwhile (that one is read below); a key file that
  // holds no key, or that was refused, is replaced by the rename, which
  // replaces the name itself and never follows a link there.
  bool named = false;
  if (found == kKeyMissing)
    named = ::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST;
  else
    named = ::rename(temporary.c_str(), path.c_str()) == 0;
  ::unlink(temporary.c_str());
  return named && ReadKeyFile(path, key) == kKeyFound;
}

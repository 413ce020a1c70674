// Install-on-demand: signature check, the safe unpacker, program installs,
// the components folder and the folder copy with progress.
#include "services/LInstallOnDemand.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LBuildSettings.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "net/LHTTPClient.h"
#include "platform/PlatformFolders.h"
#include "services/LProductNames.h"
#include "services/LServiceEndpoints.h"

namespace {

// ---- Signing key and signatures ----

const char* g_pKeyOverride = nullptr;

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit, which DecodeKey tests
// before it combines two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 32 key bytes of 64 hexadecimal digits; false for anything else.
bool DecodeKey(const char* hex, unsigned char key[32]) {
  // The length is checked first, so the loop below can read two digits for each of the 32 bytes
  // without passing the end.
  if (!hex || std::strlen(hex) != 64) return false;
  for (int i = 0; i < 32; ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit of a pair is the high half: "a3" gives 10 * 16 + 3 = 163.
    key[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

// Fails when the file is longer than limit; data may then hold the part read so far, so callers
// use it only after true.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& data, size_t limit) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  data.clear();
  unsigned char buffer[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Checked before the block is added, so data never grows past limit.
    if (data.size() + n > limit) {
      ok = false;
      break;
    }
    data.insert(data.end(), buffer, buffer + n);
  }
  // fread returns 0 both at the end and on an error; only ferror tells a complete file from a
  // broken read.
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

// ---- Unpacking ----

// True when the relative path names something inside its folder: not
// empty, not absolute, and no ".." component.
bool IsSafeRelativePath(const std::string& path) {
  // An empty path is refused here, which also lets UnpackInto call path.back() later.
  if (path.empty() || path[0] == '/') return false;
  size_t start = 0;
  // Runs up to and including path.size(), so a last component is tested even after a trailing
  // slash. "a/../b" fails at its second part, while a name such as "..." passes because only an
  // exact ".." is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

// True when a link at the entry path with the target stays inside the
// folder: the target is relative and never climbs above the top.
bool IsLinkInside(const std::string& entry, const char* target) {
  // This test works on the text alone, before the link is made; AreLinksInside later resolves the
  // links on disk, where one may lead through another.
  if (!target || !*target || target[0] == '/') return false;
  int depth = 0;
  // The folders the entry lies in.
  for (size_t i = 0; i < entry.size(); ++i)
    if (entry[i] == '/' && i + 1 < entry.size()) ++depth;
  std::string t(target);
  size_t start = 0;
  while (start <= t.size()) {
    size_t end = t.find('/', start);
    if (end == std::string::npos) end = t.size();
    std::string part = t.substr(start, end - start);
    if (part == "..") {
      // The depth is tested at each step, not just at the end. For the entry "lib/x/link" it
      // starts at 2: the target "../../a" goes 1, 0, 1 and passes, while "../../../a" reaches -1
      // and fails.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

// True when a folder on the path is a link the archive made: nothing is
// written, or hard-linked, through one.
bool PassesThroughLink(const std::string& path, const std::set<std::string>& links) {
  // Looks up each leading part but not the whole path unless it ends in a slash: "a/b/c" tests "a"
  // and "a/b". The names in links must therefore carry no trailing slash.
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (links.count(path.substr(0, slash))) return true;
  return false;
}

// Frees the handle on every return from UnpackInto, which has many early ones; a failed allocation
// is tested there.
struct ArchiveReader {
  archive* a = archive_read_new();
  ~ArchiveReader() { archive_read_free(a); }
};

struct DiskWriter {
  archive* a = archive_write_disk_new();
  ~DiskWriter() { archive_write_free(a); }
};

// Copies the entry's data block by block, counting against the cap.
bool CopyEntryData(archive* in, archive* out, uint64_t& total, uint64_t cap) {
  // total is the caller's running sum over all entries, so the cap holds for the archive as a
  // whole. The bytes counted are those after decompression, which the size of the archive file
  // does not reveal.
  const void* block;
  size_t size;
  la_int64_t offset;
  for (;;) {
    int r = archive_read_data_block(in, &block, &size, &offset);
    if (r == ARCHIVE_EOF) return true;
    // A mere warning from the library also ends the copy: anything but ARCHIVE_OK is a failure.
    if (r != ARCHIVE_OK) return false;
    total += size;
    // Tested before the write, so the block that crosses the cap never reaches the disk.
    if (total > cap) return false;
    if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return false;
  }
}

// True when every link in the tree resolves to something inside the top
// folder (links may lead through other links, so each is resolved whole).
bool AreLinksInside(const char* top, const char* folder) {
  // The top is resolved too, because the links below are compared as real paths; a link in the
  // path leading to the top would otherwise make each comparison fail.
  char realTop[PATH_MAX];
  if (!::realpath(top, realTop)) return false;
  const size_t topLength = std::strlen(realTop);
  DIR* dir = ::opendir(folder);
  if (!dir) return false;
  bool inside = true;
  while (dirent* e = ::readdir(dir)) {
    char path[kShortTextSize];
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // A path too long to examine counts as a failure, since what lies there could not be checked.
    if (!PathJoinWhole(path, folder, e->d_name)) {
      inside = false;
      break;
    }
    struct stat st {};
    // lstat describes a link itself instead of what it points to. Linked folders are thus never
    // descended into, which keeps the recursion from running in circles.
    if (::lstat(path, &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      // The character after the prefix must be a slash: with the top "/x/ab", the result
      // "/x/abc/f" shares the first five characters but is outside. A link to the top itself fails
      // as well, and so does a dangling one, because realpath cannot resolve it.
      if (!::realpath(path, resolved) || std::strncmp(resolved, realTop, topLength) != 0 ||
          resolved[topLength] != '/') {
        inside = false;
        break;
      }
    } else if (S_ISDIR(st.st_mode) && !AreLinksInside(top, path)) {
      inside = false;
      break;
    }
  }
  ::closedir(dir);
  return inside;
}

// Stops at the first entry that breaks a rule, leaving what was already written in the folder. The
// caller, UnpackArchiveToPrivateFolder, deletes that remainder, so the folder must be a fresh one
// that holds nothing else.
bool UnpackInto(const char* archivePath, const char* folder, const LUnpackLimits& limits) {
  ArchiveReader reader;
  DiskWriter writer;
  if (!reader.a || !writer.a) return false;
  archive_read_support_format_tar(reader.a);
  archive_read_support_format_gnutar(reader.a);
  archive_read_support_format_zip(reader.a);
  archive_read_support_filter_all(reader.a);
  // Owners, ACLs, extended attributes and file flags are not restored;
  // modes are set below; paths are checked here and once more by the
  // writer, which also refuses to write through a link.
  archive_write_disk_set_options(
      writer.a, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_PERM);
  if (archive_read_open_filename(reader.a, archivePath, 65536) != ARCHIVE_OK) return false;
  uint64_t total = 0;
  uint32_t entries = 0;
  std::set<std::string> links;  // the links made so far, by archive path
  archive_entry* entry;
  for (;;) {
    int r = archive_read_next_header(reader.a, &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return false;
    // Counted before the test: with a limit of 10, the eleventh header ends the unpacking.
    if (++entries > limits.nMaxEntries) return false;
    const char* name = archive_entry_pathname(entry);
    if (!name) return false;
    std::string path(name);
    if (!IsSafeRelativePath(path)) return false;
    // Has to come before the header is written, as writing "a/b" after a link "a" would land
    // wherever "a" points.
    if (PassesThroughLink(path, links)) return false;
    mode_t mode = archive_entry_mode(entry);
    // One set-user-ID or set-group-ID entry refuses the whole archive instead of just losing its
    // bits.
    if (mode & (S_ISUID | S_ISGID)) return false;
    const char* hardlink = archive_entry_hardlink(entry);
    std::string linkTarget;
    if (hardlink) {
      std::string target(hardlink);
      // A hard link may name neither a link made earlier nor anything reached through one, because
      // it would give that outside file a second name in the tree.
      if (!IsSafeRelativePath(target) || links.count(target) || PassesThroughLink(target, links)) return false;
      // The writer takes a hard link's target as a path of its own, not relative to the entry, so
      // it needs the folder in front. A symbolic link's target is left as it is, since it is read
      // from where the link lies.
      linkTarget = std::string(folder) + "/" + target;
      archive_entry_set_hardlink(entry, linkTarget.c_str());
    } else {
      switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
          // Only the owner's execute bit survives: 0755 becomes 0700 and 0644 becomes 0600.
          archive_entry_set_perm(entry, (mode & S_IXUSR) ? 0700 : 0600);
          break;
        case AE_IFDIR:
          archive_entry_set_perm(entry, 0700);
          break;
        case AE_IFLNK:
          if (!IsLinkInside(path, archive_entry_symlink(entry))) return false;
          // Stored without a trailing slash, the form in which PassesThroughLink looks names up.
          links.insert(path.back() == '/' ? path.substr(0, path.size() - 1) : path);
          break;
        default:
          return false;  // devices, fifos, sockets
      }
      // A size the header declares is checked before any byte is written.
      const la_int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
      // The subtraction cannot wrap, as CopyEntryData fails once total exceeds the cap. With a cap
      // of 100 and 70 bytes written, a declared 40 is more than the remaining 30 and is refused.
      // An entry without a declared size is left to the count in CopyEntryData.
      if (declared > 0 && static_cast<uint64_t>(declared) > limits.nMaxBytes - total) return false;
    }
    // Done after the checks, which work on the archive's own relative path; links keeps that form
    // too.
    std::string full = std::string(folder) + "/" + path;
    archive_entry_set_pathname(entry, full.c_str());
    archive_entry_set_uid(entry, ::getuid());
    archive_entry_set_gid(entry, ::getgid());
    if (archive_write_header(writer.a, entry) != ARCHIVE_OK) return false;
    if (!CopyEntryData(reader.a, writer.a, total, limits.nMaxBytes)) return false;
    if (archive_write_finish_entry(writer.a) != ARCHIVE_OK) return false;
  }
  // Closing comes first because the writer puts off some folder attributes until then. The links
  // are resolved last, when each target an entry could supply is on disk.
  if (archive_write_close(writer.a) != ARCHIVE_OK || !AreLinksInside(folder, folder)) return false;
  // Folders the archive made implicitly get the same private modes.
  ChmodRecursive(folder);
  return true;
}

// Puts the source in place of the target: a target that exists is moved
// aside into the holding folder first and removed once the source is in.
bool RenameIntoPlace(const char* source, const char* target, const char* holding) {
  // All three paths must lie on one file system, as rename cannot cross to another. Both callers
  // ensure this by passing as holding a private folder made beside the target, and they delete
  // that folder afterwards.
  char aside[kShortTextSize];
  struct stat st {};
  // lstat makes a target that is a link count as present even when it dangles, and the link itself
  // is what gets moved aside.
  const bool hadTarget = ::lstat(target, &st) == 0;
  if (hadTarget) {
    // When the old target cannot be moved aside, nothing has changed yet and it stays in use.
    if (!PathJoinInFolder(aside, holding, ".replaced") || ::rename(target, aside) != 0) return false;
  }
  if (::rename(source, target) != 0) {
    // Puts the old target back, so a failed replacement does not leave the place empty.
    if (hadTarget) ::rename(aside, target);
    return false;
  }
  if (hadTarget) {
    // st was read before the move and still describes what now lies aside; a link or a file is
    // unlinked without being followed.
    if (S_ISDIR(st.st_mode))
      DeleteFolderRecursive(aside);
    else
      ::unlink(aside);
  }
  return true;
}

// ---- Components ----

enum LComponentKind : int {
  kComponentSystemTool,   // a program of the system
  kComponentSystemLib,    // the system's compression library
  kComponentLibraryFile,  // a library under a fixed file name
  kComponentLibraryDir,   // a folder holding a fixed library file
  kComponentToolDir,      // a folder holding a tool named like it and its data
  kComponentMediaDir,     // a folder holding a fixed list of files
  kComponentStubDir,      // a folder holding a file named like it
};

// How files is read depends on kind. Slots not filled in the table are null, which ends a search
// through a shorter list.
struct LComponentPackage {
  const char* szName;  // the package name
  int nPrefix;         // letters compared (any case); 0: the whole name, exactly
  LComponentKind kind;
  const char* files[8];  // the fixed files (system paths, file names or files inside)
};

// The components the maker's programs share.
const LComponentPackage kComponentPackages[] = {
    {"unzipper", 7, kComponentSystemTool, {"/usr/bin/unzip"}},
    {"zlib",
     4,
     kComponentSystemLib,
     {"/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib64/libz.so.1",
      "/usr/lib/libz.so.1"}},
    {"QXVCore", 0, kComponentLibraryFile, {"libqxvcore.so"}},
    {"QXVNetwork", 0, kComponentLibraryFile, {"libqxvnetwork.so"}},
    {"QXVCipher", 0, kComponentLibraryFile, {"QXVCipher.so"}},
    {"QXVCharts", 0, kComponentLibraryDir, {"lib/libqxvcharts.so"}},
    {"QXVPrinting", 0, kComponentLibraryDir, {"lib/libqxvprinting.so"}},
    {"QXVUpdater", 0, kComponentToolDir, {"QXVUpdater", "updater.dat"}},
    {"Media Tools",
     6,
     kComponentMediaDir,
     {"bin/mediaconvert", "bin/mediaprobe", "lib/libqxvmedia.so", "lib/libqxvcodec.so", "share/codecs.dat",
      "share/formats.dat", "share/profiles.dat", "share/license.txt"}},
    {"QXVLauncherStub", 0, kComponentStubDir, {}},
};

// The first match in table order wins. "zlib" compares 4 letters in any case, so "ZLIB1" matches;
// "Media Tools" compares 6, the space included, so "media files" matches and "MediaTools" does
// not. Returns null for a package not in the table.
const LComponentPackage* FindPackage(const char* name) {
  for (const LComponentPackage& p : kComponentPackages) {
    if (p.nPrefix ? strncasecmp(name, p.szName, static_cast<size_t>(p.nPrefix)) == 0 : std::strcmp(name, p.szName) == 0)
      return &p;
  }
  return nullptr;
}

// most counts the terminating null, so the text itself may have at most most - 1 bytes.
bool IsUnderBytes(const char* text, size_t most) { return std::strlen(text) < most; }

}  // namespace

// ---- The signing key ----

const char* GetPackageSigningKey() { return g_pKeyOverride ? g_pKeyOverride : PW_PACKAGE_SIGNING_KEY; }

// Keeps the pointer, not a copy: the text must outlive its use. Null brings back the built-in key.
void SetPackageSigningKeyForTesting(const char* hexKey) { g_pKeyOverride = hexKey; }

// True only if the key, the signature file and the data can all be read and the signature matches;
// every other outcome is false, with no way to tell the reasons apart.
bool VerifyDetachedSignature(const char* file, const char* signatureFile, const char* hexKey) {
  unsigned char key[32];
  if (!DecodeKey(hexKey, key)) return false;
  std::vector<unsigned char> signature, data;
  // The limit refuses 65 bytes or more and the size test refuses 63 or fewer, so exactly 64
  // remain, the length of an Ed25519 signature.
  if (!ReadWholeFile(signatureFile, signature, 64) || signature.size() != 64) return false;
  // The whole file is held in memory, up to the unpacker's default byte limit.
  if (!ReadWholeFile(file, data, LUnpackLimits().nMaxBytes)) return false;
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key, sizeof key);
  if (!pkey) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // No digest is named because Ed25519 takes the message itself, in a single call; this is why the
  // data is not fed in pieces.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
            EVP_DigestVerify(ctx, signature.data(), signature.size(), data.data(), data.size()) == 1;
  // Both free functions accept null, so a failed context allocation needs no path of its own.
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return ok;
}

// ---- The unpacker ----

bool UnpackArchiveToPrivateFolder(const char* archive, const char* folder, char out[kShortTextSize],
                                  const LUnpackLimits& limits) {
  // The private folder is made inside the destination folder, which lets callers move the result
  // out by a plain rename.
  MakePrivateFolderIn(out, folder);
  if (!*out) return false;
  if (UnpackInto(archive, out, limits)) return true;
  // Removes a half-written tree and empties out, so a caller sees either a complete tree or no
  // path at all.
  DeleteFolderRecursive(out);
  out[0] = '\0';
  return false;
}

// Unpacks everything into a private folder first, then moves the top-level entries over. A failed
// unpacking therefore leaves the existing contents alone. A top-level folder replaces one of the
// same name as a whole; the two are not merged.
bool UnzipArchive(const char* archive, const char* folder) {
  char temp[kShortTextSize];
  if (!UnpackArchiveToPrivateFolder(archive, folder, temp)) return false;
  bool ok = true;
  if (DIR* dir = ::opendir(temp)) {
    // The names are collected before anything moves, because the renames below change the very
    // folder being read and also place ".replaced" in it.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
      if (!IsSkippedDirEntry(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
      char from[kShortTextSize], to[kShortTextSize];
      // One entry that fails does not stop the others, so false can mean that part of the archive
      // is in place.
      if (!PathJoinWhole(from, temp, name.c_str()) || !PathJoinWhole(to, folder, name.c_str()) ||
          !RenameIntoPlace(from, to, temp))
        ok = false;
    }
  } else {
    ok = false;
  }
  // Also clears away entries that could not be moved.
  DeleteFolderRecursive(temp);
  return ok;
}

// ---- Private folders ----

void MakePrivateFolderIn(char out[kShortTextSize], const char* folder) {
  char pattern[kShortTextSize];
  // mkdtemp replaces the six X's in place and creates the folder under a name not yet taken. The
  // parent must already exist, as it is not created here.
  if (!PathJoinWhole(pattern, folder, "0XXXXXX") || !::mkdtemp(pattern)) {
    out[0] = '\0';
    return;
  }
  ::chmod(pattern, 0700);
  // out is written only after success; the failure path above empties it, which callers test.
  CopyStringBounded(out, pattern, kShortTextSize);
}

void MakePrivateTempFolder(char out[kShortTextSize]) {
  char caches[kShortTextSize];
  GetCachesFolder(caches);
  MakePrivateFolderIn(out, caches);
}

// ---- Programs ----

void GetProductInstallRoot(char out[kShortTextSize]) {
  PathJoinInFolder(out, PlatformHomeFolder().c_str(), ".local/lib");
}

// out is filled by the first attempt even when that fails, so it means something only when true is
// returned.
bool FindInstalledProduct(char out[kShortTextSize], const char* appName) {
  char root[kShortTextSize], bin[kShortTextSize];
  GetProductInstallRoot(root);
  // A folder of the right name counts only if it holds "bin"; otherwise the system-wide search
  // decides.
  if (PathJoinWhole(out, root, appName) && PathJoinWhole(bin, out, "bin") && IsFolder(bin)) return true;
  return FindApplicationBundle(out, appName);
}

// A short name "Foo" gives "foolinux.tar.gz": the lower-casing comes last and covers the whole
// name.
void GetProductArchiveName(char out[kShortTextSize], const char* appName) {
  char shortName[kShortTextSize];
  GetProductInstallerName(shortName, appName);
  SNPrintf(out, kShortTextSize, "%slinux.tar.gz", shortName);
  MakeLowerInPlace(out);
}

LTaskResult InstallProductOnDemand(LTaskContext& task, const LProductRunRequest& request) {
  task.SetStatusText("Download install-on-demand", 0);
  task.SetStatusText(request.product, 1);
  const char* appName = GetProductAppName(request.product);
  char tree[kShortTextSize];
  // A product already present ends the task before any download and without touching its settings.
  if (FindInstalledProduct(tree, appName)) return kTaskDone;
  // Without a key no signature could pass, as DecodeKey demands 64 digits; stopping here spares a
  // pointless download and gives the user another way.
  if (!*GetPackageSigningKey()) {
    task.ReportErrorF(
        "%s cannot be installed from here: this build of Pursewell installs no downloaded programs. "
        "Please install it with your system's package manager.",
        appName);
    return kTaskFailed;
  }
  LTaskResult result = kTaskFailed;
  bool anyHost = false;
  // The company host is tried first. Only kTaskFailed leads to the next host; success or a stop
  // ends the loop.
  for (LServiceHost kind : {kServiceCompanyWeb, kServiceProductWeb}) {
    char host[kShortTextSize];
    if (!GetServiceHost(kind, host)) continue;
    // Tells the two messages below apart: a download that failed, or no host to download from.
    anyHost = true;
    result = DownloadAndInstallProduct(task, host, request);
    if (result != kTaskFailed) break;
  }
  if (result == kTaskFailed)
    task.ReportError(anyHost ? "Download failed, please check your internet connection and try again"
                             : "Downloading programs is turned off: no web host is configured.");
  if (!*request.installedBy) return result;
  // The settings of the new program are written only once it can be found on disk.
  if (!FindInstalledProduct(tree, appName)) return kTaskFailed;
  WriteProfileStringForApp(kPreferenceCurrentUser, appName, "Software", "InstalledBy", request.installedBy);
  char svar[kShortTextSize];
  GetCurrentUserProfileString("Software", "SVar", "", svar);
  // An empty value is not passed on, so the installed program gets no blank entry.
  if (*svar) WriteProfileStringForApp(kPreferenceCurrentUser, appName, "Software", "InstallerSVar", svar);
  return result;
}

// Tries one host. Archive and signature go into the same private folder, which is removed on each
// way out once it exists; what remains after success is the installed tree.
LTaskResult DownloadAndInstallProduct(LTaskContext& task, const char* host, const LProductRunRequest& request) {
  const char* appName = GetProductAppName(request.product);
  char name[kShortTextSize], folder[kShortTextSize], archive[kShortTextSize], signature[kShortTextSize],
      signatureName[kShortTextSize];
  GetProductArchiveName(name, appName);
  SNPrintf(signatureName, sizeof signatureName, "%s.sig", name);
  MakePrivateTempFolder(folder);
  if (!*folder) return kTaskFailed;
  if (!PathJoinInFolder(archive, folder, name) || !PathJoinInFolder(signature, folder, signatureName)) {
    DeleteFolderRecursive(folder);
    return kTaskFailed;
  }
  LTaskResult result = DownloadProductArchive(task, host, name, archive, request);
  // The signature sits beside the archive under the same name plus ".sig". Each step runs only
  // when the one before is done, so a stop or a failure passes through unchanged.
  if (result == kTaskDone) result = DownloadProductArchive(task, host, signatureName, signature, request);
  if (result == kTaskDone) result = InstallProductArchive(archive, signature, appName);
  DeleteFolderRecursive(folder);
  return result;
}

LTaskResult DownloadProductArchive(LTaskContext& task, const char* host, const char* archiveName, const char* target,
                                   const LProductRunRequest& request) {
  char url[kShortTextSize], webFolder[kShortTextSize];
  // SNPrintfCount gives the length the full address needs; one that would be cut is refused, as it
  // would name something else.
  if (SNPrintfCount(url, sizeof url, "https://%s/components/%s", host, archiveName) >= static_cast<int>(kShortTextSize))
    return kTaskFailed;
  if (!IsConfiguredServiceURL(url)) return kTaskFailed;
  LTaskResult result = DownloadURLToFile(task, url, target);
  // Success and a stop are both final; only a failure goes on to the second address, in the
  // product's own web folder.
  if (result != kTaskFailed) return result;
  GetProductWebFolder(webFolder, GetProductAppName(request.product));
  if (SNPrintfCount(url, sizeof url, "https://%s/%s/%s", host, webFolder, archiveName) >=
      static_cast<int>(kShortTextSize))
    return kTaskFailed;
  return DownloadURLToFile(task, url, target);
}

LTaskResult InstallProductArchive(const char* archive, const char* signature, const char* appName) {
  // The signature is checked before the unpacker opens the archive, so its parser never runs on a
  // file that fails.
  if (!VerifyDetachedSignature(archive, signature, GetPackageSigningKey())) return kTaskFailed;
  char root[kShortTextSize], temp[kShortTextSize], tree[kShortTextSize], target[kShortTextSize], bin[kShortTextSize];
  GetProductInstallRoot(root);
  // The private folder is made directly in root, and mkdtemp does not create missing parents.
  MakeDirectoryPath(root);
  if (!UnpackArchiveToPrivateFolder(archive, root, temp)) return kTaskFailed;
  // The archive holds the application's tree under its name.
  LTaskResult result = kTaskFailed;
  // The order matters: the new tree is found and seen to hold "bin" before RenameIntoPlace touches
  // an installed version. An archive without that layout leaves the old one as it was.
  if (PathJoinWhole(tree, temp, appName) && PathJoinWhole(bin, tree, "bin") && IsFolder(bin) &&
      PathJoinWhole(target, root, appName) && RenameIntoPlace(tree, target, temp))
    result = kTaskDone;
  // Anything the archive held outside the application's tree goes with it.
  DeleteFolderRecursive(temp);
  return result;
}

// ---- Components ----

bool GetComponentsFolder(char out[kShortTextSize]) {
  // A folder that cannot be named whole in a short path is none: a cut
  // path would name another one.
  char appData[kPathSize];
  GetAppDataFolder(appData);
  if (!*appData || !PathJoinWhole(out, appData, "Components")) return false;
  struct stat st {};
  // lstat does not follow links, so a link in the folder's place fails the S_ISDIR test below even
  // if it leads to a folder.
  if (::lstat(out, &st) != 0) {
    MakeDirectoryPath(out);
    // Looks again instead of relying on the creation call, and fills st for the tests that follow.
    if (::lstat(out, &st) != 0) return false;
  }
  if (!S_ISDIR(st.st_mode)) return false;
  // Any right for group or others triggers the change: 0755 becomes 0700, while 0700 is left
  // alone.
  if (st.st_mode & 0077) ::chmod(out, 0700);
  return true;
}

void GetBundledComponentsFolder(char out[kShortTextSize]) {
  // A cut path would name another folder: none then.
  char resources[kPathSize];
  // A returned length that reaches the buffer size marks a cut path, which is treated like a
  // missing one.
  if (GetResourcesFolder(resources, sizeof resources) >= sizeof resources || !*resources ||
      !PathJoinWhole(out, resources, "resources/components"))
    out[0] = '\0';
}

// On success out names the file to use, which for a folder component is a file inside it. On
// failure out may still hold the last path tried, so callers must go by the result.
bool FindComponent(const char* package, char out[kShortTextSize]) {
  const LComponentPackage* known = FindPackage(package);
  // Answered before the components folder is asked for, so the system tool is found even when that
  // folder cannot be made.
  if (known && known->kind == kComponentSystemTool) {
    CopyStringBounded(out, known->files[0], kShortTextSize);
    return FileExists(out);
  }
  char folder[kShortTextSize];
  if (!GetComponentsFolder(folder)) {
    CopyStringBounded(out, folder, kShortTextSize);
    return false;
  }
  if (known && known->kind == kComponentSystemLib) {
    // The first path that exists wins; the null test ends the list where the table gave fewer than
    // eight.
    for (const char* path : known->files) {
      if (!path) break;
      CopyStringBounded(out, path, kShortTextSize);
      if (FileExists(out)) return true;
    }
    return false;
  }
  // A library is stored under its fixed file name, "QXVCore" as "libqxvcore.so"; anything else
  // lies under the package name itself.
  const char* fileName = known && known->kind == kComponentLibraryFile ? known->files[0] : package;
  if (!IsUnderBytes(fileName, kShortTextSize) || !PathJoinWhole(out, folder, fileName)) return false;
  if (!FileExists(out)) return false;
  // A plain file is the component itself. A folder must pass the test for its kind, and an unknown
  // package has no such test, hence the refusal that follows.
  if (!IsFolder(out)) return true;
  if (!known) return false;
  char inside[kShortTextSize];
  switch (known->kind) {
    case kComponentLibraryDir:
      if (!PathJoinWhole(inside, out, known->files[0]) || !FileExists(inside)) return false;
      break;
    case kComponentToolDir: {
      char data[kShortTextSize];
      if (!PathJoinWhole(inside, out, known->files[0]) || !FileExists(inside) ||
          !PathJoinWhole(data, out, known->files[1]) || !FileExists(data))
        return false;
      break;
    }
    case kComponentMediaDir: {
      // All eight files must be present. The loop has no null test because this table row fills
      // each slot; a shorter list would need one.
      for (const char* name : known->files) {
        if (!PathJoinWhole(inside, out, name) || !FileExists(inside)) return false;
      }
      // The loop leaves inside at the last file checked, so it is set back to the first, which is
      // the one reported.
      PathJoin(inside, out, known->files[0]);
      break;
    }
    case kComponentStubDir:
      if (!PathJoinWhole(inside, out, package) || !FileExists(inside)) return false;
      break;
    // Reached when a folder lies where a single library file belongs.
    default:
      return false;
  }
  CopyStringBounded(out, inside, kShortTextSize);
  return true;
}

LTaskResult CopyComponentFile(const char* package, const char* source) {
  char folder[kShortTextSize], target[kShortTextSize];
  if (!GetComponentsFolder(folder) || !PathJoinWhole(target, folder, package)) return kTaskFailed;
  CopyFileSafely(source, target);
  // The result rests on the target being there, not on what the copy call returned.
  return FileExists(target) ? kTaskDone : kTaskFailed;
}

LTaskResult MoveComponentFile(const char* package, const char* sourceFolder) {
  char folder[kShortTextSize], target[kShortTextSize];
  if (!GetComponentsFolder(folder) || !PathJoinWhole(target, folder, package)) return kTaskFailed;
  CopyFolderTree(sourceFolder, target);
  return FileExists(target) ? kTaskDone : kTaskFailed;
}

// Unpacks into the components folder, then makes sure the component carries the name FindComponent
// will look for, renaming the unpacked entry if needed.
LTaskResult UnpackComponentArchive(const char* package, const char* archive, bool deleteArchive) {
  char folder[kShortTextSize], target[kShortTextSize], title[kShortTextSize], unpacked[kShortTextSize];
  if (!GetComponentsFolder(folder)) return kTaskFailed;
  if (!UnzipArchive(archive, folder)) return kTaskFailed;
  // Only after a successful unpacking, so a failed one can be tried again with the same archive.
  // The path text is still used below to derive the title.
  if (deleteArchive) ::unlink(archive);
  const LComponentPackage* known = FindPackage(package);
  const char* fileName = known && known->kind == kComponentLibraryFile ? known->files[0] : package;
  if (!PathJoinWhole(target, folder, fileName)) return kTaskFailed;
  if (!FileExists(target)) {
    // "name.tar.gz" unpacks as "name".
    PathGetFileTitle(title, archive);
    // Cuts at the first ".tar", so a title of either "name.tar" or "name.tar.gz" becomes "name".
    if (char* dot = std::strstr(title, ".tar")) *dot = '\0';
    if (!PathJoinWhole(unpacked, folder, title) || !FileExists(unpacked)) return kTaskFailed;
    // rename cannot cross file systems and reports EXDEV; only then is the file copied, and the
    // original is removed only if the copy succeeded.
    if (::rename(unpacked, target) != 0 && errno == EXDEV && CopyFileSafely(unpacked, target)) ::unlink(unpacked);
  }
  return FileExists(target) ? kTaskDone : kTaskFailed;
}

// Counts through all subfolders. A file needs all three execute bits to pass: 0755 does, 0700 is
// counted. Folders themselves are not counted, and one that cannot be opened adds 0.
int CountFilesWithoutExecuteRights(const char* folder) {
  DIR* dir = ::opendir(folder);
  if (!dir) return 0;
  int count = 0;
  while (dirent* e = ::readdir(dir)) {
    char path[kShortTextSize];
    if (IsSkippedDirEntry(e->d_name) || !PathJoinWhole(path, folder, e->d_name)) continue;
    struct stat st {};
    if (::lstat(path, &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      count += CountFilesWithoutExecuteRights(path);
    else if ((st.st_mode & 0111) != 0111)
      ++count;
  }
  ::closedir(dir);
  return count;
}

// target must already exist, as only the subfolders below it are created here. A source that
// cannot be opened counts as done, and entries that cannot be examined are skipped without failing
// the task.
LTaskResult CopyFolderWithProgress(LTaskContext& task, const char* source, const char* target) {
  char shown[kShortTextSize];
  CopyStringBounded(shown, PathLastComponent(source), sizeof shown);
  task.SetStatusText(shown, 1);
  DIR* dir = ::opendir(source);
  if (!dir) return kTaskDone;
  // The folder is read to the end and closed before the recursion, so a deep tree does not hold
  // one open handle per level.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    // Asked before each entry: a stop takes effect between files and leaves those already copied
    // in place.
    if (task.IsStopRequested()) return kTaskStopped;
    char from[kShortTextSize], to[kShortTextSize];
    if (!PathJoinWhole(from, source, name.c_str()) || !PathJoinWhole(to, target, name.c_str())) continue;
    struct stat st {};
    if (::lstat(from, &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ::mkdir(to, kPrivateFolderMode);
      LTaskResult r = CopyFolderWithProgress(task, from, to);
      // Hands a stop inside a subfolder up through all levels.
      if (r != kTaskDone) return r;
      // The nested call put its own folder name in the status line, so this folder's name is shown
      // again.
      task.SetStatusText(shown, 1);
    } else {
      CopyFileSafely(from, to);
    }
  }
  return kTaskDone;
}

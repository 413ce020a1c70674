// Installation and first run (see LInstallation.h).
#include "services/LInstallation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "datastore/LInstall.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSharedSettings.h"
#include "foundation/LSystemUtils.h"
#include "net/LHTTPClient.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformProcess.h"
#include "services/LCrashDetection.h"
#include "services/LLaunchAgents.h"
#include "services/LServiceEndpoints.h"
#include "services/LUsageCounts.h"
#include "services/LWebLinks.h"

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kSoftware = "Software";
constexpr const char* kTemplateName = "pursewell-0.vdb";
constexpr const char* kEntryName = "com.qxvsoftware.pursewell";
// The class (WM_CLASS) of the program's windows: its executable's name,
// which the desktop entry names so that a dock ties the two together.
constexpr const char* kWindowClass = "pursewell";
// The sizes of the program's icon in the hicolor theme (besides the
// scalable one), as scripts/make-icons draws them.
constexpr const char* kIconSizes[] = {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"};
constexpr const char* kReferralPath = "/cgi-bin/getrefdata.exe";
constexpr uint32_t kReferralBudgetMs = 20000;
constexpr size_t kReferralReplySize = 4096;

// The tree to start instead of this one; empty while none is installed.
std::string& InstalledTree() {
  static std::string tree;
  return tree;
}

void DeleteWithTwin(const char* section, const char* key) {
  DeleteProfileValue(kPreferenceCurrentUser, section, key);
  char twin[kShortTextSize];
  SNPrintf(twin, sizeof twin, "__%s", key);
  DeleteProfileValue(kPreferenceCurrentUser, section, twin);
}

// How far a tree copy is, for its progress window; a stop request of the
// task ends the copy between two files.
struct LTreeCopy {
  LTaskContext* pTask = nullptr;  // null: no progress and no stop
  uint64_t nTotal = 0;            // bytes of the regular files to copy
  uint64_t nDone = 0;             // bytes copied so far
};

// The bytes of the regular files under the folder (links not followed).
uint64_t TreeSize(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  uint64_t total = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      total += TreeSize(path);
    else if (S_ISREG(st.st_mode))
      total += static_cast<uint64_t>(st.st_size);
  }
  ::closedir(dir);
  return total;
}

// Copies the folder's entries into the target (made 0700 when missing).
// With keep, files already in the target stay, except the template at the
// top. Links are skipped, never followed. False when an entry failed or the
// copy's task asked to stop.
bool CopyTree(const std::string& source, const std::string& target, bool keep, bool top, LTreeCopy* copy = nullptr) {
  if (!IsFolder(target.c_str()) && (::mkdir(target.c_str(), kPrivateFolderMode) != 0)) return false;
  DIR* dir = ::opendir(source.c_str());
  if (!dir) return false;
  bool ok = true;
  while (const dirent* e = ::readdir(dir)) {
    if (copy && copy->pTask && copy->pTask->IsStopRequested()) {
      ok = false;
      break;
    }
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string from = source + "/" + name, to = target + "/" + name;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) {
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      ok = CopyTree(from, to, keep, false, copy) && ok;
    } else if (S_ISREG(st.st_mode)) {
      const bool replace = !keep || (top && name == kTemplateName) || !FileExists(to.c_str());
      if (replace) ok = CopyFileSafely(from.c_str(), to.c_str()) && ok;
      if (copy && copy->pTask && copy->nTotal > 0) {
        copy->nDone += static_cast<uint64_t>(st.st_size);
        copy->pTask->SetProgress(static_cast<double>(copy->nDone) / static_cast<double>(copy->nTotal));
      }
    }
  }
  ::closedir(dir);
  return ok;
}

std::string ResourcesOf(const std::string& tree) { return tree + "/share/pursewell"; }

// The icon files of the program in the hicolor theme, relative to the
// theme's folder.
std::vector<std::string> IconFiles() {
  std::vector<std::string> files;
  for (const char* size : kIconSizes) files.push_back(std::string(size) + "/apps/" + kEntryName + ".png");
  files.push_back(std::string("scalable/apps/") + kEntryName + ".svg");
  return files;
}

// The user's hicolor theme folder.
std::string UserIconTheme() { return PlatformUserFolder(kPlatformFolderAppSupport) + "/icons/hicolor"; }

// The value of the key in the reply, up to the next '&'.
bool ReplyValue(const char* reply, const char* key, LString& raw) {
  const char* at = std::strstr(reply, key);
  if (!at) return false;
  at += std::strlen(key);
  raw.AssignSubstring(at, std::strlen(at), 0, std::strcspn(at, "&\r\n"));
  return true;
}

bool ReportInstallFailure(const char* what) {
  const LString heading = StringPrintf("Failed to install %s Version %s", "Pursewell", kInstallVersion);
  ShowServiceMessage(LServiceMessage{2, heading.c_str(), what, {"OK"}});
  return false;
}

}  // namespace

time_t ExecutableMadeTime(const char* path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &info) != 0) return -1;
  if (info.stx_mask & STATX_BTIME) return static_cast<time_t>(info.stx_btime.tv_sec);
  return static_cast<time_t>(info.stx_mtime.tv_sec);
}

bool IsNewInstallationOf(const char* executable) {
  const int64_t installed = GetProfileInt64(kSettings, "InstallDate", -1);
  char version[kShortTextSize];
  GetCurrentUserProfileString(kSettings, "CurrentVersion", "", version);
  if (installed == -1 || std::strcmp(version, kInstallVersion) != 0) return true;
  return ExecutableMadeTime(executable) > installed;
}

bool IsNewInstallation() { return IsNewInstallationOf(PlatformExecutablePath().c_str()); }

void StoreReferralCode() {
  char resources[kShortTextSize], path[kShortTextSize];
  GetResourcesFolder(resources, sizeof resources);
  PathJoin(path, resources, "ref.txt");
  LString text, code;
  if (ReadWholeFile(path, text))
    code.AssignSubstring(text.c_str(), text.Length(), 0, std::strcspn(text.c_str(), "\r\n"));
  char cut[kShortTextSize];
  CopyStringBounded(cut, code.c_str(), sizeof cut);
  SetProfileString(kSoftware, "Ref", cut);
  SetSharedSetting(kSoftware, "Ref", cut);
}

bool CopyInstallFolder(const char* target) {
  char resources[kShortTextSize];
  GetResourcesFolder(resources, sizeof resources);
  const std::string source = std::string(resources) + "/install";
  if (!IsFolder(source.c_str())) return true;
  if (!IsFolder(target)) MakeDirectoryPath(target);
  return CopyTree(source, target, true, true);
}

bool WriteInstallRecords() {
  char old[kShortTextSize];
  GetCurrentUserProfileString(kSettings, "CurrentVersion", "", old);
  for (const char* key : {"VersionCheckAfterCrash", "LastCrashCheck", "OSCheck", "NewerVersion", "Thanks"})
    DeleteWithTwin(kSettings, key);
  LString problem;
  const bool installed = InstallUserDataFile(&problem);
  if (!old[0]) SetProfileString(kSettings, "OSCheckRequired", "1");
  const LString now = StringPrintf("%lld", static_cast<long long>(time(nullptr)));
  SetProfileString(kSettings, "InstallDate", now.c_str());
  if (GetProfileInt64(kSettings, "InstallDateFirst", 0) == 0)
    SetProfileString(kSettings, "InstallDateFirst", now.c_str());
  SetProfileString(kSettings, "RunsSinceLastInstall", "0");
  if (old[0] && std::strcmp(old, kInstallVersion) != 0) SetProfileString(kSettings, "PreviousVersion", old);
  SetProfileString(kSettings, "CurrentVersion", kInstallVersion);
  return installed;
}

LTaskResult FetchReferralData(LTaskContext& task) {
  char base[kShortTextSize];
  if (!MakeServiceURL(kServiceScript, kReferralPath, base)) return kTaskDone;  // nothing is asked
  char id[kShortTextSize];
  GetInstallationId(id);
  LString url = StringPrintf("%s?software=Pursewell&lang=EN&platform=Linux&download=", base);
  AppendQueryValue(url, "iid", id);
  std::string reply(kReferralReplySize, '\0');
  const LTaskResult r = HTTPSGetToBuffer(task, url.c_str(), reply.data(), reply.size(), kReferralBudgetMs);
  if (r != kTaskDone) return r;
  if (GetHTTPStatusCode(reply.c_str()) != 200) return kTaskFailed;
  const char* body = std::strstr(reply.c_str(), "\r\n\r\n");
  body = body ? body + 4 : reply.c_str();
  LString raw, value;
  if (ReplyValue(body, "refdata=", raw)) {
    AppendURLDecoded(value, raw.c_str());
    SetProfileString(kSoftware, "RefData", value.c_str());
  }
  if (ReplyValue(body, "country=", raw) && !raw.IsEmpty()) {
    char country[kShortTextSize];
    CopyStringBounded(country, raw.c_str(), sizeof country);
    SetProfileString(kSoftware, "InstCountry", country);
  }
  return kTaskDone;
}

void RunInstallStep(LTaskContext& task) {
  StoreReferralCode();
  char shared[kPathSize];
  GetSharedDataFolder(shared);
  if (*shared) CopyInstallFolder(shared);
  WriteInstallRecords();
  char id[kShortTextSize];
  GetCurrentUserProfileString(kSoftware, "IID", "", id);
  if (!id[0]) MakeInstallId();
  char refData[kShortTextSize];
  GetCurrentUserProfileString(kSoftware, "RefData", "", refData);
  if (!refData[0]) FetchReferralData(task);
}

bool CheckInstallation(bool installerOption) {
  InstalledTree().clear();
  bool installedCopy = false;
  if (installerOption && !IsInApplicationsFolder()) {
    if (!CopyToApplicationsFolder()) return false;
    installedCopy = true;
  }
  if (IsNewInstallation() || installerOption) {
    LInstallThread worker;
    worker.Start(4);
    SetProfileString(kSettings, "ContinueInstallAtExit", "1");
    DeleteWithTwin(kSoftware, "SVar");
    DeleteUsageCounts();
    // No language edition and no related program is offered here, so there
    // is no wizard page to show: the worker's step is waited for.
    LSimpleTaskContext wait;
    while (worker.IsRunning() && !worker.finished.IsSignalled()) wait.WaitForFd(worker.finished, 1000);
    if (installedCopy) RelaunchInstalledCopy();
    return !installedCopy;
  }
  if (installedCopy) {
    RelaunchInstalledCopy();
    return false;
  }
  return true;
}

void GetUserInstallFolder(char out[kShortTextSize]) {
  PathJoinInFolder(out, PlatformHomeFolder().c_str(), ".local/lib/pursewell");
}

void GetUserProgramLink(char out[kShortTextSize]) {
  PathJoinInFolder(out, PlatformHomeFolder().c_str(), ".local/bin/pursewell");
}

void GetUserDesktopEntryPath(char out[kShortTextSize]) {
  PathJoinInFolder(out, PlatformUserFolder(kPlatformFolderApplications).c_str(), kEntryName, ".desktop");
}

bool IsInApplicationsFolder() {
  const std::string bundle = PlatformBundleFolder();
  char user[kShortTextSize];
  GetUserInstallFolder(user);
  struct stat a {
  }, b{};
  if (::stat(bundle.c_str(), &a) == 0 && ::stat(user, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    return true;
  return bundle == "/usr" || bundle == "/usr/local" || bundle.rfind("/opt/", 0) == 0;
}

double GetTreeVersion(const char* tree) {
  LString text;
  if (!ReadWholeFile((ResourcesOf(tree) + "/version").c_str(), text)) return 0;
  return std::strtod(text.c_str(), nullptr);
}

bool WriteDesktopEntry(const char* path, const char* program) {
  LString exec;
  AppendDesktopExecArgument(exec, program);
  const LString text = StringPrintf(
      "[Desktop Entry]\nType=Application\nName=Pursewell\nGenericName=Personal Finance\n"
      "Comment=Keep your bank, card and investment accounts, budgets and reports\nExec=%s\nIcon=%s\n"
      "Terminal=false\nStartupWMClass=%s\nCategories=Office;Finance;\n",
      exec.c_str(), kEntryName, kWindowClass);
  const std::string folder = std::string(path).substr(0, std::string(path).rfind('/'));
  if (!IsFolder(folder.c_str())) MakeDirectoryPath(folder.c_str());
  return WriteFileSafely(path, text.c_str(), text.Length()) && ::chmod(path, 0644) == 0;
}

bool CopyToApplicationsFolder() {
  const std::string bundle = PlatformBundleFolder();
  char target[kShortTextSize];
  GetUserInstallFolder(target);
  // What an earlier try that was cut short left behind goes first: a half
  // copy, and an older tree that was moved aside but not put back.
  const std::string fresh = std::string(target) + ".new", old = std::string(target) + ".old";
  DeleteFolderRecursive(fresh.c_str());
  if (IsFolder(old.c_str()) && !FileExists(target)) ::rename(old.c_str(), target);
  DeleteFolderRecursive(old.c_str());
  if (IsFolder(target) && GetTreeVersion(target) >= GetTreeVersion(bundle.c_str())) {
    InstalledTree() = target;
    return true;
  }
  // The new tree is copied whole beside the target, with its progress in a
  // window, and takes its place only when complete.
  const std::string parent = std::string(target).substr(0, std::string(target).rfind('/'));
  if (!IsFolder(parent.c_str())) MakeDirectoryPath(parent.c_str());
  LTreeCopy copy;
  copy.nTotal = TreeSize(bundle);
  LSimpleTaskContext caller;
  const LTaskResult copied = RunServiceTask(caller, "Installing Pursewell", [&](LTaskContext& task) {
    task.SetStatusText(StringPrintf("Copying Pursewell into %s", target).c_str(), 0);
    copy.pTask = &task;
    const bool done = CopyTree(bundle, fresh, false, true, &copy);
    copy.pTask = nullptr;
    return done ? kTaskDone : task.IsStopRequested() ? kTaskStopped : kTaskFailed;
  });
  if (copied != kTaskDone) {
    DeleteFolderRecursive(fresh.c_str());
    if (copied == kTaskStopped) return false;
    return ReportInstallFailure(StringPrintf("Pursewell could not be copied into %s.", target).c_str());
  }
  if (IsFolder(target) && ::rename(target, old.c_str()) != 0) {
    DeleteFolderRecursive(fresh.c_str());
    return ReportInstallFailure(StringPrintf("The older copy in %s could not be replaced.", target).c_str());
  }
  if (::rename(fresh.c_str(), target) != 0) {
    ::rename(old.c_str(), target);
    return ReportInstallFailure(StringPrintf("Pursewell could not be moved into %s.", target).c_str());
  }
  DeleteFolderRecursive(old.c_str());
  InstalledTree() = target;
  // The command on PATH, the menu entry and its icon.
  char link[kShortTextSize], entry[kShortTextSize];
  GetUserProgramLink(link);
  const std::string program = std::string(target) + "/bin/pursewell";
  const std::string linkFolder = std::string(link).substr(0, std::string(link).rfind('/'));
  if (!IsFolder(linkFolder.c_str())) MakeDirectoryPath(linkFolder.c_str());
  ::unlink(link);
  bool ok = ::symlink(program.c_str(), link) == 0;
  GetUserDesktopEntryPath(entry);
  ok = WriteDesktopEntry(entry, program.c_str()) && ok;
  // The icon at every size the tree carries.
  const std::string theme = ResourcesOf(target) + "/resources/icons/hicolor";
  int icons = 0;
  for (const std::string& file : IconFiles()) {
    const std::string source = theme + "/" + file, copy = UserIconTheme() + "/" + file;
    if (!FileExists(source.c_str())) continue;
    const std::string folder = copy.substr(0, copy.rfind('/'));
    if (!IsFolder(folder.c_str())) MakeDirectoryPath(folder.c_str());
    ok = CopyFileSafely(source.c_str(), copy.c_str()) && ok;
    ++icons;
  }
  if (!ok || icons == 0) return ReportInstallFailure("The program's link, menu entry or icon could not be written.");
  return true;
}

bool RemoveUserInstallation(std::vector<std::string>* report) {
  bool ok = true;
  auto note = [&](const std::string& line) {
    if (report) report->push_back(line);
  };
  // Removes a file or link that exists; a failure is reported.
  auto removeFile = [&](const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (::unlink(path.c_str()) == 0) {
      note("Removed " + path);
    } else {
      note("Could not remove " + path + ": " + std::strerror(errno));
      ok = false;
    }
  };
  char tree[kShortTextSize], link[kShortTextSize], entry[kShortTextSize];
  GetUserInstallFolder(tree);
  GetUserProgramLink(link);
  GetUserDesktopEntryPath(entry);
  // The link on the PATH only when it leads into the tree: a program of
  // that name the user put there stays.
  char target[kShortTextSize] = {};
  struct stat st {};
  if (::lstat(link, &st) == 0 && S_ISLNK(st.st_mode) && ::readlink(link, target, sizeof target - 1) > 0 &&
      std::strncmp(target, tree, std::strlen(tree)) == 0 && target[std::strlen(tree)] == '/')
    removeFile(link);
  removeFile(entry);
  for (const std::string& file : IconFiles()) removeFile(UserIconTheme() + "/" + file);
  // The tree, and what an interrupted copy left beside it; a link in its
  // place is not followed.
  for (const std::string& folder : {std::string(tree), std::string(tree) + ".new", std::string(tree) + ".old"}) {
    if (::lstat(folder.c_str(), &st) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      removeFile(folder);
      continue;
    }
    if (DeleteFolderRecursive(folder.c_str())) {
      note("Removed " + folder);
    } else {
      note("Could not remove all of " + folder);
      ok = false;
    }
  }
  return ok;
}

bool RelaunchInstalledCopy() {
  if (InstalledTree().empty()) return false;
  const std::string program = InstalledTree() + "/bin/pursewell";
  const char* const argv[] = {program.c_str(), nullptr};
  const int pid = PlatformSpawn(program.c_str(), argv, false, kSpawnNullInput, kSpawnInherit);
  if (pid < 0) return false;
  PlatformReapInBackground(pid);
  return true;
}

// The program's start-up (LProgramEntry.h).
#include "program/LProgramEntry.h"

#include <sys/resource.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "app/kit/LAppServices.h"
#include "datastore/LBackup.h"
#include "datastore/LInstall.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LPreferences.h"
#include "foundation/LProcess.h"
#include "program/LProgramJobs.h"
#include "services/LCrashDetection.h"
#include "services/LInstallation.h"
#include "services/LRelatedPrograms.h"
#include "services/LRelatedProgramsWindows.h"
#include "toolkit/frame/LApplication.h"

namespace {

// Deletes a preference together with its protected twin ("__" before the
// key name).
void DeletePreferenceAndSecret(const char* section, const char* key) {
  DeleteProfileValue(kPreferenceCurrentUser, section, key);
  char secret[kShortTextSize];
  std::snprintf(secret, sizeof secret, "__%s", key);
  DeleteProfileValue(kPreferenceCurrentUser, section, secret);
}

}  // namespace

void InitProcessEnvironment(int argc, char** argv) {
  RegisterThreadName("MAIN");
  StoreProgramArguments(argc, argv);
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    rlim_t wanted = 4096;
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) wanted = limit.rlim_max;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur < wanted) {
      limit.rlim_cur = wanted;
      setrlimit(RLIMIT_NOFILE, &limit);  // a failure is of no consequence
    }
  }
}

void ReconcileInstallationMarkers() {
  char version[kShortTextSize], by[kShortTextSize];
  GetCurrentUserProfileString("Software", "InstalledByVersion", "", version);
  if (version[0]) {
    if (std::strcmp(version, kInstallVersion) != 0) {
      DeletePreferenceAndSecret("Software", "InstalledBy");
      DeletePreferenceAndSecret("Software", "InstalledByVersion");
    }
    return;
  }
  GetCurrentUserProfileString("Software", "InstalledBy", "", by);
  if (by[0]) SetProfileString("Software", "InstalledByVersion", kInstallVersion);
}

namespace {

// The mask of "-installrelated": one to eight hexadecimal digits and
// nothing else; any other text gives 0 (nothing is installed).
uint32_t ParseHexMask(const char* text) {
  uint32_t mask = 0;
  size_t i = 0;
  for (; text[i]; ++i) {
    const char c = text[i];
    if (i == 8 || !std::isxdigit(static_cast<unsigned char>(c))) return 0;
    mask = mask * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return i > 0 ? mask : 0;
}

// The application of the "-installrelated" run: the installer's wizard once
// launching has finished, then the end.
class LRelatedInstallerDelegate : public LApplicationDelegate {
 public:
  void ApplicationDidFinishLaunching() override {
    RunRelatedProgramsInstaller();
    TerminateApplication();
  }
};

// The application of the "-crashhandler" run: the abnormal-end notice
// once launching has finished, then the end.
class LCrashHandlerDelegate : public LApplicationDelegate {
 public:
  void ApplicationDidFinishLaunching() override {
    RunCrashHandler();
    TerminateApplication();
  }
};

}  // namespace

int RunUninstall() {
  std::vector<std::string> report;
  const bool removed = RemoveUserInstallation(&report);
  for (const std::string& line : report) std::printf("%s\n", line.c_str());
  if (report.empty()) std::printf("Pursewell is not installed for this user.\n");
  std::printf("Your book, its backups and your settings are kept.\n");
  return removed ? 0 : 1;
}

int PursewellMain(int argc, char** argv) {
  const std::string missing = FindMissingAppServices(g_appServices);
  if (!missing.empty()) {
    std::fprintf(stderr,
                 "pursewell: internal error: the program left these entries of the application's service table empty "
                 "(program/LProgram.cpp, InitProgramServices): %s\n",
                 missing.c_str());
    return kExitServicesMissing;
  }
  InitProcessEnvironment(argc, argv);
  // Taking the per-user installation away touches nothing else.
  if (GetStoredArgumentCount() == 2 && std::strcmp(GetStoredArguments()[1], "-uninstall") == 0) return RunUninstall();
  ReconcileInstallationMarkers();
  MigrateLegacyDatabaseFile();

  int n = GetStoredArgumentCount();
  char** args = GetStoredArguments();
  const char* first = n >= 2 ? args[1] : "";
  if (n > 2 && std::strcmp(first, "-exe") == 0) return RunSubProgram(args[2]) != 0 ? 1 : 0;
  if (n > 2 && std::strcmp(first, "-call_launchctl_script") == 0) return RunLaunchAgentScript(args[2]);
  if (n > 2 && std::strcmp(first, "-elevated") == 0) return 1;
  if (n >= 2 && std::strcmp(first, "-installer") == 0) InstallerLaunchFlag = true;
  if (n >= 2 && std::strncmp(first, "-installrelated", 15) == 0) {
    SetRelatedInstallMask(n > 2 ? ParseHexMask(args[2]) : 0);
    // Nothing to install while the maker has no related programs for this
    // system.
    if (GetRelatedInstallMask() == 0 || GetRelatedProgramCount() == 0) return 0;
    LRelatedInstallerDelegate installer;
    return RunApplication(argc, argv, &installer);
  }
  if (n == 2 && std::strcmp(first, "-crashhandler") == 0) {
    LCrashHandlerDelegate handler;
    RunApplication(argc, argv, &handler);
    return 0;
  }

  InstallBundledComponents();
  FixComponentPermissions();

  // A restore killed between its two renames is finished before the book
  // is read: the Shared folder holds the restored data whole.
  char shared[kPathSize];
  GetSharedDataFolder(shared);
  FinishInterruptedRestore(shared);
  // The data file's check runs while the window system is set up.
  StartDataFileCheck();
  LAppDelegate delegate;
  return RunApplication(argc, argv, &delegate);
}

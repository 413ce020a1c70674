// The start check through the program's own start: a run killed with
// SIGKILL leaves its lock file, and the next start of the program tells the
// user (with no crash record and no bug page there is nothing to report, so
// it only says so); after a normal end the start after that says nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "foundation/LFile.h"
#include "services/LCrashDetection.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace pwtest {
namespace {

// Once a message box is up: its heading goes to the list and the button
// with the title is pressed.
Step Press(const char* title, std::vector<std::string>* headings) {
  return When([title] { return OpenBox() != nullptr && FindModalButton(title) != nullptr; },
              [=] {
                headings->push_back(OpenBox()->text().toStdString());
                Click(FindModalButton(title));
              });
}

// Also with a caches folder deeper than a short path buffer: the lock
// file's path is whole.
TEST(CrashStart, KilledRunIsAskedAboutAtTheNextStart) {
  ClearServiceHosts();
  std::string deep = MakeTempDir("cache");
  while (deep.size() < 301) deep += "/" + std::string(std::min<size_t>(100, 301 - deep.size() - 1), 'c');
  for (const std::string& cache : {std::string(), deep}) {
    SCOPED_TRACE(cache.size());
    ScopedEnv env;
    if (!cache.empty()) env.Set("XDG_CACHE_HOME", cache.c_str());
    InitRunLockFile(GetRunLockFile());  // as the program's globals do before main
    if (!cache.empty()) {
      EXPECT_EQ(GetRunLockFile().strPath.rfind(cache + "/_pursewell_rl_", 0), 0u);
    }
    ::unlink(GetCrashRecordPath().c_str());
    RemoveRunLockFile();
    InstallDataFileForStart();
    const pid_t child = fork();
    if (child == 0) {
      CheckAbnormalTermination(GetRunLockFile());  // the run holds its lock file
      raise(SIGKILL);
      _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(FileExists(GetRunLockFile().strPath.c_str()));

    std::vector<std::string> headings;
    EXPECT_EQ(RunProgramMain({Press("OK", &headings), CloseMainWindow()}), 0);
    EXPECT_EQ(headings, (std::vector<std::string>{"Abnormal Termination Detected"}));
    // That start ended normally: the next one asks nothing.
    EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
    EXPECT_FALSE(FileExists(GetRunLockFile().strPath.c_str()));
  }
}

}  // namespace
}  // namespace pwtest

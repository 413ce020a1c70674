// The start check through the program's own start: a run killed with
// SIGKILL leaves its lock file, and the next start of the program tells the
// user (with no crash record and no bug page there is nothing to report, so
// it only says so); after a normal end the start after that says nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "foundation/LFile.h"
#include "services/LCrashDetection.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ProgramDriver.h"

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

TEST(CrashStart, KilledRunIsAskedAboutAtTheNextStart) {
  ClearServiceHosts();
  InitRunLockFile(GetRunLockFile());  // as the program's globals do before main
  char record[kShortTextSize];
  GetCrashRecordPath(record);
  ::unlink(record);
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

  std::vector<std::string> headings;
  EXPECT_EQ(RunProgramMain({Press("OK", &headings), CloseMainWindow()}), 0);
  EXPECT_EQ(headings, (std::vector<std::string>{"Abnormal Termination Detected"}));
  // That start ended normally: the next one asks nothing.
  EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
  EXPECT_FALSE(FileExists(GetRunLockFile().szPath));
}

}  // namespace
}  // namespace pwtest

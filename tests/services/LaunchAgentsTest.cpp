// Launch at login and scheduled launches: the autostart entry and the
// systemd user units are written with the program's path quoted by each
// format's rules (checked by desktop-file-validate and systemd-analyze
// verify), loaded and removed through a recorded systemctl started without
// a shell, and refused for schedule names that are not plain words.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/LFile.h"
#include "services/LLaunchAgents.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace {

// A private configuration folder and a systemctl first on PATH that records
// its arguments (one call a line) and answers is-enabled with the status in
// the file "enabled" (1 when missing).
struct LaunchSetup {
  std::string dir = pwtest::MakeTempDir("agents");
  std::string log = dir + "/systemctl.log";
  pwtest::ScopedEnv env;

  LaunchSetup() {
    ::mkdir((dir + "/bin").c_str(), 0700);
    const std::string script = dir + "/bin/systemctl";
    pwtest::WriteFileText(script, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + log + "'\necho >> '" + log +
                                      "'\nif [ \"$2\" = is-enabled ]; then exit $(cat '" + dir +
                                      "/enabled' 2>/dev/null || echo 1); fi\nexit 0\n");
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    env.Set("PATH", (dir + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str());
    env.Set("XDG_CONFIG_HOME", (dir + "/config").c_str());
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    std::string line;
    for (char c : pwtest::ReadFileText(log)) {
      if (c != '\n')
        line += c;
      else
        calls.push_back(line), line.clear();
    }
    return calls;
  }
};

// Runs a checking tool; its status, with its messages in *output.
int RunTool(const std::vector<std::string>& argv, std::string* output) {
  std::vector<std::string> withErrors = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
  withErrors.insert(withErrors.end(), argv.begin(), argv.end());
  int status = -1;
  *output = pwtest::RunProgram(withErrors, &status);
  return status;
}

TEST(LaunchAgents, AutostartEntryWrittenCheckedAndRemoved) {
  LaunchSetup setup;
  const mode_t mask = ::umask(0);  // the modes hold whatever the mask
  char folder[kShortTextSize], path[kShortTextSize];
  GetLaunchAgentsFolder(folder);
  GetLaunchAtLoginPath(path);
  EXPECT_EQ(std::string(path), setup.dir + "/config/autostart/com.qxvsoftware.pursewell.desktop");
  EXPECT_FALSE(IsLaunchAgentPlistCurrent(path));
  ASSERT_TRUE(WriteLaunchAgentPlist(folder, path));
  ::umask(mask);
  EXPECT_EQ(pwtest::PathMode(folder) & 0777, 0700u);
  EXPECT_EQ(pwtest::PathMode(path) & 0777, 0644u);
  std::string messages;
  EXPECT_EQ(RunTool({"desktop-file-validate", path}, &messages), 0) << messages;
  EXPECT_EQ(messages, "");
  EXPECT_TRUE(IsLaunchAgentPlistCurrent(path));
  // An entry naming another copy of the program is not current.
  std::string text = pwtest::ReadFileText(path);
  const size_t exec = text.find("Exec=");
  ASSERT_NE(exec, std::string::npos);
  text.insert(exec + 5, "/opt/other");
  ASSERT_TRUE(pwtest::WriteFileText(path, text));
  EXPECT_FALSE(IsLaunchAgentPlistCurrent(path));
  EXPECT_TRUE(RemoveLaunchAtLogin());
  EXPECT_FALSE(FileExists(path));
  EXPECT_TRUE(setup.Calls().empty());
}

TEST(LaunchAgents, ExecArgumentsQuotedByTheirRules) {
  struct Case {
    const char* argument;
    const char* desktop;
    const char* systemd;
  } cases[] = {
      {"/usr/bin/pursewell", "\"/usr/bin/pursewell\"", "\"/usr/bin/pursewell\""},
      {"/a b/\"q\"", "\"/a b/\\\\\"q\\\\\"\"", "\"/a b/\\\"q\\\"\""},
      {"/x/$HOME`id`", "\"/x/\\\\$HOME\\\\`id\\\\`\"", "\"/x/$$HOME`id`\""},
      {"/p\\q/100%", "\"/p\\\\\\\\q/100%%\"", "\"/p\\\\q/100%%\""},
  };
  for (const Case& c : cases) {
    LString desktop, systemd;
    AppendDesktopExecArgument(desktop, c.argument);
    AppendSystemdArgument(systemd, c.argument, false);
    EXPECT_STREQ(desktop.c_str(), c.desktop) << c.argument;
    EXPECT_STREQ(systemd.c_str(), c.systemd) << c.argument;
  }
  LString executable;
  AppendSystemdArgument(executable, "/x/$HOME 100%", true);
  EXPECT_STREQ(executable.c_str(), "\"/x/$HOME 100%%\"");
  for (const char* refused : {"relative/pursewell", "/a\"b/pursewell", "/a'b/pursewell", "/a\\b", "/a\nb"})
    EXPECT_FALSE(IsSystemdExecutablePath(refused)) << refused;
}

TEST(LaunchAgents, CalendarOfEachSchedule) {
  pwtest::ScopedEnv env;
  env.Set("TZ", "UTC");
  const time_t moment = 1767605407;  // 2026-01-05 09:30:07 UTC, a Monday
  struct Case {
    LLaunchSchedule schedule;
    bool made;
    const char* calendar;
  } cases[] = {
      {{true, true, 0x22}, true, "*-*-* 09:30:00"},
      {{false, true, (1 << 1) | (1 << 5)}, true, "Mon,Fri *-*-* 09:30:00"},
      {{false, true, 0}, false, ""},
      {{false, false, 0}, true, "*-01-05 09:30:00"},
      // A one-off start names its year and second: it never comes again.
      {{true, true, 0x22, true}, true, "2026-01-05 09:30:07"},
  };
  for (const Case& c : cases) {
    LString calendar;
    EXPECT_EQ(MakeCalendarValue(calendar, c.schedule, moment), c.made);
    EXPECT_STREQ(calendar.c_str(), c.calendar);
  }
}

// The units start the program by its path, however odd, and systemd reads
// them as written; systemctl is called with its verbs and the unit names as
// plain arguments.
TEST(LaunchAgents, ScheduledLaunchUnitsWrittenLoadedAndRemoved) {
  LaunchSetup setup;
  const std::string programDir = setup.dir + "/My Apps $(touch canary) 100%";
  ASSERT_EQ(::mkdir(programDir.c_str(), 0700), 0);
  const std::string program = programDir + "/pursewell";
  ASSERT_TRUE(CopyFileSafely("/bin/true", program.c_str()));
  ::chmod(program.c_str(), 0755);
  LLaunchSchedule weekly;
  weekly.bWeekly = true;
  weekly.nWeekdayMask = (1 << 1) | (1 << 5);
  ASSERT_TRUE(ScheduleLaunch(weekly, "Like_Survey-2", program.c_str(), "-surveysched", time(nullptr)));
  char units[kShortTextSize];
  GetScheduleUnitsFolder(units);
  const std::string timer = std::string(units) + "/pursewell-schedule-Like_Survey-2.timer";
  const std::string service = std::string(units) + "/pursewell-schedule-Like_Survey-2.service";
  EXPECT_EQ(pwtest::PathMode(timer) & 0777, 0644u);
  EXPECT_EQ(pwtest::PathMode(units) & 0777, 0700u);
  EXPECT_NE(pwtest::ReadFileText(timer).find("\nOnCalendar=Mon,Fri *-*-* "), std::string::npos);
  EXPECT_NE(pwtest::ReadFileText(service).find("\"-scheduled_launch\" \"-surveysched\"\n"), std::string::npos);
  const std::string runtime = pwtest::MakeTempDir("runtime");
  std::string messages;
  EXPECT_EQ(
      RunTool({"env", "XDG_RUNTIME_DIR=" + runtime, "systemd-analyze", "--user", "verify", timer, service}, &messages),
      0)
      << messages;
  EXPECT_EQ(messages, "");
  const std::vector<std::string> loaded = setup.Calls();
  const std::vector<std::string> expected = {"--user|daemon-reload|",
                                             "--user|enable|pursewell-schedule-Like_Survey-2.timer|",
                                             "--user|start|pursewell-schedule-Like_Survey-2.timer|"};
  ASSERT_GE(loaded.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(loaded.end() - 3, loaded.end()), expected);
  EXPECT_FALSE(FileExists((setup.dir + "/canary").c_str()));
  EXPECT_FALSE(FileExists("canary"));

  // Listed: stopped and disabled before the files go.
  ASSERT_TRUE(pwtest::WriteFileText(setup.dir + "/enabled", "0"));
  ASSERT_TRUE(RemoveScheduledLaunch("Like_Survey-2"));
  EXPECT_FALSE(FileExists(timer.c_str()));
  EXPECT_FALSE(FileExists(service.c_str()));
  const std::vector<std::string> all = setup.Calls();
  const std::vector<std::string> removal = {"--user|is-enabled|pursewell-schedule-Like_Survey-2.timer|",
                                            "--user|stop|pursewell-schedule-Like_Survey-2.timer|",
                                            "--user|disable|pursewell-schedule-Like_Survey-2.timer|",
                                            "--user|daemon-reload|"};
  ASSERT_EQ(all.size(), loaded.size() + removal.size());
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(loaded.size()), all.end()), removal);
}

TEST(LaunchAgents, ScheduleNamesAreWords) {
  LaunchSetup setup;
  for (const char* bad : {"", "../escape", "a b", "x;rm -rf", "name\n", "dot.ted"}) {
    EXPECT_FALSE(IsValidScheduleName(bad)) << bad;
    EXPECT_FALSE(ScheduleLaunch(LLaunchSchedule{}, bad, "/bin/true", "", time(nullptr))) << bad;
    EXPECT_FALSE(RemoveScheduledLaunch(bad)) << bad;
  }
  EXPECT_TRUE(pwtest::FolderNames(setup.dir + "/config").empty());
  EXPECT_TRUE(setup.Calls().empty());
  EXPECT_TRUE(IsValidScheduleName("LikeSurvey"));
  // A program path systemd would refuse writes nothing either.
  EXPECT_FALSE(ScheduleLaunch(LLaunchSchedule{}, "LikeSurvey", "/opt/a\"b/pursewell", "", time(nullptr)));
  EXPECT_TRUE(pwtest::FolderNames(setup.dir + "/config").empty());
}

}  // namespace

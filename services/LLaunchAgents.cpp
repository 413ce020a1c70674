// The autostart entry and the systemd user timers (see LLaunchAgents.h).
#include "services/LLaunchAgents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LLogFile.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformProcess.h"

namespace {

constexpr const char* kAutostartName = "com.qxvsoftware.pursewell.desktop";
constexpr const char* kSchedulePrefix = "pursewell-schedule-";
// With the 19 characters of the prefix and ".service", the longest unit file name is 19 + 64 + 8 =
// 91 characters, within the usual Linux limit of 255.
constexpr size_t kMaxScheduleName = 64;
// Indexed by weekday number, 0 for Sunday, the same as the bit numbers of nWeekdayMask; the order
// must stay.
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The folder with its parents, 0700 when made here.
bool MakeFolder(const char* folder) {
  // A folder that is already there keeps its mode; only one made here is narrowed.
  if (IsFolder(folder)) return true;
  MakeDirectoryPath(folder);
  // The folder is looked up again instead of trusting the call above, so success means that it
  // exists now and has the private mode.
  return IsFolder(folder) && ::chmod(folder, kPrivateFolderMode) == 0;
}

// Writes the text whole and sets the mode, whatever the file-creation mask.
bool WriteTextFile(const char* path, const LString& text, unsigned mode) {
  return WriteFileSafely(path, text.c_str(), text.Length()) && ::chmod(path, mode) == 0;
}

// "systemctl --user <verb> [<unit>]" with an argument list, its output
// thrown away; true on exit 0. The first failure of a run is logged (a
// question that answers no, "is-enabled", is none).
bool RunSystemctl(const char* verb, const char* unit) {
  // A null unit ends the list early, which is how "daemon-reload" is run without an argument.
  const char* const argv[] = {"systemctl", "--user", verb, unit, nullptr};
  const int pid = PlatformSpawn("systemctl", argv, true, kSpawnNullInput, kSpawnDiscard, kSpawnDiscard);
  int code = -1;
  // The code stays -1 when nothing could be started, so the message below can tell that apart from
  // a real exit status.
  const bool done = pid > 0 && PlatformWaitForExit(pid, &code) && code == 0;
  static std::atomic<bool> logged{false};
  // The verb is tested before the exchange, so a "no" from "is-enabled" does not use up the one
  // message of the run.
  if (!done && std::strcmp(verb, "is-enabled") != 0 && !logged.exchange(true))
    LogPrintf(
        "Scheduled start: \"systemctl --user %s %s\" failed (exit status %d); the user's service "
        "manager may not be running",
        kLogError, verb, unit ? unit : "", pid > 0 ? code : -1);
  return done;
}

// The unit's file name from its path.
const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The value of "Key=" in a desktop entry's text; empty when absent.
LString EntryValue(const LString& text, const char* key) {
  // The newline before the key ties the match to the start of a line: "Exec" is not found inside
  // "TryExec=". The text gets a newline in front as well, so that its first line can match.
  const LString prefix = StringPrintf("\n%s=", key);
  const LString whole = StringPrintf("\n%s", text.c_str());
  const char* at = std::strstr(whole.c_str(), prefix.c_str());
  LString value;
  if (!at) return value;
  at += prefix.Length();
  const size_t length = std::strcspn(at, "\n");
  value.AssignSubstring(at, std::strlen(at), 0, length);
  return value;
}

// Both the writer and the check of the entry use this, so the two texts compare equal byte for
// byte as long as the executable has not moved.
LString AutostartExec() {
  LString exec;
  AppendDesktopExecArgument(exec, PlatformExecutablePath().c_str());
  return exec;
}

// Both paths come from one label, so the files differ only in their ending. The name must have
// passed IsValidScheduleName, since it becomes part of a file name.
void UnitPaths(const char* name, char timer[kShortTextSize], char service[kShortTextSize]) {
  char folder[kShortTextSize], label[kShortTextSize];
  GetScheduleUnitsFolder(folder);
  MakeScheduleLabel(label, name);
  // Never cut, never relative: a unit that cannot be named is not written.
  PathJoinInFolder(timer, folder, label, ".timer");
  PathJoinInFolder(service, folder, label, ".service");
}

}  // namespace

void AppendDesktopExecArgument(LString& out, const char* argument) {
  // Quoted; inside the quotes '"', '`', '$' and '\' take a backslash, and
  // the value's own escaping doubles every backslash again. '%' is "%%".
  out.Append("\"");
  // The character itself follows whatever the switch adds. A '$' becomes two backslashes and '$',
  // which the value's unescaping turns into one backslash and '$'; a backslash becomes four, then
  // two, and one after unquoting.
  for (const char* p = argument; *p; ++p) {
    switch (*p) {
      case '"':
      case '`':
      case '$':
        out.Append("\\\\");
        break;
      case '\\':
        out.Append("\\\\\\");
        break;
      case '%':
        out.Append("%");
        break;
      default:
        break;
    }
    char c[2] = {*p, '\0'};
    out.Append(c);
  }
  out.Append("\"");
}

// ScheduleLaunch asks this before it writes anything. A space is allowed because the path is
// written in quotes, and bytes from 0x80 up pass, so UTF-8 paths work.
bool IsSystemdExecutablePath(const char* path) {
  if (!path || path[0] != '/') return false;
  for (const char* p = path; *p; ++p)
    if (*p == '"' || *p == '\'' || *p == '\\' || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) return false;
  return true;
}

void AppendSystemdArgument(LString& out, const char* argument, bool executable) {
  // Quoted; '"' and '\' take a backslash; '%' is "%%" and, in an argument,
  // '$' is "$$", so neither specifiers nor variables are expanded (the
  // executable's name is never searched for variables).
  out.Append("\"");
  // At most one of the three tests holds for a character, so each gets one extra character at
  // most: the argument 5%$x is written as "5%%$$x", but as "5%%$x" when it is the executable.
  for (const char* p = argument; *p; ++p) {
    if (*p == '"' || *p == '\\') out.Append("\\");
    if (*p == '%') out.Append("%");
    if (*p == '$' && !executable) out.Append("$");
    char c[2] = {*p, '\0'};
    out.Append(c);
  }
  out.Append("\"");
}

void GetLaunchAgentsFolder(char out[kShortTextSize]) {
  PathJoinInFolder(out, PlatformConfigFolder().c_str(), "autostart");
}

void GetLaunchAtLoginPath(char out[kShortTextSize]) {
  char folder[kShortTextSize];
  GetLaunchAgentsFolder(folder);
  PathJoinInFolder(out, folder, kAutostartName);
}

bool WriteLaunchAgentPlist(const char* folder, const char* path) {
  if (!MakeFolder(folder)) return false;
  const LString text = StringPrintf(
      "[Desktop Entry]\nType=Application\nName=Pursewell\nComment=Start Pursewell when you log in\n"
      "Exec=%s\nIcon=com.qxvsoftware.pursewell\nTerminal=false\nX-GNOME-Autostart-enabled=true\n",
      AutostartExec().c_str());
  return WriteTextFile(path, text, 0644);
}

// A missing key reads as empty. So an entry without Hidden or the GNOME key still passes, while
// one without Type or Exec does not.
bool IsLaunchAgentPlistCurrent(const char* path) {
  LString text;
  if (!ReadWholeFile(path, text)) return false;
  return std::strcmp(EntryValue(text, "Type").c_str(), "Application") == 0 &&
         std::strcmp(EntryValue(text, "Exec").c_str(), AutostartExec().c_str()) == 0 &&
         std::strcmp(EntryValue(text, "Hidden").c_str(), "true") != 0 &&
         std::strcmp(EntryValue(text, "X-GNOME-Autostart-enabled").c_str(), "false") != 0;
}

bool RemoveLaunchAtLogin() {
  char path[kShortTextSize];
  GetLaunchAtLoginPath(path);
  // An entry that was never there makes unlink fail but still counts as removed.
  return ::unlink(path) == 0 || !FileExists(path);
}

// The name goes unescaped into file names, the description and the Unit= line, so this check is
// what keeps slashes, newlines and '%' out of them. The cast is needed because isalnum is
// undefined for negative values.
bool IsValidScheduleName(const char* name) {
  if (!name || !*name || std::strlen(name) > kMaxScheduleName) return false;
  for (const char* p = name; *p; ++p)
    if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '-' && *p != '_') return false;
  return true;
}

void MakeScheduleLabel(char out[kShortTextSize], const char* name) {
  SNPrintf(out, kShortTextSize, "%s%s", kSchedulePrefix, name);
}

void GetScheduleUnitsFolder(char out[kShortTextSize]) {
  PathJoinInFolder(out, PlatformConfigFolder().c_str(), "systemd/user");
}

bool MakeCalendarValue(LString& out, const LLaunchSchedule& schedule, time_t moment) {
  out.Clear();
  struct tm local {};
  localtime_r(&moment, &local);
  // The order of the tests settles which flag wins when several are set. Only this form keeps the
  // seconds; a moment at 07:30:45 gives 07:30:00 in the others.
  if (schedule.bOnce) {
    out.Assign(StringPrintf("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour, local.tm_min, local.tm_sec)
                   .c_str());
  } else if (schedule.bDaily) {
    out.Assign(StringPrintf("*-*-* %02d:%02d:00", local.tm_hour, local.tm_min).c_str());
  } else if (schedule.bWeekly) {
    LString days;
    // The days come from the mask alone, not from the moment's date: mask 33 is 1 + 32, bits 0 and
    // 5, and gives "Sun,Fri". Bits above 6 are ignored.
    for (int day = 0; day < 7; ++day) {
      if (!(schedule.nWeekdayMask & (1 << day))) continue;
      if (!days.IsEmpty()) days.Append(",");
      days.Append(kWeekdays[day]);
    }
    if (days.IsEmpty()) return false;
    out.Assign(StringPrintf("%s *-*-* %02d:%02d:00", days.c_str(), local.tm_hour, local.tm_min).c_str());
  } else {
    out.Assign(
        StringPrintf("*-%02d-%02d %02d:%02d:00", local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min).c_str());
  }
  return true;
}

bool ScheduleLaunch(const LLaunchSchedule& schedule, const char* name, const char* programPath,
                    const char* extraArgument, time_t moment) {
  // Both checks come before any path is built or folder made, so a refused call leaves nothing
  // behind.
  if (!IsValidScheduleName(name) || !IsSystemdExecutablePath(programPath)) return false;
  char folder[kShortTextSize], timer[kShortTextSize], service[kShortTextSize], label[kShortTextSize];
  GetScheduleUnitsFolder(folder);
  UnitPaths(name, timer, service);
  MakeScheduleLabel(label, name);
  if (!MakeFolder(folder)) return false;
  LString exec;
  AppendSystemdArgument(exec, programPath, true);
  exec.Append(" \"-scheduled_launch\"");
  // Null and empty both mean no extra argument; an empty pair of quotes would reach the program as
  // an argument of its own.
  if (extraArgument && *extraArgument) {
    exec.Append(" ");
    AppendSystemdArgument(exec, extraArgument, false);
  }
  // With Type=exec the manager counts the service as started once the program has been executed,
  // without waiting for it to end.
  const LString serviceText =
      StringPrintf("[Unit]\nDescription=Pursewell, scheduled start \"%s\"\n\n[Service]\nType=exec\nExecStart=%s\n",
                   name, exec.c_str());
  LString calendar;
  const bool hasCalendar = MakeCalendarValue(calendar, schedule, moment);
  LString timerText = StringPrintf("[Unit]\nDescription=Pursewell, scheduled start \"%s\"\n\n[Timer]\n", name);
  if (hasCalendar) timerText.Append(StringPrintf("OnCalendar=%s\n", calendar.c_str()).c_str());
  // The label is the one UnitPaths used, so Unit= names the service file written below. "enable"
  // reads WantedBy to hook the timer into timers.target.
  timerText.Append(StringPrintf("Unit=%s.service\n\n[Install]\nWantedBy=timers.target\n", label).c_str());
  if (!WriteTextFile(service, serviceText, 0644) || !WriteTextFile(timer, timerText, 0644)) return false;
  // Loading comes last, when both files are in place. Its result is not passed on: true from here
  // means that the files were written.
  LoadLaunchAgent(timer);
  return true;
}

bool RemoveScheduledLaunch(const char* name) {
  if (!IsValidScheduleName(name)) return false;
  char timer[kShortTextSize], service[kShortTextSize], label[kShortTextSize];
  UnitPaths(name, timer, service);
  MakeScheduleLabel(label, name);
  // Nothing written, nothing to ask the service manager.
  if (!FileExists(timer) && !FileExists(service)) return true;
  // This has to come before the files are deleted, because UnloadLaunchAgent does nothing once the
  // timer file is gone.
  if (IsLaunchAgentListed(label)) UnloadLaunchAgent(timer);
  ::unlink(timer);
  ::unlink(service);
  // The manager keeps units in memory, so it is told to read the folder again after the deletion.
  // The result below depends on the files alone.
  RunSystemctl("daemon-reload", nullptr);
  return !FileExists(timer) && !FileExists(service);
}

bool LoadLaunchAgent(const char* timerPath) {
  if (!FileExists(timerPath)) return false;
  // The result is ignored, since a timer loaded for the first time has nothing to unload.
  UnloadLaunchAgent(timerPath);
  RunSystemctl("daemon-reload", nullptr);
  // "enable" makes the timer come back in later sessions and "start" arms it in this one; "start"
  // is skipped when "enable" fails.
  return RunSystemctl("enable", BaseName(timerPath)) && RunSystemctl("start", BaseName(timerPath));
}

bool UnloadLaunchAgent(const char* timerPath) {
  if (!FileExists(timerPath)) return false;
  // "disable" runs only after "stop" has exited with 0.
  return RunSystemctl("stop", BaseName(timerPath)) && RunSystemctl("disable", BaseName(timerPath));
}

bool IsLaunchAgentListed(const char* label) {
  char unit[kShortTextSize];
  SNPrintf(unit, sizeof unit, "%s.timer", label);
  // This asks whether the timer is enabled, not whether it is running.
  return RunSystemctl("is-enabled", unit);
}

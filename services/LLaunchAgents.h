// Starting the program by itself: at login, through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/com.qxvsoftware.pursewell.desktop), and at
// chosen times, through a systemd user timer and its service
// ($XDG_CONFIG_HOME/systemd/user/pursewell-schedule-<name>.timer and
// .service) that start the program with "-scheduled_launch". The units are
// loaded and unloaded with "systemctl --user", run with an argument list (no
// shell); systemctl is found on PATH. What systemctl prints is not shown: a
// failure (no user service manager, for example) is written to the log
// once per run.
//
// The program's path comes from the running executable (/proc/self/exe),
// and is written by each file format's quoting rules. Schedule names are
// letters, digits, '-' and '_' only; any other name is refused.
//
// A run started by a timer may load and unload units while it runs, so no
// commands are deferred to its end.
#pragma once

#include <ctime>

#include "foundation/LString.h"

// When a scheduled launch comes: once wins over daily, daily over weekly;
// none of them is once a year on the moment's month and day.
struct LLaunchSchedule {
  bool bDaily = false;
  bool bWeekly = false;
  int nWeekdayMask = 0;  // bit n for weekday n, 0 = Sunday
  bool bOnce = false;    // only at the moment itself (its date and year), never again
};

// ---- Quoting ----

// One argument of a desktop entry's Exec key, quoted by the Desktop Entry
// rules (the value's own backslash escaping included).
void AppendDesktopExecArgument(LString& out, const char* argument);
// One argument of a systemd unit's ExecStart, quoted by systemd's rules;
// the executable (the first) is not searched for variables.
void AppendSystemdArgument(LString& out, const char* argument, bool executable);
// True for an absolute path systemd accepts as an executable's name: no
// quote, backslash or control character.
bool IsSystemdExecutablePath(const char* path);

// ---- Launch at login ----

// $XDG_CONFIG_HOME/autostart.
void GetLaunchAgentsFolder(char out[kShortTextSize]);
// The autostart entry's path in that folder.
void GetLaunchAtLoginPath(char out[kShortTextSize]);
// Writes the autostart entry that starts this executable: the folder is made
// 0700 when missing, the file is 0644. False when it could not be written.
bool WriteLaunchAgentPlist(const char* folder, const char* path);
// True when the entry starts this executable and is not hidden or disabled.
bool IsLaunchAgentPlistCurrent(const char* path);
// Removes the autostart entry; true when none is left.
bool RemoveLaunchAtLogin();

// ---- Scheduled launches ----

// True for a name of 1 to 64 letters, digits, '-' and '_'.
bool IsValidScheduleName(const char* name);
// "pursewell-schedule-<name>" (the units' base name).
void MakeScheduleLabel(char out[kShortTextSize], const char* name);
// $XDG_CONFIG_HOME/systemd/user.
void GetScheduleUnitsFolder(char out[kShortTextSize]);
// The OnCalendar value of the schedule at the moment's local time: once
// "YYYY-MM-DD HH:MM:SS", daily "*-*-* HH:MM:00", weekly "Sun,Fri *-*-*
// HH:MM:00" (no value for an empty mask), yearly "*-MM-DD HH:MM:00". False
// when there is none.
bool MakeCalendarValue(LString& out, const LLaunchSchedule& schedule, time_t moment);
// Writes the timer and service of the name (program path, "-scheduled_launch",
// the extra argument when not empty) and loads the timer. False for an
// invalid name, a program path systemd cannot start, or when a file could
// not be written.
bool ScheduleLaunch(const LLaunchSchedule& schedule, const char* name, const char* programPath,
                    const char* extraArgument, time_t moment);
// Unloads the timer when systemd lists it and deletes both files; nothing
// to do (true) when neither exists.
bool RemoveScheduledLaunch(const char* name);
// Loads the timer (unloading it first, so a changed file takes effect):
// "systemctl --user daemon-reload", "enable <timer>", "start <timer>"; true
// when both of the last two exit with 0.
bool LoadLaunchAgent(const char* timerPath);
// "systemctl --user stop <timer>", then "disable <timer>"; true when both
// exit with 0.
bool UnloadLaunchAgent(const char* timerPath);
// "systemctl --user is-enabled <label>.timer"; true on exit 0.
bool IsLaunchAgentListed(const char* label);

// The start-up gate and the product prompts around the main window: the
// system version check, the update prompt, the scheduled rating survey (only
// while the survey can be sent), the thanks pages, the launch-at-login entry
// (written only to reopen the program after the session's end when the user
// asked for it), the run statistics and the crash markers. The application
// delegate runs the gate; the program's main window (app/shell) calls the
// rest at its points of the window's life. Preference flags read as set
// when their text is not empty and does not begin with "0".
#pragma once
#include <cstddef>
#include <ctime>

class LMainWindow;

// Decides whether the program may start; false ends it.
bool RunStartupGate(LMainWindow* window);
// The version check: false ends the program (the user is to install the
// newer version, or cancelled the check).
bool CheckVersionAndPromptUpdate(bool osCheckRequired);
// A launch for the rating survey: true ends the program now; surveyShown
// tells whether the survey ran.
bool HandleSurveySchedule(bool* surveyShown);
// The rate survey; true when the user asked to run the program now.
bool RunRateSurvey();
void OpenThanksForTheWeekPage();
void ShowThanksPage();
// The launch-at-login entry (an autostart entry of the desktop).
bool LaunchAtLoginAgentIsCurrent();
bool InstallLaunchAtLoginAgent();
bool RemoveLaunchAtLoginAgent();
// At the close: the length of the first run, the minutes of use, the
// closing prompts (unless skipped) and the usage counts.
void RecordRunStatistics(LMainWindow* window);
void RemoveCrashMarkers();
// Deletes the preference and its protected twin ("__" before the key).
void DeleteProfileValueAndSecret(const char* section, const char* key);
// A flag preference is set: not empty and not beginning with "0".
bool IsProfileFlagSet(const char* section, const char* key);
// The program was started by a scheduled launch ("-scheduled_launch").
bool IsScheduledLaunch();
// Started for a scheduled prompt: the second argument "-sevendays" or
// "-surveysched".
bool IsScheduledPromptLaunch();
// The clock of the gate and the run statistics: the program's
// (foundation/LClock.h), which tests set; the main window's start time is
// read from it as well.
time_t StartupGateNow();
// Formats into the buffer; a longer text is cut (the product's addresses and
// texts are cut at their buffer's size by design).
void FormatCut(char* out, size_t size, const char* format, ...);

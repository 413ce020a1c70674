// The one-off jobs the executable runs instead of the application when it
// is started with a job switch: "-exe <name>" (a named sub-program),
// "-call_launchctl_script <path>" (a user-unit script), "-elevated",
// "-crashhandler" (the notice of an abnormal end), and the installation of
// the components the installed tree carries, with their access rights.
#pragma once

#include "foundation/LTaskContext.h"

// A named sub-program: the "-exe" job runs the first entry of that name.
struct LSubProgram {
  const char* szName = "";
  int (*run)(LTaskContext& task) = nullptr;
};

// The process-wide list of sub-programs "-exe" can run; empty unless a
// part of the program adds one before main runs the switches.
class SubProgramRegistry {
 public:
  static SubProgramRegistry& Get();
  void Add(const LSubProgram& program);
  const LSubProgram* Find(const char* name) const;
  void Clear();

 private:
  SubProgramRegistry() = default;
  static constexpr int kMaxSubPrograms = 16;
  LSubProgram arrEntries[kMaxSubPrograms];
  int nCount = 0;
};

// The "-exe" job: names the thread after the job, lets crashes of the job
// end it plainly (no crash record), runs the sub-program of that name over
// standard input and output and answers its result; 2 when there is none.
int RunSubProgram(const char* name);

// The "-call_launchctl_script" job: runs the script with /bin/bash (an
// argument vector, no shell command line) when it exists, and waits for it.
// Answers 0 either way.
int RunLaunchAgentScript(const char* path);

// The "-crashhandler" job: waits up to a minute for a fresh crash record
// of this program (written within ten seconds of the start), then shows the
// abnormal-end notice and, when the user asks, sends the report (the record
// with it when one was found).
void RunCrashHandler();
// The wait of RunCrashHandler: true when a crash record no older than ten
// seconds before now exists, looked for `tries` times with `pauseMs`
// between the looks.
bool WaitForFreshCrashRecord(int tries, int pauseMs);

// Copies the components the installed tree carries
// (share/pursewell/resources/components) into the user's components
// folder: folders as trees, ".zip" archives unpacked, other files copied,
// each under its title without an architecture letter ("a" or "i");
// "arm64" entries, empty folders and components already present are
// skipped. Failures are left to the use that needs the component.
void InstallBundledComponents();
// The same from any folder of components.
void InstallComponentsFrom(const char* source);

// Keeps the user's components folder, when there is one, usable and
// private: every folder and
// file below it gets read, write and execute rights for the user alone
// (links are left as they are); when some file still lacks the user's
// execute right, chmod runs over the tree once more.
void FixComponentPermissions();

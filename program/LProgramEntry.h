// The program's start-up: the preparation of the process, the installation
// markers, the move of an old data file, the job switches with which other
// parts of the program restart the executable for one-off jobs, and then
// the application with its delegate (app/shell/LAppDelegate.h).
//
// Not here: the process-wide objects and the shell's services
// (program/LProgram.h), which main builds before it calls the start-up.
#pragma once
#include <forward_list>

class LTaskContext;

// The whole start-up; the program's exit status. The executable's main
// calls it; tests call it in their own process (the application object is
// then the one the process already has).
int PursewellMain(int argc, char** argv);

// Names the main thread "MAIN", stores the arguments (without a leading
// "-psn..." one) and raises the soft limit of open files to 4096. The
// inherited file-creation mask is kept.
void InitProcessEnvironment(int argc, char** argv);
// Software/InstalledByVersion and Software/InstalledBy reconciled with this
// version (kInstallVersion, services/LInstallation.h).
void ReconcileInstallationMarkers();
// A job the executable runs for "-exe <name>" instead of the application,
// over a task context on standard input and output.
struct LSubProgram {
  const char* szName;
  int (*Run)(LTaskContext& task);  // the job's status
};
// The sub-programs by name, made empty on first use and freed at exit. No
// code of the program adds one, so "-exe" finds none.
std::forward_list<LSubProgram>& SubProgramRegistry();
// The "-exe" job: names the thread after the job, gives its crashes back to
// the system and runs the first sub-program of that name with standard
// output unbuffered; its status, or 2 when none has the name.
int RunSubProgram(const char* name);
// The "-crashhandler" job.
void RunCrashHandler();
// Copies the components the installed tree carries (resources/components)
// into the shared components folder; the tree carries none.
void InstallBundledComponents();
// Leaves the access rights of the components folder as they are.
void FixComponentPermissions();

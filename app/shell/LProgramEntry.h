// The program's entry: the preparation of the process, the installation
// markers, the move of an old data file, the job switches with which other
// parts of the program restart the executable for one-off jobs, and then
// the application with its delegate.
#pragma once
#include <cstdint>
#include <forward_list>

class LTaskContext;

// Set by "-installer"; read by the installation step of the delegate.
extern bool InstallerLaunchFlag;
// Set by "-installrelated" (the argument after it: one to eight
// hexadecimal digits, else 0).
extern uint32_t g_relatedProgramsMask;

// The whole start-up; the program's exit status. The executable's main
// calls it; tests call it in their own process (the application object is
// then the one the process already has).
int PursewellMain(int argc, char** argv);

// Names the main thread "MAIN", stores the arguments (without a leading
// "-psn..." one) and raises the soft limit of open files to 4096. The
// inherited file-creation mask is kept.
void InitProcessEnvironment(int argc, char** argv);
// Software/InstalledByVersion and Software/InstalledBy reconciled with this
// version.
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
// The "-uninstall" job: removes the per-user installation and says on
// standard output what it removed; 0 when all of it went, 1 otherwise.
int RunUninstall();
// Copies the components the installed tree carries (resources/components)
// into the shared components folder; the tree carries none.
void InstallBundledComponents();
// Leaves the access rights of the components folder as they are.
void FixComponentPermissions();
// At least two stored arguments and the second is "-sevendays" or
// "-surveysched" (the start-up gate's test, toolkit/frame/LStartupGate.cpp).
bool IsScheduledPromptLaunch();

// The installed version, as the installation markers record it.
constexpr const char* kProgramVersion = "7.00";

class LSignalObject;
// The quit signal: the main window writes one byte to it when it closes.
// Built by the program's static initialisation; null before.
extern LSignalObject* g_pQuitSignal;

// The program's start-up: the preparation of the process, the installation
// markers, the move of an old data file, the installer's switches
// ("-installer": the per-user install of an unpacked tree; "-installrelated
// <hex mask>": the related programs' install run; "-uninstall": the per-user
// installation taken away), the one-off jobs (program/LProgramJobs.h:
// "-exe", "-call_launchctl_script", "-elevated", "-crashhandler"), the
// installation of the bundled components, and then the application
// with its delegate (app/shell/LAppDelegate.h). Any other argument is left
// to the parts that test it later ("-scheduled_launch", "-sevendays",
// "-surveysched").
//
// Not here: the process-wide objects and the application's services
// (program/LProgram.h), which main builds before it calls the start-up; the
// crash record (services/LCrashDetection.h, offered at the next start).
#pragma once

// The whole start-up; the program's exit status. The executable's main
// calls it; tests call it in their own process (the application object is
// then the one the process already has). It begins with the check that
// the application's service table is whole (FindMissingAppServices): an empty
// entry is a fault of the build, so nothing else runs, standard error names
// the entries, and the status is kExitServicesMissing.
int PursewellMain(int argc, char** argv);
constexpr int kExitServicesMissing = 70;

// Names the main thread "MAIN", stores the arguments (without a leading
// "-psn..." one) and raises the soft limit of open files to 4096. The
// inherited file-creation mask is kept.
void InitProcessEnvironment(int argc, char** argv);
// Software/InstalledByVersion and Software/InstalledBy reconciled with this
// version (kInstallVersion, services/LInstallation.h).
void ReconcileInstallationMarkers();
// The "-uninstall" job: removes the per-user installation and says on
// standard output what it removed; 0 when all of it went, 1 otherwise.
int RunUninstall();

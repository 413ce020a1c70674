// Starting other programs and watching them, from argument vectors only:
// nothing here goes through a shell.
#pragma once

#include <cstddef>

// Where a started program's standard input and output come from.
constexpr int kSpawnInherit = -1;    // the program's own
constexpr int kSpawnNullInput = -2;  // standard input at its end (/dev/null)
constexpr int kSpawnDiscard = -3;    // standard output or error thrown away (/dev/null)

// Starts a program. path is the file to run (with searchPath, a name without
// '/' is looked up on PATH); argv is the null-terminated argument vector
// (argv[0] by convention the program's name). stdinFd, stdoutFd and
// stderrFd are descriptors for the program's standard input, output and
// error, or the kSpawn values above. The started program has default signal handling and an empty
// signal mask. Answers the process id, or -1 with errno set when the program
// could not be started (also when it could not be executed).
int PlatformSpawn(const char* path, const char* const argv[], bool searchPath, int stdinFd, int stdoutFd,
                  int stderrFd = kSpawnInherit);

// Waits for a child to end (resuming after signals). True when it ended and
// was reaped; *exitCode is its exit status when it exited normally, else -1.
// False with errno set when it cannot be waited for (ECHILD: already reaped
// elsewhere).
bool PlatformWaitForExit(int pid, int* exitCode);

// Reaps a child that nobody waits for, on a detached thread, so that it
// leaves no zombie behind.
void PlatformReapInBackground(int pid);

// A descriptor that becomes readable when the process ends; -1 with errno set
// when the process does not exist or cannot be watched.
int PlatformOpenProcessExitFd(int pid);

// The id of a running process of this user whose executable is the file at
// path (compared after resolving links), the lowest such id; 0 when none.
int PlatformFindProcessByExecutable(const char* path);

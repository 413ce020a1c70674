// The program's own start: the process-wide objects built before main runs
// (with their teardown, in reverse order, at exit) and the services the
// shell takes from the subsystems above it.
#pragma once

// Builds the process-wide objects once; later calls do nothing. True.
bool InitSharedGlobals();
// Fills in the shell's services (LShellServices.h).
void InitProgramServices();

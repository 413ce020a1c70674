// The program's own start: the process-wide objects built before main runs
// (with their teardown, in reverse order, at exit) and the application's
// service table (app/kit/LAppServices.h): what the app folders ask of the
// folders above them.
#pragma once

// Builds the process-wide objects once; later calls do nothing. True.
bool InitSharedGlobals();
// Fills in every entry of the application's service table (LAppServices.h);
// PursewellMain checks that none was left empty.
void InitProgramServices();

// The executable bin/pursewell: the process-wide objects are built before
// main runs; main starts the program.
#include "program/LProgramEntry.h"
#include "program/LProgram.h"

namespace {
const bool gSharedGlobals = InitSharedGlobals();
}  // namespace

int main(int argc, char** argv) {
  (void)gSharedGlobals;
  InitProgramServices();
  return PursewellMain(argc, argv);
}

// The executable bin/pursewell: the process-wide objects are built before
// main runs; main starts the program.
#include "app/reports/LContributionCopy.h"
#include "program/LProgramEntry.h"
#include "program/LProgram.h"

namespace {
const bool gSharedGlobals = InitSharedGlobals();
}  // namespace

int main(int argc, char** argv) {
  (void)gSharedGlobals;
  InitProgramServices();
  // The category report's rows are kept in memory, read ahead when the
  // program is idle.
  report_building::SetContributionCopyAhead(true);
  return PursewellMain(argc, argv);
}

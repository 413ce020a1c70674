// The program's own start: the process-wide objects built before main runs
// (with their teardown, in reverse order, at exit) and the services the
// shell takes from the folders above it.
#pragma once

#include "app/shell/LShellServices.h"
#include "datastore/LDocument.h"
#include "datastore/LSQLDatabase.h"

// Builds the process-wide objects once; later calls do nothing. True.
bool InitSharedGlobals();
// Fills in every entry of the shell's one service table (LShellServices.h);
// PursewellMain checks that none was left empty.
void InitProgramServices();

// Runs a list window (payees, categories, securities) as the shell's
// service: true when the book changed while the window was open, so that a
// window closed without a change leaves the main window as it stands
// instead of reading the whole register, the balances and the side panel
// again.
template <typename Window>
bool RunListWindow(const LShellWindowArgs& args) {
  const LDataChangeStamp before = args.pDocument->pStore->ChangeStamp();
  Window(args.pDocument).Run(args.hParent);
  return !(args.pDocument->pStore->ChangeStamp() == before);
}

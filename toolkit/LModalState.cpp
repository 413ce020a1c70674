// The program-wide modal section.
#include "toolkit/LDialog.h"
#include "toolkit/frame/LCocoaMenuImpl.h"

namespace {

// Number of modal loops running; counted only while a main menu exists.
unsigned gModalDepth = 0;

}  // namespace

void EnterModalState() {
  LNativeView menu = LCocoaMenuImpl::mainMenu();
  if (!menu) return;
  if (++gModalDepth == 1) LCocoaMenuImpl::enableItems(menu, false);
}

void LeaveModalState() {
  LNativeView menu = LCocoaMenuImpl::mainMenu();
  if (!menu || gModalDepth == 0) return;
  if (--gModalDepth == 0) LCocoaMenuImpl::enableItems(menu, true);
}

unsigned GetModalDepth() { return gModalDepth; }

// Key handlers: attaching to and detaching from a window's view.
#include "toolkit/LKeyHandler.h"

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewBase.h"

// Links a key handler and a window's view in both directions; the destructor detaches, so the view
// keeps no pointer to a dead handler, and a handler attached later stays in place.
LKeyHandler::~LKeyHandler() { Detach(); }

void LKeyHandler::Attach(LWindow* target) {
  auto* base = dynamic_cast<LCocoaViewBase*>(target ? target->hView : nullptr);
  if (!base) return;
  window = target;
  view = base;
  base->setKeyHandler(this);
}

void LKeyHandler::Detach() {
  if (!window && !view) return;
  if (auto* base = dynamic_cast<LCocoaViewBase*>(view))
    if (base->keyHandler() == this) base->setKeyHandler(nullptr);
  window = nullptr;
  view = nullptr;
}

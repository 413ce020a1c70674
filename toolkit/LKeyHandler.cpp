// The keyboard part of a window: defaults, attaching and detaching.
#include "toolkit/LKeyHandler.h"

#include "toolkit/cocoa/LCocoaKeyServices.h"

// Ties a handler to one view: Attach registers it there, and Detach, which the destructor also
// runs, withdraws it and clears both pointers, so a repeated Detach does nothing.
LKeyHandler::~LKeyHandler() { Detach(); }

bool LKeyHandler::OnChar(const LKey&) { return false; }
bool LKeyHandler::OnKeyDown(const LKey&) { return false; }
bool LKeyHandler::OnKeyRepeat(const LKey&) { return false; }
bool LKeyHandler::OnKeyUp(const LKey&) { return false; }

void LKeyHandler::Attach(LWindow* window, LNativeView view) {
  pKeyWindow = window;
  hKeyView = view;
  if (view) SetViewKeyHandler(view, this);
}

void LKeyHandler::Detach() {
  if (!pKeyWindow && !hKeyView) return;
  // Without the comparison, a handler the view had refused would unhook the one it kept.
  if (hKeyView && GetViewKeyHandler(hKeyView) == this) SetViewKeyHandler(hKeyView, nullptr);
  pKeyWindow = nullptr;
  hKeyView = nullptr;
}

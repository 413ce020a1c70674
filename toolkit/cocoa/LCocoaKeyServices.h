// The native side's key bridge as the portable toolkit calls it: a view keeps
// at most one key handler, and the key events its window does not use reach
// that handler as LKey values. Takes only opaque handles, so it compiles
// without Qt. Main thread only.
#pragma once
#include "toolkit/LNativeHandles.h"

class LKeyHandler;

// Stores the handler on the view when it is the same one, null, or the view
// has none yet; a second handler never replaces a first one.
void SetViewKeyHandler(LNativeView view, LKeyHandler* handler);
// The view's key handler; null when none.
LKeyHandler* GetViewKeyHandler(LNativeView view);

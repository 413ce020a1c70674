// The native side's services for tab views and progress bars as the
// portable toolkit calls them, with the opaque handles of LNativeHandles.h
// only (this header compiles without Qt). Rectangles are in points. An
// operation on a view of another kind does nothing and answers the neutral
// value its comment names. Main thread only.
#pragma once
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;

// Tab views (LCocoaTabViewImpl) with the control id as their tag.
LNativeView NewTabView(LWindow* window, double x, double y, double width, double height, int id);
bool IsTabView(LNativeView view);
// A tab with an empty page at the index (clamped to 0 ... count).
void TabViewInsertTab(LNativeView view, const char* label, int index);
void TabViewRemoveTab(LNativeView view, int index);
// 0.
int TabViewGetCount(LNativeView view);
// The selected tab (-1 without tabs); 0 for another view.
int TabViewGetCurrent(LNativeView view);
void TabViewSelect(LNativeView view, int index);
// The label cut at 259 bytes; empty.
void TabViewGetLabel(LNativeView view, int index, char buffer[kShortTextSize]);
void TabViewSetSelectedCommand(LNativeView view, int command);
// The change MoveControl makes to the pixel rectangle of a tab view, by the
// backing scale: the margins around the box the tab view draws. False for
// other views.
bool AdjustTabViewFrame(LNativeView view, double scale, int* x, int* y, int* width, int* height);

// Progress bars (LCocoaProgressBarImpl).
bool IsProgressBarView(LNativeView view);

// The native side's services for the frame widgets as the portable code
// calls them, with opaque handles only (this header compiles without Qt):
// desktop colours, tool tips of views, and the small controls the about box
// shows (tab bar, picture, web link). Main thread only; sizes in points.
#pragma once
#include "toolkit/LNativeHandles.h"
#include "toolkit/views/LPaintContext.h"

class LWindow;

// Colours of the desktop palette.
constexpr int kDesktopColorWindowFrame = 0;      // frame lines of windows
constexpr int kDesktopColorWindowFrameText = 1;  // text on window frames
constexpr int kDesktopColorInactiveFrame = 2;    // frame lines of inactive windows
LGuiColorAlpha GetDesktopColor(int role);

// A tab bar with the id whose selection sends the command to the window;
// Ctrl+Tab and Ctrl+Shift+Tab in its window select the next and the
// previous tab, as in a property sheet.
LNativeView NewTabBarView(LWindow* window, int id, int command);
void AddTabBarTab(LNativeView tabs, const char* title);
void RemoveTabBarTab(LNativeView tabs, int index);
int GetTabBarCount(LNativeView tabs);
int GetTabBarCurrent(LNativeView tabs);
void SetTabBarCurrent(LNativeView tabs, int index);

// A picture of the bundle resource at its frame's size (width and height in
// the window's pixels, as MoveControl takes them).
LNativeView NewPictureView(int id, int resourceId, int width, int height);

// A link label: a click opens the address when it is an http or https
// address, else sends the control id to the window.
LNativeView NewLinkView(LWindow* window, int id, const char* text, const char* address);
// The address the link opens ("" when none).
void GetLinkViewAddress(LNativeView view, char out[kShortTextSize]);

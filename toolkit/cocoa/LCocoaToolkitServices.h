// What the portable window code asks of the native side for screens, window
// frames, keys, and the text and fonts of controls. Every operation takes the
// opaque handles of LNativeHandles.h, so this header compiles without Qt.
// Sizes are in points unless a comment says pixels. Main thread only.
#pragma once
#include <cstdint>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"
#include "toolkit/LScreenGeometry.h"

// Screens, the primary screen first.
LScreenList GetScreenList();
// The index of the screen of the view's window in GetScreenList (0, the
// primary screen, when the view, its window or its screen is missing).
int GetScreenIndexOfView(LNativeView view);

// Top-level window frames (title bar included), in points.
LPointRect GetNativeWindowFrame(LNativeWindow window);
void SetNativeWindowFrame(LNativeWindow window, const LPointRect& frame);
// The window manager's frame around a top-level window (title bar and
// borders), in points on each side: the window's own once it has been drawn,
// before that the one last seen around another window (none at first).
struct LFrameMargins {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};
LFrameMargins GetNativeWindowFrameMargins(LNativeWindow window);
// The client area of a top-level window (toolbar and content, under the
// title bar) on the desktop, in points.
LPointRect GetNativeWindowClientFrame(LNativeWindow window);
// Puts the client area there, in points. A window whose frame is not known
// yet is pulled into the screen's visible area, frame and all, once the
// window manager has drawn it.
void PlaceNativeWindow(LNativeWindow window, const LPointRect& client);
bool IsNativeWindowZoomable(LNativeWindow window);
bool IsNativeWindowZoomed(LNativeWindow window);
void ZoomNativeWindow(LNativeWindow window);
void SetNativeWindowMinimumSize(LNativeWindow window, double width, double height);
// The window is at the level of modal dialogs.
bool IsNativeWindowModalPanel(LNativeWindow window);
// A subview with the tag exists directly under the view.
bool ViewHasSubviewWithTag(LNativeView view, int tag);

// The modifiers held now, as key value bits (kKeyCommand and the others).
uint32_t GetHeldModifierBits();
// The key handler of a view. A view takes a handler when it has none, or the
// one it has, or null (which detaches it); another one is refused. A view
// that goes away clears the view of its handler.
class LKeyHandler;
void SetViewKeyHandler(LNativeView view, LKeyHandler* handler);
LKeyHandler* GetViewKeyHandler(LNativeView view);

// Text and fonts of controls. A null view means the label font.
// The view has a font of its own (or, for a scroll view, its document view).
bool ViewHasFont(LNativeView view);
// Size of the view's font in points.
double GetViewFontPointSize(LNativeView view);
// Width of the text in the view's font.
double MeasureViewTextWidthPoints(LNativeView view, const char* text);
// Lines of the text laid out in the view's font at the width; 0 when the
// text has no glyphs.
int CountWrappedLines(LNativeView view, const char* text, double width);
// Ascender and descender of the view's font, both positive.
void GetViewFontAscentDescent(LNativeView view, double* ascent, double* descent);
// The control's title, string or string value (the first it has); false
// when it has none of them.
bool GetViewDisplayText(LNativeView view, LString* text);
// The whole text of a static text; false for other views.
bool GetStaticViewTextLong(LNativeView view, LString* text);
// The grey prompt of a text input.
void SetTextInputPrompt(LNativeView view, const char* text);
// A click bringing the focus into the text input selects its whole text;
// other views are left alone.
void SetTextInputSelectsAllOnClickIn(LNativeView view);

// Geometry of views in points. The frame of the view in its superview.
LPointRect GetViewFrame(LNativeView view);
// A point of the view on the desktop.
LScreenPoint MapViewPointToScreen(LNativeView view, double x, double y);
// A point of one view in the coordinates of another of the same window.
LScreenPoint MapViewPointToView(LNativeView from, LNativeView to, double x, double y);
// A point of the top-level window's client area (under the title bar,
// toolbar included) on the desktop.
LScreenPoint MapWindowClientPointToScreen(LNativeWindow window, double x, double y);
// The size a command-link button wants, in points; false for other views.
bool GetCommandLinkViewIdealSize(LNativeView view, double* width, double* height);
// The text colour of a static text (components 0 to 1); other views are
// left alone.
void SetStaticTextViewColor(LNativeView view, double red, double green, double blue);
// Selects all the text of a text input or an edit view; false for other
// views.
bool SelectAllViewText(LNativeView view);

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

// The edit view: the toolkit's multi-line (or single-line) text control. A
// window creates it by id from the creation record below
// (LWindow::AddEditView) and finds it again with LWindow::GetEditView; the
// native object is private to the GUI library, its operations reach the
// portable side through the functions here. Main thread only.
#pragma once
#include <cstdint>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;

// The creation record: twelve one-byte flags and the alignment.
struct LEditFlags {
  // [0] grow with the window (multi-line only), [1] force lower case,
  // [2] force upper case, [3] digits only, [4] read-only, [5] bezel border,
  // [6] horizontal scroller, [7] vertical scroller (not single-line),
  // [8] single line, [9] rich text, [10] detect links (with [9]), [11] unused.
  bool bFlags[12] = {};
  int32_t nAlignment = 0;  // 0 left, 1 centre, 2 right, other values keep the default
};

// A single-line view holds fewer characters than this.
constexpr uint32_t kSingleLineEditMaximumLength = 0x7FFF;

// A new edit view for the window at the rectangle in points (not yet a
// subview of anything).
LNativeView NewEditView(LWindow* window, int x, int y, int width, int height, int id, const LEditFlags* flags);
bool IsEditView(LNativeView view);
// The text in and out (UTF-8); no-ops on a view that is no edit view.
void SetEditViewText(LNativeView view, const char* text);
void GetEditViewText(LNativeView view, char* buffer, int size);
void GetEditViewTextLong(LNativeView view, LString* text);

// The resize part of a resizable window: the minimum size and the relayout
// after a change of size (the relayout itself is the window manager's).
#include "toolkit/LResizable.h"

#include "toolkit/LWindow.h"

void LResizable::GetMinSize(int* width, int* height) {
  if (width) *width = nMinWidth;
  if (height) *height = nMinHeight;
}

void LResizable::NoteWindowSize(int width, int height) {
  if (width == nLastWidth && height == nLastHeight) return;
  Relayout();
  nLastWidth = width;
  nLastHeight = height;
}

// The resize part of a resizable window: its relayout at the current client
// size and the minimum size.
#include "toolkit/LResizable.h"

#include "toolkit/LWindow.h"

void LResizable::GetMinSize(int* width, int* height) {
  if (width) *width = nMinWidth;
  if (height) *height = nMinHeight;
}

void LResizable::Relayout() {
  LWindow* window = pResizeWindow;
  if (!window || !window->bShown || !window->IsLive() || window->bDestroying) return;
  int width = 0, height = 0;
  window->GetClientSize(&width, &height);
  window->bNotRescaling = false;
  OnResize(width, height);
  window->bNotRescaling = true;
}

void LResizable::NoteWindowSize(int width, int height) {
  if (width == nLastWidth && height == nLastHeight) return;
  Relayout();
  nLastWidth = width;
  nLastHeight = height;
}

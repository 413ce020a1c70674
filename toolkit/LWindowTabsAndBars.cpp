// Progress bars and tab views by control id. Each operation finds its
// control again by id and checks its kind; a missing control, or one of
// another kind, gives the neutral result.
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaTabServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"

namespace {

// Placeholder outside the visible area, for the layout to move (points).
constexpr int kPlaceholderX = 0, kPlaceholderY = -300, kPlaceholderWidth = 500, kPlaceholderHeight = 30;
// Height of a progress bar placed by its caller (points).
constexpr int kProgressBarHeight = 16;

// Gives null both for an unknown id and for a control that is no tab view, so the methods below
// share one check of the kind.
LNativeView TabViewOf(LWindow* window, int id) {
  LNativeView view = FindControlById(window->hView, id);
  return IsTabView(view) ? view : nullptr;
}

LNativeView ProgressBarOf(LWindow* window, int id) {
  LNativeView view = FindControlById(window->hView, id);
  return IsProgressBarView(view) ? view : nullptr;
}

// Without a window view no bar is made. Otherwise it is created at 1 by 1, put into the view, and
// then given its real frame in points.
LNativeView AddProgressBarAt(LWindow* window, int id, int x, int y, int width, int height) {
  if (!window->hView) return nullptr;
  LNativeView bar = NewProgressBarView(0, 0, 1, 1, id);
  AddSubview(window->hView, bar);
  SetViewFrame(bar, x, y, width, height);
  return bar;
}

}  // namespace

// The bar waits at y -300 with height 30, so its far edge is at -270, outside the view until a
// layout gives it a frame.
LNativeView LWindow::CreateProgressBar(int id) {
  return AddProgressBarAt(this, id, kPlaceholderX, kPlaceholderY, kPlaceholderWidth, kPlaceholderHeight);
}

LNativeView LWindow::AddProgressBar(int id, int x, int y, int width) {
  return AddProgressBarAt(this, id, x, y, width, kProgressBarHeight);
}

// The bar counts in percent: a fraction of 0.25 is passed on as 25. Nothing is clamped here, so
// 1.5 goes on as 150.
void LWindow::SetProgressValue(int id, double fraction) {
  SetProgressBarViewValue(ProgressBarOf(this, id), fraction * 100);
}

void LWindow::StartIndeterminateProgress(int id) { SetProgressBarViewIndeterminate(ProgressBarOf(this, id), true); }

void LWindow::StopIndeterminateProgress(int id) { SetProgressBarViewIndeterminate(ProgressBarOf(this, id), false); }

LNativeView LWindow::AddTabView(int id, int x, int y, int width, int height) {
  if (!hView) return nullptr;
  LNativeView tabs = NewTabView(this, x, y, width, height, id);
  AddSubview(hView, tabs);
  return tabs;
}

void LWindow::InsertTab(int id, const char* label, int index) { TabViewInsertTab(TabViewOf(this, id), label, index); }

// The label array ends with a null pointer. Label i goes in at index i, counted from 0 even when
// the view already holds tabs.
void LWindow::InsertTabs(int id, const char* const* labels) {
  LNativeView tabs = TabViewOf(this, id);
  for (int i = 0; tabs && labels && labels[i]; ++i) TabViewInsertTab(tabs, labels[i], i);
}

void LWindow::RemoveTab(int id, int index) { TabViewRemoveTab(TabViewOf(this, id), index); }

// Takes the first tab away until the count is 0. Index 0 stays valid because the remaining tabs
// move down, while a rising index would skip every second tab.
void LWindow::RemoveAllTabs(int id) {
  LNativeView tabs = TabViewOf(this, id);
  while (TabViewGetCount(tabs) > 0) TabViewRemoveTab(tabs, 0);
}

void LWindow::SelectTab(int id, int index) { TabViewSelect(TabViewOf(this, id), index); }

int LWindow::GetCurrentTab(int id) { return TabViewGetCurrent(TabViewOf(this, id)); }

int LWindow::GetTabCount(int id) { return TabViewGetCount(TabViewOf(this, id)); }

// The array bound in the parameter is not enforced by the language, so the caller must supply
// kShortTextSize characters.
void LWindow::GetTabLabel(int id, int index, char buffer[kShortTextSize]) {
  TabViewGetLabel(TabViewOf(this, id), index, buffer);
}

void LWindow::SetTabSelectedCommand(int id, int command) { TabViewSetSelectedCommand(TabViewOf(this, id), command); }

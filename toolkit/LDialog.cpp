// Dialogs: creation from a descriptor, modal running, the way a dialog ends,
// and the default command handler every window falls back to.
#include "toolkit/LDialog.h"

#include <algorithm>

#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LMainWindowServices.h"

void LDialogGenData::Init(const char* title, int width, int height, LayoutCallback callback, bool closable) {
  nWidth = width;
  nHeight = height;
  CopyStringBounded(szTitle, title ? title : "", sizeof(szTitle));
  bClosable = closable;
  pfnLayout = callback;
}

LDialog::LDialog() : layoutRoot(this) { layoutRoot.responsiveMode = 1; }

LDialog::~LDialog() {
  // The native window goes with its owner: a dialog dropped while its window
  // is open closes it, so no window is left behind without an owner.
  if (IsLive()) Destroy();
}

bool LDialog::DoModal(LWindow* parent, int placement) {
  bool result = RunModal(parent, placement);
  // The next run builds the layout again.
  layoutRoot.FreeRows();
  return result;
}

void LDialog::OnLayout(int x, int y, int width, int height) {
  if (layoutRoot.HasRows()) layoutRoot.Arrange(this, x, y, width, height);
}

void LDialog::LayoutControls() {
  if (!IsLive()) return;
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  if (!bFromDescriptor) {
    OnLayout(0, 0, width, height);
    return;
  }
  OnLayout(0, 0, width, std::max(0, height - GetControlHeight()));
  PlaceStandardButtons(0, 0, width, height);
}

// The smallest size of the layout table at the full level, with the width
// shared; 0 x 0 without rows.
static void MeasureLayoutMinimum(LGUILayoutRootTableTemplate<LWindow>& table, int* width, int* height) {
  *width = *height = 0;
  if (!table.HasRows()) return;
  table.Measure(kLayoutFullLevel);
  table.DistributeWidth(table.minWidth);
  *width = table.minWidth;
  *height = table.minHeight;
}

bool LDialog::DoModalFromGenData(LNativeView parentView, const LDialogGenData* data) {
  CreateFromGenData(data);
  return DoModal(GetViewWindow(parentView), kPlacementCenterOnParent);
}

bool LDialog::CreateFromGenData(const LDialogGenData* data) {
  bFromDescriptor = true;
  if (IsLive()) {
    CenterOnParent();
    Show(true);
    return true;
  }
  int minWidth = 0, minHeight = 0;
  MeasureLayoutMinimum(layoutRoot, &minWidth, &minHeight);
  int buttonRow = GetControlHeight();
  double s = GetBackingScaleFactor();
  int width = std::max(minWidth, static_cast<int>(data->nWidth * s));
  int height = std::max(minHeight + buttonRow, static_cast<int>(data->nHeight * s));
  CreateNativeWindow(width, height, kWindowStyleTitled | kWindowStyleClosable, bCreateAsPanel, nullptr);
  unsigned mask = GetNativeWindowStyleMask(hWindow);
  SetNativeWindowStyleMask(hWindow, data->bClosable ? (mask | kWindowStyleClosable) : (mask & ~kWindowStyleClosable));
  if (data->pfnLayout) data->pfnLayout(this, 0, 0, true);
  // A table the callback built that needs more room than the descriptor
  // gives widens the window instead of being clipped.
  MeasureLayoutMinimum(layoutRoot, &minWidth, &minHeight);
  if (minWidth > width || minHeight + buttonRow > height) {
    width = std::max(width, minWidth);
    height = std::max(height, minHeight + buttonRow);
    ResizeWindow(width, height, false);
  }
  SetTitle(data->szTitle);
  LayoutControls();
  return true;
}

bool LDialog::RunModal(LWindow* parent, int placement) {
  SetParentWindow(parent);
  if (hWindow) SetNativeWindowLevel(hWindow, kModalPanelWindowLevel);
  ShowWindow(placement, true);
  bool attached = false;
  if (parent && hWindow) {
    if (!parent->IsEnabled() || !parent->IsVisible()) parent->Show(true);
    if (parent->hWindow && !LMacRemoteViewCrashGuard::shouldAvoidChildWindowOrdering()) {
      AttachChildWindow(parent->hWindow, hWindow);
      attached = true;
    }
  }
  if (hWindowManager) SetWindowClosesByEscape(hWindowManager, true);
  int result = kCmdCancel;
  // A dialog ended while it was being shown never enters its loop.
  if (hWindow && !bDestroying) {
    bInModalLoop = true;
    EnterModalState();
    result = RunNativeWindowModal(hWindow);
    bInModalLoop = false;
    LeaveModalState();
  }
  // The parent may have been destroyed, even deleted, while the loop ran.
  LWindow* stillParent = attached && hView ? GetViewParentWindow(hView) : nullptr;
  if (stillParent && stillParent->hWindow && hWindow) DetachChildWindow(stillParent->hWindow, hWindow);
  Destroy();
  return result == kCmdOK;
}

bool LDialog::DoModalWithSize(LNativeView parentView, int width, int height) {
  double s = GetBackingScaleFactor();
  CreateNativeWindow(static_cast<int>(width * 2 * s), static_cast<int>(height * 2 * s),
                     kWindowStyleTitled | kWindowStyleClosable, bCreateAsPanel, nullptr);
  return DoModal(GetViewWindow(parentView), kPlacementCenterOnParent);
}

bool LDialog::DoModalWithCharSize(LNativeView parentView, double columns, double rows) {
  CreateNativeWindow(RoundPixels(columns * fCharWidthPixels), RoundPixels(rows * fCharHeightPixels),
                     kWindowStyleTitled | kWindowStyleClosable, bCreateAsPanel, nullptr);
  return DoModal(GetViewWindow(parentView), kPlacementCenterOnParent);
}

void LWindow::EndDialog(int code) {
  bDestroying = true;
  LWindow* loopWindow = bTopLevel ? this : GetTopLevelWindow();
  if (loopWindow && loopWindow->bInModalLoop && loopWindow->hWindow) {
    // Ends the loop of that window only; its RunModal destroys the window.
    StopNativeWindowModal(loopWindow->hWindow, code);
    bInModalLoop = false;
    loopWindow->bInModalLoop = false;
    return;
  }
  Destroy();
}

void LWindow::Close() { EndDialog(kCmdCancel); }

void LWindow::OnCommand(int command, int) {
  switch (command) {
    case kCmdToggleToolbar:
      if (hWindow && HasNativeWindowToolbar(hWindow))
        SetNativeWindowToolbarVisible(hWindow, !IsNativeWindowToolbarVisible(hWindow));
      break;
    case kCmdHelp:
      OnHelp();
      return;
    case kCmdCancel:
      if (OnCancel()) EndDialog(kCmdCancel);
      break;
    case kCmdOK:
      // Ends any editing, so that the last typed value reaches its control;
      // a control that refuses its typed text keeps the window open.
      if (hWindow && !SetNativeWindowFirstResponder(hWindow, nullptr)) break;
      if (OnOK()) EndDialog(kCmdOK);
      break;
    case kCmdWindowReady:
      OnWindowReady();
      break;
    default:
      break;
  }
  if (IsLive() && IsVisible()) OnUpdateControls();
}

void LWindow::OnHelp() {
  // A window without a topic of its own opens the help's first page; the
  // pages open through the product services, which come with the program.
  if (auto open = GetMainWindowServices().openHelpTopic) open("index");
}

// Window core: construction, native window creation, showing, hiding and
// destruction, and the queries about a window's state.
#include "toolkit/LWindow.h"

#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"

LMacWindow::LMacWindow() {
  LMacRemoteViewCrashGuard::install();
  auto scale = static_cast<float>(GetPrimaryScreenScale());
  // The pixel cell starts as 8 x 17, the values for scale 1; scale 2 makes it 16 x 34. Without a
  // positive scale those values stay.
  if (scale > 0) {
    fCharWidthPixels *= scale;
    fCharHeightPixels *= scale;
  }
}

LMacWindow::~LMacWindow() {
  // Destroy clears hView and hWindowManager, so this clean-up concerns windows that end without
  // it. OnDestroy is not called on this path.
  if (hView) {
    // Controls keep plain pointers to their window: they detach now, since
    // the native window outlives this object.
    if (GetViewLWindow(hView) == this) {
      // The notification goes out while the view still leads to this object; the link is cut only
      // afterwards.
      PostWindowDestroyNotification(hView);
      SetViewLWindow(hView, nullptr);
    }
  }
  if (hWindowManager) DetachWindowManager(hWindowManager);
  bubbleTip = BubbleTip();
  lstDeleteWithWindow.RemoveAll();
}

void LMacWindow::EndDialog(int) {}

// EndDialog is virtual, so a derived class that overrides only EndDialog still gets its own
// version called from here.
void LMacWindow::Close() { EndDialog(kCmdCancel); }

// This does not call Destroy; what is left of the window is released by the base destructor.
LWindow::~LWindow() = default;

void LWindow::CreateNativeWindow(int width, int height, unsigned styleMask, bool asPanel, LNativeView referenceView) {
  bIsPanel = asPanel;
  LNativeWindowParts parts = MakeNativeWindow(this, width, height, styleMask, asPanel, referenceView);
  hWindow = parts.window;
  hWindowManager = parts.manager;
  hView = parts.contentView;
  // GetViewWindow and GetTopLevelWindow find the object through this link, so it must be set
  // before code looks the window up by its view.
  SetViewLWindow(hView, this);
  bTopLevel = true;
  SetViewParentView(hView, referenceView);
  // The manager measured the character cell before the view existed.
  UpdateWindowCharacterSize(hWindowManager);
}

void LWindow::ShowWindow(int placement, bool show) {
  // Reset before OnInitDialog, so that any other value found afterwards means the dialog placed
  // itself and the requested placement is skipped.
  nPlacement = kPlacementNone;
  if (hWindow) AddNativeWindowCollectionBehavior(hWindow, kCollectionMoveToActiveSpace | kCollectionManaged);
  OnInitDialog();
  // A window ended by OnInitDialog is gone: nothing is left to show.
  if (!hView) return;
  // Posted rather than sent: it is delivered on a later turn of the event loop, after the rest of
  // this method has run.
  PostCommand(kCmdWindowReady);
  if (nPlacement == kPlacementNone) {
    if (placement == kPlacementCenterOnScreen)
      CenterOnScreen();
    else if (placement == kPlacementCenterOnParent)
      CenterOnParent();
  }
  // The controls get their state before the window appears, so it does not open with outdated
  // ones.
  OnUpdateControls();
  bShown = true;
  if (hWindowManager) RelayoutWindowControls(hWindowManager);
  // The first control takes the focus unless OnInitDialog gave it to one:
  // the window's first key view is the control it chose.
  if (hWindow && !GetNativeWindowFirstResponder(hWindow)) SelectNextKeyView(hWindow);
  // A window that is already visible is left alone, even when show is false.
  if (hWindow && !IsNativeWindowVisible(hWindow)) Show(show);
}

void LWindow::Show(bool show) {
  if (!bTopLevel) {
    if (!hView) return;
    // Read before the visibility changes, because the tool tips are reset only when the view goes
    // from hidden to shown.
    bool wasHidden = IsViewHidden(hView);
    SetViewVisible(hView, show);
    if (show && wasHidden) ResetToolTips(hView);
    if (show) RedrawView(hView);
    return;
  }
  if (!hWindow) return;
  if (show)
    ShowNativeWindow(hWindow, hWindowManager);
  else
    HideNativeWindow(hWindow, hWindowManager);
}

void LWindow::Destroy() {
  bShown = false;
  // Reached for a window that was not created or is already destroyed, which makes a repeated call
  // harmless.
  if (!hView) {
    bDestroying = false;
    return;
  }
  // The view and the parent are fetched up front: the link to the parent is cut below, yet the
  // parent is needed at the very end.
  LNativeView view = hView;
  LWindow* parent = GetViewParentWindow(view);
  if (hWindow) SetNativeWindowFirstResponder(hWindow, nullptr);
  if (HasMouseCapture()) ReleaseMouseCapture();
  // The hook runs while the handles and the view's link still stand, so an override can still
  // reach its controls.
  OnDestroy();
  PostWindowDestroyNotification(view);
  DetachPaintControlsOfView(view);
  if (bIsPanel && bTopLevel && hWindow) ActivateParentPanel(hWindow);
  lstDeleteWithWindow.RemoveAll();
  // The link is cleared only if it still names this object; a view taken over by another window
  // keeps its owner.
  if (GetViewLWindow(view) == this) SetViewLWindow(view, nullptr);
  SetViewParentWindow(view, nullptr);
  if (bTopLevel && hWindow) {
    ForgetRememberedParent(hWindow);
    // An embedded window shares its parent's manager, which stays.
    if (hWindowManager) CloseManagedWindow(hWindowManager);
  }
  // With the handles cleared, a second Destroy returns early and the destructor skips its native
  // clean-up.
  hView = nullptr;
  hWindow = nullptr;
  hWindowManager = nullptr;
  bDestroying = false;
  // The parent may have been disabled while this window was open. It is enabled last, and only if
  // it is not itself being destroyed.
  if (parent && parent->IsLive() && parent->hWindow) SetNativeWindowEnabled(parent->hWindow, true);
}

void LWindow::SetParentWindow(LWindow* parent) {
  // Two links are kept: Destroy follows the window link to enable the parent again, while the view
  // link ties the native views. A null parent clears both.
  SetViewParentWindow(hView, parent);
  SetViewParentView(hView, parent ? parent->hView : nullptr);
}

void LWindow::SetTitle(const char* text) {
  // A window without a title bar ignores the text.
  if (hWindow && (GetNativeWindowStyleMask(hWindow) & kWindowStyleTitled)) SetNativeWindowTitle(hWindow, text);
}

bool LWindow::IsVisible() {
  if (bTopLevel) return hWindow && IsNativeWindowVisible(hWindow);
  return IsViewShownInWindow(hView);
}

bool LWindow::IsEnabled() {
  if (bTopLevel) return hWindow && IsNativeWindowEnabled(hWindow);
  return hView && IsViewEnabled(hView);
}

LWindow* LWindow::GetTopLevelWindow() {
  // Going through the native window's content view means an embedded window answers with the outer
  // window that contains it, and a top-level one with itself. The result is null while the view is
  // in no window.
  LNativeWindow window = GetNativeWindowOfView(hView);
  return window ? GetViewLWindow(GetNativeWindowContentView(window)) : nullptr;
}

bool LWindow::HasMouseCapture() { return hView && ViewHasMouseCapture(hView); }

bool LWindow::IsFirstResponder(LNativeView view) {
  return view && hWindow && ViewAcceptsFocus(view) && GetNativeWindowFirstResponder(hWindow) == view;
}

LNativeView LWindow::GetActiveFieldEditor(int id) {
  // Inputs edit their text themselves: the focused input is its own editor.
  LNativeView control = FindControlById(hView, id);
  if (!control || !IsTextFieldView(control) || !hWindow) return nullptr;
  return GetNativeWindowFirstResponder(hWindow) == control ? control : nullptr;
}

LNativeView LWindow::GetControlContentView(int id) { return FindControlById(hView, id); }

void LWindow::SetResizableHandler(LResizable* handler) {
  if (hWindowManager) SetWindowResizableHandler(hWindowManager, handler);
}

void LWindow::HideBubbleTip(BubbleTip* tip) {
  if (!tip || !IsLive()) return;
  // Only the target is forgotten; the tip keeps its own window handle.
  tip->hTarget = nullptr;
  // The tip window may have gone with an earlier native window.
  if (tip->hTipWindow) HideTooltipWindow(tip->hTipWindow);
}

// bDestroying makes the answer false even while the view is still in place.
bool LWindow::IsLive() { return IsViewInSuperview(hView) && !bDestroying; }

void LWindow::PaintNow() {
  if (hView) PaintViewNow(hView);
}

void LWindow::Invalidate() {
  if (!hView) return;
  // While full screen is being toggled, the request is handed to the manager instead of redrawing
  // at once.
  if (bTopLevel && hWindowManager && IsWindowTogglingFullScreen(hWindowManager)) {
    RedrawWindowOnExitingFullScreen(hWindowManager);
    return;
  }
  RedrawView(hView);
}

// The empty defaults let callers use the menu operations on any window without asking whether it
// has a menu.
void LWindow::EnableMenuItem(int, bool) {}
void LWindow::EnableMenuItems(const int*, bool) {}
void LWindow::EnableMenuItemRange(int, int, bool) {}
void LWindow::CheckMenuItem(int, bool) {}
void LWindow::CheckMenuItemRange(int, int, int) {}
void LWindow::SetMenuItemTitle(int, const char*) {}
void LWindow::SetMenuItemText(int, const char*) {}
void LWindow::SetMenuItemTitleAndKey(int, const char*, int, int) {}
void LWindow::RemoveMenuItem(int) {}
void LWindow::InsertMenuItem(int, int, const char*) {}
void LWindow::InsertMenuSeparator(int) {}
void LWindow::InsertMenuSeparatorBefore(int, int) {}

LWindow* GetViewWindow(LNativeView view) { return GetViewLWindow(view); }

bool IsViewWindowVisible(LNativeView view) {
  LWindow* owner = GetViewLWindow(view);
  return owner && owner->IsVisible();
}

bool IsViewOnScreen(LNativeView view) {
  LWindow* owner = GetViewLWindow(view);
  LNativeWindow window = owner ? owner->hWindow : nullptr;
  if (window && IsNativeWindowMiniaturized(window)) return false;
  // Occlusion is judged only for a window's content view; other views fall through to the plain
  // visibility test. A new window that is covered answers true, once uncovered it is marked as
  // seen, and covered again it answers false.
  if (window && view && GetNativeWindowContentView(window) == view) {
    if (!IsNativeWindowOccluded(window)) {
      SetViewSeenOnScreen(view);
      return true;
    }
    // Until it has been seen on screen once, a window counts as visible.
    return !WasViewSeenOnScreen(view);
  }
  return IsViewWindowVisible(view);
}

LNativeView GetKeyWindowFocusView() { return GetApplicationFocusView(); }

void EnableView(LNativeView view, bool enable) {
  if (!view) return;
  SetViewEnabled(view, enable);
  // The view is redrawn even when its state did not change.
  RedrawView(view);
}

void ActivateWindowOfView(LNativeView view) {
  // A view that is in no window is ignored, as in BringWindowOfViewToFront.
  if (LNativeWindow window = GetNativeWindowOfView(view)) MakeNativeWindowKey(window);
}

void BringWindowOfViewToFront(LNativeView view) {
  if (LNativeWindow window = GetNativeWindowOfView(view)) BringNativeWindowToFront(window);
}

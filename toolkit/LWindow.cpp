// Window core: construction, native window creation, showing, hiding and
// destruction, and the queries about a window's state.
#include "toolkit/LWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaMouseCaptureImpl.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LMacWindowManager.h"
#include "toolkit/views/LPaintControl.h"

namespace {

LWindow* ParentWindowOfView(QWidget* view) {
  return reinterpret_cast<LWindow*>(
      static_cast<uintptr_t>(LAssociatedData::getDataForObject(view, &kAssocParentWindowKey)));
}

// The view is in a superview and neither it nor one of its ancestors inside
// its window is hidden.
bool IsViewShownInWindow(QWidget* view) {
  if (!IsViewInSuperview(view)) return false;
  for (QWidget* w = view; w && !w->isWindow(); w = w->parentWidget())
    if (w->isHidden()) return false;
  return true;
}

}  // namespace

LMacWindow::LMacWindow() {
  LMacRemoteViewCrashGuard::install();
  if (qGuiApp && QGuiApplication::primaryScreen()) {
    auto scale = static_cast<float>(QGuiApplication::primaryScreen()->devicePixelRatio());
    if (scale > 0) {
      fCharWidthPixels *= scale;
      fCharHeightPixels *= scale;
    }
  }
}

LMacWindow::~LMacWindow() {
  if (hView) {
    // Controls keep plain pointers to their window: they detach now, since
    // the native window outlives this object.
    if (GetViewLWindow(hView) == this) {
      LCocoaNotificationCenter::postNotificationName(kLMacWindowDestroyNotification, hView);
      SetViewLWindow(hView, nullptr);
    }
  }
  if (hWindowManager) hWindowManager->setLlibWindow(nullptr);
  bubbleTip = BubbleTip();
  lstDeleteWithWindow.RemoveAll();
}

void LMacWindow::EndDialog(int) {}

void LMacWindow::Close() { EndDialog(kCmdCancel); }

LWindow::~LWindow() = default;

void LWindow::CreateNativeWindow(int width, int height, unsigned styleMask, bool asPanel,
                                 LNativeView referenceView) {
  QScreen* screen = referenceView ? referenceView->window()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  double scale = screen ? screen->devicePixelRatio() : 1.0;
  if (scale <= 0) scale = 1.0;
  QSizeF size((width > 0 ? width : 1) / scale, (height > 0 ? height : 1) / scale);
  QRectF visible = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 800, 600);
  QRectF frame(visible.x() + (visible.width() - size.width()) / 2,
               visible.y() + (visible.height() - size.height()) / 2, size.width(), size.height());
  QRect rect = AlignRectToPoints(frame);
  if (rect.width() < 1) rect.setWidth(1);
  if (rect.height() < 1) rect.setHeight(1);

  bIsPanel = asPanel;
  LCocoaWindowBase* window = asPanel ? static_cast<LCocoaWindowBase*>(new LCocoaPanelImpl(rect, styleMask))
                                     : new LCocoaWindowImpl(rect, styleMask);
  window->setWindowEnabled(true);
  hWindow = window;
  auto* manager = new LMacWindowManager(window, this);
  hWindowManager = manager;
  window->setDelegate(manager);
  auto* view = new LCocoaWindowContentView(QRect(QPoint(0, 0), rect.size()), this);
  window->setContentView(view);
  hView = view;
  window->setCollectionBehavior((window->collectionBehavior() & ~kCollectionFullScreenPrimary) |
                                kCollectionFullScreenAuxiliary);
  SetViewLWindow(view, this);
  bTopLevel = true;
  LAssociatedData::setDataDirect(referenceView, view, &kAssocParentViewKey);
  // The manager measured the character cell before the view existed.
  manager->updateCharacterSize();
}

void LWindow::ShowWindow(int placement, bool show) {
  nPlacement = kPlacementNone;
  if (hWindow) hWindow->setCollectionBehavior(hWindow->collectionBehavior() | kCollectionMoveToActiveSpace |
                                              kCollectionManaged);
  OnInitDialog();
  // A window ended by OnInitDialog is gone: nothing is left to show.
  if (!hView) return;
  PostCommand(kCmdWindowReady);
  if (nPlacement == kPlacementNone) {
    if (placement == kPlacementCenterOnScreen)
      CenterOnScreen();
    else if (placement == kPlacementCenterOnParent)
      CenterOnParent();
  }
  OnUpdateControls();
  bShown = true;
  if (hWindowManager) hWindowManager->relayoutControls();
  if (hWindow) hWindow->selectNextKeyView();
  if (hWindow && !hWindow->isVisible()) Show(show);
}

void LWindow::Show(bool show) {
  if (!bTopLevel) {
    QWidget* target = hView;
    if (!target) return;
    bool wasHidden = target->isHidden();
    target->setVisible(show);
    if (show && wasHidden) ResetToolTips(target);
    if (show) target->update();
    return;
  }
  LCocoaWindowBase* window = hWindow;
  if (!window) return;
  if (show) {
    auto* parent = dynamic_cast<LCocoaWindowBase*>(
        LAssociatedData::getDataDirect(window, &kAssocRememberedParentKey));
    if (parent) {
      LAssociatedData::setDataDirect(nullptr, window, &kAssocRememberedParentKey);
      if (!LMacRemoteViewCrashGuard::shouldAvoidChildWindowOrdering()) parent->addChildWindow(window);
    }
    if (hWindowManager) hWindowManager->showWindow();
    return;
  }
  if (window->isFullScreen()) window->toggleFullScreen();
  if (hWindowManager && hWindowManager->isWindowTogglingFullScreen()) {
    hWindowManager->hideWindowOnExitingFullScreen();
    return;
  }
  LAssociatedData::setDataDirect(nullptr, window, &kAssocRememberedParentKey);
  if (LCocoaWindowBase* parent = window->parentWindow()) {
    LAssociatedData::setDataDirect(parent, window, &kAssocRememberedParentKey);
    parent->removeChildWindow(window);
  }
  window->orderOut();
}

void LWindow::Destroy() {
  bShown = false;
  if (!hView) {
    bDestroying = false;
    return;
  }
  QWidget* view = hView;
  LWindow* parent = ParentWindowOfView(view);
  if (hWindow) hWindow->makeFirstResponder(nullptr);
  if (HasMouseCapture()) LCocoaMouseCaptureImpl::sharedMouseCapture()->releaseCapture();
  OnDestroy();
  LCocoaNotificationCenter::postNotificationName(kLMacWindowDestroyNotification, view);
  DetachPaintControlsOfView(view);
  if (bIsPanel && bTopLevel && hWindow) {
    auto* panel = dynamic_cast<LCocoaPanelImpl*>(hWindow);
    auto* parentPanel = dynamic_cast<LCocoaPanelImpl*>(hWindow->parentWindow());
    if (panel && parentPanel && !panel->isAutoCloseOnFocusLost()) parentPanel->activateWindow();
  }
  lstDeleteWithWindow.RemoveAll();
  if (GetViewLWindow(view) == this) SetViewLWindow(view, nullptr);
  LAssociatedData::setData(0, view, &kAssocParentWindowKey);
  if (bTopLevel && hWindow) {
    LAssociatedData::setDataDirect(nullptr, hWindow, &kAssocRememberedParentKey);
    // An embedded window shares its parent's manager, which stays.
    if (hWindowManager) hWindowManager->closeWindow();
  }
  hView = nullptr;
  hWindow = nullptr;
  hWindowManager = nullptr;
  bDestroying = false;
  if (parent && parent->IsLive() && parent->hWindow)
    parent->hWindow->setWindowEnabled(true);
}

void LWindow::SetParentWindow(LWindow* parent) {
  LAssociatedData::setData(reinterpret_cast<uintptr_t>(parent), hView, &kAssocParentWindowKey);
  LAssociatedData::setDataDirect(parent ? parent->hView : nullptr, hView, &kAssocParentViewKey);
}

void LWindow::SetTitle(const char* text) {
  if (hWindow && (hWindow->styleMask() & kWindowStyleTitled)) hWindow->setWindowTitle(MakeNSString(text));
}

bool LWindow::IsVisible() {
  if (bTopLevel) return hWindow && hWindow->isVisible();
  return IsViewShownInWindow(hView);
}

bool LWindow::IsEnabled() {
  if (bTopLevel) {
    if (!hWindow || !hWindow->enabled()) return false;
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) return hWindow->isKeyWindow();
    return hWindow->childWindows().isEmpty();
  }
  return hView && hView->isEnabled();
}

LWindow* LWindow::GetTopLevelWindow() {
  auto* window = hView ? dynamic_cast<LCocoaWindowBase*>(hView->window()) : nullptr;
  return window ? GetViewLWindow(window->contentView()) : nullptr;
}

bool LWindow::HasMouseCapture() {
  LCocoaMouseCaptureImpl* capture = LCocoaMouseCaptureImpl::sharedMouseCapture();
  return hView && capture->getCapture() && capture->captureView() == hView;
}

bool LWindow::IsFirstResponder(LNativeView view) {
  return view && hWindow && view->focusPolicy() != Qt::NoFocus && hWindow->firstResponder() == view;
}

LNativeView LWindow::GetActiveFieldEditor(int id) {
  // Inputs edit their text themselves: the focused input is its own editor.
  QWidget* control = FindControlById(hView, id);
  if (!control || !AsTextField(control) || !hWindow) return nullptr;
  return hWindow->firstResponder() == control ? control : nullptr;
}

LNativeView LWindow::GetControlContentView(int id) { return FindControlById(hView, id); }

void LWindow::SetResizableHandler(LResizable* handler) {
  if (hWindowManager) hWindowManager->setResizableHandler(handler);
}

void LWindow::HideBubbleTip(BubbleTip* tip) {
  if (!tip || !IsLive()) return;
  tip->hTarget = nullptr;
  if (tip->hTipWindow) tip->hTipWindow->hide();
}

bool LWindow::IsLive() { return IsViewInSuperview(hView) && !bDestroying; }

void LWindow::Invalidate() {
  if (!hView) return;
  if (bTopLevel && hWindowManager && hWindowManager->isWindowTogglingFullScreen()) {
    hWindowManager->redrawWindowOnExitingFullScreen();
    return;
  }
  hView->update();
}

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
  auto* window = owner ? dynamic_cast<LCocoaWindowBase*>(owner->hWindow) : nullptr;
  if (window && window->isMiniaturized()) return false;
  if (window && view && window->contentView() == view) {
    if (!window->isOccluded()) {
      LAssociatedData::setData(1, view, &kAssocOnScreenSeenKey);
      return true;
    }
    // Until it has been seen on screen once, a window counts as visible.
    return LAssociatedData::getDataForObject(view, &kAssocOnScreenSeenKey) == 0;
  }
  return IsViewWindowVisible(view);
}

LNativeView GetKeyWindowFocusView() { return QApplication::focusWidget(); }

LPaintControl* GetPaintControlOfView(LNativeView view) {
  return reinterpret_cast<LPaintControl*>(
      static_cast<uintptr_t>(LAssociatedData::getDataForObject(view, &kAssocPaintControlKey)));
}

void DetachPaintControlsOfView(LNativeView view) {
  for (QWidget* widget : Subviews(view)) {
    if (LPaintControl* control = GetPaintControlOfView(widget)) control->Detach();
    DetachPaintControlsOfView(widget);
  }
}

void EnableView(LNativeView view, bool enable) {
  if (!view) return;
  view->setEnabled(enable);
  view->update();
}

void ResetToolTips(LNativeView view) {
  for (QWidget* widget : Subviews(view)) {
    QString tip = widget->toolTip();
    if (!tip.isEmpty()) {
      widget->setToolTip(QString());
      widget->setToolTip(tip);
    }
    ResetToolTips(widget);
  }
}

void ActivateWindowOfView(LNativeView view) {
  auto* window = view ? dynamic_cast<LCocoaWindowBase*>(view->window()) : nullptr;
  if (window) window->makeKeyAndOrderFront();
}

void BringWindowOfViewToFront(LNativeView view) {
  auto* window = view ? dynamic_cast<LCocoaWindowBase*>(view->window()) : nullptr;
  if (!window) return;
  if (auto* panel = dynamic_cast<LCocoaPanelImpl*>(window)) {
    if (panel->isTopMost()) {
      panel->setLevel(kNormalWindowLevel);
      panel->setIsTopMost(false);
    }
  } else {
    window->setLevel(kNormalWindowLevel);
  }
  window->makeKeyAndOrderFront();
}

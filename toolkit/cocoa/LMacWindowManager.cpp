// The window manager of every top-level window, the services of it the
// portable toolkit calls, and the system font and screen measures.
#include "toolkit/cocoa/LMacWindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <cmath>

#include "toolkit/LDialog.h"
#include "toolkit/LKey.h"
#include "toolkit/LResizable.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/LWindow.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaMouseCaptureImpl.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaFieldEditor.h"
#include "toolkit/cocoa/LCocoaViewBase.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LCommandRouting.h"

namespace {

const char kAppActivationCommandKey = 0;
const char kAppDeactivationCommandKey = 0;

float gTestCharWidth = 0;
float gTestCharHeight = 0;

}  // namespace

void MeasureSystemFontSample(float* width, float* height) {
  if (gTestCharWidth > 0) {
    *width = gTestCharWidth;
    *height = gTestCharHeight;
    return;
  }
  static const char kSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QFontMetricsF metrics(QApplication::font());
  *width = static_cast<float>(metrics.horizontalAdvance(QString::fromLatin1(kSample)) / (sizeof(kSample) - 1));
  *height = static_cast<float>(metrics.height());
}

void GetSystemFontCharSize(float* width, float* height) { MeasureSystemFontSample(width, height); }

void SetSystemFontCharSizeForTesting(float width, float height) {
  gTestCharWidth = width;
  gTestCharHeight = height;
}

float GetSystemFontPointSize() { return static_cast<float>(QApplication::font().pointSizeF()); }

double GetPrimaryScreenScale() {
  if (!qGuiApp || !QGuiApplication::primaryScreen()) return 0;
  return QGuiApplication::primaryScreen()->devicePixelRatio();
}

QWidget* GetApplicationFocusView() { return QApplication::focusWidget(); }

void UpdateWindowCharacterSize(LMacWindowManager* manager) { manager->updateCharacterSize(); }

void DetachWindowManager(LMacWindowManager* manager) { manager->setLlibWindow(nullptr); }

void RelayoutWindowControls(LMacWindowManager* manager) { manager->relayoutControls(); }

void SetWindowResizableHandler(LMacWindowManager* manager, LResizable* handler) {
  manager->setResizableHandler(handler);
}

void SetWindowClosesByEscape(LMacWindowManager* manager, bool flag) { manager->setCloseWindowByEsc(flag); }

bool IsWindowTogglingFullScreen(LMacWindowManager* manager) { return manager->isWindowTogglingFullScreen(); }

void RedrawWindowOnExitingFullScreen(LMacWindowManager* manager) { manager->redrawWindowOnExitingFullScreen(); }

void CloseManagedWindow(LMacWindowManager* manager) { manager->closeWindow(); }

LMacWindowManager::LMacWindowManager(LCocoaWindowBase* window, LWindow* llibWindow)
    : QObject(window), pWindow(llibWindow), hWindow(window) {
  if (window) dLastBackingScale = window->backingScaleFactor();
  updateCharacterSize();
  rcFrameAfterFullScreenExiting = QRect();
  // A text control of the window that takes the focus gets its own editor.
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !hWindow || now->window() != hWindow.data()) return;
    bool created = false;
    if (LCocoaTextInputFieldEditor* editor = windowWillReturnFieldEditor(now, pWindow, &created); editor && created)
      editor->becomeFirstResponder();
  });
}

namespace {

// The screens as the geometry functions take them, the primary one first.
LScreenList CurrentScreens() {
  LScreenList screens;
  QList<QScreen*> all = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) all.removeAll(primary), all.prepend(primary);
  for (QScreen* screen : all) {
    LScreenInfo info;
    QRect g = screen->geometry(), v = screen->availableGeometry();
    info.frame = {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
    info.visibleFrame = {double(v.x()), double(v.y()), double(v.width()), double(v.height())};
    info.scale = std::max(1.0, screen->devicePixelRatio());
    screens.push_back(info);
  }
  return screens;
}

// The main OS version is above 10 (redraws after occlusion and scrolling).
bool IsModernSystem() {
  uint8_t major = 0, minor = 0, patch = 0;
  GetOSVersion(&major, &minor, &patch);
  return major > 10;
}

}  // namespace

void LResizable::Relayout() {
  LWindow* window = pResizeWindow;
  if (!window || !window->bShown || !IsViewInSuperview(window->hView) || window->bDestroying) return;
  LCocoaWindowBase* native = GetNativeWindowOfView(window->hView);
  if (!native || !native->screen()) return;
  int width = 0, height = 0;
  window->GetClientSize(&width, &height);
  window->bNotRescaling = false;
  OnResize(width, height);
  window->bNotRescaling = true;
}

int LMacWindowManager::resizeEdge(const QRect& before, const QRect& after) {
  // Compared as the desktop's frames are: by their left and bottom edges.
  bool sameLeft = before.x() == after.x();
  bool sameBottom = before.y() + before.height() == after.y() + after.height();
  bool sameRight = before.x() + before.width() == after.x() + after.width();
  bool sameTop = before.y() == after.y();
  if (before.width() == after.width()) return sameLeft && sameBottom ? 3 : 6;
  if (before.height() == after.height()) return sameLeft && sameBottom ? 2 : 1;
  if (!sameLeft && !sameBottom) return 7;
  if (!sameRight && !sameBottom) return 8;
  if (!sameLeft && !sameTop) return 4;
  if (!sameRight && !sameTop) return 5;
  return 0;
}

LMacWindowManager::~LMacWindowManager() { LCocoaNotificationCenter::removeObserver(this); }

LCocoaWindowBase* LMacWindowManager::window() const { return hWindow.data(); }

void LMacWindowManager::showWindow() {
  if (hWindow) hWindow->makeKeyAndOrderFront();
}

void LMacWindowManager::closeWindow() {
  pWindow = nullptr;
  pResizableHandler = nullptr;
  LCocoaWindowBase* window = hWindow.data();
  if (!window) return;
  for (LCocoaWindowBase* child : window->childWindows()) window->removeChildWindow(child);
  if (LCocoaWindowBase* parent = window->parentWindow()) parent->removeChildWindow(window);
  if (bTogglingFullScreenOut) {
    closeWindowOnExitingFullScreen();
    return;
  }
  if (isWindowInFullScreen()) {
    closeWindowOnExitingFullScreen();
    window->toggleFullScreen();
    return;
  }
  if (auto* panel = dynamic_cast<LCocoaPanelImpl*>(window))
    if (panel->isFloatingPanel()) panel->setFloatingPanel(false);
  applyTahoeMouseEventWorkaroundIfNeeded();
  window->setContentView(nullptr);
  window->closeWindowNow();
}

void LMacWindowManager::relayoutControls() {
  // A resizable window lays itself out through its resize part.
  if (pResizableHandler && pResizableHandler->pResizeWindow == pWindow) {
    pResizableHandler->Relayout();
    return;
  }
  // Dialogs lay their controls out through their layout table.
  if (auto* dialog = dynamic_cast<LDialog*>(pWindow)) dialog->LayoutControls();
}

void LMacWindowManager::updateCharacterSize() {
  if (!pWindow) return;
  float width = 0, height = 0;
  GetSystemFontCharSize(&width, &height);
  fCharWidthPoints = std::roundf(width);
  fCharHeightPoints = std::roundf(height);
  if (hWindow && hWindow->screen()) {
    auto scale = static_cast<float>(hWindow->backingScaleFactor());
    fCharWidthPixels = fCharWidthPoints * scale;
    fCharHeightPixels = fCharHeightPoints * scale;
  }
  auto copyCell = [this](LWindow* w) {
    w->fCharWidthPixels = fCharWidthPixels;
    w->fCharHeightPixels = fCharHeightPixels;
    w->fCharWidthPoints = fCharWidthPoints;
    w->fCharHeightPoints = fCharHeightPoints;
  };
  copyCell(pWindow);
  for (LWindow* embedded : arrEmbeddedWindows)
    if (embedded) copyCell(embedded);
}

void LMacWindowManager::addEmbeddedWindow(LWindow* window) { arrEmbeddedWindows.push_back(window); }

void LMacWindowManager::removeEmbeddedWindow(LWindow* window) {
  for (auto it = arrEmbeddedWindows.begin(); it != arrEmbeddedWindows.end(); ++it)
    if (*it == window) {
      arrEmbeddedWindows.erase(it);
      return;
    }
}

void LMacWindowManager::applyTahoeMouseEventWorkaroundIfNeeded() {
  // Only one version of the desktop system needs its panels parked off screen
  // when they close; windows here close normally.
}

void LMacWindowManager::notifySubviewsOfView(QObject* view, const char* notification) {
  for (QWidget* widget : Subviews(dynamic_cast<QWidget*>(view))) {
    LCocoaNotificationCenter::postNotificationName(notification, widget);
    notifySubviewsOfView(widget, notification);
  }
}

bool LMacWindowManager::isWindowInFullScreen() const {
  return hWindow && (hWindow->styleMask() & kWindowStyleFullScreen);
}

bool LMacWindowManager::windowShouldClose() {
  if (!pWindow) return true;
  if (hWindow) hWindow->makeKeyAndOrderFront();
  if (!pWindow->OnCancel()) return false;
  if (isWindowInFullScreen()) {
    closeWindowOnExitingFullScreen();
    hWindow->toggleFullScreen();
    return false;
  }
  if (!pWindow) return true;  // OnCancel destroyed the window
  pWindow->Close();
  return false;
}

void LMacWindowManager::windowWillClose() {
  if (hWindow) hWindow->setDelegate(nullptr);
  pResizableHandler = nullptr;
  LCocoaNotificationCenter::removeObserver(this);
  QObject::disconnect(appStateConnection);
  if (hWatchedPlatformWindow) hWatchedPlatformWindow->removeEventFilter(this);
  applyTahoeMouseEventWorkaroundIfNeeded();
}

namespace {

// Draws again what of a window shows whether it has the key: the status
// bar's top line (drawn as the window's enabled state, which follows the
// key). The controls follow it themselves: the toolkit repaints each one
// whose colours differ between an active and an inactive window, so the
// rest of the window (a register of many rows) is not drawn again.
void RedrawKeyStateParts(LWindow* window) {
  if (LNativeView bar = window->hView ? FindControlById(window->hView, kIdStatusBar) : nullptr) RedrawView(bar);
}

}  // namespace

void LMacWindowManager::windowDidBecomeKey() {
  if (!pWindow) return;
  pWindow->HideBubbleTip(&pWindow->bubbleTip);
  if (pWindow && pWindow->bShown) {
    pWindow->OnUpdateControls();
    if (pWindow) RedrawKeyStateParts(pWindow);
  }
  if (pWindow) pWindow->OnActivate();
}

void LMacWindowManager::windowDidResignKey() {
  if (pWindow) {
    pWindow->HideBubbleTip(&pWindow->bubbleTip);
    if (pWindow && pWindow->bShown && !(hWindow && hWindow->isMiniaturized())) {
      pWindow->OnUpdateControls();
      if (pWindow) RedrawKeyStateParts(pWindow);
    }
    if (pWindow) pWindow->OnDeactivate();
  }
  LCocoaMouseCaptureImpl::sharedMouseCapture()->releaseCapture();
}

void LMacWindowManager::windowWillMiniaturize() {
  if (!pWindow) return;
  pWindow->HideBubbleTip(&pWindow->bubbleTip);
  if (pWindow) pWindow->OnMiniaturize();
  LResizable* handler = pResizableHandler;
  if (handler && handler->pResizeWindow && IsViewInSuperview(handler->pResizeWindow->hView) &&
      !handler->pResizeWindow->bDestroying && handler->pResizeWindow->hWindow == hWindow.data() &&
      handler->nMiniaturizeCommand > 0)
    handler->pResizeWindow->SendCommand(handler->nMiniaturizeCommand);
}

void LMacWindowManager::windowDidDeminiaturize() {
  if (pWindow) pWindow->OnDeminiaturize();
}

bool LMacWindowManager::windowShouldZoom() {
  // Without a resize handler the window zooms as the system does it.
  LResizable* handler = pResizableHandler;
  if (!handler) return true;
  LWindow* window = handler->pResizeWindow;
  if (!window || !IsViewInSuperview(window->hView) || window->bDestroying || window->hWindow != hWindow.data())
    return false;
  int command = hWindow->isZoomed() ? handler->nUnzoomCommand : handler->nZoomCommand;
  if (command <= 0) return true;
  window->SendCommand(command);
  return false;
}

void LMacWindowManager::windowWillResize(const QRect& currentFrame) {
  if (pResizableHandler) rcPreviousFrame = currentFrame;
}

// A window with a toolbar is never taller than its screen's work area.
static bool LimitToolbarWindowHeight(LCocoaWindowBase* window) {
  if (!window || !window->toolbar() || window->isMaximized() || window->isFullScreen()) return false;
  LPixelRect area;
  GetScreenWorkArea(window->contentView(), &area);
  double scale = window->backingScaleFactor();
  int limit = static_cast<int>((area.bottom - area.top) / (scale > 0 ? scale : 1));
  int extra = window->frameGeometry().height() - window->height();
  if (limit <= extra || window->frameGeometry().height() <= limit) return false;
  // A minimum height above the limit keeps the window as it is: the resize
  // would not happen, and the window must still be laid out.
  if (window->minimumHeight() > limit - extra) return false;
  window->resize(window->width(), limit - extra);
  return true;
}

void LMacWindowManager::windowDidResize() {
  LResizable* handler = pResizableHandler;
  if (!handler) {
    // Windows with a layout table follow their new size. The filter sees the
    // event before the window has sized its content view.
    if (!pWindow || !pWindow->bShown || !hWindow) return;
    hWindow->layoutChildren();
    relayoutControls();
    return;
  }
  LWindow* window = handler->pResizeWindow;
  if (!window || !hWindow || !IsViewInSuperview(window->hView) || window->bDestroying ||
      window->hWindow != hWindow.data())
    return;
  if (LimitToolbarWindowHeight(hWindow)) return;  // resized again: that resize lays it out
  hWindow->layoutChildren();
  QRect frame = hWindow->geometry();
  LScreenList screens = CurrentScreens();
  if (handler->nSizingMessage >= 0 && !screens.empty() && hWindow->screen()) {
    long edge = resizeEdge(rcPreviousFrame, frame);
    LPixelRect rect = ScreenRectToPixelRect(
        screens, -1, {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())});
    LPixelRect asked = rect;
    SendInterWinMessageToView(window->hView, handler->nSizingMessage, edge, reinterpret_cast<long>(&rect));
    if (!(rect == asked)) {
      LPointRect points = PixelRectToScreenRect(screens, rect, nullptr);
      QRect changed = AlignRectToPoints(QRectF(points.x, points.y, points.width, points.height));
      if (changed != frame) hWindow->setGeometry(changed);
    }
  }
  rcPreviousFrame = hWindow ? hWindow->geometry() : QRect();
  // The client's size decides, not the frame's: a window manager that
  // frames a window shown maximized keeps the outer size and takes the
  // title bar from the client.
  int width = 0, height = 0;
  window->GetClientSize(&width, &height);
  handler->NoteWindowSize(width, height);
  if (pWindow) pWindow->Invalidate();
}

void LMacWindowManager::windowDidChangeBackingProperties(double oldScaleFactor) {
  if (!hWindow) return;
  if (static_cast<int>(oldScaleFactor) == static_cast<int>(hWindow->backingScaleFactor())) return;
  if (!pWindow) return;
  updateCharacterSize();
  notifySubviewsOfView(hWindow->contentView(), kViewFrameDidChangeNotification);
  if (pResizableHandler) pResizableHandler->Relayout();
  if (pWindow) pWindow->Invalidate();
}

void LMacWindowManager::windowDidChangeOcclusionState() {
  if (!pWindow || !IsViewOnScreen(pWindow->hView)) return;
  pWindow->Invalidate();
  if (IsModernSystem()) SetNeedsDisplayRecursive(pWindow->hView);
}

void LMacWindowManager::windowDidEnterFullScreen() {
  QTimer::singleShot(0, this, [this] { relayoutControls(); });
}

void LMacWindowManager::windowDidExitFullScreen() {
  bTogglingFullScreenOut = false;
  QTimer::singleShot(0, this, [this] { runFullScreenExitAction(); });
}

void LMacWindowManager::runFullScreenExitAction() {
  LCocoaWindowBase* window = hWindow.data();
  if (!window) return;
  if (bCloseOnExitingFromFullScreen) {
    bCloseOnExitingFromFullScreen = false;
    if (pWindow && pWindow->IsLive()) {
      pWindow->Close();
    } else {
      window->setContentView(nullptr);
      window->closeWindowNow();
    }
  } else if (bHideOnExitingFromFullScreen) {
    bHideOnExitingFromFullScreen = false;
    window->orderOut();
  } else if (!rcFrameAfterFullScreenExiting.isNull()) {
    window->move(rcFrameAfterFullScreenExiting.topLeft());
    window->setContentSize(rcFrameAfterFullScreenExiting.size());
    rcFrameAfterFullScreenExiting = QRect();
  } else if (bRedrawOnExitingFromFullScreen) {
    bRedrawOnExitingFromFullScreen = false;
    if (pWindow && IsViewOnScreen(pWindow->hView)) pWindow->Invalidate();
  }
}

void LMacWindowManager::cancel(QKeyEvent* event, bool offerToContentView) {
  auto* content = hWindow ? dynamic_cast<LCocoaViewBase*>(hWindow->contentView()) : nullptr;
  if (offerToContentView && event && event->type() == QEvent::KeyPress && content && content->keyHandler()) {
    LKey escape;
    escape.nKey = KeyCodeValue(kKeyCodeEscape);
    if (content->keyHandler()->OnKeyDown(escape)) return;
  }
  if (_closeWindowByEsc && pWindow) pWindow->SendCommand(kCmdCancel);
}

void LMacWindowManager::handleAppActivation(int command) {
  LAssociatedData::setData(static_cast<uint64_t>(static_cast<int64_t>(command)), this, &kAppActivationCommandKey);
  watchApplicationState();
}

void LMacWindowManager::handleAppDeactivation(int command) {
  LAssociatedData::setData(static_cast<uint64_t>(static_cast<int64_t>(command)), this, &kAppDeactivationCommandKey);
  watchApplicationState();
}

void LMacWindowManager::watchApplicationState() {
  if (appStateConnection) return;
  appStateConnection =
      QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
          handleAppDidBecomeActive();
        else
          handleAppDidResignActive();
      });
}

void LMacWindowManager::handleAppDidBecomeActive() {
  auto command = static_cast<int>(LAssociatedData::getDataForObject(this, &kAppActivationCommandKey));
  if (command != 0 && pWindow) pWindow->SendCommand(command);
}

void LMacWindowManager::handleAppDidResignActive() {
  auto command = static_cast<int>(LAssociatedData::getDataForObject(this, &kAppDeactivationCommandKey));
  if (command != 0 && pWindow) pWindow->SendCommand(command);
}

void LMacWindowManager::watchPlatformWindow() {
  QWindow* handle = hWindow ? hWindow->windowHandle() : nullptr;
  if (!handle || handle == hWatchedPlatformWindow) return;
  if (hWatchedPlatformWindow) hWatchedPlatformWindow->removeEventFilter(this);
  hWatchedPlatformWindow = handle;
  bPlatformWindowExposed = false;
  handle->installEventFilter(this);
  QObject::connect(handle, &QWindow::screenChanged, this, [this] {
    if (!hWindow) return;
    double old = dLastBackingScale;
    dLastBackingScale = hWindow->backingScaleFactor();
    windowDidChangeBackingProperties(old);
  });
}

bool LMacWindowManager::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hWatchedPlatformWindow) {
    // The occlusion state changes when the window comes into view or
    // leaves it. An expose of part of a window in view (a dialog closed
    // over it) is drawn from the window's backing store as it is.
    if (event->type() == QEvent::Expose && hWatchedPlatformWindow->isExposed() != bPlatformWindowExposed) {
      bPlatformWindowExposed = hWatchedPlatformWindow->isExposed();
      windowDidChangeOcclusionState();
    }
    return false;
  }
  if (watched != hWindow) return false;
  switch (event->type()) {
    case QEvent::Close:
      if (!windowShouldClose()) {
        event->ignore();
        return true;
      }
      return false;
    case QEvent::WindowActivate:
      windowDidBecomeKey();
      break;
    case QEvent::WindowDeactivate:
      windowDidResignKey();
      break;
    case QEvent::WindowStateChange: {
      Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
      Qt::WindowStates now = hWindow->windowState();
      if (!(before & Qt::WindowMinimized) && (now & Qt::WindowMinimized)) windowWillMiniaturize();
      if ((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) windowDidDeminiaturize();
      if (((before ^ now) & Qt::WindowMaximized) && pResizableHandler)
        pResizableHandler->OnZoomChanged((now & Qt::WindowMaximized) != 0);
      // The window manager changes full screen at once: the transition has
      // no phases of its own, so each change is reported as begun and done.
      if (!(before & Qt::WindowFullScreen) && (now & Qt::WindowFullScreen)) {
        windowWillEnterFullScreen();
        windowDidEnterFullScreen();
      }
      if ((before & Qt::WindowFullScreen) && !(now & Qt::WindowFullScreen)) {
        windowWillExitFullScreen();
        windowDidExitFullScreen();
      }
      break;
    }
    case QEvent::Resize: {
      // The frame before this step: the old size at the old position (the
      // move that came with this resize, else where the window is).
      QPoint origin = bMoveJustNow ? ptMoveOldPos : hWindow->geometry().topLeft();
      windowWillResize(QRect(origin, static_cast<QResizeEvent*>(event)->oldSize()));
      bMoveJustNow = false;
      windowDidResize();
      break;
    }
    case QEvent::Show:
      watchPlatformWindow();
      break;
    case QEvent::Move:
      // A resize that moves the window sends the move first, in the same
      // turn of the event loop.
      ptMoveOldPos = static_cast<QMoveEvent*>(event)->oldPos();
      bMoveJustNow = true;
      QTimer::singleShot(0, this, [this] { bMoveJustNow = false; });
      break;
    default:
      break;
  }
  return false;
}

void LMacRemoteViewCrashGuard::install() {}

bool LMacRemoteViewCrashGuard::installGuardForSelector(const char*, const char*) { return false; }

bool LMacRemoteViewCrashGuard::shouldAvoidChildWindowOrdering() { return false; }

bool LMacDocument::readFromData(const void*, size_t, const char*) { return true; }

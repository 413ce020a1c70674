// Window and control geometry in pixels: backing scale, client and window
// sizes, centring, resizing, and control frames. A pixel is a device pixel: a
// point (Qt's device-independent pixel) times the backing scale.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LCommandRouting.h"
#include "toolkit/cocoa/LMacWindowManager.h"

namespace {

QRect VisibleFrameOf(QWidget* window) {
  QScreen* screen = window ? window->screen() : nullptr;
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

double GetBackingScaleFactor(LNativeView view) { return GetViewBackingScale(view); }

double LWindow::GetBackingScaleFactor() { return GetViewBackingScale(hView); }

int GetToolbarHeight(LNativeView view) {
  auto* window = view ? dynamic_cast<LCocoaWindowBase*>(view->window()) : nullptr;
  if (!window || window->contentView() != view || !window->isToolbarVisible()) return 0;
  return static_cast<int>(window->toolbarHeight() * window->backingScaleFactor());
}

int GetTitleBarHeight(LNativeView view) {
  LWindow* owner = GetViewWindow(view);
  if (!owner || !(owner->bTopLevel || !owner->pScrollView) || !owner->hWindow) return 0;
  LCocoaWindowBase* window = owner->hWindow;
  double s = window->backingScaleFactor();
  return RoundPixels(s * window->frameGeometry().height()) - RoundPixels(s * window->geometry().height());
}

void LWindow::GetClientSize(int* width, int* height) {
  double s = GetBackingScaleFactor();
  int w = hView ? RoundPixels(hView->width() * s) : 0;
  int h = hView ? RoundPixels(hView->height() * s) : 0;
  if (bTopLevel) h += GetToolbarHeight(hView);
  if (width) *width = w;
  if (height) *height = h;
}

void LWindow::GetWindowSize(int* width, int* height) {
  double s = GetBackingScaleFactor();
  int w = 0, h = 0;
  if (bTopLevel && hWindow) {
    w = RoundPixels(hWindow->frameGeometry().width() * s);
    h = RoundPixels(hWindow->frameGeometry().height() * s);
  } else if (hView) {
    w = static_cast<int>(hView->width() * s);
    h = static_cast<int>(hView->height() * s);
  }
  if (width) *width = w;
  if (height) *height = h;
}

void LWindow::ResizeWindow(int width, int height, bool) {
  LCocoaWindowBase* window = hWindow;
  if (!window) return;
  if (window->isFullScreen()) window->toggleFullScreen();
  double s = window->backingScaleFactor();
  QPoint topLeft = window->frameGeometry().topLeft();
  // The client area (toolbar and content) gets the size; the title bar is
  // the window manager's and comes on top.
  QSize client(std::max(1, static_cast<int>(std::lround((width > 0 ? width : 1) / s))),
               std::max(1, static_cast<int>(std::lround((height > 0 ? height : 1) / s))));
  if (hWindowManager && hWindowManager->isWindowTogglingFullScreen()) {
    hWindowManager->setWindowFrameOnExitingFullScreen(
        QRect(topLeft, QSize(client.width(), client.height() - window->toolbarHeight())));
    return;
  }
  window->setContentSize(QSize(client.width(), client.height() - window->toolbarHeight()));
  window->move(topLeft);
}

void LWindow::CenterOnScreen() {
  LCocoaWindowBase* window = hWindow;
  if (!window) return;
  nPlacement = kPlacementCenterOnScreen;
  QRect visible = VisibleFrameOf(window);
  QSize size = window->frameGeometry().size();
  int x = static_cast<int>(std::lround(visible.x() + visible.width() / 2.0 - size.width() / 2.0));
  int y = static_cast<int>(std::lround(visible.y() + visible.height() / 2.0 - size.height() / 2.0));
  window->move(x, y);
}

void LWindow::CenterOnParent() {
  LCocoaWindowBase* window = hWindow;
  if (!window) return;
  QWidget* target = FindCommandTargetView(hView);
  auto* parent = target ? dynamic_cast<LCocoaWindowBase*>(target->window()) : nullptr;
  if (!parent || parent == window) {
    CenterOnScreen();
    return;
  }
  if (parent->isMiniaturized()) BringWindowOfViewToFront(target);
  nPlacement = kPlacementCenterOnParent;
  QRect parentFrame = parent->frameGeometry();
  QSize size = window->frameGeometry().size();
  QRect visible = VisibleFrameOf(window);
  auto place = [](double origin, int visibleOrigin, int visibleSize, int size) {
    int o = static_cast<int>(std::lround(origin));
    return o > visibleOrigin ? std::min(o, visibleOrigin + visibleSize - size) : visibleOrigin;
  };
  int x = place(parentFrame.x() + parentFrame.width() / 2.0 - size.width() / 2.0, visible.x(),
                visible.width(), size.width());
  int y = place(parentFrame.y() + parentFrame.height() / 2.0 - size.height() / 2.0, visible.y(),
                visible.height(), size.height());
  window->move(x, y);
}

void LWindow::SetControlFrame(LNativeView view, int x, int y, int width, int height) {
  if (!view) return;
  if (bTopLevel) y -= GetToolbarHeight(hView);
  double s = GetBackingScaleFactor();
  view->setGeometry(AlignRectToPoints(QRectF(x / s, y / s, width / s, height / s)));
  view->update();
}

void LWindow::MoveControl(int id, int x, int y, int width, int height) {
  QWidget* control = FindControlById(hView, id);
  if (!control) return;
  double s = GetBackingScaleFactor();
  if (auto* button = dynamic_cast<LCocoaButtonImpl*>(control)) {
    // Widen the frame by the bezel the button draws inside it, so that
    // controls of different kinds at the same rectangle look aligned.
    int pw = 0, ph = 0;
    if (button->bezelPadding(&pw, &ph)) {
      width += static_cast<int>(s * pw);
      height += static_cast<int>(s * ph);
      x -= static_cast<int>(s * (pw / 2));
      y -= static_cast<int>(s * (ph / 2));
    }
  }
  SetControlFrame(control, x, y, width, height);
}

#include "toolkit/cocoa/LCocoaWindowImpl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QWindow>

#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LMacWindowManager.h"

namespace {

// The windows whose modal loops run, innermost last.
QList<QPointer<LCocoaWindowBase>>& ModalWindows() {
  static QList<QPointer<LCocoaWindowBase>> windows;
  return windows;
}

// Offers a key equivalent to the buttons under a view, in subview order.
bool OfferKeyEquivalent(QWidget* view, QKeyEvent* event) {
  for (QWidget* widget : Subviews(view)) {
    if (auto* button = dynamic_cast<LCocoaButtonImpl*>(widget))
      if (button->performKeyEquivalent(event)) return true;
    if (OfferKeyEquivalent(widget, event)) return true;
  }
  return false;
}

}  // namespace

LCocoaWindowBase::LCocoaWindowBase(const QRect& contentRect, unsigned styleMask, bool isPanel)
    : QWidget(nullptr, isPanel ? Qt::Dialog : Qt::Window), uStyleMask(styleMask), bPanel(isPanel) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  applyFlags();
  setGeometry(contentRect);
  if (!(uStyleMask & kWindowStyleResizable)) setFixedSize(contentRect.size());
}

LCocoaWindowBase::~LCocoaWindowBase() {
  if (pModalLoop) pModalLoop->exit(0);
  if (pParentWindow) pParentWindow->lstChildWindows.removeAll(this);
  for (const auto& child : lstChildWindows)
    if (child) child->pParentWindow = nullptr;
}

void LCocoaWindowBase::setDelegate(LMacWindowManager* manager) {
  if (pDelegate) removeEventFilter(pDelegate);
  pDelegate = manager;
  if (manager) installEventFilter(manager);
}

void LCocoaWindowBase::setContentView(QWidget* view) {
  if (pContentView == view) return;
  if (QWidget* old = pContentView.data()) {
    pContentView = nullptr;
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  pContentView = view;
  if (view) {
    view->setParent(this);
    view->show();
    layoutChildren();
  }
}

void LCocoaWindowBase::setToolbar(QWidget* toolbar) {
  if (pToolbar == toolbar) return;
  if (pToolbar) pToolbar->deleteLater();
  pToolbar = toolbar;
  if (toolbar) toolbar->setParent(this);
  layoutChildren();
}

bool LCocoaWindowBase::isToolbarVisible() const { return pToolbar && !pToolbar->isHidden(); }

void LCocoaWindowBase::setToolbarVisible(bool visible) {
  if (!pToolbar) return;
  pToolbar->setVisible(visible);
  layoutChildren();
}

int LCocoaWindowBase::toolbarHeight() const {
  return isToolbarVisible() ? pToolbar->sizeHint().height() : 0;
}

void LCocoaWindowBase::layoutChildren() {
  int th = toolbarHeight();
  if (pToolbar) pToolbar->setGeometry(0, 0, width(), th);
  if (pContentView) pContentView->setGeometry(0, th, width(), height() - th);
}

void LCocoaWindowBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

unsigned LCocoaWindowBase::styleMask() const {
  return uStyleMask | (isFullScreen() ? kWindowStyleFullScreen : 0);
}

void LCocoaWindowBase::setStyleMask(unsigned mask) {
  mask &= ~kWindowStyleFullScreen;
  bool wasResizable = uStyleMask & kWindowStyleResizable;
  uStyleMask = mask;
  if (wasResizable && !(mask & kWindowStyleResizable)) {
    setFixedSize(size());
  } else if (!wasResizable && (mask & kWindowStyleResizable)) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  applyFlags();
}

void LCocoaWindowBase::setLevel(int level) {
  nLevel = level;
  // The modal-panel level marks a window about to run its modal loop: it
  // blocks input to the other windows of the program from its first showing.
  if (level == kModalPanelWindowLevel && !isVisible()) setWindowModality(Qt::ApplicationModal);
  applyFlags();
}

void LCocoaWindowBase::applyFlags() {
  Qt::WindowFlags flags = bPanel ? Qt::Dialog : Qt::Window;
  if (!(uStyleMask & kWindowStyleTitled)) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (uStyleMask & kWindowStyleClosable) flags |= Qt::WindowCloseButtonHint;
    if (uStyleMask & kWindowStyleMiniaturizable) flags |= Qt::WindowMinimizeButtonHint;
    if (uStyleMask & kWindowStyleResizable) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (nLevel == kFloatingWindowLevel || nLevel >= kPopUpMenuWindowLevel)
    flags |= Qt::WindowStaysOnTopHint;
  if (flags == windowFlags()) return;
  bool visible = isVisible();
  setWindowFlags(flags);  // hides a visible window
  if (visible) show();
}

bool LCocoaWindowBase::canBecomeKeyWindow() const {
  return bEnabled && (uStyleMask & (kWindowStyleTitled | kWindowStyleResizable));
}

bool LCocoaWindowBase::canBecomeMainWindow() const { return canBecomeKeyWindow(); }

void LCocoaWindowBase::makeKeyAndOrderFront() {
  show();
  raise();
  if (canBecomeKeyWindow()) activateWindow();
}

bool LCocoaWindowBase::beginClosing() {
  if (bClosingNow) return false;
  bClosingNow = true;
  if (pModalLoop) pModalLoop->exit(0);
  if (pDelegate) pDelegate->windowWillClose();
  return true;
}

void LCocoaWindowBase::closeWindowNow() {
  if (!beginClosing()) return;
  hide();
  deleteLater();
}

void LCocoaWindowBase::closeEvent(QCloseEvent* event) {
  // The delegate let the close happen (it vetoes through its event filter):
  // the window closes by itself and is released.
  if (beginClosing()) deleteLater();
  event->accept();
}

void LCocoaWindowBase::addChildWindow(LCocoaWindowBase* child) {
  if (!child || child == this) return;
  if (child->pParentWindow) child->pParentWindow->removeChildWindow(child);
  child->pParentWindow = this;
  lstChildWindows.append(child);
  winId();
  child->winId();
  if (child->windowHandle()) child->windowHandle()->setTransientParent(windowHandle());
}

void LCocoaWindowBase::removeChildWindow(LCocoaWindowBase* child) {
  if (!child || child->pParentWindow != this) return;
  lstChildWindows.removeAll(child);
  child->pParentWindow = nullptr;
  if (child->windowHandle()) child->windowHandle()->setTransientParent(nullptr);
}

QList<LCocoaWindowBase*> LCocoaWindowBase::childWindows() const {
  QList<LCocoaWindowBase*> list;
  for (const auto& child : lstChildWindows)
    if (child) list.append(child.data());
  return list;
}

double LCocoaWindowBase::backingScaleFactor() const {
  double scale = devicePixelRatioF();
  return scale < 1.0 ? 1.0 : scale;
}

void LCocoaWindowBase::setContentSize(const QSize& size) {
  QSize total(size.width(), size.height() + toolbarHeight());
  if (uStyleMask & kWindowStyleResizable)
    resize(total);
  else
    setFixedSize(total);
}

void LCocoaWindowBase::zoom() {
  if (isMaximized())
    showNormal();
  else
    showMaximized();
}

void LCocoaWindowBase::toggleFullScreen() {
  if (isFullScreen())
    showNormal();
  else
    showFullScreen();
}

bool LCocoaWindowBase::isOccluded() const {
  QWindow* handle = windowHandle();
  return !handle || !handle->isExposed();
}

void LCocoaWindowBase::makeFirstResponder(QWidget* view) {
  if (view) {
    view->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* focus = focusWidget()) {
    focus->clearFocus();
  }
}

void LCocoaWindowBase::selectNextKeyView() {
  QWidget* start = focusWidget() ? focusWidget() : this;
  for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
    if (w == this || w->window() != this) continue;
    if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

int LCocoaWindowBase::runModal() {
  if (pModalLoop) return 0;
  QEventLoop loop;
  QPointer<LCocoaWindowBase> self(this);
  pModalLoop = &loop;
  ModalWindows().append(self);
  makeKeyAndOrderFront();
  int code = loop.exec(QEventLoop::DialogExec);
  ModalWindows().removeAll(self);
  ModalWindows().removeAll(nullptr);
  if (self) pModalLoop = nullptr;
  return code;
}

void LCocoaWindowBase::stopModal(int code) {
  if (pModalLoop) pModalLoop->exit(code);
}

LCocoaWindowBase* LCocoaWindowBase::currentModalWindow() {
  auto& windows = ModalWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it) return it->data();
  return nullptr;
}

bool LCocoaWindowBase::performKeyEquivalent(QKeyEvent* event) {
  return OfferKeyEquivalent(this, event);
}

void LCocoaWindowBase::keyDown(QKeyEvent* event) {
  // Escape goes up to the window's controller as the cancel action.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && pDelegate) {
    pDelegate->cancel(event);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LCocoaWindowBase::keyPressEvent(QKeyEvent* event) {
  if (performKeyEquivalent(event)) {
    event->accept();
    return;
  }
  keyDown(event);
}

LCocoaWindowImpl::LCocoaWindowImpl(const QRect& contentRect, unsigned styleMask)
    : LCocoaWindowBase(contentRect, styleMask, false) {}

LCocoaPanelImpl::LCocoaPanelImpl(const QRect& contentRect, unsigned styleMask)
    : LCocoaWindowBase(contentRect, styleMask, true) {}

LCocoaPanelImpl::~LCocoaPanelImpl() { QObject::disconnect(appActivationObserver); }

bool LCocoaPanelImpl::canBecomeKeyWindow() const {
  // Borderless panels take keyboard focus while they are enabled.
  if (!(styleMask() & (kWindowStyleTitled | kWindowStyleResizable))) return enabled();
  return LCocoaWindowBase::canBecomeKeyWindow();
}

bool LCocoaPanelImpl::canBecomeMainWindow() const { return false; }

bool LCocoaPanelImpl::worksWhenModal() const {
  LCocoaWindowBase* modal = currentModalWindow();
  if (modal && parentWindow() == modal) return true;
  return bAutoCloseOnFocusLost;
}

bool LCocoaPanelImpl::performKeyEquivalent(QKeyEvent* event) {
  if (LCocoaWindowBase::performKeyEquivalent(event)) return true;
  // A command key nobody took stays with a text field that has the focus.
  bool commandKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  QWidget* focus = focusWidget();
  return commandKey && (dynamic_cast<QLineEdit*>(focus) || dynamic_cast<QTextEdit*>(focus));
}

void LCocoaPanelImpl::setAutoCloseOnFocusLost(bool flag) {
  if (flag == bAutoCloseOnFocusLost) return;
  bAutoCloseOnFocusLost = flag;
  if (flag) {
    iNonAutoCloseLevel = level();
    setLevel(kPopUpMenuWindowLevel);
  } else {
    setLevel(iNonAutoCloseLevel < 1 ? kFloatingWindowLevel : iNonAutoCloseLevel);
  }
}

void LCocoaPanelImpl::applyFloating(bool flag) {
  bFloatingPanel = flag;
  setLevel(flag ? kFloatingWindowLevel : kNormalWindowLevel);
}

void LCocoaPanelImpl::setFloatingPanel(bool flag) {
  applyFloating(flag);
  QObject::disconnect(appActivationObserver);
  if (!flag) return;
  appActivationObserver = QObject::connect(
      qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (isFullScreen()) return;
        if (state != Qt::ApplicationActive) {
          wasVisible = isVisible();
          if (wasVisible) {
            applyFloating(false);
            raise();
          }
        } else if (wasVisible) {
          applyFloating(true);
        }
      });
}

LCocoaWindowContentView::LCocoaWindowContentView(const QRect& rect, LWindow* window)
    : QWidget(nullptr), pWindow(window) {
  setGeometry(rect);
}

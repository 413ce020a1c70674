// The click handler of list controls (LCocoaListControlClickHandler.h).
#include "toolkit/views/LCocoaListControlClickHandler.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QWidget>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/views/LCocoaListView.h"

// Watches a scrolling control's viewport through an event filter and posts the matching command to
// the window. The constructor starts the watch when it finds the control, and invalidate ends it.
// The filter returns false on every path, so the control still handles each press itself.
LCocoaListControlClickHandler::LCocoaListControlClickHandler(int controlId, LWindow* window) : pWindow(window) {
  if (!window) return;
  hControl = dynamic_cast<QAbstractScrollArea*>(FindControlById(window->hView, controlId));
  if (hControl) createEventMonitor();
}

LCocoaListControlClickHandler::~LCocoaListControlClickHandler() { invalidate(); }

void LCocoaListControlClickHandler::createEventMonitor() {
  // Installs the filter once; repeated calls do nothing.
  if (!hControl || clickEventMonitor) return;
  hControl->viewport()->installEventFilter(this);
  clickEventMonitor = true;
}

void LCocoaListControlClickHandler::invalidate() {
  if (!clickEventMonitor) return;
  // Without a window eventFilter posts nothing, even if the watch is started again.
  pWindow = nullptr;
  if (hControl) hControl->viewport()->removeEventFilter(this);
  clickEventMonitor = false;
}

bool LCocoaListControlClickHandler::eventFilter(QObject* watched, QEvent* event) {
  // Every press goes on to the control unchanged.
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
  if (!hControl || watched != hControl->viewport()) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  QWidget* top = hControl->window();
  // A press that arrives while the window is inactive posts no command.
  if (!top || !top->isActiveWindow()) return false;
  if (!hControl->viewport()->rect().contains(mouse->position().toPoint())) return false;
  if (!pWindow || !pWindow->hView || pWindow->bDestroying || !pWindow->IsVisible()) return false;
  if (!hControl->isEnabled() || !hControl->isVisible()) return false;
  int command = -1;
  if (mouse->button() == Qt::RightButton) {
    // The second press of a quick right double click arrives as a double click and posts nothing.
    if (type == QEvent::MouseButtonPress) command = _rightClickCommand;
  } else if (mouse->button() == Qt::LeftButton && !dynamic_cast<LCocoaListViewImpl*>(hControl.data())) {
    // Qt sends a press before the double click, so a double click posts the click command first
    // and then its own.
    command = type == QEvent::MouseButtonPress ? _clickCommand : _doubleClickCommand;
  }
  if (command >= 0) LWindowSpecific::postCommand(hControl, command, pWindow);
  return false;
}

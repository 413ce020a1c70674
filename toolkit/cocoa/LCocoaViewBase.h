// The view under every custom view of the toolkit (window content views,
// paint views, scroll documents): the one place where native mouse, key and
// drop events become calls of the toolkit's handler objects. The view keeps
// plain pointers to its handlers and never owns them. Positions reach the
// handlers in pixels of their window; keys as LKey values.
#pragma once
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "toolkit/LKey.h"

class LWindow;
class LMouseHandler;
class LKeyHandler;
class LDragDropHandler;
class LDragSource;
class LDropTarget;
class QSinglePointEvent;

class LCocoaViewBase : public QWidget {
 public:
  LCocoaViewBase(const QRect& frame, LWindow* window);
  ~LCocoaViewBase() override;

  LWindow* llibWindow() const { return pWindow; }
  void setLlibWindow(LWindow* window) { pWindow = window; }
  LMouseHandler* mouseHandler() const { return pMouseHandler; }
  // A new handler gets a fresh tracking of the pointer and, when the pointer
  // is over the view already, an enter.
  void setMouseHandler(LMouseHandler* handler);
  // The key handler kept on the view (SetViewKeyHandler); a second handler
  // never replaces a first one: null must come between.
  LKeyHandler* keyHandler() const;
  void setKeyHandler(LKeyHandler* handler);
  // The view takes the focus on a click while it has a handler.
  void updateFocusPolicy();
  LDragSource* dragSource() const { return pDragSource; }
  void setDragSource(LDragSource* source) { pDragSource = source; }
  LDropTarget* dropTarget() const { return pDropTarget; }
  // A target takes the drags it accepts (the program's own, or files).
  void setDropTarget(LDropTarget* target);
  LDragDropHandler* dragDropHandler() const { return pDragDropHandler; }
  // A handler makes the view accept dropped files.
  void setDragDropHandler(LDragDropHandler* handler);
  bool isOpaque() const { return _opaque; }
  void setOpaque(bool opaque) { _opaque = opaque; }
  bool isFlipped() const { return true; }

  // Whether the view takes events now; subclasses keep their own flag.
  virtual bool isViewEnabled() const { return isEnabled(); }
  virtual void setViewEnabled(bool enabled) { setEnabled(enabled); }
  // Paint views take every key through their paint control.
  virtual bool isPaintControlView() const { return false; }
  bool acceptsFirstResponder() const;
  bool isMouseDown() const { return bMouseDown; }

  // Keys typed to the view (or to its window); true when consumed.
  bool handleKeyDown(QKeyEvent* event);
  bool handleKeyUp(QKeyEvent* event);
  // A modifier key went down or up; true when the handler used it.
  bool flagsChanged(QKeyEvent* event);
  static void invalidateHoverTimer();
  // The view that owns the current button drag; null when none.
  static QWidget* draggedView();
  // The global position of the last mouse event a view saw (the program's
  // current event).
  static QPointF currentEventPosition();
  // The hover timer fired.
  void handleHoverTimer();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  // Mouse deliveries in the order of the native events.
  void mouseDown(QMouseEvent* event);
  void rightMouseDown(QMouseEvent* event);
  void mouseUp(QMouseEvent* event);
  void rightMouseUp(QMouseEvent* event);
  void mouseMoved(QMouseEvent* event);
  bool mouseDraggedCommon(QMouseEvent* event);
  // A release of the left (right) button.
  void buttonUp(QMouseEvent* event, bool rightButton);
  void mouseEntered();
  void mouseExited();

 private:
  // A handler is attached and the view takes events now.
  bool canDeliver() const;
  bool isIgnoredForModalWindow() const;
  static void noteEvent(const QSinglePointEvent* event);

  LWindow* pWindow;
  LMouseHandler* pMouseHandler = nullptr;
  LDragSource* pDragSource = nullptr;
  LDropTarget* pDropTarget = nullptr;
  LDragDropHandler* pDragDropHandler = nullptr;
  bool bDropHandled = false;    // the current drag goes to the drop target
  bool bMouseDown = false;      // a press was delivered and its release is due
  bool bMouseIn = false;        // the pointer is inside the view
  bool bMouseDragging = false;  // the pressed button has been dragged
  bool _opaque = false;
};

// A record of dropped files handed to a drag-drop handler.
struct LDragDropInfo {
  const char* const* paths = nullptr;  // the files, as UTF-8 paths
  int count = 0;
  QWidget* view = nullptr;  // the view they were dropped on
};

class LDragDropHandler {
 public:
  virtual ~LDragDropHandler() = default;
  virtual void OnDragDrop(const LDragDropInfo& info) = 0;
};

// The step of a wheel event: the vertical delta, else the horizontal one,
// made whole (away from zero, or to the nearest) and 8 per line of a wheel
// without precise deltas; false when it moves neither way.
bool GetWheelStep(const QWheelEvent* event, bool awayFromZero, int* delta, bool* vertical);

// Marks the view and every view below it for drawing.
void SetNeedsDisplayRecursive(QWidget* view);

// Turns clicks, double clicks and right clicks inside a list or outline
// control into commands posted to the control's window. The handler watches
// the presses that reach the control's visible rows (not its header); a list
// view handles its own left clicks, so only its right clicks are taken here.
// Main thread only.
#pragma once
#include <QObject>
#include <QPointer>

class LWindow;
class QAbstractScrollArea;

class LCocoaListControlClickHandler : public QObject {
 public:
  // Finds the control by id in the window's view; a scrolling control gets
  // its watch at once (createEventMonitor).
  LCocoaListControlClickHandler(int controlId, LWindow* window);
  ~LCocoaListControlClickHandler() override;
  LCocoaListControlClickHandler(const LCocoaListControlClickHandler&) = delete;
  LCocoaListControlClickHandler& operator=(const LCocoaListControlClickHandler&) = delete;

  // Starts watching the control's left and right presses.
  void createEventMonitor();
  // Stops watching and forgets the window.
  void invalidate();

  int clickCommand() const { return _clickCommand; }
  int doubleClickCommand() const { return _doubleClickCommand; }
  int rightClickCommand() const { return _rightClickCommand; }
  void setClickCommand(int command) { _clickCommand = command; }
  void setDoubleClickCommand(int command) { _doubleClickCommand = command; }
  void setRightClickCommand(int command) { _rightClickCommand = command; }

  QPointer<QAbstractScrollArea> hControl;  // the list control found by id
  LWindow* pWindow;                        // the window commands go to; not owned
  bool clickEventMonitor = false;          // the watch is installed
  // Commands posted for a click, a double click and a right click; -1 (none)
  // until set, and never posted while negative.
  int _clickCommand = -1;
  int _doubleClickCommand = -1;
  int _rightClickCommand = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

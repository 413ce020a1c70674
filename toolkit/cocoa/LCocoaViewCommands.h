// The command operations every native view has: synchronous sending to a
// window, posting for delivery on a later turn of the main event loop,
// commands kept on a view under keys, and the action route that climbs the
// view hierarchy. A command id below 0 means no command: sending it only
// makes a visible window update its controls.
#pragma once
#include <QPointer>
#include <QWidget>

#include "toolkit/cocoa/LCocoaViewServices.h"

class LWindow;
class LPaintControl;
class QKeyEvent;

// A posted command on its way to the main thread.
struct LCommandData {
  int command = 0;
  int extraDetail = 0;
  QPointer<QWidget> view;
};

class LWindowSpecific {
 public:
  // Delivers the command to the window at once (OnCommand, then
  // OnUpdateControls); NO when the window is missing, detached or ending, or
  // the view is not in a native window, and for a negative command.
  static bool sendCommandWithExtraDetail(QWidget* view, int command, int extraDetail, LWindow* window);
  static bool sendCommand(QWidget* view, int command, LWindow* window);
  // Delivers without result; negative commands reach OnCommand too.
  static void sendCommandExtraDetail(QWidget* view, int command, int extraDetail, LWindow* window);
  // Posts to an attached window; NO for a negative command.
  static bool postCommand(QWidget* view, int command, LWindow* window);
  // Queues the delivery on the main thread (also from the main thread, also
  // while a modal loop runs); dropped when the window's view is gone.
  static void postCommandExtraDetail(QWidget* view, int command, int extraDetail, LWindow* window);
  static void postCommandToPaintControl(QWidget* view, int command, int extraDetail, LPaintControl* control);
  static void handlePostCommand(const LCommandData& data);

  // Commands under keys: -1 when none is kept.
  static void setCommandId(QWidget* view, int command, const void* key);
  static int getCommandId(QWidget* view, const void* key);
  static bool sendCommandWithKey(QWidget* view, const void* key, LWindow* window);

  // The action route of controls that take a target and an action: the
  // sender's tag goes up the view hierarchy to the first window view that
  // has a message handler.
  static void postCommandAction(QWidget* view, QWidget* sender);
  static void postCommandWithId(QWidget* view, QWidget* sender, int command, int notifyCode);
  static void postCommandDelayed(QWidget* view, QWidget* sender);
  static void postCommandDelayedTimerProc(QWidget* view, int command);
  static void postCommandInternal(QWidget* view, QWidget* sender, int command, int notifyCode, bool delayed);

  static bool isWindowView(QWidget* view);
  static void setIsWindowView(QWidget* view, bool flag);
  // Views that act as command targets without an LWindow of their own.
  static bool canRouteCommands(QWidget* view);

  // The text-editing shortcuts of text fields and text views (Ctrl is the
  // command key here): cut, copy, paste, select all, undo, redo. True when
  // the key was taken.
  static bool performKeyEquivalentCommon(QWidget* view, QKeyEvent* event);
};

// An inter-window message on its way to the main thread.
struct LIOSEventHandlerRecord;
class LIOSEventHandlerPerformerData {
 public:
  LIOSEventHandlerPerformerData(LIOSEventHandlerRecord* record, QWidget* targetHandle, int eventId, long data1,
                                long data2);
  // Finds the record again by the target view; false when it is gone.
  bool updateRecord();

  LIOSEventHandlerRecord* pRecord;
  QPointer<QWidget> hTargetHandle;
  int EventId;
  long Data1;
  long Data2;
};

class LIOSEventHandlerPerformer {
 public:
  static LIOSEventHandlerPerformer* shared();
  // Dispatches when the record is still registered.
  void processEvent(const LIOSEventHandlerPerformerData& data);
  void processEventInMainThread(const LIOSEventHandlerPerformerData& data, bool wait);
  // Dispatches after a short timer, finding the record again by its view.
  void processEventDelayed(const LIOSEventHandlerPerformerData& data);
  void timerProc(LIOSEventHandlerPerformerData data);
};

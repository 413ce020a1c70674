// Command routing that windows of the program use directly: posting to the
// window that receives a view's commands, and inter-window messages. A window
// registers one message handler; messages for it can be sent from any thread
// and are delivered on the main thread.
#pragma once
#include "toolkit/LNativeHandles.h"

class LWindow;

// The receiver of a window's inter-window messages. Registering ties it to one
// window; destroying it unregisters it.
class LInterWinMessageHandler {
 public:
  LInterWinMessageHandler() = default;
  virtual ~LInterWinMessageHandler();
  LInterWinMessageHandler(const LInterWinMessageHandler&) = delete;
  LInterWinMessageHandler& operator=(const LInterWinMessageHandler&) = delete;

  virtual void OnMessage(int message, long data1, long data2) = 0;
  // Registers this handler for every message sent to the window; nothing for
  // a negative message or when the handler is already registered.
  void Register(LWindow* window, int message);

  LWindow* pWindow = nullptr;
};

// One entry of the process-wide registry of message handlers, newest first,
// at most one per window.
struct LIOSEventHandlerRecord {
  LIOSEventHandlerRecord* pNext = nullptr;
  LWindow* pWindow = nullptr;
  LInterWinMessageHandler* pHandler = nullptr;
};

LIOSEventHandlerRecord* FindOrAddInterWinMessageRecord(LWindow* window);
// Unlinks and frees the window's record.
void RemoveInterWinMessageRecord(LWindow* window);
void UnregisterInterWinMessageWindow(LWindow* window);
// Delivers at once on the main thread (unless queued); from another thread,
// on the main thread, waiting for the delivery when asked.
void PerformInterWinMessage(LIOSEventHandlerRecord* record, int message, long data1, long data2,
                            bool wait, bool queue);
void DispatchInterWinMessage(LIOSEventHandlerRecord* record, int message, long data1, long data2);
void SendInterWinMessage(LNativeView view, int message, long data1, long data2);
// Message -1 is a command (data1) with its detail (data2) for the view's
// window; other messages go to the handler of the window whose view it is.
// False when there is no receiver.
bool SendInterWinMessageToView(LNativeView view, int message, long data1, long data2);

// The view whose window receives the commands of a view: the parent view set
// by SetParentWindow, else the nearest superview that has a window or routes
// commands.
LNativeView FindCommandTargetView(LNativeView view);
// Posts the command to the window that receives the window's commands.
void PostCommandToTarget(LWindow* window, int command);

// Command routing that windows of the program use directly: posting to the
// window that receives a view's commands, and inter-window messages. A window
// registers one message handler; messages for it can be sent from any thread
// and are delivered on the main thread.
#pragma once
#include "toolkit/LInterWinMessageHandler.h"
#include "toolkit/LNativeHandles.h"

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
void PerformInterWinMessage(LIOSEventHandlerRecord* record, int message, long data1, long data2, bool wait, bool queue);
void DispatchInterWinMessage(LIOSEventHandlerRecord* record, int message, long data1, long data2);
// The view whose window receives the commands of a view: the parent view set
// by SetParentWindow, else the nearest superview that has a window or routes
// commands.
LNativeView FindCommandTargetView(LNativeView view);
// Posts the command to the window that receives the window's commands.
void PostCommandToTarget(LWindow* window, int command);

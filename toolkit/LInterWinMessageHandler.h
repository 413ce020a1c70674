// Inter-window messages: a window that takes messages from other windows
// (or from the pages it holds) registers one handler for itself, and a
// sender posts a message with two numbers to the window's view. Messages
// sent on the main thread are delivered at once; from another thread they
// are handed to the main thread. The registry behind it is the native
// side's (toolkit/cocoa/LCommandRouting.h).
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

  LWindow* pWindow = nullptr;  // the window registered for; null before and after
};

void SendInterWinMessage(LNativeView view, int message, long data1, long data2);
// Message -1 is a command (data1) with its detail (data2) for the view's
// window; other messages go to the handler of the window whose view it is.
// False when there is no receiver.
bool SendInterWinMessageToView(LNativeView view, int message, long data1, long data2);

// Watches the desktop clipboard for changes made by any program and tells
// the main window through its clipboard-changed operation. The desktop
// signals every change of its clipboard, so the monitor needs no mouse-click
// watching and asks for no permission. No window of the program creates
// one; the main window's operation is an empty hook. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class LMainWindow;
class QClipboard;
class QObject;

class LCocoaPasteBoard {
 public:
  // Remembers the window and takes the clipboard; watches nothing yet.
  explicit LCocoaPasteBoard(LMainWindow* window);
  // Forgets the window and stops watching.
  ~LCocoaPasteBoard();
  LCocoaPasteBoard(const LCocoaPasteBoard&) = delete;
  LCocoaPasteBoard& operator=(const LCocoaPasteBoard&) = delete;

  // Starts watching: every change of the clipboard is checked at once.
  void scheduleEventMonitorHandle();
  // Tells the window when the clipboard changed since the last check (the
  // first check after creation always does).
  void checkForChangesInPasteboard();

  std::unique_ptr<QObject> localEventMonitor;  // the clipboard connection's context; null until watching
  LMainWindow* pMainWindow;                    // told of changes; not owned; null stops notices
  int64_t iLastChangeCount = 0;                // the change count last seen
  QClipboard* nsPasteBoard;                    // the desktop clipboard; null without an application
};

// The number of clipboard changes this process has seen, from 1.
int64_t GetPasteboardChangeCount();

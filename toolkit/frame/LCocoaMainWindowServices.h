// The native side of the main-window shell as its portable code calls it:
// the program-wide key monitor, modal windows other than the main window,
// minimising and bringing windows forward, the end of the desktop session,
// and the menus of the shell. Takes only opaque handles, so it compiles
// without Qt. Main thread only.
#pragma once
#include <cstdint>

#include "toolkit/LNativeHandles.h"

class LMainWindow;

// Every key press and release of the program goes to the window's
// OnKeyEvent before it is dispatched; one monitor at a time.
void InstallMainKeyMonitor(LMainWindow* window);
void RemoveMainKeyMonitor();
// A modal window other than the main window is up.
bool HasForeignModalWindow(LNativeWindow mainWindow);
// Cancels it: 'not!' to its window object, else its modal loop is stopped
// and it is closed.
void CancelForeignModalWindow(LNativeWindow mainWindow);
void MiniaturizeNativeWindow(LNativeWindow window);
void DeminiaturizeNativeWindow(LNativeWindow window);
// Shows the window above the others without activating the program.
void OrderNativeWindowFront(LNativeWindow window);
void MiniaturizeAllWindows();
void DeminiaturizeAllWindows();
void ActivateApplication();
void SetNativeWindowRepresentedFile(LNativeWindow window, const char* path);
// The desktop session ending asks the window to quit (a quit request with
// the log-out reason); null stops watching.
void WatchDesktopSessionEnd(LMainWindow* window);

// One row of a shell menu: command 0 is a separator; shortcut an LKey value.
struct LShellMenuRow {
  int nCommand;
  const char* pszTitle;
  uint32_t nShortcut;
};
// Adds a menu of the rows under the title to the main menu (made for the
// window when there is none); items send their command to the window. A
// menu of that title already there is merged: its items follow the rows,
// and it goes.
void AddShellMenu(LMainWindow* window, const char* title, const LShellMenuRow* rows, int count);
// Sets the title of every main-menu item with the command.
void SetShellMenuItemTitle(int command, const char* title);
// The title of the first main-menu item with the command; empty when none.
void GetShellMenuItemTitle(int command, char* out, int size);
// Drops the main menu the window made.
void ReleaseShellMenu(LMainWindow* window);

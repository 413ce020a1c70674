// The native side of the main-window shell as its portable code calls it:
// the program-wide key monitor, modal windows other than the main window,
// minimising and bringing windows forward, and the end of the desktop
// session. Takes only opaque handles, so it compiles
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
// Activates the main window; before there is one, the modal window the
// program waits on.
void ActivateApplication();
void SetNativeWindowRepresentedFile(LNativeWindow window, const char* path);
// The desktop session ending asks the window to quit (a quit request with
// the log-out reason); null stops watching.
void WatchDesktopSessionEnd(LMainWindow* window);

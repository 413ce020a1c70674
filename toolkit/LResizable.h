// The resize part of a window that the user can resize: the window manager
// of its native window calls it as the window changes size, so the window
// lays itself out again, and asks it for the commands of zooming and
// miniaturising. Sizes are in pixels. Main thread only.
#pragma once

class LWindow;

class LResizable {
 public:
  LResizable() = default;
  virtual ~LResizable() = default;
  LResizable(const LResizable&) = delete;
  LResizable& operator=(const LResizable&) = delete;

  // The client area now has this size.
  virtual void OnResize(int clientWidth, int clientHeight) = 0;
  // The window was maximized (zoomed) or given back its own size.
  virtual void OnZoomChanged(bool zoomed) { (void)zoomed; }
  virtual void GetMinSize(int* width, int* height);

  // Lays the window out at its current client size (OnResize) when it is
  // shown, live and not being destroyed; the window's bNotRescaling is false
  // meanwhile.
  void Relayout();
  // The window's client size changed to this (pixels): relays out when it
  // differs from the last size handled, and stores it.
  void NoteWindowSize(int width, int height);

  LWindow* pResizeWindow = nullptr;  // the window this part resizes
  int nLastWidth = 0;                // last client size handled, pixels
  int nLastHeight = 0;
  int nSizingMessage = -1;       // inter-window message sent while a resize runs; -1 none
  int nZoomCommand = -1;         // sent instead of zooming; -1 none
  int nUnzoomCommand = -1;       // sent instead of unzooming; -1 none
  int nMiniaturizeCommand = -1;  // sent when the window is miniaturised; -1 none
  int nMinWidth = 0;             // the smallest window size, pixels
  int nMinHeight = 0;
};

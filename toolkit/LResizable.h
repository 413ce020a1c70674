// The resizing part of a resizable window: the window manager tells it of
// every change of the client size, asks it about sizing steps through the
// sizing message and sends its zoom and miniaturise commands. Sizes are
// pixels. Main thread only.
#pragma once

class LWindow;

class LResizable {
 public:
  LResizable() = default;
  virtual ~LResizable() = default;
  LResizable(const LResizable&) = delete;
  LResizable& operator=(const LResizable&) = delete;

  // The client area has the new size.
  virtual void OnResize(int width, int height) = 0;
  virtual void OnResizeHook() {}
  virtual void GetMinSize(int* width, int* height) {
    *width = nMinWidth;
    *height = nMinHeight;
  }
  // Fits the window to its screen and pixel grid and calls OnResize with
  // the client size; nothing while the window is hidden or going away.
  void Relayout();

  LWindow* pWindow = nullptr;
  int nLastWidth = 0;   // the client size OnResize last saw
  int nLastHeight = 0;
  int nSizingMessage = -1;     // inter-window message asked about a live resize; -1 none
  int nZoomCommand = -1;       // sent instead of zooming; -1 none
  int nUnzoomCommand = -1;     // sent instead of unzooming; -1 none
  int nMiniaturizeCommand = -1;
  int nMinWidth = 0;
  int nMinHeight = 0;
};

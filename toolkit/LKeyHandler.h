// The keyboard part of a window: the view it is attached to hands it the
// keys typed while the view (or, for a content view, its window) has the
// keyboard focus, as LKey values. Each operation answers true when it used
// the key. Main thread only.
#pragma once
#include "toolkit/LKey.h"
#include "toolkit/LNativeHandles.h"

class LWindow;

class LKeyHandler {
 public:
  LKeyHandler() = default;
  virtual ~LKeyHandler();
  LKeyHandler(const LKeyHandler&) = delete;
  LKeyHandler& operator=(const LKeyHandler&) = delete;

  virtual bool OnChar(char) { return false; }
  virtual bool OnKeyDown(const LKey&) { return false; }
  virtual bool OnKeyRepeat(const LKey&) { return false; }
  virtual bool OnKeyUp(const LKey&) { return false; }

  // Hands the handler to the window's view; a view that already has another
  // handler keeps it.
  void Attach(LWindow* target);
  // Takes the handler off its view.
  void Detach();

  LWindow* window = nullptr;   // null while detached
  LNativeView view = nullptr;  // the view that delivers the keys
};

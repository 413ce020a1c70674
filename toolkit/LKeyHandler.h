// The keyboard part of a window: a window that handles keys itself carries an
// LKeyHandler, attaches it to its view when its native window is created and
// detaches it when it closes. The view hands every key event it is not using
// to the attached handler as an LKey. Main thread only.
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

  // Each answers true when the key was used; the defaults use none.
  // A typed character (its value in nKey, no modifier bits).
  virtual bool OnChar(const LKey& key);
  virtual bool OnKeyDown(const LKey& key);
  virtual bool OnKeyRepeat(const LKey& key);
  virtual bool OnKeyUp(const LKey& key);

  // Stores the window and its view and makes this the view's key handler
  // (nothing when the view already has another one).
  void Attach(LWindow* window, LNativeView view);
  // The view forgets the handler; both pointers are cleared. Nothing when
  // the handler is not attached.
  void Detach();

  LWindow* pKeyWindow = nullptr;  // the window whose keys this handles
  LNativeView hKeyView = nullptr;  // the view it is attached to
};

// The owner of custom-drawn buttons: a button handed to it
// (LCocoaButtonImpl::handleCustomDrawWith) leaves all its drawing to it.
#pragma once

class LWindow;
class LPaintContext;

class LCoolButtonContainer {
 public:
  explicit LCoolButtonContainer(LWindow* window) : pWindow(window) {}
  // Draws the button with the control id; the context is in pixels of the
  // button.
  virtual void DrawButton(LPaintContext* context, int id) = 0;
  virtual ~LCoolButtonContainer() = default;
  LCoolButtonContainer(const LCoolButtonContainer&) = delete;
  LCoolButtonContainer& operator=(const LCoolButtonContainer&) = delete;

  LWindow* pWindow;  // the window whose buttons are drawn; not owned
};

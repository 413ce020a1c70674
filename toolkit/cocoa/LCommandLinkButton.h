// The command link: a large owner-drawn button of a heading line and a
// smaller note below it, with a round grey bullet in front of the heading.
// It highlights while the pointer is over it or it has the focus, and posts
// its control id as a command to its window when it is clicked or chosen by
// a key. Sizes are pixels.
#pragma once
#include "foundation/LString.h"
#include "toolkit/views/LPaintControl.h"

class LCommandLinkButton : public LPaintControl {
 public:
  LCommandLinkButton();

  // Copies the texts (each cut at 259 bytes) and attaches the button to the
  // window's control with the id; nothing when the window has no such control.
  void Create(LWindow* window, int id, const char* headingText, const char* noteText);
  // The size the heading and the wrapped note need; 0 x 0 without a window.
  void GetIdealSize(int* idealWidth, int* idealHeight);

  // Posts the button's id as a command to its window, as a click does.
  void Choose();

  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButtonDown(int x, int y) override;
  // Posts the command only when the press began on the button and the
  // release is inside it.
  void OnLButtonUp(int x, int y) override;
  void OnPaint(LPaintContext* context) override;

  bool hovered = false;  // the pointer is over the button
  bool pressed = false;  // the left button went down on it
  char heading[kShortTextSize] = {};
  char note[kShortTextSize] = {};
  LGuiIcon icon;  // kept empty: command links show no icon

 private:
  // Marks the view for drawing when the button has a window.
  void Redraw();
};

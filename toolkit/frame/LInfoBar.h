// The info bar: the yellow message strip a main window shows along the
// bottom of its client area, above the status bar (control 9599): a line of
// text (wrapped when it does not fit), up to three buttons that each send a
// command to the window and a close glyph. Any click on a button or the
// glyph hides the bar. Sizes in pixels. Main thread only.
#pragma once
#include "foundation/LString.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LPaintContext.h"
#include "toolkit/views/LPaintControl.h"

class LWindow;

constexpr int kIdInfoBar = 9599;

// {left, top, right, bottom}; a point is inside when left <= x < right and
// top <= y < bottom.
struct LRectangle {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

struct LInfoBarButton {
  char szText[kShortTextSize] = {};  // the button is present when not empty
  int nCommand = 0;                  // -1 none
  bool bEnabled = true;
  LRectangle rect;  // set when the button is drawn
};

struct LInfoBarCloseButton {
  int nCommand = 0;
  LRectangle rect;  // set when the glyph is drawn
};

// The tool-tip object of the bar: the control whose tip shows the message.
struct LInfoBarToolTip {
  int id = 0;  // 0 none
};

// Colours of the buttons and the glyph.
struct LInfoBarPainter {
  LGuiColor enabledBorder;   // border of an enabled button, the close glyph
  LGuiColor disabledBorder;  // border of a disabled button
  LGuiColor unused;          // not used by the painting
  LGuiColor enabledText;
  LGuiColor disabledText;
};

// The bar's behaviour; LInfoBar<TWindow> adds how the owner lays out again.
class LInfoBarBase : public LPaintControl {
 public:
  explicit LInfoBarBase(LWindow* owner);
  ~LInfoBarBase() override;

  // Adds control 9599 to the owner (hidden) and attaches the bar to it.
  void Create();
  // Shows the message with up to three buttons (a null text: no button);
  // a close command of -1 counts as 0.
  void ShowMessage(const char* text, const char* button1, int command1, const char* button2, int command2,
                   const char* button3, int command3, int closeCommand);
  void Hide();
  // Places the bar along the bottom of the rectangle and takes its height
  // off *height; nothing while hidden.
  void Layout(int x, int y, int width, int* height);
  bool IsShown() const { return bShown; }

  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnBackingScaleChanged(double scale) override;
  void OnPaint(LPaintContext* context) override;

  LWindow* pOwner;  // the window that shows the bar
  LInfoBarToolTip toolTip;
  bool bShown = false;
  char szText[kShortTextSize] = {};
  LInfoBarButton buttons[3];
  LInfoBarCloseButton closeButton;
  int nHover = -1;         // command of the button under the pointer; -1 none
  int nPressed = -1;       // command of the button the left button went down on
  LGuiSolidPen borderPen;  // the top border line
  LGuiFont font;           // the text font, made at the first paint
  bool bHasFont = false;
  LInfoBarPainter colors;

 protected:
  // Lays the owner's client area out again.
  virtual void RelayoutOwner() = 0;

 private:
  // The command of the first rectangle (buttons, then the close glyph) that
  // holds the point; found tells whether there is one.
  int CommandAt(int x, int y, bool* found) const;
  void DrawButton(LPaintContext* c, LInfoBarButton* button, int x, int width);
  void DrawCloseGlyph(LPaintContext* c);
  void InitFont();
};

// The bar of a window class with a Relayout operation (the main window).
template <class TWindow>
class LInfoBar : public LInfoBarBase {
 public:
  explicit LInfoBar(TWindow* owner) : LInfoBarBase(owner), pTypedOwner(owner) {}

 protected:
  void RelayoutOwner() override { pTypedOwner->Relayout(); }

 private:
  TWindow* pTypedOwner;  // the owner as its own class
};

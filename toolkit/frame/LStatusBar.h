// The status bar: a painted strip 30 points high along the bottom of a
// window's client area (control 800), divided into up to eight parts laid
// side by side from the left, each with a text, an optional picture, tool
// tip and command that a click sends to the window. Windows carry it as a
// part, create it once their view exists and place it from their relayout
// with PositionStatusBar. Sizes in pixels. Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/LString.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LGuiImage.h"
#include "toolkit/views/LPaintControl.h"

class LStatusBar;

constexpr int kStatusBarMaxParts = 8;
// Height of the bar in points.
constexpr int kStatusBarHeightPoints = 30;

struct LStatusBarPart {
  char szText[kShortTextSize] = {};
  char szToolTip[kShortTextSize] = {};
  uint32_t nWidth = 2000;                 // pixels
  std::unique_ptr<LGuiCocoaImage> image;  // drawn left of the text; none when null
  int nCommand = -1;                      // sent on a click; -1 none
};

// The paint control bound to control 800.
class LStatusBarPainter : public LPaintControl {
 public:
  explicit LStatusBarPainter(LStatusBar* bar) : pStatusBar(bar) {}
  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int, int) override {}
  void OnLButtonUp(int x, int y) override;
  void OnBackingScaleChanged(double scale) override;
  void OnPaint(LPaintContext* context) override;
  // The part under the pixel x; -1 when none.
  int HitTest(int x) const;

  LStatusBar* pStatusBar;  // the bar this paints
  LGuiFont font;           // the system label font once the bar is created
};

class LStatusBar {
 public:
  LStatusBar() = default;
  virtual ~LStatusBar();
  LStatusBar(const LStatusBar&) = delete;
  LStatusBar& operator=(const LStatusBar&) = delete;

  // Creates control 800 on the window of the view, attaches the painter,
  // makes one part as wide as the client area and places the bar.
  void Create(LNativeView view);
  // count parts (at most 8) with the right edges in pixels from the bar's
  // left edge; -1 gives a part the rest of the width.
  void SetParts(int count, const int* edges);
  // One part's text (cut at 259 bytes); an index beyond the part count
  // extends it. Indexes outside 0 to 7 are ignored.
  void SetText(const char* text, int index);
  // The first part (index 0) shows the program's banner (FormatProgramBanner).
  void ShowProgramBanner();

  LStatusBarPainter painter{this};
  LNativeView hOwnerView = nullptr;  // the window's view the bar was created on
  LStatusBarPart parts[kStatusBarMaxParts];
  int nPartCount = 1;          // parts in use, 0 to 8
  bool bToolTipShown = false;  // the painter's view carries a part's tool tip
};

// Places control 800 along the bottom of the client area of the view's
// window, given as *width by *height (the window's client size), and takes
// its height off *height; nothing when the window has no status bar.
void PositionStatusBar(LNativeView view, int* width, int* height);

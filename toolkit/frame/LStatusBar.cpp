// The status bar (LStatusBar.h).
#include "toolkit/frame/LStatusBar.h"

#include <cstring>

#include "foundation/LString.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/frame/LCocoaFrameServices.h"
#include "toolkit/frame/LCocoaPageServices.h"

namespace {

// Keeps up to eight status bar parts and paints them as a strip along the bottom of a window.
// Create adds the control, attaches the painter and places the bar; until then SetParts and
// SetText do nothing. The painter holds no part data of its own: painting and hit testing both
// walk the bar's part widths from the left, so a change of widths moves the drawing and the click
// areas together. Each relayout passes the client size through PositionStatusBar, which leaves the
// height above the bar for the other controls.
int Round(double x) { return static_cast<int>(x + 0.5); }

// The window object of the painter's view while it is attached.
LWindow* AttachedWindow(const LPaintControl& painter) {
  return painter.hView && painter.pWindow ? GetViewWindow(painter.hView) : nullptr;
}

LGuiColor Opaque(LGuiColorAlpha c) { return LGuiColor{c.rgb}; }

}  // namespace

LStatusBar::~LStatusBar() {
  for (LStatusBarPart& part : parts) part.image.reset();
  painter.Detach();
}

void LStatusBar::Create(LNativeView view) {
  LWindow* window = view ? GetViewWindow(view) : nullptr;
  if (!window) return;
  // The control starts with an empty rectangle and gets its real place at the end of Create. The
  // first part therefore gets an explicit edge, as -1 would take the rest of a width that is still
  // zero.
  AddPaintControlView(window, kIdStatusBar, 0, 0, 0, 0);
  painter.Attach(window, kIdStatusBar);
  painter.font.InitSystemFont(view, 0, false, false);
  hOwnerView = view;
  int width = 0, height = 0;
  window->GetClientSizeAboveStatusBar(&width, &height);
  int edges[1] = {width};
  SetParts(1, edges);
  if (painter.hView) {
    // Read again because positioning needs the full client height, not the height above the bar.
    window->GetClientSize(&width, &height);
    PositionStatusBar(window->hView, &width, &height);
  }
}

// Turns right edges into widths: on a bar 1000 pixels wide, the edges 200, 500 and -1 give widths
// of 200, 300 and 500. An edge left of the one before gives width 0, and a count above the maximum
// is cut.
void LStatusBar::SetParts(int count, const int* edges) {
  if (!AttachedWindow(painter) || !edges || count < 0) return;
  nPartCount = count < kStatusBarMaxParts ? count : kStatusBarMaxParts;
  int w = 0, h = 0;
  GetViewSize(painter.hView, &w, &h);
  int available = static_cast<int>(w * GetViewBackingScale(painter.hView));
  int used = 0;
  for (int i = 0; i < nPartCount; ++i) {
    int width = edges[i] == -1 ? available : edges[i] - used;
    if (width < 0) width = 0;
    parts[i].nWidth = static_cast<uint32_t>(width);
    available -= width;
    used += width;
  }
  RedrawView(painter.hView);
}

void LStatusBar::SetText(const char* text, int index) {
  if (!text || index < 0 || index >= kStatusBarMaxParts || !painter.hView) return;
  char bounded[kShortTextSize];
  // The text is cut before it is compared, so a long text that differs only beyond the cut counts
  // as unchanged.
  StrlcpyUTF8(bounded, text, kShortTextSize);
  // The same text again draws nothing: the bar is redrawn only for a change.
  if (index < nPartCount && std::strcmp(parts[index].szText, bounded) == 0) return;
  std::memcpy(parts[index].szText, bounded, kShortTextSize);
  // Setting index 3 on a bar with one part makes four; the parts between keep the widths and texts
  // they had.
  if (index >= nPartCount) nPartCount = index + 1;
  if (painter.pWindow) RedrawView(painter.hView);
}

void LStatusBar::ShowProgramBanner() {
  char banner[kShortTextSize];
  FormatProgramBanner(banner);
  SetText(banner, 0);
}

// For a client area of 1600 by 1200 pixels at scale 2, the bar is 60 high, sits at 1140, and
// *height becomes 1140. Pass the full height each time, since every call takes the bar off again.
void PositionStatusBar(LNativeView view, int* width, int* height) {
  LWindow* window = view ? GetViewWindow(view) : nullptr;
  if (!window || !width || !height) return;
  LNativeView bar = FindControlById(view, kIdStatusBar);
  if (!bar) return;
  int h = static_cast<int>(window->GetBackingScaleFactor() * kStatusBarHeightPoints);
  // Placed from the size the layout is given, so that the bar and the
  // controls above it come from one size.
  window->MoveControl(kIdStatusBar, 0, *height - h, *width, h);
  *height -= h;
}

// A part includes its left edge but not its right one: with widths 200 and 300, pixel 200 belongs
// to part 1 and pixel 500 to none. A part of width 0 is never hit.
int LStatusBarPainter::HitTest(int x) const {
  int left = 0;
  for (int i = 0; i < pStatusBar->nPartCount; ++i) {
    int right = left + static_cast<int>(pStatusBar->parts[i].nWidth);
    if (x >= left && x < right) return i;
    left = right;
  }
  return -1;
}

void LStatusBarPainter::OnMouseMove(int x, int) {
  if (!AttachedWindow(*this)) return;
  int part = HitTest(x);
  if (part >= 0) {
    const char* tip = pStatusBar->parts[part].szToolTip;
    if (*tip) {
      SetViewToolTip(hView, tip);
      // Remembered so that the tip is cleared only when one was set.
      pStatusBar->bToolTipShown = true;
    }
  } else if (pStatusBar->bToolTipShown) {
    SetViewToolTip(hView, nullptr);
    pStatusBar->bToolTipShown = false;
  }
}

void LStatusBarPainter::OnMouseLeave() {
  if (hView && pStatusBar->bToolTipShown) {
    SetViewToolTip(hView, nullptr);
    pStatusBar->bToolTipShown = false;
  }
}

void LStatusBarPainter::OnLButtonUp(int x, int) {
  int part = HitTest(x);
  if (part < 0 || pStatusBar->parts[part].nCommand == -1) return;
  if (LWindow* window = AttachedWindow(*this)) window->OnCommand(pStatusBar->parts[part].nCommand, 0);
}

void LStatusBarPainter::OnBackingScaleChanged(double) {
  if (pWindow && pWindow->hView) font.InitSystemFont(pWindow->hView, 0, false, false);
}

void LStatusBarPainter::OnPaint(LPaintContext* c) {
  if (!pWindow) return;
  bool active = !pWindow->hView || pWindow->IsEnabled();
  // A partial repaint that begins right of the left edge asks for another of the view; the test on
  // x keeps a paint starting at 0 from asking again.
  if (active && c->rect.x != 0) RedrawView(hView);
  if (!pWindow->hView || !pWindow->IsControlVisible(kIdStatusBar)) return;
  const LRectF& area = c->rect;
  c->FillRect(LGuiSolidBrush(MakeColorAlpha(200, 200, 200)), static_cast<float>(area.x), static_cast<float>(area.y),
              static_cast<float>(area.width), static_cast<float>(area.height));
  // The frame line lies on the top row, so it is drawn only when the repainted area reaches that
  // row.
  if (area.y == 0) {
    LGuiSolidPen pen;
    pen.color = Opaque(GetDesktopColor(active ? kDesktopColorWindowFrame : kDesktopColorInactiveFrame));
    c->ApplyPen(pen);
    c->DrawLine(static_cast<int>(area.x), 0, static_cast<int>(area.x + area.width), 0);
    c->ResetPen();
  }
  LGuiColorAlpha text = GetDesktopColor(kDesktopColorWindowFrameText);
  text.alpha = 255;
  c->textColor = text;
  if (pStatusBar->nPartCount == 0) return;
  double scale = backingScale;
  double cw = pWindow->fCharWidthPixels;
  double ch = pWindow->fCharHeightPixels;
  int imageSize = static_cast<int>(scale * 16);
  int top = Round(0.42 * ch);
  int left = 0;
  c->SetFont(font);
  for (int i = 0; i < pStatusBar->nPartCount; ++i) {
    const LStatusBarPart& part = pStatusBar->parts[i];
    int width = static_cast<int>(part.nWidth);
    // A character width of 14 pixels gives 17.5, rounded up to 18.
    int pad = Round(1.25 * cw);
    int x = left + pad;
    if (x + width < area.x) {
      // Skipped parts must still advance the left edge, or the later ones would be drawn too far
      // left.
      left += width;
      continue;
    }
    // Parts run from left to right, so none after this one can touch the repainted area.
    if (x > area.x + area.width) break;
    if (part.image && !part.image->IsEmpty()) {
      part.image->DrawScaled(c->context, x, top, imageSize, imageSize);
      x += imageSize + Round(0.7 * cw);
    }
    if (width - pad >= 1)
      c->DrawText(part.szText, kAlignLeft, kAlignTop, 0, kTrimEllipsis, static_cast<float>(x), static_cast<float>(top),
                  static_cast<float>(width - pad), static_cast<float>(height), true);
    left += width;
  }
}

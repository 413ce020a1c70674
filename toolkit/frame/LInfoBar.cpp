// The info bar (LInfoBar.h).
#include "toolkit/frame/LInfoBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/LSystemUtils.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/frame/LCocoaFrameServices.h"
#include "toolkit/frame/LCocoaPageServices.h"

namespace {

// Shows a one-strip message at the bottom of an owner window, with up to three buttons and a close
// glyph. ShowMessage stores the text and commands and asks the owner for a new layout, in which
// Layout takes the strip's height off the space left. OnPaint works out where the buttons go and
// records their rectangles, and the mouse methods test against those, so hits depend on the last
// paint. A press is remembered as a command number, with -1 for none; a release on the same
// command hides the bar and then sends it.
int Round(double x) { return static_cast<int>(x + 0.5); }

LGuiColor Rgb(int r, int g, int b) { return LGuiColor{MakeColorAlpha(r, g, b).rgb}; }

LGuiColorAlpha WithAlpha(LGuiColor c) { return LGuiColorAlpha{c.rgb, 255}; }

}  // namespace

LInfoBarBase::LInfoBarBase(LWindow* owner) : pOwner(owner) {
  borderPen.color = Rgb(145, 145, 145);
  colors = {Rgb(155, 138, 50), Rgb(185, 173, 111), Rgb(209, 196, 123), Rgb(0, 0, 0), Rgb(185, 173, 111)};
}

LInfoBarBase::~LInfoBarBase() {
  toolTip.id = 0;
  Detach();
}

// The control is created empty and hidden; ShowMessage shows it and Layout gives it its size.
void LInfoBarBase::Create() {
  if (!pOwner || !AddPaintControlView(pOwner, kIdInfoBar, 0, 0, 0, 0)) return;
  Attach(pOwner, kIdInfoBar);
  pOwner->ShowControl(kIdInfoBar, false);
}

void LInfoBarBase::ShowMessage(const char* text, const char* button1, int command1, const char* button2, int command2,
                               const char* button3, int command3, int closeCommand) {
  // Clears what the previous message left, so a button not used this time has no text and is
  // neither painted nor hit. The new rectangles come with the next paint.
  for (LInfoBarButton& b : buttons) {
    b.szText[0] = '\0';
    b.nCommand = -1;
    b.rect = {};
  }
  StrlcpyUTF8(szText, text ? text : "", kShortTextSize);
  const char* texts[3] = {button1, button2, button3};
  int commands[3] = {command1, command2, command3};
  for (int i = 0; i < 3; ++i) {
    if (!texts[i]) continue;
    StrlcpyUTF8(buttons[i].szText, texts[i], kShortTextSize);
    buttons[i].nCommand = commands[i];
  }
  // -1 marks "nothing pressed" and OnLButtonUp would ignore it, so a close button without a
  // command gets 0, which closes the bar and sends nothing.
  closeButton.nCommand = closeCommand == -1 ? 0 : closeCommand;
  LNativeView control = pOwner ? FindControlById(pOwner->hView, kIdInfoBar) : nullptr;
  SetViewToolTip(control, szText);
  toolTip.id = kIdInfoBar;
  if (hView) RedrawView(hView);
  // A message that replaces a visible one skips this block but still reaches the layout below.
  if (!bShown) {
    bShown = true;
    if (control) EnableView(control, true);
    if (pOwner) pOwner->ShowControl(kIdInfoBar, true);
  }
  RelayoutOwner();
}

void LInfoBarBase::Hide() {
  if (!bShown) return;
  // Cleared before the owner's layout runs, because Layout checks it and must take no space for a
  // hidden bar.
  bShown = false;
  if (LNativeView control = pOwner ? FindControlById(pOwner->hView, kIdInfoBar) : nullptr) {
    EnableView(control, false);
    RedrawView(control);
  }
  if (pOwner) pOwner->ShowControl(kIdInfoBar, false);
  RelayoutOwner();
}

// The height is passed in and out: with a character height of 16 the strip is 38 pixels, so a
// height of 600 puts it at 562 and leaves 562 for the rest.
void LInfoBarBase::Layout(int x, int, int width, int* height) {
  if (!bShown || !pOwner || !height) return;
  int h = Round(2.375 * pOwner->fCharHeightPixels);
  pOwner->MoveControl(kIdInfoBar, x, *height - h, width, h);
  *height -= h;
}

// The separate flag tells a hit from a miss, since a button's own command could also be -1. A
// button without text is passed over.
int LInfoBarBase::CommandAt(int x, int y, bool* found) const {
  *found = true;
  for (const LInfoBarButton& b : buttons)
    if (b.szText[0] && b.rect.Contains(x, y)) return b.nCommand;
  if (closeButton.rect.Contains(x, y)) return closeButton.nCommand;
  *found = false;
  return -1;
}

void LInfoBarBase::OnMouseMove(int x, int y) {
  bool found = false;
  int command = CommandAt(x, y, &found);
  if (command != nHover) {
    nHover = command;
    if (hView) RedrawView(hView);
  }
}

void LInfoBarBase::OnMouseLeave() { nHover = -1; }

// Clears the old press first, so pressing beside the buttons cannot leave an earlier command
// waiting for the release.
void LInfoBarBase::OnLButtonDown(int x, int y) {
  nHover = nPressed = -1;
  bool found = false;
  int command = CommandAt(x, y, &found);
  if (found) nHover = nPressed = command;
  if (hView) RedrawView(hView);
}

// The press counts if the release lands on a button that carries the pressed command; a release
// elsewhere cancels the click and keeps the bar open.
void LInfoBarBase::OnLButtonUp(int x, int y) {
  bool inside = false;
  for (const LInfoBarButton& b : buttons)
    if (!inside && b.szText[0] && b.nCommand == nPressed) inside = b.rect.Contains(x, y);
  if (!inside && closeButton.nCommand == nPressed) inside = closeButton.rect.Contains(x, y);
  if (inside && nPressed != -1) {
    // Copied because nPressed is reset before sending. The bar is hidden before the command goes
    // out, so a command that shows a new message does not have it hidden again.
    int command = nPressed;
    Hide();
    nHover = -1;
    nPressed = -1;
    if (command > 0 && pOwner) pOwner->SendCommand(command);
    return;
  }
  nHover = -1;
  if (hView) RedrawView(hView);
}

void LInfoBarBase::InitFont() {
  if (!hView) return;
  // Brings the font to the current backing scale. OnPaint calls this on first use, and a change of
  // scale calls it again.
  font.InitFromControl(hView, nullptr, kFontKeep, kFontKeep, kFontKeep, static_cast<float>(backingScale), kFontKeep);
  bHasFont = true;
}

void LInfoBarBase::OnBackingScaleChanged(double) { InitFont(); }

void LInfoBarBase::DrawCloseGlyph(LPaintContext* c) {
  double cw = pOwner->fCharWidthPixels, ch = pOwner->fCharHeightPixels;
  // A pressed glyph is drawn one pixel right and down while the pointer is still on it; DrawButton
  // does the same.
  int p = nHover == closeButton.nCommand && nPressed == closeButton.nCommand ? 1 : 0;
  int cx = width + p - Round(2 * cw);
  // The glyph's unit. With a character width of 8 it is 12 / 6 = 2, so the cross is 16 pixels
  // wide.
  int g = Round(1.5 * cw) / 6;
  int l = Round(2.375 * ch);
  int o = (l - 1) / 2 + p + 1;
  LGuiSolidPen pen;
  pen.color = colors.enabledBorder;
  c->ApplyPen(pen);
  // Three neighbouring lines for each diagonal make the cross look thick.
  const int lines[6][4] = {{cx - 8 * g, o - 4 * g, cx, o + 4 * g},     {cx - 7 * g, o - 4 * g, cx, o + 3 * g},
                           {cx - 8 * g, o - 3 * g, cx - g, o + 4 * g}, {cx - 8 * g, o + 3 * g, cx, o - 5 * g},
                           {cx - 8 * g, o + 2 * g, cx - g, o - 5 * g}, {cx - 7 * g, o + 3 * g, cx, o - 4 * g}};
  for (const auto& line : lines) c->DrawLine(line[0], line[1], line[2], line[3]);
  c->ResetPen();
  // The hit area is wider than the cross by two characters on each side and as high as the strip.
  // OnPaint measures from its left edge, so the glyph must be drawn before the text and buttons
  // are placed.
  closeButton.rect = {cx - 8 * g - Round(2 * cw), 0, cx + Round(2 * cw), l};
}

void LInfoBarBase::DrawButton(LPaintContext* c, LInfoBarButton* button, int bx, int buttonWidth) {
  double ch = pOwner->fCharHeightPixels;
  int l = Round(2.375 * ch);
  int mid = (l - 1) / 2;
  int p = nHover == button->nCommand && nPressed == button->nCommand ? 1 : 0;
  int b = std::min(Round(1.23 * ch), Round(1.9 * ch));
  int x0 = bx + p;
  int top = mid + p + 1 - b / 2;
  int bottom = mid + p + 1 + b / 2;
  c->FillRect(LGuiSolidBrush(MakeColorAlpha(245, 245, 245)), static_cast<float>(x0 + 1), static_cast<float>(top + 1),
              static_cast<float>(buttonWidth - 2), static_cast<float>(b - 3));
  LGuiSolidPen pen;
  pen.color = button->bEnabled ? colors.enabledBorder : colors.disabledBorder;
  c->ApplyPen(pen);
  // A one-pixel frame on the pixel centres of the rectangle's edges.
  int right = x0 + buttonWidth - 1, lower = bottom - 1;
  c->DrawLine(x0, top, right, top);
  c->DrawLine(right, top, right, lower);
  c->DrawLine(right, lower, x0, lower);
  c->DrawLine(x0, lower, x0, top);
  c->ResetPen();
  c->textColor = WithAlpha(button->bEnabled ? colors.enabledText : colors.disabledText);
  c->DrawText(button->szText, kAlignCenter, kAlignMiddle, 1, kTrimCharacter, static_cast<float>(x0),
              static_cast<float>(top), static_cast<float>(buttonWidth), static_cast<float>(b - 1), true);
  // Recorded here for the hit tests, which have no other source for the button's place.
  button->rect = {x0, top, x0 + buttonWidth, bottom};
}

void LInfoBarBase::OnPaint(LPaintContext* c) {
  if (!pOwner) return;
  const LRectF& area = c->rect;
  c->FillRect(LGuiSolidBrush(MakeColorAlpha(255, 245, 131)), static_cast<float>(area.x), static_cast<float>(area.y),
              static_cast<float>(area.width), static_cast<float>(area.height));
  c->ApplyPen(borderPen);
  c->DrawLine(0, 0, width, 0);
  c->ResetPen();
  if (!bHasFont) InitFont();
  LGuiFont saved = c->font;
  c->SetFont(font);
  DrawCloseGlyph(c);
  double cw = pOwner->fCharWidthPixels;
  int widths[3] = {};
  int total = 0;
  bool any = false;
  LDrawTextFormat oneLine;
  for (int i = 0; i < 3; ++i) {
    if (!buttons[i].szText[0]) continue;
    float w = 0, h = 0;
    c->MeasureText(&w, &h, buttons[i].szText, LBoundingBox2T<float>{0, 0, 100000, 100000}, oneLine);
    // At least 15 characters wide, otherwise the text plus two characters on each side: at a width
    // of 8, a text of 60 pixels gives 120 and one of 100 gives 132.
    widths[i] = std::max(Round(15 * cw), static_cast<int>(std::ceil(w)) + 2 * Round(2 * cw));
    total += widths[i] + Round(1.25 * cw);
    any = true;
  }
  if (any) total += Round(2 * cw);
  // Room for the text. With the close area starting at 752, a width of 8 and two buttons of 120,
  // total is 276 and 460 pixels remain.
  int available = closeButton.rect.left - total - Round(2 * cw);
  float w1 = 0, h1 = 0, w2 = 0, hw = 0;
  c->MeasureText(&w1, &h1, szText, LBoundingBox2T<float>{0, 0, 100000, 100000}, oneLine);
  LDrawTextFormat wrapped;
  wrapped.lineMode = 1;
  c->MeasureText(&w2, &hw, szText, LBoundingBox2T<float>{0, 0, static_cast<float>(std::max(available, 1)), 100000},
                 wrapped);
  int oneWidth = static_cast<int>(std::ceil(w1));
  int boxWidth = static_cast<int>(std::ceil(w2));
  // Limited to the strip less its top border line, which is also why y below is centred in height
  // - 1 and moved down by 1.
  int h2 = std::min(static_cast<int>(std::ceil(hw)), height - 1);
  // Centres text and buttons as one group: in the example above, a text of 300 gives (752 - 276 -
  // 300) / 2 = 88.
  int x = (closeButton.rect.left - total - boxWidth) / 2;
  int y = (height - 1 - h2) / 2 + 1;
  c->textColor = MakeColorAlpha(0, 0, 0);
  if (available < oneWidth)
    c->DrawText(szText, kAlignLeft, kAlignTop, 1, kTrimNone, static_cast<float>(x), static_cast<float>(y),
                static_cast<float>(boxWidth), static_cast<float>(h2), true);
  else
    c->DrawText(szText, kAlignLeft, kAlignTop, 0, kTrimEllipsis, static_cast<float>(x), static_cast<float>(y),
                static_cast<float>(boxWidth), static_cast<float>(h2), true);
  int bx = x + boxWidth;
  // Repeats the gaps counted in total, in the same order; if the two differed, the group would no
  // longer be centred.
  if (any) bx += Round(2 * cw);
  for (int i = 0; i < 3; ++i) {
    if (!buttons[i].szText[0]) continue;
    bx += Round(1.25 * cw);
    DrawButton(c, &buttons[i], bx, widths[i]);
    bx += widths[i];
  }
  c->SetFont(saved);
}

// The command link's painting, measuring and clicks, its native view (a paint
// view that owns the button) and the window's command-link factory.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCommandLinkButton.h"
#include "toolkit/views/LCocoaPaintControlImpl.h"

namespace {

int Round(double value) { return static_cast<int>(value + 0.5); }

// The view of a command link: a paint view that owns its button. It takes
// the focus by Tab or a click like a push button, shows it, and Return,
// Enter or the space bar choose it.
class LCocoaCommandLinkButton : public LCocoaPaintControlImpl {
 public:
  using LCocoaPaintControlImpl::LCocoaPaintControlImpl;
  LCommandLinkButton* cmdLinkBtn() const { return pCmdLinkBtn.get(); }
  void setCmdLinkBtn(std::unique_ptr<LCommandLinkButton> button) { pCmdLinkBtn = std::move(button); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    const bool choosing = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (choosing && pCmdLinkBtn && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      event->accept();
      pCmdLinkBtn->Choose();
      return;
    }
    LCocoaPaintControlImpl::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    LCocoaPaintControlImpl::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    LCocoaPaintControlImpl::focusOutEvent(event);
    update();
  }

 private:
  std::unique_ptr<LCommandLinkButton> pCmdLinkBtn;  // owned; detached before the view goes
};

// The context's font becomes the view's font scaled for the heading (1.25)
// or the note (0.85), in pixels of the view's backing scale.
void SetScaledControlFont(LPaintContext* context, bool heading, double scale) {
  LGuiFont scaled;
  scaled.InitFromControl(context->view, nullptr, kFontKeep, kFontKeep, kFontKeep,
                         static_cast<float>((heading ? 1.25 : 0.85) * scale), kFontKeep);
  context->SetFont(scaled);
}

// Width of the text on one line, then its height wrapped at that width or at
// the given one; both rounded up.
void MeasureTwoPass(LPaintContext* context, const char* text, int wrapWidth, int* width, int* height) {
  LDrawTextFormat oneLine;
  float w = 0, h = 0;
  context->MeasureText(&w, &h, text, LBoundingBox2T<float>{0, 0, FLT_MAX, FLT_MAX}, oneLine);
  *width = static_cast<int>(std::ceil(w));
  LDrawTextFormat wrapped;
  wrapped.lineMode = 1;
  float limit = static_cast<float>(wrapWidth > 0 ? wrapWidth : *width);
  context->MeasureText(&w, &h, text, LBoundingBox2T<float>{0, 0, limit, FLT_MAX}, wrapped);
  *height = static_cast<int>(std::ceil(h));
}

LGuiColor ColorOf(const QColor& color) {
  LGuiColor out;
  out.rgb.red = static_cast<uint16_t>(color.red() << 8);
  out.rgb.green = static_cast<uint16_t>(color.green() << 8);
  out.rgb.blue = static_cast<uint16_t>(color.blue() << 8);
  return out;
}

// The measured parts of the button in pixels.
struct Metrics {
  int headingWidth = 0, headingHeight = 0;           // HW, HH
  int noteWidth = 0, noteLimit = 0, noteHeight = 0;  // NW, L, NH
};

Metrics Measure(LPaintContext* context, const LCommandLinkButton& button, double cw, double scale) {
  Metrics m;
  LGuiFont saved;
  saved.Assign(context->font);
  SetScaledControlFont(context, true, scale);
  MeasureTwoPass(context, button.heading, 0, &m.headingWidth, &m.headingHeight);
  SetScaledControlFont(context, false, scale);
  int oneLine = 0, unused = 0;
  MeasureTwoPass(context, button.note, 0, &oneLine, &unused);
  m.noteWidth = oneLine + Round(1.5 * cw);
  m.noteLimit = std::min(m.noteWidth, Round(62 * cw));
  MeasureTwoPass(context, button.note, m.noteLimit, &unused, &m.noteHeight);
  context->SetFont(saved);
  return m;
}

}  // namespace

LCommandLinkButton::LCommandLinkButton() {
  dimWhenDisabled = true;
  cornerRadius = 0;
}

void LCommandLinkButton::Create(LWindow* window, int id, const char* headingText, const char* noteText) {
  if (!window || !FindControlById(window->hView, id)) return;
  CopyStringBounded(heading, headingText ? headingText : "", sizeof heading);
  CopyStringBounded(note, noteText ? noteText : "", sizeof note);
  Attach(window, id);
}

void LCommandLinkButton::GetIdealSize(int* idealWidth, int* idealHeight) {
  *idealWidth = *idealHeight = 0;
  if (!pWindow || !hView) return;
  double cw = pWindow->fCharWidthPixels;
  double ch = pWindow->fCharHeightPixels;
  LPaintContext context;
  context.view = hView;
  Metrics m = Measure(&context, *this, cw, backingScale);
  *idealWidth = std::max(m.noteLimit, m.headingWidth) + 2 * (Round(0.25 * cw) + Round(1.2 * cw) + Round(1.25 * cw));
  *idealHeight = m.headingHeight + m.noteHeight + 2 * Round(0.25 * cw) + 3 * Round(0.59 * ch);
}

void LCommandLinkButton::Redraw() {
  if (pWindow && hView) RedrawView(hView);
}

void LCommandLinkButton::OnMouseEnter() {
  hovered = true;
  Redraw();
}

void LCommandLinkButton::OnMouseLeave() {
  hovered = false;
  pressed = false;
  Redraw();
}

void LCommandLinkButton::OnLButtonDown(int, int) {
  pressed = true;
  Redraw();
}

void LCommandLinkButton::Choose() {
  if (pWindow && hView) pWindow->PostCommand(GetViewTag(hView));
}

void LCommandLinkButton::OnLButtonUp(int x, int y) {
  bool inside = x >= 0 && y >= 0 && x < width && y < height;
  if (pressed && inside) Choose();
  pressed = false;
  // A release outside ends the hover the press had kept.
  if (!inside) hovered = false;
  Redraw();
}

void LCommandLinkButton::OnPaint(LPaintContext* context) {
  if (!pWindow || !context->context) return;
  double cw = pWindow->fCharWidthPixels;
  double ch = pWindow->fCharHeightPixels;
  int e = Round(0.25 * cw), a = Round(1.25 * cw), b = Round(0.59 * ch), c = Round(1.2 * cw);
  int w = width, h = height;
  QPainter* painter = context->context;
  QPalette palette = context->view ? context->view->palette() : QPalette();
  if (hovered) {
    int grey = pressed ? 200 : 225;
    context->FillRect(LGuiSolidBrush(MakeColorAlpha(grey, grey, grey)), static_cast<float>(e), static_cast<float>(e),
                      static_cast<float>(w - 2 * e), static_cast<float>(h - 2 * e));
  }
  // The rounded border through the pixel centres.
  {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The focused link has a border of twice the width in the highlight.
    const bool focused = context->view && context->view->hasFocus();
    QColor border = (hovered || pressed || focused) ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid);
    painter->setPen(QPen(border, focused ? 2 : 1));
    painter->setBrush(Qt::NoBrush);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, w - 2.0, h - 2.0), e, e);
    painter->drawPath(path);
    painter->restore();
  }
  LGuiFont saved;
  saved.Assign(context->font);
  Metrics m = Measure(context, *this, cw, backingScale);
  SetScaledControlFont(context, true, backingScale);
  LGuiSolidPen stroke;
  stroke.color = ColorOf(palette.color(QPalette::ButtonText));
  context->ApplyPen(stroke);
  context->FillEllipse(LGuiSolidBrush(MakeColorAlpha(64, 64, 64)), static_cast<float>(e + a),
                       static_cast<float>(e + b + (m.headingHeight - c) / 2), static_cast<float>(c),
                       static_cast<float>(c));
  int headingX = e + a + a + c;
  int headingY = e + b;
  context->DrawText(heading, kAlignLeft, kAlignTop, 0, kTrimNone, static_cast<float>(headingX),
                    static_cast<float>(headingY), FLT_MAX, FLT_MAX, true);
  if (hovered || pressed)
    context->DrawLine(headingX, headingY + m.headingHeight, headingX + m.headingWidth, headingY + m.headingHeight);
  SetScaledControlFont(context, false, backingScale);
  context->DrawText(note, kAlignLeft, kAlignTop, 1, kTrimNone, static_cast<float>(headingX + Round(1.5 * cw)),
                    static_cast<float>(headingY + m.headingHeight + b), static_cast<float>(m.noteLimit),
                    static_cast<float>(m.noteHeight), true);
  context->SetFont(saved);
}

LNativeView LWindow::CreateCommandLinkButton(int id, const char* headingText, const char* noteText) {
  if (!hView) return nullptr;
  auto* view = new LCocoaCommandLinkButton(QRect(0, 0, 500, 30), this);
  SetViewTag(view, id);
  AddSubview(hView, view);
  auto button = std::make_unique<LCommandLinkButton>();
  LCommandLinkButton* raw = button.get();
  view->setCmdLinkBtn(std::move(button));
  raw->Create(this, id, headingText, noteText);
  // A paint view takes the focus by a click only; a command link by Tab too.
  view->setFocusPolicy(Qt::StrongFocus);
  return view;
}

LCommandLinkButton* GetCommandLinkButton(LNativeView view) {
  auto* link = dynamic_cast<LCocoaCommandLinkButton*>(view);
  return link ? link->cmdLinkBtn() : nullptr;
}

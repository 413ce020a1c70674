// The native side of screens, window frames, held modifiers, and the text and
// fonts of controls, over Qt: QScreen for the screen list, the window widgets
// for frames, QFontMetricsF and QTextLayout for measuring.
#include "toolkit/cocoa/LCocoaToolkitServices.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCommandLinkButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

#include "foundation/LSystemUtils.h"
#include <cmath>

#include "toolkit/LKey.h"
#include "toolkit/LWindow.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace {

// Answers the portable window code's questions about screens, window frames, held modifiers and
// the text and fonts of controls by asking Qt at each call; nothing is remembered in between.
// Rectangles leave through FromQRect as doubles, and frames coming in are rounded to whole units
// before a widget gets them. The font functions pick their widget through FontView, so a font that
// is set is also the one later measured. GetScreenList and GetScreenIndexOfView number the screens
// by the same rule, primary first, and have to change together.
LPointRect FromQRect(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

// The view whose font counts: a scroll view's document view.
QWidget* FontView(QWidget* view) {
  // The viewport is the widget whose font is both set and read for a scroll area. Reading one
  // widget and setting the other would give sizes for a font the text does not use.
  if (auto* scroll = dynamic_cast<QAbstractScrollArea*>(view))
    if (scroll->viewport()) return scroll->viewport();
  return view;
}

// Without a view the application's font for QLabel counts, so text can be measured before its
// control exists.
QFont FontOf(QWidget* view) { return view ? FontView(view)->font() : QApplication::font("QLabel"); }

}  // namespace

LScreenList GetScreenList() {
  LScreenList list;
  if (!qGuiApp) return list;
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  // The primary screen moves to the front and the others keep Qt's order: A, P, B with P primary
  // becomes P, A, B.
  if (primary) screens.removeAll(primary), screens.prepend(primary);
  for (QScreen* screen : screens)
    list.push_back({FromQRect(screen->geometry()), FromQRect(screen->availableGeometry()),
                    std::max(1.0, screen->devicePixelRatio())});
  return list;
}

int GetScreenIndexOfView(LNativeView view) {
  QScreen* screen = view && view->window() ? view->window()->screen() : nullptr;
  if (!screen || !qGuiApp) return 0;
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  if (screen == primary) return 0;
  // Counts as GetScreenList orders: with Qt's list A, P, B and P primary, P is 0, A is 1 and B is
  // 2. Skipping the primary without counting it keeps the two in step.
  int index = 1;
  for (QScreen* s : screens) {
    if (s == primary) continue;
    if (s == screen) return index;
    ++index;
  }
  return 0;
}

LPointRect GetNativeWindowFrame(LNativeWindow window) {
  return window ? FromQRect(window->frameGeometry()) : LPointRect{};
}

void SetNativeWindowFrame(LNativeWindow window, const LPointRect& frame) {
  if (!window) return;
  // The frame includes the title bar; the widget's geometry does not.
  QRect outer = window->frameGeometry(), inner = window->geometry();
  // What the window manager adds around the client area. With an outer size of 410 by 330 and an
  // inner one of 400 by 300 the extras are 10 and 30, so a frame of 500 by 400 resizes the widget
  // to 490 by 370.
  int extraW = outer.width() - inner.width(), extraH = outer.height() - inner.height();
  window->resize(std::max(1, static_cast<int>(std::lround(frame.width)) - extraW),
                 std::max(1, static_cast<int>(std::lround(frame.height)) - extraH));
  // For a top-level widget move() places the corner of the frame, title bar included, so the
  // position needs no correction as the size did.
  window->move(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)));
}

LFrameMargins GetNativeWindowFrameMargins(LNativeWindow window) {
  if (!window) return {};
  const QMargins m = window->frameMargins();
  return {static_cast<double>(m.left()), static_cast<double>(m.top()), static_cast<double>(m.right()),
          static_cast<double>(m.bottom())};
}

LPointRect GetNativeWindowClientFrame(LNativeWindow window) {
  return window ? FromQRect(window->geometry()) : LPointRect{};
}

void PlaceNativeWindow(LNativeWindow window, const LPointRect& r) {
  if (!window) return;
  window->placeClient(QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                            std::max(1, static_cast<int>(std::lround(r.width))),
                            std::max(1, static_cast<int>(std::lround(r.height)))));
}

bool IsNativeWindowZoomable(LNativeWindow window) { return window && (window->styleMask() & kWindowStyleResizable); }

bool IsNativeWindowZoomed(LNativeWindow window) { return window && window->isZoomed(); }

void ZoomNativeWindow(LNativeWindow window) {
  if (window) window->zoom();
}

void SetNativeWindowMinimumSize(LNativeWindow window, double width, double height) {
  // Rounded up, so that the minimum is never smaller than asked: 200.2 becomes 201.
  if (window) window->setMinimumSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

bool IsNativeWindowModalPanel(LNativeWindow window) { return window && window->level() == kModalPanelWindowLevel; }

bool ViewHasSubviewWithTag(LNativeView view, int tag) { return FindControlById(view, tag) != nullptr; }

uint32_t GetHeldModifierBits() {
  // Asks for the state of the keys at this moment; keyboardModifiers() would give the state as of
  // the last event received.
  Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  uint32_t bits = 0;
  // Control counts as Command and Meta as Control, the way Qt itself reports the Mac keys by
  // default.
  if (held & Qt::ControlModifier) bits |= kKeyCommand;
  if (held & Qt::ShiftModifier) bits |= kKeyShift;
  if (held & Qt::AltModifier) bits |= kKeyOption;
  if (held & Qt::MetaModifier) bits |= kKeyControl;
  return bits;
}

void ShowControlView(LNativeView view, bool show) {
  if (!view) return;
  view->setVisible(show);
  // A radio button may sit in a parent that was hidden itself, where it would stay invisible after
  // setVisible(true). Hiding the button leaves the parent as it is.
  if (show && view->parentWidget() && dynamic_cast<LCocoaButtonImpl*>(view) &&
      static_cast<LCocoaButtonImpl*>(view)->isTypeRadioButton() && view->parentWidget()->isHidden())
    view->parentWidget()->setVisible(true);
  view->update();
}

bool IsControlViewVisible(LNativeView view) { return view && IsViewShownInWindow(view); }

bool ViewHasFont(LNativeView view) {
  return view && (dynamic_cast<QLabel*>(view) || dynamic_cast<QLineEdit*>(view) ||
                  dynamic_cast<QAbstractButton*>(view) || dynamic_cast<QAbstractScrollArea*>(view));
}

double GetViewFontPointSize(LNativeView view) {
  // The em size in device-independent pixels, the points of this toolkit
  // (typographic points are larger on screens of 96 dots per inch).
  return QFontInfo(FontOf(view)).pixelSize();
}

double MeasureViewTextWidthPoints(LNativeView view, const char* text) {
  return QFontMetricsF(FontOf(view)).horizontalAdvance(QString::fromUtf8(text ? text : ""));
}

int CountWrappedLines(LNativeView view, const char* text, double width) {
  QString string = QString::fromUtf8(text ? text : "");
  if (string.isEmpty()) return 0;
  // Line breaks of the text are paragraph breaks for the layout.
  string.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(string, FontOf(view));
  QTextOption option;
  // A word wider than the line is broken inside the word, so it adds lines instead of running past
  // the width.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  // Each line needs its width before the next is created, because the next one starts where it
  // ends. An invalid line means that all the text is placed; "ab", a line break and "cd" at a
  // large width give 2.
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // A zero or negative width is laid out as 1.
    line.setLineWidth(std::max(1.0, width));
    ++lines;
  }
  layout.endLayout();
  return lines;
}

void GetViewFontAscentDescent(LNativeView view, double* ascent, double* descent) {
  QFontMetricsF metrics(FontOf(view));
  if (ascent) *ascent = std::fabs(metrics.ascent());
  if (descent) *descent = std::fabs(metrics.descent());
}

bool GetViewDisplayText(LNativeView view, LString* text) {
  QString string;
  if (auto* button = dynamic_cast<QAbstractButton*>(view))
    string = button->text();
  else if (auto* label = dynamic_cast<QLabel*>(view))
    string = label->text();
  else if (auto* input = dynamic_cast<QLineEdit*>(view))
    string = input->displayText();  // bullets for a password
  else
    return false;
  text->Assign(string.toUtf8().constData());
  return true;
}

bool GetStaticViewTextLong(LNativeView view, LString* text) {
  // Only the toolkit's own static texts count here; a plain QLabel gives false, although
  // GetViewDisplayText reads it.
  auto* field = dynamic_cast<LCocoaTextStaticImpl*>(view);
  if (!field) return false;
  field->getTextLong(text);
  return true;
}

void SetTextInputPrompt(LNativeView view, const char* text) {
  if (auto* input = dynamic_cast<LCocoaTextInputImpl*>(view)) {
    input->setPrompt(QString::fromUtf8(text ? text : ""));
    input->update();
  } else if (auto* edit = dynamic_cast<QTextEdit*>(view)) {
    edit->setPlaceholderText(QString::fromUtf8(text ? text : ""));
  }
}

void SetTextInputSelectsAllOnClickIn(LNativeView view) {
  if (auto* input = dynamic_cast<LCocoaTextInputImpl*>(view)) input->setSelectsAllOnClickIn(true);
}

void GetViewFont(LNativeView view, LGuiFont* font) { GetControlFont(view, font); }

void GetControlFont(LNativeView view, LGuiFont* font) {
  if (!font) return;
  // A missing view, or one of a kind without a font, yields the label font instead of leaving the
  // result unset.
  QFont f = view && ViewHasFont(view) ? FontView(view)->font() : QApplication::font("QLabel");
  font->font.reset(new QFont(f));
  font->underline = f.underline();
  font->strikeThrough = f.strikeOut();
  // Compares the family alone, so a bold or larger variant of the application's font still counts
  // as the system font.
  font->system = f.family() == QApplication::font().family();
}

void SetViewFont(LNativeView view, const LGuiFont* font) {
  if (!view || !font || !font->font || !ViewHasFont(view)) return;
  QWidget* target = FontView(view);
  QFont f = *font->font;
  // The two flags of LGuiFont win over whatever the QFont inside it says.
  f.setUnderline(font->underline);
  f.setStrikeOut(font->strikeThrough);
  target->setFont(f);
  target->update();
}

LPointRect GetViewFrame(LNativeView view) { return view ? FromQRect(view->geometry()) : LPointRect{}; }

LScreenPoint MapViewPointToScreen(LNativeView view, double x, double y) {
  if (!view) return {};
  QPointF p = view->mapToGlobal(QPointF(x, y));
  return {p.x(), p.y()};
}

LScreenPoint MapViewPointToView(LNativeView from, LNativeView to, double x, double y) {
  // With a view missing the point comes back unchanged, where MapViewPointToScreen returns a
  // default point.
  if (!from || !to) return {x, y};
  // Going through desktop coordinates works wherever the two views stand in the widget tree.
  QPointF p = to->mapFromGlobal(from->mapToGlobal(QPointF(x, y)));
  return {p.x(), p.y()};
}

LScreenPoint MapWindowClientPointToScreen(LNativeWindow window, double x, double y) {
  // The window widget's own area starts under the title bar and holds the
  // toolbar and the content view.
  return MapViewPointToScreen(window, x, y);
}

bool GetCommandLinkViewIdealSize(LNativeView view, double* width, double* height) {
  auto* link = dynamic_cast<QCommandLinkButton*>(view);
  // On false the width and height are left untouched.
  if (!link) return false;
  QSize size = link->sizeHint();
  *width = size.width();
  *height = size.height();
  return true;
}

void SetStaticTextViewColor(LNativeView view, double red, double green, double blue) {
  if (auto* field = dynamic_cast<LCocoaTextStaticImpl*>(view))
    field->setTextColor(QColor::fromRgbF(float(red), float(green), float(blue), 1.0f));
}

bool SelectAllViewText(LNativeView view) {
  if (auto* input = dynamic_cast<QLineEdit*>(view)) {
    input->selectAll();
    return true;
  }
  if (auto* edit = dynamic_cast<QTextEdit*>(view)) {
    edit->selectAll();
    return true;
  }
  // QPlainTextEdit does not derive from QTextEdit, so the cast above misses it and it needs its
  // own.
  if (auto* edit = dynamic_cast<QPlainTextEdit*>(view)) {
    edit->selectAll();
    return true;
  }
  return false;
}

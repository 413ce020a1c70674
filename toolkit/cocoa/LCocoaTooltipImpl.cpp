// Tip windows: text layout, the balloon's shape, the placement search and
// the ways a shown tip hides itself.
#include "toolkit/cocoa/LCocoaTooltipImpl.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScreen>
#include <QSet>
#include <QTextDocument>
#include <QToolTip>
#include <optional>

#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"

namespace {

// The screen frame the tests fix; none in the program.
std::optional<QRectF>& TestScreenFrame() {
  // Shows a tip as a small window cut to the shape of its balloon. The view lays the text out in a
  // text document and builds the outline, while the window keeps an anchor point on the desktop
  // and one of eight places around it. The move methods search for a place that fits the screen,
  // and updateTooltip then derives the arrow, the sizes, the mask and the position from anchor and
  // place, in that order. Showing starts a timer and a watch on the whole program's events;
  // hideEvent ends both.
  static std::optional<QRectF> frame;
  return frame;
}

// Counted afresh from each show().
constexpr int kHideAfterMs = 10000;

// Every tip window that exists.
QSet<LCocoaTooltipImpl*>& LiveTips() {
  static QSet<LCocoaTooltipImpl*> tips;
  return tips;
}

}  // namespace

LCocoaTooltipView::LCocoaTooltipView(const QString& text, bool bubble, QWidget* parent)
    : QWidget(parent), textView(new QTextDocument(this)), bBubbletip(bubble) {
  arrowSide = bubble ? kArrowTop : kArrowNone;
  // A plain tip has arrow size 0, so the size and offset sums below hold for it unchanged even
  // when a place gives it an arrow side.
  fArrowSize = bubble ? 7 : 0;
  fTextMargin = bubble ? 5 : 2;
  fCornerRadius = bubble ? 3 : 0;
  textView->setDefaultFont(QToolTip::font());
  // The margin is added by sizeTextContainer and paintEvent; one in the document as well would
  // count twice.
  textView->setDocumentMargin(0);
  setText(text);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

LCocoaTooltipView::~LCocoaTooltipView() = default;

void LCocoaTooltipView::setText(const QString& text) {
  if (text == nszText) return;
  nszText = text;
  // A null text leaves the document alone, but nszText is then empty, so the size methods return
  // nothing and paintEvent draws nothing.
  if (!text.isNull()) textView->setPlainText(text);
}

QSizeF LCocoaTooltipView::sizeText() const {
  if (nszText.isEmpty()) return {};
  // The width comes first, since the ideal width and the height both follow from the wrapping it
  // causes. The ideal width is what the lines really need, so a short text gets a narrow tip.
  textView->setTextWidth(fMaxTextWidthPts);
  QSizeF used(textView->idealWidth(), textView->size().height());
  return QSizeF(std::ceil(used.width()), std::ceil(used.height()));
}

QSizeF LCocoaTooltipView::sizeTextContainer() const {
  if (nszText.isEmpty()) return {};
  // In a bubble with margin 5, a text of 100 by 15 gives a body of 110 by 25.
  return sizeText() + QSizeF(2 * fTextMargin, 2 * fTextMargin);
}

QSizeF LCocoaTooltipView::getSize() const {
  if (nszText.isEmpty()) return {};
  return getSizeWithArrow(arrowSide);
}

QSizeF LCocoaTooltipView::getSizeWithArrow(int side) const {
  QSizeF s = sizeTextContainer();
  if (s.isEmpty()) return {};
  // The arrow adds its size on the sides it sticks out of. A body of 110 by 25 with arrow size 7
  // becomes 110 by 32 for top or bottom, 117 by 32 for a corner and 117 by 25 for left or right.
  switch (side) {
    case kArrowTop:
    case kArrowBottom:
      return {s.width(), s.height() + fArrowSize};
    case kArrowTopRight:
    case kArrowTopLeft:
    case kArrowBottomRight:
    case kArrowBottomLeft:
      return {s.width() + fArrowSize, s.height() + fArrowSize};
    case kArrowLeft:
    case kArrowRight:
      return {s.width() + fArrowSize, s.height()};
    default:
      return s;
  }
}

void LCocoaTooltipView::relayout() {
  if (nszText.isEmpty()) return;
  QSizeF whole = getSize();
  resize(static_cast<int>(std::ceil(whole.width())), static_cast<int>(std::ceil(whole.height())));
  QPointF origin(0, 0);
  float a = fArrowSize;
  // Moves the body right or down only where the arrow lies to its left or above it. For the other
  // sides the spare room is already at the right or the bottom, and the body starts at 0, 0.
  switch (arrowSide) {
    case kArrowTop:
    case kArrowTopRight:
      origin = {0, a};
      break;
    case kArrowTopLeft:
      origin = {a, a};
      break;
    case kArrowBottomLeft:
    case kArrowLeft:
      origin = {a, 0};
      break;
    default:
      break;
  }
  textRect = QRectF(origin, sizeTextContainer());
  update();
}

void LCocoaTooltipView::setMaxWidthPts(float width) {
  // The given width includes both margins: 200 for a bubble leaves 190 for the text. A width that
  // leaves no room for text is ignored and the former limit stays.
  if (width > 2 * fTextMargin) fMaxTextWidthPts = width - 2 * fTextMargin;
}

void LCocoaTooltipView::setFontSizePts(float size) {
  if (size <= 0) return;
  QFont font = QToolTip::font();
  // The fraction is dropped before the division: 17.6 becomes 17 and gives a font of about 13
  // points.
  font.setPointSizeF(std::trunc(size) / 1.3076923);
  textView->setDefaultFont(font);
}

QPainterPath LCocoaTooltipView::outline() const {
  // The half unit puts the one-unit border line on pixel centres and keeps it inside the widget. b
  // is the body, d the whole widget, whose edge the tip of the arrow reaches.
  QRectF b = textRect.adjusted(0.5, 0.5, -0.5, -0.5);
  QRectF d = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(b, fCornerRadius, fCornerRadius);
  if (bBubbletip && arrowSide != kArrowNone) {
    float a = fArrowSize;
    double mx = b.center().x(), my = b.center().y();
    QPolygonF arrow;
    switch (arrowSide) {
      case kArrowTop:
        // With arrow size 7 the base is 14 wide, centred on the body's edge, and the point is 7
        // away from it.
        arrow << QPointF(mx - a, b.top()) << QPointF(mx, d.top()) << QPointF(mx + a, b.top());
        break;
      case kArrowTopRight:
        // At a corner the base runs from 7 along one edge to 7 along the other, with the point in
        // the widget's own corner.
        arrow << QPointF(b.right() - a, b.top()) << QPointF(d.right(), d.top()) << QPointF(b.right(), b.top() + a);
        break;
      case kArrowTopLeft:
        arrow << QPointF(b.left(), b.top() + a) << QPointF(d.left(), d.top()) << QPointF(b.left() + a, b.top());
        break;
      case kArrowBottom:
        arrow << QPointF(mx - a, b.bottom()) << QPointF(mx, d.bottom()) << QPointF(mx + a, b.bottom());
        break;
      case kArrowBottomRight:
        arrow << QPointF(b.right(), b.bottom() - a) << QPointF(d.right(), d.bottom())
              << QPointF(b.right() - a, b.bottom());
        break;
      case kArrowBottomLeft:
        arrow << QPointF(b.left() + a, b.bottom()) << QPointF(d.left(), d.bottom())
              << QPointF(b.left(), b.bottom() - a);
        break;
      case kArrowLeft:
        arrow << QPointF(b.left(), my - a) << QPointF(d.left(), my) << QPointF(b.left(), my + a);
        break;
      case kArrowRight:
        arrow << QPointF(b.right(), my - a) << QPointF(d.right(), my) << QPointF(b.right(), my + a);
        break;
      default:
        break;
    }
    QPainterPath triangle;
    triangle.addPolygon(arrow);
    triangle.closeSubpath();
    // Joined into one contour, so that the border runs around body and arrow together; two
    // separate paths would draw a line across the arrow's base.
    path = path.united(triangle);
  }
  return path;
}

void LCocoaTooltipView::paintEvent(QPaintEvent*) {
  if (nszText.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPainterPath path = outline();
  painter.fillPath(path, QColor(235, 235, 235));
  painter.setPen(QPen(palette().color(QPalette::Dark), 1));
  painter.drawPath(path);
  // The document draws from its own 0, 0, so the painter moves to the body's corner plus the
  // margin.
  painter.translate(textRect.topLeft() + QPointF(fTextMargin, fTextMargin));
  QAbstractTextDocumentLayout::PaintContext context;
  // The fill is a fixed light grey, so the text is fixed to black too; the palette of a dark
  // desktop could make it unreadable.
  context.palette.setColor(QPalette::Text, QColor(0, 0, 0));
  textView->documentLayout()->draw(&painter, context);
}

LCocoaTooltipImpl::LCocoaTooltipImpl(const QString& text, bool bubble, QWidget* parentWindow)
    : QWidget(parentWindow, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      nszText(text),
      tooltipView(new LCocoaTooltipView(text, bubble, this)),
      bBubbletip(bubble) {
  setObjectName(QStringLiteral("LCocoaTooltipImpl"));
  // The window takes the balloon's shape: no translucent window, which a
  // desktop without compositing would fill with black around the balloon.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer.setSingleShot(true);
  // The timer only hides; hideEvent does the clearing up, as for the other ways a tip disappears.
  QObject::connect(&timer, &QTimer::timeout, this, [this] { hide(); });
  if (!text.isEmpty()) resizeContent();
  setParentWindow(parentWindow);
  LiveTips().insert(this);
}

LCocoaTooltipImpl::~LCocoaTooltipImpl() {
  LiveTips().remove(this);
  // The widget's base destructor runs too late to reach this class's hideEvent, so a tip destroyed
  // while shown takes its filter off the application here.
  if (bMonitoring && qApp) qApp->removeEventFilter(this);
  if (pParentWindow) pParentWindow->removeEventFilter(this);
}

void LCocoaTooltipImpl::setParentWindow(QWidget* parentWindow) {
  if (pParentWindow == parentWindow) return;
  // The filter moves along with the parent, so a former parent window can no longer hide the tip.
  if (pParentWindow) pParentWindow->removeEventFilter(this);
  pParentWindow = parentWindow;
  if (pParentWindow) pParentWindow->installEventFilter(this);
}

bool LCocoaTooltipImpl::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the parent window for as long as it is the parent, and on the application
  // while the tip is shown. Through the application it sees the events of all objects, the
  // parent's included, and bIsShown keeps a second sighting from hiding again.
  if (watched == pParentWindow) {
    switch (event->type()) {
      case QEvent::WindowDeactivate:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Hide:
        // The anchor is a fixed desktop point, so a tip would stay behind when its window moves or
        // changes size; it is hidden instead of following.
        if (bIsShown) hide();
        break;
      default:
        break;
    }
  } else if (bIsShown &&
             (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::NonClientAreaMouseButtonPress)) {
    // A click anywhere in the program; the click goes on as it was.
    hide();
  } else if (bIsShown && watched == qApp && event->type() == QEvent::ApplicationStateChange &&
             QGuiApplication::applicationState() != Qt::ApplicationActive) {
    // A click in another program deactivates this one.
    hide();
  }
  // Events are only watched: false lets each one go on to its receiver.
  return false;
}

namespace {

// How much of the visible controls of the control's window, other than the
// control itself, a tip at the screen rectangle would cover: the area
// covered, each button's ten times over.
double CoveredControls(QWidget* control, const QRectF& tip) {
  QWidget* window = control ? control->window() : nullptr;
  if (!window) return 0;
  double covered = 0;
  for (QWidget* other : window->findChildren<QWidget*>()) {
    // Ancestors of the control lie under it anyway and its children belong to it, so neither
    // counts. The window() test drops widgets of child windows, among them the tip itself when it
    // belongs to this window.
    if (other == control || other->window() != window || !other->isVisible() || other->isAncestorOf(control) ||
        control->isAncestorOf(other))
      continue;
    // Leaves only: a frame's area is its controls'.
    if (!other->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() && !qobject_cast<QAbstractButton*>(other))
      continue;
    // An empty label (a window's background) shows nothing a tip could hide.
    if (auto* label = qobject_cast<QLabel*>(other); label && label->text().isEmpty() && label->pixmap().isNull())
      continue;
    const QRectF at(QPointF(other->mapToGlobal(QPoint(0, 0))), QSizeF(other->size()));
    const QRectF overlap = at.intersected(tip);
    if (overlap.isEmpty()) continue;
    // Covering 20 by 10 of a button counts 2000, the same area of a label 200.
    covered += overlap.width() * overlap.height() * (qobject_cast<QAbstractButton*>(other) ? 10 : 1);
  }
  // A menu bar's titles are no widgets of their own; they count as buttons.
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    if (!bar->isVisible() || bar->window() != window) continue;
    for (QAction* action : bar->actions()) {
      // Title rectangles are in the bar's coordinates and are mapped to the desktop below; a
      // hidden action gives an empty one and is skipped.
      const QRect title = action->isVisible() ? bar->actionGeometry(action) : QRect();
      if (title.isEmpty()) continue;
      const QRectF overlap = QRectF(QPointF(bar->mapToGlobal(title.topLeft())), QSizeF(title.size())).intersected(tip);
      if (!overlap.isEmpty()) covered += overlap.width() * overlap.height() * 10;
    }
  }
  return covered;
}

}  // namespace

QRectF LCocoaTooltipImpl::screenFrame() const {
  if (TestScreenFrame()) return *TestScreenFrame();
  // The whole screen counts, not just its available area, so a tip may lie over a panel or dock.
  // Without a screen the frame is empty and no place fits.
  QScreen* screen = pParentWindow ? pParentWindow->screen() : QGuiApplication::primaryScreen();
  return screen ? QRectF(screen->geometry()) : QRectF();
}

void LCocoaTooltipImpl::setScreenFrameForTesting(const QRectF& frame) {
  if (frame.isEmpty())
    TestScreenFrame().reset();
  else
    TestScreenFrame() = frame;
}

LCocoaTooltipImpl* LCocoaTooltipImpl::fromWidget(QWidget* widget) {
  auto* tip = static_cast<LCocoaTooltipImpl*>(widget);
  // The cast pointer is only looked up in the set, and it is handed out only when a living tip has
  // that address.
  return widget && LiveTips().contains(tip) ? tip : nullptr;
}

int LCocoaTooltipImpl::getArrowSideFor(int place) {
  // Indexed by place, in step with kOffsets in offsetTooltipRect: 0 to 2 lie below the anchor, 3
  // to 5 above it, 6 to its right and 7 to its left. The arrow is on the side that faces the
  // anchor.
  static const int kSides[8] = {kArrowTopLeft, kArrowTop,         kArrowTopRight, kArrowBottomLeft,
                                kArrowBottom,  kArrowBottomRight, kArrowLeft,     kArrowRight};
  return place >= 0 && place < 8 ? kSides[place] : kArrowNone;
}

QRectF LCocoaTooltipImpl::offsetTooltipRect(const QRectF& r) const {
  double w = r.width(), h = r.height();
  // Screen points grow downwards: "below the anchor" is the larger y.
  static const double kOffsets[8][2] = {{0, 0},     {-0.5, 0}, {-1, 0},   {0, -1},
                                        {-0.5, -1}, {-1, -1},  {0, -0.5}, {-1, -0.5}};
  if (tooltipPlace < 0 || tooltipPlace > 7) return r;
  // The offsets are fractions of the tip's size. A tip of 110 by 32 at the anchor 300, 200 starts
  // at 245, 200 for place 1 and at 245, 168 for place 4.
  return r.translated(kOffsets[tooltipPlace][0] * w, kOffsets[tooltipPlace][1] * h);
}

bool LCocoaTooltipImpl::isTooltipFit() const {
  // Measured with the arrow this place would have, since a corner arrow makes the tip wider than
  // one in the middle.
  QSizeF size = tooltipView->getSizeWithArrow(getArrowSideFor(tooltipPlace));
  QRectF placed = offsetTooltipRect(QRectF(nsPoint, size));
  QRectF screen = screenFrame();
  return screen.contains(placed);
}

void LCocoaTooltipImpl::moveToScreenPoint(const QPointF& point) {
  if (nszText.isEmpty()) return;
  nsPoint = point;
  // The place in use is kept while it fits. Otherwise 0 to 5 are tried in order, never the side
  // places 6 and 7; when none fits, place 0 is taken even though the tip then leaves the screen.
  if (!isTooltipFit()) {
    int current = tooltipPlace;
    int chosen = 0;
    for (int place = 0; place <= 5; ++place) {
      if (place == current) continue;
      // isTooltipFit reads the member, so each candidate is written there before it is asked.
      tooltipPlace = place;
      if (isTooltipFit()) {
        chosen = place;
        break;
      }
    }
    tooltipPlace = chosen;
  }
  updateTooltip();
}

void LCocoaTooltipImpl::moveToScreenPixel(int x, int y) {
  LScreenList screens = GetScreenList();
  // The pixel goes in as a rectangle one pixel wide and high; only the origin of the result is
  // used.
  LPointRect r = PixelRectToScreenRect(screens, LPixelRect{x, y, x + 1, y + 1}, nullptr);
  moveToScreenPoint(QPointF(r.x, r.y));
}

void LCocoaTooltipImpl::moveToControl(QWidget* control) {
  if (nszText.isEmpty() || !control) return;
  hwndControl = control;
  QRectF r(QPointF(control->mapToGlobal(QPoint(0, 0))), QSizeF(control->size()));
  struct Try {
    QPointF anchor;
    int place;
  } tries[] = {{{r.center().x(), r.bottom()}, 1},
               // Below or above with the arrow at a side of the tip, for a
               // control near the screen's edge (a toolbar's first item).
               {{r.center().x(), r.bottom()}, 0},
               {{r.center().x(), r.bottom()}, 2},
               {{r.center().x(), r.top()}, 4},
               {{r.center().x(), r.top()}, 3},
               {{r.center().x(), r.top()}, 5},
               {{r.left(), r.center().y()}, 7},
               {{r.right(), r.center().y()}, 6}};
  // Of the sides where the tip fits on the screen, the first that covers
  // the least of the window's other controls: buttons count most, so that a
  // tip never hides the buttons the user is about to press, nor a hint
  // line under the control it explains.
  const Try* best = nullptr;
  double bestCover = 0;
  for (const Try& t : tries) {
    nsPoint = t.anchor;
    tooltipPlace = t.place;
    if (!isTooltipFit()) continue;
    const QSizeF size = tooltipView->getSizeWithArrow(getArrowSideFor(t.place));
    const double cover = CoveredControls(control, offsetTooltipRect(QRectF(t.anchor, size)));
    // Strictly less, so of equal covers the earlier place in the list wins: covers of 300, 300 and
    // 120 choose the third, 300 and 300 the first.
    if (!best || cover < bestCover) {
      best = &t;
      bestCover = cover;
    }
    // Nothing can beat a cover of zero, so the rest need no walk through the window's widgets.
    if (cover == 0) break;
  }
  if (best) {
    // The loop has left the anchor and place of its last try in the members, so the best ones are
    // put back before the update.
    nsPoint = best->anchor;
    tooltipPlace = best->place;
    updateTooltip();
    return;
  }
  // No side fits on the screen. The search starts over from the control's centre, with place 6,
  // the last one tried, as the current place.
  moveToScreenPoint(r.center());
}

void LCocoaTooltipImpl::moveBelowControl(QWidget* control) {
  if (nszText.isEmpty() || !control) return;
  hwndControl = control;
  const QRectF r(QPointF(control->mapToGlobal(QPoint(0, 0))), QSizeF(control->size()));
  const QPointF anchor(r.center().x(), r.bottom());
  const QRectF window(control->window()->geometry());
  int onScreen = -1;  // the first place below that fits the screen
  // Centred first, then with the arrow at the tip's left corner, then at its right one. A place
  // inside the window's client area wins at once; what the tip covers is not weighed here.
  for (int place : {1, 0, 2}) {
    nsPoint = anchor;
    tooltipPlace = place;
    if (!isTooltipFit()) continue;
    if (onScreen < 0) onScreen = place;
    if (window.contains(offsetTooltipRect(QRectF(anchor, tooltipView->getSizeWithArrow(getArrowSideFor(place)))))) {
      updateTooltip();
      return;
    }
  }
  if (onScreen < 0) {
    moveToControl(control);
    return;
  }
  // Only the place needs restoring, as every pass set the same anchor.
  tooltipPlace = onScreen;
  updateTooltip();
}

void LCocoaTooltipImpl::moveToPoint(const QPointF& point, QWidget* control) {
  if (nszText.isEmpty() || !control) return;
  hwndControl = control;
  moveToScreenPoint(QPointF(control->mapToGlobal(point)));
}

void LCocoaTooltipImpl::updateTooltip() {
  // The order matters: the arrow side decides the view's size and the body's position, relayout
  // sets both, resizeContent cuts the window to that outline, and only then is size() right for
  // the offset below.
  tooltipView->setArrowSide(getArrowSideFor(tooltipPlace));
  tooltipView->relayout();
  resizeContent();
  QRectF placed = offsetTooltipRect(QRectF(nsPoint, QSizeF(size())));
  move(placed.topLeft().toPoint());
  tooltipView->update();
}

void LCocoaTooltipImpl::setText(const QString& text) {
  if (text == nszText) return;
  nszText = text;
  if (text.isNull()) return;
  tooltipView->setText(text);
  QSizeF s = tooltipView->getSize();
  // The new text grows from the anchor and place chosen last; the fit on the screen is not
  // searched again.
  if (s.width() >= 1 && s.height() >= 1) updateTooltip();
}

void LCocoaTooltipImpl::resizeContent() {
  QSizeF s = tooltipView->getSize();
  resize(static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height())));
  // The shape with its border line whole.
  QPainterPathStroker border;
  // A stroke 2 wide reaches 1 beyond the outline. The border is centred on the outline, so a mask
  // of the outline alone would cut away its outer half.
  border.setWidth(2);
  const QPainterPath outline = tooltipView->outline();
  if (outline.isEmpty())
    clearMask();
  else
    setMask(QRegion(outline.united(border.createStroke(outline)).toFillPolygon().toPolygon(), Qt::WindingFill));
}

void LCocoaTooltipImpl::show() {
  if (!pParentWindow || !pParentWindow->isVisible()) return;
  QWidget* modal = QApplication::activeModalWidget();
  // While a modal dialog is up, only a tip whose parent belongs to that dialog may appear.
  if (modal && modal != pParentWindow->window()) return;
  invalidateTimer();
  // Showing a tip that is already visible gives it the full time again.
  timer.start(kHideAfterMs);
  if (!bMonitoring && qApp) {
    qApp->installEventFilter(this);
    bMonitoring = true;
  }
  bIsShown = true;
  QWidget::show();
  raise();
}

void LCocoaTooltipImpl::hide() { QWidget::hide(); }

void LCocoaTooltipImpl::hideEvent(QHideEvent* event) {
  // However the tip is hidden, its timer and click watch end with it.
  bIsShown = false;
  invalidateTimer();
  // This can run from inside eventFilter, when a click hides the tip; Qt allows a filter to be
  // removed while it is being called.
  if (bMonitoring && qApp) qApp->removeEventFilter(this);
  bMonitoring = false;
  QWidget::hideEvent(event);
}

void LCocoaTooltipImpl::invalidateTimer() { timer.stop(); }

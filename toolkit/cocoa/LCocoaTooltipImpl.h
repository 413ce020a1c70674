// Tip windows: a small frameless floating window that shows a text next to a
// point of the screen or next to a control, either as a balloon with an
// arrow pointing at the target or as a plain box. It chooses the side of
// the target on which it fits on the screen, and hides itself after 10
// seconds, at the next mouse click, when the program becomes inactive, and
// when its parent window is deactivated, moves or resizes. Geometry is in
// points of the screen (y downwards).
#pragma once
#include <QPointer>
#include <QTimer>
#include <QPainterPath>
#include <QWidget>

class QTextDocument;

// Arrow sides.
constexpr int kArrowNone = 0;
constexpr int kArrowTop = 1;
constexpr int kArrowTopRight = 2;
constexpr int kArrowTopLeft = 3;
constexpr int kArrowBottom = 4;
constexpr int kArrowBottomRight = 5;
constexpr int kArrowBottomLeft = 6;
constexpr int kArrowLeft = 7;
constexpr int kArrowRight = 8;

// The content of a tip window: lays the text out and draws the shape.
class LCocoaTooltipView : public QWidget {
 public:
  LCocoaTooltipView(const QString& text, bool bubble, QWidget* parent);
  ~LCocoaTooltipView() override;

  void setText(const QString& text);
  const QString& text() const { return nszText; }
  // The laid-out text (zero without text), then with the margins.
  QSizeF sizeText() const;
  QSizeF sizeTextContainer() const;
  // The whole view with the arrow of the current side, or of the given one.
  QSizeF getSize() const;
  QSizeF getSizeWithArrow(int side) const;
  QSizeF sizeWithTopArrow() const { return getSizeWithArrow(kArrowTop); }
  QSizeF sizeWithTopRightArrow() const { return getSizeWithArrow(kArrowTopRight); }
  QSizeF sizeWithTopLeftArrow() const { return getSizeWithArrow(kArrowTopLeft); }
  QSizeF sizeWithBottomArrow() const { return getSizeWithArrow(kArrowBottom); }
  QSizeF sizeWithBottomRightArrow() const { return getSizeWithArrow(kArrowBottomRight); }
  QSizeF sizeWithBottomLeftArrow() const { return getSizeWithArrow(kArrowBottomLeft); }
  QSizeF sizeWithLeftArrow() const { return getSizeWithArrow(kArrowLeft); }
  QSizeF sizeWithRightArrow() const { return getSizeWithArrow(kArrowRight); }
  // Sizes the view and places the text for the current arrow side.
  void relayout();
  void setArrowSide(int side) { arrowSide = side; }
  int getArrowSide() const { return arrowSide; }
  // Maximum width of the whole text box; values up to twice the margin are ignored.
  void setMaxWidthPts(float width);
  // A character height in pixels; values of 0 or less are ignored.
  void setFontSizePts(float size);
  // Where the text box lies inside the view.
  QRectF textFrame() const { return textRect; }
  // The balloon (or the plain tip's box) with its arrow, in the view's
  // coordinates; empty without text.
  QPainterPath outline() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTextDocument* textView;  // the laid-out text; owned
  int arrowSide;            // kArrowNone .. kArrowRight
  QString nszText;
  bool bBubbletip;               // balloon shape with an arrow
  float fArrowSize;              // 7 for the balloon, 0 otherwise
  float fTextMargin;             // 5 for the balloon, 2 otherwise
  float fCornerRadius;           // 3 for the balloon, 0 otherwise
  float fMaxTextWidthPts = 290;  // the widest the text is laid out
  QRectF textRect;               // the text box inside the view
};

class LCocoaTooltipImpl : public QWidget {
 public:
  // A hidden tip window; the parent (a top-level window) owns it.
  LCocoaTooltipImpl(const QString& text, bool bubble, QWidget* parentWindow);
  ~LCocoaTooltipImpl() override;

  // Follows a new parent window: its deactivation, moves and resizes hide the tip.
  void setParentWindow(QWidget* parentWindow);
  void moveToScreenPoint(const QPointF& point);
  // A global pixel: the 1 x 1 pixel rectangle's origin in points.
  void moveToScreenPixel(int x, int y);
  void moveToControl(QWidget* control);
  // Below the control, pointing up at it (a toolbar's item, so that the tip
  // covers neither the bar nor the menu bar above it): centred under it, or
  // with the arrow at one side, the first way that keeps the tip within the
  // control's window, else the first that fits the screen; where none does,
  // as moveToControl places it.
  void moveBelowControl(QWidget* control);
  void moveToPoint(const QPointF& point, QWidget* control);
  void setTooltipPlace(int place) { tooltipPlace = place; }
  int getTooltipPlace() const { return tooltipPlace; }
  void updateTooltip();
  bool isTooltipFit() const;
  static int getArrowSideFor(int place);
  QRectF offsetTooltipRect(const QRectF& rect) const;
  void setText(const QString& text);
  void resizeContent();
  void show();
  void hide();
  void invalidateTimer();
  bool isShown() const { return bIsShown; }
  void setMaxWidthPts(float width) { tooltipView->setMaxWidthPts(width); }
  void setFontSizePts(float size) { tooltipView->setFontSizePts(size); }
  LCocoaTooltipView* view() const { return tooltipView; }
  QPointF anchor() const { return nsPoint; }
  // The screen the tip must fit on, in points: the screen of the parent
  // window (else the primary one). Tests may fix it.
  QRectF screenFrame() const;
  static void setScreenFrameForTesting(const QRectF& frame);
  // The tip window the widget is, while it exists; null for any other widget.
  static LCocoaTooltipImpl* fromWidget(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QString nszText;
  LCocoaTooltipView* tooltipView;   // the content view; a child
  QPointer<QWidget> hwndControl;    // the control the tip was last placed at
  QTimer timer;                     // the 10-second hide timer
  bool bMonitoring = false;         // the click watch on the application is installed
  QPointer<QWidget> pParentWindow;  // the window whose state hides the tip
  bool bIsShown = false;
  bool bBubbletip;
  QPointF nsPoint;       // the anchor in screen points
  int tooltipPlace = 0;  // 0 to 7, see offsetTooltipRect
};

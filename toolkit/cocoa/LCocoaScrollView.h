// The scroll view that hosts every scrolled view of the toolkit (scrolled
// paint controls, the content views of scrolling embedded windows). It
// carries its document's control id as its tag, passes enabling on to its
// document, tells its LScrollView when the visible part moves, and keeps the
// square between its scrollers painted.
#pragma once
#include <QScrollArea>

class LScrollView;

// The square between the two scrollers, in the window background colour.
class LScrollerCornerView : public QWidget {
 public:
  explicit LScrollerCornerView(const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class LCustomCocoaScrollView : public QScrollArea {
 public:
  LCustomCocoaScrollView(const QRect& rect, int id);
  ~LCustomCocoaScrollView() override;

  LScrollView* llibScrollView() const { return pScrollView; }
  void setLlibScrollView(LScrollView* scrollView) { pScrollView = scrollView; }
  // Makes the view the document.
  void setSubView(QWidget* view);
  bool hasSubView() const { return _hasSubView; }
  QWidget* documentView() const { return widget(); }
  // The document takes the flag (a paint view is also redrawn, a text view
  // becomes read-only), and so do the scrollers.
  void setEnabledAll(bool enabled);
  bool isEnabledAll() const;
  bool isIgnoringScrollWheel() const { return _ignoreScrollWheel; }
  void setIgnoreScrollWheel(bool flag) { _ignoreScrollWheel = flag; }
  bool isFlipped() const { return true; }
  // The scroller is shown (present and not hidden).
  bool isVerticalScrollerShown() const;
  bool isHorizontalScrollerShown() const;

  // The visible part moved.
  void boundsDidChange();
  // The scrollers' ranges changed: the corner square comes or goes.
  void frameDidChange();

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  LScrollView* pScrollView = nullptr;
  LScrollerCornerView* cornerView = nullptr;  // only while both scrollers show
  bool _hasSubView = false;
  bool _ignoreScrollWheel = false;
};

// The scroll view whose document the view is; null when none.
LCustomCocoaScrollView* EnclosingScrollViewOfDocument(QWidget* view);

// Two simple native controls: the tab view, which reports a change of page
// as a "selecting" command before and a "selected" command after it, and the
// progress bar, determinate or animated. Both carry their control id as
// their tag.
#pragma once
#include <QProgressBar>
#include <QWidget>

class LWindow;
class QStackedWidget;
class QTabBar;

// One tab's page holder: the page view given with the tab fills it. A page
// view is associated with its item (kAssocTabItemKey).
class LCocoaTabViewItemImpl : public QWidget {
 public:
  LCocoaTabViewItemImpl();
};

// The margins (points) between a tab view's frame and the box it draws.
constexpr int kTabViewMarginLeft = 7;
constexpr int kTabViewMarginTop = 6;
constexpr int kTabViewMarginRight = 7;
constexpr int kTabViewMarginBottom = 10;

class LCocoaTabViewImpl : public QWidget {
 public:
  LCocoaTabViewImpl(const QRect& rect, int id, LWindow* window);

  // Appends (inserts) a tab labelled with the UTF-8 text (none for null),
  // with an empty page or with the page view, which leaves its superview and
  // is shown only while its tab is selected. The tabs and pages are drawn
  // inside the view's frame by the margins above, which MoveControl adds
  // around a tab view.
  void addTab(const char* label);
  void insertTab(const char* label, int index);
  void addTab(const char* label, QWidget* page);
  void insertTab(const char* label, QWidget* page, int index);
  void removeTab(int index);
  int getCurrentTab() const;
  int count() const;
  // The label as UTF-8 (valid until the next call).
  const char* getTabLabel(int index);
  // An index at or past the end selects the last tab; nothing without tabs.
  void selectTab(int index);
  // Half the height the tabs take above the pages, in points.
  int getTabHeight() const;
  int selectingCmd() const { return iSelectingCmd; }
  void setSelectingCmd(int command) { iSelectingCmd = command; }
  int selectedCmd() const { return iSelectedCmd; }
  void setSelectedCmd(int command) { iSelectedCmd = command; }
  // The item of tab index; null when there is none.
  LCocoaTabViewItemImpl* pageAt(int index) const;
  LWindow* llibWindow() const { return pWindow; }

 private:
  // The tab bar moved to another tab: selecting, the page, selected.
  void tabChanged(int index);

  LWindow* pWindow;
  int iSelectingCmd = -1;  // sent before the page changes; -1 none
  int iSelectedCmd = -1;   // sent after it
  QTabBar* tabBar;
  QStackedWidget* pages;
  QByteArray labelBuffer;  // what getTabLabel answered last
};

class LCocoaProgressBarImpl : public QProgressBar {
 public:
  explicit LCocoaProgressBarImpl(const QRect& rect);
  // Animated (no known end) or determinate again, showing the last value.
  void enableIndeterminate(bool flag);
  // 0 to 100, rounded to a whole percent; kept while the bar is animated.
  void setDoubleValue(double value);
  double doubleValue() const { return fValue; }
  bool isFlipped() const { return true; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool bIndeterminate = false;
  double fValue = 0;  // the determinate value, 0 to 100
};

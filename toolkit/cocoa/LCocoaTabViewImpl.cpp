// The tab view and the progress bar.
#include "toolkit/cocoa/LCocoaTabViewImpl.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaFieldEditor.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaTabServices.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaViewServices.h"

// Builds a tab view from a tab bar above a stack of pages, adds a progress bar, and offers both to
// the toolkit as functions that accept any view. Bar and stack are parallel lists: the same index
// means the same tab in both, so inserting and removing change both and then set the stack to the
// bar's current tab. A change of selection arrives in tabChanged, which can send one command
// before the page switches and one after it.
LCocoaTabViewItemImpl::LCocoaTabViewItemImpl() : QWidget(nullptr) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

LCocoaTabViewImpl::LCocoaTabViewImpl(const QRect& rect, int id, LWindow* window)
    : QWidget(nullptr), pWindow(window), tabBar(new QTabBar), pages(new QStackedWidget) {
  setGeometry(rect);
  SetViewTag(this, id);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kTabViewMarginLeft, kTabViewMarginTop, kTabViewMarginRight, kTabViewMarginBottom);
  layout->setSpacing(0);
  tabBar->setDrawBase(true);
  tabBar->setExpanding(false);
  pages->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(tabBar, 0, Qt::AlignHCenter);
  layout->addWidget(pages, 1);
  QObject::connect(tabBar, &QTabBar::currentChanged, this, [this](int index) { tabChanged(index); });
}

void LCocoaTabViewImpl::addTab(const char* label) { insertTab(label, nullptr, count()); }

void LCocoaTabViewImpl::insertTab(const char* label, int index) { insertTab(label, nullptr, index); }

void LCocoaTabViewImpl::addTab(const char* label, QWidget* page) { insertTab(label, page, count()); }

void LCocoaTabViewImpl::insertTab(const char* label, QWidget* page, int index) {
  // An index outside the range goes to the nearest end: with two tabs, -3 becomes 0 and 9 becomes
  // 2.
  index = std::clamp(index, 0, count());
  auto* item = new LCocoaTabViewItemImpl;
  if (page) {
    page->setParent(nullptr);
    item->layout()->addWidget(page);
    page->show();  // the item is hidden while its tab is not selected
    LAssociatedData::setDataDirect(item, page, &kAssocTabItemKey);
  }
  // The item goes in first: inserting the first tab selects it at once.
  QSignalBlocker block(tabBar);
  // The bar's signals are blocked here, so tabChanged does not run and an insertion sends no
  // command; the stack is set to the current tab by hand below.
  pages->insertWidget(index, item);
  tabBar->insertTab(index, label ? MakeNSString(label) : QString());
  pages->setCurrentIndex(tabBar->currentIndex());
}

void LCocoaTabViewImpl::removeTab(int index) {
  if (index < 0 || index >= count()) return;
  QWidget* page = pages->widget(index);
  tabBar->removeTab(index);
  pages->removeWidget(page);
  // removeWidget only takes the page out of the stack. Deferred deletion lets code of a view on
  // that page finish if it is still running.
  page->deleteLater();
  // If the selected tab was removed, tabChanged ran while the stack still held the old page, so
  // its index could pick the wrong one. With tabs A, B, C and B removed, index 1 means C only from
  // here on.
  pages->setCurrentIndex(tabBar->currentIndex());
}

int LCocoaTabViewImpl::getCurrentTab() const { return tabBar->currentIndex(); }

int LCocoaTabViewImpl::count() const { return tabBar->count(); }

// The pointer refers to a buffer shared by all labels of this tab view and holds until the next
// call; an index out of range gives an empty text.
const char* LCocoaTabViewImpl::getTabLabel(int index) {
  labelBuffer = tabBar->tabText(index).toUtf8();
  return labelBuffer.constData();
}

void LCocoaTabViewImpl::selectTab(int index) {
  // Without tabs the upper bound below would be -1, less than the lower one, which std::clamp does
  // not allow.
  if (count() == 0) return;
  tabBar->setCurrentIndex(std::clamp(index, 0, count() - 1));
}

// Half of the height that the pages leave free: a view of 300 with pages of 260 gives 20.
int LCocoaTabViewImpl::getTabHeight() const { return static_cast<int>((height() - pages->height()) * 0.5); }

// The cast relies on insertTab putting nothing but LCocoaTabViewItemImpl into the stack; an index
// out of range gives null.
LCocoaTabViewItemImpl* LCocoaTabViewImpl::pageAt(int index) const {
  return static_cast<LCocoaTabViewItemImpl*>(pages->widget(index));
}

// During the first command the bar already has the new tab while the stack still shows the old
// page. Either command may destroy this view, hence the checks of self; a negative command is not
// sent.
void LCocoaTabViewImpl::tabChanged(int index) {
  QPointer<LCocoaTabViewImpl> self(this);
  if (iSelectingCmd >= 0) LWindowSpecific::sendCommand(this, iSelectingCmd, pWindow);
  if (!self) return;
  pages->setCurrentIndex(index);
  if (iSelectedCmd >= 0) LWindowSpecific::sendCommand(this, iSelectedCmd, pWindow);
  if (self && pages->currentWidget()) pages->currentWidget()->update();
}

LCocoaProgressBarImpl::LCocoaProgressBarImpl(const QRect& rect) : QProgressBar(nullptr) {
  setGeometry(rect);
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

void LCocoaProgressBarImpl::enableIndeterminate(bool flag) {
  bIndeterminate = flag;
  // A range of zero animates the bar.
  setRange(0, flag ? 0 : 100);
  // fValue keeps the last value set, even one set while the bar was animated, and comes back
  // rounded: 41.5 shows as 42.
  if (!flag) setValue(static_cast<int>(fValue + 0.5));
}

void LCocoaProgressBarImpl::setDoubleValue(double value) {
  fValue = std::clamp(value, 0.0, 100.0);
  if (!bIndeterminate) setValue(static_cast<int>(fValue + 0.5));
}

void LCocoaProgressBarImpl::mousePressEvent(QMouseEvent* event) {
  loseEditControlFocus(this);
  QProgressBar::mousePressEvent(event);
}

// The services of LCocoaTabServices.h.

namespace {

LCocoaTabViewImpl* TabView(QWidget* view) { return dynamic_cast<LCocoaTabViewImpl*>(view); }

}  // namespace

// The one-point rectangle is only a start; SetViewFrame applies the real one. The view is returned
// without a parent.
QWidget* NewTabView(LWindow* window, double x, double y, double width, double height, int id) {
  auto* tabs = new LCocoaTabViewImpl(QRect(0, 0, 1, 1), id, window);
  SetViewFrame(tabs, x, y, width, height);
  return tabs;
}

bool IsTabView(QWidget* view) { return TabView(view) != nullptr; }

void TabViewInsertTab(QWidget* view, const char* label, int index) {
  if (auto* tabs = TabView(view)) tabs->insertTab(label, index);
}

void TabViewRemoveTab(QWidget* view, int index) {
  if (auto* tabs = TabView(view)) tabs->removeTab(index);
}

int TabViewGetCount(QWidget* view) {
  auto* tabs = TabView(view);
  return tabs ? tabs->count() : 0;
}

int TabViewGetCurrent(QWidget* view) {
  auto* tabs = TabView(view);
  return tabs ? tabs->getCurrentTab() : 0;
}

void TabViewSelect(QWidget* view, int index) {
  if (auto* tabs = TabView(view)) tabs->selectTab(index);
}

void TabViewGetLabel(QWidget* view, int index, char buffer[kShortTextSize]) {
  if (!buffer) return;
  // Emptied first, so another kind of view or a bad index still leaves a terminated string.
  buffer[0] = '\0';
  auto* tabs = TabView(view);
  if (tabs && index >= 0 && index < tabs->count())
    CopyNSStringToBuffer(QString::fromUtf8(tabs->getTabLabel(index)), buffer, kShortTextSize);
}

void TabViewSetSelectedCommand(QWidget* view, int command) {
  if (auto* tabs = TabView(view)) tabs->setSelectedCmd(command);
}

// Grows the rectangle outward by the layout margins, so that the content inside them lands on the
// rectangle asked for. Each product is cut to whole pixels; for other views the four values stay
// untouched.
bool AdjustTabViewFrame(QWidget* view, double s, int* x, int* y, int* width, int* height) {
  if (!TabView(view)) return false;
  *width += static_cast<int>(s * (kTabViewMarginLeft + kTabViewMarginRight));
  *x -= static_cast<int>(s * kTabViewMarginLeft);
  *height += static_cast<int>(s * (kTabViewMarginTop + kTabViewMarginBottom));
  *y -= static_cast<int>(s * kTabViewMarginTop);
  return true;
}

bool IsProgressBarView(QWidget* view) { return dynamic_cast<LCocoaProgressBarImpl*>(view) != nullptr; }

// The native views of property sheets and wizards over Qt: QTabWidget for
// both tab views (the wizard's without its tab bar or frame), a QWidget that
// relays its size to the embedded page's layout, and the wizard page's
// header labels.
#include "toolkit/frame/LCocoaPropertySheetImpl.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowManager.h"
#include "toolkit/frame/LCocoaPageServices.h"
#include "toolkit/frame/LExplorerBar.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/views/LCocoaPaintControlImpl.h"

// Document mode also drops the frame that QTabWidget draws around its pages, so hiding the bar
// leaves just the page itself.
LCocoaPageTabView::LCocoaPageTabView(bool withTabs) : QTabWidget(nullptr) {
  if (!withTabs) {
    tabBar()->hide();
    setDocumentMode(true);
  }
}

// Moves Qt's current tab and nSelected together. Signals are blocked, so nothing connected to
// currentChanged hears of it. An index out of range, -1 included, changes nothing, so a selection
// cannot be cleared this way.
void LCocoaPageTabView::selectTab(int index) {
  if (index < 0 || index >= count()) return;
  QSignalBlocker blocker(this);
  setCurrentIndex(index);
  nSelected = index;
}

void LCocoaPageTabView::addTab(const QString& label, QWidget* page) {
  // QTabWidget makes the first tab added to an empty widget current and emits currentChanged for
  // it. The flag keeps the property sheet's handler from taking that as a page change.
  bAdding = true;
  QTabWidget::addTab(page, label);
  if (auto* item = dynamic_cast<LWizardPageViewItemImpl*>(page)) item->setTabView(this);
  bAdding = false;
  // Before anything is selected Qt shows the first tab; the toolkit's
  // selection stays where it was.
  if (nSelected >= 0) {
    QSignalBlocker blocker(this);
    setCurrentIndex(nSelected);
  }
}

LPropertyTabViewImpl::LPropertyTabViewImpl(LPropertySheet* sheet) : LCocoaPageTabView(true), pSheet(sheet) {
  // currentChanged arrives after Qt has already switched pages, so a refused change can only be
  // undone by switching back, which changeTo does.
  QObject::connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    if (!bAdding) changeTo(index);
  });
}

void LPropertyTabViewImpl::selectTab(int index) {
  if (index < 0 || index >= count()) return;
  {
    // With the signal blocked, changeTo runs once, from the call below. That call is needed even
    // when Qt already shows the tab: with tab 0 shown but nSelected still negative,
    // setCurrentIndex(0) emits nothing, yet the sheet must hear of the selection.
    QSignalBlocker blocker(this);
    setCurrentIndex(index);
  }
  changeTo(index);
}

// Qt already shows the new tab here, while nSelected still holds the old one. Going from 0 to 2, a
// refusal sets Qt back to 0 and leaves nSelected at 0; consent gives OnPageWillChange(0, 2),
// nSelected = 2, then OnPageChanged(2).
void LPropertyTabViewImpl::changeTo(int index) {
  if (index == nSelected) return;
  if (!tabViewShouldSelectTabViewItem(index)) {
    QSignalBlocker blocker(this);
    if (nSelected >= 0) setCurrentIndex(nSelected);
    return;
  }
  // Must run before nSelected is assigned, because it passes nSelected to the sheet as the page
  // being left.
  tabViewWillSelectTabViewItem(index);
  nSelected = index;
  tabViewDidSelectTabViewItem(index);
}

// Without a sheet, as after ReleaseView has cleared pSheet, every change is refused, so neither
// notification follows.
bool LPropertyTabViewImpl::tabViewShouldSelectTabViewItem(int) { return pSheet && pSheet->CanChangePage(); }

void LPropertyTabViewImpl::tabViewWillSelectTabViewItem(int index) {
  if (pSheet) pSheet->OnPageWillChange(nSelected, index);
}

void LPropertyTabViewImpl::tabViewDidSelectTabViewItem(int index) {
  if (pSheet) pSheet->OnPageChanged(index);
}

LWizardPage* LWizardTabViewImpl::getPageOfIndex(int index) const {
  auto* item = dynamic_cast<LWizardPageViewItemImpl*>(pageAt(index));
  return item ? item->getWizardPage() : nullptr;
}

LCocoaEmbeddedView::LCocoaEmbeddedView(QWidget* parent, LWindow* window) : QWidget(parent), pWindow(window) {}

void LCocoaEmbeddedView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A dialog is laid out only once this view is its hView; resizes that come earlier, such as the
  // one in NewEmbeddedView, pass without a layout.
  if (auto* dialog = dynamic_cast<LDialog*>(pWindow); dialog && dialog->hView == this) RelayoutEmbeddedPage(dialog);
}

LWizardPageViewItemImpl::LWizardPageViewItemImpl(LWizardPage* page)
    : title(new QLabel(this)), subtitle(new QLabel(this)), pWizardPage(page) {
  // Plain text keeps QLabel from reading a title such as "<b>" as markup.
  title->setTextFormat(Qt::PlainText);
  subtitle->setTextFormat(Qt::PlainText);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  QFont small = subtitle->font();
  // Scales the subtitle in proportion to the label's own font: 13 points become 11.
  small.setPointSizeF(small.pointSizeF() * 11.0 / 13.0);
  subtitle->setFont(small);
}

void LWizardPageViewItemImpl::setTitle(const QString& text) { title->setText(text); }

void LWizardPageViewItemImpl::setSubtitle(const QString& text) { subtitle->setText(text); }

// Services.

LNativeView NewPropertyTabView(LPropertySheet* sheet) { return new LPropertyTabViewImpl(sheet); }

LNativeView NewWizardTabView(LWizard* wizard) {
  auto* tabs = new LWizardTabViewImpl;
  tabs->setWizardDialog(wizard);
  return tabs;
}

void AddTabViewPage(LNativeView tabView, LNativeView pageView, const char* label) {
  if (auto* tabs = dynamic_cast<LCocoaPageTabView*>(tabView); tabs && pageView)
    tabs->addTab(MakeNSString(label ? label : ""), pageView);
}

int GetTabViewPageCount(LNativeView tabView) {
  auto* tabs = dynamic_cast<LCocoaPageTabView*>(tabView);
  return tabs ? tabs->count() : 0;
}

LNativeView GetTabViewPageAt(LNativeView tabView, int index) {
  auto* tabs = dynamic_cast<LCocoaPageTabView*>(tabView);
  return tabs && index >= 0 ? tabs->pageAt(index) : nullptr;
}

int GetTabViewSelectedIndex(LNativeView tabView) {
  auto* tabs = dynamic_cast<LCocoaPageTabView*>(tabView);
  return tabs ? tabs->selectedIndex() : -1;
}

void ShowTabViewPage(LNativeView tabView, int index) {
  if (auto* tabs = dynamic_cast<LCocoaPageTabView*>(tabView)) tabs->selectTab(index);
}

double MeasureTabViewLabel(LNativeView tabView, int index) {
  auto* tabs = dynamic_cast<LCocoaPageTabView*>(tabView);
  if (!tabs || index < 0 || index >= tabs->count()) return 0;
  return QFontMetricsF(tabs->tabBar()->font()).horizontalAdvance(tabs->tabText(index));
}

void ReleaseView(LNativeView view, bool now) {
  if (!view) return;
  // A deferred deletion leaves the view alive for a while, and Qt may change the current tab as
  // pages go. Cutting the link first keeps such changes from reaching a sheet that may be gone.
  if (auto* tabs = dynamic_cast<LPropertyTabViewImpl*>(view)) tabs->pSheet = nullptr;
  view->hide();
  view->setParent(nullptr);
  // Deleting at once is only for callers outside the view's own event handlers; deleteLater lets a
  // running handler return first.
  if (now)
    delete view;
  else
    view->deleteLater();
}

// Once detached, the view is no longer deleted with its former parent, so the caller must keep or
// release it. A view without a parent is left as it is.
void RemoveViewFromSuperview(LNativeView view) {
  if (view && view->parentWidget()) {
    view->hide();
    view->setParent(nullptr);
  }
}

LNativeView NewEmbeddedView(LNativeView container, LWindow* window, double width, double height) {
  auto* view = new LCocoaEmbeddedView(container, window);
  SetViewLWindow(view, window);
  view->resize(std::max(1, static_cast<int>(std::lround(width))), std::max(1, static_cast<int>(std::lround(height))));
  // A widget shown without a parent would become a window of its own, so showing waits for
  // PutViewInContainer.
  if (container) view->show();
  return view;
}

void PutViewInContainer(LNativeView container, LNativeView view, double x, double y) {
  if (!container || !view) return;
  if (view->parentWidget() != container) view->setParent(container);
  view->move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  // setParent hides a widget, so it has to be shown again after the move.
  view->show();
}

void AddEmbeddedWindowToManager(LMacWindowManager* manager, LWindow* window) {
  if (manager) manager->addEmbeddedWindow(window);
}

void RemoveEmbeddedWindowFromManager(LMacWindowManager* manager, LWindow* window) {
  if (manager) manager->removeEmbeddedWindow(window);
}

LNativeView NewWizardPageView(LWizardPage* page, const char* title, const char* subtitle) {
  auto* view = new LWizardPageViewItemImpl(page);
  view->setTitle(MakeNSString(title ? title : ""));
  view->setSubtitle(MakeNSString(subtitle ? subtitle : ""));
  return view;
}

void PlaceWizardPageHeader(LNativeView pageView, double titleX, double titleY, double subtitleX, double subtitleY,
                           double height) {
  auto* item = dynamic_cast<LWizardPageViewItemImpl*>(pageView);
  if (!item) return;
  int h = static_cast<int>(std::lround(height));
  // The width is taken from the view as it is now, so the header must be placed again after the
  // page view changes size.
  item->title->setGeometry(static_cast<int>(titleX), static_cast<int>(titleY), item->width(), h);
  item->subtitle->setGeometry(static_cast<int>(subtitleX), static_cast<int>(subtitleY), item->width(), h);
}

LWizardPage* GetWizardTabViewPage(LNativeView tabView, int index) {
  auto* tabs = dynamic_cast<LWizardTabViewImpl*>(tabView);
  return tabs ? tabs->getPageOfIndex(index) : nullptr;
}

namespace {

// The scrolling container of an explorer bar or another scrolling page:
// relays its size to the page's layout.
class LCocoaScrollingPageContainer : public QScrollArea {
 public:
  explicit LCocoaScrollingPageContainer(LWindow* page) : pPage(page) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document keeps the size given by SetScrollingDocumentSize instead of being stretched to
    // the viewport.
    setWidgetResizable(false);
  }

 protected:
  // Qt reports the viewport's resizes here, so a vertical scroll bar that takes room from the
  // viewport also brings a new layout. An explorer bar without an hView is not laid out as a bar.
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    if (auto* bar = dynamic_cast<LExplorerBar*>(pPage); bar && bar->hView)
      bar->Relayout();
    else if (auto* dialog = dynamic_cast<LDialog*>(pPage))
      RelayoutEmbeddedPage(dialog);
  }

 private:
  LWindow* pPage;  // the scrolling page
};

// QScrollArea puts its widget inside a viewport, so the area is the view's grandparent. The last
// test rejects other views that merely sit two levels below a scroll area.
QScrollArea* ContainerOf(QWidget* view) {
  QWidget* viewport = view ? view->parentWidget() : nullptr;
  auto* area = viewport ? dynamic_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
  return area && area->widget() == view ? area : nullptr;
}

}  // namespace

LNativeView NewScrollingPageView(LWindow* parent, int id, LWindow* page) {
  if (!parent || !parent->hView) return nullptr;
  auto* area = new LCocoaScrollingPageContainer(page);
  SetViewTag(area, id);
  auto* document = new LCocoaPaintControlImpl(QRect(0, 0, 1, 1), page);
  SetViewLWindow(document, page);
  // The area takes ownership of the document, so deleting the container deletes both. The document
  // stays 1 by 1 until SetScrollingDocumentSize is called.
  area->setWidget(document);
  AddSubview(parent->hView, area);
  return document;
}

LNativeView GetScrollingContainer(LNativeView view) { return ContainerOf(view); }

void GetEmbeddedViewVisibleSize(LNativeView view, double* width, double* height) {
  QSize size;
  if (QScrollArea* area = ContainerOf(view))
    size = area->viewport()->size();
  else if (view)
    size = view->size();
  *width = size.width();
  *height = size.height();
}

void SetScrollingDocumentSize(LNativeView view, double width, double height) {
  if (!view) return;
  view->resize(std::max(1, static_cast<int>(std::lround(width))), std::max(1, static_cast<int>(std::lround(height))));
}

double GetScrollingOriginY(LNativeView view) {
  QScrollArea* area = ContainerOf(view);
  return area ? area->verticalScrollBar()->value() : 0;
}

// The scroll bar limits the value to its range: a document 500 high in a viewport of 300 stops at
// 200, even for y = 350. After the document grows, set its size before scrolling.
void ScrollDocumentToY(LNativeView view, double y) {
  if (QScrollArea* area = ContainerOf(view)) area->verticalScrollBar()->setValue(static_cast<int>(std::lround(y)));
}

void SetViewToolTip(LNativeView view, const char* text) {
  if (view) view->setToolTip(ToolTipText(MakeNSString(text ? text : "")));
}

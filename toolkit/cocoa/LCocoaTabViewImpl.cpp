// The tab view and the progress bar.
#include "toolkit/cocoa/LCocoaTabViewImpl.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaFieldEditor.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"

LCocoaTabViewImpl::LCocoaTabViewImpl(const QRect& rect, int id, LWindow* window)
    : QWidget(nullptr), pWindow(window), tabBar(new QTabBar), pages(new QStackedWidget) {
  setGeometry(rect);
  SetViewTag(this, id);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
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
  index = std::clamp(index, 0, count());
  if (page) {
    page->setParent(nullptr);
    page->hide();
    LAssociatedData::setDataDirect(this, page, &kAssocTabItemKey);
  } else {
    page = new QWidget;
  }
  // The page goes in first: inserting the first tab selects it at once.
  QSignalBlocker block(tabBar);
  pages->insertWidget(index, page);
  tabBar->insertTab(index, label ? MakeNSString(label) : QString());
  pages->setCurrentIndex(tabBar->currentIndex());
}

void LCocoaTabViewImpl::removeTab(int index) {
  if (index < 0 || index >= count()) return;
  QWidget* page = pages->widget(index);
  tabBar->removeTab(index);
  pages->removeWidget(page);
  page->deleteLater();
  pages->setCurrentIndex(tabBar->currentIndex());
}

int LCocoaTabViewImpl::getCurrentTab() const { return tabBar->currentIndex(); }

int LCocoaTabViewImpl::count() const { return tabBar->count(); }

const char* LCocoaTabViewImpl::getTabLabel(int index) {
  labelBuffer = tabBar->tabText(index).toUtf8();
  return labelBuffer.constData();
}

void LCocoaTabViewImpl::setTabLabel(int index, const char* label) {
  tabBar->setTabText(index, label ? MakeNSString(label) : QString());
}

void LCocoaTabViewImpl::selectTab(int index) {
  if (count() == 0) return;
  tabBar->setCurrentIndex(std::clamp(index, 0, count() - 1));
}

int LCocoaTabViewImpl::getTabHeight() const { return static_cast<int>((height() - pages->height()) * 0.5); }

QWidget* LCocoaTabViewImpl::pageAt(int index) const { return pages->widget(index); }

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
  // A range of zero animates the bar.
  if (flag)
    setRange(0, 0);
  else
    setRange(0, 100);
}

void LCocoaProgressBarImpl::setDoubleValue(double value) { setValue(static_cast<int>(std::clamp(value, 0.0, 100.0))); }

void LCocoaProgressBarImpl::mousePressEvent(QMouseEvent* event) {
  loseEditControlFocus(this);
  QProgressBar::mousePressEvent(event);
}

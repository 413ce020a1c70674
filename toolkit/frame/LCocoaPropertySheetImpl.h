// The native views of property sheets and wizards: the tab views that hold
// embedded pages (with tabs for a property sheet, without tabs or border for
// a wizard), the plain view of an embedded page, and the view of a wizard
// page with its header texts above the page's own view.
#pragma once
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

class LPropertySheet;
class LWindow;
class LWizard;
class LWizardPage;

// A tab view of pages; it remembers which page was selected through the
// toolkit (none at first, although Qt shows the first tab).
class LCocoaPageTabView : public QTabWidget {
 public:
  explicit LCocoaPageTabView(bool withTabs);
  // Shows the page; a property sheet's tab view asks its sheet.
  virtual void selectTab(int index);
  int selectedIndex() const { return nSelected; }
  // addTab:withPage:
  void addTab(const QString& label, QWidget* page);
  QWidget* pageAt(int index) const { return widget(index); }

 protected:
  int nSelected = -1;    // the page selected through the toolkit; -1 none
  bool bAdding = false;  // a tab is being added: Qt's own selection is not a change
};

class LPropertyTabViewImpl : public LCocoaPageTabView {
 public:
  // initWithPropertySheet:
  explicit LPropertyTabViewImpl(LPropertySheet* sheet);
  void selectTab(int index) override;
  // The delegate steps of a change of tab.
  bool tabViewShouldSelectTabViewItem(int index);
  void tabViewWillSelectTabViewItem(int index);
  void tabViewDidSelectTabViewItem(int index);
  // The selected tab item's view, and that of tab i.
  QWidget* getWindowHandleForCurrentPage() const { return pageAt(nSelected); }
  QWidget* getWindowHandleForPageAtIndex(int index) const { return pageAt(index); }

  LPropertySheet* pSheet;  // the sheet told of page changes; null once it is gone

 private:
  // The user or the program moved to tab i: the sheet may refuse.
  void changeTo(int index);
};

class LWizardTabViewImpl : public LCocoaPageTabView {
 public:
  LWizardTabViewImpl() : LCocoaPageTabView(false) {}
  void setWizardDialog(LWizard* wizard) { pWizard = wizard; }
  LWizard* wizardDialog() const { return pWizard; }
  LWizardPage* getPageOfIndex(int index) const;
  LWizardPage* getCurrentWizardPage() const { return getPageOfIndex(nSelected); }

 private:
  LWizard* pWizard = nullptr;  // the wizard the pages belong to
};

// The view of an embedded page: relays its size changes to the page's layout.
class LCocoaEmbeddedView : public QWidget {
 public:
  LCocoaEmbeddedView(QWidget* parent, LWindow* window);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  LWindow* pWindow;  // the embedded window
};

class LWizardPageViewItemImpl : public QWidget {
 public:
  // initWithWizardPage:
  explicit LWizardPageViewItemImpl(LWizardPage* page);
  void setTitle(const QString& text);
  void setSubtitle(const QString& text);
  LWizardPage* getWizardPage() const { return pWizardPage; }
  bool isFlipped() const { return true; }
  QTabWidget* tabView() const { return _tabView.data(); }
  void setTabView(QTabWidget* tabView) { _tabView = tabView; }

  QLabel* title;     // bold system font
  QLabel* subtitle;  // small system font
  LWizardPage* pWizardPage;
  QPointer<QTabWidget> _tabView;  // the tab view that holds the page view
};

// Property sheets: a modal dialog whose pages lie behind tabs, with one row
// of OK, Cancel and Help for all of them. Every page is an embedded window
// built from its own dialog descriptor and laid out by its own layout
// callback; a page is validated on OK only when it has been shown. The page
// class is also the base of the wizard pages (LWizard.h).
#pragma once
#include "toolkit/LDialog.h"

class LPropertySheet;

// Embedded pages: windows whose view lies inside another window's view.
// Makes the page an embedded window of the parent, inside the container
// view, of the size in pixels.
void CreateEmbeddedPage(LWindow* page, LWindow* parent, LNativeView container, int width, int height);
// Makes the view the page's own: the page becomes an embedded window of the
// parent with the parent's native window and character cell.
void AttachEmbeddedPageView(LWindow* page, LWindow* parent, LNativeView view);
// Lays the page's controls out at the page's visible size.
void RelayoutEmbeddedPage(LDialog* page);
// Takes the page out of its window and clears it, so that it can be built
// again; the page object itself stays.
void DestroyEmbeddedPage(LWindow* page);

class LPropertyPage : public LDialog {
 public:
  LPropertyPage() = default;
  // A page still embedded takes itself out of its window.
  ~LPropertyPage() override;

  // The page has become the selected page.
  virtual void OnPageSelected() {}
  // The page is about to be left.
  virtual void OnKillActive() {}
  // The sheet ends with the code; Close ends it with 'not!'.
  void EndDialog(int code) override;
  void Close() override;

  // Builds the page in the sheet from the descriptor (AddPage calls it).
  void CreateInSheet(LPropertySheet* sheet, LNativeView container, const LDialogGenData* data);
  // Builds the page from the descriptor inside the parent's container.
  void CreateFromGenData(LWindow* parent, LNativeView container, const LDialogGenData* data);

  LPropertySheet* pSheet = nullptr;  // the owning sheet, set when the page is added
  int nMinWidth = 0;                 // the page's smallest size in points
  int nMinHeight = 0;
  bool bVisited = false;      // shown at least once: only visited pages validate
  bool bInitialised = false;  // OnInitDialog has run for the embedded window
};

class LPropertySheet : public LDialog {
 public:
  // The native window (1 by 1 pixels, titled and closable) and the tab view.
  LPropertySheet();
  ~LPropertySheet() override;

  // Creates the page from the descriptor and adds its tab, labelled with
  // the label or, without one, the descriptor's title.
  void AddPage(LPropertyPage* page, const LDialogGenData* data, const char* label);
  // Runs the sheet over the window of the parent view, centred, starting on
  // the page (clamped to the last); true when it ended with 'ok  '.
  bool Run(LNativeView parentView, const char* title, int initialPage);
  // Sizes the tab view and the sheet to the page and the tabs.
  void FitToPage(LPropertyPage* page);
  // Selects the page's tab (with the page change steps).
  void SelectPage(int index);
  int GetPageCount();
  LPropertyPage* GetPage(int index);
  LPropertyPage* GetSelectedPage();

  // The steps of a change of page, as the tab view reports them: pages
  // change only while the sheet's window exists; the page left (-1: none)
  // and the page shown; the page that is now selected.
  bool CanChangePage();
  void OnPageWillChange(int from, int to);
  void OnPageChanged(int to);

  void OnInitDialog() override;
  void OnWindowReady() override;
  void OnDestroy() override;
  bool OnOK() override;
  void OnUpdateControls() override;
  void OnHelp() override;

  LNativeView hTabView = nullptr;  // the tab view, owned
  int nLargestWidth = 0;           // the largest descriptor size of the pages (points)
  int nLargestHeight = 0;
  char szTitle[kShortTextSize] = {};
};

// Property sheets and the embedded pages they (and the wizard and the
// explorer bar) are made of: building a page from its descriptor, changing
// pages, fitting the sheet to the selected page and its tabs, validating the
// visited pages on OK.
#include "toolkit/frame/LPropertySheet.h"

#include <algorithm>
#include <vector>

#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LCocoaPageServices.h"

namespace {

// Builds dialog pages as windows embedded in another window's view and runs a modal sheet that
// shows them behind tabs. A page borrows the native window, window manager and character cell of
// its parent, and the tab view's page views lead back to the page objects. Adding a page builds
// and measures it at once, so its minimum size is known before the sheet is fitted. A change of
// tab passes through leaving, showing and fitting, and marks the page visited, which decides
// whether OK validates it. Descriptor and minimum sizes are in points, while layout works in
// pixels.
int Round(double value) { return RoundPixels(value); }

}  // namespace

// The size comes in pixels, but the native view is made in points, hence the division by the
// parent's scale: 400 pixels at scale 2 make a view 200 points wide.
void CreateEmbeddedPage(LWindow* page, LWindow* parent, LNativeView container, int width, int height) {
  if (!page || !parent) return;
  double s = parent->GetBackingScaleFactor();
  AttachEmbeddedPageView(page, parent, NewEmbeddedView(container, page, width / s, height / s));
}

// The page owns only its view; the window, manager and character cell are the parent's. They are
// copied once, so a later change in the parent does not reach the page through here.
void AttachEmbeddedPageView(LWindow* page, LWindow* parent, LNativeView view) {
  if (!page || !parent || !view) return;
  page->bTopLevel = false;
  page->hWindow = parent->hWindow;
  page->hWindowManager = parent->hWindowManager;
  page->fCharWidthPixels = parent->fCharWidthPixels;
  page->fCharHeightPixels = parent->fCharHeightPixels;
  page->fCharWidthPoints = parent->fCharWidthPoints;
  page->fCharHeightPoints = parent->fCharHeightPoints;
  page->hView = view;
  if (page->hWindowManager) AddEmbeddedWindowToManager(page->hWindowManager, page);
}

// The visible size is in points and OnLayout takes pixels. A page being torn down is left alone,
// because its controls may already be going.
void RelayoutEmbeddedPage(LDialog* page) {
  if (!page || !page->hView || page->bDestroying) return;
  double width = 0, height = 0, s = page->GetBackingScaleFactor();
  GetEmbeddedViewVisibleSize(page->hView, &width, &height);
  page->OnLayout(0, 0, RoundPixels(width * s), RoundPixels(height * s));
}

// Undoes AttachEmbeddedPageView. The cleared hView makes a second call return at once, so the
// page's destructor can follow the sheet's OnDestroy without tearing down twice.
void DestroyEmbeddedPage(LWindow* page) {
  if (!page || !page->hView) return;
  LNativeView view = page->hView;
  page->bDestroying = true;
  page->OnDestroy();
  PostWindowDestroyNotification(view);
  DetachPaintControlsOfView(view);
  page->lstDeleteWithWindow.RemoveAll();
  if (page->hWindowManager) RemoveEmbeddedWindowFromManager(page->hWindowManager, page);
  SetViewParentWindow(view, nullptr);
  SetViewParentView(view, nullptr);
  // The link is cleared only if it still names this page, so that a view handed to another window
  // object keeps its owner.
  if (GetViewLWindow(view) == page) SetViewLWindow(view, nullptr);
  // A scrolling page goes with its scrolling container.
  LNativeView scroller = GetScrollingContainer(view);
  // The scrolling container was looked up before this release, since the lookup needs the view.
  ReleaseView(view, false);
  if (scroller) ReleaseView(scroller, false);
  if (auto* propertyPage = dynamic_cast<LPropertyPage*>(page)) propertyPage->bInitialised = false;
  page->hView = nullptr;
  page->hWindowManager = nullptr;
  page->hWindow = nullptr;
  page->bShown = false;
  page->bDestroying = false;
}

// By now the derived part of the object is gone, so OnDestroy resolves to the version
// LPropertyPage has. A derived page that needs its own OnDestroy must be taken down before its
// destructor ends.
LPropertyPage::~LPropertyPage() { DestroyEmbeddedPage(this); }

void LPropertyPage::EndDialog(int code) {
  if (pSheet) pSheet->EndDialog(code);
}

void LPropertyPage::Close() {
  if (pSheet) pSheet->EndDialog(kCmdCancel);
}

// The sheet is stored before the build, so that OnInitDialog and the layout callback can already
// use pSheet.
void LPropertyPage::CreateInSheet(LPropertySheet* sheet, LNativeView container, const LDialogGenData* data) {
  pSheet = sheet;
  CreateFromGenData(sheet, container, data);
}

// Starts from a view of 1 by 1 pixels, lets the layout find its smallest size, then grows the page
// to the larger of that and the descriptor's size. OnInitDialog runs once the page has this size.
void LPropertyPage::CreateFromGenData(LWindow* parent, LNativeView container, const LDialogGenData* data) {
  if (!parent || !data) return;
  CreateEmbeddedPage(this, parent, container, 1, 1);
  if (!hView) return;
  double s = GetBackingScaleFactor();
  int layoutWidth = 0, layoutHeight = 0;
  if (data->pfnLayout) data->pfnLayout(this, 0, 0, false);
  if (layoutRoot.HasRows()) {
    layoutRoot.Measure(kLayoutFullLevel);
    layoutRoot.DistributeWidth(layoutRoot.minWidth);
    layoutWidth = layoutRoot.minWidth;
    layoutHeight = layoutRoot.minHeight;
    layoutRoot.Arrange(this, 0, 0, layoutWidth, layoutHeight);
  }
  // With scale 2, a descriptor width of 200 points gives 400 pixels; a layout needing 450 wins,
  // and nMinWidth below becomes 225 points.
  int width = std::max(static_cast<int>(data->nWidth * s), layoutWidth);
  int height = std::max(layoutHeight + GetControlHeight(), static_cast<int>(data->nHeight * s));
  SetWindowSize(width, height);
  OnInitDialog();
  bInitialised = true;
  // Once more now that the page's controls exist.
  OnLayout(0, 0, width, height);
  OnUpdateControls();
  nMinWidth = std::max(data->nWidth, Round(layoutWidth / s));
  nMinHeight = std::max(data->nHeight, Round(layoutHeight / s));
}

LPropertySheet::LPropertySheet() {
  hTabView = NewPropertyTabView(this);
  CreateNativeWindow(1, 1, kWindowStyleTitled | kWindowStyleClosable, false, nullptr);
}

LPropertySheet::~LPropertySheet() {
  if (hView && !bDestroying) Destroy();
  if (hTabView) ReleaseView(hTabView, true);
  hTabView = nullptr;
}

// The page is built without a container, since the tab view takes its view afterwards. A page
// whose view could not be made gets no tab.
void LPropertySheet::AddPage(LPropertyPage* page, const LDialogGenData* data, const char* label) {
  if (!page || !data || !hTabView) return;
  page->CreateInSheet(this, nullptr, data);
  if (!page->hView) return;
  // GetPage finds the page object through this link.
  SetViewLWindow(page->hView, page);
  nLargestWidth = std::max(nLargestWidth, data->nWidth);
  nLargestHeight = std::max(nLargestHeight, data->nHeight);
  AddTabViewPage(hTabView, page->hView, label ? label : data->szTitle);
}

bool LPropertySheet::Run(LNativeView parentView, const char* title, int initialPage) {
  CopyStringBounded(szTitle, title ? title : "", sizeof(szTitle));
  int count = GetPageCount();
  // With three pages, 7 selects page 2 and -1 selects page 0.
  if (count > 0) SelectPage(std::clamp(initialPage, 0, count - 1));
  LWindow* parent = GetViewWindow(parentView);
  for (int i = 0; i < count; ++i)
    if (LPropertyPage* page = GetPage(i)) page->SetParentWindow(parent);
  return DoModal(parent, kPlacementCenterOnParent);
}

int LPropertySheet::GetPageCount() { return hTabView ? GetTabViewPageCount(hTabView) : 0; }

// Gives null when the view is linked to no window object or to one that is not a property page, so
// callers test the result.
LPropertyPage* LPropertySheet::GetPage(int index) {
  return dynamic_cast<LPropertyPage*>(GetViewLWindow(GetTabViewPageAt(hTabView, index)));
}

LPropertyPage* LPropertySheet::GetSelectedPage() {
  return hTabView ? GetPage(GetTabViewSelectedIndex(hTabView)) : nullptr;
}

void LPropertySheet::SelectPage(int index) {
  if (hTabView) ShowTabViewPage(hTabView, index);
}

bool LPropertySheet::CanChangePage() { return hWindow && !bDestroying; }

void LPropertySheet::OnPageWillChange(int from, int to) {
  if (LPropertyPage* page = GetPage(from)) {
    // The page is told while it is still visible, and hidden only afterwards.
    page->OnKillActive();
    page->Show(false);
  }
  if (LPropertyPage* page = GetPage(to)) page->Show(true);
}

void LPropertySheet::OnPageChanged(int to) {
  LPropertyPage* page = GetPage(to);
  if (!page) return;
  page->OnPageSelected();
  page->bVisited = true;
  page->OnUpdateControls();
  FitToPage(page);
}

void LPropertySheet::FitToPage(LPropertyPage* page) {
  if (!page || !hView) return;
  double s = GetBackingScaleFactor();
  int tabsWidth = 0;
  // Each label's width is cut to whole units and widened by 24 before scaling: 50.7 at scale 2
  // counts as 2 * (50 + 24) = 148 pixels.
  for (int i = 0, count = GetPageCount(); i < count; ++i)
    tabsWidth += static_cast<int>(s * (static_cast<int>(MeasureTabViewLabel(hTabView, i)) + 24));
  // The sheet takes the size of its largest page, so that it keeps one size
  // whichever tab is chosen; the page shown is laid out in it.
  int pageMinWidth = page->nMinWidth, pageMinHeight = page->nMinHeight;
  for (int i = 0, count = GetPageCount(); i < count; ++i) {
    if (LPropertyPage* other = GetPage(i)) {
      pageMinWidth = std::max(pageMinWidth, other->nMinWidth);
      pageMinHeight = std::max(pageMinHeight, other->nMinHeight);
    }
  }
  int contentWidth = std::max(static_cast<int>(s * pageMinWidth), tabsWidth);
  int pageHeight = static_cast<int>(s * pageMinHeight);
  int gap = Round(0.94 * fCharHeightPixels);
  int margin = Round(2 * fCharWidthPixels);
  int tabHeight = pageHeight + 4 * gap;
  int bezel = static_cast<int>(s * 14);
  // The frame reaches half a bezel beyond the content on both sides. With scale 2, content 600 and
  // margin 28, it starts at 14 and is 628 wide, leaving 14 at the right of a sheet 656 wide.
  SetControlFrame(hTabView, margin - bezel / 2, gap / 2, contentWidth + bezel, tabHeight);
  int width = contentWidth + 2 * margin;
  int height = tabHeight + 2 * gap + Round(1.23 * fCharHeightPixels);
  PlaceStandardButtons(0, 0, width, height);
  ResizeWindow(width, height, false);
  // Comes last because it reads the page's visible size, which follows from the tab view's new
  // frame.
  RelayoutEmbeddedPage(page);
}

void LPropertySheet::OnInitDialog() {
  if (hWindow) SetNativeWindowStyleMask(hWindow, GetNativeWindowStyleMask(hWindow) & ~kWindowStyleClosable);
  SetTitle(szTitle);
  AddSubview(hView, hTabView);
  CreateOkCancelHelpButtons();
  // A page chosen by Run is already selected, so selecting it again might report no change; the
  // sheet is fitted directly instead, now that the buttons exist.
  if (GetTabViewSelectedIndex(hTabView) < 0)
    SelectPage(0);
  else
    FitToPage(GetSelectedPage());
}

void LPropertySheet::OnWindowReady() {
  for (int i = 0, count = GetPageCount(); i < count; ++i)
    if (LPropertyPage* page = GetPage(i)) page->OnWindowReady();
}

void LPropertySheet::OnDestroy() {
  // Each page leaves the tab view as it goes.
  std::vector<LPropertyPage*> pages;
  // The pages are collected first, because the tab indexes shift as pages leave.
  for (int i = 0, count = GetPageCount(); i < count; ++i) pages.push_back(GetPage(i));
  for (LPropertyPage* page : pages) DestroyEmbeddedPage(page);
  // The tab view stays with the sheet, not with the native window.
  RemoveViewFromSuperview(hTabView);
}

// Stops at the first visited page that refuses and brings it to the front. Pages before it have
// then already had their OnOK called and get it again on the next attempt, so a page's OnOK must
// bear repeating.
bool LPropertySheet::OnOK() {
  for (int i = 0, count = GetPageCount(); i < count; ++i) {
    LNativeView view = GetTabViewPageAt(hTabView, i);
    LPropertyPage* page = GetPage(i);
    if (!view || !page) return false;
    if (page->bVisited && !page->OnOK()) {
      SelectPage(i);
      return false;
    }
  }
  return true;
}

void LPropertySheet::OnUpdateControls() {
  if (LPropertyPage* page = GetSelectedPage()) page->OnUpdateControls();
}

void LPropertySheet::OnHelp() {
  if (LPropertyPage* page = GetSelectedPage()) page->OnHelp();
}

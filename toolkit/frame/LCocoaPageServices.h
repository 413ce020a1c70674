// What the portable page classes (property sheets, wizards, the explorer
// bar) ask of the native side: tab views that hold embedded pages, the plain
// views of embedded pages, the header view of a wizard page and progress
// bars. Every operation takes the opaque handles of LNativeHandles.h, so this
// header compiles without Qt. Sizes are in points unless a comment says
// pixels. Main thread only.
#pragma once
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;
class LPropertySheet;
class LWizard;
class LWizardPage;

// Tab views (LPropertyTabViewImpl with tabs, LWizardTabViewImpl without).
// The property sheet hears of every change of the selected tab and may
// refuse it (LPropertySheet::CanChangePage).
LNativeView NewPropertyTabView(LPropertySheet* sheet);
LNativeView NewWizardTabView(LWizard* wizard);
// Adds a tab holding the page view; the label is shown only by tab views
// with tabs.
void AddTabViewPage(LNativeView tabView, LNativeView pageView, const char* label);
int GetTabViewPageCount(LNativeView tabView);
// The view of tab i; null when there is none.
LNativeView GetTabViewPageAt(LNativeView tabView, int index);
// -1 when nothing is selected.
int GetTabViewSelectedIndex(LNativeView tabView);
// Shows tab i without asking the sheet.
void ShowTabViewPage(LNativeView tabView, int index);
// The width of the tab's label in the tab view's font (0 without a tab).
double MeasureTabViewLabel(LNativeView tabView, int index);
// Takes a view that is no window's content view out of its superview and
// deletes it with its subviews, now or on a later turn of the event loop
// (when it may be handling an event).
void ReleaseView(LNativeView view, bool now);
// Takes the view out of its superview (it is not deleted).
void RemoveViewFromSuperview(LNativeView view);

// A plain view of the size for an embedded window, inside the container
// (or none yet), that names the window as its LWindow.
LNativeView NewEmbeddedView(LNativeView container, LWindow* window, double width, double height);
// Puts the view into the container (a tab page or a wizard page view).
void PutViewInContainer(LNativeView container, LNativeView view, double x, double y);
// The window manager passes its character cell to the embedded window too.
void AddEmbeddedWindowToManager(LMacWindowManager* manager, LWindow* window);
void RemoveEmbeddedWindowFromManager(LMacWindowManager* manager, LWindow* window);

// The view of a wizard page: its title (bold) and subtitle (small) above the
// page's own view.
LNativeView NewWizardPageView(LWizardPage* page, const char* title, const char* subtitle);
// Places the title and subtitle (points) as wide as the page view.
void PlaceWizardPageHeader(LNativeView pageView, double titleX, double titleY, double subtitleX, double subtitleY,
                           double height);

// The wizard page of tab i of a wizard's tab view; null when none.
LWizardPage* GetWizardTabViewPage(LNativeView tabView, int index);

// Scrolling embedded windows: a scrolling container with the id among the
// parent window's controls, whose document is a paint view that names the
// page as its LWindow; the document view is returned.
LNativeView NewScrollingPageView(LWindow* parent, int id, LWindow* page);
// The scrolling container of a document view; null for other views.
LNativeView GetScrollingContainer(LNativeView view);
// What shows of an embedded view: the visible part of a scrolling document,
// else the view's own size.
void GetEmbeddedViewVisibleSize(LNativeView view, double* width, double* height);
void SetScrollingDocumentSize(LNativeView view, double width, double height);
// The top of the visible part of the document, and scrolling it there.
double GetScrollingOriginY(LNativeView view);
void ScrollDocumentToY(LNativeView view, double y);
// The tool tip of a view (empty: none).
void SetViewToolTip(LNativeView view, const char* text);

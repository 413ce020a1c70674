// Wizards: pages under a header, the Back, Next, Finish, Cancel and Help row,
// the skip and applicable rules, and the pages that run a task while shown.
#include "toolkit/frame/LWizard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolkit/LMessageBox.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LCocoaPageServices.h"

namespace {

int Round(double value) { return RoundPixels(value); }

// The wizard's measures in pixels.
struct WizardMeasures {
  int gap, margin, button, header;
  // Every measure follows the window's character size, so the layout grows with the font.
  // Characters 32 pixels high and 16 wide give a gap of about 30, a margin of 32, a button height
  // of about 39 and a header of about 100.
  explicit WizardMeasures(const LWindow* w)
      : gap(Round(0.94 * w->fCharHeightPixels)),
        margin(Round(2 * w->fCharWidthPixels)),
        button(Round(1.23 * w->fCharHeightPixels)),
        header(Round(3.13 * w->fCharHeightPixels)) {}
};

void EnableControlOf(LWindow* window, int id, bool enable) { EnableView(FindControlById(window->hView, id), enable); }

// A control that can't be found counts as disabled.
bool IsControlEnabled(LWindow* window, int id) {
  LNativeView control = FindControlById(window->hView, id);
  return control && IsViewEnabled(control);
}

}  // namespace

// Pages.

LWizardPage::LWizardPage() = default;

LWizardPage::~LWizardPage() {
  delete pGenData;
  // The page's own view lies inside the page view: it goes first.
  DestroyEmbeddedPage(this);
  if (hPageView) ReleaseView(hPageView, true);
  hPageView = nullptr;
}

LWizardPageSize LWizardPage::GetPageSize() {
  LWizardPageSize size;
  GetClientSize(&size.nWidth, &size.nHeight);
  return size;
}

// Posts the command instead of cancelling on the spot, so the page isn't torn down beneath its own
// caller. The command takes the same way as a click on Cancel, through the wizard's OnCommand,
// where OnCancel may still refuse.
void LWizardPage::Close() {
  if (pWizard && pWizard->hWindow && !pWizard->bDestroying) pWizard->PostCommand(kCmdCancel);
}

void LWizardPage::OnHelp() {
  // The help index opens through the product services, which come with the
  // application; the window's default does the same.
  LWindow::OnHelp();
}

// True while the wizard's window can take button changes.
static bool WizardLive(LWizard* wizard) { return wizard && wizard->hWindow && !wizard->bDestroying; }

// The page's flags decide here, not the buttons as they stand: ShowNextButton and its like leave
// the flags alone.
void LWizardPage::PressNextOrFinish() {
  if (!WizardLive(pWizard)) return;
  if (bShowNext)
    pWizard->GoNext();
  else if (bShowFinish)
    pWizard->Finish();
}

// EnableNext and EnableBack each switch the other button on, so the last call wins:
// EnableNext(false) followed by EnableBack(false) leaves Next enabled. ResetButtons is the way to
// have both disabled.
void LWizardPage::EnableNext(bool enabled) {
  if (!WizardLive(pWizard)) return;
  EnableControlOf(pWizard, kCmdWizardBack, true);
  EnableControlOf(pWizard, kCmdOK, enabled);
}

void LWizardPage::EnableBack(bool enabled) {
  if (!WizardLive(pWizard)) return;
  EnableControlOf(pWizard, kCmdWizardBack, enabled);
  EnableControlOf(pWizard, kCmdOK, true);
}

// The change lasts until the next page change, when ApplyPageButtons sets Back, Next and Finish
// from the new page's flags.
static void ShowWizardButton(LWizard* wizard, int id, bool shown) {
  if (!WizardLive(wizard)) return;
  wizard->ShowControl(id, shown);
  wizard->LayoutButtons(0, 0, wizard->nWindowWidth, wizard->nWindowHeight);
}

void LWizardPage::ShowNextButton(bool shown) { ShowWizardButton(pWizard, kCmdOK, shown); }

void LWizardPage::ShowFinishButton(bool shown) { ShowWizardButton(pWizard, kCmdWizardFinish, shown); }

// ApplyPageButtons and ResetButtons leave Cancel alone, so a Cancel hidden here stays hidden on
// the following pages until it is shown again.
void LWizardPage::ShowCancelButton(bool shown) { ShowWizardButton(pWizard, kCmdCancel, shown); }

void LWizardPage::ShowFinishOnly() {
  if (!WizardLive(pWizard)) return;
  pWizard->ShowControl(kCmdWizardFinish, true);
  EnableControlOf(pWizard, kCmdWizardFinish, true);
  pWizard->ShowControl(kCmdWizardBack, false);
  pWizard->ShowControl(kCmdOK, false);
  pWizard->LayoutButtons(0, 0, pWizard->nWindowWidth, pWizard->nWindowHeight);
}

// Cancel and Help keep their state, so the user can still leave while the page holds the others
// back. EnableNext or EnableBack opens Back and Next again; Finish needs ShowFinishOnly or a new
// page selection.
void LWizardPage::ResetButtons() {
  if (!WizardLive(pWizard)) return;
  const struct {
    int id;
    bool shown;
  } buttons[] = {{kCmdWizardBack, bShowBack}, {kCmdOK, bShowNext}, {kCmdWizardFinish, bShowFinish}};
  for (const auto& button : buttons) {
    pWizard->ShowControl(button.id, button.shown);
    if (button.shown) EnableControlOf(pWizard, button.id, false);
  }
  pWizard->LayoutButtons(0, 0, pWizard->nWindowWidth, pWizard->nWindowHeight);
}

void LWizardPage::SetGenData(const LDialogGenData* data) {
  delete pGenData;
  pGenData = data ? new LDialogGenData(*data) : nullptr;
}

// Runs at each selection but builds just once: an existing hView ends it, so a page keeps its
// controls and their contents when the user goes Back and Next. AddPage must have come first, as
// it sets pWizard and hPageView.
void LWizardPage::CreatePageWindow() {
  if (hView || !pWizard) return;
  if (pGenData)
    CreateFromGenData(pWizard, hPageView, pGenData);
  else
    CreateWithSize(nWidth, nHeight);
}

void LWizardPage::CreateWithSize(int width, int height) {
  if (hView || !pWizard) return;
  CreateEmbeddedPage(this, pWizard, hPageView, width, height);
  if (!hView) return;
  // The controls must exist before OnLayout places them and OnUpdateControls sets their state.
  // bInitialised is set in between, and AdvanceIfRequested honours a skip request only with it
  // set.
  OnInitDialog();
  bInitialised = true;
  OnLayout(0, 0, width, height);
  OnUpdateControls();
}

// The wizard.

LWizard::LWizard() {
  hTabView = NewWizardTabView(this);
  // The size of 1 by 1 is provisional; Run sets the real one once the largest page is known. The
  // tab view already exists at this point because AddPage needs it before Run.
  CreateNativeWindow(1, 1, kWindowStyleTitled | kWindowStyleClosable, false, nullptr);
}

// The loop runs from the last page down, so a page view leaving the tab view can't shift the
// indices still to be visited. The pages themselves are not deleted here.
LWizard::~LWizard() {
  if (hView && !bDestroying) Destroy();
  // The pages own their page views: they leave the tab view before it goes.
  for (int i = GetPageCount() - 1; i >= 0; --i)
    if (LWizardPage* page = GetPage(i)) RemoveViewFromSuperview(page->hPageView);
  if (hTabView) ReleaseView(hTabView, true);
  hTabView = nullptr;
}

void LWizard::AddPage(LWizardPage* page, const char* title, const char* subtitle, int width, int height,
                      bool showHelp) {
  if (!page || !hTabView) return;
  double s = GetBackingScaleFactor();
  page->pWizard = this;
  // One unit is 2 points, so a width of 200 at a backing scale of 2 gives 2 * 200 * 2 = 800
  // pixels.
  page->nWidth = static_cast<int>(2 * width * s);
  page->nHeight = static_cast<int>(2 * height * s);
  page->hPageView = NewWizardPageView(page, title, subtitle);
  // Overwrites what the page set for itself earlier, so a page that wants other Back or Next flags
  // must set them after AddPage. OnInitDialog sets them once more for the first and last page.
  page->bShowBack = true;
  page->bShowNext = true;
  page->bShowHelp = showHelp;
  AddTabViewPage(hTabView, page->hPageView, "");
  nLargestWidth = std::max(nLargestWidth, page->nWidth);
  nLargestHeight = std::max(nLargestHeight, page->nHeight);
}

void LWizard::AddPageFromTemplate(LWizardPage* page, const LDialogGenData* data, const char* title,
                                  const char* subtitle, bool showHelp) {
  if (!page || !data) return;
  // AddPage counts in units of 2 points; the descriptor in points.
  AddPage(page, title, subtitle, 0, 0, showHelp);
  page->SetGenData(data);
  double s = GetBackingScaleFactor();
  // Replaces the zero size passed to AddPage: 300 points at a scale of 2 become 600 pixels. The
  // largest size has to be taken again for that reason.
  page->nWidth = static_cast<int>(data->nWidth * s);
  page->nHeight = static_cast<int>(data->nHeight * s);
  nLargestWidth = std::max(nLargestWidth, page->nWidth);
  nLargestHeight = std::max(nLargestHeight, page->nHeight);
}

bool LWizard::Run(LNativeView parentView, const char* title) {
  CopyStringBounded(szTitle, title ? title : "", sizeof(szTitle));
  WizardMeasures m(this);
  nWindowWidth = nLargestWidth + 2 * m.margin;
  // The six gaps lie above the tab view, inside it, two between it and the button line, one
  // between line and buttons, and one below them. With a page height of 400, header 100, gap 30
  // and button 39 the height is 719: the tab view spans 30 to 560, the line is at 620 and the
  // buttons span 650 to 689. OnInitDialog and LayoutButtons count on this sum.
  nWindowHeight = nLargestHeight + m.header + 6 * m.gap + m.button;
  ResizeWindow(nWindowWidth, nWindowHeight, false);
  return DoModal(GetViewWindow(parentView), kPlacementCenterOnParent);
}

int LWizard::GetPageCount() { return hTabView ? GetTabViewPageCount(hTabView) : 0; }

LWizardPage* LWizard::GetPage(int index) { return GetWizardTabViewPage(hTabView, index); }

int LWizard::GetCurrentIndex() { return hTabView ? GetTabViewSelectedIndex(hTabView) : -1; }

// Without a tab view the index is -1, so callers check the result for null.
LWizardPage* LWizard::GetCurrentPage() { return GetPage(GetCurrentIndex()); }

// Enabling follows showing, which clears whatever the previous page did through EnableNext,
// EnableBack or ResetButtons. SelectPage calls this before OnPageSelected, so the new page can
// still change its buttons there.
void LWizard::ApplyPageButtons(LWizardPage* page) {
  const struct {
    int id;
    bool shown;
  } buttons[] = {{kCmdWizardBack, page->bShowBack}, {kCmdOK, page->bShowNext}, {kCmdWizardFinish, page->bShowFinish}};
  for (const auto& button : buttons) {
    ShowControl(button.id, button.shown);
    EnableControlOf(this, button.id, button.shown);
  }
  ShowControl(kCmdHelp, page->bShowHelp);
}

void LWizard::InitWizardPage(LWizardPage* page) {
  page->CreatePageWindow();
  if (!page->hView) return;
  double s = GetBackingScaleFactor();
  WizardMeasures m(this);
  // Converts pixels to whole points, dropping the fraction: 25 pixels at a scale of 2 become 12
  // points.
  auto points = [s](int pixels) { return static_cast<double>(static_cast<int>(pixels / s)); };
  PlaceWizardPageHeader(page->hPageView, points(Round(2.5 * fCharWidthPixels)), points(Round(0.5 * fCharHeightPixels)),
                        points(Round(5 * fCharWidthPixels)), points(Round(1.67 * fCharHeightPixels)),
                        points(Round(1.17 * fCharHeightPixels)));
  // The content starts 16 points below the header's measure: a header of 100 pixels at a scale of
  // 2 puts it at 50 + 16 = 66 points.
  PutViewInContainer(page->hPageView, page->hView, 0, points(m.header) + 16);
}

// Doesn't run the leaving steps of the current page: GoNext and GoBack call LeaveCurrentPage
// first, and another caller must do so too, or a running task's session stays open. Selecting the
// current page again repeats all steps but the hiding.
bool LWizard::SelectPage(int index) {
  LWizardPage* page = GetPage(index);
  // Refuses before OnInitDialog has finished and after OnDestroy, leaving the current page as it
  // is.
  if (!bInitialised || !page) return false;
  if (LWizardPage* current = GetCurrentPage(); current && current != page) {
    SetViewVisible(current->hPageView, false);
    current->bShown = false;
  }
  ApplyPageButtons(page);
  InitWizardPage(page);
  ShowTabViewPage(hTabView, index);
  SetViewVisible(page->hPageView, true);
  // The page's paint controls draw only while their window counts as shown.
  page->bShown = true;

  page->OnPageSelected();
  // Follows OnPageSelected, where a progress page clears its stop flag and sets the timer that
  // starts its task.
  if (page->HasTaskToEnd()) page->BeginTaskSession();
  page->OnUpdateControls();
  // Catches a page that disabled Back in OnPageSelected or OnUpdateControls: on a page with Finish
  // a dead Back button is hidden altogether.
  if (page->bShowFinish && !IsControlEnabled(this, kCmdWizardBack)) ShowControl(kCmdWizardBack, false);
  RelayoutEmbeddedPage(page);
  Show(true);
  // May go on to a further page through GoNext and so reenter SelectPage. True therefore means
  // that the page was selected, not that it is still the current one.
  AdvanceIfRequested();
  return true;
}

void LWizard::AdvanceIfRequested() {
  LWizardPage* page = GetCurrentPage();
  if (!page) return;
  bool skip = page->bSkipRequested && page->bInitialised;
  // Cleared before GoNext, so one request skips once and coming back to the page doesn't skip it
  // again. A request on a page not yet initialised is dropped. GoNext still validates, so OnOK can
  // keep the page in place.
  page->bSkipRequested = false;
  if (skip) GoNext();
}

bool LWizard::LeaveCurrentPage(bool validate) {
  LWizardPage* page = GetCurrentPage();
  if (!page) return false;
  if (validate) {
    // Giving up the first responder makes a field being edited finish its entry before OnOK reads
    // it; a field that refuses keeps the page.
    if (hWindow && !SetNativeWindowFirstResponder(hWindow, nullptr)) return false;
    if (!page->OnOK()) return false;
  }
  page->OnKillActive();
  // A progress page has already ended its session in OnKillActive, so EndModalSession is reached
  // twice and must bear that.
  if (page->HasTaskToEnd()) page->EndTaskSession();
  return true;
}

// IsPageEnabled is asked after the current page's OnOK, so entries just accepted can decide which
// pages follow. With no enabled page left the wizard ends as with Finish.
void LWizard::GoNext() {
  if (!LeaveCurrentPage(true)) return;
  for (int i = GetCurrentIndex() + 1, count = GetPageCount(); i < count; ++i)
    if (LWizardPage* page = GetPage(i); page && page->IsPageEnabled()) {
      SelectPage(i);
      return;
    }
  EndDialog(kCmdOK);
}

void LWizard::Finish() {
  if (LeaveCurrentPage(true)) EndDialog(kCmdOK);
}

// Leaves without validation, so incomplete entries don't hold the user. With page 1 not enabled,
// Back from page 2 goes to page 0.
void LWizard::GoBack() {
  if (!LeaveCurrentPage(false)) return;
  for (int i = GetCurrentIndex() - 1; i >= 0; --i)
    if (LWizardPage* page = GetPage(i); page && page->IsPageEnabled()) {
      SelectPage(i);
      return;
    }
}

// Places the row from the right edge leftwards, whether or not a button is visible, so hiding one
// moves no other. In a window 1000 wide with margin 32, character width 16, scale 2 and short
// captions, Next starts at 968 - 192 = 776, Back at 776 - 20 - 192 = 564 and Cancel at 352.
void LWizard::LayoutButtons(int x, int y, int width, int height) {
  WizardMeasures m(this);
  int rowTop = y + height - m.button - m.gap;
  // The row and the line above it stay in sight should the content scroll.
  if (hWindow) SetNativeWindowButtonRowTop(hWindow, (rowTop - 2 * m.gap) / GetBackingScaleFactor());
  if (FindControlById(hView, kCmdHelp)) {
    MoveControl(kCmdHelp, x + m.margin, rowTop, m.button, m.button);
    // What Help takes on the left comes off the width as well, so the right edge stays one margin
    // inside the window with or without it.
    x += m.margin + m.button;
    width -= 2 * m.margin + m.button;
  } else {
    x += m.margin;
    width -= 2 * m.margin;
  }
  int wide = Round(12 * fCharWidthPixels);
  int between = Round(1.25 * fCharWidthPixels);
  // Next and Finish share one place and one width, the larger of the two, so the row doesn't jump
  // when one replaces the other.
  int nextWidth = std::max({GetButtonWidth(kCmdOK), GetButtonWidth(kCmdWizardFinish), wide});
  int nextLeft = x + width - nextWidth;
  MoveControl(kCmdOK, nextLeft, rowTop, nextWidth, m.button);
  MoveControl(kCmdWizardFinish, nextLeft, rowTop, nextWidth, m.button);
  int backWidth = std::max(GetButtonWidth(kCmdWizardBack), wide);
  int backLeft = nextLeft - between - backWidth;
  MoveControl(kCmdWizardBack, backLeft, rowTop, backWidth, m.button);
  int cancelWidth = std::max(GetButtonWidth(kCmdCancel), static_cast<int>(96 * GetBackingScaleFactor()));
  MoveControl(kCmdCancel, backLeft - between - cancelWidth, rowTop, cancelWidth, m.button);
}

void LWizard::OnInitDialog() {
  int count = GetPageCount();
  // The last page is set before the first, and the first only when there are several: a single
  // page ends up with Finish alone, without Back and Next.
  if (LWizardPage* last = GetPage(count - 1)) {
    last->bShowBack = count > 1;
    last->bShowNext = false;
    last->bShowFinish = true;
  }
  if (LWizardPage* first = GetPage(0); first && count > 1) {
    first->bShowBack = false;
    first->bShowNext = true;
    first->bShowFinish = false;
  }
  SetTitle(szTitle);
  WizardMeasures m(this);
  CreatePushButton(kCmdOK, "Next");
  SetDefaultButton(kCmdOK);
  CreatePushButton(kCmdCancel, "Cancel");
  SetCancelButton(kCmdCancel);
  CreateButtonNoText(kCmdHelp);
  CreatePushButton(kCmdWizardBack, "Back");
  EnableControlOf(this, kCmdWizardBack, false);
  CreatePushButton(kCmdWizardFinish, "Finish");
  SetDefaultButton(kCmdWizardFinish);
  // A wizard narrower than its button row would put Cancel over Help: the
  // window is widened to hold the row with a gap after Help.
  int wide = Round(12 * fCharWidthPixels), between = Round(1.25 * fCharWidthPixels);
  // Must match the widths in LayoutButtons. The three margins are the left one, the one after Help
  // and the right one. With margin 32, button 39, spacing 20 and three buttons of 192 the row
  // needs 96 + 39 + 40 + 576 = 751 pixels.
  int row = 3 * m.margin + m.button + 2 * between +
            std::max({GetButtonWidth(kCmdOK), GetButtonWidth(kCmdWizardFinish), wide}) +
            std::max(GetButtonWidth(kCmdWizardBack), wide) +
            std::max(GetButtonWidth(kCmdCancel), static_cast<int>(96 * GetBackingScaleFactor()));
  if (row > nWindowWidth) {
    nWindowWidth = row;
    ResizeWindow(nWindowWidth, nWindowHeight, false);
  }
  AddSubview(hView, hTabView);
  int tabHeight = m.header + nLargestHeight + m.gap;
  SetControlFrame(hTabView, m.margin, m.gap, nLargestWidth, tabHeight);
  int lineHeight = std::max(1, Round(0.11 * fCharHeightPixels));
  CreateSeparator(kIdWizardHeaderLine);
  MoveControl(kIdWizardHeaderLine, 0, m.header + m.gap, nWindowWidth, lineHeight);
  CreateSeparator(kIdWizardButtonLine);
  MoveControl(kIdWizardButtonLine, 0, tabHeight + 3 * m.gap, nWindowWidth, lineHeight);
  LayoutButtons(0, 0, nWindowWidth, nWindowHeight);
  // Set last, as SelectPage refuses pages until the buttons and the tab view are in place.
  bInitialised = true;
}

// Page 0 is selected without asking IsPageEnabled; a first page to be passed over has to request
// the skip.
void LWizard::OnWindowReady() { SelectPage(0); }

void LWizard::OnDestroy() {
  for (int i = 0, count = GetPageCount(); i < count; ++i)
    if (LWizardPage* page = GetPage(i); page && page->hView) DestroyEmbeddedPage(page);
  bInitialised = false;
  // The tab view and the page views stay with the wizard and its pages.
  RemoveViewFromSuperview(hTabView);
}

// The page is asked first and can keep the wizard open; its task session ends only once it agrees.
// OnKillActive is not called on this way out.
bool LWizard::OnCancel() {
  LWizardPage* page = GetCurrentPage();
  if (!page) return true;
  if (!page->OnCancel()) return false;
  if (page->HasTaskToEnd()) page->EndTaskSession();
  return true;
}

void LWizard::OnUpdateControls() {
  if (LWizardPage* page = GetCurrentPage()) page->OnUpdateControls();
}

void LWizard::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdWizardBack:
      GoBack();
      break;
    case kCmdWizardFinish:
      Finish();
      break;
    // Handled here because 'ok  ' means Next in a wizard: it closes the dialog only after the last
    // enabled page.
    case kCmdOK:
      GoNext();
      break;
    default:
      LDialog::OnCommand(command, extraDetail);
      return;
  }
  // The command may have ended the dialog, in which case there are no controls left to update.
  if (IsLive() && IsVisible()) OnUpdateControls();
}

void LWizard::OnHelp() {
  if (LWizardPage* page = GetCurrentPage()) page->OnHelp();
}

// Pages that run a task.

LProgressWizardPage::LProgressWizardPage(int statusLine1, int statusLine2, int statusLine3, int progressBar)
    : LModalTaskContext(nullptr) {
  pWindow = this;
  if (statusLine1 != -1) nStatusLine1 = statusLine1;
  if (statusLine2 != -1) nStatusLine2 = statusLine2;
  nStatusLine3 = statusLine3;
  if (progressBar != -1) nProgressBar = progressBar;
}

void LProgressWizardPage::OnInitDialog() {
  SetControlText(nStatusLine1, "");
  SetControlText(nStatusLine2, "");
  // Without a third line the control with the default id is still emptied, so no text from the
  // page's descriptor shows there.
  SetControlText(nStatusLine3 != -1 ? nStatusLine3 : kIdProgressWizardLine3Default, "");
  EnableControlOf(this, nStatusLine1, false);
  EnableControlOf(this, nStatusLine2, false);
  if (nStatusLine3 != -1) EnableControlOf(this, nStatusLine3, false);
}

// A timer left running could start the task on a page whose window is gone.
void LProgressWizardPage::OnDestroy() { KillAllTimers(); }

bool LProgressWizardPage::OnCancel() {
  stop = true;
  return true;
}

void LProgressWizardPage::OnPageSelected() {
  if (!hView || !IsViewInSuperview(hView)) return;
  // Leaving or cancelling set the flag; without the reset a page selected again would start its
  // task already stopped.
  stop = false;
  // Starting the task by timer lets SelectPage finish first, with the session open and the page
  // laid out. Each selection starts the task anew, also one reached by Back.
  SetTimer(kProgressWizardTimer, 0);
}

void LProgressWizardPage::OnKillActive() {
  stop = true;
  EndModalSession();
}

void LProgressWizardPage::BeginTaskSession() { BeginModalSession(); }

void LProgressWizardPage::EndTaskSession() { EndModalSession(); }

void LProgressWizardPage::ReportError(const char* text) { ShowErrorMessage(text); }

void LProgressWizardPage::SetStatusText(const char* text, int line) {
  int id = line == 0 ? nStatusLine1 : line == 1 ? nStatusLine2 : line == 2 ? nStatusLine3 : -1;
  if (id == -1) return;
  SetControlText(id, text ? text : "");
  EnableControlOf(this, id, true);
}

void LProgressWizardPage::SetProgress(double fraction) { SetProgressValue(nProgressBar, fraction); }

void LProgressWizardPage::StartIndeterminateProgress() { LWindow::StartIndeterminateProgress(nProgressBar); }

void LProgressWizardPage::StopIndeterminateProgress() { LWindow::StopIndeterminateProgress(nProgressBar); }

// A derived page with timers of its own must pass this id on, or its task never starts.
void LProgressWizardPage::OnTimer(int id) {
  if (id == kProgressWizardTimer) RunTask();
}

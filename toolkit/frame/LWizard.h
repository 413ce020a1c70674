// Wizards: a modal dialog that shows one page at a time under a header with
// the page's title and subtitle, with Help, Cancel, Back, Next and Finish in
// a row at the bottom. Pages may be passed over (not applicable, or asking
// to be skipped), refuse to be left, or run a task while they are shown
// (LProgressWizardPage).
#pragma once
#include "foundation/LTaskContext.h"
#include "toolkit/LModalTaskContext.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/frame/LPropertySheet.h"

class LWizard;

// Command ids of the wizard's buttons (Next is 'ok  ', Cancel 'not!', Help
// 'ahlp').
constexpr int kCmdWizardBack = 0x4261636B;    // 'Back'
constexpr int kCmdWizardFinish = 0x66696E21;  // 'fin!'
// The separator lines under the header and above the buttons.
constexpr int kIdWizardHeaderLine = 76;
constexpr int kIdWizardButtonLine = 77;

// The size of a wizard page in pixels.
struct LWizardPageSize {
  int nUnused = 0;
  int nWidth = 0;
  int nHeight = 0;
};

class LWizardPage : public LPropertyPage {
 public:
  LWizardPage();
  ~LWizardPage() override;

  // The page takes part in Next and Back.
  virtual bool IsPageEnabled() { return true; }
  // The client size of the page's view.
  virtual LWizardPageSize GetPageSize();
  // The page runs a task while it is shown (the wizard opens a modal
  // session for it).
  virtual bool HasTaskToEnd() { return false; }
  // The modal session of a page that runs a task; nothing for other pages.
  virtual void BeginTaskSession() {}
  virtual void EndTaskSession() {}

  // A wizard page has no sheet to end.
  void EndDialog(int) override {}
  // Posts 'not!' to the wizard.
  void Close() override;
  // The help index.
  void OnHelp() override;

  // Next when the page shows Next, else Finish when it shows Finish.
  void PressNextOrFinish();
  // Enables Back and sets Next.
  void EnableNext(bool enabled);
  // Sets Back and enables Next.
  void EnableBack(bool enabled);
  // Show or hide the button and lay the row out again (the page's flags stay).
  void ShowNextButton(bool shown);
  void ShowFinishButton(bool shown);
  void ShowCancelButton(bool shown);
  // Finish shown and enabled, Back and Next hidden.
  void ShowFinishOnly();
  // Back, Next and Finish shown as the flags say, every shown one disabled.
  void ResetButtons();
  // Keeps a copy of the descriptor the page is built from.
  void SetGenData(const LDialogGenData* data);
  // Builds the page's window: from the descriptor, else at its size.
  void CreatePageWindow();
  void CreateWithSize(int width, int height);

  LWizard* pWizard = nullptr;       // the owning wizard, set by AddPage
  bool bSkipRequested = false;      // pass over the page as soon as it is selected
  LNativeView hPageView = nullptr;  // header and content view of the page, owned
  bool bShowBack = false;
  bool bShowNext = true;
  bool bShowFinish = false;
  bool bShowHelp = false;
  int nWidth = 0;  // page size in pixels
  int nHeight = 0;
  LDialogGenData* pGenData = nullptr;  // copy of the page's descriptor, owned; or none
};

class LWizard : public LDialog {
 public:
  LWizard();
  ~LWizard() override;

  // A page of the size (units of 2 points) with its header texts.
  void AddPage(LWizardPage* page, const char* title, const char* subtitle, int width, int height, bool showHelp);
  // A page built from the descriptor, of the descriptor's size.
  void AddPageFromTemplate(LWizardPage* page, const LDialogGenData* data, const char* title, const char* subtitle,
                           bool showHelp);
  // Sizes the window to the largest page and runs it over the window of the
  // parent view, centred; true when it ended with 'ok  '.
  bool Run(LNativeView parentView, const char* title);
  void GoNext();
  void GoBack();
  void Finish();
  // Places the button row in the rectangle (pixels).
  void LayoutButtons(int x, int y, int width, int height);
  // Next at once when the selected page asked to be skipped.
  void AdvanceIfRequested();

  // Pages and selection (the tab view's order).
  int GetPageCount();
  LWizardPage* GetPage(int index);
  LWizardPage* GetCurrentPage();
  int GetCurrentIndex();
  // Changes to the page with the page change steps; false when refused.
  bool SelectPage(int index);

  void OnInitDialog() override;
  void OnWindowReady() override;
  void OnDestroy() override;
  bool OnCancel() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;

  int nWindowHeight = 0;  // client size in pixels, set by Run
  int nWindowWidth = 0;
  LNativeView hTabView = nullptr;  // the tabless page holder, owned
  char szTitle[kShortTextSize] = {};
  int nLargestWidth = 0;  // the largest page size in pixels
  int nLargestHeight = 0;
  bool bInitialised = false;  // OnInitDialog has run: pages may change

 private:
  // Shows, enables and hides the buttons as the page's flags say.
  void ApplyPageButtons(LWizardPage* page);
  // Lays the page's view out under its header, building its window first.
  void InitWizardPage(LWizardPage* page);
  // Next and Finish's first steps: false when the page stays.
  bool LeaveCurrentPage(bool validate);
};

// A wizard page that runs a task while it is shown, and is itself the task's
// context: the task reports status lines, progress and errors into the
// page's controls, and its waits run the wizard's modal session.
class LProgressWizardPage : public LWizardPage, public LModalTaskContext, public LTimerOwner {
 public:
  // Control ids; -1 picks the default for lines 1 and 2 and the progress
  // bar, and means "no third line" for line 3.
  LProgressWizardPage(int statusLine1, int statusLine2, int statusLine3, int progressBar);

  void OnInitDialog() override;
  void OnDestroy() override;
  bool OnCancel() override;
  void OnPageSelected() override;
  void OnKillActive() override;
  bool HasTaskToEnd() override { return true; }
  void BeginTaskSession() override;
  void EndTaskSession() override;
  // The task: derived pages supply it.
  virtual void RunTask() {}

  void ReportError(const char* text) override;
  void SetStatusText(const char* text, int line) override;
  void SetProgress(double fraction) override;
  void BeginIndeterminate() override { StartIndeterminateProgress(); }
  void EndIndeterminate() override { StopIndeterminateProgress(); }
  void StartIndeterminateProgress();
  void StopIndeterminateProgress();
  void OnTimer(int id) override;

  int nStatusLine1 = 13602;  // control ids
  int nStatusLine2 = 13603;
  int nStatusLine3 = -1;  // -1: the page has no third line
  int nProgressBar = 13605;
};

constexpr int kProgressWizardTimer = 100;
constexpr int kIdProgressWizardLine3Default = 13604;

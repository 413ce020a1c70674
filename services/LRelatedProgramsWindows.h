// The windows of the related programs: the offer page of the wizards, the
// "Optional Extras" dialog of the offer at a closing, the page that
// installs the chosen programs (also the whole "-installrelated" run), and
// the progress window that installs a program when it is missing and then
// runs it.
//
// Not here: the table and the count of programs to offer
// (LRelatedPrograms), downloading and unpacking (LInstallOnDemand).
#pragma once

#include "foundation/LTaskContext.h"
#include "services/LInstallOnDemand.h"
#include "toolkit/LNativeHandles.h"
#include "toolkit/LProgressDialog.h"
#include "toolkit/frame/LWizard.h"
#include "toolkit/views/LGuiFont.h"

// Control ids of the offer page and dialog; row k (from 0) of the shown
// rows adds k to the row ids.
constexpr int kIdRelatedIntro = 101;
constexpr int kIdRelatedSelectAll = 103;
constexpr int kIdRelatedAskLater = 123;
constexpr int kIdRelatedNoThanks = 124;
constexpr int kIdRelatedSeparator = 125;
constexpr int kIdRelatedCheck = 310;
constexpr int kIdRelatedTitle = 330;
constexpr int kIdRelatedDescription = 340;
constexpr int kIdRelatedBy = 390;

// The offer page "Optional Programs and Extras".
class LRelatedProgramsPage : public LWizardPage {
 public:
  void OnInitDialog() override;
  void OnPageSelected() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;
  bool OnCancel() override;

  bool bOffer = false;  // the installer's page: Cancel skips the offer
  int nMaxRows = 4;
  bool bSkipped = false;  // the user skipped the offer
  int nShown = 0;         // rows shown
  LGuiFont titleFont;     // the system font, 2 larger, bold
};

// The dialog "Optional Extras for Pursewell".
class LRelatedProgramsDialog : public LDialog {
 public:
  void OnInitDialog() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;
  bool OnCancel() override;
  // Runs the dialog without a parent; true when it ended with OK.
  bool Run();

  bool bDeclined = false;  // No Thanks was pressed
  int nMaxRows = 4;
  int nShown = 0;      // rows shown
  LGuiFont titleFont;  // the system font, 2 larger, bold
};

// The page "Installing Related Programs": installs every program of the
// install mask, then finishes the wizard.
class LRelatedInstallPage : public LProgressWizardPage {
 public:
  LRelatedInstallPage() : LProgressWizardPage(13602, 13603, -1, 13605) {}
  void RunTask() override;

  bool bOpenedWebSite = false;  // a program's page was opened in this run
};

// The page that follows the offer page in the related tools wizard and
// installs the chosen programs; its layout callback.
void RelatedInstallPageLayout(LWindow* w, int x, int y, bool withButtons);

// "https://" + the product host (web path with '+') or the company host +
// "/" + the path without '+'; false (and "") when that host is off.
bool MakeRelatedProgramPageURL(char out[kShortTextSize], const char* webPath);
// The wizard of "-installrelated" and of the dialog: installs the mask's
// programs over the view (none: without a parent).
void RunRelatedProgramsInstallWizard(LNativeView parentView);
// The "-installrelated" run.
void RunRelatedProgramsInstaller();
// The main window's "Install Related Tools...": the offer page, then the
// install page, when there is something to offer.
void RunRelatedToolsWizard(LNativeView parentView);
// Runs the "Optional Extras for Pursewell" dialog without a parent.
void RunRelatedProgramsOfferDialog();

// Installs the request's program when it is missing, then runs it.
class LRunProductProgress : public LProgressDialog {
 public:
  LRunProductProgress(const char* title, const LProductRunRequest& request)
      : LProgressDialog(title), request(request) {}
  LTaskResult RunTask() override;

  const LProductRunRequest& request;
};

// Runs the installed program with the request's arguments (an argument vector,
// no shell), waiting for it to exit when the request says so. kTaskFailed when
// the program is not found, else kTaskDone, kTaskStopped or kTaskFailed.
LTaskResult RunRelatedProgram(LTaskContext& task, const LProductRunRequest& request);

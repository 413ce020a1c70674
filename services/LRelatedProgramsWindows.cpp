// The windows of the related programs (see LRelatedProgramsWindows.h).
#include "services/LRelatedProgramsWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/LPreferences.h"
#include "foundation/LSharedSettings.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformProcess.h"
#include "foundation/LProcess.h"
#include "services/LProductNames.h"
#include "services/LRelatedPrograms.h"
#include "services/LServiceEndpoints.h"
#include "toolkit/LKey.h"
#include "toolkit/LLayout.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr const char* kIntroText =
    "These options are not required for Pursewell to function. They are optional extras that may "
    "complement Pursewell and provide additional functionality.\n\nSelect the tools you would like to use:";
constexpr const char* kByText = "by QXV Software";
constexpr const char* kOfferTitle = "Optional Programs and Extras";
constexpr const char* kFailureHeading = "Component Download Failure";
// A row's title: the label font, bold and about two points larger.
constexpr float kTitleFontFactor = 1.15f;

// Controls are made at an empty place and then put at their rectangle in
// pixels (MoveControl), so the backing scale is counted once.
void AddTextAt(LWindow* w, int id, const char* text, int x, int y, int width, int height) {
  w->AddStaticText(id, text, nullptr, 0, 0, 1, 1);
  w->MoveControl(id, x, y, width, height);
}

void AddCheckAt(LWindow* w, int id, const char* text, int x, int y, int width, int height) {
  w->AddCheckBox(id, text, 0, 0, 1, 1);
  w->MoveControl(id, x, y, width, height);
}

// The value decides whether OfferRelatedPrograms asks again. A negative count makes it return at
// once, so "-1" ends the offers for good. "0" starts the count over: the next closings store 1, 2
// and 3, and the fourth, which finds 3, may show the dialog again.
void StoreRelatedRuns(const char* value) { SetSharedSetting("Settings", "RelatedRuns", value); }

// Whether the page offers the row: not installed, and for a row that needs
// administrator rights, only to an administrator.
bool IsRowInstalled(const LRelatedProgram& row) { return IsProductInstalled(row.szAppName); }

// Places a row's title with its font and "by QXV Software" on the same
// baseline, the title's box starting at the edge (fromTop) or ending there;
// the bottom of the title's box.
int PlaceTitleAndBy(LWindow* w, int k, const LGuiFont& font, const char* title, int x, int edge, bool fromTop, int gap,
                    int right) {
  const int titleId = kIdRelatedTitle + k, byId = kIdRelatedBy + k;
  w->AddStaticText(titleId, title, nullptr, 0, 0, 1, 1);
  // The font must be set before anything is measured, because the title's height, width and
  // baseline all come from the metrics of its control.
  SetViewFont(FindControlById(w->hView, titleId), &font);
  int ascender = 0, descender = 0;
  w->GetControlFontMetrics(titleId, &ascender, &descender);
  const int titleHeight = std::max(ascender + descender, 1);
  const int titleWidth = w->MeasureTextWidth(titleId, title) + LayoutRound(0.5 * w->fCharWidthPixels);
  const int bottom = fromTop ? edge + titleHeight : edge;
  w->MoveControl(titleId, x, bottom - titleHeight, titleWidth, titleHeight);
  // Both labels share this line although their fonts differ in size. With bottom 100 and a title
  // descender of 4 the baseline is 96; a smaller label with an ascender of 10 then starts at 86.
  const int baseline = bottom - descender;
  w->AddStaticText(byId, kByText, nullptr, 0, 0, 1, 1);
  int byAscender = 0, byDescender = 0;
  w->GetControlFontMetrics(byId, &byAscender, &byDescender);
  const int byX = x + titleWidth + gap;
  // A long title can leave no room before the right edge; the width then stays at 1 instead of
  // turning zero or negative.
  w->MoveControl(byId, byX, baseline - byAscender, std::max(right - byX, 1), byAscender + byDescender);
  return bottom;
}

// Counts the checked rows among the shown ones.
int CountChecked(LWindow* w, int shown) {
  int checked = 0;
  for (int k = 0; k < shown; ++k)
    if (w->GetCheck(kIdRelatedCheck + k)) ++checked;
  return checked;
}

void SetAllRelatedChecks(LWindow* w, int shown) {
  // The box's own state is read and copied to the rows, so the caller must run this after the
  // click has changed it. OnUpdateControls follows in both callers to bring the buttons into line.
  const bool state = w->GetCheck(kIdRelatedSelectAll);
  for (int k = 0; k < shown; ++k) w->SetCheck(kIdRelatedCheck + k, state ? 1 : 0);
}

// Sets the mask bit and the chosen flag of every checked shown row (up to
// the most shown); true when any was chosen.
bool ChooseCheckedRows(LWindow* w, int most) {
  LRelatedProgram* rows = GetRelatedProgramsTable();
  const int count = GetRelatedProgramCount();
  // Starts from the mask as it stands and only adds bits, so rows chosen earlier stay chosen. A
  // caller that wants a fresh choice clears the mask first, as RunRelatedToolsWizard does.
  uint32_t mask = GetRelatedInstallMask();
  bool any = false;
  // i walks the table while k counts only the shown rows, since the check boxes are numbered by
  // place on the page. If row 0 is installed and rows 1 and 2 are shown, box 0 belongs to row 1
  // and sets bit 1 of the mask. The shift stays within 32 bits because the count is capped at
  // kMaxRelatedRows.
  for (int i = 0, k = 0; i < count && k < most; ++i) {
    if (!(rows[i].flags & kRelatedShown)) continue;
    if (w->GetCheck(kIdRelatedCheck + k)) {
      mask |= 1u << i;
      rows[i].flags |= kRelatedChosen;
      any = true;
    }
    // Advances for an unchecked row too; otherwise the later boxes would be matched to the wrong
    // rows.
    ++k;
  }
  SetRelatedInstallMask(mask);
  return any;
}

}  // namespace

// ---- The offer page ----

void LRelatedProgramsPage::OnInitDialog() {
  const double s = GetBackingScaleFactor();
  // Positions here are in points and become pixels only through px: at a scale of 2, px(44) is 88.
  auto px = [s](double points) { return LayoutRound(points * s); };
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  // Text widths are what remains between the left edge and a right margin of 14 points: p - 58 for
  // text starting at 44, p - 86 for text starting at 72.
  const double p = width / s;  // the client width in points
  AddTextAt(this, kIdRelatedIntro, kIntroText, px(44), 0, px(p - 58), px(60));
  titleFont.InitFromControl(FindControlById(hView, kIdRelatedIntro), nullptr, kFontOn, kFontKeep, kFontKeep,
                            kTitleFontFactor, kFontKeep);
  // The text can only be measured once its control exists with its font, so it is first placed
  // with a provisional height. Up to 74 points of text leave the rows where they are; at scale 1 a
  // height of 90 gives a shift of 90 + 6 - 80 = 16.
  const int introHeight = MeasureTextHeightInControlFont(kIdRelatedIntro, kIntroText, px(p - 58));
  MoveControl(kIdRelatedIntro, px(44), 0, px(p - 58), introHeight);
  // A larger font pushes the rows down rather than over the text.
  const int shift = std::max(0, introHeight + px(6) - px(80));
  AddCheckAt(this, kIdRelatedSelectAll, "Select all", px(44), px(80) + shift, px(p - 58), px(16));

  LRelatedProgram* rows = GetRelatedProgramsTable();
  const int count = GetRelatedProgramCount();
  const bool admin = IsUserAdmin();
  nShown = 0;
  for (int i = 0; i < count; ++i) {
    LRelatedProgram& row = rows[i];
    // Cleared for every row, before any is skipped, so that a mark left by an earlier offer cannot
    // upset the box numbering in ChooseCheckedRows. Bits 0 to 5 are kept.
    row.flags &= static_cast<uint8_t>(~(kRelatedShown | kRelatedChosen));
    if (nShown >= nMaxRows || IsRowInstalled(row) || (row.needsAdmin && !admin)) continue;
    const int k = nShown++;
    // Rows are 74 points apart: for k = 2 the box is at 262, the title ends at 270 and the
    // description starts at 274, all plus the shift.
    const int top = px(114 + 74 * k) + shift;
    AddCheckAt(this, kIdRelatedCheck + k, "", px(44), top, px(20), px(16));
    // The title is placed by its bottom edge, so a larger font grows upwards and the 4 points
    // above the description remain.
    PlaceTitleAndBy(this, k, titleFont, row.szTitle, px(72), px(122 + 74 * k) + shift, false,
                    LayoutRound(1.25 * fCharWidthPixels), px(p - 14));
    AddTextAt(this, kIdRelatedDescription + k, row.szDescription, px(72), px(126 + 74 * k) + shift, px(p - 86), px(40));
    MoveControl(kIdRelatedDescription + k, px(72), px(126 + 74 * k) + shift, px(p - 86),
                MeasureTextHeightInControlFont(kIdRelatedDescription + k, row.szDescription, px(p - 86)));
    row.flags |= kRelatedShown;
  }
  // With a single row, "Select all" would only repeat that row's own box.
  if (nShown == 1) ShowControl(kIdRelatedSelectAll, false);
}

// In an offer the wizard's Cancel button serves as the skip button, and OnCancel gives it that
// meaning. The buttons are laid out again because the new label may need a different width.
void LRelatedProgramsPage::OnPageSelected() {
  bSkipped = false;
  if (!bOffer || !pWizard) return;
  ShowNextButton(true);
  EnableBack(false);
  if (pWizard->IsLive() && pWizard->IsVisible()) {
    pWizard->SetButtonText(kCmdCancel, nShown == 1 ? "Skip" : "Skip All");
    pWizard->LayoutButtons(0, 0, pWizard->nWindowWidth, pWizard->nWindowHeight);
  }
}

void LRelatedProgramsPage::OnUpdateControls() {
  const int checked = CountChecked(this, nShown);
  // Without the test for shown rows an empty page would tick "Select all", as 0 checked equals 0
  // shown.
  SetCheck(kIdRelatedSelectAll, nShown > 0 && checked == nShown ? 1 : 0);
  // Next needs at least one checked row; going on with none is left to the skip button.
  if (pWizard && pWizard->IsLive()) EnableNext(checked > 0);
}

void LRelatedProgramsPage::OnCommand(int command, int extraDetail) {
  if (command == kIdRelatedSelectAll) {
    SetAllRelatedChecks(this, nShown);
    OnUpdateControls();
    return;
  }
  // A row's box goes through the base class first; then "Select all" and Next are brought up to
  // date with the new set of checked rows.
  LWizardPage::OnCommand(command, extraDetail);
  if (command >= kIdRelatedCheck && command < kIdRelatedCheck + nMaxRows) OnUpdateControls();
}

// Runs for a skip as well as for a real choice. After a skip the boxes are already clear, so no
// row is added to the mask, and the stored "0" lets the offer return later.
bool LRelatedProgramsPage::OnOK() {
  StoreRelatedRuns(bSkipped ? "0" : "-1");
  ChooseCheckedRows(this, nMaxRows);
  return true;
}

// Turns a cancel of the offer into a skip: the boxes are cleared, the skip is noted for OnOK and
// the wizard moves on, while the false result keeps the cancel itself from going through. Escape
// is refused without skipping. The flag must be set before GoNext, since OnOK reads it to pick the
// stored value.
bool LRelatedProgramsPage::OnCancel() {
  if (!bOffer) return true;
  if (IsKeyDown(KeyCodeValue(kKeyCodeEscape))) return false;
  SetCheck(kIdRelatedSelectAll, 0);
  for (int k = 0; k < nShown; ++k) SetCheck(kIdRelatedCheck + k, 0);
  bSkipped = true;
  if (pWizard && pWizard->IsLive() && pWizard->IsVisible()) pWizard->GoNext();
  return false;
}

// ---- The dialog ----

void LRelatedProgramsDialog::OnInitDialog() {
  const double s = GetBackingScaleFactor();
  auto px = [s](double points) { return LayoutRound(points * s); };
  // Line heights and gaps follow the dialog's font, while columns and button places are fixed in
  // points.
  const int r = LayoutRound(1.23 * fCharHeightPixels);
  const int small = LayoutRound(0.59 * fCharHeightPixels), step = LayoutRound(1.25 * fCharWidthPixels);
  const int introTop = LayoutRound(0.94 * fCharHeightPixels);
  AddTextAt(this, kIdRelatedIntro, kIntroText, px(20), introTop, px(650), 4 * r);
  titleFont.InitFromControl(FindControlById(hView, kIdRelatedIntro), nullptr, kFontOn, kFontKeep, kFontKeep,
                            kTitleFontFactor, kFontKeep);
  const int introHeight = std::max(4 * r, MeasureTextHeightInControlFont(kIdRelatedIntro, kIntroText, px(650)));
  MoveControl(kIdRelatedIntro, px(20), introTop, px(650), introHeight);
  // "Select all" keeps a minimum distance from the top of the text and moves further down only
  // when the text is taller than that.
  const int selectTop = introTop + std::max(px(64) + r, introHeight + small);
  AddCheckAt(this, kIdRelatedSelectAll, "Select all", px(20), selectTop, px(650), r);

  LRelatedProgram* rows = GetRelatedProgramsTable();
  const int count = GetRelatedProgramCount();
  // Counted ahead of the layout because the gap above the first row depends on it. With r = 20 and
  // small = 10 the gap is 5 for a single candidate, whose "Select all" is hidden below, and 40
  // otherwise.
  int notInstalled = 0;
  for (int i = 0; i < count; ++i)
    if (!IsRowInstalled(rows[i])) ++notInstalled;
  int y = selectTop + r + (notInstalled == 1 ? small / 2 : 2 * small + r);
  nShown = 0;
  for (int i = 0; i < count; ++i) {
    LRelatedProgram& row = rows[i];
    row.flags &= static_cast<uint8_t>(~(kRelatedShown | kRelatedChosen));
    if (nShown >= nMaxRows || IsRowInstalled(row)) continue;
    const int k = nShown++;
    AddCheckAt(this, kIdRelatedCheck + k, "", px(20), y + px(12), r, r);
    const int titleX = px(20) + r + 2 * step;
    // Here the title is placed by its top edge, and the returned bottom decides where the
    // description begins.
    const int titleBottom = PlaceTitleAndBy(this, k, titleFont, row.szTitle, titleX, y, true, step, px(670));
    AddTextAt(this, kIdRelatedDescription + k, row.szDescription, titleX, titleBottom + small / 2, px(670) - titleX,
              2 * r);
    row.flags |= kRelatedShown;
    y += px(80);
  }
  if (nShown == 1) ShowControl(kIdRelatedSelectAll, false);

  AddSeparator(kIdRelatedSeparator, 0, 0, 1);
  // y now lies below the last row, so the separator, the buttons and the window's height all
  // follow the number of rows shown.
  MoveControl(kIdRelatedSeparator, 0, y, px(690), px(2));
  const int buttonTop = y + px(14);
  const int buttonHeight = std::max(r, px(28));
  // Places and widths are in points within the 690 of the window: OK ends at 566 + 104 = 670,
  // which leaves the same margin of 20 as on the left.
  const struct {
    int id;
    const char* text;
    int x, width;
  } buttons[] = {{kIdRelatedAskLater, "Ask Me Later", 20, 112},
                 {kIdRelatedNoThanks, "No Thanks", 454, 104},
                 {kCmdOK, "OK", 566, 104}};
  for (const auto& b : buttons) {
    AddPushButton(b.id, b.text, 0, 0, 1, 1);
    MoveControl(b.id, px(b.x), buttonTop, px(b.width), buttonHeight);
  }
  SetDefaultButton(kCmdOK);
  // Every box starts clear, so OK starts disabled; OnUpdateControls enables it with the first
  // checked row.
  EnableControl(kCmdOK, false);
  SetWindowSize(px(690), buttonTop + buttonHeight + px(12));
  CenterOnScreen();
  SetTitle("Optional Extras for Pursewell");
}

void LRelatedProgramsDialog::OnUpdateControls() {
  const int checked = CountChecked(this, nShown);
  SetCheck(kIdRelatedSelectAll, nShown > 0 && checked == nShown ? 1 : 0);
  // Declining and accepting exclude each other: once a row is checked only OK can be used, and
  // clearing the last one brings the other two buttons back.
  EnableControl(kIdRelatedAskLater, checked == 0);
  EnableControl(kIdRelatedNoThanks, checked == 0);
  EnableControl(kCmdOK, checked > 0);
}

void LRelatedProgramsDialog::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kIdRelatedNoThanks:
      // Set before the cancel command is sent, because OnCancel would otherwise replace the "-1"
      // with "0".
      bDeclined = true;
      StoreRelatedRuns("-1");
      SendCommand(kCmdCancel);
      return;
    case kIdRelatedAskLater:
      SendCommand(kCmdCancel);
      return;
    case kIdRelatedSelectAll:
      SetAllRelatedChecks(this, nShown);
      OnUpdateControls();
      return;
    default:
      LDialog::OnCommand(command, extraDetail);
  }
}

bool LRelatedProgramsDialog::OnCancel() {
  // "Ask Me Later" and any other cancel arrive here without the flag and start the count again.
  if (!bDeclined) StoreRelatedRuns("0");
  return true;
}

bool LRelatedProgramsDialog::OnOK() {
  StoreRelatedRuns("-1");
  // The choice must reach the install mask first, since that mask is all the wizard's page goes
  // by. With nothing chosen no wizard opens.
  if (ChooseCheckedRows(this, nMaxRows)) RunRelatedProgramsInstallWizard(hView);
  return true;
}

// The size given is only a start; OnInitDialog sets the real one once the rows are laid out.
bool LRelatedProgramsDialog::Run() { return DoModalWithSize(nullptr, 200, 200); }

// ---- Installing ----

void RelatedInstallPageLayout(LWindow* w, int x, int y, bool) {
  const char* texts[] = {"Progress1", "Progress2", "Progress3"};
  // The lines get ids 13602 to 13604 at y + 30, y + 56 and y + 82; the bar follows as 13605 at y +
  // 108.
  for (int i = 0; i < 3; ++i) w->AddStaticText(13602 + i, texts[i], nullptr, x + 34, y + 30 + 26 * i, 540, 21);
  w->AddProgressBar(13605, x + 34, y + 108, 540);
}

// Installs the rows of the mask one after another, with the page itself as the task. The user is
// asked about a failure only once, and that answer holds for later failures too. After "Try Again"
// a row gets at most one more attempt; a row given up leads to its web page, but only the first
// time.
void LRelatedInstallPage::RunTask() {
  ResetButtons();
  LRelatedProgram* rows = GetRelatedProgramsTable();
  const int count = GetRelatedProgramCount();
  const uint32_t mask = GetRelatedInstallMask();
  bool installed = false, asked = false, tryAgain = false, retryAllowed = true, stop = false;
  for (int i = 0; i < count && !stop; ++i) {
    if (!(mask & (1u << i))) continue;
    const LRelatedProgram& row = rows[i];
    LProductRunRequest request;
    request.product = row.szAppName;
    request.installedBy = "rp";
    for (;;) {
      const LTaskResult result = InstallProductOnDemand(*this, request);
      if (result == kTaskDone) {
        installed = true;
        break;
      }
      // Any result other than done or failed, such as a stop, ends the whole run rather than just
      // this row.
      if (result != kTaskFailed) {
        stop = true;
        break;
      }
      char text[1024];
      SNPrintf(text, sizeof text,
               "Automatic download of the install-on-demand component \"%s\" failed.\r\nThis might be caused by "
               "your firewall being set to block automatic connections.",
               row.szTitle);
      if (!asked) {
        asked = true;
        tryAgain = AskTwoButtonsFirst(hView, text, kFailureHeading, "Try Again", "Skip");
      }
      if (tryAgain && retryAllowed) {
        retryAllowed = false;
        continue;
      }
      if (!bOpenedWebSite) {
        LString message(text);
        message.Append("\n\nThe website will now be opened where you can download it manually.");
        LMessageBox box(hView, message.c_str(), kFailureHeading);
        CopyStringBounded(box.button1, "Open Website", sizeof box.button1);
        box.Show();
        char url[kShortTextSize];
        if (MakeRelatedProgramPageURL(url, row.szWebPath)) OpenURL(url);
        // Set even when no address could be made, so the message does not appear again for further
        // rows.
        bOpenedWebSite = true;
      }
      retryAllowed = true;
      break;
    }
  }
  if (installed) Wait(1500);
  // Reached after success, failure and stop alike, so the page moves on by itself and the user is
  // not left on it.
  EnableNext(true);
  PressNextOrFinish();
}

bool MakeRelatedProgramPageURL(char out[kShortTextSize], const char* webPath) {
  const bool product = webPath[0] == '+';
  char host[kShortTextSize];
  out[0] = '\0';
  if (!GetServiceHost(product ? kServiceProductWeb : kServiceCompanyWeb, host)) return false;
  if (SNPrintfCount(out, kShortTextSize, "https://%s/%s", host, product ? webPath + 1 : webPath) >=
      static_cast<int>(kShortTextSize)) {
    out[0] = '\0';
    return false;
  }
  return true;
}

namespace {

// Adds the install page from its descriptor.
void AddRelatedInstallPage(LWizard& wizard, LRelatedInstallPage& page) {
  LDialogGenData data;
  data.Init("", 608, 144, RelatedInstallPageLayout, false);
  wizard.AddPageFromTemplate(&page, &data, "Installing Related Programs",
                             "Please wait while setup installs the selected related programs on your computer.", false);
}

}  // namespace

// The install mask must be set before the call; nothing is chosen here, and an empty mask makes
// the page finish at once.
void RunRelatedProgramsInstallWizard(LNativeView parentView) {
  LWizard wizard;
  LRelatedInstallPage page;
  AddRelatedInstallPage(wizard, page);
  wizard.Run(parentView, kOfferTitle);
}

void RunRelatedProgramsInstaller() { RunRelatedProgramsInstallWizard(nullptr); }

void RunRelatedToolsWizard(LNativeView parentView) {
  const int offered = CountRelatedProgramsToOffer();
  if (offered == 0) return;
  // Forgets choices from an earlier run, which the install page would otherwise carry out again.
  // If the offer is skipped the mask stays 0 and nothing is installed.
  SetRelatedInstallMask(0);
  LWizard wizard;
  LRelatedProgramsPage offer;
  LRelatedInstallPage install;
  // The count stops at 4, so fewer than four means three rows or less, which fit the lower page.
  wizard.AddPage(&offer, kOfferTitle, "Optional useful programs and utilities", 325, offered < 4 ? 176 : 202, false);
  AddRelatedInstallPage(wizard, install);
  wizard.Run(parentView, kOfferTitle);
}

void RunRelatedProgramsOfferDialog() {
  LRelatedProgramsDialog dialog;
  dialog.Run();
}

// ---- Running a program ----

LTaskResult LRunProductProgress::RunTask() {
  char tree[kShortTextSize];
  // Only a program that is not there yet is installed, and a failed or stopped installation ends
  // the task before anything is started. RunRelatedProgram looks the tree up again, so it also
  // finds one installed just now.
  if (!FindInstalledProduct(tree, GetProductAppName(request.product))) {
    const LTaskResult result = InstallProductOnDemand(*this, request);
    if (result != kTaskDone) return result;
  }
  RunRelatedProgram(*this, request);
  return kTaskDone;
}

LTaskResult RunRelatedProgram(LTaskContext& task, const LProductRunRequest& request) {
  const char* appName = GetProductAppName(request.product);
  char tree[kShortTextSize], program[kShortTextSize];
  if (!FindInstalledProduct(tree, appName)) return kTaskFailed;
  // Written to the started program's own preferences, not this one's, and before the start so that
  // it is in place when the program runs.
  WriteProfileStringForApp(kPreferenceCurrentUser, appName, "Settings", "RelatedProgramsInstalled", "1");
  GetFirstExecutableInBundle(program, tree);
  if (!*program) {
    task.ReportErrorF("%s doesn't exist", tree);
    return kTaskFailed;
  }
  // By convention the first argument is the program's path, and the list must end with a null
  // pointer. The entries are borrowed from program and request, which must both outlive the spawn.
  std::vector<const char*> argv{program};
  for (uint64_t i = 0; i < request.arguments.Count(); ++i) argv.push_back(request.arguments[i]);
  argv.push_back(nullptr);
  const int pid = PlatformSpawn(program, argv.data(), false, kSpawnNullInput, kSpawnInherit);
  if (pid < 0) {
    task.ReportErrorF("%s could not be started.", appName);
    return kTaskFailed;
  }
  if (!request.wait) {
    // A child that has exited stays in the process table until its parent collects it, so one
    // nobody waits for is handed to the background.
    PlatformReapInBackground(pid);
    return kTaskDone;
  }
  task.SetStatusTextF(0, "Waiting for %s", appName);
  task.SetStatusTextF(1, "%s will resume when %s has exited.", "Pursewell", appName);
  int exitCode = -1;
  // The caller gets the result of the wait; the exit code is received here but not passed on.
  return WaitForChildExit(&task, pid, &exitCode);
}

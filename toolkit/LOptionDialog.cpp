// The option dialog: its controls, their placement (also given to the
// layout table so that it survives resizing) and the way an option ends it.
#include "toolkit/LOptionDialog.h"

#include <algorithm>

#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCommandLinkButton.h"
#include "toolkit/cocoa/LMacWindowServices.h"

namespace {

// Asks a question whose answers are command links and hands back the id of the one chosen. Run
// starts the modal loop; OnInitDialog creates the controls, measures them and derives the window
// size from them, then records the same arrangement in layoutRoot, which OnLayout applies when the
// size changes. Order matters there: option sizes fix the common width, and only that width gives
// the text heights. OnCommand turns a control id back into an option, stores result and ends the
// dialog.
int Round(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

// Null texts become empty strings, so later tests such as *extraText can read them. The texts and
// the option array are kept by pointer and must outlive the dialog. Counting stops at the first id
// that is not positive: ids 5, 7, 0 give two options.
LOptionDialog::LOptionDialog(LNativeView parent, const char* titleText, const char* messageText, const char* extra,
                             const LOptionDialogOption* optionRows, int defaultId, int flagBits)
    : parentView(parent),
      title(titleText ? titleText : ""),
      message(messageText ? messageText : ""),
      extraText(extra ? extra : ""),
      options(optionRows),
      defaultOption(defaultId),
      flags(flagBits) {
  while (options && options[optionCount].id > 0) ++optionCount;
}

LOptionDialog::~LOptionDialog() {
  if (hView && IsLive()) Destroy();
}

// Unless both width and height are positive, the window starts at 200 by 200 and OnInitDialog
// resizes it to its contents. result starts at -1, so an end through OK without an option also
// answers -1.
int LOptionDialog::Run() {
  if (!cancellable) cancelButton = false;
  bool ok =
      width > 0 && height > 0 ? DoModalWithCharSize(parentView, width, height) : DoModalWithSize(parentView, 200, 200);
  return ok ? result : -1;
}

void LOptionDialog::OnInitDialog() {
  if (!cancellable) cancelButton = false;
  double W = fCharWidthPixels, H = fCharHeightPixels, s = GetBackingScaleFactor();
  // Distances follow the control font: with W = 7 and H = 16 the margin is 14, the gap 9 (from
  // 9.44) and the top 15 (from 15.04).
  int margin = Round(2 * W), gap = Round(0.59 * H), top = Round(0.94 * H);
  SetTitle(title);
  LNativeView messageView = CreateStaticText(kIdOptionMessage, message);
  // The larger font must be set before the message is measured below, because its height is taken
  // in the control's own font.
  titleFont.InitFromControl(messageView, nullptr, kFontOn, kFontKeep, kFontKeep, 1.3f, kFontKeep);
  SetViewFont(messageView, &titleFont);
  if (*extraText) CreateStaticText(kIdOptionExtraText, extraText);

  // The options and their measured sizes.
  struct Measured {
    int width = 0, height = 0;
  };
  // An entry stays 0 by 0 when no command link button stands behind the view; that option then
  // gets a row of no height.
  std::vector<Measured> sizes(static_cast<size_t>(optionCount));
  // The first option stays the default when defaultOption matches none of the ids.
  int defaultButton = kIdOptionFirst;
  for (int i = 0; i < optionCount; ++i) {
    LNativeView view = CreateCommandLinkButton(kIdOptionFirst + i, options[i].heading, options[i].note);
    if (LCommandLinkButton* link = GetCommandLinkButton(view))
      link->GetIdealSize(&sizes[static_cast<size_t>(i)].width, &sizes[static_cast<size_t>(i)].height);
    if (options[i].id == defaultOption) defaultButton = kIdOptionFirst + i;
  }

  // Widths.
  int base = Round(50 * W) + 2 * margin;
  int c = base;
  for (const Measured& m : sizes) c = std::max(c, m.width);
  int checkWidth = 0, d = 0;
  if (showCheckBox) {
    // Text is measured in points, so it is multiplied by the backing scale; the result is capped
    // at 300 pixels.
    checkWidth = std::min(RoundPixels(MeasureViewTextWidthPoints(nullptr, checkText) * s) + Round(2 * W), 300);
    d += checkWidth + Round(1.25 * W);
  }
  if (cancelButton) {
    CreateButton(kCmdCancel, flags ? "Close" : "Cancel");
    SetCancelButton(kCmdCancel);
    d += std::max(GetButtonWidth(kCmdCancel), static_cast<int>(96 * s)) + Round(1.25 * W);
  }
  // One width serves the message, the extra text and the options: the widest of the base, the
  // options and the button strip. With W = 7 the base is 378; an option of 420 and a strip of 250
  // give 420.
  int f = (c <= base && d <= base) ? base : std::min(std::max(c, d), 100000);

  // Vertical placement; the separator of the button strip lies in the
  // bottom margin, which is one line taller for it.
  int bottom = top + RoundPixels(H);
  int y = top;
  // Wrapping depends on the width, so the height can only be measured once f is known.
  int messageHeight = MeasureTextHeightInControlFont(kIdOptionMessage, message, f);
  MoveControl(kIdOptionMessage, margin, y, f, messageHeight);
  y += messageHeight + 2 * gap;
  int extraHeight = 0;
  if (*extraText) {
    extraHeight = MeasureTextHeightInControlFont(kIdOptionExtraText, extraText, f);
    MoveControl(kIdOptionExtraText, margin, y, f, extraHeight);
    y += extraHeight + 3 * gap;
  }
  for (int i = 0; i < optionCount; ++i) {
    if (i > 0) y += gap;
    MoveControl(kIdOptionFirst + i, margin, y, f, sizes[static_cast<size_t>(i)].height);
    y += sizes[static_cast<size_t>(i)].height;
  }
  if (showCheckBox || cancelButton) CreateSeparator(kIdButtonSeparator);
  // Created even when it is not shown, because OnOK and OnCancel read it without testing
  // showCheckBox; hidden, it holds the checkState it was given.
  CreateCheckBox(kIdOptionCheckBox, checkText);
  SetCheck(kIdOptionCheckBox, checkState ? 1 : 0);
  ShowControl(kIdOptionCheckBox, showCheckBox);

  int windowWidth = f + 2 * margin + 2 * Round(1.25 * W);
  // y is now the lower edge of the last option; the bottom margin and one control height make room
  // for the button strip.
  int windowHeight = y + bottom + GetControlHeight();
  ResizeWindow(windowWidth, windowHeight, false);
  CenterOnParent();
  PlaceStandardButtons(0, 0, windowWidth, windowHeight);
  SetDefaultButton(defaultButton);
  // The default option is a command link, not a push button: it takes the
  // focus, so that Return chooses it.
  FocusControl(defaultButton);
  // The close box follows flags in both directions, whatever style the window was created with.
  if (hWindow) {
    unsigned mask = GetNativeWindowStyleMask(hWindow);
    SetNativeWindowStyleMask(hWindow, flags ? (mask | kWindowStyleClosable) : (mask & ~kWindowStyleClosable));
  }

  // The same arrangement as a layout table, above the standard strip.
  auto* table = layoutRoot.AddMarginTable(this, margin, top, margin, bottom);
  table->AddControlRow(kIdOptionMessage, f, messageHeight, 100, 0);
  table->NewRow();
  table->AddHeightSpacer(2 * gap, 0);
  if (*extraText) {
    table->NewRow();
    // The cell is remembered because OnLayout must renew its minimum height; without an extra text
    // it stays null.
    extraTextCell = table->AddControl(kIdOptionExtraText, f, extraHeight, 100, 0);
    table->NewRow();
    table->AddHeightSpacer(3 * gap, 0);
  }
  table->NewRow();
  auto* column = table->AddColumnTable();
  for (int i = 0; i < optionCount; ++i) {
    if (i > 0) column->AddHeightSpacer(gap, 0);
    int h = sizes[static_cast<size_t>(i)].height;
    auto* cell = column->AddControl(kIdOptionFirst + i, Round(25 * W), h, 100, 25);
    // An option may grow to six text lines, but its limit is never below its measured height: with
    // H = 16 a height of 50 may reach 96, and one of 120 stays at 120.
    cell->maxHeight = std::max(h, Round(6 * H));
  }
  column->EndBuild();
  table->NewRow();
  table->AddHeightSpacer(0, 100);
  table->EndBuild();
  // Kept for OnLayout. The floor of 30 character widths also covers a box hidden now, whose
  // checkWidth is 0.
  checkBoxWidth = std::max(checkWidth, Round(30 * W));
}

bool LOptionDialog::OnOK() {
  checkState = GetCheck(kIdOptionCheckBox);
  return true;
}

// While cancelling is not allowed this answers false and leaves checkState as it was.
bool LOptionDialog::OnCancel() {
  if (!cancellable) return false;
  checkState = GetCheck(kIdOptionCheckBox);
  return true;
}

// Option i has control id 200 + i, so command 202 stores options[2].id. result is set before
// EndDialog, and other commands go to LDialog.
void LOptionDialog::OnCommand(int command, int extraDetail) {
  int index = command - kIdOptionFirst;
  if (index >= 0 && index < optionCount) {
    result = options[index].id;
    if (showCheckBox) checkState = GetCheck(kIdOptionCheckBox);
    EndDialog(kCmdOK);
    return;
  }
  LDialog::OnCommand(command, extraDetail);
  // The base class may have ended the dialog by now, so the box is read only while the window is
  // live.
  if (showCheckBox && IsLive()) checkState = GetCheck(kIdOptionCheckBox);
}

void LOptionDialog::OnLayout(int x, int y, int layoutWidth, int layoutHeight) {
  ShowControl(kIdOptionCheckBox, showCheckBox);
  int margin = Round(2 * fCharWidthPixels);
  // A narrower window wraps the extra text into more lines, so its minimum height is renewed
  // before Arrange uses it.
  if (extraTextCell)
    extraTextCell->minHeight = MeasureTextHeightInControlFont(kIdOptionExtraText, extraText, layoutWidth - 2 * margin);
  // The table has no rows until OnInitDialog has built it; a layout that comes earlier stops here.
  if (!layoutRoot.HasRows()) return;
  int strip = GetControlHeight();
  // The table gets the height above the button strip, held at 0 when the window is lower than the
  // strip.
  layoutRoot.Arrange(this, x, y, layoutWidth, std::max(0, layoutHeight - strip));
  PlaceStandardButtons(x, y, layoutWidth, layoutHeight);
  if (showCheckBox) {
    int rowHeight = Round(1.23 * fCharHeightPixels);
    // The box stands on the bottom margin: with H = 16 and a layout 300 high, its row is 20 high
    // and starts 265 below y.
    MoveControl(kIdOptionCheckBox, x + margin, y + layoutHeight - rowHeight - Round(0.94 * fCharHeightPixels),
                checkBoxWidth, rowHeight);
  }
}

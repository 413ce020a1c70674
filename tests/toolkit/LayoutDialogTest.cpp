// A dialog declared by a descriptor whose layout callback builds its layout
// table: the engine places the controls at the window's size, the window
// grows to hold a table larger than the descriptor, and a narrow window
// takes the compact arrangement. Also the measuring of control text and the
// cut of the fixed-buffer text getters. Screenshots at scale 1 and 2.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstring>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LLayout.h"
#include "toolkit/LWindow.h"

namespace pwtest {
namespace {

constexpr int kIdNameLabel = 201;
constexpr int kIdName = 202;
constexpr int kIdKindLabel = 203;
constexpr int kIdKind = 204;
constexpr int kIdHidden = 205;
constexpr int kIdNote = 206;

const char kNote[] =
    "The account is added to the sidebar. Its opening balance is the amount the first statement "
    "shows before any of the transactions you enter.";

int Round(double value) { return LayoutRound(value); }

// Name and kind in two columns (labels sized to their text, inputs
// stretching), a check box under the inputs and a wrapped note across both
// columns.
void AccountLayout(LWindow* w, int, int, bool withButtons) {
  auto* dialog = static_cast<LDialog*>(w);
  const float cw = w->fCharWidthPixels, ch = w->fCharHeightPixels;
  const int rowHeight = Round(1.23 * ch);
  w->CreateStaticText(kIdNameLabel, "Account name:");
  LInputFlags flags;
  w->CreateTextInput(kIdName, &flags);
  w->CreateStaticText(kIdKindLabel, "Kind:");
  w->CreateTextInput(kIdKind, &flags);
  w->CreateCheckBox(kIdHidden, "Hide the account in the sidebar");
  w->CreateStaticText(kIdNote, kNote);
  if (withButtons) w->CreateOkCancelHelpButtons();

  int labelWidth =
      std::max(w->MeasureTextWidth(kIdNameLabel, "Account name:"), w->MeasureTextWidth(kIdKindLabel, "Kind:"));
  int noteWidth = Round(44 * cw);
  auto* table = dialog->layoutRoot.AddMarginTable(w, Round(2 * cw), Round(0.94 * ch), Round(2 * cw), Round(0.94 * ch));
  table->NewRow();
  table->AddControl(kIdNameLabel, labelWidth, rowHeight, 0, 0, 0, 1);
  table->AddWidthSpacer(Round(cw), 0);
  table->AddControl(kIdName, Round(24 * cw), rowHeight, 100, 0);
  table->NewRow();
  table->AddControl(kIdKindLabel, labelWidth, rowHeight, 0, 0, 0, 1);
  table->AddCell(nullptr);
  // The column of the inputs stretches; the kind and the check box keep
  // their width at its left.
  table->AddControl(kIdKind, Round(16 * cw), rowHeight, 100, 0, 0, 1)->maxWidth = Round(16 * cw);
  table->NewRow();
  table->AddCell(nullptr);
  table->AddCell(nullptr);
  table->AddControl(kIdHidden, w->GetButtonWidth(kIdHidden), rowHeight, 100, 0, 0, 1)->maxWidth =
      w->GetButtonWidth(kIdHidden);
  table->AddSpacerRow();
  table->NewRow();
  auto* note = table->AddControl(kIdNote, noteWidth, w->GetStaticTextHeight(kIdNote, noteWidth), 100, 100, 0, 0);
  note->colSpan = 3;
  table->EndBuild();
}

struct ControlRect {
  int x = 0, y = 0, w = 0, h = 0;
};
ControlRect RectOf(LWindow* window, int id) {
  QWidget* control = Control(window, id);
  double s = Scale();
  if (!control) return {};
  return {Round(control->x() * s), Round(control->y() * s), Round(control->width() * s), Round(control->height() * s)};
}

Step WhenShown(LogDialog& dlg, std::function<void()> action) {
  return When([&dlg] { return dlg.hWindow && dlg.hWindow->isActiveWindow() && dlg.Count("ready (shown)") == 1; },
              std::move(action));
}

TEST(LayoutDialog, CallbackTableLaysTheDialogOut) {
  LogDialog dlg;
  LDialogGenData data;
  // Too small for its table on purpose: the window grows to hold it.
  data.Init("New Account", 200, 100, AccountLayout, true);
  int width = 0, height = 0;
  ControlRect name, kind, nameLabel, kindLabel, hidden, note, ok;
  std::string path;
  bool ok2 = RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); },
                          {WhenShown(dlg,
                                     [&] {
                                       TypeText(Control(&dlg, kIdName), "Household checking");
                                       Control(&dlg, kIdName)->setFocus();
                                     }),
                           Do([&] {
                             dlg.GetClientSize(&width, &height);
                             name = RectOf(&dlg, kIdName);
                             kind = RectOf(&dlg, kIdKind);
                             nameLabel = RectOf(&dlg, kIdNameLabel);
                             kindLabel = RectOf(&dlg, kIdKindLabel);
                             hidden = RectOf(&dlg, kIdHidden);
                             note = RectOf(&dlg, kIdNote);
                             ok = RectOf(&dlg, kCmdOK);
                             path = SaveScreenshot(&dlg, "layout-account-dialog");
                             Click(Control(&dlg, kCmdOK));
                           })});
  EXPECT_TRUE(ok2);
  ASSERT_FALSE(path.empty());
  const float cw = dlg.fCharWidthPixels, ch = dlg.fCharHeightPixels;
  const int margin = Round(2 * cw);
  // Larger than the descriptor's 200 x 100 points: the table's width.
  EXPECT_GE(width, Round(44 * cw) + 2 * margin);
  EXPECT_GT(width, static_cast<int>(200 * Scale()));
  // Labels at the left margin, inputs after them in one column.
  EXPECT_NEAR(nameLabel.x, margin, 1);
  EXPECT_NEAR(kindLabel.x, margin, 1);
  EXPECT_NEAR(name.x, kind.x, 1);
  // Buttons are moved by the bezel they draw around their frame.
  EXPECT_NEAR(hidden.x, kind.x, 3 * Scale());
  EXPECT_GE(name.x, nameLabel.x + nameLabel.w);
  // The name stretches to the right margin; the kind keeps its width.
  EXPECT_NEAR(name.x + name.w, width - margin, 1);
  EXPECT_NEAR(kind.w, Round(16 * cw), 1);
  // Rows one under the other, the note under them across both columns and
  // above the button row.
  EXPECT_GE(kind.y, name.y + name.h);
  EXPECT_GE(hidden.y + 3 * Scale(), kind.y + kind.h);
  EXPECT_GE(note.y, hidden.y + hidden.h);
  EXPECT_NEAR(note.x, margin, 1);
  EXPECT_LE(note.y + note.h, ok.y);
  EXPECT_GE(note.h, 2 * Round(ch));  // at least two lines
}

TEST(LayoutDialog, RelayoutFollowsTheWindowSize) {
  LogDialog dlg;
  LDialogGenData data;
  data.Init("New Account", 480, 260, AccountLayout, true);
  int wideName = 0, narrowName = 0, wideWidth = 0;
  RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); },
               {WhenShown(dlg,
                          [&] {
                            int h = 0;
                            dlg.GetClientSize(&wideWidth, &h);
                            wideName = RectOf(&dlg, kIdName).w;
                            dlg.ResizeWindow(wideWidth + Round(100 * Scale()), h, false);
                          }),
                When(
                    [&] {
                      int w = 0, h = 0;
                      dlg.GetClientSize(&w, &h);
                      return w > wideWidth;
                    },
                    [&] {
                      narrowName = RectOf(&dlg, kIdName).w;
                      SaveScreenshot(&dlg, "layout-account-dialog-wide");
                      Click(Control(&dlg, kCmdCancel));
                    })});
  EXPECT_NEAR(narrowName - wideName, Round(100 * Scale()), 2);
  // The rows are freed when the modal run ends.
  EXPECT_FALSE(dlg.layoutRoot.HasRows());
}

TEST(LayoutDialog, WrappedTextHeight) {
  // Two lines at 13 points on a 1x screen: 2 x 13 + 3 x 4.
  EXPECT_EQ(WrappedTextHeight(2, 13, 1), 38);
  EXPECT_EQ(WrappedTextHeight(2, 13, 2), 76);
  EXPECT_EQ(WrappedTextHeight(1, 13, 1.5), 32);  // (13 + 2 x 4) x 1.5 = 31.5, rounded up
  EXPECT_EQ(WrappedTextHeight(0, 13, 1), 0);
}

TEST(LayoutDialog, MeasuringInTheLabelFont) {
  LogDialog dlg;
  dlg.CreateNativeWindow(400, 200, 1, false, nullptr);
  EXPECT_EQ(dlg.MeasureLabelTextHeight("", 300), 0);
  int one = dlg.MeasureLabelTextHeight("Opening balance", 3000);
  int many = dlg.MeasureLabelTextHeight(kNote, static_cast<int>(120 * Scale()));
  EXPECT_GT(one, 0);
  EXPECT_GT(many, 2 * one);
  EXPECT_GT(dlg.MeasureTextWidth(0, "Opening balance"), dlg.MeasureTextWidth(0, "Open"));
  EXPECT_EQ(dlg.MeasureTextWidth(999, "missing control"), 0);
  dlg.CreateStaticText(kIdNote, "Opening balance");
  EXPECT_EQ(dlg.GetControlTextWidth(kIdNote), dlg.MeasureTextWidth(kIdNote, "Opening balance"));
  int ascender = 0, descender = 0;
  dlg.GetControlFontMetrics(kIdNote, &ascender, &descender);
  EXPECT_GT(ascender, descender);
  EXPECT_GT(descender, 0);
  // A static text created without a layout waits off the window.
  EXPECT_LT(RectOf(&dlg, kIdNote).y, 0);
}

TEST(LayoutDialog, FixedBufferGettersCutBetweenCharacters) {
  LogDialog dlg;
  dlg.CreateNativeWindow(400, 200, 1, false, nullptr);
  // 258 ASCII bytes then "é" (2 bytes): byte 259 would split it. The input
  // holds two blanks more, so its cut falls between two x.
  std::string text(258, 'x');
  text += "\xC3\xA9 and more";
  dlg.CreateStaticText(kIdNote, text.c_str());
  LInputFlags flags;
  dlg.CreateTextInput(kIdName, &flags);
  dlg.SetControlText(kIdName, ("  " + text).c_str());
  char buffer[260];
  dlg.GetStaticText(kIdNote, buffer);
  EXPECT_EQ(std::strlen(buffer), 258u);
  dlg.GetControlText(kIdName, buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer), "  " + std::string(257, 'x'));
  dlg.SetControlText(kIdName, "  Savings  ");
  dlg.GetTrimmedControlText(kIdName, buffer);
  EXPECT_STREQ(buffer, "Savings");
  // Only static texts, hyperlinks and buttons answer GetStaticText.
  dlg.GetStaticText(kIdName, buffer);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace pwtest

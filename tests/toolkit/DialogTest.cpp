// A dialog declared by a descriptor, run modally and driven as a user would:
// typing, clicking, Return, Escape, the close box, a nested dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <vector>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LCocoaMenuImpl.h"

namespace pwtest {
namespace {

// Control ids double as command numbers, and the tests spell some of them out in log strings such
// as "102", "done 103" and "cmd 2001", so a changed value must be changed there too. kCmdPosted
// belongs to no control here, so its entry can only come from PostCommand.
constexpr int kIdLabel = 101;
constexpr int kIdName = 102;
constexpr int kIdRemember = 103;
constexpr int kIdAsk = 104;
constexpr int kCmdPosted = 2001;

// Controls of the payee dialog, placed in character cells as a layout would.
void PayeeLayout(LWindow* w, int x, int y, bool withButtons) {
  int cw = static_cast<int>(w->fCharWidthPixels);
  int ch = static_cast<int>(w->fCharHeightPixels);
  // One row is 1.23 character heights, rounded to the nearest pixel by adding 0.5 before the cast:
  // ch = 16 gives 19.68 + 0.5 = 20.18, so 20. LaidOutControlsAreWholeAndApart repeats this formula
  // and the cell offsets below, so change both together.
  int rowHeight = static_cast<int>(1.23 * ch + 0.5);
  w->CreateStaticText(kIdLabel, "Payee name:");
  LInputFlags flags;
  w->CreateTextInput(kIdName, &flags);
  w->CreateCheckBox(kIdRemember, "Remember this payee");
  w->CreateButton(kIdAsk, "Details\xE2\x80\xA6");
  if (withButtons) w->CreateOkCancelHelpButtons();
  w->MoveControl(kIdLabel, x + 2 * cw, y + ch, 12 * cw, rowHeight);
  w->MoveControl(kIdName, x + 15 * cw, y + ch, 21 * cw, rowHeight);
  w->MoveControl(kIdRemember, x + 15 * cw, y + 3 * ch, 21 * cw, rowHeight);
  w->MoveControl(kIdAsk, x + 15 * cw, y + 5 * ch, 12 * cw, rowHeight);
}

// Drops the flag it is given: PayeeData always asks for buttons, and this layout still passes
// false. That leaves the dialog without a Cancel button for the Escape test.
void PayeeLayoutWithoutButtons(LWindow* w, int x, int y, bool) { PayeeLayout(w, x, y, false); }

// Ignores the origin it is given and places its label from the window's corner, 2 cells in and 1
// down.
void QuestionLayout(LWindow* w, int, int, bool withButtons) {
  w->CreateStaticText(kIdLabel, "Save the payee now?");
  w->MoveControl(kIdLabel, 2 * static_cast<int>(w->fCharWidthPixels), static_cast<int>(w->fCharHeightPixels),
                 30 * static_cast<int>(w->fCharWidthPixels), static_cast<int>(w->fCharHeightPixels * 1.23 + 0.5));
  if (withButtons) w->CreateOkCancelButtons("Save");
}

// Copies what the user entered into plain members while the controls exist, because hView and
// hWindow are null once the modal call has returned. The tests read these members and the
// inherited log afterwards.
class PayeeDialog : public LogDialog {
 public:
  std::string okText;
  bool okRemember = false;
  // Command whose handler posts kCmdPosted. The default of -1 matches none of the ids used here,
  // so nothing is posted unless a test sets it before the run.
  int postOn = -1;
  bool questionAnswer = false;
  LogDialog question;

  // Runs while the window is still up, the last point at which the controls can be read. Returning
  // true lets the dialog end with OK.
  bool OnOK() override {
    char text[kShortTextSize];
    GetControlText(kIdName, text, sizeof(text));
    okText = text;
    okRemember = GetCheck(kIdRemember);
    log.push_back("ok");
    return true;
  }
  void OnCommand(int command, int detail) override {
    // The base class goes first, so what it logs for a command comes before anything this handler
    // causes, including a whole nested dialog.
    LogDialog::OnCommand(command, detail);
    if (command == postOn) PostCommand(kCmdPosted);
    if (command == kIdAsk) {
      LDialogGenData data;
      data.Init("Save Payee", 240, 80, QuestionLayout, true);
      // Blocks until the question is answered, so the descriptor can live on this stack frame and
      // questionAnswer is set only after the inner dialog has ended. The outer view is passed as
      // its parent.
      questionAnswer = question.DoModalFromGenData(hView, &data);
    }
    // Marks the end of the handler. A posted command logged after this entry was really deferred,
    // not run inside PostCommand.
    log.push_back("done " + CommandName(command));
  }
};

// Returned by value. Callers keep it in a local variable because the modal call takes its address
// and needs it for the whole run.
LDialogGenData PayeeData(LDialogGenData::LayoutCallback layout = PayeeLayout) {
  LDialogGenData data;
  data.Init("New Payee", 320, 150, layout, true);
  return data;
}

// The dialog is up, key, and has seen its 'wrdy'.
Step WhenReady(PayeeDialog& dlg, std::function<void()> action) {
  // All three conditions are needed: the window must be the modal one, have the focus for key
  // presses, and have logged its ready entry exactly once. Acting earlier could send input to a
  // window that isn't listening yet.
  return When(
      [&dlg] {
        return LCocoaWindowBase::currentModalWindow() == dlg.hWindow && dlg.hWindow->isActiveWindow() &&
               dlg.Count("ready (shown)") == 1;
      },
      std::move(action));
}

TEST(Dialog, TypingCheckingAndOkReachOnOK) {
  PayeeDialog dlg;
  LDialogGenData data = PayeeData();
  bool ok = RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); }, {WhenReady(dlg, [&] {
                           // The expected command list depends on the length of this text: four
                           // letters give four 102 entries, and the end of editing adds the fifth.
                           TypeText(Control(&dlg, kIdName), "Acme");
                           Click(Control(&dlg, kIdRemember));
                           Click(Control(&dlg, kCmdOK));
                         })});
  EXPECT_TRUE(ok);
  EXPECT_EQ(dlg.okText, "Acme");
  EXPECT_TRUE(dlg.okRemember);
  // Each typed character, the end of editing (the click moved the focus),
  // the check box, then OK.
  std::vector<std::string> expected = {"wrdy", "102", "102", "102", "102", "102", "103", "ok"};
  EXPECT_EQ(dlg.Commands(), expected);
  // Stops the test here if the log is too short, since the next lines index its first two entries.
  ASSERT_GE(dlg.log.size(), 2u);
  EXPECT_EQ(dlg.log[0], "init");
  EXPECT_EQ(dlg.log[1], "update");
  EXPECT_EQ(dlg.Count("ready (shown)"), 1u);
  // Every command but the last (which ends the dialog) is followed by an
  // update of the controls before the next command arrives.
  bool updated = true;
  for (const std::string& entry : dlg.log) {
    // rfind with position 0 is a prefix test. "cmd 102" clears the flag, "done 102" leaves it
    // alone and "update" sets it again, so a second "cmd" without an "update" between them fails.
    // The flag left cleared by the last command is never checked.
    if (entry.rfind("cmd ", 0) == 0) {
      EXPECT_TRUE(updated) << "no update before " << entry;
      updated = false;
    }
    updated = updated || entry == "update";
  }
  EXPECT_EQ(dlg.hView, nullptr);
  EXPECT_EQ(dlg.hWindow, nullptr);
}

TEST(Dialog, ReturnInTheTextFieldPressesOk) {
  PayeeDialog dlg;
  LDialogGenData data = PayeeData();
  bool ok = RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); }, {WhenReady(dlg, [&] {
                           TypeText(Control(&dlg, kIdName), "Rent");
                           // The key goes to the text field, not to the OK button, and no click
                           // moves the focus away first. OnOK must still read the full text.
                           PressKey(Control(&dlg, kIdName), Qt::Key_Return);
                         })});
  EXPECT_TRUE(ok);
  EXPECT_EQ(dlg.okText, "Rent");
}

TEST(Dialog, PostedCommandArrivesAfterTheCurrentOne) {
  PayeeDialog dlg;
  dlg.postOn = kIdRemember;
  LDialogGenData data = PayeeData();
  RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); },
               {WhenReady(dlg, [&] { Click(Control(&dlg, kIdRemember)); }),
                When([&] { return dlg.Count("cmd 2001") == 1; }, [&] { Click(Control(&dlg, kCmdCancel)); })});
  // Gives the index of the first matching entry, or the log's size if there is none. "cmd 2001" is
  // known to be present, because the step that closes the dialog waits for it.
  auto at = [&](const std::string& entry) {
    return std::find(dlg.log.begin(), dlg.log.end(), entry) - dlg.log.begin();
  };
  // The posted command runs after the check box's command and its update.
  EXPECT_LT(at("done 103"), at("cmd 2001"));
  EXPECT_EQ(dlg.log[at("done 103") + 1], "update");
}

TEST(Dialog, EscapeEndsWithCancel) {
  // With a Cancel button Escape presses it; without one the window's
  // controller turns Escape into kCmdCancel.
  for (auto layout : {PayeeLayout, PayeeLayoutWithoutButtons}) {
    // A new dialog for each layout, so the log and its counts start empty.
    PayeeDialog dlg;
    LDialogGenData data = PayeeData(layout);
    bool ok = RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); },
                           {WhenReady(dlg, [&] { PressKey(Control(&dlg, kIdName), Qt::Key_Escape); })});
    EXPECT_FALSE(ok);
    EXPECT_EQ(dlg.Commands().back(), "not!");
    // One Escape must ask for the cancel exactly once, whichever of the two routes delivered it.
    EXPECT_EQ(dlg.Count("cancel"), 1u);
  }
}

TEST(Dialog, OnCancelReturningFalseKeepsTheWindow) {
  PayeeDialog dlg;
  dlg.allowCancel = false;
  LDialogGenData data = PayeeData();
  bool ok = RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); },
                         {WhenReady(dlg, [&] { PressKey(Control(&dlg, kIdName), Qt::Key_Escape); }), Do([&] {
                            EXPECT_TRUE(dlg.IsVisible());
                            EXPECT_EQ(dlg.Count("cancel"), 1u);
                            // Lifts the veto so that the click below can end the dialog; otherwise
                            // the modal run would not return.
                            dlg.allowCancel = true;
                            Click(Control(&dlg, kCmdCancel));
                          })});
  EXPECT_FALSE(ok);
  EXPECT_EQ(dlg.Count("cancel"), 2u);
}

TEST(Dialog, CloseBoxGoesThroughTheVeto) {
  PayeeDialog dlg;
  dlg.allowCancel = false;
  LDialogGenData data = PayeeData();
  bool ok = RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); },
                         {WhenReady(dlg, [&] { dlg.hWindow->close(); }), Do([&] {
                            // Vetoed: the window stays, and no command was sent.
                            EXPECT_TRUE(dlg.hWindow->isVisible());
                            EXPECT_EQ(dlg.Count("cancel"), 1u);
                            // Sets the close box apart from Escape and the Cancel button: it asks
                            // the same veto, but without sending the cancel command.
                            EXPECT_EQ(dlg.Count("cmd not!"), 0u);
                            dlg.allowCancel = true;
                            // The same close request, now allowed, ends the run with false just as
                            // Cancel does.
                            dlg.hWindow->close();
                          })});
  EXPECT_FALSE(ok);
  EXPECT_EQ(dlg.Count("cancel"), 2u);
  EXPECT_EQ(dlg.hWindow, nullptr);
}

TEST(Dialog, NestedDialogAnswersWhileTheMainMenuStaysDisabled) {
  QMenuBar menuBar;
  QAction* newItem = menuBar.addAction(QStringLiteral("New"));
  LCocoaMenuImpl::setItemCommand(newItem, 3001);
  QMenu* file = menuBar.addMenu(QStringLiteral("File"));
  QAction* printItem = file->addAction(QStringLiteral("Print"));
  LCocoaMenuImpl::setItemCommand(printItem, 3002);
  LCocoaMenuImpl::setMainMenu(&menuBar);
  // The modal state turns the top-level items off (the File menu cannot be
  // opened); the items inside keep their own states.
  auto menuEnabled = [&] { return newItem->isEnabled() && file->menuAction()->isEnabled() && printItem->isEnabled(); };
  // Not the plain opposite of menuEnabled: Print must stay enabled in both. A half-disabled menu
  // therefore satisfies neither check.
  auto menuDisabled = [&] {
    return !newItem->isEnabled() && !file->menuAction()->isEnabled() && printItem->isEnabled();
  };

  PayeeDialog dlg;
  LDialogGenData data = PayeeData();
  bool ok = RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); },
                         {WhenReady(dlg,
                                    [&] {
                                      EXPECT_TRUE(menuDisabled());
                                      Click(Control(&dlg, kIdAsk));  // runs the nested dialog
                                    }),
                          WhenModal(&dlg.question,
                                    [&] {
                                      EXPECT_TRUE(menuDisabled());
                                      Click(Control(&dlg.question, kCmdOK));
                                    }),
                          WhenModal(&dlg, [&] {
                            EXPECT_TRUE(dlg.questionAnswer);
                            // The end of the inner dialog must not switch the menu back on while
                            // the outer one is still modal. Only after the outer run returns is
                            // the menu expected to be enabled.
                            EXPECT_TRUE(menuDisabled());
                            Click(Control(&dlg, kCmdOK));
                          })});
  EXPECT_TRUE(ok);
  EXPECT_TRUE(menuEnabled());
  // The menu bar is a local of this test, so its pointer is withdrawn before it is destroyed.
  LCocoaMenuImpl::setMainMenu(nullptr);
}

TEST(Dialog, DescriptorSizeIsInPoints) {
  // 320 x 150 points: at least that many pixels times the backing scale.
  PayeeDialog dlg;
  LDialogGenData data = PayeeData();
  int width = 0, height = 0;
  bool closable = false;
  RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); }, {WhenReady(dlg, [&] {
                 // Measured inside the step, because the view no longer exists after the run.
                 dlg.GetClientSize(&width, &height);
                 closable = dlg.hWindow->windowFlags() & Qt::WindowCloseButtonHint;
                 EXPECT_EQ(dlg.hWindow->windowTitle().toStdString(), "New Payee");
                 Click(Control(&dlg, kCmdCancel));
               })});
  // A lower bound, so the window may be larger than its descriptor. At scale 2 the client area
  // must be at least 640 by 300 pixels.
  EXPECT_GE(width, static_cast<int>(320 * Scale()));
  EXPECT_GE(height, static_cast<int>(150 * Scale()));
  EXPECT_TRUE(closable);
}

// A control's visible rectangle in points: its frame without the bezel
// margin that a button draws inside it.
QRect VisibleRect(QWidget* control) {
  QRect frame = control->geometry();
  auto* button = dynamic_cast<LCocoaButtonImpl*>(control);
  int pw = 0, ph = 0;
  if (!button || !button->bezelPadding(&pw, &ph)) return frame;
  // The padding is the total for both sides. An odd pixel goes to the right or bottom: pw = 5
  // takes 2 from the left and 3 from the right, so the width shrinks by exactly 5.
  return frame.adjusted(pw / 2, ph / 2, -(pw - pw / 2), -(ph - ph / 2));
}

// The controls stand where the layout put them, inside the window, apart
// from each other, each wide and tall enough for its text.
TEST(Dialog, LaidOutControlsAreWholeAndApart) {
  PayeeDialog dlg;
  LDialogGenData data = PayeeData();
  RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); }, {WhenReady(dlg, [&] {
                 const double s = Scale();
                 const int cw = static_cast<int>(dlg.fCharWidthPixels);
                 const int ch = static_cast<int>(dlg.fCharHeightPixels);
                 const int row = static_cast<int>(1.23 * ch + 0.5);
                 // Layouts work in pixels but widget geometry is in points, so each value is
                 // divided by the scale and then aligned. At scale 2, x = 240 pixels becomes 120
                 // points.
                 auto points = [s](int x, int y, int width, int height) {
                   return AlignRectToPoints(QRectF(x / s, y / s, width / s, height / s));
                 };
                 // The layout's rectangles (pixels), as PayeeLayout gives them.
                 const struct {
                   int id;
                   QRect expected;
                 } placed[] = {{kIdLabel, points(2 * cw, ch, 12 * cw, row)},
                               {kIdName, points(15 * cw, ch, 21 * cw, row)},
                               {kIdRemember, points(15 * cw, 3 * ch, 21 * cw, row)},
                               {kIdAsk, points(15 * cw, 5 * ch, 12 * cw, row)}};
                 for (const auto& p : placed)
                   EXPECT_EQ(VisibleRect(Control(&dlg, p.id)), p.expected) << "control " << p.id;

                 const QRect client = dlg.hView->rect();
                 std::vector<QWidget*> controls;
                 for (int id : {kIdLabel, kIdName, kIdRemember, kIdAsk, kCmdOK, kCmdCancel, kCmdHelp})
                   controls.push_back(Control(&dlg, id));
                 // The inside test uses the full frame, while the overlap test uses visible
                 // rectangles, so neighbouring buttons may share their empty margins. Starting j
                 // at i + 1 compares each pair once, 21 pairs for the seven controls.
                 for (size_t i = 0; i < controls.size(); ++i) {
                   QWidget* c = controls[i];
                   ASSERT_NE(c, nullptr);
                   // Adds the control's id to any failure reported in this pass of the loop.
                   SCOPED_TRACE(GetViewTag(c));
                   EXPECT_TRUE(client.contains(c->geometry())) << "cut by the window's edge";
                   for (size_t j = i + 1; j < controls.size(); ++j)
                     EXPECT_FALSE(VisibleRect(c).intersects(VisibleRect(controls[j])))
                         << "overlaps control " << GetViewTag(controls[j]);
                   // Nothing clipped: the text fits.
                   QFontMetrics metrics(c->font());
                   EXPECT_GE(c->height(), metrics.height());
                   if (auto* label = dynamic_cast<QLabel*>(c)) {
                     EXPECT_GE(c->width(), metrics.horizontalAdvance(label->text()));
                   }
                   if (auto* button = dynamic_cast<LCocoaButtonImpl*>(c)) {
                     EXPECT_GE(c->width(), button->sizeHint().width());
                   }
                 }
                 Click(Control(&dlg, kCmdCancel));
               })});
}

// The picture of the dialog as the user sees it (screenshots/payee-dialog.png);
// the placement is checked by the test above.
TEST(Dialog, ScreenshotOfTheDialog) {
  PayeeDialog dlg;
  LDialogGenData data = PayeeData();
  std::string path;
  QSize windowSize;
  RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); }, {WhenReady(dlg,
                                                                                  [&] {
                                                                                    TypeText(Control(&dlg, kIdName),
                                                                                             "Acme Power & Light");
                                                                                    Click(Control(&dlg, kIdRemember));
                                                                                    // The click on the check box took the focus, so it
                                                                                    // is given back to the name field before the picture
                                                                                    // is taken.
                                                                                    Control(&dlg, kIdName)->setFocus();
                                                                                  }),
                                                                        Do([&] {
                                                                          // Taken while the window exists, and converted from
                                                                          // points to pixels to match the saved image: 320 by
                                                                          // 180 points at scale 2 is 640 by 360.
                                                                          windowSize = dlg.hWindow->size() * Scale();
                                                                          path = SaveScreenshot(&dlg, "payee-dialog");
                                                                          Click(Control(&dlg, kCmdOK));
                                                                        })});
  // An empty path means there is no picture to load, so the size comparison is not attempted.
  ASSERT_FALSE(path.empty());
  QImage image(QString::fromStdString(path));
  EXPECT_EQ(image.size(), windowSize);
}

}  // namespace
}  // namespace pwtest

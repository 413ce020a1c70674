// Message boxes answered as the user does: each of three buttons, the
// suppression check box, Escape and the close box (the button that changes
// nothing), and the ready-made two-button boxes; the width a box takes for
// its text; the alert pictures made once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <functional>
#include <map>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LTimerOwner.h"

namespace pwtest {
namespace {

QMessageBox* OpenBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

QPushButton* ButtonTitled(QMessageBox* box, const char* title) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == QString::fromUtf8(title)) return qobject_cast<QPushButton*>(button);
  }
  return nullptr;
}

// Clicks the button with the title once the box is up. Every box is
// titled with the program's name, whatever its heading.
Step ClickButton(const char* title) {
  return When([] { return OpenBox() != nullptr; },
              [title] {
                EXPECT_EQ(OpenBox()->windowTitle().toStdString(), "Pursewell");
                QPushButton* button = ButtonTitled(OpenBox(), title);
                ASSERT_NE(button, nullptr) << title;
                Click(button);
              });
}

TEST(MessageBox, EachButtonGivesItsNumber) {
  struct Case {
    const char* click;
    int expected;
  } cases[] = {{"Save", 1}, {"Don\xE2\x80\x99t Save", 3}, {"Cancel", 2}};
  for (const Case& c : cases) {
    int result = 0;
    EXPECT_TRUE(RunModalWith(
        [&] {
          result = AskThreeButtons(
              nullptr, "Your changes to the budget will be lost if you don\xE2\x80\x99t save them.",
              "Save the changes to \xE2\x80\x9CHousehold\xE2\x80\x9D?", "Save", "Don\xE2\x80\x99t Save", "Cancel");
          return true;
        },
        {ClickButton(c.click)}));
    EXPECT_EQ(result, c.expected) << c.click;
  }
}

TEST(MessageBox, SuppressionCheckBoxAndScreenshot) {
  LMessageBox box(nullptr, "The statement holds 12 transactions already in the register; they were skipped.",
                  "Some transactions were skipped");
  box.showSuppressionCheckBox = true;
  CopyStringBounded(box.suppressionTitle, "Do not show this message again", sizeof box.suppressionTitle);
  CopyStringBounded(box.button2, "Show Details", sizeof box.button2);
  int result = 0;
  EXPECT_TRUE(RunModalWith(
      [&] {
        result = box.Show();
        return true;
      },
      {When([] { return OpenBox() != nullptr; },
            [] {
              QCheckBox* check = OpenBox()->checkBox();
              ASSERT_NE(check, nullptr);
              EXPECT_FALSE(check->isChecked());
              Click(check);
              EXPECT_FALSE(SaveWidgetScreenshot(OpenBox(), "message_box").empty());
            }),
       ClickButton("OK")}));
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(box.suppressionState);
}

TEST(MessageBox, TwoButtonWrappersAndEscape) {
  bool first = false;
  bool second = false;
  EXPECT_TRUE(RunModalWith(
      [&] {
        first = AskTwoButtonsFirst(nullptr, "Delete the payee?", "Delete", "Delete", "Keep");
        second = AskTwoButtonsSecond(nullptr, "Delete the payee?", "Delete", "Keep", "Delete");
        return true;
      },
      {ClickButton("Delete"), When([] { return OpenBox() != nullptr; }, [] { PressKey(OpenBox(), Qt::Key_Escape); })}));
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);  // Escape chooses the second button, "Keep"
}

// How a box is answered without a button: Escape, or the window's close box
// (the window manager's close request).
void AnswerWithoutAButton(QMessageBox* box, bool escape) {
  if (escape)
    PressKey(box, Qt::Key_Escape);
  else
    box->close();
}

// Escape and the close box choose the button that changes nothing: the one
// the box names wherever it stands, else the second when there is one, else
// the only button.
TEST(MessageBox, EscapeAndTheCloseBoxChooseTheButtonThatChangesNothing) {
  struct Case {
    const char* buttons[3];  // the titles of buttons 1, 2 and 3; "" for none
    int cancelButton;        // as the caller sets it
    int expected;            // the number Show gives
  } cases[] = {{{"OK", "", ""}, 0, 1},
               {{"Delete", "Cancel", ""}, 0, 2},
               {{"Repeat Selection", "Cancel", "Proceed"}, 0, 2},
               {{"Don't restore", "Restore from backup", ""}, 1, 1},
               {{"Restore a Backup...", "Start a New Data File", "Quit"}, 3, 3},
               {{"Continue Install", "Don't Install", ""}, 1, 1},
               {{"Yes", "No", ""}, 2, 2},
               {{"OK", "", ""}, 3, 1}};  // a button not there: the only one
  for (const Case& c : cases) {
    for (bool escape : {true, false}) {
      SCOPED_TRACE(std::string(c.buttons[0]) + (escape ? ", Escape" : ", close box"));
      LMessageBox box(nullptr, "The restore will erase all existing information.", "Confirm Restore");
      char* titles[] = {box.button1, box.button2, box.button3};
      for (int i = 0; i < 3; ++i) CopyStringBounded(titles[i], c.buttons[i], kShortTextSize);
      box.cancelButton = c.cancelButton;
      int result = 0;
      EXPECT_TRUE(RunModalWith(
          [&] {
            result = box.Show();
            return true;
          },
          {When([] { return OpenBox() != nullptr && OpenBox()->isVisible(); },
                [escape] { AnswerWithoutAButton(OpenBox(), escape); })}));
      EXPECT_EQ(result, c.expected);
    }
  }
}

// Shows the box and, once it is up, runs look on it (which answers it).
bool ShowAndLook(LMessageBox& box, std::function<void(QMessageBox*)> look) {
  return RunModalWith(
      [&] {
        box.Show();
        return true;
      },
      {When([] { return OpenBox() != nullptr && OpenBox()->isVisible(); }, [look] { look(OpenBox()); })});
}

// The application's style, counting the alert pictures it is asked for.
class CountingStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    if (which == SP_MessageBoxInformation || which == SP_MessageBoxWarning || which == SP_MessageBoxCritical)
      ++asked[which];
    return QProxyStyle::standardIcon(which, option, widget);
  }
  mutable std::map<StandardPixmap, int> asked;  // requests of each picture
};

// Every box shows the picture of its kind, and each picture is looked up in
// the icon theme once however many boxes show it.
TEST(MessageBox, EachAlertPictureIsMadeOnce) {
  auto* counting = new CountingStyle(QStyleFactory::create(QApplication::style()->name()));  // the application's
  QApplication::setStyle(counting);
  const int styles[] = {kAlertStyleInformational, kAlertStyleWarning, kAlertStyleInformational,
                        kAlertStyleCritical,      kAlertStyleWarning, kAlertStyleInformational};
  for (int style : styles) {
    LMessageBox box(nullptr, "No transaction holds the text.", "Find");
    box.style = style;
    bool pictured = false;
    EXPECT_TRUE(ShowAndLook(box, [&](QMessageBox* open) {
      pictured = !open->iconPixmap().isNull();
      Click(open->buttons().first());
    }));
    EXPECT_TRUE(pictured) << style;
  }
  EXPECT_EQ(counting->asked.size(), 3u);
  for (const auto& [which, times] : counting->asked) EXPECT_EQ(times, 1) << which;
}

// The pictures made ahead (as the main window asks once it has started)
// are the ones the boxes show: no box looks one up in the icon theme.
TEST(MessageBox, PicturesMadeAheadAreNotLookedUpByTheBoxes) {
  auto* counting = new CountingStyle(QStyleFactory::create(QApplication::style()->name()));  // the application's
  QApplication::setStyle(counting);
  PrepareAlertPictures();
  const auto made = counting->asked;
  for (int style : {kAlertStyleInformational, kAlertStyleWarning, kAlertStyleCritical}) {
    LMessageBox box(nullptr, "No transaction holds the text.", "Find");
    box.style = style;
    bool pictured = false;
    EXPECT_TRUE(ShowAndLook(box, [&](QMessageBox* open) {
      pictured = !open->iconPixmap().isNull();
      Click(open->buttons().first());
    }));
    EXPECT_TRUE(pictured) << style;
  }
  EXPECT_EQ(counting->asked, made);
}

// A box is as wide as its text needs, within a maximum: a sentence or two
// read on as few lines as that width allows, a long text wraps within half
// the screen, and the box stays on the screen.
TEST(MessageBox, WidthFollowsTheText) {
  std::string many;
  for (int i = 0; i < 30; ++i) many += "Every word of this long text is shown in the box. ";
  struct Case {
    const char* heading;
    std::string text;
    int mostLines;  // of the text at the box's width
  } cases[] = {{"Back Up Data", "The data was backed up successfully.", 1},
               {"Restore Data",
                "The folder you chose holds no backup. Choose the folder that Back Up Data made "
                "(its name begins with the program's name).",
                3},
               {"Import", many, 30}};
  for (const Case& c : cases) {
    LMessageBox box(nullptr, c.text.c_str(), c.heading);
    int lines = 0, width = 0, screenWidth = 0;
    EXPECT_TRUE(ShowAndLook(box, [&](QMessageBox* open) {
      auto* label = open->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
      ASSERT_NE(label, nullptr);
      // The lines past the first, each a line's spacing.
      const int one = label->heightForWidth(100000);
      lines = 1 + (label->heightForWidth(label->width()) - one) / QFontMetrics(label->font()).lineSpacing();
      width = open->frameGeometry().width();
      screenWidth = open->screen()->availableGeometry().width();
      if (c.mostLines == 3) SaveWidgetScreenshot(open, "message_box_two_lines");
      Click(open->buttons().first());
    })) << c.heading;
    EXPECT_GE(lines, 1) << c.heading;
    EXPECT_LE(lines, c.mostLines) << c.heading;
    EXPECT_LE(width, screenWidth) << c.heading;
  }
}

TEST(MessageBox, LongHeadingIsCut) {
  std::string heading(400, 'h');
  LMessageBox box(nullptr, nullptr, heading.c_str());
  EXPECT_EQ(std::string(box.heading), heading.substr(0, kShortTextSize - 1));
  EXPECT_STREQ(box.button1, "OK");
  EXPECT_EQ(box.style, kAlertStyleInformational);
}

constexpr int kIdDelete = 104;

void DeleteLayout(LWindow* w, int, int, bool withButtons) {
  int cw = static_cast<int>(w->fCharWidthPixels);
  int ch = static_cast<int>(w->fCharHeightPixels);
  w->CreateButton(kIdDelete, "Delete\xE2\x80\xA6");
  w->MoveControl(kIdDelete, 2 * cw, ch, 14 * cw, static_cast<int>(1.23 * ch + 0.5));
  if (withButtons) w->CreateOkCancelButtons("OK");
}

// A dialog whose Delete button asks with a message box, while a timer ends
// the dialog itself.
class AskingDialog : public LogDialog, public LTimerOwner {
 public:
  bool answer = false;
  bool ended = false;  // the timer has fired and ended the dialog
  void OnCommand(int command, int detail) override {
    LogDialog::OnCommand(command, detail);
    if (command == kIdDelete) {
      SetTimer(1, 1);
      answer = AskTwoButtonsFirst(hView, "Delete the payee?", "Delete", "Delete", "Keep");
    }
  }
  void OnTimer(int) override {
    EndDialog(kCmdOK);
    ended = true;
  }
};

TEST(MessageBox, EndingTheOuterDialogWhileABoxRunsEndsTheOuterLoop) {
  AskingDialog dlg;
  LDialogGenData data;
  data.Init("Payees", 240, 80, DeleteLayout, true);
  bool ok = RunModalWith([&] { return dlg.DoModalFromGenData(nullptr, &data); },
                         {WhenModal(&dlg, [&] { Click(Control(&dlg, kIdDelete)); }),
                          // The timer has fired while the box runs: once what that
                          // queued has run, the box is still up.
                          When([&] { return OpenBox() != nullptr && dlg.ended && dlg.Count("cmd 104") == 1; },
                               [] {
                                 QCoreApplication::sendPostedEvents();
                                 QCoreApplication::processEvents();
                                 ASSERT_NE(OpenBox(), nullptr);
                                 Click(ButtonTitled(OpenBox(), "Keep"));
                               })});
  // The box answered, then the outer dialog ended with the timer's OK.
  EXPECT_TRUE(ok);
  EXPECT_FALSE(dlg.answer);
}

}  // namespace
}  // namespace pwtest

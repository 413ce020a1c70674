// Message boxes answered as the user does: each of three buttons, the
// suppression check box, Escape, and the ready-made two-button boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <string>

#include "tests/support/GuiTest.h"
#include "toolkit/LMessageBox.h"

namespace pwtest {
namespace {

QMessageBox* OpenBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

QPushButton* ButtonTitled(QMessageBox* box, const char* title) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == QString::fromUtf8(title)) return qobject_cast<QPushButton*>(button);
  }
  return nullptr;
}

// Clicks the button with the title once the box is up.
Step ClickButton(const char* title) {
  return When([] { return OpenBox() != nullptr; }, [title] {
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
          result = AskThreeButtons(nullptr, "Your changes to the budget will be lost if you don\xE2\x80\x99t save them.",
                                   "Save the changes to \xE2\x80\x9CHousehold\xE2\x80\x9D?", "Save",
                                   "Don\xE2\x80\x99t Save", "Cancel");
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
  EXPECT_TRUE(RunModalWith([&] { result = box.Show(); return true; },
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
      {ClickButton("Delete"), When([] { return OpenBox() != nullptr; },
                                   [] { PressKey(OpenBox(), Qt::Key_Escape); })}));
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);  // Escape chooses the second button, "Keep"
}

TEST(MessageBox, LongHeadingIsCut) {
  std::string heading(400, 'h');
  LMessageBox box(nullptr, nullptr, heading.c_str());
  EXPECT_EQ(std::string(box.heading), heading.substr(0, kShortTextSize - 1));
  EXPECT_STREQ(box.button1, "OK");
  EXPECT_EQ(box.style, kAlertStyleInformational);
}

}  // namespace
}  // namespace pwtest

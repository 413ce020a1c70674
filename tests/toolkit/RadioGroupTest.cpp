// Radio groups: buttons found by id inside their group, one button on per
// group, a group box splitting runs of radio buttons, and enabling a group as
// a set.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaRadioButtonGroupImpl.h"
#include "toolkit/cocoa/LCocoaViewServices.h"

namespace pwtest {
namespace {

TEST(RadioGroup, ButtonsAreFoundByIdAndExclusiveWithinTheirGroup) {
  auto w = MakeShownWindow(300, 200);
  // No group yet: the first radio button opens one.
  w->AddRadioButton(11, "Daily", 10, 10, 120, 20);
  w->AddRadioButton(12, "Weekly", 10, 34, 120, 20);
  w->AddRadioButton(13, "Monthly", 10, 58, 120, 20);
  w->StartRadioGroup();
  w->AddRadioButton(21, "Cash", 150, 10, 120, 20);
  w->AddRadioButton(22, "Card", 150, 34, 120, 20);
  for (int id : {11, 12, 13, 21, 22}) {
    auto* button = ControlAs<LCocoaButtonImpl>(w.get(), id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(button->isTypeRadioButton());
    EXPECT_TRUE(IsRadioGroupView(button->parentWidget()));
  }
  EXPECT_NE(Control(w.get(), 11)->parentWidget(), Control(w.get(), 21)->parentWidget());

  w->SetButtonState(21, 1);
  w->log.clear();
  QTest::mouseClick(Control(w.get(), 12), Qt::LeftButton);
  // A second click on the button that is on leaves it on.
  QTest::mouseClick(Control(w.get(), 12), Qt::LeftButton);
  struct Row {
    int id;
    bool on;
  } rows[] = {{11, false}, {12, true}, {13, false}, {21, true}, {22, false}};
  for (const Row& row : rows) EXPECT_EQ(w->GetCheck(row.id), row.on) << row.id;
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"12", "12"}));

  QTest::mouseClick(Control(w.get(), 13), Qt::LeftButton);
  EXPECT_FALSE(w->GetCheck(12));
  EXPECT_TRUE(w->GetCheck(13));
  EXPECT_TRUE(w->GetCheck(21));
  // The program may turn a radio button off.
  w->SetButtonState(13, 0x100);
  EXPECT_FALSE(w->GetCheck(13));
}

TEST(RadioGroup, EnablingTheGroupKeepsButtonsDisabledOnTheirOwn) {
  auto w = MakeShownWindow();
  w->AddRadioButton(1, "One", 10, 10, 100, 20);
  w->AddRadioButton(2, "Two", 10, 34, 100, 20);
  w->AddRadioButton(3, "Three", 10, 58, 100, 20);
  Control(w.get(), 2)->setEnabled(false);
  auto* group = dynamic_cast<LCocoaRadioButtonGroupImpl*>(Control(w.get(), 1)->parentWidget());
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isEnabled());
  group->setEnabled(false);
  for (int id : {1, 2, 3}) EXPECT_FALSE(Control(w.get(), id)->isEnabled()) << id;
  w->log.clear();
  QTest::mouseClick(Control(w.get(), 1), Qt::LeftButton);
  EXPECT_TRUE(w->Commands().empty());
  EXPECT_FALSE(w->GetCheck(1));
  group->setEnabled(true);
  EXPECT_TRUE(Control(w.get(), 1)->isEnabled());
  EXPECT_FALSE(Control(w.get(), 2)->isEnabled());
  EXPECT_TRUE(Control(w.get(), 3)->isEnabled());
}

TEST(RadioGroup, GroupFollowsTheWindowViewSize) {
  auto w = MakeShownWindow(300, 200);
  w->AddRadioButton(1, "One", 10, 10, 100, 20);
  QWidget* group = Control(w.get(), 1)->parentWidget();
  EXPECT_EQ(group->size(), static_cast<QWidget*>(w->hView)->size());
  static_cast<QWidget*>(w->hView)->resize(400, 250);
  EXPECT_EQ(group->size(), QSize(400, 250));
}

}  // namespace
}  // namespace pwtest

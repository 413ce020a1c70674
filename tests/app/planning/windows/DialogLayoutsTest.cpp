// The layouts of the investment, security and the two schedule dialogs:
// each opens at its descriptor size with its controls in place and runs
// modally (Help, Escape); the schedule dialog's radio buttons form a group
// of their own.
#include <gtest/gtest.h>

#include "app/planning/LInvestmentDialog.h"
#include "app/planning/LScheduledInvestmentsWindow.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/planning/LSecuritiesWindow.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RecordDialogChecks.h"

namespace pwtest {
namespace {

const RecordDialogCase kDialogs[] = {
    {"investment-dialog", &kInvestmentDialogInfo, &kInvestmentDialogTable},
    {"security-dialog", &kSecurityDialogInfo, &kSecurityDialogTable},
    {"scheduled-transaction-dialog", &kScheduledTransactionDialogInfo, &kScheduledTransactionDialogTable},
    {"scheduled-investment-dialog", &kScheduledInvestmentDialogInfo, &kScheduledInvestmentDialogTable},
};

TEST(PlanningDialogsLayout, EveryLayoutOpensWithItsControlsInPlaceAndNothingOverlapping) {
  for (const RecordDialogCase& c : kDialogs) CheckRecordDialogLayout(c);
}

TEST(PlanningDialogsLayout, EveryDialogRunsModallyHelpOpensItsTopicEscapeCancels) {
  for (const RecordDialogCase& c : kDialogs) CheckRecordDialogRunsModally(c);
}

// The schedule dialog's two radio buttons exclude each other and nothing
// outside their group.
TEST(PlanningDialogsFields, ScheduleRadioButtonsFormTheirOwnGroup) {
  LRecordDialog scheduled(kScheduledTransactionDialogInfo);
  ASSERT_TRUE(scheduled.Create());
  scheduled.ShowWindow(kPlacementCenterOnScreen, true);
  Click(Control(&scheduled, 123));
  EXPECT_TRUE(scheduled.GetCheck(123));
  Click(Control(&scheduled, 128));
  EXPECT_FALSE(scheduled.GetCheck(123));
  EXPECT_TRUE(scheduled.GetCheck(128));
  EXPECT_NE(Control(&scheduled, 123)->parentWidget(), nullptr);
  EXPECT_EQ(Control(&scheduled, 123)->parentWidget(), Control(&scheduled, 128)->parentWidget());
  scheduled.Destroy();
}

}  // namespace
}  // namespace pwtest

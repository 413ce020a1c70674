// The layouts of the transaction, category and payee dialogs: each opens at
// its descriptor size with its controls in place and runs modally (Help,
// Escape); the transaction dialog's fields and focus order, the category
// dialog's radio buttons, and a layout callback without the button row.
#include <gtest/gtest.h>

#include <QApplication>
#include <vector>

#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LPayeesWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RecordDialogChecks.h"

namespace pwtest {
namespace {

const RecordDialogCase kDialogs[] = {
    {"transaction-dialog", &kTransactionDialogInfo, &kTransactionDialogTable},
    {"category-dialog", &kCategoryDialogInfo, &kCategoryDialogTable},
    {"payee-dialog", &kPayeeDialogInfo, &kPayeeDialogTable},
};

TEST(TransactionDialogsLayout, EveryLayoutOpensWithItsControlsInPlaceAndNothingOverlapping) {
  for (const RecordDialogCase& c : kDialogs) CheckRecordDialogLayout(c);
}

TEST(TransactionDialogsLayout, EveryDialogRunsModallyHelpOpensItsTopicEscapeCancels) {
  for (const RecordDialogCase& c : kDialogs) CheckRecordDialogRunsModally(c);
}

// The check number and the amount show what is typed and can be edited.
TEST(TransactionDialogsFields, TextFieldsShowTheirText) {
  CheckRecordDialogFieldsHideOnlyPasswords({&kTransactionDialogInfo, {}, {109, 123}});
}

// Tab moves the focus through the fields in table order (the date picker is
// one stop, its parts none of their own; Tab leaves the note too).
TEST(TransactionDialogsFields, FocusFollowsTableOrder) {
  LRecordDialog dlg(kTransactionDialogInfo);
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(kPlacementCenterOnScreen, true);
  auto walk = [&dlg](int from, int tabs) {
    Control(&dlg, from)->setFocus();
    QApplication::processEvents();
    std::vector<int> order;
    for (int i = 0; i < tabs; ++i) {
      QWidget* focus = QApplication::focusWidget();
      int id = 0;
      for (int candidate : LayoutControlIds(kTransactionDialogTable)) {
        QWidget* control = Control(&dlg, candidate);
        if (control && (control == focus || control->isAncestorOf(focus))) id = candidate;
      }
      if (order.empty() || order.back() != id) order.push_back(id);
      PressKey(focus, Qt::Key_Tab);
    }
    return order;
  };
  EXPECT_EQ(walk(102, 7), (std::vector<int>{102, 104, 106, 109, 111, 117, 118}));
  EXPECT_EQ(walk(118, 6), (std::vector<int>{118, 121, 123, 127, 128, kCmdHelp}));
  dlg.Destroy();
}

// The layout callback without the flag stops after the separator.
TEST(TransactionDialogsFields, WithoutTheFlagNoButtonRow) {
  LDialogGenData data;
  data.Init(
      "Add/Edit Payee", 480, 177, [](LWindow* w, int x, int y, bool) { PayeeDialogLayout(w, x, y, false); }, false);
  LDialog dlg;
  ASSERT_TRUE(dlg.CreateFromGenData(&data));
  EXPECT_NE(Control(&dlg, kIdButtonSeparator), nullptr);
  EXPECT_NE(Control(&dlg, 106), nullptr);
  for (int id : {kCmdHelp, kCmdOK, kCmdCancel}) EXPECT_EQ(Control(&dlg, id), nullptr) << id;
  dlg.Destroy();
}

// The category dialog's two radio buttons exclude each other.
TEST(TransactionDialogsFields, CategoryRadioButtonsExcludeEachOther) {
  LRecordDialog category(kCategoryDialogInfo);
  ASSERT_TRUE(category.Create());
  Click(Control(&category, 104));
  Click(Control(&category, 105));
  EXPECT_FALSE(category.GetCheck(104));
  EXPECT_TRUE(category.GetCheck(105));
  category.Destroy();
}

}  // namespace
}  // namespace pwtest

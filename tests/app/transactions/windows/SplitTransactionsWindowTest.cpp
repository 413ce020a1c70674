// The Split Transactions window, opened by the transaction dialog's Split
// button and by the main window's split command: a new entry split into two
// categories (refused while the rows do not add up), Cancel of a new entry
// after Split and the main window showing the book after it, the stored category of a line kept when its category is no
// longer live, and a bare category name taken as the top-level category. The book is read with the sqlite3 tool.
// Screenshots.
#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "app/transactions/LSplitTransactionsWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "tests/app/shell/PanelFigures.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "toolkit/views/LCocoaListView.h"
#include "toolkit/views/LCocoaListViewCells.h"

namespace pwtest {
namespace {

constexpr int kChecking = 1;

std::string SplitCell(LWindow* w, int row, int column) {
  char text[kShortTextSize];
  w->GetListItemText(kIdSplitList, row, column, text);
  return text;
}

void PickCategory(LWindow* w, int row, const char* name) {
  PickListCellItem(w, kIdSplitList, row, kSplitCategoryColumn, name);
}

void EditCell(LWindow* w, int row, int column, const char* text) {
  EditListCellText(w, kIdSplitList, row, column, text);
}

// One click on the row's category cell: the pick-list it opens (null when
// none).
QMenu* ClickCategoryCell(LWindow* w, int row) {
  auto* view = dynamic_cast<LCocoaListViewImpl*>(w->GetListView(kIdSplitList));
  if (!view) return nullptr;
  const QModelIndex cell = view->manager()->indexOfRow(row, kSplitCategoryColumn);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  return LCocoaListViewCells::of(view)->_openedPDL;
}

class SplitWindow : public EntryWindows {
 protected:
  void SetUp() override {
    EntryWindows::SetUp();
    Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES "
        "(901, 'Food', 0, 0, 1, 0), (902, 'Fuel', 0, 0, 1, 0), (903, 'Old', 0, 0, 1, 1);");
    ChooseAccount(kChecking);
  }
  std::string Lines(const std::string& transaction) {
    return Sql("SELECT Amount, Category, Note FROM SplitTransactions WHERE Deleted = 0 AND TransactionID = " +
               transaction + " ORDER BY Amount;");
  }
};

TEST_F(SplitWindow, NewEntrySplitIntoTwoCategories) {
  std::string firstRow, refusal, allocated, title;
  bool categoryEnabled = true;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   Type(d, kIdEntryAmount, "100.00");
                   Click(Control(d, kIdEntrySplit));
                 }),
                 WhenWindow<LSplitTransactionsWindow>([&](LSplitTransactionsWindow* w) {
                   title = w->hWindow->windowTitle().toStdString();
                   // The whole amount in one row.
                   ASSERT_EQ(w->GetListRowCount(kIdSplitList), 1);
                   firstRow = SplitCell(w, 0, kSplitCategoryColumn) + "|" + SplitCell(w, 0, kSplitPaymentColumn);
                   PickCategory(w, 0, "Food");
                   EditCell(w, 0, kSplitPaymentColumn, "60");
                 }),
                 // Once the window is active again after the category menu.
                 When(
                     [] {
                       return Modal<LSplitTransactionsWindow>() &&
                              Modal<LSplitTransactionsWindow>()->hWindow->isActiveWindow();
                     },
                     [] { Click(Control(Modal<LSplitTransactionsWindow>(), kCmdOK)); }),
                 WhenWindow<LSplitTransactionsWindow>([&](LSplitTransactionsWindow* w) {
                   refusal = TipText(w);
                   // A new row (Command-N) proposes the rest.
                   PressKey(w->GetListView(kIdSplitList), Qt::Key_N, Qt::ControlModifier);
                   ASSERT_EQ(w->GetListRowCount(kIdSplitList), 2);
                   EXPECT_EQ(SplitCell(w, 1, kSplitPaymentColumn), Money(4000));
                   PickCategory(w, 1, "Fuel");
                   // A third row has nothing left; Command-Delete takes it out again.
                   PressKey(w->GetListView(kIdSplitList), Qt::Key_N, Qt::ControlModifier);
                   ASSERT_EQ(w->GetListRowCount(kIdSplitList), 3);
                   EXPECT_EQ(SplitCell(w, 2, kSplitPaymentColumn), Money(0));
                   PressKey(w->GetListView(kIdSplitList), Qt::Key_Delete, Qt::ControlModifier);
                   EXPECT_EQ(w->GetListRowCount(kIdSplitList), 2);
                   char text[kShortTextSize];
                   w->GetStaticText(kIdSplitAllocated, text);
                   allocated = text;
                   // The lines lie on the window's grey.
                   EXPECT_EQ(w->GetListView(kIdSplitList)->palette().color(QPalette::Base), QColor(192, 192, 192));
                   EXPECT_FALSE(SaveScreenshot(w, "split-transactions-window").empty());
                   Click(Control(w, kCmdOK));
                 }),
                 WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   categoryEnabled = Control(d, kIdEntryCategory)->isEnabled();
                   EXPECT_FALSE(SaveScreenshot(d, "transaction-dialog-split").empty());
                   Click(Control(d, kCmdOK));
                 })});
  EXPECT_EQ(title, "Split Transactions");
  EXPECT_EQ(firstRow, "Not categorized|" + Money(10000));
  EXPECT_EQ(refusal, "The split transactions must sum to the original transaction amount of " + Money(10000) + ".");
  EXPECT_EQ(allocated, Money(10000));
  EXPECT_FALSE(categoryEnabled);
  const std::string key = Sql("SELECT ID FROM Transactions WHERE Deleted = 0;");
  EXPECT_EQ(Sql("SELECT Amount, SplitTransaction FROM Transactions WHERE ID = " + key + ";"), "-10000|1");
  EXPECT_EQ(Lines(key), "-6000|901|\n-4000|902|");
  EXPECT_EQ(Balance(kChecking), "-10000");
}

TEST_F(SplitWindow, CancelOfNewEntryAfterSplitLeavesNothingLive) {
  std::string zeroTip;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   // Nothing to split yet.
                   Click(Control(d, kIdEntrySplit));
                   zeroTip = TipText(d);
                   Type(d, kIdEntryAmount, "100.00");
                   Click(Control(d, kIdEntrySplit));
                 }),
                 WhenWindow<LSplitTransactionsWindow>([&](LSplitTransactionsWindow* w) {
                   PickCategory(w, 0, "Fuel");
                   Click(Control(w, kCmdOK));
                 }),
                 WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_EQ(zeroTip, "Please enter the transaction amount before splitting the transaction.");
  // Saved for the split, then gone again with its line.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "1");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0;"), "0");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM SplitTransactions WHERE Deleted = 0;"), "0");
  EXPECT_EQ(Balance(kChecking), "0");
}

// Ctrl+N, a payee and an amount typed, Split: the entry is written at once
// and the register follows the book while the split window is open. Cancel
// there and Cancel in the dialog remove the entry again; the register, its
// count and the side panel are the book's as soon as the dialog is gone.
TEST_F(SplitWindow, CancelAfterSplitLeavesTheMainWindowShowingTheBook) {
  const std::string kept = AddWithSql(kChecking, -2500, "2024-03-01", kTransactionPurchase);
  main->RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->SendCommand(kCmdPeriodSelected);
  ASSERT_EQ(PanelTexts(main.get()), PanelTextsBySql(main.get(), UserDataFile()));
  int shownWhileOpen = -1;
  EXPECT_TRUE(RunModalWith(
      [&] {
        // The menu bar's keys reach the active window.
        main->hWindow->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main->hWindow));
        QTest::keyClick(main->hWindow, Qt::Key_N, Qt::ControlModifier);
        return true;
      },
      {WhenWindow<LTransactionDialog>([](LTransactionDialog* d) {
         Type(d, kIdEntryPayee, "Split Cancel Probe");
         Type(d, kIdEntryAmount, "10");
         Click(Control(d, kIdEntrySplit));
       }),
       When([&] { return Modal<LSplitTransactionsWindow>() && main->GetListRowCount(kIdRegister) == 2; },
            [&] {
              shownWhileOpen = main->GetListRowCount(kIdRegister);
              Click(Control(Modal<LSplitTransactionsWindow>(), kCmdCancel));
            }),
       WhenWindow<LTransactionDialog>([](LTransactionDialog* d) { Click(Control(d, kCmdCancel)); })}));
  EXPECT_EQ(shownWhileOpen, 2);
  // Written by Split, then gone again.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 1;"), "1");
  EXPECT_EQ(Sql("SELECT ID FROM Transactions WHERE Deleted = 0 AND Account = 1;"), kept);
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 1);
  EXPECT_EQ(Cell(kept, 0), kept);
  EXPECT_EQ(PanelTexts(main.get()), PanelTextsBySql(main.get(), UserDataFile()));
  EXPECT_FALSE(SaveScreenshot(main.get(), "main-window-after-split-cancel").empty());
}

TEST_F(SplitWindow, LineKeepsItsStoredCategoryUntilTheUserChangesIt) {
  Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Category, "
      "TransactionDate, TransactionNumber, Cleared, Deleted, Void, TransactionType, Reconciled, SplitTransaction) "
      "VALUES (500, 1, -10000, 0, 0, 0, 901, '2024-03-01', '', 0, 0, 0, 4, 0, 1);"
      "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, Deleted) VALUES "
      "(600, 500, -6000, 901, '', 0), (601, 500, -4000, 903, 'old one', 0);");
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->SendCommand(kCmdPeriodSelected);
  SelectRow("500");
  // Another cell of another line changes: the line of the deleted category
  // keeps it.
  Command(3022, {WhenWindow<LSplitTransactionsWindow>([&](LSplitTransactionsWindow* w) {
            const int row = w->FindListRow(kIdSplitList, kSplitKeyColumn, "600", 0);
            ASSERT_GE(row, 0);
            EditCell(w, row, kSplitNoteColumn, "weekly");
            Click(Control(w, kCmdOK));
          })});
  EXPECT_EQ(Lines("500"), "-6000|901|weekly\n-4000|903|old one");
  // The user's choice replaces it.
  SelectRow("500");
  Command(3022, {WhenWindow<LSplitTransactionsWindow>([&](LSplitTransactionsWindow* w) {
            PickCategory(w, w->FindListRow(kIdSplitList, kSplitKeyColumn, "601", 0), "Fuel");
            Click(Control(w, kCmdOK));
          })});
  EXPECT_EQ(Lines("500"), "-6000|901|weekly\n-4000|902|old one");
}

// A bare name is the top-level category of that name, never a child of the
// same name ("Food | Groceries" made first); a name holding "&" shows in the
// category menu as it is written.
TEST_F(SplitWindow, ABareNameIsTheTopLevelCategoryAndAmpersandsShow) {
  Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES "
      "(904, 'Meals', 0, 1, 1, 0), (905, 'Groceries', 904, 0, 1, 0), (906, 'Groceries', 0, 0, 1, 0), "
      "(907, 'Wages & Salary', 0, 0, 1, 0);");
  QStringList shown;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   Type(d, kIdEntryAmount, "100.00");
                   Click(Control(d, kIdEntrySplit));
                 }),
                 WhenWindow<LSplitTransactionsWindow>([&](LSplitTransactionsWindow* w) {
                   // The menu as the user reads it (mnemonic marks taken out).
                   QMenu* menu = ClickCategoryCell(w, 0);
                   ASSERT_NE(menu, nullptr);
                   for (QAction* item : menu->actions()) shown << item->iconText();
                   EXPECT_FALSE(SaveWidgetScreenshot(menu, "split-category-menu").empty());
                   // The user picks the top-level Groceries.
                   for (QAction* item : menu->actions())
                     if (item->iconText() == QStringLiteral("Groceries")) menu->setActiveAction(item);
                   QTest::keyClick(menu, Qt::Key_Return);
                 }),
                 When(
                     [] {
                       return Modal<LSplitTransactionsWindow>() &&
                              Modal<LSplitTransactionsWindow>()->hWindow->isActiveWindow();
                     },
                     [] { Click(Control(Modal<LSplitTransactionsWindow>(), kCmdOK)); }),
                 WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) { Click(Control(d, kCmdOK)); })});
  EXPECT_TRUE(shown.contains(QStringLiteral("Wages & Salary"))) << shown.join(QLatin1Char(';')).toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Meals | Groceries")));
  const std::string key = Sql("SELECT ID FROM Transactions WHERE Deleted = 0;");
  EXPECT_EQ(Lines(key), "-10000|906|");
}

// The category pick-list opens at the line's category, as a combo box's
// list does: that item is the current one and in sight, whichever of many
// categories it is, and the list stands against the line's cell (below it,
// or above it when the screen has no room below), wherever the window is.
TEST_F(SplitWindow, CategoryPickListOpensAtTheLinesCategory) {
  std::string values;
  for (int i = 0; i < 40; ++i)
    values += std::string(i ? ", " : "") + "(" + std::to_string(910 + i) + ", 'Kind " + (i < 10 ? "0" : "") +
              std::to_string(i) + "', 0, 0, 1, 0)";
  Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES " + values + ";");
  // The split window's top at the screen's top, then low on the screen.
  const struct {
    const char* category;
    bool low;
  } cases[] = {{"Kind 31", false}, {"Kind 05", false}, {"Kind 22", true}};
  for (const auto& c : cases) {
    const char* category = c.category;
    SCOPED_TRACE(category);
    QString current;
    bool inSight = false;
    bool besideCell = false;
    Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                     Type(d, kIdEntryAmount, "100.00");
                     Click(Control(d, kIdEntrySplit));
                   }),
                   WhenWindow<LSplitTransactionsWindow>([&](LSplitTransactionsWindow* w) {
                     PickCategory(w, 0, category);
                     const QRect screen = w->hWindow->screen()->availableGeometry();
                     // Low: the list's first line so near the screen's bottom
                     // that its pick-list has no room below it.
                     w->hWindow->move(w->hWindow->x(), c.low ? screen.bottom() - 150 : screen.top());
                     // Opened again on the line with its category.
                     QMenu* menu = ClickCategoryCell(w, 0);
                     ASSERT_NE(menu, nullptr);
                     ASSERT_TRUE(menu->isVisible());
                     if (QAction* active = menu->activeAction()) {
                       current = active->iconText();
                       inSight = menu->rect().contains(menu->actionGeometry(active));
                     }
                     auto* view = dynamic_cast<LCocoaListViewImpl*>(w->GetListView(kIdSplitList));
                     const QRect cell = view->visualRect(view->manager()->indexOfRow(0, kSplitCategoryColumn));
                     const int cellTop = view->viewport()->mapToGlobal(cell.topLeft()).y();
                     const int cellBottom = view->viewport()->mapToGlobal(cell.bottomLeft()).y();
                     const QRect placed = menu->geometry();
                     besideCell = screen.contains(placed) &&
                                  (c.low ? placed.bottom() + 1 == cellTop : placed.top() == cellBottom);
                     EXPECT_FALSE(SaveWidgetScreenshot(menu, "split-category-menu-at-current").empty());
                     menu->close();
                   }),
                   When(
                       [] {
                         return Modal<LSplitTransactionsWindow>() &&
                                Modal<LSplitTransactionsWindow>()->hWindow->isActiveWindow();
                       },
                       [] { Click(Control(Modal<LSplitTransactionsWindow>(), kCmdCancel)); }),
                   WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) { Click(Control(d, kCmdCancel)); })});
    EXPECT_EQ(current.toStdString(), category);
    EXPECT_TRUE(inSight);
    EXPECT_TRUE(besideCell);
  }
}

}  // namespace
}  // namespace pwtest

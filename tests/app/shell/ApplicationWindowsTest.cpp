// The application's window classes: windows destroyed (and freed) once
// through any part that has a virtual destructor, timers that go with the
// report window, the import pages releasing their lists, and the amount
// sorter ordering money by value.
#include "app/shell/LApplicationWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/GuiTest.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/views/LCocoaListView.h"

using namespace pwtest;

namespace {

// Checks window lifetime and amount sorting on real native windows, with two globals as the
// record. Counted opens its window while it is constructed and adds one to g_destroyed as it is
// destroyed, so a test can delete a window through a base pointer and then compare the count.
// CountedReport adds timer ids to g_timersFired, which shows whether a deleted window's timers
// still fire. Tests that compare these globals depend on their being reset first, because they
// outlive each test.
int g_destroyed = 0;
std::vector<int> g_timersFired;  // ids of the timers that fired

// Counts its destruction; opens its native window.
template <class Window>
class Counted : public Window {
 public:
  template <class... Args>
  explicit Counted(Args... args) : Window(args...) {
    // The this-> is required: the base is a template parameter, so its members are not looked up
    // by bare name.
    this->CreateNativeWindow(200, 100, kWindowStyleTitled, false, nullptr);
    this->ShowWindow(kPlacementCenterOnScreen, true);
  }
  // With override, this compiles only if Window's own destructor is virtual.
  ~Counted() override { ++g_destroyed; }
};

class CountedReport : public Counted<LReportViewWindow> {
 public:
  void OnTimer(int id) override { g_timersFired.push_back(id); }
};

// Each pass handles events for about 10 ms at most, so the wait can overrun slightly.
void RunEventsFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(ApplicationWindows, DestroyedOnceThroughEachPartWithAVirtualDestructor) {
  LProfile document;
  std::vector<QPointer<QWidget>> views;
  // Run after each block, once the unique_ptr has deleted the window. No event loop is running
  // here, so deferred deletions must be delivered by hand before the QPointers can be expected to
  // be null.
  auto check = [&views] {
    EXPECT_EQ(g_destroyed, 1);
    // The native windows go with the deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& view : views) EXPECT_TRUE(view.isNull());
    g_destroyed = 0;
    views.clear();
  };
  {
    auto* window = new Counted<LPayeeJournalWindow>(&document);
    // Taken before the deletion, since hView cannot be read from the window afterwards; the
    // QPointer turns null when the widget goes.
    views.push_back(window->hView);
    std::unique_ptr<LWindow> part(window);
  }
  check();
  {
    auto* window = new Counted<LBudgetsListWindow>(&document);
    views.push_back(window->hView);
    // The delete goes through a part other than LWindow, so only a virtual destructor in that part
    // reaches ~Counted and raises the count.
    std::unique_ptr<LListViewLabelEditHandler> part(window);
  }
  check();
  {
    auto* window = new Counted<LImportDialog>(&document, "<OFX></OFX>", 3, "2024-01-01", "2024-01-31");
    views.push_back(window->hView);
    std::unique_ptr<LResizable> part(window);
  }
  check();
  {
    auto* window = new Counted<LCategoryJournalWindow>(&document);
    views.push_back(window->hView);
    EXPECT_NE(window->titleFont.font, nullptr);
    std::unique_ptr<LResizable> part(window);
  }
  check();
}

TEST(ApplicationWindows, ReportWindowTimersGoWithIt) {
  g_timersFired.clear();
  auto* report = new CountedReport;
  EXPECT_NE(report->titleFont.font, nullptr);
  report->SetTimer(1, 5);
  report->SetTimer(2, 20);
  // Deleted through its timer-owner part while both timers are armed.
  std::unique_ptr<LTimerOwner> part(report);
  part.reset();
  EXPECT_EQ(g_destroyed, 1);
  g_destroyed = 0;
  // A window that stays arms a later timer; once it has fired, the removed
  // ones would have fired before it.
  CountedReport kept;
  kept.SetTimer(3, 40);
  // The 10-second limit makes a timer that never fires fail the comparison below instead of
  // hanging the test.
  QElapsedTimer clock;
  clock.start();
  while (g_timersFired.empty() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Gives stragglers a chance to show up, yet stays under timer 3's 40 ms interval, so a second
  // firing of it is not due.
  RunEventsFor(20);
  EXPECT_EQ(g_timersFired, (std::vector<int>{3}));
}

// The import pages release their list's manager as they are destroyed.
template <class Page>
class ReleasingPage : public Page {
 public:
  using Page::Page;
  // The base handler runs first, because its effect on the list is what is measured. A list that
  // is already gone leaves released false, so the test cannot pass for lack of a list.
  void OnDestroy() override {
    Page::OnDestroy();
    LNativeView list = this->GetListView(listId);
    released = list && !static_cast<LCocoaListViewImpl*>(list)->manager();
  }
  int listId = 0;
  bool released = false;
};

TEST(ApplicationWindows, ImportPagesReleaseTheirLists) {
  LProfile document;
  Counted<LImportDialog> dialog(&document, "<OFX>statement</OFX>", 7, "2024-01-01", "2024-01-31");
  EXPECT_STREQ(dialog.strStatement.c_str(), "<OFX>statement</OFX>");
  EXPECT_STREQ(dialog.statementPage.strStatement.c_str(), "<OFX>statement</OFX>");
  EXPECT_EQ(dialog.existingPage.nAccountKey, 7);
  EXPECT_STREQ(dialog.existingPage.szToDate, "2024-01-31");

  ReleasingPage<LImportStatementPage> statement(&document, "<OFX></OFX>", 7, "2024-01-01", "2024-01-31");
  ReleasingPage<LImportExistingPage> existing(&document, 7, "2024-01-01", "2024-01-31");
  statement.listId = kIdImportStatementList;
  existing.listId = kIdImportExistingList;
  // No count is passed with the array; the entry with the null title ends it.
  const LVColDynamicGlobal columns[] = {{"Date", 10, 0, false}, {nullptr, 0, 0, false}};
  // The pages have different types, so both pairs are spelled out with the common base pointer to
  // give the braced list one element type.
  for (auto [page, id] : {std::pair<LEmbeddedWindow*, int>{&statement, kIdImportStatementList},
                          std::pair<LEmbeddedWindow*, int>{&existing, kIdImportExistingList}}) {
    page->CreateAndInit(&dialog);
    LListFlags flags;
    page->AddListView(id, &flags, 0, 0, 100, 50);
    page->SetListColumns(id, columns);
    // Proves a manager was there, so that finding none during Destroy means it was released.
    ASSERT_NE(static_cast<LCocoaListViewImpl*>(page->GetListView(id))->manager(), nullptr);
    page->Destroy();
  }
  EXPECT_TRUE(statement.released);
  EXPECT_TRUE(existing.released);
}

// Nothing here deletes the lists passed to AddTail; they are left to the pages, which are
// destroyed at the end of the test without ever having had a native window.
TEST(ApplicationWindows, PagesOwnTheirLists) {
  LProfile document;
  LBudgetExpensesPage expenses(&document);
  expenses.lstCategories.AddTail(new LIntList);
  expenses.AddAmountColumn(2);
  LBudgetAccountsPage accounts(&document);
  accounts.lstAccounts.AddTail(new LIntList);
  LBudgetNamePage name;
  LRegionalOptionsPage regional;
  EXPECT_EQ(expenses.lstCategories.Count(), 1u);
  EXPECT_TRUE(expenses.IsAmountColumn(2));
}

// Amount columns sort by value, in the list's direction; the others in
// natural order.
TEST(AmountListViewSorter, AmountsCompareByValue) {
  LProfile document;
  // The symbols match the amounts typed into the rows below, such as "$1,200.00".
  CopyStringBounded(document.szDecimalSymbol, ".", kShortTextSize);
  CopyStringBounded(document.szThousandsSymbol, ",", kShortTextSize);
  CopyStringBounded(document.szCurrencySymbol, "$", kShortTextSize);
  document.nCurrencyDigits = 2;
  auto window = std::make_unique<LDialog>();
  window->CreateNativeWindow(400, 200, kWindowStyleTitled, false, nullptr);
  LListFlags flags;
  window->AddListView(5, &flags, 0, 0, 300, 150);
  const LVColDynamicGlobal columns[] = {
      {"Payee", 10, 0, false}, {"Amount", 10, 1, false}, {nullptr, 0, 0, false}};
  window->SetListColumns(5, columns);
  for (auto [payee, amount] : {std::pair{"item10", "$1,200.00"}, {"Item9", "$99.00"}, {"item2", "-$5.00"}})
    window->AddListRow(5, payee, amount, nullptr);
  LAmountListViewSorter sorter(0, &document);
  sorter.AddAmountColumn(1);
  // Adding the same column twice is deliberate: the count must stay at 1.
  sorter.AddAmountColumn(1);
  EXPECT_EQ(sorter.lstAmountColumns.Count(), 1u);
  sorter.Attach(window.get(), 5);
  auto column = [&](int c) {
    std::vector<std::string> texts;
    char buffer[kShortTextSize];
    for (int r = 0; r < window->GetListRowCount(5); ++r) texts.push_back(window->GetListItemText(5, r, c, buffer));
    return texts;
  };
  sorter.SortByColumnAscending(1, true);
  // Plain text order would be exactly the reverse: '$' sorts before '-', and "$1" before "$9".
  EXPECT_EQ(column(1), (std::vector<std::string>{"-$5.00", "$99.00", "$1,200.00"}));
  sorter.SortByColumnAscending(1, false);
  EXPECT_EQ(column(1), (std::vector<std::string>{"$1,200.00", "$99.00", "-$5.00"}));
  sorter.SortByColumnAscending(0, true);
  // Digits compare as numbers and case is ignored, giving 2, 9, 10; a byte comparison would put
  // "Item9" first and "item10" before "item2".
  EXPECT_EQ(column(0), (std::vector<std::string>{"item2", "Item9", "item10"}));
  window->Destroy();
}

}  // namespace

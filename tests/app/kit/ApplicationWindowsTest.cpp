// The application's window classes: windows destroyed (and freed) once
// through any part that has a virtual destructor, the pages owning their
// lists, and the amount sorter ordering money by value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "tests/support/GuiTest.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/LListView.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/frame/LWizard.h"
#include "toolkit/views/LListViewColumnHandlers.h"
#include "toolkit/cocoa/LMacWindowServices.h"

using namespace pwtest;

namespace {

int g_destroyed = 0;

// A list window whose names are edited in place.
class RenamingListWindow : public LFrameWindow, public LListViewSorter, public LListViewLabelEditHandler {};

// A page with a list of amounts that it owns.
class AmountsPage : public LWizardPage, public LAmountListViewSorter, public LListViewExtColumnHandler {
 public:
  explicit AmountsPage(LProfile* document) : LAmountListViewSorter(0, document) {}
  LList<LIntList> lstRows;  // owned
};

// Counts its destruction; opens its native window.
template <class Window>
class Counted : public Window {
 public:
  template <class... Args>
  explicit Counted(Args... args) : Window(args...) {
    this->CreateNativeWindow(200, 100, kWindowStyleTitled, false, nullptr);
    this->ShowWindow(kPlacementCenterOnScreen, true);
  }
  ~Counted() override { ++g_destroyed; }
};

TEST(ApplicationWindows, DestroyedOnceThroughEachPartWithAVirtualDestructor) {
  std::vector<QPointer<QWidget>> views;
  auto check = [&views] {
    EXPECT_EQ(g_destroyed, 1);
    // The native windows go with the deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& view : views) EXPECT_TRUE(view.isNull());
    g_destroyed = 0;
    views.clear();
  };
  {
    auto* window = new Counted<RenamingListWindow>();
    views.push_back(window->hView);
    std::unique_ptr<LListViewLabelEditHandler> part(window);
  }
  check();
}

TEST(ApplicationWindows, PagesOwnTheirLists) {
  LProfile document;
  AmountsPage expenses(&document);
  expenses.lstRows.AddTail(new LIntList);
  expenses.AddAmountColumn(2);
  EXPECT_EQ(expenses.lstRows.Count(), 1u);
  EXPECT_TRUE(expenses.IsAmountColumn(2));
}

// Amount columns sort by value, in the list's direction; the others in
// natural order.
TEST(AmountListViewSorter, AmountsCompareByValue) {
  LProfile document;
  CopyStringBounded(document.szDecimalSymbol, ".", kShortTextSize);
  CopyStringBounded(document.szThousandsSymbol, ",", kShortTextSize);
  CopyStringBounded(document.szCurrencySymbol, "$", kShortTextSize);
  document.nCurrencyDigits = 2;
  auto window = std::make_unique<LDialog>();
  window->CreateNativeWindow(400, 200, kWindowStyleTitled, false, nullptr);
  LListFlags flags;
  window->AddListView(5, &flags, 0, 0, 300, 150);
  const LVColDynamicGlobal columns[] = {{"Payee", 10, 0, false}, {"Amount", 10, 1, false}, {nullptr, 0, 0, false}};
  window->SetListColumns(5, columns);
  for (auto [payee, amount] : {std::pair{"item10", "$1,200.00"}, {"Item9", "$99.00"}, {"item2", "-$5.00"}})
    window->AddListRow(5, payee, amount, nullptr);
  LAmountListViewSorter sorter(0, &document);
  sorter.AddAmountColumn(1);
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
  EXPECT_EQ(column(1), (std::vector<std::string>{"-$5.00", "$99.00", "$1,200.00"}));
  sorter.SortByColumnAscending(1, false);
  EXPECT_EQ(column(1), (std::vector<std::string>{"$1,200.00", "$99.00", "-$5.00"}));
  sorter.SortByColumnAscending(0, true);
  EXPECT_EQ(column(0), (std::vector<std::string>{"item2", "Item9", "item10"}));
  window->Destroy();
}

}  // namespace

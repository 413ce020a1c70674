// The "Reconcile with Statement" window on an account never reconciled,
// with every one of its transactions listed: opening the window (the
// reconcile model read from the book, the window built and its list filled
// and sorted) against one SQL query of the same rows (payees and transfer
// accounts joined) plus the list's own fill and sort of the same strings in
// a plain list of the same columns; and one tick of a row's box (the
// reconciled balance computed again, the totals shown and the window laid
// out again) against one SUM over the ticked rows.
//
//   pw_bench_reconcile [--transactions=N] [benchmark flags]
//
// The book (two accounts, N transactions, 94,000 unless given, which lists
// about 50,000 rows in the first account, with transfers, splits and voids
// and 50 payees) is written as the user's data file in a temporary home;
// nothing in it is reconciled. Before the timings the window's rows are
// checked cell by cell against the plain list, and with every row ticked
// the window's reconciled balance against the starting balance plus the
// SUM; a difference ends the program with status 1. Ratios are of the
// medians of five repetitions.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/kit/LAmountListViewSorter.h"
#include "app/reconcile/LReconcileWindow.h"
#include "app/shell/LAppDelegate.h"
#include "bench/BenchBook.h"
#include "bench/BenchHome.h"
#include "bench/RatioReporter.h"
#include "bench/ReconcileRows.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "testsupport/BookGenerator.h"
#include "toolkit/LDialog.h"
#include "toolkit/LListView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/views/LCocoaListView.h"

namespace {

constexpr int kDefaultTransactions = 94000;
constexpr int kPlainList = 100;
constexpr int kPayees = 50;

struct State {
  LProfile* profile = nullptr;
  LReconcileWindow* window = nullptr;        // open for the tick timings
  LDialog* plain = nullptr;                  // the plain list
  LAmountListViewSorter sorter{0, nullptr};  // the plain list's sorter (dates by date, as the window)
  int account = 0;
  time_t statementDate = 0;
  std::string rowsSQL, sumSQL;
};
State g;

using Clock = std::chrono::steady_clock;

// The payees the generated transactions name, as statements give them.
bool WritePayees(LDataStore* store) {
  const char* shops[] = {"CORNER GROCERY", "Electric Co", "coffee house", "BOOKS & MORE", "O'Brien's Pub"};
  LSQLWriteTransaction transaction(store);
  LSQLStatement insert(store,
                       "INSERT OR REPLACE INTO PayAccounts (ID, PayName, Notes, Category, Deleted) "
                       "VALUES (?1, ?2, '', 0, 0)");
  if (!transaction.IsActive() || !insert.IsValid()) return false;
  for (int i = 1; i <= kPayees; ++i) {
    char name[kShortTextSize];
    std::snprintf(name, sizeof name, "POS PURCHASE %s #%d", shops[i % 5], i);
    insert.Reset();
    insert.BindInt64(1, i);
    insert.BindText(2, name);
    if (!insert.Run()) return false;
  }
  return transaction.Commit();
}

// One query of the rows, then the list's own fill and sort.
void QueryAndFill() {
  LDialog* w = g.plain;
  w->DeleteAllListRows(kPlainList);
  ReadReconcileRows(g.profile, g.rowsSQL.c_str(), [w](const char* const cells[kReconcileColumnCount]) {
    w->AddListRow(kPlainList, cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], cells[7], nullptr);
  });
  static_assert(kReconcileColumnCount == 8, "one cell per reconcile column");
  g.sorter.SortByColumnAscending(kReconcileColumnDate, true);
  QCoreApplication::sendPostedEvents();
}

// The reconcile window that notes when its list is filled and closes then.
class TimedReconcileWindow : public LReconcileWindow {
 public:
  using LReconcileWindow::LReconcileWindow;
  void OnInitDialog() override {
    LReconcileWindow::OnInitDialog();
    QCoreApplication::sendPostedEvents();
    filled = Clock::now();
    PostCommand(kCmdFrameClose);
  }
  Clock::time_point filled;
};

// The statement's closing balance as the user types it.
const char* kClosingBalance = "1,000.00";

void BM_QueryAndFill(benchmark::State& state) {
  for (auto _ : state) QueryAndFill();
}

// From the start dialog's OK (the model reads the book) until the window's
// list is filled.
void BM_OpenWindow(benchmark::State& state) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", g.account);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    LReconcileModel model(g.profile, key);
    if (!model.Begin(0, g.statementDate, kClosingBalance)) state.SkipWithError("the model did not begin");
    TimedReconcileWindow window(&model);
    window.Run(nullptr);
    state.SetIterationTime(std::chrono::duration<double>(window.filled - start).count());
  }
}

int64_t Sum() {
  LSQLQuery q(g.profile->pStore, g.sumSQL.c_str());
  return q.GetInt64(0, 0);
}

void BM_Sum(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Sum());
}

// Clicks the box of the list's last row as the user does: the window
// computes the balance again, shows the totals and lays itself out.
void Tick() {
  LCocoaListViewManager* m = static_cast<LCocoaListViewImpl*>(g.window->GetListView(kIdReconcileList))->manager();
  const int last = g.window->GetListRowCount(kIdReconcileList) - 1;
  const bool checked = g.window->IsListRowChecked(kIdReconcileList, last);
  m->setData(m->index(last, 0, QModelIndex()), checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  QCoreApplication::sendPostedEvents();
}

void BM_Tick(benchmark::State& state) {
  for (auto _ : state) Tick();
}

// The window's rows against the plain list's, cell by cell.
bool WindowMatchesPlainList() {
  QueryAndFill();
  const int rows = g.plain->GetListRowCount(kPlainList);
  if (g.window->GetListRowCount(kIdReconcileList) != rows) {
    std::printf("the window has %d rows, the plain list %d\n", g.window->GetListRowCount(kIdReconcileList), rows);
    return false;
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kReconcileColumnCount; ++c) {
      char a[kShortTextSize], b[kShortTextSize];
      g.window->GetListItemText(kIdReconcileList, r, c, a);
      g.plain->GetListItemText(kPlainList, r, c, b);
      if (std::strcmp(a, b) != 0) {
        std::printf("row %d column %d: window \"%s\", plain list \"%s\"\n", r, c, a, b);
        return false;
      }
    }
  }
  std::printf("%d rows: the window's list matches the query and the plain list's fill\n", rows);
  return true;
}

// Every row ticked at once, then the window's balance against the SUM.
bool TickedBalanceMatchesSum() {
  LReconcileWindow* w = g.window;
  for (int row = 0; row < w->GetListRowCount(kIdReconcileList); ++row)
    w->SetListRowChecked(kIdReconcileList, row, true);
  w->SendCommand(kCmdReconcileCheck);
  LTransaction account;
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", g.account);
  LAccountsTable(g.profile->pStore).GetLiveRecord(account, key);
  const int64_t expected = account.GetInt64("AcctStartingBal", 0) + Sum();
  char shown[kShortTextSize], formatted[kShortTextSize];
  w->GetStaticText(kIdReconcileReconciledBalance, shown);
  FormatMoney(*g.profile, expected, formatted, "", false);
  const bool same = w->pModel->nReconciledBalance == expected && std::strcmp(shown, formatted) == 0;
  std::printf("every row ticked: the reconciled balance %s %s the starting balance plus the SUM, %s\n", shown,
              same ? "equals" : "DIFFERS FROM", formatted);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions;
  InitBenchmarkArguments(argc, argv, {{"--transactions=", &transactions}});
  // A home of its own for the user's data file and preferences.
  BenchHome home("pw-bench-reconcile");
  if (!home.IsReady()) return 1;
  QApplication app(argc, argv);
  if (!InstallBenchDataFile(transactions)) return 1;
  LProfile profile;
  if (!profile.OpenDatabase("Pursewell")) return 1;
  g.profile = &profile;
  {
    pwtest::BookOptions options;
    options.transactions = transactions;
    options.accounts = 2;
    const pwtest::Book book = pwtest::GenerateBook(profile.pStore, options);
    g.account = book.accounts.front();  // a bank account: an asset
    // Never reconciled.
    if (!WritePayees(profile.pStore) || !profile.pStore->Exec("UPDATE Transactions SET Reconciled = 0") ||
        !profile.pStore->Exec("UPDATE Accounts SET LastReconciled = '0'") ||
        !RebuildAllMonthlyBalances(profile.pStore)) {
      std::printf("cannot write the book\n");
      return 1;
    }
  }
  g.statementDate = std::time(nullptr);
  char statement[kShortTextSize];
  FormatDate(g.statementDate, statement);
  g.rowsSQL = ReconcileRowsSQL(g.account, statement);
  g.sumSQL = StringPrintf(
                 "SELECT SUM(Amount) FROM Transactions WHERE Account = %d AND Deleted = 0 AND "
                 "IFNULL(CAST(Void AS INTEGER), 0) = 0 AND IFNULL(CAST(Reconciled AS INTEGER), 0) = 0 AND "
                 "TransactionDate <= DATE('%s')",
                 g.account, statement)
                 .c_str();

  LDialog plain;
  plain.CreateNativeWindow(1200, 600, kWindowStyleTitled, false, nullptr);
  LListFlags flags;
  plain.AddListView(kPlainList, &flags, 0, 0, 1200, 600);
  plain.SetListColumns(kPlainList, kReconcileColumns);
  plain.AddListCheckBoxColumn(kPlainList);
  plain.ShowListColumn(kPlainList, kReconcileColumnKey, false);
  plain.ShowListColumn(kPlainList, kReconcileColumnSplit, false);
  g.sorter.pDocument = &profile;
  g.sorter.AddDateColumn(kReconcileColumnDate);
  g.sorter.Attach(&plain, kPlainList);
  g.plain = &plain;

  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", g.account);
  LReconcileModel model(&profile, key);
  if (!model.Begin(0, g.statementDate, kClosingBalance)) return 1;
  bool matches = false;
  LReconcileWindow window(&model);
  g.window = &window;
  QTimer::singleShot(0, [&] {
    matches = WindowMatchesPlainList();
    matches = TickedBalanceMatchesSum() && matches;

    benchmark::RegisterBenchmark("QueryAndFill", BM_QueryAndFill)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenWindow", BM_OpenWindow)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("Sum", BM_Sum)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Tick", BM_Tick)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    if (matches) benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("open the window until filled / query + plain fill", "OpenWindow", "QueryAndFill");
    reporter.PrintRatio("one tick / one SUM over the ticked rows", "Tick", "Sum");
    window.PostCommand(kCmdFrameClose);
  });
  window.Run(nullptr);
  benchmark::Shutdown();
  plain.Destroy();
  return matches ? 0 : 1;
}

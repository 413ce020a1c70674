// The "Reconcile with Statement" window on an account never reconciled,
// with every one of its transactions listed: opening the window (the
// reconcile model read from the book, the window built and its list filled
// and sorted) against one SQL query of the same rows (payees and transfer
// accounts joined) plus the list's own fill and sort of the same strings in
// a plain list of the same columns; and one tick of a row's box (the
// reconciled balance computed again, the totals shown and the window laid
// out again) against one SUM over the ticked rows.
//
//   pw_bench_reconcile [--transactions=N] [--million-rows=M] [benchmark flags]
//
// The book (two accounts, N transactions, 94,000 unless given, which lists
// about 50,000 rows in the first account, with transfers, splits and voids
// and 50 payees) is written as the user's data file in a temporary home;
// nothing in it is reconciled. Before the timings the window's rows are
// checked cell by cell against the plain list, and with every row ticked
// the window's reconciled balance against the starting balance plus the
// SUM; a difference ends the program with status 1. Ratios are of the
// medians of five repetitions.
//
// --million-rows=M (1,000,000 for the goal) also opens the window, in a
// process of its own, on an account of M unreconciled rows written by SQL
// into a book of its own, and prints the time until its first screen is
// filled, the time until every row is read and the balances shown (checked
// against SQL sums), and the memory the window took then (resident set
// above the one before, and the peak), beside the memory of the register's
// model of the same rows read whole.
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
#include "app/shell/LRegisterModel.h"
#include "bench/BenchBook.h"
#include "bench/BenchHome.h"
#include "bench/BenchMemory.h"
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
    if (bCloseWhenFilled) PostCommand(kCmdFrameClose);
  }
  Clock::time_point filled;
  bool bCloseWhenFilled = true;  // closes as soon as the first rows show
};

// The statement's closing balance as the user types it.
const char* kClosingBalance = "1,000.00";

void BM_QueryAndFill(benchmark::State& state) {
  for (auto _ : state) QueryAndFill();
}

// From the start dialog's OK (the model reads the first rows) until the
// window's list shows them, as the dialog opens it.
void BM_OpenWindow(benchmark::State& state) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", g.account);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    LReconcileModel model(g.profile, key);
    if (!model.Begin(0, g.statementDate, kClosingBalance, kReconcileFirstRows))
      state.SkipWithError("the model did not begin");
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

// ---- A million rows ----

double MB(long kb) { return static_cast<double>(kb) * 1024 / 1e6; }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The window on an account of `rows` unreconciled rows, in this process
// (the child): prints the times and the memory; false when the book cannot
// be written or a balance differs from SQL.
bool MillionChild(int rows) {
  LProfile profile;
  if (!profile.OpenDatabase("Pursewell")) return false;
  LDataStore* store = profile.pStore;
  // One bank account never reconciled, its rows by date over 20 years as a
  // book grows, payments and deposits, a tenth of them cleared, one in 97
  // void, payees 1-50.
  const LString insert = StringPrintf(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Description, "
      "Note, Category, TransactionDate, TransactionNumber, TaxDeductible, Reserved, Cleared, Deleted, Void, "
      "TransactionType, Reconciled, SplitTransaction, FITID) SELECT 10000000 + i, 900, (i * 7919) %% 200000 - 100000, "
      "1 + i %% 50, 0, 0, '', 'note ' || i, 0, date('2006-01-01', '+' || (i * 7300 / %d) || ' days'), '', 0, '', "
      "i %% 10 = 0, 0, i %% 97 = 0, (i * 7919) %% 200000 < 100000, 0, 0, '' FROM n",
      rows, rows);
  // An account of its own (the template's are left as they are).
  if (!WritePayees(store) ||
      !store->Exec("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, LastReconciled, Deleted) "
                   "VALUES (900, 'Checking', 1, 100000, '0', 0)") ||
      !store->Exec(insert.c_str()) || !RebuildAllMonthlyBalances(store)) {
    std::printf("cannot write the book\n");
    return false;
  }
  g.profile = &profile;
  profile.pStore->ReleaseMemory();
  const time_t statementDate = std::time(nullptr);
  const long before = StatusKB("VmRSS:");
  ResetPeakKB();
  const Clock::time_point start = Clock::now();
  LReconcileModel model(&profile, "900");
  if (!model.Begin(0, statementDate, kClosingBalance, kReconcileFirstRows)) return false;
  TimedReconcileWindow window(&model);
  window.bCloseWhenFilled = false;
  Clock::time_point complete;
  bool same = false;
  long kept = 0, peak = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!model.IsComplete()) return;
    poll.stop();
    complete = Clock::now();
    kept = StatusKB("VmRSS:");
    peak = StatusKB("VmHWM:");
    // The balances against SQL sums over the book.
    LSQLQuery sums(store,
                   "SELECT 100000 + TOTAL(CASE WHEN Reconciled != 0 THEN Amount END), COUNT(CASE WHEN Reconciled = 0 "
                   "THEN 1 END), TOTAL(CASE WHEN Reconciled = 0 AND Cleared != 0 THEN Amount END) FROM Transactions "
                   "WHERE Account = 900 AND Deleted = 0 AND Void = 0");
    const int64_t opening = sums.GetInt64(0, 0), cleared = sums.GetInt64(2, 0);
    same = model.nOpeningBalance == opening && model.nReconciledBalance == opening + cleared &&
           static_cast<int64_t>(model.rows.size()) == sums.GetInt64(1, 0) &&
           window.GetListRowCount(kIdReconcileList) == static_cast<int>(model.rows.size());
    std::printf("million: %zu rows listed; opening %lld, reconciled %lld: %s SQL\n", model.rows.size(),
                static_cast<long long>(model.nOpeningBalance), static_cast<long long>(model.nReconciledBalance),
                same ? "equal to" : "DIFFERENT FROM");
    window.PostCommand(kCmdFrameClose);
  });
  poll.start(5);
  window.Run(nullptr);
  std::printf("million: first screen %.1f ms, every row read %.1f ms\n", Ms(window.filled - start),
              Ms(complete - start));
  std::printf("million: window resident %.1f MB above before, peak %.1f MB above\n", MB(kept - before),
              MB(peak - before));
  // The register's model of the same rows, read whole as the register
  // reads them in the end.
  const long registerBefore = StatusKB("VmRSS:");
  ResetPeakKB();
  {
    LRegisterModel registerModel(&profile);
    registerModel.Load(900, "1900-01-01", "2100-12-31", false);
    std::printf("million: register %d rows resident %.1f MB above before, peak %.1f MB above\n",
                registerModel.RowCount(), MB(StatusKB("VmRSS:") - registerBefore),
                MB(StatusKB("VmHWM:") - registerBefore));
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--million-child") == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    BenchHome home("pw-bench-reconcile-million");
    QApplication app(argc, argv);
    if (!home.IsReady() || !InstallBenchDataFile(1)) return 1;
    return MillionChild(std::atoi(argv[2])) ? 0 : 1;
  }
  int transactions = kDefaultTransactions, millionRows = 0;
  InitBenchmarkArguments(argc, argv, {{"--transactions=", &transactions}, {"--million-rows=", &millionRows}});
  if (millionRows > 0) {
    std::string out;
    const bool ran = RunSelf({"pw_bench_reconcile", "--million-child", std::to_string(millionRows)}, &out);
    std::printf("%s%s", out.c_str(), ran ? "" : "million: the measurement FAILED\n");
    if (!ran) return 1;
  }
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
  if (!model.Begin(0, g.statementDate, kClosingBalance, kReconcileFirstRows)) return 1;
  bool matches = false;
  LReconcileWindow window(&model);
  g.window = &window;
  QTimer::singleShot(0, [&] {
    window.FinishRows();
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

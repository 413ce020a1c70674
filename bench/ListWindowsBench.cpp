// Opening the Payees and the Categories windows from the main window, as a
// click on their commands does, on a large book: from the command until the
// window's list is filled, and the whole round trip (the window shown and
// closed, the main window refreshed and painted again), against one SQL
// query of the same rows filled into a plain list with the list's own sort.
//
//   pw_bench_list_windows [--transactions=N] [benchmark flags]
//
// The book (N transactions, 100,000 unless given, over 20 years and 50
// accounts, with transfers, splits and voids, and one payee for every eight
// transactions, as imports make one per statement text) is written as the
// user's data file in a temporary home; the main window shows the account
// with the most transactions over all years. Before the timings each
// window's rows are checked against its plain list (the same keys and texts
// in the same order); a difference ends the program with status 1. Ratios
// are of the medians of nine repetitions, run interleaved.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell/LAppDelegate.h"
#include "app/shell/MainDialog.h"
#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LPayeesWindow.h"
#include "bench/BenchBook.h"
#include "bench/BenchHome.h"
#include "bench/RatioReporter.h"
#include "datastore/LFinance.h"
#include "datastore/LSQLDatabase.h"
#include "datastore/LSQLTable.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "program/LProgram.h"
#include "testsupport/BookGenerator.h"
#include "toolkit/LDialog.h"
#include "toolkit/LListView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace {

constexpr int kDefaultTransactions = 100000;
constexpr int kPlainList = 100;

using Clock = std::chrono::steady_clock;

// The rows of each window, as one statement gives them (key, texts): the
// payees in table order, sorted by the list by name; the categories as a
// tree (each header followed by its children, by name), which the list
// sorts by type keeping that order within each type.
constexpr const char* kPayeesSQL =
    "SELECT ID, PayName FROM PayAccounts WHERE IFNULL(CAST(Deleted AS INTEGER), 0) = 0 AND "
    "IFNULL(PayName, '') != 'Balance Adjusting Entry' ORDER BY rowid";
constexpr const char* kCategoriesSQL =
    "SELECT k.ID, CASE WHEN IFNULL(CAST(k.Parent AS INTEGER), 0) = 0 OR p.ID IS NULL THEN k.PayCategory ELSE "
    "p.PayCategory || ' | ' || k.PayCategory END, CASE WHEN IFNULL(k.Expense, '') = '' OR "
    "CAST(k.Expense AS INTEGER) != 0 THEN 'Expense' ELSE 'Income' END FROM Categories k "
    "LEFT JOIN Categories p ON p.ID = k.Parent AND IFNULL(CAST(p.Deleted AS INTEGER), 0) = 0 "
    "WHERE IFNULL(CAST(k.Deleted AS INTEGER), 0) = 0 ORDER BY 3, IFNULL(p.PayCategory, k.PayCategory) COLLATE "
    "NOCASE, p.ID IS NOT NULL, k.PayCategory COLLATE NOCASE";

// One list window of the benchmark: its command, its plain list and query.
struct ListWindow {
  ListWindow(const char* n, int c, const char* q, int cols, int sort)
      : name(n), command(c), sql(q), columns(cols), sortColumn(sort) {}
  const char* name;
  int command;  // the main window's command that opens it
  const char* sql;
  int columns;     // key column included
  int sortColumn;  // the column the window's list sorts by
  LDialog plain;   // the plain list, sorted as the window's
  LListViewSorter sorter;
  Clock::time_point filled;        // when the window's list was last filled
  std::vector<std::string> cells;  // the window's cells at its last opening
};

struct State {
  MainDialog* main = nullptr;
  ListWindow payees{"Payees", kCmdPayees, kPayeesSQL, 2, 1};
  ListWindow categories{"Categories", kCmdCategories, kCategoriesSQL, 3, 2};
  bool keepCells = false;  // the next opening copies the window's cells
};
State g;

// Notes when the window's list is filled (and its cells when asked), then
// closes the window.
void NoteFilled(LRecordListWindow* window, ListWindow* which) {
  QCoreApplication::sendPostedEvents();
  which->filled = Clock::now();
  if (g.keepCells) {
    which->cells.clear();
    for (int r = 0; r < window->GetListRowCount(kIdRecordList); ++r) {
      for (int c = 0; c < which->columns; ++c) {
        char text[kShortTextSize];
        window->GetListItemText(kIdRecordList, r, c, text);
        which->cells.emplace_back(text);
      }
    }
  }
  window->PostCommand(kCmdFrameClose);
}

// Notes the filling of the program's own list windows as the main
// window's commands open them: their list is filled by the time they show.
class FilledWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* native = dynamic_cast<LCocoaWindowBase*>(watched);
    LWindow* window = native && native->delegate() ? native->delegate()->llibWindow() : nullptr;
    if (auto* payees = dynamic_cast<LPayeesWindow*>(window)) {
      NoteFilled(payees, &g.payees);
    } else if (auto* categories = dynamic_cast<LCategoriesWindow*>(window)) {
      NoteFilled(categories, &g.categories);
    }
    return false;
  }
};
FilledWatch g_filled;

// Runs the command as a click does, until the main window has refreshed
// and painted; the time until the list was filled goes to *open.
double RoundTrip(ListWindow* which, double* open) {
  const Clock::time_point start = Clock::now();
  g.main->SendCommand(which->command);
  QCoreApplication::processEvents();
  const Clock::time_point end = Clock::now();
  *open = std::chrono::duration<double>(which->filled - start).count();
  return std::chrono::duration<double>(end - start).count();
}

void BM_Open(benchmark::State& state, ListWindow* which) {
  for (auto _ : state) {
    double open = 0;
    RoundTrip(which, &open);
    state.SetIterationTime(open);
  }
}

void BM_RoundTrip(benchmark::State& state, ListWindow* which) {
  for (auto _ : state) {
    double open = 0;
    state.SetIterationTime(RoundTrip(which, &open));
  }
}

// One query of the rows, then the list's own fill and sort.
void QueryAndFill(ListWindow* which) {
  LDialog* w = &which->plain;
  w->DeleteAllListRows(kPlainList);
  LSQLStatement rows(g.main->profile.pStore, which->sql);
  while (rows.Step()) {
    char key[32];
    std::snprintf(key, sizeof key, "%lld", static_cast<long long>(rows.GetInt64(0, 0)));
    if (which->columns == 2) {
      w->AddListRow(kPlainList, key, rows.GetText(1), nullptr);
    } else {
      w->AddListRow(kPlainList, key, rows.GetText(1), rows.GetText(2), nullptr);
    }
  }
  which->sorter.SortByColumnAscending(which->sortColumn, true);
  QCoreApplication::sendPostedEvents();
}

void BM_QueryAndFill(benchmark::State& state, ListWindow* which) {
  for (auto _ : state) QueryAndFill(which);
}

void MakePlainList(ListWindow* which) {
  static const LVColDynamicGlobal kColumns[] = {
      {"", 0, 0, false}, {"Name", 34, 0, false}, {"Type", 9, 0, false}, {nullptr, 0, 0, false}};
  static const LVColDynamicGlobal kTwoColumns[] = {{"", 0, 0, false}, {"Name", 45, 0, false}, {nullptr, 0, 0, false}};
  which->plain.CreateNativeWindow(400, 600, kWindowStyleTitled, false, nullptr);
  LListFlags flags;
  which->plain.AddListView(kPlainList, &flags, 0, 0, 400, 600);
  which->plain.SetListColumns(kPlainList, which->columns == 2 ? kTwoColumns : kColumns);
  which->sorter.Attach(&which->plain, kPlainList);
}

// The window's cells, as opened through the main window, against the plain
// list's.
bool WindowMatchesPlainList(ListWindow* which) {
  g.keepCells = true;
  double open = 0;
  RoundTrip(which, &open);
  g.keepCells = false;
  QueryAndFill(which);
  const int rows = which->plain.GetListRowCount(kPlainList);
  if (which->cells.size() != static_cast<size_t>(rows * which->columns)) {
    std::printf("%s: the window has %zu rows, the plain list %d\n", which->name, which->cells.size() / which->columns,
                rows);
    return false;
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < which->columns; ++c) {
      char text[kShortTextSize];
      which->plain.GetListItemText(kPlainList, r, c, text);
      if (which->cells[static_cast<size_t>(r * which->columns + c)] != text) {
        std::printf("%s row %d column %d: window \"%s\", plain list \"%s\"\n", which->name, r, c,
                    which->cells[static_cast<size_t>(r * which->columns + c)].c_str(), text);
        return false;
      }
    }
  }
  std::printf("%s: %d rows, the window's list matches the query and the list's own sort\n", which->name, rows);
  return true;
}

// One payee for every eight transactions, named as statements name them,
// with keys after the template's own.
bool WritePayees(LDataStore* store, int count) {
  const char* kinds[] = {"POS PURCHASE", "CARD PAYMENT", "DIRECT DEBIT", "ONLINE TRANSFER", "ATM WITHDRAWAL"};
  LSQLWriteTransaction transaction(store);
  int64_t first = 1;
  {
    LSQLQuery last(store, "SELECT IFNULL(MAX(ID), 0) + 1 FROM PayAccounts");
    first = last.GetInt64(0, 1);
  }
  LSQLStatement insert(store,
                       "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (?1, ?2, '', 0, 0)");
  if (!transaction.IsActive() || !insert.IsValid()) return false;
  for (int i = 0; i < count; ++i) {
    char name[kShortTextSize];
    std::snprintf(name, sizeof name, "%s SHOP %u #%d", kinds[i % 5], (static_cast<unsigned>(i) * 7919u) % 9000 + 1000,
                  i);
    insert.Reset();
    insert.BindInt64(1, first + i);
    insert.BindText(2, name);
    if (!insert.Run()) return false;
  }
  return ExecFormattedSQL(store, "DELETE FROM RecordKeys WHERE ListName = 'PayAccounts'") &&
         ExecFormattedSQL(store, "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('PayAccounts', '%lld')",
                          static_cast<long long>(first + count)) &&
         transaction.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions;
  InitBenchmarkArguments(argc, argv, {{"--transactions=", &transactions}}, true);
  BenchHome home("pw-bench-list-windows");
  if (!home.IsReady()) return 1;
  QApplication app(argc, argv);
  if (!InstallBenchDataFile(transactions) || !WriteLargeBenchBook(transactions)) return 1;
  {
    LDataStore store("Pursewell");
    if (!WritePayees(&store, transactions / 8 + 1)) return 1;
  }

  InitProgramServices();
  // The program's own windows, noted when they are filled.
  QCoreApplication::instance()->installEventFilter(&g_filled);
  MainDialog window;
  g.main = &window;
  window.CreateAndShow();
  {
    LSQLQuery largest(window.profile.pStore,
                      "SELECT t.Account FROM Transactions t JOIN Accounts a ON a.ID = t.Account WHERE t.Deleted = 0 "
                      "AND a.Deleted = 0 AND a.AcctType <> 4 GROUP BY t.Account ORDER BY COUNT(*) DESC LIMIT 1");
    const int account = static_cast<int>(largest.GetInt64(0, 0));
    window.SelectPullDownItem(kIdPeriodSelector, kPeriodAll);
    window.SelectPullDownItem(kIdAccountSelector,
                              window.FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(account)));
    window.SendCommand(kCmdAccountSelected);
    QCoreApplication::processEvents();
  }
  MakePlainList(&g.payees);
  MakePlainList(&g.categories);
  const bool matches = WindowMatchesPlainList(&g.payees) && WindowMatchesPlainList(&g.categories);

  for (ListWindow* which : {&g.payees, &g.categories}) {
    const std::string name = which->name;
    benchmark::RegisterBenchmark(("Open" + name).c_str(), BM_Open, which)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark((name + "RoundTrip").c_str(), BM_RoundTrip, which)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("Plain" + name).c_str(), BM_QueryAndFill, which)->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  if (matches) benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Payees: command until filled / query + plain fill", "OpenPayees", "PlainPayees");
  reporter.PrintRatio("Payees: round trip / query + plain fill", "PayeesRoundTrip", "PlainPayees");
  reporter.PrintRatio("Categories: command until filled / query + plain fill", "OpenCategories", "PlainCategories");
  reporter.PrintRatio("Categories: round trip / query + plain fill", "CategoriesRoundTrip", "PlainCategories");
  benchmark::Shutdown();
  g.payees.plain.Destroy();
  g.categories.plain.Destroy();
  return matches ? 0 : 1;
}

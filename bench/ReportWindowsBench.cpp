// The report windows on a large book, run headless: the category journal of
// the busiest category opened until its list is filled, against one SQL
// statement that reads the same rows plus the fill of a list with the same
// texts; and the category report over all years, timed from the period
// dialog's OK (RunReportView) to its first screen (the window shown with
// its title and list painted) against the same window shown over rows
// already built (the least any first screen costs), and to its whole list
// painted against the fastest way found to the same figures (one pass over
// the period's rows summed in hash maps, bench/PlainReportStatements.h) and
// against the window's reading alone (its worker's new connection); the
// whole list both opened again (the worker reading over the connection
// kept from the last reading) and first opened (over a new connection).
//
//   pw_bench_report_windows [--transactions=N] [benchmark flags]
//
// The book (N transactions, 100,000 unless given, over 20 years and 50
// accounts, with transfers, splits and voids) is written through the data
// store into a copy of the template data file. Before the timings the
// journal's rows are checked against the statement's (keys, order and
// amounts), the report window's rows against the report builder's and the
// builder's figures against the scan's; a difference ends the program with
// status 1. Nine repetitions, run interleaved; ratios are of the medians.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/reports/LCategoryReport.h"
#include "app/reports/LReportReader.h"
#include "app/reports/LReportView.h"
#include "app/transactions/LJournalWindows.h"
#include "bench/BenchHome.h"
#include "bench/PlainReportStatements.h"
#include "bench/RatioReporter.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "testsupport/BookGenerator.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LMacWindowManager.h"

namespace {

constexpr int kDefaultTransactions = 100000;
constexpr int kFirstYear = 2005;
constexpr int kYears = 20;

// The journal's rows in one statement: the payments of the category over
// the period that the category report sums (transfers and the rows of
// deleted accounts left out), a split transaction by its lines of the
// category, with the texts the journal shows.
constexpr const char* kPlainJournal =
    "SELECT t.ID, t.TransactionDate, t.TransactionNumber, IFNULL(p.PayName, ''), t.Note, CASE WHEN "
    "t.SplitTransaction = 1 THEN s.Amount ELSE t.Amount END "
    "FROM Transactions t LEFT JOIN SplitTransactions s ON t.SplitTransaction = 1 AND s.TransactionID = t.ID "
    "AND s.Deleted = 0 LEFT JOIN PayAccounts p ON p.ID = t.PayAccount "
    "JOIN Accounts a ON a.ID = t.Account AND a.Deleted = 0 "
    "WHERE t.Deleted = 0 AND IFNULL(t.Void, 0) = 0 AND IFNULL(t.ReferencedAccount, 0) = 0 AND "
    "t.TransactionDate BETWEEN '%Q' AND '%Q' AND t.TransactionType != 0 AND "
    "(CASE WHEN t.SplitTransaction = 1 THEN s.Category ELSE t.Category END) = %d "
    "ORDER BY t.TransactionDate, t.rowid, s.rowid";

const LVColDynamicGlobal kPlainColumns[] = {
    {"ID", 0, 0, false},   {"Date", 13, 0, false},    {"Number", 11, 0, false},  {"Payee", 28, 0, false},
    {"Note", 15, 0, true}, {"Payment", 15, 1, false}, {"Deposit", 15, 1, false}, {nullptr, 0, 0, false},
};

struct State {
  LProfile profile;
  LReportPeriod period;
  char from[kShortTextSize] = "";
  char to[kShortTextSize] = "";
  int category = 0;  // the category with the most payments
  std::string journalSql;
  std::string path;                     // the book's file
  LFrameWindow* plainWindow = nullptr;  // holds the list the plain fill fills
};
State g;

LWindow* ModalWindow() {
  LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow();
  return modal && modal->delegate() ? modal->delegate()->llibWindow() : nullptr;
}

// Runs `open` (which runs a window modally) and ends the window once the
// list `listId` of the modal window has rows; `filled` sees the window
// first.
void OpenUntilFilled(int listId, const std::function<void()>& open, const std::function<void(LWindow*)>& filled) {
  QTimer check;
  check.setInterval(0);
  QObject::connect(&check, &QTimer::timeout, [&] {
    LWindow* w = ModalWindow();
    if (!w || w->GetListRowCount(listId) == 0) return;
    check.stop();
    if (filled) filled(w);
    w->EndDialog(kCmdCancel);
  });
  check.start();
  open();
}

// Reads the journal's statement; each row's texts go to the callback.
int ReadPlainJournal(const std::function<void(char (*)[kShortTextSize])>& row) {
  char cells[7][kShortTextSize];
  int count = 0;
  for (LSQLQuery q(g.profile.pStore, g.journalSql.c_str()); q.nColumns; q.Next(), ++count) {
    SNPrintf(cells[0], kShortTextSize, "%lld", static_cast<long long>(q.GetInt64(0, 0)));
    for (int i = 1; i < 5; ++i) q.GetText(static_cast<uint64_t>(i), "", cells[i]);
    char stored[kShortTextSize];
    std::memcpy(stored, cells[1], sizeof stored);
    FormatLocaleDate(stored, cells[1]);  // the journal shows the user's date format
    FormatMoney(g.profile, -q.GetInt64(5, 0), cells[5], "", false);
    cells[6][0] = '\0';
    if (row) row(cells);
  }
  return count;
}

void BM_PlainJournal(benchmark::State& state) {
  LWindow* w = g.plainWindow;
  for (auto _ : state) {
    w->DeleteAllListRows(kIdJournalList);
    ReadPlainJournal([w](char(*cells)[kShortTextSize]) {
      w->AddListRow(kIdJournalList, cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], nullptr);
    });
    benchmark::DoNotOptimize(w->GetListRowCount(kIdJournalList));
  }
}

void BM_CategoryJournal(benchmark::State& state) {
  for (auto _ : state) {
    LCategoryJournalWindow journal(&g.profile, g.period.tStart, g.period.tEnd, g.category, kJournalPayments);
    OpenUntilFilled(
        kIdJournalList, [&] { journal.Run(nullptr); }, nullptr);
  }
}

void BM_ScanCategories(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ScanCategoryFigures(g.profile.pStore, g.from, g.to));
}

// Reads the category figures over the store as the report window's worker
// does; false, with the run marked failed, when it cannot.
bool ReadFiguresAsTheWorker(benchmark::State& state, LDataStore* store) {
  LCategoryFigures figures(g.period);
  figures.bInParts = true;  // as LCategoryReport::MakeFigures gives them
  if (!figures.Read(store)) {
    state.SkipWithError("cannot read the figures");
    return false;
  }
  benchmark::DoNotOptimize(figures.sums.data());
  return true;
}

// The report window's reading alone, as its worker reads (LReportReader):
// a new read-only connection to the file, the figures read.
void BM_WorkerRead(benchmark::State& state) {
  for (auto _ : state) {
    LDataStore store(kNoOpen);
    if (!store.Open(g.path.c_str(), true)) {
      state.SkipWithError("cannot open the book");
      break;
    }
    if (!ReadFiguresAsTheWorker(state, &store)) break;
  }
}

// The same reading over a connection kept from the last one, as the
// worker reads when the report is opened again: the pages come from the
// connection's cache.
void BM_WorkerReadKept(benchmark::State& state) {
  LDataStore store(kNoOpen);
  if (!store.Open(g.path.c_str(), true)) {
    state.SkipWithError("cannot open the book");
    return;
  }
  if (!ReadFiguresAsTheWorker(state, &store)) return;
  for (auto _ : state)
    if (!ReadFiguresAsTheWorker(state, &store)) break;
}

using Clock = std::chrono::steady_clock;

// Sees the paints of the report window's list: the first one (the first
// screen) and the first one with rows in the list (the whole list); after
// the latter, or the first one when asked, it ends the window.
class ListPaints : public QObject {
 public:
  Clock::time_point first, filled;
  bool seenFirst = false, seenFilled = false;
  bool endAtFirst = false;

  void Reset(bool endAtFirstPaint) {
    seenFirst = seenFilled = false;
    endAtFirst = endAtFirstPaint;
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || seenFilled) return false;
    LWindow* w = ModalWindow();
    if (!w || !object->parent() || object->parent() != static_cast<QObject*>(w->GetListView(kIdReportList)))
      return false;
    const Clock::time_point now = Clock::now();
    if (!seenFirst) {
      seenFirst = true;
      first = now;
    }
    if (endAtFirst || w->GetListRowCount(kIdReportList) > 0) {
      seenFilled = true;
      filled = now;
      // Ended once this paint is done.
      QTimer::singleShot(0, [w] { w->EndDialog(kCmdCancel); });
    }
    return false;
  }
};
ListPaints g_paints;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Opens the category report as the period dialog's OK does; the times from
// the start to its first screen and to its whole list go to the callback.
void OpenCategoryReport(const std::function<void(double first, double filled)>& times) {
  LCategoryReport report(&g.profile, &g.period);
  g_paints.Reset(false);
  const Clock::time_point start = Clock::now();
  RunReportView(&report, nullptr);
  report.FreeTotals();
  if (g_paints.seenFilled) times(Seconds(start, g_paints.first), Seconds(start, g_paints.filled));
}

void BM_CategoryReportFirstScreen(benchmark::State& state) {
  for (auto _ : state) {
    bool seen = false;
    OpenCategoryReport([&](double first, double) {
      state.SetIterationTime(first);
      seen = true;
    });
    if (!seen) state.SkipWithError("the report window was not painted");
  }
}

// Opened again: the worker reads over the connection kept from the last
// reading (LReportReader), its cache holding the book's pages.
void BM_CategoryReportWindow(benchmark::State& state) {
  for (auto _ : state) {
    bool seen = false;
    OpenCategoryReport([&](double, double filled) {
      state.SetIterationTime(filled);
      seen = true;
    });
    if (!seen) state.SkipWithError("the report window's rows were not painted");
  }
}

// The first window after the book was opened (or the kept connection
// closed): the worker reads over a new connection.
void BM_CategoryReportWindowNewConnection(benchmark::State& state) {
  for (auto _ : state) {
    CloseKeptReportConnection();
    bool seen = false;
    OpenCategoryReport([&](double, double filled) {
      state.SetIterationTime(filled);
      seen = true;
    });
    if (!seen) state.SkipWithError("the report window's rows were not painted");
  }
}

// The category report with its rows built once: building them again
// copies them, and nothing is read.
class BuiltCategoryReport : public LCategoryReport {
 public:
  BuiltCategoryReport() : LCategoryReport(&g.profile, &g.period) { bWhole = built.GenerateRows(); }
  ~BuiltCategoryReport() override {
    FreeTotals();
    built.FreeTotals();
  }
  std::unique_ptr<LReportFigures> MakeFigures() const override { return nullptr; }
  bool GenerateRows() override {
    for (const LReportRow* row = built.lstRows.pHead; row; row = row->pNext) {
      int cells = 0;
      for (const LReportCell* cell = row->lstCells.pHead; cell; cell = cell->pNext) ++cells;
      LReportRow* copy = AddRow(cells, row->nKind, row->nIndent, row->nTrailingPad, row->bRule,
                                {row->CellText(0), row->CellText(1), row->CellText(2)});
      int index = 0;
      for (const LReportCell* cell = row->lstCells.pHead; cell; cell = cell->pNext)
        copy->SetCellStyle(index++, cell->nStyle);
    }
    nCount = built.nCount;
    return bWhole;
  }

  LCategoryReport built{&g.profile, &g.period};
  bool bWhole = false;  // the rows built once are the whole report
};

// The same window over rows built beforehand (as RunReportView opens it):
// from the start to its list's first paint, the least any first screen of
// the report costs.
void BM_ReportWindowShown(benchmark::State& state) {
  BuiltCategoryReport report;
  for (auto _ : state) {
    g_paints.Reset(true);
    const Clock::time_point start = Clock::now();
    RunReportView(&report, nullptr);
    if (!g_paints.seenFirst) state.SkipWithError("the window was not painted");
    state.SetIterationTime(Seconds(start, g_paints.first));
  }
}

// The journal's list against the statement's rows.
bool JournalMatches() {
  std::vector<std::string> plain;
  ReadPlainJournal([&](char(*cells)[kShortTextSize]) {
    plain.push_back(std::string(cells[0]) + "|" + cells[1] + "|" + cells[3] + "|" + cells[5]);
  });
  std::vector<std::string> shown;
  LCategoryJournalWindow journal(&g.profile, g.period.tStart, g.period.tEnd, g.category, kJournalPayments);
  OpenUntilFilled(
      kIdJournalList, [&] { journal.Run(nullptr); },
      [&](LWindow* w) {
        for (int row = 0; row < w->GetListRowCount(kIdJournalList); ++row) {
          std::string text;
          for (int column : {0, 1, 3, 5}) {
            char cell[kShortTextSize];
            w->GetListItemText(kIdJournalList, row, column, cell);
            if (column != 0) text += '|';
            text += cell;
          }
          shown.push_back(text);
        }
      });
  const bool same = shown == plain && !plain.empty();
  for (size_t i = 0; !same && i < std::max(shown.size(), plain.size()); ++i)
    std::printf("  %s  /  %s\n", i < shown.size() ? shown[i].c_str() : "-", i < plain.size() ? plain[i].c_str() : "-");
  std::printf("category journal: %zu rows, %s the statement's\n", shown.size(),
              same ? "the same as" : "NOT THE SAME AS");
  return same;
}

// The report window's list against the builder's rows.
bool ReportMatches() {
  LCategoryReport built(&g.profile, &g.period);
  const bool whole = built.GenerateRows();
  std::vector<std::string> expected;
  for (const LReportRow* row = built.lstRows.pHead; row; row = row->pNext)
    expected.push_back(std::string(static_cast<size_t>(row->nIndent) * 3, ' ') + row->CellText(0));
  LCategoryReport report(&g.profile, &g.period);
  std::vector<std::string> shown;
  OpenUntilFilled(
      kIdReportList, [&] { RunReportView(&report, nullptr); },
      [&](LWindow* w) {
        for (int row = 0; row < w->GetListRowCount(kIdReportList); ++row) {
          char cell[kShortTextSize];
          w->GetListItemText(kIdReportList, row, 0, cell);
          shown.push_back(cell);
        }
      });
  // The builder's figures against the scan's.
  std::vector<std::string> builder, scanned;
  for (const LReportRow* row = built.lstRows.pHead; row; row = row->pNext)
    if (row->nIndent > 0 && row->nKey != kNoRowKey)
      builder.push_back(std::string(row->CellText(0)) + "|" + row->CellText(1) + "|" + row->CellText(2));
  for (int income = 1; income >= 0; --income)
    for (const PlainFigure& figure : ScanCategoryFigures(g.profile.pStore, g.from, g.to)) {
      const int64_t amount = income ? figure.in : figure.out;
      if (amount == 0) continue;
      char money[kShortTextSize];
      FormatMoney(g.profile, amount, money, "", false);
      const std::string name = figure.name.empty() ? "Not categorized" : figure.name;
      scanned.push_back(name + (income ? "||" + std::string(money) : "|" + std::string(money) + "|"));
    }
  report.FreeTotals();
  built.FreeTotals();
  const bool same = whole && shown == expected && expected.size() > 4 && builder == scanned;
  std::printf("category report window: %zu rows, %s the builder's, whose figures are %s the scan's\n", shown.size(),
              shown == expected ? "the same as" : "NOT THE SAME AS",
              builder == scanned ? "the same as" : "NOT THE SAME AS");
  return same;
}

bool MakeBook(int transactions, std::string* folder) {
  const std::string path = pwtest::CopyTemplateBook(folder);
  if (path.empty()) return false;
  g.path = path;
  g.profile.pStore = new LDataStore(kNoOpen);
  if (!g.profile.pStore->OpenExisting(path.c_str())) return false;
  pwtest::BookOptions options;
  options.transactions = transactions;
  options.accounts = 50;
  options.years = kYears;
  options.firstYear = kFirstYear;
  if (pwtest::GenerateBook(g.profile.pStore, options).transactions.empty()) return false;
  // Named categories for the generator's keys, in place of the template's
  // tree.
  if (!g.profile.pStore->Exec("DELETE FROM Categories; DELETE FROM RecordKeys WHERE ListName = 'Categories'") ||
      !g.profile.pStore->Exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 29) "
                              "INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) "
                              "SELECT k, 'Category ' || k, 0, 0, k % 4 != 0, 0 FROM n"))
    return false;
  MakeTime(&g.period.tStart, kFirstYear, 1, 1, 0, 0, 0);
  MakeTime(&g.period.tEnd, kFirstYear + kYears - 1, 12, 31, 23, 59, 59);
  FormatDate(g.period.tStart, g.from);
  FormatDate(g.period.tEnd, g.to);
  LSQLQuery busiest(g.profile.pStore,
                    "SELECT Category FROM Transactions WHERE Deleted = 0 AND TransactionType != 0 AND Category > 0 "
                    "GROUP BY Category ORDER BY COUNT(*) DESC LIMIT 1");
  g.category = static_cast<int>(busiest.GetInt64(0, 0));
  g.journalSql = StringPrintf(kPlainJournal, g.from, g.to, g.category).c_str();
  return g.category > 0;
}

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions;
  InitBenchmarkArguments(argc, argv, {{"--transactions=", &transactions}}, true);
  // A home of its own: the windows keep their placement in the preferences.
  BenchHome home("pw-bench-report-windows");
  if (!home.IsReady()) return 1;
  QApplication app(argc, argv);
  CopyStringBounded(g.profile.szCurrencySymbol, "$", kShortTextSize);
  CopyStringBounded(g.profile.szDecimalSymbol, ".", kShortTextSize);
  CopyStringBounded(g.profile.szThousandsSymbol, ",", kShortTextSize);
  g.profile.nCurrencyDigits = 2;
  std::string folder;
  if (transactions <= 0 || !MakeBook(transactions, &folder)) {
    std::fprintf(stderr, "cannot make the book\n");
    return 1;
  }
  int rows = 0;
  g.profile.pStore->QueryInt("SELECT COUNT(*) FROM Transactions", &rows);
  std::printf("book: %d transactions rows; journal of category %d\n", rows, g.category);

  // A plain window with a list of the journal's columns for the plain fill.
  LFrameWindow plain;
  plain.CreateNativeWindow(800, 600, kWindowStyleTitled, false, nullptr);
  plain.CreateListViewWithDefaults(kIdJournalList);
  plain.SetListColumns(kIdJournalList, kPlainColumns);
  g.plainWindow = &plain;

  const bool same = JournalMatches() && ReportMatches();
  if (same) {
    auto add = [](const char* name, void (*fn)(benchmark::State&)) {
      benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
    };
    add("PlainJournal", BM_PlainJournal);
    add("CategoryJournal", BM_CategoryJournal);
    add("ScanCategories", BM_ScanCategories);
    add("WorkerRead", BM_WorkerRead);
    add("WorkerReadKept", BM_WorkerReadKept);
    auto manual = [](const char* name, void (*fn)(benchmark::State&)) {
      benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    manual("CategoryReportWindow", BM_CategoryReportWindow);
    manual("CategoryReportWindowNewConnection", BM_CategoryReportWindowNewConnection);
    manual("CategoryReportFirstScreen", BM_CategoryReportFirstScreen);
    manual("ReportWindowShown", BM_ReportWindowShown);
    app.installEventFilter(&g_paints);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    app.removeEventFilter(&g_paints);
    reporter.PrintRatio("category journal filled / statement + list fill", "CategoryJournal", "PlainJournal");
    reporter.PrintRatio("category report first screen / window shown", "CategoryReportFirstScreen",
                        "ReportWindowShown");
    reporter.PrintRatio("category report list painted / scan", "CategoryReportWindow", "ScanCategories");
    reporter.PrintRatio("category report list painted, new connection / scan", "CategoryReportWindowNewConnection",
                        "ScanCategories");
    reporter.PrintRatio("category report list painted / worker's read", "CategoryReportWindow", "WorkerRead");
    reporter.PrintRatio("worker's read / scan", "WorkerRead", "ScanCategories");
    reporter.PrintRatio("worker's read, kept connection / scan", "WorkerReadKept", "ScanCategories");
    for (const char* name : {"CategoryReportFirstScreen", "CategoryReportWindow", "CategoryReportWindowNewConnection",
                             "WorkerRead", "WorkerReadKept", "ScanCategories"})
      if (reporter.times.count(name)) std::printf("%-34s %8.1f ms (median)\n", name, reporter.times.at(name));
  }
  benchmark::Shutdown();
  plain.Destroy();
  CloseKeptReportConnection();
  g.profile.CloseDatabase();
  if (!folder.empty()) DeleteFolderRecursive(folder.c_str());
  return same ? 0 : 1;
}

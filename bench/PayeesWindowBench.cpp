// The Payees window on a book of many payees (imports make one payee per
// statement text): opening the window until its list is filled, against one
// SQL query of the same rows plus the list's own fill and sort of the same
// strings in a plain list; and Find over the whole list (the match is the
// last row), against one LIKE query for the same text.
//
//   pw_bench_payees [--payees=N] [benchmark flags]
//
// The book (N payees, 50,000 unless given, a few of them deleted) is written
// as the user's data file in a temporary home. Before the timings the
// window's rows are checked against the plain list (the same keys and names
// in the same order) and Find's row against the LIKE query's one key; a
// difference ends the program with status 1. Ratios are of the medians of
// five repetitions.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "app/transactions/LPayeesWindow.h"
#include "bench/BenchHome.h"
#include "bench/RatioReporter.h"
#include "datastore/LSQLDatabase.h"
#include "datastore/LSQLTable.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "toolkit/LDialog.h"
#include "toolkit/LListView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace {

constexpr int kDefaultPayees = 50000;
constexpr int kPlainList = 100;
constexpr const char* kFindToken = "zq-last-row";

const LVColDynamicGlobal kColumns[] = {{"", 0, 0, false}, {"Payee", 45, 0, false}, {nullptr, 0, 0, false}};

// The rows of the window and the plain list come from the same statement.
constexpr const char* kRowsSQL =
    "SELECT ID, PayName FROM PayAccounts WHERE Deleted = 0 AND IFNULL(PayName, '') != 'Balance Adjusting "
    "Entry' ORDER BY rowid";

struct State {
  LProfile* profile = nullptr;
  LPayeesWindow* window = nullptr;  // open for the Find timings
  LDialog* plain = nullptr;         // the plain list
  LListViewSorter sorter;           // the plain list's sorter
  std::string likeSQL;
  int64_t lastKey = 0;  // the key of the window's last row
};
State g;

using Clock = std::chrono::steady_clock;

// Writes the payees in one transaction: texts as statements give them.
bool WritePayees(LDataStore* store, int count) {
  const char* kinds[] = {"POS PURCHASE", "CARD PAYMENT", "DIRECT DEBIT", "ONLINE TRANSFER", "ATM WITHDRAWAL"};
  const char* shops[] = {"CORNER GROCERY", "Electric Co", "coffee house",  "BOOKS & MORE",  "O'Brien's Pub",
                         "Gas Station",    "Pharmacy 24", "Water Utility", "Insurance Ltd", "Hardware Depot"};
  LSQLWriteTransaction transaction(store);
  LSQLStatement insert(store,
                       "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (?1, ?2, ?3, 0, ?4)");
  if (!transaction.IsActive() || !insert.IsValid()) return false;
  uint32_t seed = 24;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 1; i <= count; ++i) {
    char name[kShortTextSize], notes[kShortTextSize];
    std::snprintf(name, sizeof name, "%s %s %u #%d", kinds[next() % 5], shops[next() % 10], next() % 9000 + 1000, i);
    std::snprintf(notes, sizeof notes, i % 7 == 0 ? "imported %d" : "", i);
    insert.Reset();
    insert.BindInt64(1, i);
    insert.BindText(2, name);
    insert.BindText(3, notes);
    insert.BindInt64(4, i % 97 == 0 ? 1 : 0);
    if (!insert.Run()) return false;
  }
  return ExecFormattedSQL(store, "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('PayAccounts', '%d')",
                          count + 1) &&
         transaction.Commit();
}

// One query of the rows, then the list's own fill and sort.
void QueryAndFill() {
  LDialog* w = g.plain;
  w->DeleteAllListRows(kPlainList);
  LSQLStatement rows(g.profile->pStore, kRowsSQL);
  while (rows.Step()) {
    char key[32];
    std::snprintf(key, sizeof key, "%lld", static_cast<long long>(rows.GetInt64(0, 0)));
    w->AddListRow(kPlainList, key, rows.GetText(1), nullptr);
  }
  g.sorter.SortByColumnAscending(1, true);
  QCoreApplication::sendPostedEvents();
}

// The Payees window that notes when its list is filled and closes then.
class TimedPayeesWindow : public LPayeesWindow {
 public:
  using LPayeesWindow::LPayeesWindow;
  void OnInitDialog() override {
    LPayeesWindow::OnInitDialog();
    QCoreApplication::sendPostedEvents();
    filled = Clock::now();
    PostCommand(kCmdFrameClose);
  }
  Clock::time_point filled;
};

void BM_QueryAndFill(benchmark::State& state) {
  for (auto _ : state) QueryAndFill();
}

void BM_OpenWindow(benchmark::State& state) {
  for (auto _ : state) {
    TimedPayeesWindow window(g.profile);
    const Clock::time_point start = Clock::now();
    window.Run(nullptr);
    state.SetIterationTime(std::chrono::duration<double>(window.filled - start).count());
  }
}

std::vector<int64_t> LikeQuery() {
  std::vector<int64_t> keys;
  for (LSQLQuery q(g.profile->pStore, g.likeSQL.c_str()); q.nColumns; q.Next()) keys.push_back(q.GetInt64(0, 0));
  return keys;
}

void BM_LikeQuery(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LikeQuery());
}

// Find's row; -1 when it found none.
int FindInWindow() {
  g.window->bFound = false;
  g.window->SendCommand(kCmdListFind);
  return g.window->bFound ? g.window->nFindRow : -1;
}

void BM_FindInWindow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindInWindow());
}

// The window's rows against the plain list's, cell by cell.
bool WindowMatchesPlainList() {
  QueryAndFill();
  const int rows = g.plain->GetListRowCount(kPlainList);
  if (g.window->GetListRowCount(kIdRecordList) != rows) {
    std::printf("the window has %d rows, the plain list %d\n", g.window->GetListRowCount(kIdRecordList), rows);
    return false;
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2; ++c) {
      char a[kShortTextSize], b[kShortTextSize];
      g.window->GetListItemText(kIdRecordList, r, c, a);
      g.plain->GetListItemText(kPlainList, r, c, b);
      if (std::strcmp(a, b) != 0) {
        std::printf("row %d column %d: window \"%s\", plain list \"%s\"\n", r, c, a, b);
        return false;
      }
    }
  }
  std::printf("%d rows: the window's list matches the query and the list's own sort\n", rows);
  return true;
}

bool FindMatchesLike() {
  const int row = FindInWindow();
  const std::vector<int64_t> keys = LikeQuery();
  char key[kShortTextSize] = "";
  if (row >= 0) g.window->GetListItemText(kIdRecordList, row, 0, key);
  const bool same =
      keys.size() == 1 && row == g.window->GetListRowCount(kIdRecordList) - 1 && ParseInt64(key) == keys[0];
  std::printf("Find %s the LIKE query (row %d, key %s)\n", same ? "agrees with" : "DOES NOT AGREE WITH", row, key);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  int payees = kDefaultPayees;
  InitBenchmarkArguments(argc, argv, {{"--payees=", &payees}});
  // A home of its own for the user's data file and preferences.
  BenchHome home("pw-bench-payees");
  if (!home.IsReady()) return 1;
  QApplication app(argc, argv);
  LString problem;
  if (payees <= 0 || !InstallUserDataFile(&problem)) {
    std::printf("cannot install the data file: %s\n", problem.c_str());
    return 1;
  }
  LProfile profile;
  if (!profile.OpenDatabase("Pursewell") || !WritePayees(profile.pStore, payees)) {
    std::printf("cannot write the payees\n");
    return 1;
  }
  g.profile = &profile;

  LDialog plain;
  plain.CreateNativeWindow(400, 600, kWindowStyleTitled, false, nullptr);
  LListFlags flags;
  plain.AddListView(kPlainList, &flags, 0, 0, 400, 600);
  plain.SetListColumns(kPlainList, kColumns);
  g.sorter.Attach(&plain, kPlainList);
  g.plain = &plain;

  // Find takes its text from this stand-in for the prompt.
  SetTextPromptForTesting(
      [](char text[], const char*, LNativeView, const char*, const char*, const char*, const char*) {
        CopyStringBounded(text, kFindToken, kShortTextSize);
        return true;
      });

  bool matches = false;
  LPayeesWindow window(&profile);
  g.window = &window;
  QTimer::singleShot(0, [&] {
    matches = WindowMatchesPlainList();
    // The text only the window's last row holds, in its notes.
    char last[kShortTextSize];
    window.GetListItemText(kIdRecordList, window.GetListRowCount(kIdRecordList) - 1, 0, last);
    g.lastKey = ParseInt64(last);
    matches = matches && ExecFormattedSQL(profile.pStore, "UPDATE PayAccounts SET Notes = 'paid %s' WHERE ID = %lld",
                                          kFindToken, static_cast<long long>(g.lastKey));
    g.likeSQL = std::string("SELECT ID FROM PayAccounts WHERE Deleted = 0 AND (PayName LIKE '%") + kFindToken +
                "%' OR Notes LIKE '%" + kFindToken + "%')";
    matches = FindMatchesLike() && matches;

    benchmark::RegisterBenchmark("QueryAndFill", BM_QueryAndFill)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenWindow", BM_OpenWindow)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("LikeQuery", BM_LikeQuery)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FindInWindow", BM_FindInWindow)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    if (matches) benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("open the window until filled / query + plain fill", "OpenWindow", "QueryAndFill");
    reporter.PrintRatio("find over the whole list / one LIKE query", "FindInWindow", "LikeQuery");
    window.PostCommand(kCmdFrameClose);
  });
  window.Run(nullptr);
  benchmark::Shutdown();
  plain.Destroy();
  SetTextPromptForTesting(nullptr);
  return matches ? 0 : 1;
}

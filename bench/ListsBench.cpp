// The list view with many rows: filling a list of eight text columns through
// the toolkit (ending with its one queued reload), sorting it by a column
// through the window's sorter, and reloading it with a selection to keep,
// each against building the same rows as plain strings.
//
//   pw_bench_lists [--rows=N] [benchmark flags]
//
// N rows (100,000 unless given) are made once as texts. Before timing, the
// filled list is checked against the plain rows, and the sorted list against
// the plain rows sorted the same way. Each benchmark runs five times; the
// ratios of the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "toolkit/LDialog.h"
#include "toolkit/LListView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/views/LCocoaListView.h"

namespace {

constexpr int kDefaultRows = 100000;
constexpr int kColumnCount = 8;
constexpr int kList = 1001;

const LVColDynamicGlobal kColumns[] = {
    {"", 0, 0, false},       {"Date", 10, 0, false},  {"Num", 6, 0, false},    {"Payee", 24, 0, true},
    {"Category", 16, 0, false}, {"Memo", 16, 0, false}, {"Amount", 12, 1, false}, {"Balance", 12, 1, false},
    {nullptr, 0, 0, false}};

using Row = std::vector<std::string>;

struct State {
  std::vector<Row> rows;  // the texts, made once
  LDialog* window = nullptr;
  LListViewSorter sorter;
};
State g;

void MakeRows(int count) {
  std::mt19937 engine(24);
  auto random = [&engine] { return static_cast<unsigned>(engine()); };
  const char* payees[] = {"Corner Grocery", "Payroll", "Electric Company", "Rent", "Coffee Shop", "Water Utility",
                          "Bookstore", "Gas Station", "Pharmacy", "Insurance"};
  g.rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    char date[16], number[16], amount[32], balance[32], key[16];
    std::snprintf(key, sizeof key, "%d", i + 1);
    std::snprintf(date, sizeof date, "20%02u-%02u-%02u", 10 + random() % 16, 1 + random() % 12, 1 + random() % 28);
    std::snprintf(number, sizeof number, "%u", 100 + random() % 9000);
    std::snprintf(amount, sizeof amount, "%d.%02u", static_cast<int>(random() % 20000) - 10000, random() % 100);
    std::snprintf(balance, sizeof balance, "%u.%02u", random() % 1000000, random() % 100);
    g.rows.push_back({key, date, number, payees[random() % 10], "Household:Food", "memo " + std::to_string(i % 97),
                      amount, balance});
  }
}

// The same rows as plain strings: the baseline every list time is set against.
void BM_PlainStrings(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Row> copy;
    copy.reserve(g.rows.size());
    for (const Row& row : g.rows) {
      Row r;
      r.reserve(kColumnCount);
      for (const std::string& text : row) r.emplace_back(text.c_str());
      copy.push_back(std::move(r));
    }
    benchmark::DoNotOptimize(copy.data());
  }
}

void Fill() {
  g.window->DeleteAllListRows(kList);
  for (const Row& r : g.rows)
    g.window->AddListRow(kList, r[0].c_str(), r[1].c_str(), r[2].c_str(), r[3].c_str(), r[4].c_str(), r[5].c_str(),
                         r[6].c_str(), r[7].c_str(), nullptr);
  QCoreApplication::processEvents();  // the one queued reload
}

void BM_FillList(benchmark::State& state) {
  for (auto _ : state) Fill();
}

void BM_SortList(benchmark::State& state) {
  Fill();
  bool ascending = true;
  for (auto _ : state) {
    g.sorter.SortByColumnAscending(3, ascending);
    ascending = !ascending;
  }
}

void BM_ReloadList(benchmark::State& state) {
  Fill();
  auto* list = static_cast<LCocoaListViewImpl*>(g.window->GetListView(kList));
  std::vector<LTreeNode*> nodes;
  for (size_t r = 0; r < g.rows.size(); r += 100) nodes.push_back(list->manager()->treeNodeOfRow(static_cast<int>(r), nullptr));
  list->manager()->selectNodes(nodes, false);
  for (auto _ : state) list->manager()->reloadAndRestoreSelections();
  if (list->numberOfSelectedRows() != static_cast<int>(nodes.size())) state.SkipWithError("selection lost");
}

// The list's texts against the plain rows, sorted the same way when asked.
bool ListMatches(bool sortedByPayee) {
  std::vector<Row> expected = g.rows;
  if (sortedByPayee)
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Row& a, const Row& b) { return CompareNatural(a[3].c_str(), b[3].c_str()) < 0; });
  if (g.window->GetListRowCount(kList) != static_cast<int>(expected.size())) return false;
  char text[kShortTextSize];
  for (size_t r = 0; r < expected.size(); ++r)
    for (int c = 0; c < kColumnCount; ++c)
      if (!g.window->GetListItemText(kList, static_cast<int>(r), c, text) || expected[r][c] != text) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int rows = kDefaultRows;
  std::vector<char*> args;
  std::string repetitions = "--benchmark_repetitions=5";
  args.push_back(argv[0]);
  args.push_back(repetitions.data());
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0) rows = std::atoi(argv[i] + 7);
    else args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  QApplication app(argc, argv);
  if (rows <= 0) return 1;
  MakeRows(rows);

  LDialog window;
  window.CreateNativeWindow(900, 600, kWindowStyleTitled, false, nullptr);
  window.ShowWindow(kPlacementCenterOnScreen, true);
  g.window = &window;
  LListFlags flags;
  window.AddListView(kList, &flags, 0, 0, 880, 580);
  window.SetListColumns(kList, kColumns);
  g.sorter.Attach(&window, kList);

  Fill();
  const bool filled = ListMatches(false);
  g.sorter.SortByColumnAscending(3, true);
  const bool sorted = ListMatches(true);
  std::printf("%d rows: the filled list %s the plain rows; sorted by payee it %s them sorted the same way\n", rows,
              filled ? "matches" : "DOES NOT MATCH", sorted ? "matches" : "DOES NOT MATCH");

  benchmark::RegisterBenchmark("PlainStrings", BM_PlainStrings)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FillList", BM_FillList)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SortList", BM_SortList)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReloadList", BM_ReloadList)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("fill (add rows + one reload) / plain strings", "FillList", "PlainStrings");
  reporter.PrintRatio("sort by payee (+ reload) / plain strings", "SortList", "PlainStrings");
  reporter.PrintRatio("reload keeping 1% selected / plain strings", "ReloadList", "PlainStrings");
  benchmark::Shutdown();
  window.Destroy();
  return filled && sorted ? 0 : 1;
}

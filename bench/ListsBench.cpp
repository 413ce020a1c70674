// The list view with many rows, against a plain QTableView over a minimal
// model of the same rows (texts kept as std::string, converted to QString
// only when the view asks for a cell): filling the list through the toolkit
// until it is shown, sorting it by a column through the window's sorter, and
// reloading it keeping 1% of its rows selected; the table does the same
// three things its own plain way.
//
//   pw_bench_lists [--rows=N] [benchmark flags]
//
// N rows (100,000 unless given) of eight text columns are made once. Before
// timing, the list and the table are filled and every cell the list's view
// shows is compared with the table's, and with the rows as made; then both
// are sorted by payee and compared again with the rows sorted the same way;
// a difference ends the program with status 1. Each benchmark runs five
// times; the ratios of the medians are printed at the end, with the reload
// time per row (the same at every size when the reload is linear).
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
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
constexpr int kPayeeColumn = 3;
constexpr int kSelectEvery = 100;  // 1% of the rows are selected for the reload
constexpr int kWidth = 880, kHeight = 580;

const LVColDynamicGlobal kColumns[] = {{"", 0, 0, false},        {"Date", 10, 0, false},     {"Num", 6, 0, false},
                                       {"Payee", 24, 0, true},   {"Category", 16, 0, false}, {"Memo", 16, 0, false},
                                       {"Amount", 12, 1, false}, {"Balance", 12, 1, false},  {nullptr, 0, 0, false}};

using Row = std::vector<std::string>;

// The minimal model: the cells as std::string, row after row; a cell
// becomes a QString when the view asks for it.
class PlainModel : public QAbstractTableModel {
 public:
  std::vector<std::string> cells;  // row r's cells at [r * kColumnCount, (r + 1) * kColumnCount)

  void Fill(const std::vector<Row>& rows) {
    beginResetModel();
    cells.clear();
    cells.reserve(rows.size() * kColumnCount);
    for (const Row& row : rows)
      for (const std::string& text : row) cells.push_back(text);
    endResetModel();
  }
  // Orders the rows by the column's texts in natural order.
  void Sort(int column, bool ascending) {
    const size_t n = cells.size() / kColumnCount;
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const int c = CompareNatural(cells[a * kColumnCount + column].c_str(), cells[b * kColumnCount + column].c_str());
      return ascending ? c < 0 : c > 0;
    });
    beginResetModel();
    std::vector<std::string> sorted;
    sorted.reserve(cells.size());
    for (uint32_t r : order)
      for (int c = 0; c < kColumnCount; ++c) sorted.push_back(std::move(cells[r * kColumnCount + c]));
    cells.swap(sorted);
    endResetModel();
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(cells.size() / kColumnCount);
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kColumnCount; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
    const std::string& text = cells[static_cast<size_t>(index.row()) * kColumnCount + index.column()];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
};

struct State {
  std::vector<Row> rows;  // the texts, made once
  LDialog* window = nullptr;
  LListViewSorter sorter;
  QTableView* table = nullptr;
  PlainModel* model = nullptr;
};
State g;

void MakeRows(int count) {
  std::mt19937 engine(24);
  auto random = [&engine] { return static_cast<unsigned>(engine()); };
  const char* payees[] = {"Corner Grocery", "Payroll",   "Electric Company", "Rent",     "Coffee Shop",
                          "Water Utility",  "Bookstore", "Gas Station",      "Pharmacy", "Insurance"};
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

LCocoaListViewImpl* ListView() { return static_cast<LCocoaListViewImpl*>(g.window->GetListView(kList)); }

// ---- The list -----------------------------------------------------------------

void FillList() {
  g.window->DeleteAllListRows(kList);
  for (const Row& r : g.rows)
    g.window->AddListRow(kList, r[0].c_str(), r[1].c_str(), r[2].c_str(), r[3].c_str(), r[4].c_str(), r[5].c_str(),
                         r[6].c_str(), r[7].c_str(), nullptr);
  QCoreApplication::processEvents();  // the one queued reload, then the paint
}

void SelectEveryHundredthRow() {
  std::vector<int> rows;
  for (size_t r = 0; r < g.rows.size(); r += kSelectEvery) rows.push_back(static_cast<int>(r));
  ListView()->manager()->selectRows(rows, false);
}

void BM_FillList(benchmark::State& state) {
  for (auto _ : state) FillList();
}

// Sorts the filled rows by payee, ascending and descending in turn, each
// time until they are shown.
template <typename Fill, typename SortByPayee>
void TimeSorts(benchmark::State& state, Fill fill, SortByPayee sortByPayee) {
  fill();
  bool ascending = true;
  for (auto _ : state) {
    sortByPayee(ascending);
    QCoreApplication::processEvents();
    ascending = !ascending;
  }
}

void BM_SortList(benchmark::State& state) {
  TimeSorts(state, FillList, [](bool ascending) { g.sorter.SortByColumnAscending(kPayeeColumn, ascending); });
}

void BM_ReloadList(benchmark::State& state) {
  FillList();
  SelectEveryHundredthRow();
  LCocoaListViewManager* m = ListView()->manager();
  for (auto _ : state) {
    m->reloadAndRestoreSelections();
    QCoreApplication::processEvents();
  }
  if (m->selectedRows().size() != (g.rows.size() + kSelectEvery - 1) / kSelectEvery)
    state.SkipWithError("selection lost");
}

// ---- The plain table ------------------------------------------------------------

void FillTable() {
  g.model->Fill(g.rows);
  QCoreApplication::processEvents();
}

void BM_FillTable(benchmark::State& state) {
  for (auto _ : state) FillTable();
}

void BM_SortTable(benchmark::State& state) {
  TimeSorts(state, FillTable, [](bool ascending) { g.model->Sort(kPayeeColumn, ascending); });
}

// The selection as rows, kept across a reset the plain way: the selected
// rows are read from the selection's ranges and selected again as ranges
// that span whole rows.
void BM_ReloadTable(benchmark::State& state) {
  FillTable();
  QItemSelectionModel* selection = g.table->selectionModel();
  QItemSelection every;
  for (size_t r = 0; r < g.rows.size(); r += kSelectEvery)
    every.append(QItemSelectionRange(g.model->index(static_cast<int>(r), 0),
                                     g.model->index(static_cast<int>(r), kColumnCount - 1)));
  selection->select(every, QItemSelectionModel::ClearAndSelect);
  size_t selectedRows = 0;
  for (auto _ : state) {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection->selection())
      for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    g.model->Reset();
    QItemSelection again;
    for (int r : rows) again.append(QItemSelectionRange(g.model->index(r, 0), g.model->index(r, kColumnCount - 1)));
    selection->select(again, QItemSelectionModel::ClearAndSelect);
    QCoreApplication::processEvents();
    selectedRows = rows.size();
  }
  if (selectedRows != (g.rows.size() + kSelectEvery - 1) / kSelectEvery) state.SkipWithError("selection lost");
}

// ---- Checks ---------------------------------------------------------------------

// The rows as made, sorted by payee when asked.
std::vector<Row> Expected(bool sortedByPayee) {
  std::vector<Row> expected = g.rows;
  if (sortedByPayee)
    std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
      return CompareNatural(a[kPayeeColumn].c_str(), b[kPayeeColumn].c_str()) < 0;
    });
  return expected;
}

// Every cell of the list, read through the toolkit and as its view shows
// it, against the table's cells and the expected rows.
bool ListMatchesTable(const std::vector<Row>& expected) {
  QAbstractItemModel* shown = ListView()->model();
  if (g.window->GetListRowCount(kList) != static_cast<int>(expected.size()) ||
      shown->rowCount(QModelIndex()) != static_cast<int>(expected.size()) ||
      g.model->rowCount(QModelIndex()) != static_cast<int>(expected.size()))
    return false;
  char text[kShortTextSize];
  for (size_t r = 0; r < expected.size(); ++r)
    for (int c = 0; c < kColumnCount; ++c) {
      const int row = static_cast<int>(r);
      const QString table = g.model->index(row, c).data().toString();
      if (!g.window->GetListItemText(kList, row, c, text) || expected[r][c] != text ||
          shown->index(row, c).data().toString() != table || table.toStdString() != expected[r][c]) {
        std::printf("row %zu column %d differs: list %s, table %s, made %s\n", r, c, text, table.toUtf8().constData(),
                    expected[r][c].c_str());
        return false;
      }
    }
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
    if (std::strncmp(argv[i], "--rows=", 7) == 0)
      rows = std::atoi(argv[i] + 7);
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  QApplication app(argc, argv);
  if (rows <= 0) return 1;
  MakeRows(rows);

  LDialog window;
  window.CreateNativeWindow(kWidth + 20, kHeight + 20, kWindowStyleTitled, false, nullptr);
  window.ShowWindow(kPlacementCenterOnScreen, true);
  g.window = &window;
  LListFlags flags;
  window.AddListView(kList, &flags, 0, 0, kWidth, kHeight);
  window.SetListColumns(kList, kColumns);
  g.sorter.Attach(&window, kList);

  // The plain table: same size, same columns, shown in a window of its own.
  PlainModel model;
  QTableView table;
  table.setModel(&model);
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  table.verticalHeader()->hide();
  table.resize(kWidth, kHeight);
  for (int c = 0; c < kColumnCount; ++c) table.setColumnWidth(c, ListView()->header()->sectionSize(c));
  table.setShowGrid(false);
  table.show();
  g.table = &table;
  g.model = &model;
  // Rows as high as the list's, so that both show as many cells.
  FillList();
  table.verticalHeader()->setMinimumSectionSize(1);
  table.verticalHeader()->setDefaultSectionSize(ListView()->rowHeight());
  FillTable();
  std::printf("last row shown: list %d, table %d\n",
              ListView()->indexAt(QPoint(1, ListView()->viewport()->height() - 1)).row(),
              table.rowAt(table.viewport()->height() - 1));

  const bool filled = ListMatchesTable(Expected(false));
  g.sorter.SortByColumnAscending(kPayeeColumn, true);
  model.Sort(kPayeeColumn, true);
  QCoreApplication::processEvents();
  const bool sorted = ListMatchesTable(Expected(true));
  std::printf("%d rows: the filled list %s the table and the rows; sorted by payee it %s them\n", rows,
              filled ? "matches" : "DOES NOT MATCH", sorted ? "matches" : "DOES NOT MATCH");

  benchmark::RegisterBenchmark("FillTable", BM_FillTable)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FillList", BM_FillList)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SortTable", BM_SortTable)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SortList", BM_SortList)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReloadTable", BM_ReloadTable)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReloadList", BM_ReloadList)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("fill (add rows, reload, paint) / plain table", "FillList", "FillTable");
  reporter.PrintRatio("sort by payee (reload, paint) / plain table", "SortList", "SortTable");
  reporter.PrintRatio("reload keeping 1% selected / plain table", "ReloadList", "ReloadTable");
  for (const char* name : {"ReloadList", "ReloadTable"})
    if (reporter.times.count(name))
      std::printf("%-12s %8.3f us per row at %d rows (CPU %.3f)\n", name, reporter.times[name] * 1000.0 / rows, rows,
                  reporter.cpuTimes[name] * 1000.0 / rows);
  benchmark::Shutdown();
  window.Destroy();
  return filled && sorted ? 0 : 1;
}

// The main window's register on a large book: from choosing the account
// with the most transactions until its whole register is filled and
// painted, against the plain SQL query that reads the same rows in the same
// order with their running balance, and against that query plus one paint
// of the same rows in a plain QTableView over a minimal model (the
// register's texts as std::string, its check boxes as flags), of the same
// size, columns and row height as the register.
//
//   pw_bench_register [--transactions=N] [benchmark flags]
//
// The book (N transactions, 100,000 unless given, over 20 years and 50
// accounts, with transfers, splits and voids) is written through the data
// store as the user's data file in a temporary home. Before the timings the
// register (period "All") is checked row by row against the SQL: the same
// keys in the same order and the same running balances, and the table's
// cells against the register's; a difference ends the program with status
// 1. Ratios are of the medians of nine repetitions, run interleaved.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "bench/BenchBook.h"
#include "bench/BenchHome.h"
#include "bench/RatioReporter.h"
#include "app/shell/MainDialog.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LFile.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "testsupport/BookGenerator.h"

namespace {

constexpr int kDefaultTransactions = 100000;

// The minimal model of the table: the cells as std::string, row after row,
// and a check flag per row shown in column 0; a cell becomes a QString when
// the view asks for it.
class PlainModel : public QAbstractTableModel {
 public:
  int columns = 0;
  std::vector<std::string> cells;  // row r's cells at [r * columns, (r + 1) * columns)
  std::vector<char> checked;       // per row

  void Fill(const std::vector<std::string>& texts, const std::vector<char>& checks) {
    beginResetModel();
    cells = texts;
    checked = checks;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(checked.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns; }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | (index.column() == 0 ? Qt::ItemIsUserCheckable : Qt::NoItemFlags);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return QVariant();
    if (role == Qt::CheckStateRole && index.column() == 0)
      return checked[static_cast<size_t>(index.row())] ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole) return QVariant();
    const std::string& text = cells[static_cast<size_t>(index.row()) * columns + index.column()];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
};

struct State {
  MainDialog* main = nullptr;
  QTableView* table = nullptr;
  PlainModel* model = nullptr;
  std::vector<std::string> texts;  // the register's cells as its view shows them
  std::vector<char> checks;        // the register's check boxes
  int account = 0;        // the account with the most live transactions
  int otherAccount = 0;   // another one, chosen between the timed choices
  std::string sql;        // the plain query
};
State g;

// The plain query: the account's rows by date and key with the running
// balance (starting balance plus the signed sum of the counted amounts).
std::string RegisterSQL(int account) {
  return StringPrintf(
             "WITH acct AS (SELECT a.AcctStartingBal AS start, CASE WHEN t.Asset = '0' THEN -1 ELSE 1 END AS sign "
             "FROM Accounts a JOIN AccountTypes t ON t.ID = CASE WHEN IFNULL(a.AcctType, 0) = 0 THEN 1 ELSE "
             "a.AcctType END WHERE a.ID = %d) "
             "SELECT x.ID, x.TransactionDate, x.TransactionNumber, x.Amount, x.Note, "
             "acct.start + acct.sign * SUM(CASE WHEN IFNULL(CAST(x.Void AS INTEGER), 0) = 0 THEN x.Amount ELSE 0 END) "
             "OVER (ORDER BY x.TransactionDate, x.ID) FROM Transactions x, acct WHERE x.Account = %d AND "
             "x.Deleted = 0 ORDER BY x.TransactionDate, x.ID",
             account, account)
      .c_str();
}

// Reads every row of the query; the number of rows.
int ReadSQL(std::vector<std::pair<std::string, int64_t>>* rows) {
  LSQLQuery query(g.main->profile.pStore, g.sql.c_str());
  int count = 0;
  for (; query.nColumns; query.Next()) {
    char key[kShortTextSize], date[kShortTextSize], number[kShortTextSize], note[kShortTextSize];
    query.GetText(0, "", key);
    query.GetText(1, "", date);
    query.GetText(2, "", number);
    query.GetText(4, "", note);
    benchmark::DoNotOptimize(query.GetInt64(3, 0));
    const int64_t balance = query.GetInt64(5, 0);
    if (rows) rows->emplace_back(key, balance);
    ++count;
  }
  return count;
}

// Counts the paints of the register's rows.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};
PaintCounter g_paints;

// Chooses the account as the selector does, until its register is shown:
// the events already posted (the list's reload, the repaint) are delivered.
void Choose(int account) {
  MainDialog* m = g.main;
  m->SelectPullDownItem(kIdAccountSelector, m->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(account)));
  m->SendCommand(kCmdAccountSelected);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
}

void BM_PlainSQL(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadSQL(nullptr));
}

// From choosing the account until its whole register is painted.
void BM_ChooseAccount(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Choose(g.otherAccount);
    QCoreApplication::processEvents();
    const int paints = g_paints.paints;
    state.ResumeTiming();
    Choose(g.account);
    state.PauseTiming();
    if (g_paints.paints == paints) state.SkipWithError("the register was not painted");
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

// The plain table: the register's rows put in, until they are painted, its
// last rows in view as in the register.
void BM_TablePaint(benchmark::State& state) {
  for (auto _ : state) {
    g.model->Fill(g.texts, g.checks);
    g.table->scrollToBottom();
    QCoreApplication::processEvents();
  }
}

// A table like the register's view: same size, columns and row height,
// showing the register's rows as its view shows them.
void MakeTable(QTableView* table, PlainModel* model) {
  auto* list = static_cast<QTreeView*>(static_cast<QWidget*>(g.main->GetListView(kIdRegister)));
  QAbstractItemModel* shown = list->model();
  model->columns = shown->columnCount(QModelIndex());
  for (int r = 0; r < shown->rowCount(QModelIndex()); ++r) {
    g.checks.push_back(shown->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    for (int c = 0; c < model->columns; ++c) g.texts.push_back(shown->index(r, c).data().toString().toStdString());
  }
  table->setModel(model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setShowGrid(false);
  table->verticalHeader()->hide();
  table->verticalHeader()->setMinimumSectionSize(1);
  table->verticalHeader()->setDefaultSectionSize(list->sizeHintForRow(0));
  table->resize(list->size());
  for (int c = 0; c < model->columns; ++c) {
    table->setColumnWidth(c, list->header()->sectionSize(c));
    table->setColumnHidden(c, list->isColumnHidden(c));
  }
  table->show();
  g.table = table;
  g.model = model;
  model->Fill(g.texts, g.checks);
  QCoreApplication::processEvents();
}

// The table's cells against the register's.
bool TableMatchesRegister() {
  QAbstractItemModel* shown = static_cast<QTreeView*>(static_cast<QWidget*>(g.main->GetListView(kIdRegister)))->model();
  if (g.model->rowCount(QModelIndex()) != shown->rowCount(QModelIndex())) return false;
  for (int r = 0; r < shown->rowCount(QModelIndex()); ++r)
    for (int c = 0; c < g.model->columns; ++c)
      if (g.model->index(r, c).data().toString() != shown->index(r, c).data().toString() ||
          (c == 0 && g.model->index(r, c).data(Qt::CheckStateRole).toInt() !=
                         shown->index(r, c).data(Qt::CheckStateRole).toInt())) {
        std::printf("row %d column %d: the table differs from the register\n", r, c);
        return false;
      }
  return true;
}

bool RegisterMatchesSQL() {
  std::vector<std::pair<std::string, int64_t>> rows;
  ReadSQL(&rows);
  MainDialog* m = g.main;
  if (m->GetListRowCount(kIdRegister) != static_cast<int>(rows.size())) {
    std::printf("register has %d rows, the SQL %zu\n", m->GetListRowCount(kIdRegister), rows.size());
    return false;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    char key[kShortTextSize], balance[kShortTextSize], expected[kShortTextSize];
    m->GetListItemText(kIdRegister, static_cast<int>(r), 0, key);
    m->GetListItemText(kIdRegister, static_cast<int>(r), 8, balance);
    FormatMoney(m->profile, rows[r].second, expected, "", false);
    char payee[kShortTextSize];
    m->GetListItemText(kIdRegister, static_cast<int>(r), 4, payee);
    // A void row keeps the balance of the row before it.
    if (std::strcmp(payee, "VOID*VOID*VOID") == 0 && r > 0) FormatMoney(m->profile, rows[r - 1].second, expected, "", false);
    if (rows[r].first != key || std::strcmp(balance, expected) != 0) {
      std::printf("row %zu: register %s %s, SQL %s %s\n", r, key, balance, rows[r].first.c_str(), expected);
      return false;
    }
  }
  std::printf("%zu rows: the register matches the SQL (keys, order, running balances)\n", rows.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions;
  InitBenchmarkArguments(argc, argv, {{"--transactions=", &transactions}}, true);
  // A home of its own for the user's data file and preferences.
  BenchHome home("pw-bench-register");
  if (!home.IsReady()) return 1;
  QApplication app(argc, argv);
  if (!InstallBenchDataFile(transactions) || !WriteLargeBenchBook(transactions)) return 1;

  MainDialog window;
  g.main = &window;
  window.CreateAndShow();
  {
    LSQLQuery largest(window.profile.pStore,
                      "SELECT t.Account FROM Transactions t JOIN Accounts a ON a.ID = t.Account WHERE t.Deleted = 0 "
                      "AND a.Deleted = 0 AND a.AcctType <> 4 GROUP BY t.Account ORDER BY COUNT(*) DESC LIMIT 2");
    g.account = static_cast<int>(largest.GetInt64(0, 0));
    largest.Next();
    g.otherAccount = static_cast<int>(largest.GetInt64(0, 0));
  }
  g.sql = RegisterSQL(g.account);
  window.SelectPullDownItem(kIdPeriodSelector, kPeriodAll);
  static_cast<QWidget*>(window.GetListView(kIdRegister))->findChild<QWidget*>("qt_scrollarea_viewport")->installEventFilter(&g_paints);
  Choose(g.account);
  QCoreApplication::processEvents();
  const bool matches = RegisterMatchesSQL();
  PlainModel model;
  QTableView table;
  MakeTable(&table, &model);
  const bool tableMatches = TableMatchesRegister();
  std::printf("the table %s the register\n", tableMatches ? "matches" : "DOES NOT MATCH");

  benchmark::RegisterBenchmark("PlainSQL", BM_PlainSQL)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TablePaint", BM_TablePaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ChooseAccount", BM_ChooseAccount)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("choose account to register painted / plain SQL", "ChooseAccount", "PlainSQL");
  const auto& t = reporter.times;
  const auto& cpu = reporter.cpuTimes;
  if (t.count("ChooseAccount") && t.count("PlainSQL") && t.count("TablePaint"))
    std::printf("ratio %-44s %8.2f  (ChooseAccount / (PlainSQL + TablePaint); CPU %.2f)\n",
                "choose account to register painted / SQL + table",
                t.at("ChooseAccount") / (t.at("PlainSQL") + t.at("TablePaint")),
                cpu.at("ChooseAccount") / (cpu.at("PlainSQL") + cpu.at("TablePaint")));
  benchmark::Shutdown();
  window.Destroy();
  return matches && tableMatches ? 0 : 1;
}

// The clicks of the main window's register on a large book, each timed as
// the program does it (through the main window's commands, until the
// answer is shown and painted) against the best alternative giving the
// same answer:
//   - choosing the account with the most transactions, until its whole
//     register is filled and painted, against the plain SQL query that
//     reads the same rows in the same order with their running balance,
//     and that query plus one paint of the same rows in a plain QTableView
//     over a minimal model (the register's texts as std::string, its check
//     boxes as flags) of the same size, columns and row height;
//   - Find with no match over the whole register (the prompt answered at
//     once), until the "not found" message shows, against one SQL statement
//     testing the same texts of the account's rows;
//   - saving a transaction: from the Edit dialog's OK (a new amount) until
//     the register shows it, against the plain SQL writes of the same
//     change (the row, its month rows, the current balance) plus the
//     register's query and the plain table's paint;
//   - Reconcile: from the start dialog's OK until the "Reconcile with
//     Statement" window's list is painted (its first screen; the other rows
//     are read on a worker), against one SQL query of the listed rows with
//     their cell texts plus a plain table of the window list's size and
//     texts painted.
//
//   pw_bench_register [--transactions=N] [--rows-read-whole=N] [--large-account-rows=N]
//                     [benchmark flags]
//
// --rows-read-whole sets the most transactions the main window reads in
// one pass (the program's own limit unless given; a longer register shows
// its ends first and reads the rest on a worker): ChooseAccount times the
// first screen, ChooseAccountEveryRow the whole register read and painted.
// --large-account-rows adds an account of N transactions in date order over
// the year to last 31 December (as the import of a year's long statement
// leaves them, thousands a day); ChooseLargeAccount times its first screen.
//
// The book (N transactions, 100,000 unless given, over 20 years and 50
// accounts, with transfers, splits and voids) is written through the data
// store as the user's data file in a temporary home. Before the timings
// each answer is checked: the register (period "All") row by row against
// the SQL (keys, order, running balances) and the table's cells against
// the register's; Find's answer against the statement's, for a text that
// matches and one that does not; the book after the program's save against
// the book after the plain writes (the transaction's row, the account's
// month rows and current balance); the reconcile window's rows against the
// query's. A difference ends the program with status 1. Ratios are of the
// medians of nine repetitions, run interleaved.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QSize>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/kit/LTextPrompt.h"
#include "app/reconcile/LReconcileWindow.h"
#include "app/shell/LAppDelegate.h"
#include "app/shell/MainDialog.h"
#include "app/transactions/LTransactionDialog.h"
#include "bench/BenchBook.h"
#include "bench/BenchHome.h"
#include "bench/RatioReporter.h"
#include "bench/ReconcileRows.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "program/LProgram.h"
#include "testsupport/BookGenerator.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LMacWindowManager.h"
#include "toolkit/views/LCocoaListView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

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

// A plain table and its model: the rows a window's list shows, its size,
// columns and row height.
struct PlainTable {
  QTableView view;
  PlainModel model;
  std::vector<std::string> texts;  // the list's cells as its view shows them
  std::vector<char> checks;        // the list's check boxes
  QSize size;                      // the list's, in pixels
  int rowHeight = 20;              // pixels
  std::vector<int> widths;         // of the list's columns, in pixels
  std::vector<char> hidden;        // the list's hidden columns
};

struct State {
  MainDialog* main = nullptr;
  PlainTable* registerTable = nullptr;   // the register's rows (main's)
  PlainTable* reconcileTable = nullptr;  // the reconcile window's rows (main's)
  int account = 0;                       // the account with the most live transactions
  int otherAccount = 0;                  // another one, chosen between the timed choices
  int largeAccount = 0;                  // the account of --large-account-rows; 0 none
  std::string sql;                       // the plain query
  // Find: the text typed into its prompt, the plain statement.
  std::string findText;
  std::string findSQL;
  // Saving: the transaction edited (a payment of the account in the middle
  // of its dates), its two amounts as stored (negative), the amount the
  // next save writes and when the dialog's OK was pressed.
  int64_t editKey = 0;
  int64_t editAmounts[2] = {0, 0};
  int editMonth = 0;       // its month's TimeStamp in MonthlyBalances
  int64_t saveAmount = 0;  // what the next save stores
  Clock::time_point okPressed;
  // Reconcile: the rows' query and when the start dialog's OK was pressed.
  std::string reconcileSQL;
  Clock::time_point startOK;
};
State g;

// The LWindow whose native window runs the innermost modal loop; null when
// none.
LWindow* ModalWindow() {
  LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow();
  return modal && modal->isVisible() && modal->delegate() ? modal->delegate()->llibWindow() : nullptr;
}

// The LWindow of a native window; null for any other object.
LWindow* WindowOf(QObject* object) {
  auto* native = dynamic_cast<LCocoaWindowBase*>(object);
  return native && native->delegate() ? native->delegate()->llibWindow() : nullptr;
}

// The list control's view of a window.
LCocoaListViewImpl* ListOf(LWindow* window, int list) {
  return dynamic_cast<LCocoaListViewImpl*>(static_cast<QWidget*>(window->GetListView(list)));
}

void AnswerTransactionDialog(LTransactionDialog* dialog);

// Watches the answers of the clicks: a message box shown (its text kept,
// the box closed again), the Add/Edit Transaction dialog shown (answered,
// AnswerTransactionDialog), the reconcile window's list painted (the window
// closed again, its cells kept when asked).
class AnswerWatch : public QObject {
 public:
  Clock::time_point boxShown;               // when the last message box showed
  std::string boxText;                      // its text
  Clock::time_point listPainted;            // when the reconcile window's list was painted
  bool closeReconcile = false;              // the next paint of its list closes the window
  bool keepReconcileCells = false;          // ... after copying its cells into g.reconcileTable
  std::vector<std::string> reconcileCells;  // the window's cells by LWindow, row after row

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        boxShown = Clock::now();
        boxText = (box->text() + " | " + box->informativeText()).toStdString();
        QMetaObject::invokeMethod(
            box, [box] { box->done(0); }, Qt::QueuedConnection);
      } else if (auto* dialog = dynamic_cast<LTransactionDialog*>(WindowOf(watched))) {
        QMetaObject::invokeMethod(
            dialog->hWindow, [dialog] { AnswerTransactionDialog(dialog); }, Qt::QueuedConnection);
      }
    } else if (event->type() == QEvent::Paint && closeReconcile) {
      auto* window = dynamic_cast<LReconcileWindow*>(ModalWindow());
      if (window && watched == ListOf(window, kIdReconcileList)->viewport()) {
        listPainted = Clock::now();
        closeReconcile = false;
        if (!keepReconcileCells) {
          window->PostCommand(kCmdFrameClose);
        } else {
          // The cells of every row, once the rows after the first screen
          // are read, outside the paint.
          QMetaObject::invokeMethod(
              window->hWindow,
              [this, window] {
                window->FinishRows();
                KeepCells(window);
                window->PostCommand(kCmdFrameClose);
              },
              Qt::QueuedConnection);
        }
      }
    }
    return false;
  }

 private:
  void KeepCells(LReconcileWindow* window);
};
AnswerWatch g_watch;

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

// Find's plain statement: the account's first row by date and key whose
// number, payee text or note holds ?1 (in lower case; letter case ignored)
// or whose amount without its sign, with or without the currency symbol,
// holds ?2; no row when none matches.
std::string FindSQL(int account) {
  return StringPrintf(
             "SELECT t.ID FROM Transactions t LEFT JOIN PayAccounts p ON p.ID = t.PayAccount "
             "LEFT JOIN Accounts a ON a.ID = t.ReferencedAccount WHERE t.Account = %d AND "
             "IFNULL(CAST(t.Deleted AS INTEGER), 0) = 0 AND (instr(lower(IFNULL(t.TransactionNumber, '')), ?1) OR "
             "instr(lower(CASE WHEN t.ReferencedAccount <> 0 THEN (CASE WHEN t.Amount <= 0 THEN 'Transfer to ' "
             "ELSE 'Transfer from ' END) || IFNULL(a.AcctName, '') ELSE IFNULL(p.PayName, '') END), ?1) OR "
             "instr(lower(IFNULL(t.Note, '')), ?1) OR "
             "instr('$' || printf('%%,d.%%02d', abs(t.Amount) / 100, abs(t.Amount) %% 100), ?2)) "
             "ORDER BY t.TransactionDate, t.ID LIMIT 1",
             account)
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
  m->SelectPullDownItem(kIdAccountSelector,
                        m->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(account)));
  m->SendCommand(kCmdAccountSelected);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
}

void BM_PlainSQL(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadSQL(nullptr));
}

// From choosing the account until the first screen of its register is
// painted (a register read in two steps has its ends then); another
// account is chosen before each timing.
void TimeChoice(benchmark::State& state, int account) {
  for (auto _ : state) {
    state.PauseTiming();
    Choose(g.otherAccount);
    QCoreApplication::processEvents();
    const int paints = g_paints.paints;
    state.ResumeTiming();
    Choose(account);
    state.PauseTiming();
    if (g_paints.paints == paints) state.SkipWithError("the register was not painted");
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_ChooseAccount(benchmark::State& state) { TimeChoice(state, g.account); }

// The account of --large-account-rows; the worker that reads the rest of
// its register is stopped by the next choice.
void BM_ChooseLargeAccount(benchmark::State& state) { TimeChoice(state, g.largeAccount); }

// A checking account of that many transactions, one a day back from
// today's year in date order as an import writes them, with its month
// cache; its key.
int WriteLargeAccount(int rows) {
  LDataStore* store = g.main->profile.pStore;
  const char* sql[] = {
      "INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, Deleted) "
      "SELECT MAX(ID) + 1, 'Imported', 1, 0, 0, 0 FROM Accounts",
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Category, "
      "TransactionDate, TransactionNumber, Cleared, Deleted, Void, TransactionType, Reconciled, SplitTransaction, "
      "Note) SELECT 100000000 + i, (SELECT MAX(ID) FROM Accounts), (i %% 9 - 4) * 1234 + i, 0, 0, 0, 0, "
      "date('now', 'start of year', '-1 days', '-' || ((%d - i) * 365 / %d) || ' days'), '', 1, 0, 0, "
      "CASE WHEN i %% 9 >= 4 THEN 0 ELSE 1 END, 0, 0, 'line ' || i FROM n"};
  if (!store->Exec(sql[0]) || !store->Exec(StringPrintf(sql[1], rows, rows, rows).c_str())) return 0;
  int account = 0;
  if (!store->QueryInt("SELECT MAX(ID) FROM Accounts", &account)) return 0;
  char first[kShortTextSize];
  LTransactionsTable(store).GetFirstTransactionDate(account, first);
  if (!LMonthlyBalancesTable(store).Rebuild(account, first) || !LAccountsTable(store).UpdateAllCurrentBalances())
    return 0;
  return account;
}

// From choosing the account until every row of its register is read and
// painted: a register read in two steps waits for its worker and the
// second fill.
void BM_ChooseAccountEveryRow(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Choose(g.otherAccount);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    Choose(g.account);
    g.main->registerController.FinishRegisterRows();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    state.PauseTiming();
    if (!g.main->registerController.registerModel.IsComplete()) state.SkipWithError("the register was not read whole");
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

// The plain table: the list's rows put in, until they are painted, its
// last rows in view as in the list.
void PaintTable(PlainTable* table) {
  table->model.Fill(table->texts, table->checks);
  table->view.scrollToBottom();
  QCoreApplication::processEvents();
}

void BM_TablePaint(benchmark::State& state) {
  for (auto _ : state) PaintTable(g.registerTable);
}

// ---- Find ----

// The text prompt's stand-in: the text typed at once.
bool AnswerPrompt(char text[], const char*, LNativeView, const char*, const char*, const char*, const char*) {
  CopyStringBounded(text, g.findText.c_str(), kShortTextSize);
  return true;
}

// Find over the register as its command runs it; the key of the row found,
// or "" when the "not found" message showed (the time until it showed in
// *seconds).
std::string RunFind(const std::string& text, double* seconds) {
  g.findText = text;
  g_watch.boxText.clear();
  const Clock::time_point start = Clock::now();
  g.main->SendCommand(kCmdFind);
  const Clock::time_point done = Clock::now();
  if (seconds) *seconds = Seconds(start, g_watch.boxText.empty() ? done : g_watch.boxShown);
  if (!g_watch.boxText.empty()) return "";
  char key[kShortTextSize] = "";
  const int row = g.main->GetListFirstSelectedRow(kIdRegister);
  if (row >= 0) g.main->GetListItemText(kIdRegister, row, kRegisterColumnKey, key);
  return key;
}

// The plain statement's answer: the key of the first matching row, or "".
std::string PlainFind(const std::string& text) {
  std::string lower = text;
  MakeLowerInPlace(lower.data());
  LSQLStatement find(g.main->profile.pStore, g.findSQL.c_str());
  find.BindText(1, lower.c_str());
  find.BindText(2, text.c_str());
  return find.Step() ? std::to_string(find.GetInt64(0, 0)) : "";
}

void BM_FindNoMatch(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = 0;
    if (!RunFind("no such text", &seconds).empty() || g_watch.boxText.empty()) state.SkipWithError("Find found a row");
    state.SetIterationTime(seconds);
  }
}

void BM_PlainFind(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainFind("no such text"));
}

// A text that many rows of the register hold (a payee's name, one row in
// eight): Find until the first of them is selected.
constexpr const char* kManyMatches = "bookshop";

void BM_FindManyMatches(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = 0;
    if (RunFind(kManyMatches, &seconds).empty()) state.SkipWithError("Find found no row");
    state.SetIterationTime(seconds);
  }
}

void BM_PlainFindMany(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainFind(kManyMatches));
}

// ---- Saving a transaction ----

// The Add/Edit Transaction dialog, once shown: the amount of the next save
// typed and OK pressed at once.
void AnswerTransactionDialog(LTransactionDialog* dialog) {
  char amount[kShortTextSize];
  FormatMoney(*dialog->pProfile, NegateAmount(g.saveAmount), amount, "", false);
  dialog->SetControlText(kIdEntryAmount, amount);
  g.okPressed = Clock::now();
  dialog->SendCommand(kCmdOK);
}

// The stored amount of the edited transaction.
int64_t StoredAmount() {
  return QueryFirstInt64(
      g.main->profile.pStore,
      StringPrintf("SELECT Amount FROM Transactions WHERE ID = %lld", static_cast<long long>(g.editKey)).c_str(), 0);
}

// The amount the next save stores: the other of the two.
void ChooseNextAmount() { g.saveAmount = StoredAmount() == g.editAmounts[0] ? g.editAmounts[1] : g.editAmounts[0]; }

// Edit on the transaction's row, the new amount typed, OK: until the
// register shows it and is painted; the seconds from OK.
double SaveThroughWindow() {
  ChooseNextAmount();
  MainDialog* m = g.main;
  m->SelectListRow(kIdRegister, m->FindListRow(kIdRegister, kRegisterColumnKey, std::to_string(g.editKey).c_str(), 0));
  m->SendCommand(kCmdEdit);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  return Seconds(g.okPressed, Clock::now());
}

// The Edit command on the transaction's row as a person clicks it, the
// dialog's opening included: the seconds from the command until the
// register shows the new amount painted, and in *opening those until OK.
// *cpu the process's CPU seconds meanwhile.
double EditClick(double* opening, double* cpu) {
  const Clock::time_point start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  SaveThroughWindow();
  *cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  *opening = Seconds(start, g.okPressed);
  return Seconds(start, Clock::now());
}

// The same change by plain SQL in one write transaction: the month rows of
// the account from the transaction's month on move by the difference (the
// payment counts in full: not void, not reconciled), then the row, then
// the account's current balance from its latest month row.
bool SaveBySQL() {
  ChooseNextAmount();
  LDataStore* store = g.main->profile.pStore;
  LSQLWriteTransaction transaction(store);
  const long long key = g.editKey, amount = g.saveAmount;
  return transaction.IsActive() &&
         store->Exec(StringPrintf("UPDATE MonthlyBalances SET Balance = Balance + (SELECT (%lld - Amount) * "
                                  "CASE WHEN t.Asset = '0' THEN -1 ELSE 1 END FROM Transactions, Accounts a JOIN "
                                  "AccountTypes t ON t.ID = CASE WHEN IFNULL(a.AcctType, 0) = 0 THEN 1 ELSE "
                                  "a.AcctType END WHERE Transactions.ID = %lld AND a.ID = %d) WHERE Account = %d AND "
                                  "TimeStamp >= %d",
                                  amount, key, g.account, g.account, g.editMonth)
                         .c_str()) &&
         store->Exec(StringPrintf("UPDATE Transactions SET Amount = %lld WHERE ID = %lld", amount, key).c_str()) &&
         store->Exec(StringPrintf("UPDATE Accounts SET AcctCurrentBal = IFNULL((SELECT Balance FROM MonthlyBalances "
                                  "WHERE Account = Accounts.ID ORDER BY TimeStamp DESC LIMIT 1), "
                                  "IFNULL(AcctStartingBal, 0)) WHERE ID = %d",
                                  g.account)
                         .c_str()) &&
         transaction.Commit();
}

void BM_SaveTransaction(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(SaveThroughWindow());
}

void BM_PlainSave(benchmark::State& state) {
  for (auto _ : state)
    if (!SaveBySQL()) state.SkipWithError("the plain writes failed");
}

// What a save changes: the transaction's row, the account's month rows and
// its current balance, as text.
std::string SavedState() {
  std::string text;
  const std::string sql =
      StringPrintf(
          "SELECT * FROM Transactions WHERE ID = %lld; SELECT ID, TimeStamp, Balance, BalanceReconciled FROM "
          "MonthlyBalances WHERE Account = %d ORDER BY TimeStamp, ID; SELECT AcctCurrentBal FROM Accounts WHERE ID = "
          "%d",
          static_cast<long long>(g.editKey), g.account, g.account)
          .c_str();
  size_t from = 0;
  while (from < sql.size()) {
    size_t end = sql.find(';', from);
    if (end == std::string::npos) end = sql.size();
    LSQLQuery rows(g.main->profile.pStore, sql.substr(from, end - from).c_str());
    for (; rows.nColumns; rows.Next()) {
      for (uint64_t c = 0; c < rows.nColumns; ++c) {
        char cell[kShortTextSize];
        rows.GetText(c, "", cell);
        text += std::string(cell) + "|";
      }
      text += "\n";
    }
    from = end + 1;
  }
  return text;
}

// ---- Reconcile ----

// Types the statement's closing balance into the start dialog once it is
// shown and presses its OK; the reconcile window runs inside.
void PressStartOK() {
  auto* dialog = dynamic_cast<LReconcileDialog*>(ModalWindow());
  if (!dialog) {
    QTimer::singleShot(1, PressStartOK);
    return;
  }
  dialog->SetControlText(kIdReconcileClosingBalance, "1,000.00");
  g.startOK = Clock::now();
  dialog->SendCommand(kCmdOK);
}

// Reconcile as its command runs it, the start dialog's dates as proposed;
// the seconds from its OK until the window's list is painted.
double RunReconcile(bool keepCells) {
  g_watch.closeReconcile = true;
  g_watch.keepReconcileCells = keepCells;
  QTimer::singleShot(0, PressStartOK);
  g.main->SendCommand(kCmdReconcile);
  QCoreApplication::processEvents();
  if (g_watch.closeReconcile) return -1;  // the window never painted its list
  return Seconds(g.startOK, g_watch.listPainted);
}

void BM_Reconcile(benchmark::State& state) {
  for (auto _ : state) {
    const double seconds = RunReconcile(false);
    if (seconds < 0) state.SkipWithError("the reconcile window was not painted");
    state.SetIterationTime(seconds < 0 ? 0 : seconds);
  }
}

// The rows' query with each row's cell texts.
int ReconcileBySQL(std::vector<std::string>* cells) {
  return ReadReconcileRows(&g.main->profile, g.reconcileSQL.c_str(), [cells](const char* const row[]) {
    for (int c = 0; c < kReconcileColumnCount; ++c) {
      if (cells)
        cells->emplace_back(row[c]);
      else
        benchmark::DoNotOptimize(row[c]);
    }
  });
}

void BM_ReconcileSQL(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReconcileBySQL(nullptr));
}

void BM_ReconcileTablePaint(benchmark::State& state) {
  for (auto _ : state) PaintTable(g.reconcileTable);
}

// ---- Checks ----

// Copies the list's rows as its view shows them, its size, columns and
// row height into the plain table.
void CopyList(LCocoaListViewImpl* list, PlainTable* table) {
  QAbstractItemModel* shown = list->model();
  table->model.columns = shown->columnCount(QModelIndex());
  table->texts.clear();
  table->checks.clear();
  for (int r = 0; r < shown->rowCount(QModelIndex()); ++r) {
    table->checks.push_back(shown->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    for (int c = 0; c < table->model.columns; ++c)
      table->texts.push_back(shown->index(r, c).data().toString().toStdString());
  }
  table->size = list->size();
  table->rowHeight = list->rowHeight();
  table->widths.clear();
  table->hidden.clear();
  for (int c = 0; c < table->model.columns; ++c) {
    table->widths.push_back(list->header()->sectionSize(c));
    table->hidden.push_back(list->isColumnHidden(c));
  }
}

// Shows the plain table like the list it copied: same size, columns and
// row height, the list's rows as its view showed them.
void ShowTable(PlainTable* table) {
  QTableView* view = &table->view;
  view->setModel(&table->model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setShowGrid(false);
  view->verticalHeader()->hide();
  view->verticalHeader()->setMinimumSectionSize(1);
  view->verticalHeader()->setDefaultSectionSize(table->rowHeight);
  view->resize(table->size);
  for (int c = 0; c < table->model.columns; ++c) {
    view->setColumnWidth(c, table->widths[static_cast<size_t>(c)]);
    view->setColumnHidden(c, table->hidden[static_cast<size_t>(c)] != 0);
  }
  view->show();
  table->model.Fill(table->texts, table->checks);
  QCoreApplication::processEvents();
}

void AnswerWatch::KeepCells(LReconcileWindow* window) {
  CopyList(ListOf(window, kIdReconcileList), g.reconcileTable);
  reconcileCells.clear();
  for (int r = 0; r < window->GetListRowCount(kIdReconcileList); ++r)
    for (int c = 0; c < kReconcileColumnCount; ++c) {
      char text[kShortTextSize];
      window->GetListItemText(kIdReconcileList, r, c, text);
      reconcileCells.emplace_back(text);
    }
}

// The table's cells, as its view shows them, against the list's as copied.
bool TableMatchesList(const PlainTable& table) {
  const int columns = table.model.columns;
  if (table.model.rowCount(QModelIndex()) * columns != static_cast<int>(table.texts.size())) return false;
  for (int r = 0; r < table.model.rowCount(QModelIndex()); ++r)
    for (int c = 0; c < columns; ++c)
      if (table.model.index(r, c).data().toString().toStdString() !=
              table.texts[static_cast<size_t>(r * columns + c)] ||
          (c == 0 && (table.model.index(r, c).data(Qt::CheckStateRole).toInt() == Qt::Checked) !=
                         (table.checks[static_cast<size_t>(r)] != 0))) {
        std::printf("row %d column %d: the table differs from the list\n", r, c);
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
    if (std::strcmp(payee, "VOID*VOID*VOID") == 0 && r > 0)
      FormatMoney(m->profile, rows[r - 1].second, expected, "", false);
    if (rows[r].first != key || std::strcmp(balance, expected) != 0) {
      std::printf("row %zu: register %s %s, SQL %s %s\n", r, key, balance, rows[r].first.c_str(), expected);
      return false;
    }
  }
  std::printf("%zu rows: the register matches the SQL (keys, order, running balances)\n", rows.size());
  return true;
}

// Find's answers against the statement's: a text no row holds, the amount of
// the edited transaction, which some row holds, and a payee's name that many
// rows hold.
bool FindMatchesSQL() {
  char amount[kShortTextSize];
  FormatMoney(g.main->profile, NegateAmount(StoredAmount()), amount, "", false);
  for (const std::string& text : {std::string("no such text"), std::string(amount), std::string(kManyMatches)}) {
    const std::string program = RunFind(text, nullptr), plain = PlainFind(text);
    if (program != plain) {
      std::printf("Find \"%s\": the program found \"%s\", the statement \"%s\"\n", text.c_str(), program.c_str(),
                  plain.c_str());
      return false;
    }
    std::printf("Find \"%s\": the program and the statement both give \"%s\"%s\n", text.c_str(), program.c_str(),
                program.empty() ? (" (" + g_watch.boxText + ")").c_str() : "");
  }
  return true;
}

// The program's save and the plain writes leave the same book, and the
// register shows the saved amount with the balances the SQL gives.
bool SaveMatchesSQL() {
  SaveThroughWindow();
  const std::string program = SavedState();
  const bool shown = RegisterMatchesSQL();
  SaveThroughWindow();
  SaveBySQL();
  const std::string plain = SavedState();
  SaveBySQL();
  if (program != plain) {
    std::printf("the book after the program's save differs from the book after the plain writes:\n%s---\n%s",
                program.c_str(), plain.c_str());
    return false;
  }
  std::printf("saving: the program and the plain writes leave the same book\n");
  return shown;
}

// The large account chosen: its first screen has as many rows as the
// book has transactions of the account (the count comes from the month
// cache before the rows between the ends are read), and its first and last
// rows the running balances of the plain sums.
bool LargeAccountCountMatchesSQL() {
  Choose(g.largeAccount);
  MainDialog* m = g.main;
  const int64_t shown = m->GetListRowCount(kIdRegister);
  LDataStore* store = m->profile.pStore;
  const int64_t rows = QueryFirstInt64(
      store,
      StringPrintf("SELECT COUNT(*) FROM Transactions WHERE Account = %d AND Deleted = 0", g.largeAccount).c_str(), -1);
  // The balance after the row of the key: the account's rows up to it.
  auto balanceAfter = [&](const char* key) {
    return QueryFirstInt64(store,
                           StringPrintf("SELECT IFNULL(SUM(t.Amount), 0) FROM Transactions t, Transactions k WHERE "
                                        "k.ID = %s AND t.Account = %d AND t.Deleted = 0 AND t.Void = 0 AND "
                                        "(t.TransactionDate < k.TransactionDate OR (t.TransactionDate = "
                                        "k.TransactionDate AND t.ID <= k.ID))",
                                        key, g.largeAccount)
                               .c_str(),
                           -1);
  };
  bool balances = shown > 0;
  for (const int64_t row : {int64_t{0}, shown - 1}) {
    char key[kShortTextSize], balance[kShortTextSize], expected[kShortTextSize];
    m->GetListItemText(kIdRegister, static_cast<int>(row), 0, key);
    m->GetListItemText(kIdRegister, static_cast<int>(row), 8, balance);
    FormatMoney(m->profile, balanceAfter(key), expected, "", false);
    if (std::strcmp(balance, expected) != 0) {
      std::printf("row %lld of the large account: balance %s, SQL %s\n", static_cast<long long>(row), balance,
                  expected);
      balances = false;
    }
  }
  Choose(g.account);
  QCoreApplication::processEvents();
  std::printf("%lld rows of the large account: the register %s the SQL (%lld)%s\n", static_cast<long long>(shown),
              shown == rows ? "matches" : "DOES NOT MATCH", static_cast<long long>(rows),
              balances ? ", and so do the balances of its ends" : "");
  return shown == rows && balances;
}

// The reconcile window's cells against the query's.
bool ReconcileMatchesSQL() {
  if (RunReconcile(true) < 0) {
    std::printf("the reconcile window was not painted\n");
    return false;
  }
  std::vector<std::string> cells;
  const int rows = ReconcileBySQL(&cells);
  if (cells != g_watch.reconcileCells) {
    std::printf("the reconcile window lists %zu rows, the query %d, or their cells differ\n",
                g_watch.reconcileCells.size() / kReconcileColumnCount, rows);
    return false;
  }
  std::printf("%d rows: the reconcile window matches the query\n", rows);
  ShowTable(g.reconcileTable);
  return TableMatchesList(*g.reconcileTable);
}

// The edited transaction: a payment of the account without a check number
// (an ATM withdrawal, a transfer of funds by EFT or a purchase; not void,
// split, reconciled or a transfer) in the middle of its dates, and its two
// amounts.
bool ChooseEditedTransaction() {
  LSQLStatement pick(
      g.main->profile.pStore,
      StringPrintf("SELECT ID, Amount, CAST(substr(TransactionDate, 1, 4) AS INTEGER) * 12 + "
                   "CAST(substr(TransactionDate, 6, 2) AS INTEGER) - 1 FROM Transactions WHERE "
                   "Account = %d AND Deleted = 0 AND IFNULL(CAST(Void AS INTEGER), 0) = 0 AND "
                   "IFNULL(CAST(SplitTransaction AS INTEGER), 0) = 0 AND IFNULL(ReferencedAccount, 0) = 0 "
                   "AND IFNULL(CAST(Reconciled AS INTEGER), 0) = 0 AND TransactionType IN (%d, %d, %d) AND "
                   "Amount < 0 ORDER BY TransactionDate, ID LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM "
                   "Transactions WHERE Account = %d AND Deleted = 0 AND TransactionType IN (%d, %d, %d) AND "
                   "Amount < 0 AND IFNULL(CAST(Reconciled AS INTEGER), 0) = 0 AND "
                   "IFNULL(CAST(Void AS INTEGER), 0) = 0 AND IFNULL(CAST(SplitTransaction AS "
                   "INTEGER), 0) = 0 AND IFNULL(ReferencedAccount, 0) = 0)",
                   g.account, kTransactionATM, kTransactionEFT, kTransactionPurchase, g.account, kTransactionATM,
                   kTransactionEFT, kTransactionPurchase)
          .c_str());
  if (!pick.Step()) {
    std::printf("the account has no payment to edit\n");
    return false;
  }
  g.editKey = pick.GetInt64(0, 0);
  g.editAmounts[0] = pick.GetInt64(1, 0);
  g.editAmounts[1] = g.editAmounts[0] - 100;
  g.editMonth = static_cast<int>(pick.GetInt64(2, 0));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions;
  int readWhole = kRegisterRowsReadWhole;
  int largeRows = 0;
  InitBenchmarkArguments(
      argc, argv,
      {{"--transactions=", &transactions}, {"--rows-read-whole=", &readWhole}, {"--large-account-rows=", &largeRows}},
      true);
  // A home of its own for the user's data file and preferences.
  BenchHome home("pw-bench-register");
  if (!home.IsReady()) return 1;
  QApplication app(argc, argv);
  if (!InstallBenchDataFile(transactions) || !WriteLargeBenchBook(transactions)) return 1;

  // The program's windows, with the prompt answered and the dialog's OK
  // pressed at once (AnswerWatch).
  InitProgramServices();
  SetTextPromptForTesting(AnswerPrompt);
  app.installEventFilter(&g_watch);
  MainDialog window;
  window.registerController.nRegisterRowsReadWhole = readWhole;
  g.main = &window;
  PlainTable registerTable, reconcileTable;
  g.registerTable = &registerTable;
  g.reconcileTable = &reconcileTable;
  window.CreateAndShow();
  {
    LSQLQuery largest(window.profile.pStore,
                      "SELECT t.Account FROM Transactions t JOIN Accounts a ON a.ID = t.Account WHERE t.Deleted = 0 "
                      "AND a.Deleted = 0 AND a.AcctType <> 4 GROUP BY t.Account ORDER BY COUNT(*) DESC LIMIT 2");
    g.account = static_cast<int>(largest.GetInt64(0, 0));
    largest.Next();
    g.otherAccount = static_cast<int>(largest.GetInt64(0, 0));
  }
  if (largeRows > 0) {
    g.largeAccount = WriteLargeAccount(largeRows);
    if (g.largeAccount == 0) {
      std::printf("cannot write the large account\n");
      return 1;
    }
    window.RefreshAccountSelector();
  }
  // Never reconciled: the start dialog proposes the first transaction's
  // date, and the window lists every unreconciled row up to today.
  if (!window.profile.pStore->Exec(
          StringPrintf("UPDATE Accounts SET LastReconciled = '0' WHERE ID = %d", g.account).c_str()))
    return 1;
  g.sql = RegisterSQL(g.account);
  g.findSQL = FindSQL(g.account);
  {
    char today[kShortTextSize];
    FormatDate(std::time(nullptr), today);
    g.reconcileSQL = ReconcileRowsSQL(g.account, today);
  }
  window.SelectPullDownItem(kIdPeriodSelector, kPeriodAll);
  static_cast<QWidget*>(window.GetListView(kIdRegister))
      ->findChild<QWidget*>("qt_scrollarea_viewport")
      ->installEventFilter(&g_paints);
  Choose(g.account);
  QCoreApplication::processEvents();
  // A register read in two steps is checked once every row has come.
  window.registerController.FinishRegisterRows();
  QCoreApplication::processEvents();
  bool matches = RegisterMatchesSQL();
  CopyList(ListOf(&window, kIdRegister), g.registerTable);
  ShowTable(g.registerTable);
  const bool tableMatches = TableMatchesList(*g.registerTable);
  std::printf("the table %s the register\n", tableMatches ? "matches" : "DOES NOT MATCH");
  // The first edit of the process against the next ones: whatever the
  // first of its kind builds or reads once shows here.
  matches = matches && tableMatches && ChooseEditedTransaction();
  for (int i = 0; matches && i < 3; ++i) {
    double opening = 0, cpu = 0;
    const double click = EditClick(&opening, &cpu);
    std::printf("edit click %d of the process: %.1f ms (the dialog's opening %.1f ms; CPU %.1f ms)\n", i + 1,
                click * 1e3, opening * 1e3, cpu * 1e3);
  }
  matches = matches && FindMatchesSQL() && SaveMatchesSQL() && ReconcileMatchesSQL() &&
            (g.largeAccount == 0 || LargeAccountCountMatchesSQL());

  benchmark::RegisterBenchmark("PlainSQL", BM_PlainSQL)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TablePaint", BM_TablePaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ChooseAccount", BM_ChooseAccount)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ChooseAccountEveryRow", BM_ChooseAccountEveryRow)->Unit(benchmark::kMillisecond);
  if (g.largeAccount)
    benchmark::RegisterBenchmark("ChooseLargeAccount", BM_ChooseLargeAccount)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FindNoMatch", BM_FindNoMatch)->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("PlainFind", BM_PlainFind)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FindManyMatches", BM_FindManyMatches)->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("PlainFindMany", BM_PlainFindMany)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SaveTransaction", BM_SaveTransaction)->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("PlainSave", BM_PlainSave)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Reconcile", BM_Reconcile)->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("ReconcileSQL", BM_ReconcileSQL)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReconcileTablePaint", BM_ReconcileTablePaint)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  if (matches) benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("choose account to register painted / plain SQL", "ChooseAccount", "PlainSQL");
  reporter.PrintRatio("Find, no match / plain statement", "FindNoMatch", "PlainFind");
  reporter.PrintRatio("Find, many matches / plain statement", "FindManyMatches", "PlainFindMany");
  const auto& t = reporter.times;
  const auto& cpu = reporter.cpuTimes;
  // A ratio over the sum of the alternative's parts; the CPU ratio is left
  // out for the clicks timed by hand (their CPU time covers more).
  auto printSum = [&](const char* what, const char* routine, std::initializer_list<const char*> parts, bool withCPU) {
    double sum = 0, cpuSum = 0;
    std::string names;
    for (const char* part : parts) {
      if (!t.count(part) || !t.count(routine)) return;
      sum += t.at(part);
      cpuSum += cpu.at(part);
      names += (names.empty() ? "" : " + ") + std::string(part);
    }
    std::printf("ratio %-44s %8.2f  (%s / (%s)", what, t.at(routine) / sum, routine, names.c_str());
    if (withCPU) std::printf("; CPU %.2f", cpu.at(routine) / cpuSum);
    std::printf("; %.1f ms / %.1f ms)\n", t.at(routine), sum);
  };
  printSum("choose account to register painted / SQL + table", "ChooseAccount", {"PlainSQL", "TablePaint"}, true);
  printSum("save from OK to register painted / writes + SQL + table", "SaveTransaction",
           {"PlainSave", "PlainSQL", "TablePaint"}, false);
  printSum("Reconcile from OK to list painted / SQL + table", "Reconcile", {"ReconcileSQL", "ReconcileTablePaint"},
           false);
  benchmark::Shutdown();
  app.removeEventFilter(&g_watch);
  window.Destroy();
  return matches ? 0 : 1;
}

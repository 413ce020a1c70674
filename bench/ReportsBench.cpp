// The reports on a realistic book: each report's GenerateRows against the
// fastest way found to the same figures (bench/PlainReportStatements.h: one
// pass over the period's rows summed in hash maps; for the account activity
// report the one statement of its rows), with a check that both give the
// same rows; the category report also against the single grouped statement
// of its figures, whose GROUP BY sorts the rows. The budget report also
// over one month (the book's last), which reads only that month's rows of
// the budget's accounts, against the one grouped statement of the month's
// sums through the same index and against the one pass over the whole
// table that the report once made.
//
//   pw_bench_reports [--transactions=N] [benchmark flags]
//
// The book (N transactions, 100,000 unless given, over 20 years and 50
// accounts, with transfers, splits and voids) is written through the data
// store into a copy of the template data file in a temporary folder, with
// named categories (parents and children, income and expense), payees and a
// budget over every account. Every report covers all the years (the account
// activity one account). After the runs the ratios of the medians of the
// reports' times to the plain ways' are printed (nine repetitions, run
// interleaved), real time and CPU time.
#include <benchmark/benchmark.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/reports/LCategoryReport.h"
#include "app/reports/LContributionCopy.h"
#include "app/reports/LPayeeReport.h"
#include "app/reports/LAccountActivityReport.h"
#include "app/reports/LBudgetReport.h"
#include "bench/PlainReportStatements.h"
#include "bench/RatioReporter.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"
#include "testsupport/BookGenerator.h"

namespace {

constexpr int kDefaultTransactions = 100000;
constexpr int kAccounts = 50;
constexpr int kYears = 20;
constexpr int kFirstYear = 2005;
constexpr int kBudget = 1;

// The budget's sums of a month (%Q, %Q, twice over) by category key, in one
// grouped statement through the account and date index: the least any
// reading of those figures costs.
constexpr const char* kPlainBudgetMonth =
    "SELECT k, SUM(a) FROM (SELECT IFNULL(CAST(t.Category AS INTEGER), 0) AS k, t.Amount AS a FROM Transactions t "
    "WHERE t.Account IN (SELECT AccountID FROM BudgetAccounts WHERE BudgetID = 1) AND t.Deleted = 0 AND "
    "t.TransactionDate BETWEEN '%Q' AND '%Q' AND IFNULL(t.Void, 0) = 0 AND IFNULL(t.ReferencedAccount, 0) = 0 AND "
    "IFNULL(t.SplitTransaction, 0) = 0 UNION ALL SELECT IFNULL(CAST(s.Category AS INTEGER), 0), s.Amount FROM "
    "Transactions t JOIN SplitTransactions s ON s.TransactionID = t.ID WHERE t.Account IN (SELECT AccountID FROM "
    "BudgetAccounts WHERE BudgetID = 1) AND t.Deleted = 0 AND t.TransactionDate BETWEEN '%Q' AND '%Q' AND "
    "IFNULL(t.Void, 0) = 0 AND IFNULL(t.ReferencedAccount, 0) = 0 AND t.SplitTransaction = 1 AND "
    "IFNULL(s.Deleted, 0) = 0) GROUP BY k";

// One account's rows with their texts and running balance.
constexpr const char* kPlainActivity =
    "SELECT t.Reconciled, t.TransactionDate, CASE WHEN t.Void = 1 THEN 'VOID*VOID*VOID' "
    "WHEN t.ReferencedAccount != 0 THEN CASE WHEN t.Amount <= 0 THEN 'Transfer to ' ELSE "
    "'Transfer from ' END || x.AcctName ELSE IFNULL(p.PayName, '') END, "
    "CASE WHEN t.SplitTransaction = 1 THEN '-split-' WHEN t.Category = 0 THEN 'Not categorized' "
    "ELSE IFNULL(k.PayCategory, '') END, t.Amount, t.TransactionType, t.ReferencedAccount, "
    "a.AcctStartingBal + SUM(CASE WHEN IFNULL(t.Void, 0) = 0 THEN t.Amount ELSE 0 END) "
    "OVER (ORDER BY t.TransactionDate, t.ID) "
    "FROM Transactions t JOIN Accounts a ON a.ID = t.Account "
    "LEFT JOIN PayAccounts p ON p.ID = t.PayAccount "
    "LEFT JOIN Categories k ON k.ID = t.Category AND k.Deleted = 0 "
    "LEFT JOIN Accounts x ON x.ID = t.ReferencedAccount "
    "WHERE t.Account = %d AND t.Deleted = 0 AND t.TransactionDate BETWEEN '%Q' AND '%Q' "
    "ORDER BY t.TransactionDate, t.ID";

struct BenchBook {
  std::string folder;
  LProfile profile;
  pwtest::Book book;
  LReportPeriod period;
  char from[kShortTextSize] = "";
  char to[kShortTextSize] = "";
  int account = 0;      // the account of the activity report
  LReportPeriod month;  // the book's last month, for the budget report of a month
  char monthFrom[kShortTextSize] = "";
  char monthTo[kShortTextSize] = "";
};

BenchBook* g_book = nullptr;

LString PlainSql(const char* which) {
  if (which == kPlainActivity) return StringPrintf(kPlainActivity, g_book->account, g_book->from, g_book->to);
  if (which == kPlainBudgetMonth)
    return StringPrintf(which, g_book->monthFrom, g_book->monthTo, g_book->monthFrom, g_book->monthTo);
  return StringPrintf(which, g_book->from, g_book->to, g_book->from, g_book->to);
}

std::string Money(int64_t amount) {
  char out[kShortTextSize];
  FormatMoney(g_book->profile, amount, out, "", false);
  return out;
}

// The rows as "cell|cell...", one text per row.
std::vector<std::string> RowTexts(const LReport& report) {
  std::vector<std::string> out;
  for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext) {
    std::string text;
    for (const LReportCell* cell = row->lstCells.pHead; cell; cell = cell->pNext)
      text += std::string(cell->text.c_str()) + "|";
    out.push_back(text);
  }
  return out;
}

// The rows the plain ways give, laid out as the reports lay them out.
std::vector<std::string> CategoryRows(const std::vector<PlainFigure>& figures) {
  std::vector<std::string> income{"Income||"}, expense{"Expense||"};
  int64_t incomeTotal = 0, expenseTotal = 0;
  for (const PlainFigure& figure : figures) {
    const std::string name = figure.name.empty() ? "Not categorized" : figure.name;
    if (figure.in) income.push_back(name + "||" + Money(figure.in) + "|");
    if (figure.out) expense.push_back(name + "|" + Money(figure.out) + "||");
    incomeTotal += figure.in;
    expenseTotal += figure.out;
  }
  income.push_back("Income Total:||" + Money(incomeTotal) + "|");
  expense.push_back("Expense Total:|" + Money(expenseTotal) + "||");
  income.insert(income.end(), expense.begin(), expense.end());
  return income;
}

std::vector<PlainFigure> GroupedCategoryFigures() {
  std::vector<PlainFigure> figures;
  for (LSQLQuery q(g_book->profile.pStore, PlainSql(kGroupedCategories).c_str()); q.nColumns; q.Next()) {
    char name[kShortTextSize];
    q.GetText(0, "", name);
    figures.push_back({0, name, q.GetInt64(1, 0), q.GetInt64(2, 0)});
  }
  return figures;
}

std::vector<std::string> PlainPayeeRows() {
  std::vector<std::string> rows[2];
  for (const PlainFigure& figure : ScanPayeeFigures(g_book->profile.pStore, g_book->from, g_book->to))
    for (int mode = 0; mode < 2; ++mode) {
      const int64_t amount = mode == 0 ? figure.in : figure.out;
      if (amount > 0) rows[mode].push_back(figure.name + "||" + Money(amount) + "|");
    }
  std::vector<std::string> out{"Income Payees|||"};
  out.insert(out.end(), rows[0].begin(), rows[0].end());
  out.push_back("|||");
  out.push_back("Expense Payees|||");
  out.insert(out.end(), rows[1].begin(), rows[1].end());
  return out;
}

std::vector<std::string> PlainActivityRows() {
  std::vector<std::string> out;
  for (LSQLQuery q(g_book->profile.pStore, PlainSql(kPlainActivity).c_str()); q.nColumns; q.Next()) {
    char date[kShortTextSize], payee[kShortTextSize], category[kShortTextSize];
    q.GetText(1, "", date);
    q.GetText(2, "", payee);
    q.GetText(3, "", category);
    const int64_t amount = q.GetInt64(4, 0);
    const bool deposit = q.GetInt64(6, 0) != 0 ? amount > 0 : q.GetInt64(5, -1) == 0;
    out.push_back(std::string(q.GetInt64(0, 0) ? "R" : "") + "|" + date + "|" + payee + "|" + category + "|" +
                  (deposit ? "" : Money(-amount)) + "|" + (deposit ? Money(amount) : "") + "|" +
                  Money(q.GetInt64(7, 0)) + "|");
  }
  return out;
}

std::vector<std::string> PlainBudgetRows(const char* from, const char* to) {
  std::vector<std::string> sections[2] = {{"Expenses|||||"}, {"Income|||||"}};
  for (const PlainBudgetLine& line : ScanBudgetFigures(g_book->profile.pStore, kBudget, from, to)) {
    char percent[kShortTextSize] = "+";
    const int64_t actual = line.expense ? -line.sum : line.sum;
    if (line.budget) {
      char number[kShortTextSize];
      FormatNumberDouble(g_book->profile, number, false,
                         (static_cast<double>(actual) / static_cast<double>(line.budget) - 1) * 100);
      SNPrintf(percent, sizeof percent, "%s%%", number);
    }
    sections[line.expense ? 0 : 1].push_back(line.name + "|" + Money(line.budget) + "|" + Money(actual) + "|" +
                                             Money(line.expense ? line.budget + line.sum : line.sum - line.budget) +
                                             "|" + percent + "|");
  }
  sections[0].insert(sections[0].end(), sections[1].begin(), sections[1].end());
  return sections[0];
}

// ---- The timed runs ----

// The rows generated and freed again, as the report view regenerates them;
// the report (its title, subtitle and column set) is made once.
template <class Report, class... Args>
void BM_Report(benchmark::State& state, Args... args) {
  Report report(&g_book->profile, args...);
  for (auto _ : state) {
    if (!report.GenerateRows()) state.SkipWithError("the report was cut short");
    benchmark::DoNotOptimize(report.lstRows.pHead);
    FreeReportRows(report.lstRows);
  }
}

// Steps through the plain statement's rows and reads every column, as a
// caller laying out rows would.
void BM_Plain(benchmark::State& state, const char* which) {
  const LString sql = PlainSql(which);
  for (auto _ : state) {
    size_t bytes = 0;
    for (LSQLQuery q(g_book->profile.pStore, sql.c_str()); q.nColumns; q.Next())
      for (uint64_t i = 0; i < q.nColumns; ++i) {
        char text[kShortTextSize];
        bytes += q.GetText(i, "", text);
      }
    benchmark::DoNotOptimize(bytes);
  }
}

// The category report's figures read on the book's connection in one pass
// over the table (no copy of its rows), or summed from the copy kept in
// memory (LContributionCopy.h), or the copy built anew from the table, range
// by range (the book's copy let go outside the timing).
enum class CopyUse { kNone, kRead, kBuild };
void BM_CategoryFigures(benchmark::State& state, CopyUse use) {
  LAppSQLDatabase* store = g_book->profile.pStore;
  report_building::ForgetContributionCopies();
  if (use == CopyUse::kRead &&
      report_building::BuildContributionCopy(store, store) != report_building::ContributionCopyBuild::kBuilt)
    state.SkipWithError("the copy could not be built");
  for (auto _ : state) {
    if (use == CopyUse::kBuild) {
      state.PauseTiming();
      report_building::ForgetContributionCopies();
      state.ResumeTiming();
      if (report_building::BuildContributionCopy(store, store) != report_building::ContributionCopyBuild::kBuilt)
        state.SkipWithError("the copy was not built");
      continue;
    }
    LCategoryFigures figures(g_book->period);
    if (use == CopyUse::kRead) figures.copyTicket = report_building::TakeContributionCopyTicket(store);
    if (!figures.Read(store)) state.SkipWithError("the figures were not read");
    if (report_building::LastReadFromCopyForTesting() != (use == CopyUse::kRead))
      state.SkipWithError("the copy was not read as meant");
    benchmark::DoNotOptimize(figures.sums.data());
  }
  report_building::ForgetContributionCopies();
}

// The figures read the fastest way found (PlainReportStatements.h).
void BM_ScanCategories(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ScanCategoryFigures(g_book->profile.pStore, g_book->from, g_book->to));
}

void BM_ScanPayees(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ScanPayeeFigures(g_book->profile.pStore, g_book->from, g_book->to));
}

void BM_ScanBudget(benchmark::State& state, bool month) {
  const char* from = month ? g_book->monthFrom : g_book->from;
  const char* to = month ? g_book->monthTo : g_book->to;
  for (auto _ : state) benchmark::DoNotOptimize(ScanBudgetFigures(g_book->profile.pStore, kBudget, from, to));
}

// The grouped statement's sums of the month equal the scan's of each
// category row of the budget.
bool SameMonthSums() {
  std::unordered_map<int64_t, int64_t> grouped;
  for (LSQLQuery q(g_book->profile.pStore, PlainSql(kPlainBudgetMonth).c_str()); q.nColumns; q.Next())
    grouped[q.GetInt64(0, 0)] = q.GetInt64(1, 0);
  std::vector<int64_t> keys;
  for (LSQLQuery q(
           g_book->profile.pStore,
           StringPrintf("SELECT CategoryID FROM BudgetCategories WHERE BudgetID = %d ORDER BY ID", kBudget).c_str());
       q.nColumns; q.Next())
    keys.push_back(q.GetInt64(0, 0));
  const std::vector<PlainBudgetLine> lines =
      ScanBudgetFigures(g_book->profile.pStore, kBudget, g_book->monthFrom, g_book->monthTo);
  bool same = keys.size() == lines.size();
  for (size_t i = 0; same && i < keys.size(); ++i) same = grouped[keys[i]] == lines[i].sum;
  std::printf("%-16s %zu sums, %s the scan's\n", "(grouped month)", grouped.size(),
              same ? "the same as" : "NOT THE SAME AS");
  return same;
}

// Names for the generator's category keys 1 to 29 (the template's tree
// taken out) (five parents with two
// children each, some income), payees 1 to 50 and a budget over every
// account.
bool NameTheBook() {
  LDataStore* store = g_book->profile.pStore;
  LSQLWriteTransaction transaction(store);
  // The book's own categories in place of the template's tree.
  bool ok = store->Exec("DELETE FROM Categories");
  for (int key = 1; key < 30; ++key) {
    const int parent = key > 5 && key <= 15 ? (key - 6) / 2 + 1 : 0;
    ok = ok && store->Exec(StringPrintf("INSERT INTO Categories (ID, PayCategory, Parent, Header, "
                                        "Expense, Deleted) VALUES (%d, 'Category %d', %d, %d, "
                                        "%d, 0)",
                                        key, key, parent, key <= 5 ? 1 : 0, key % 4 ? 1 : 0)
                               .c_str());
  }
  for (int key = 1; key <= 50; ++key)
    ok = ok && store->Exec(StringPrintf("INSERT INTO PayAccounts (ID, PayName, Deleted) VALUES "
                                        "(%d, '%s %d', %d)",
                                        key, key % 2 ? "payee" : "Payee", key, key % 10 == 0 ? 1 : 0)
                               .c_str());
  ok = ok && store->Exec(
                 "INSERT INTO Budgets (ID, BudgetName, OverBudgetWarning, Deleted) VALUES "
                 "(1, 'Everything', 1, 0)");
  for (size_t i = 0; i < g_book->book.accounts.size(); ++i)
    ok = ok && store->Exec(StringPrintf("INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) "
                                        "VALUES (%d, 1, %d)",
                                        static_cast<int>(i + 1), g_book->book.accounts[i])
                               .c_str());
  for (int key = 0; key < 30; ++key)
    ok = ok && store->Exec(StringPrintf("INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, "
                                        "Amount) VALUES (%d, 1, %d, %d)",
                                        key + 1, key, key * 100000)
                               .c_str());
  return ok && transaction.Commit();
}

bool MakeBook(int transactions) {
  const std::string path = pwtest::CopyTemplateBook(&g_book->folder);
  if (path.empty()) return false;
  g_book->profile.pStore = new LDataStore(kNoOpen);
  if (!g_book->profile.pStore->OpenExisting(path.c_str())) return false;

  pwtest::BookOptions options;
  options.transactions = transactions;
  options.accounts = kAccounts;
  options.years = kYears;
  options.firstYear = kFirstYear;
  const auto start = std::chrono::steady_clock::now();
  g_book->book = pwtest::GenerateBook(g_book->profile.pStore, options);
  if (g_book->book.transactions.empty() || !NameTheBook()) return false;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int rows = 0;
  g_book->profile.pStore->QueryInt("SELECT COUNT(*) FROM Transactions", &rows);
  std::printf(
      "book: %zu transactions written (%d rows with transfer mirrors), %d accounts, "
      "%d years, in %.1f s\n",
      g_book->book.transactions.size(), rows, kAccounts, kYears, seconds);

  MakeTime(&g_book->period.tStart, kFirstYear, 1, 1, 0, 0, 0);
  MakeTime(&g_book->period.tEnd, kFirstYear + kYears - 1, 12, 31, 23, 59, 59);
  FormatDate(g_book->period.tStart, g_book->from);
  FormatDate(g_book->period.tEnd, g_book->to);
  g_book->account = g_book->book.accounts.front();  // a checking account
  MakeTime(&g_book->month.tStart, kFirstYear + kYears - 1, 12, 1, 0, 0, 0);
  MakeTime(&g_book->month.tEnd, kFirstYear + kYears - 1, 12, 31, 23, 59, 59);
  FormatDate(g_book->month.tStart, g_book->monthFrom);
  FormatDate(g_book->month.tEnd, g_book->monthTo);
  return true;
}

bool SameRows(const char* what, const LReport& report, const std::vector<std::string>& plain) {
  const std::vector<std::string> rows = RowTexts(report);
  const bool same = rows == plain;
  std::printf("%-16s %zu rows, %s the plain statement's\n", what, rows.size(),
              same ? "the same as" : "NOT THE SAME AS");
  return same && !rows.empty();
}

// The process's resident set in KiB (VmRSS), 0 when it cannot be read.
long ResidentKiB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

// The category report from the copy of its rows equals the report read
// from the table; the copy's bytes and the resident set before and after.
bool SameFromCopy(const LCategoryReport* fromTable) {
  LAppSQLDatabase* store = g_book->profile.pStore;
  const long before = ResidentKiB();
  if (report_building::BuildContributionCopy(store, store) != report_building::ContributionCopyBuild::kBuilt)
    return false;
  const long after = ResidentKiB();
  const report_building::ContributionCopyTicket ticket = report_building::TakeContributionCopyTicket(store);
  LCategoryReport fromCopy(&g_book->profile, &g_book->period);
  const bool read = fromCopy.GenerateRows() && report_building::LastReadFromCopyForTesting();
  std::printf("the copy of the rows: %zu bytes; resident set %ld KiB before its build, %ld KiB after\n",
              report_building::ContributionCopyBytes(ticket), before, after);
  report_building::ForgetContributionCopies();
  return read && SameRows("(from the copy)", fromCopy, RowTexts(*fromTable));
}

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions;
  // Nine repetitions and their aggregates unless the flags say otherwise,
  // run interleaved in a random order (the benchmarks keep no state between
  // them), so that a change in the machine's load falls on a report and its
  // statement alike: the ratios are those of the medians.
  char repetitions[] = "--benchmark_repetitions=9";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args{argv[0], repetitions, interleaving, aggregatesOnly};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--transactions=", 15) == 0) {
      transactions = std::atoi(argv[i] + 15);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  BenchBook book;
  g_book = &book;
  CopyStringBounded(book.profile.szCurrencySymbol, "$", kShortTextSize);
  CopyStringBounded(book.profile.szDecimalSymbol, ".", kShortTextSize);
  CopyStringBounded(book.profile.szThousandsSymbol, ",", kShortTextSize);
  book.profile.nCurrencyDigits = 2;
  const bool made = transactions > 0 && MakeBook(transactions);
  bool same = made;
  if (made) {
    RebuildAllMonthlyBalances(book.profile.pStore);
    LCategoryReport category(&book.profile, &book.period);
    same = category.GenerateRows() && same;
    same =
        SameRows("by category", category, CategoryRows(ScanCategoryFigures(book.profile.pStore, book.from, book.to))) &&
        same;
    same = SameRows("(grouped)", category, CategoryRows(GroupedCategoryFigures())) && same;
    LPayeeReport payee(&book.profile, &book.period, false);
    same = payee.GenerateRows() && same;
    same = SameRows("by payee", payee, PlainPayeeRows()) && same;
    LAccountActivityReport activity(&book.profile, &book.period, book.account);
    same = activity.GenerateRows() && same;
    same = SameRows("account activity", activity, PlainActivityRows()) && same;
    LBudgetReport budget(&book.profile, kBudget, &book.period, kBudgetSectionsAll, kBudgetPeriodMonthly);
    same = budget.GenerateRows() && same;
    same = SameRows("budget", budget, PlainBudgetRows(book.from, book.to)) && same;
    LBudgetReport budgetMonth(&book.profile, kBudget, &book.month, kBudgetSectionsAll, kBudgetPeriodMonthly);
    same = budgetMonth.GenerateRows() && same;
    same = SameRows("budget, a month", budgetMonth, PlainBudgetRows(book.monthFrom, book.monthTo)) && same;
    same = SameMonthSums() && same;
    same = SameFromCopy(&category) && same;
  } else {
    std::fprintf(stderr, "cannot make the book\n");
  }

  if (made) {
    const LReportPeriod* period = &book.period;
    auto add = [](const char* name, auto fn, auto... args) {
      benchmark::RegisterBenchmark(name, fn, args...)->Unit(benchmark::kMillisecond);
    };
    add("CategoryReport", BM_Report<LCategoryReport, const LReportPeriod*>, period);
    add("ScanCategories", BM_ScanCategories);
    add("CategoryFiguresPass", BM_CategoryFigures, CopyUse::kNone);
    add("CategoryFiguresCopy", BM_CategoryFigures, CopyUse::kRead);
    add("CategoryCopyBuild", BM_CategoryFigures, CopyUse::kBuild);
    add("GroupedCategories", BM_Plain, kGroupedCategories);
    add("PayeeReport", BM_Report<LPayeeReport, const LReportPeriod*, bool>, period, false);
    add("ScanPayees", BM_ScanPayees);
    add("ActivityReport", BM_Report<LAccountActivityReport, const LReportPeriod*, int>, period, book.account);
    add("PlainActivity", BM_Plain, kPlainActivity);
    add("BudgetReport", BM_Report<LBudgetReport, int, const LReportPeriod*, int, int>, kBudget, period,
        kBudgetSectionsAll, kBudgetPeriodMonthly);
    add("ScanBudget", BM_ScanBudget, false);
    add("BudgetReportMonth", BM_Report<LBudgetReport, int, const LReportPeriod*, int, int>, kBudget, &book.month,
        kBudgetSectionsAll, kBudgetPeriodMonthly);
    add("PlainBudgetMonth", BM_Plain, kPlainBudgetMonth);
    add("ScanBudgetMonth", BM_ScanBudget, true);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("category report / scan", "CategoryReport", "ScanCategories");
    reporter.PrintRatio("grouped statement / scan", "GroupedCategories", "ScanCategories");
    reporter.PrintRatio("payee report / scan", "PayeeReport", "ScanPayees");
    reporter.PrintRatio("account activity report / statement", "ActivityReport", "PlainActivity");
    reporter.PrintRatio("budget report / scan", "BudgetReport", "ScanBudget");
    reporter.PrintRatio("budget report of a month / grouped statement", "BudgetReportMonth", "PlainBudgetMonth");
    reporter.PrintRatio("budget report of a month / whole-table scan", "BudgetReportMonth", "ScanBudgetMonth");
    for (const char* name :
         {"CategoryReport", "ScanCategories", "GroupedCategories", "CategoryFiguresPass", "CategoryFiguresCopy",
          "CategoryCopyBuild", "PayeeReport", "ScanPayees", "ActivityReport", "PlainActivity", "BudgetReport",
          "ScanBudget", "BudgetReportMonth", "PlainBudgetMonth", "ScanBudgetMonth"})
      if (reporter.times.count(name))
        std::printf("%-20s %9.2f ms (median; CPU %.2f ms)\n", name, reporter.times.at(name),
                    reporter.cpuTimes.at(name));
  }
  benchmark::Shutdown();
  book.profile.CloseDatabase();
  if (!book.folder.empty()) DeleteFolderRecursive(book.folder.c_str());
  return same ? 0 : 1;
}

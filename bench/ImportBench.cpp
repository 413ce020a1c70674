// Statement import on a large book, end to end, against the best SQL doing
// the same writes, with libofx's ofxdump reading the same file beside it.
//
//   pw_bench_import [--transactions=N] [--payees=P] [--accounts=A] [--lines=M[,M...]]
//                   [--memory-lines=K] [benchmark flags]
//
// The book: N transactions (100,000 unless given) in A accounts (two unless
// given; the statement is for the first, which holds about N / A), named
// categories and P payees (50,000), written into a copy of the template
// data file. Each statement of M lines (5,000, 20,000 and 50,000 unless
// given) holds half of its lines from the first account's transactions (its
// dates and amounts: the matching pairs them) and half new ones dated
// before the book, named after the book's payees or after new ones.
//
// Timed on a fresh copy of the book each time:
// - Import: the program's whole import of the file, as the import window
//   runs it: the file read, the rows filled with their proposals, the
//   account's transactions listed and matched, the checked rows written
//   with their payees, the monthly balances rebuilt, the account's last
//   retrieval noted and every current balance written;
// - ImportSQL: the best SQL doing the same writes, given the rows the
//   review ends with (their category keys looked up): prepared INSERTs of
//   the same rows (the payee enciphered into the Description column as the
//   program stores it) and of the new payees, indexed payee look-ups,
//   prepared UPDATEs of the paired rows and of the payees' categories, one
//   statement for the month rows and one for the current balances, in one
//   transaction.
// Before the timings each pair runs once on copies of the book, and the two
// books must then be the same (transactions, payees, month rows, current
// balances, record keys); the reader and ofxdump must read the same lines.
// A difference ends the program with status 1. Printed: the ratio of the
// medians (real and processor time) at each size, the time per line at
// each size and its growth, and ofxdump's time on the same file.
//
// --memory-lines=K also imports a statement of K lines (1,000,000 for the
// goal) in a process of its own and prints the peak memory the import took
// beside the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/import/LOFXStatement.h"
#include "app/import/LStatementImport.h"
#include "app/transactions/LCategories.h"
#include "bench/BenchMemory.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LDocument.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LSystemUtils.h"
#include "testsupport/BookGenerator.h"

namespace {

constexpr int kDefaultTransactions = 100000;
constexpr int kDefaultPayees = 50000;
constexpr const char* kDefaultLines = "5000,20000,50000";
constexpr int kCategories = 29;  // keys 1 to 29: five parents with two children each, and more

struct Bench {
  std::string folder;
  std::string master;  // the book before any import
  int account = 0;     // the account the statements are for
  int payees = 0;
};

Bench g_bench;

// ---- Books ----

// A copy of the master book, opened.
struct BookCopy {
  std::string path;
  LProfile profile;

  explicit BookCopy(const char* name) {
    path = g_bench.folder + "/" + name;
    CopyStringBounded(profile.szDecimalSymbol, ".", kShortTextSize);
    CopyStringBounded(profile.szCurrencySymbol, "$", kShortTextSize);
    profile.nCurrencyDigits = 2;
    profile.pStore = new LDataStore(kNoOpen);
    if (!CopyFileSafely(g_bench.master.c_str(), path.c_str()) || !profile.pStore->OpenExisting(path.c_str()))
      std::fprintf(stderr, "cannot copy the book to %s\n", path.c_str());
  }
  ~BookCopy() {
    profile.CloseDatabase();
    unlink(path.c_str());
  }
  LDataStore* store() { return profile.pStore; }
};

bool Exec(LDataStore* store, const LString& sql) { return store->Exec(sql.c_str()); }

// Names the generator's category keys and adds the payees, each with a
// default category; every 50th payee is deleted.
bool NameTheBook(LDataStore* store, int payees) {
  LSQLWriteTransaction transaction(store);
  // The book's own categories take the place of the template's tree.
  bool ok =
      transaction.IsActive() && Exec(store,
                                     "DELETE FROM Categories; DELETE FROM RecordKeys WHERE ListName IN ('Categories', "
                                     "'PayAccounts')");
  for (int key = 1; key <= kCategories; ++key) {
    const int parent = key > 5 && key <= 15 ? (key - 6) / 2 + 1 : 0;
    ok = ok && Exec(store, StringPrintf("INSERT INTO Categories (ID, PayCategory, Parent, Header, "
                                        "Expense, Deleted) VALUES (%d, 'Category %d', %d, %d, %d, 0)",
                                        key, key, parent, key <= 5 ? 1 : 0, key % 4 ? 1 : 0));
  }
  ok = ok && Exec(store, StringPrintf("INSERT INTO RecordKeys (ListName, NextKey) VALUES "
                                      "('Categories', '%d'), ('PayAccounts', '%d')",
                                      kCategories + 1, payees + 1));
  LSQLStatement insert(store,
                       "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) "
                       "VALUES (?1, ?2, '', ?3, ?4)");
  for (int key = 1; ok && key <= payees; ++key) {
    char name[64];
    std::snprintf(name, sizeof name, "Payee %d", key);
    insert.Reset();
    insert.BindInt64(1, key);
    insert.BindText(2, name);
    insert.BindInt64(3, key % (kCategories + 1));
    insert.BindInt64(4, key % 50 == 0 ? 1 : 0);
    ok = insert.Run();
  }
  return ok && transaction.Commit();
}

bool MakeMaster(int transactions, int payees, int accounts) {
  g_bench.master = pwtest::CopyTemplateBook(&g_bench.folder);
  if (g_bench.master.empty()) return false;
  LDataStore store(kNoOpen);
  if (!store.OpenExisting(g_bench.master.c_str())) return false;
  pwtest::BookOptions options;
  options.transactions = transactions;
  options.accounts = accounts;
  const auto start = std::chrono::steady_clock::now();
  const pwtest::Book book = pwtest::GenerateBook(&store, options);
  if (book.accounts.empty() || !NameTheBook(&store, payees) || !RebuildAllMonthlyBalances(&store) ||
      !LAccountsTable(&store).UpdateAllCurrentBalances())
    return false;
  g_bench.account = book.accounts.front();
  g_bench.payees = payees;
  int rows = 0, inAccount = 0;
  store.QueryInt("SELECT COUNT(*) FROM Transactions", &rows);
  store.QueryInt(StringPrintf("SELECT COUNT(*) FROM Transactions WHERE Account = %d", g_bench.account).c_str(),
                 &inAccount);
  std::printf("book: %d rows (%d in the statement's account), %d payees, written in %.1f s\n", rows, inAccount, payees,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return rows > 0;
}

// ---- Statements ----

// Writes a statement of the lines into the folder; its path, empty when it
// could not be written.
std::string WriteStatement(int lines, int* fromBook) {
  LDataStore store(kNoOpen);
  if (!store.Open(g_bench.master.c_str(), true)) return "";
  std::vector<std::pair<std::string, int64_t>> existing;
  const LString sql = StringPrintf(
      "SELECT TransactionDate, Amount FROM Transactions WHERE Account = %d AND Deleted = 0", g_bench.account);
  char date[kShortTextSize];
  for (LSQLQuery q(&store, sql.c_str()); q.nColumns; q.Next()) {
    q.GetText(0, "", date);
    existing.emplace_back(date, q.GetInt64(1, 0));
  }
  std::mt19937 random(7);
  std::shuffle(existing.begin(), existing.end(), random);
  *fromBook = std::min(lines / 2, static_cast<int>(existing.size()));

  std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
      "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
      "<DTSERVER>20250101120000\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
      "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
      "</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>999999999\r\n"
      "<ACCTID>1234567890\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n"
      "<DTSTART>20040101\r\n<DTEND>20241231\r\n";
  text.reserve(text.size() + static_cast<size_t>(lines) * 140);
  const int newPayees = std::max(1, lines / 4);
  char line[512], name[64];
  for (int i = 0; i < lines; ++i) {
    std::string posted;
    int64_t amount;
    if (i < *fromBook) {
      posted = existing[static_cast<size_t>(i)].first;
      posted.erase(std::remove(posted.begin(), posted.end(), '-'), posted.end());
      amount = existing[static_cast<size_t>(i)].second;
    } else {
      std::snprintf(line, sizeof line, "2004%.2d%.2d", 1 + static_cast<int>(random() % 12),
                    1 + static_cast<int>(random() % 28));
      posted = line;
      amount = static_cast<int64_t>(random() % 400000) - 300000;
    }
    // The book's payees (some deleted, which the import adds anew) and new
    // ones, each name on several lines.
    if (random() % 2 == 0 && g_bench.payees > 0) {
      std::snprintf(name, sizeof name, "Payee %d", 1 + static_cast<int>(random() % g_bench.payees));
    } else {
      std::snprintf(name, sizeof name, "New payee %d", 1 + static_cast<int>(random() % newPayees));
    }
    const uint64_t magnitude = static_cast<uint64_t>(amount < 0 ? -amount : amount);
    std::snprintf(line, sizeof line,
                  "<STMTTRN>\r\n<TRNTYPE>%s\r\n<DTPOSTED>%s\r\n<TRNAMT>%s%llu.%.2llu\r\n"
                  "<FITID>F%d\r\n<NAME>%s\r\n<MEMO>Line %d\r\n</STMTTRN>\r\n",
                  amount < 0 ? "DEBIT" : "CREDIT", posted.c_str(), amount < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100), i,
                  name, i);
    text += line;
  }
  text +=
      "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>0.00\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n"
      "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  const std::string path = g_bench.folder + "/statement-" + std::to_string(lines) + ".ofx";
  return WriteFileSafely(path.c_str(), text.data(), text.size()) ? path : "";
}

// Runs ofxdump on the file; with out set, its standard output is kept
// there, else it goes to /dev/null. The exit status, -1 when it could not
// run.
int RunOfxdump(const std::string& path, std::string* out) {
  int pipeFds[2] = {-1, -1};
  if (out && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int sink = open("/dev/null", O_WRONLY);
    dup2(out ? pipeFds[1] : sink, 1);
    dup2(sink, 2);
    execlp("ofxdump", "ofxdump", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (out) {
    close(pipeFds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The reader's lines against ofxdump's: the same count and amount sum.
bool ReaderAgreesWithOfxdump(const std::string& path, int lines) {
  std::string dump;
  const auto start = std::chrono::steady_clock::now();
  const int status = RunOfxdump(path, &dump);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) {
    std::printf("check FAILED: ofxdump did not read the statement\n");
    return false;
  }
  int dumped = 0;
  int64_t dumpedSum = 0;
  for (size_t at = 0; (at = dump.find("Total money amount: ", at)) != std::string::npos; ++dumped) {
    at += 20;
    std::string digits = dump.substr(at, dump.find('\n', at) - at);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    dumpedSum += std::stoll(digits);
  }
  LString text;
  ReadStatementFile(path.c_str(), text);
  LRegionalOptions options;
  options.nCurrencyDigits = 2;
  LOFXStatement statement;
  char error[kShortTextSize];
  ReadOFXStatement(options, text.c_str(), statement, error);
  int read = 0;
  int64_t sum = 0;
  for (const LOFXStatementLine* l = statement.lstLines.pHead; l; l = l->pNext, ++read) sum += l->nAmount;
  std::printf("statement of %d lines: read %d (sum %lld), ofxdump %d (sum %lld); ofxdump took %.2f s\n", lines, read,
              static_cast<long long>(sum), dumped, static_cast<long long>(dumpedSum), seconds);
  if (read == lines && dumped == lines && sum == dumpedSum) return true;
  std::printf("check FAILED: the reader and ofxdump read different lines\n");
  return false;
}

// ---- The program's import ----

// The import as the import window runs it; the number of rows written or
// paired, -1 when it failed.
// `done`, when given, is told the name of each step as it ends.
int ImportStatement(LProfile& profile, const std::string& path,
                    const std::function<void(const char*)>& done = nullptr) {
  auto step = [&done](const char* name) {
    if (done) done(name);
  };
  const std::string key = std::to_string(g_bench.account);
  LStatementImport review(&profile, key.c_str(), "", "");
  {
    LString text;
    if (!ReadStatementFile(path.c_str(), text)) return -1;
    step("read");
    GetStatementImportRange(profile.pStore, key.c_str(), review.szStartDate, review.szEndDate);
    review.FillFromStatementText(text);
    step("fill");
  }
  review.FillExisting();
  review.MatchExisting();
  step("match");
  char error[kShortTextSize];
  if (!review.ImportCheckedRows(error)) return -1;
  step("write");
  if (!FinishStatementImport(profile.pStore, key.c_str())) return -1;
  step("balances");
  return static_cast<int>(review.arrRows.size());
}

// ---- The best SQL ----

// What the SQL writes: the review's rows, read as the import reads them.
struct PlannedRow {
  int64_t nPaired = 0;  // the transaction a paired row clears; 0 for a new row
  std::string strFITID;
  std::string strDate;
  int64_t nAmount = 0;
  std::string strPayee;
  int nCategory = 0;
};

// The rows a review of the statement on the book ends with (nothing is
// written).
std::vector<PlannedRow> PlanRows(LProfile& profile, const std::string& path) {
  const std::string key = std::to_string(g_bench.account);
  LString text;
  ReadStatementFile(path.c_str(), text);
  LStatementImport review(&profile, key.c_str(), "", "");
  GetStatementImportRange(profile.pStore, key.c_str(), review.szStartDate, review.szEndDate);
  review.FillFromStatement(text.c_str());
  review.MatchExisting();
  LCategoriesTable categories(profile.pStore);
  std::vector<PlannedRow> plan;
  for (const LImportRow& row : review.arrRows) {
    if (!row.bChecked && row.nMatchedKey == 0) continue;
    PlannedRow& p = plan.emplace_back();
    p.nPaired = row.bChecked ? 0 : row.nMatchedKey;
    p.strFITID = row.strFITID.c_str();
    if (p.nPaired) continue;
    p.strDate = row.szDate;
    p.nAmount = row.nAmount;
    char payee[kShortTextSize];
    CopyUTF8Bounded(payee, row.strPayee.c_str(), sizeof payee);
    p.strPayee = payee;
    // A category that names none: "Not categorized", else the key 0.
    p.nCategory = categories.FindIdByDisplayName(row.strCategory.c_str());
    if (p.nCategory == -1) p.nCategory = categories.FindId(kNotCategorizedName, "");
    if (p.nCategory == -1) p.nCategory = 0;
  }
  return plan;
}

// The month rows of account ?1 from its first transaction on, and its
// counted amounts (a checking account: an asset), as one statement: month,
// balance, reconciled balance.
#define PW_MONTH(d) "(CAST(substr(" d ", 1, 4) AS INTEGER) * 12 + CAST(substr(" d ", 6, 2) AS INTEGER) - 1)"
constexpr const char* kAccountMonths =
    "WITH sums AS (SELECT " PW_MONTH("TransactionDate") " AS m, "
    "  SUM(CASE WHEN IFNULL(Void, 0) = 0 THEN Amount ELSE 0 END) AS s, "
    "  SUM(CASE WHEN IFNULL(Void, 0) = 0 AND Reconciled != 0 THEN Amount ELSE 0 END) AS r, "
    "  MAX(IFNULL(Void, 0) = 0) AS counted FROM Transactions WHERE Account = ?1 AND Deleted = 0 "
    "  GROUP BY 1), "
    "span AS (SELECT MIN(m) AS lo, IFNULL(MAX(CASE WHEN counted THEN m END), MIN(m)) AS hi FROM sums), "
    "months(m, hi) AS (SELECT lo, hi FROM span UNION ALL SELECT m + 1, hi FROM months WHERE m < hi), "
    "start AS (SELECT IFNULL(AcctStartingBal, 0) AS b FROM Accounts WHERE ID = ?1) "
    "SELECT months.m AS m, start.b + SUM(IFNULL(sums.s, 0)) OVER w AS b, "
    "  start.b + SUM(IFNULL(sums.r, 0)) OVER w AS r "
    "FROM months, start LEFT JOIN sums ON sums.m = months.m WINDOW w AS (ORDER BY months.m)";
#undef PW_MONTH

// The writes of the import for the planned rows, as plain SQL in one
// transaction; false when a statement failed.
bool ImportWithSQL(LDataStore* store, const std::vector<PlannedRow>& plan) {
  if (!store->Exec("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  auto nextKey = [&](const char* table) {
    LSQLStatement q(store, "SELECT NextKey FROM RecordKeys WHERE ListName = ?1");
    q.BindText(1, table);
    const int64_t key = q.Step() ? q.GetInt64(0, 1) : 1;
    ok = ok && !q.Failed();
    return key;
  };
  int64_t transactionKey = nextKey("Transactions"), payeeKey = nextKey("PayAccounts");
  {
    LSQLStatement clear(store,
                        "UPDATE Transactions SET Cleared = 1, FITID = CASE WHEN IFNULL(FITID, '') = '' "
                        "AND ?2 != '' THEN ?2 ELSE FITID END WHERE ID = ?1");
    LSQLStatement findPayee(store, "SELECT ID FROM PayAccounts WHERE PayName = ?1 AND Deleted = 0 LIMIT 1");
    LSQLStatement addPayee(store, "INSERT INTO PayAccounts (ID, PayName, Notes, Deleted) VALUES (?1, ?2, '', 0)");
    LSQLStatement insert(store,
                         "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, "
                         "ReferencedID, Description, Note, Category, TransactionDate, TransactionNumber, "
                         "TaxDeductible, Cleared, TransactionType, Deleted, Reconciled, SplitTransaction, "
                         "FITID) VALUES (?1, ?2, ?3, ?4, 0, 0, ?5, '', ?6, ?7, '', 2, 1, ?8, 0, 0, 0, ?9)");
    std::vector<std::pair<int64_t, int>> categories;  // payee, category, in row order
    LTransaction cipher;
    LString description;
    for (const PlannedRow& row : plan) {
      if (!ok) break;
      if (row.nPaired) {
        clear.Reset();
        clear.BindInt64(1, row.nPaired);
        clear.BindText(2, row.strFITID.c_str());
        ok = clear.Run();
        continue;
      }
      findPayee.Reset();
      findPayee.BindText(1, row.strPayee.c_str());
      int64_t payee = 0;
      if (findPayee.Step()) {
        payee = findPayee.GetInt64(0, 0);
      } else {
        payee = payeeKey++;
        addPayee.Reset();
        addPayee.BindInt64(1, payee);
        addPayee.BindText(2, row.strPayee.c_str());
        ok = addPayee.Run();
      }
      findPayee.Reset();
      // The payee as the Description column stores it, protected.
      cipher.MakeProtectedText(row.strPayee.c_str(), description);
      insert.Reset();
      insert.BindInt64(1, transactionKey++);
      insert.BindInt64(2, g_bench.account);
      insert.BindInt64(3, row.nAmount);
      insert.BindInt64(4, payee);
      insert.BindText(5, description.c_str());
      insert.BindInt64(6, row.nCategory);
      insert.BindText(7, row.strDate.c_str());
      insert.BindInt64(8, row.nAmount < 0 ? kTransactionPurchase : kTransactionDeposit);
      if (row.strFITID.empty()) {
        insert.BindNull(9);
      } else {
        insert.BindText(9, row.strFITID.c_str());
      }
      ok = ok && insert.Run();
      if (row.strPayee != kUnassignedPayeeName) categories.emplace_back(payee, row.nCategory);
    }
    // Each payee's category once: the last of its rows.
    std::unordered_map<int64_t, int> last;
    for (const auto& [payee, category] : categories) last[payee] = category;
    LSQLStatement setCategory(store, "UPDATE PayAccounts SET Category = ?1 WHERE ID = ?2");
    for (const auto& [payee, category] : last) {
      setCategory.Reset();
      setCategory.BindInt64(1, category);
      setCategory.BindInt64(2, payee);
      ok = ok && setCategory.Run();
    }
  }
  const int64_t monthKey = nextKey("MonthlyBalances");
  const LString months = StringPrintf(
      "WITH c AS (%s) UPDATE MonthlyBalances SET Balance = c.b, BalanceReconciled = c.r FROM c "
      "WHERE MonthlyBalances.Account = ?1 AND MonthlyBalances.TimeStamp = c.m",
      kAccountMonths);
  const LString newMonths = StringPrintf(
      "INSERT INTO MonthlyBalances (ID, TimeStamp, Account, Balance, BalanceReconciled) "
      "SELECT ?2 + row_number() OVER (ORDER BY c.m) - 1, c.m, ?1, c.b, c.r FROM (%s) c "
      "WHERE NOT EXISTS (SELECT 1 FROM MonthlyBalances WHERE Account = ?1 AND TimeStamp = c.m) "
      "ORDER BY c.m",
      kAccountMonths);
  int64_t added = 0;
  for (const LString* sql : {&newMonths, &months}) {
    LSQLStatement statement(store, sql->c_str());
    statement.BindInt64(1, g_bench.account);
    statement.BindInt64(2, monthKey);
    ok = ok && statement.Run();
    if (sql == &newMonths) added = QueryFirstInt64(store, "SELECT changes()", 0);
  }
  char today[kShortTextSize];
  FormatDate(time(nullptr), today);
  LSQLStatement keys(store, "UPDATE RecordKeys SET NextKey = ?2 WHERE ListName = ?1");
  for (const auto& [table, next] : std::vector<std::pair<const char*, int64_t>>{
           {"Transactions", transactionKey}, {"PayAccounts", payeeKey}, {"MonthlyBalances", monthKey + added}}) {
    keys.Reset();
    keys.BindText(1, table);
    keys.BindText(2, std::to_string(next).c_str());
    ok = ok && keys.Run();
  }
  LSQLStatement retrieved(store, "UPDATE Accounts SET LastRetrieved = ?2 WHERE ID = ?1");
  retrieved.BindInt64(1, g_bench.account);
  retrieved.BindText(2, today);
  ok = ok && retrieved.Run() &&
       store->Exec(
           "UPDATE Accounts SET AcctCurrentBal = IFNULL((SELECT Balance FROM MonthlyBalances "
           "WHERE Account = Accounts.ID ORDER BY TimeStamp DESC LIMIT 1), "
           "IFNULL(AcctStartingBal, 0)) WHERE Deleted = 0");
  if (ok) return store->Exec("COMMIT");
  store->Exec("ROLLBACK");
  return false;
}

// ---- The check ----

// The rows of the statement, every column with its type.
std::vector<std::string> Dump(LDataStore* store, const char* sql) {
  std::vector<std::string> rows;
  LSQLQuery q(store, sql);
  for (; q.nColumns; q.Next()) {
    std::string row;
    LString value;
    for (uint64_t i = 0; i < q.nColumns; ++i) {
      bool isNull = false;
      q.GetString(i, "", value, &isNull);
      row += isNull ? "NULL" : std::string(value.c_str());
      row += '|';
    }
    rows.push_back(row);
  }
  if (q.Failed()) rows.push_back("(the statement failed)");
  return rows;
}

// The two books are the same where an import writes.
bool SameBooks(LDataStore* program, LDataStore* sql) {
  const char* const kTables[] = {
      "SELECT *, typeof(Amount), typeof(PayAccount), typeof(Category), typeof(FITID) FROM "
      "Transactions ORDER BY rowid",
      "SELECT *, typeof(ID), typeof(Category) FROM PayAccounts ORDER BY rowid",
      "SELECT Account, TimeStamp, Balance, BalanceReconciled FROM MonthlyBalances ORDER BY Account, "
      "TimeStamp, rowid",
      "SELECT ID, AcctCurrentBal, LastRetrieved FROM Accounts ORDER BY ID",
      "SELECT ListName, NextKey FROM RecordKeys WHERE ListName != 'MonthlyBalances' ORDER BY ListName"};
  for (const char* sql_ : kTables) {
    const std::vector<std::string> a = Dump(program, sql_), b = Dump(sql, sql_);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string& x = i < a.size() ? a[i] : "(none)";
      const std::string& y = i < b.size() ? b[i] : "(none)";
      if (x == y) continue;
      std::printf("check FAILED: %s\n  row %zu: import %s\n  row %zu: SQL    %s\n", sql_, i, x.c_str(), i, y.c_str());
      return false;
    }
  }
  return true;
}

// ---- Benchmarks ----

void BM_Import(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      BookCopy book("timed.vdb");
      state.ResumeTiming();
      if (ImportStatement(book.profile, path) < 0) state.SkipWithError("the import failed");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void BM_ImportSQL(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      BookCopy book("timed.vdb");
      const std::vector<PlannedRow> plan = PlanRows(book.profile, path);
      state.ResumeTiming();
      if (!ImportWithSQL(book.store(), plan)) state.SkipWithError("the SQL failed");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// Keeps the medians of each benchmark's real and processor time.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::pair<double, double>> medians;  // real, processor

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }
};

// ---- Memory of a large import ----

// The child's part: imports the statement into the book, then prints the
// resident set before and the peak.
int ImportChild(const std::string& book, const std::string& statement, int account) {
  g_bench.account = account;
  LProfile profile;
  CopyStringBounded(profile.szDecimalSymbol, ".", kShortTextSize);
  profile.nCurrencyDigits = 2;
  profile.pStore = new LDataStore(kNoOpen);
  if (!profile.pStore->OpenExisting(book.c_str())) return 1;
  const long before = StatusKB("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  // The peak so far after each step, and the step's seconds: where the
  // memory and the time go.
  auto stepStart = start;
  const int rows = ImportStatement(profile, statement, [&stepStart](const char* name) {
    const auto now = std::chrono::steady_clock::now();
    std::printf("memory child: peak after %s %.1f MB (the step %.3f s)\n", name,
                static_cast<double>(StatusKB("VmHWM:")) * 1024 / 1e6,
                std::chrono::duration<double>(now - stepStart).count());
    stepStart = now;
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("memory child: rows %d, seconds %.1f, before %ld kB, peak %ld kB\n", rows, seconds, before,
              StatusKB("VmHWM:"));
  return rows < 0 ? 1 : 0;
}

void MeasureMemory(int lines) {
  int fromBook = 0;
  const std::string path = WriteStatement(lines, &fromBook);
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return;
  const std::string book = g_bench.folder + "/memory.vdb";
  if (!CopyFileSafely(g_bench.master.c_str(), book.c_str())) return;
  std::string out;
  const bool ran = RunSelf({"pw_bench_import", "--import-child", book, path, std::to_string(g_bench.account)}, &out);
  int rows = 0;
  double seconds = 0;
  long before = 0, peak = 0;
  const size_t at = out.find("memory child: rows");
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at, "memory child: rows %d, seconds %lf, before %ld kB, peak %ld kB", &rows, &seconds,
                  &before, &peak) != 4 ||
      !ran) {
    std::printf("memory: the import of %d lines failed\n", lines);
    return;
  }
  const double fileMB = static_cast<double>(info.st_size) / 1e6;
  const double importMB = static_cast<double>(peak - before) * 1024 / 1e6;
  for (size_t step = out.find("memory child: peak after"); step != std::string::npos;
       step = out.find("memory child: peak after", step + 1))
    std::printf("memory: %s\n", out.substr(step + 14, out.find('\n', step) - step - 14).c_str());
  std::printf(
      "memory: import of %d lines (%.1f MB file) in %.1f s: peak resident set %.1f MB, "
      "%.1f MB above the %.1f MB before the import: %.2f x the file's size\n",
      rows, fileMB, seconds, static_cast<double>(peak) * 1024 / 1e6, importMB, static_cast<double>(before) * 1024 / 1e6,
      importMB / fileMB);
  unlink(book.c_str());
  unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--import-child") == 0)
    return ImportChild(argv[2], argv[3], std::atoi(argv[4]));
  int transactions = kDefaultTransactions, payees = kDefaultPayees, accounts = 2, memoryLines = 0;
  std::string sizes = kDefaultLines;
  char repetitions[] = "--benchmark_repetitions=5";
  std::vector<char*> args{argv[0], repetitions};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--transactions=", 15) == 0) {
      transactions = std::atoi(argv[i] + 15);
    } else if (std::strncmp(argv[i], "--payees=", 9) == 0) {
      payees = std::atoi(argv[i] + 9);
    } else if (std::strncmp(argv[i], "--accounts=", 11) == 0) {
      accounts = std::atoi(argv[i] + 11);
    } else if (std::strncmp(argv[i], "--lines=", 8) == 0) {
      sizes = argv[i] + 8;
    } else if (std::strncmp(argv[i], "--memory-lines=", 15) == 0) {
      memoryLines = std::atoi(argv[i] + 15);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  std::vector<int> lines;
  for (size_t at = 0; at < sizes.size();) {
    const size_t comma = std::min(sizes.find(',', at), sizes.size());
    if (const int n = std::atoi(sizes.substr(at, comma - at).c_str()); n > 0) lines.push_back(n);
    at = comma + 1;
  }
  if (transactions <= 0 || payees < 0 || accounts <= 0 || lines.empty() ||
      !MakeMaster(transactions, payees, accounts)) {
    std::fprintf(stderr, "cannot make the book\n");
    if (!g_bench.folder.empty()) DeleteFolderRecursive(g_bench.folder.c_str());
    return 1;
  }

  bool same = true;
  std::vector<std::string> names;
  for (int n : lines) {
    int fromBook = 0;
    const std::string path = WriteStatement(n, &fromBook);
    same = !path.empty() && ReaderAgreesWithOfxdump(path, n) && same;
    if (!same) break;
    {
      BookCopy program("program.vdb"), sql("sql.vdb");
      const int imported = ImportStatement(program.profile, path);
      const std::vector<PlannedRow> plan = PlanRows(sql.profile, path);
      const int paired =
          static_cast<int>(std::count_if(plan.begin(), plan.end(), [](const PlannedRow& r) { return r.nPaired != 0; }));
      const bool written = imported == n && ImportWithSQL(sql.store(), plan);
      std::printf(
          "statement of %d lines: %d paired of the %d taken from the book; the import and the "
          "SQL %s\n",
          n, paired, fromBook, written ? "ran" : "DID NOT RUN");
      same = written && paired == fromBook && SameBooks(program.store(), sql.store());
      if (same) std::printf("check: the import and the SQL leave the same book\n");
    }
    if (!same) break;
    names.push_back(std::to_string(n));
    benchmark::RegisterBenchmark(("Import/" + names.back()).c_str(), BM_Import, path)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("ImportSQL/" + names.back()).c_str(), BM_ImportSQL, path)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  if (same) {
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double firstPerLine = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      const auto ours = reporter.medians["Import/" + names[i]];
      const auto best = reporter.medians["ImportSQL/" + names[i]];
      if (best.first <= 0 || best.second <= 0) continue;
      const double perLine = ours.first * 1000 / lines[i];
      if (firstPerLine == 0) firstPerLine = perLine;
      std::printf(
          "ratio of medians, import / SQL, %6d lines: real %.2f (%.0f ms / %.0f ms), "
          "processor %.2f; %.1f us per line (%.2f x the first size's)\n",
          lines[i], ours.first / best.first, ours.first, best.first, ours.second / best.second, perLine,
          perLine / firstPerLine);
    }
  }
  if (same && memoryLines > 0) MeasureMemory(memoryLines);
  benchmark::Shutdown();
  DeleteFolderRecursive(g_bench.folder.c_str());
  return same ? 0 : 1;
}

// The finance routines of the per-table objects: live-record lookups with
// deleted rows hidden, accounts and categories by name, the small changes of
// a transaction, payees, split lines, investments, budgets and schedules.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

namespace {

// The text of a category of no category.
constexpr const char* kNotCategorized = "Not categorized";

// A key number as an int, or -1 when it does not fit.
int KeyToInt(int64_t key) { return key > INT_MAX || key < INT_MIN ? -1 : static_cast<int>(key); }

}  // namespace

// ---- New records ----

bool LAppTable::StartNewRecord(LTransaction& record) {
  table.NewRecord(record);
  if (record.szKey[0]) return true;
  record.Reset();
  return false;
}

bool LAppTable::SaveNewRecord(LTransaction& record, char keyOut[kShortTextSize]) {
  const bool saved = record.Save();
  CopyStringBounded(keyOut, saved ? record.szKey : "", kShortTextSize);
  return saved;
}

// ---- Live-record lookups ----

bool LTransactionsTable::GetLiveRecord(LTransaction& record, const char* key,
                                       bool includeDeleted) {
  return GetLiveRecordOf(record, key, false, includeDeleted);
}

bool LSplitTransactionsTable::GetLiveRecord(LTransaction& record, const char* key) {
  return GetLiveRecordOf(record, key, false, false);
}

bool LCategoriesTable::GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted) {
  return GetLiveRecordOf(record, key, false, includeDeleted);
}

bool LPayAccountsTable::GetLiveRecord(LTransaction& record, const char* key,
                                      bool includeDeleted) {
  return GetLiveRecordOf(record, key, true, includeDeleted);
}

bool LSecuritiesTable::GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted) {
  return GetLiveRecordOf(record, key, true, includeDeleted);
}

bool LInvestmentsTable::GetLiveRecord(LTransaction& record, const char* key,
                                      bool includeDeleted) {
  return GetLiveRecordOf(record, key, true, includeDeleted);
}

bool LBudgetsTable::GetLiveRecord(LTransaction& record, const char* key) {
  return GetLiveRecordOf(record, key, false, false);
}

bool LScheduleTable::GetLiveRecord(LTransaction& record, const char* key) {
  return GetLiveRecordOf(record, key, false, false);
}

bool LFinancialInstitutionsTable::GetLiveRecord(LTransaction& record, const char* key) {
  return GetLiveRecordOf(record, key, false, false);
}

// ---- Accounts ----

void LAccountsTable::FindIdByName(const char* name, char out[kShortTextSize]) {
  QueryFirstTextBound(pStore, "SELECT ID FROM Accounts WHERE AcctName = ?1 AND Deleted = 0 LIMIT 1",
                      {name}, "", out);
}

bool LAccountsTable::ResetLastReconciled(const char* accountKey) {
  const LString sql =
      StringPrintf("SELECT MAX(DATE(TransactionDate)) FROM Transactions WHERE Account = '%Q' "
                   "AND Note = '%Q' AND Deleted = 0",
                   accountKey, kBalancingEntryNote);
  char date[kShortTextSize];
  QueryFirstText(pStore, sql.c_str(), "0", date);
  LTransaction account;
  if (!GetLiveRecord(account, accountKey)) return true;
  account.SetString("LastReconciled", date);
  return account.Save();
}

// ---- Categories ----

bool LCategoriesTable::GetDisplayName(const char* key, char out[kShortTextSize]) {
  if (std::strcmp(key, "0") == 0) {
    CopyStringBounded(out, kNotCategorized, kShortTextSize);
    return true;
  }
  out[0] = '\0';
  LTransaction category;
  if (!GetLiveRecord(category, key)) return false;
  char name[kShortTextSize];
  category.GetString("PayCategory", "", name);
  const int parent = category.GetInt("Parent", 0);
  if (parent == 0) {
    CopyStringBounded(out, name, kShortTextSize);
    return true;
  }
  char parentKey[kShortTextSize], parentName[kShortTextSize] = "";
  SNPrintf(parentKey, sizeof parentKey, "%d", parent);
  LTransaction parentRecord;
  if (GetLiveRecord(parentRecord, parentKey)) parentRecord.GetString("PayCategory", "", parentName);
  SNPrintf(out, kShortTextSize, "%s | %s", parentName, name);
  return true;
}

int LCategoriesTable::FindId(const char* name, const char* childName) {
  const int64_t id = QueryFirstInt64Bound(
      pStore,
      "SELECT ID FROM Categories WHERE PayCategory = ?1 AND IFNULL(CAST(Parent AS INTEGER), 0) = 0 "
      "AND IFNULL(CAST(Deleted AS INTEGER), 0) = 0 LIMIT 1",
      {name}, -1);
  if (id < 0 || !childName || !*childName) return KeyToInt(id);
  char parent[kShortTextSize];
  SNPrintf(parent, sizeof parent, "%lld", static_cast<long long>(id));
  return KeyToInt(QueryFirstInt64Bound(pStore, kCategoryUnderParentSQL, {childName, parent}, -1));
}

int LCategoriesTable::FindIdByDisplayName(const char* displayName) {
  const char* cursor = displayName;
  char name[kShortTextSize], childName[kShortTextSize];
  TakeUntilPattern(&cursor, " | ", name);
  CopyStringBounded(childName, cursor, sizeof childName);
  return FindId(name, childName);
}

bool LCategoriesTable::NameExists(const char* name, int parent, const char* excludedKey) {
  char parentKey[kShortTextSize];
  SNPrintf(parentKey, sizeof parentKey, "%d", parent);
  // Without a key to leave out, ?3 is NULL and no row is left out.
  return QueryFirstInt64Bound(pStore,
                              "SELECT COUNT(*) FROM Categories WHERE PayCategory = ?1 AND Parent "
                              "= ?2 AND IFNULL(CAST(Deleted AS INTEGER), 0) = 0 AND (?3 IS NULL "
                              "OR ID != ?3)",
                              {name, parentKey, excludedKey && *excludedKey ? excludedKey : nullptr},
                              0) > 0;
}

bool LCategoriesTable::AddCategory(const char* name, bool header, int parent,
                                   bool defaultTaxDeductible, const char* taxCode, bool expense) {
  if (NameExists(name, parent, nullptr)) return false;
  LTransaction category;
  if (!StartNewRecord(category)) return false;
  SetCategoryFields(category, name, header, parent, defaultTaxDeductible, taxCode, expense);
  category.SetString("Deleted", "0");
  return category.Save();
}

void LCategoriesTable::SetCategoryFields(LTransaction& category, const char* name, bool header,
                                         int parent, bool defaultTaxDeductible,
                                         const char* taxCode, bool expense) {
  category.SetString("PayCategory", name);
  category.SetString("Header", header ? "1" : "0");
  category.SetInt("Parent", parent);
  category.SetString("DefaultTaxDeductible", defaultTaxDeductible ? "1" : "0");
  category.SetString("TaxCode", taxCode);
  category.SetString("Expense", expense ? "1" : "0");
}

bool LCategoriesTable::HasChildCategories(const char* key) {
  char header[kShortTextSize];
  QueryFirstTextBound(pStore, "SELECT Header FROM Categories WHERE ID = ?1 AND Deleted = 0", {key},
                      "", header);
  if (std::strcmp(header, "1") != 0) return false;
  return QueryFirstInt64Bound(pStore,
                              "SELECT COUNT(*) FROM Categories WHERE Parent = ?1 AND Deleted = 0",
                              {key}, 0) > 0;
}

// ---- Transactions: simple changes ----

bool LTransactionsTable::SetCleared(const char* key, bool cleared) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  record.SetString("Cleared", cleared ? "1" : "0");
  return record.Save();
}

bool LTransactionsTable::SetCategory(const char* key, int categoryId) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  record.SetInt("Category", categoryId);
  return record.Save();
}

bool LTransactionsTable::SetCategoryByName(const char* key, const char* name,
                                           const char* childName) {
  LCategoriesTable categories(pStore);
  return SetCategory(key, categories.FindId(name, childName));
}

bool LTransactionsTable::SetPayee(const char* key, const char* payeeName) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  char payeeKey[kShortTextSize];
  QueryFirstTextBound(pStore, kLivePayeeByNameSQL, {payeeName}, "", payeeKey);
  if (!payeeKey[0]) {
    LPayAccountsTable payees(pStore);
    if (!payees.AddPayee(payeeKey, payeeName, "", false)) return false;
  }
  record.SetString("PayAccount", payeeKey);
  return record.Save();
}

void LTransactionsTable::GetPayeeText(const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  LTransaction record;
  if (!GetLiveRecord(record, key)) return;
  const int payee = record.GetInt("PayAccount", 0);
  const int transferAccount = record.GetInt("ReferencedAccount", 0);
  if (transferAccount != 0) {
    char name[kShortTextSize];
    GetTransferAccountName(pStore, key, name);
    SNPrintf(out, kShortTextSize,
             record.GetInt64("Amount", 0) <= 0 ? "Transfer to %s" : "Transfer from %s", name);
    return;
  }
  if (payee == 0) return;
  char payeeKey[kShortTextSize];
  SNPrintf(payeeKey, sizeof payeeKey, "%d", payee);
  LPayAccountsTable payees(pStore);
  LTransaction payeeRecord;
  if (payees.GetLiveRecord(payeeRecord, payeeKey, true))
    payeeRecord.GetString("PayName", "", out);
}

void LTransactionsTable::GetCategoryName(const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  LTransaction record;
  if (!GetLiveRecord(record, key)) return;
  char category[kShortTextSize];
  record.GetString("Category", "0", category);
  if (ParseInt64(category) == 0) {
    CopyStringBounded(out, kNotCategorized, kShortTextSize);
    return;
  }
  LCategoriesTable categories(pStore);
  LTransaction categoryRecord;
  if (categories.GetLiveRecord(categoryRecord, category))
    categoryRecord.GetString("PayCategory", "", out);
}

void GetTransferAccountName(LDataStore* store, const char* transactionKey,
                            char out[kShortTextSize]) {
  out[0] = '\0';
  LTransactionsTable transactions(store);
  LTransaction record;
  if (!transactions.GetLiveRecord(record, transactionKey)) return;
  char accountKey[kShortTextSize];
  record.GetString("ReferencedAccount", "", accountKey);
  LAccountsTable accounts(store);
  LTransaction account;
  if (accountKey[0] && accounts.GetLiveRecord(account, accountKey, true))
    account.GetString("AcctName", "", out);
}

// ---- Payees ----

bool LPayAccountsTable::AddPayee(char keyOut[kShortTextSize], const char* name,
                                 const char* notes, bool deleted) {
  keyOut[0] = '\0';
  if (QueryFirstInt64Bound(pStore,
                           "SELECT COUNT(*) FROM PayAccounts WHERE PayName = ?1 AND Deleted = 0",
                           {name}, 0) > 0)
    return false;
  LTransaction payee;
  if (!StartNewRecord(payee)) return false;
  payee.SetString("PayName", name);
  payee.SetString("Notes", notes);
  payee.SetString("Deleted", deleted ? "1" : "0");
  return SaveNewRecord(payee, keyOut);
}

// ---- Batches of new transactions ----

namespace {
constexpr size_t kMaxKnownPayeeNames = 65536;  // names a batch remembers at once
}  // namespace

struct LTransactionBatch::State {
  LDataStore* pStore;
  LTransactionsTable transactions;
  LPayAccountsTable payees;
  LKeyRun transactionKeys;
  LKeyRun payeeKeys;
  LTransaction cipher;  // makes the protected descriptions
  LString strDescription;
  std::unordered_map<std::string, int64_t, LTextHash, std::equal_to<>> payeeOfName;
  std::unordered_map<int64_t, int> categoryOfPayee;
  LSQLStatement findPayee;
  LSQLStatement addPayee;
  LSQLStatement insert;

  explicit State(LDataStore* store)
      : pStore(store),
        transactions(store),
        payees(store),
        transactionKeys(&transactions.table),
        payeeKeys(&payees.table),
        findPayee(store, kLivePayeeByNameSQL),
        addPayee(store, "INSERT INTO PayAccounts (ID, PayName, Notes, Deleted) VALUES (?1, ?2, '', 0)"),
        insert(store,
               "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, "
               "ReferencedID, Description, Note, Category, TransactionDate, TransactionNumber, "
               "TaxDeductible, Cleared, TransactionType, Deleted, Reconciled, SplitTransaction, "
               "FITID) VALUES (?1, ?2, ?3, ?4, 0, 0, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 0, 0, 0, "
               "?13)") {}
};

LTransactionBatch::LTransactionBatch(LDataStore* store) : pState(std::make_unique<State>(store)) {}

LTransactionBatch::~LTransactionBatch() = default;

bool LTransactionBatch::FindOrAddPayee(const char* name, int64_t* key) {
  *key = 0;
  State& s = *pState;
  const auto known = s.payeeOfName.find(std::string_view(name));
  if (known != s.payeeOfName.end()) {
    *key = known->second;
    return true;
  }
  s.findPayee.Reset();
  s.findPayee.BindText(1, name);
  if (s.findPayee.Step()) {
    *key = s.findPayee.GetInt64(0, 0);
  } else {
    if (s.findPayee.Failed()) return false;
    char newKey[kShortTextSize];
    if (!s.payeeKeys.Next(newKey)) return false;
    s.addPayee.Reset();
    s.addPayee.BindText(1, newKey);
    s.addPayee.BindText(2, name);
    if (!s.addPayee.Run()) return false;
    *key = ParseInt64(newKey);
  }
  s.findPayee.Reset();
  // The map only spares look-ups by the indexed name: past its bound it
  // starts again, so that a statement of many names does not hold them all.
  if (s.payeeOfName.size() >= kMaxKnownPayeeNames) s.payeeOfName = {};
  s.payeeOfName.emplace(name, *key);
  return true;
}

bool LTransactionBatch::Insert(char keyOut[kShortTextSize], const LBatchTransaction& row) {
  State& s = *pState;
  if (!s.transactionKeys.Next(keyOut)) return false;
  s.cipher.MakeProtectedText(row.szDescription, s.strDescription);
  LSQLStatement& q = s.insert;
  q.Reset();
  q.BindText(1, keyOut);
  q.BindInt64(2, row.nAccount);
  q.BindInt64(3, row.nAmount);
  q.BindInt64(4, row.nPayee);
  // The texts stay put until the statement has run: bound in place.
  auto bind = [&q](int n, const char* text) { q.BindStaticText(n, text, std::strlen(text)); };
  q.BindStaticText(5, s.strDescription.c_str(), s.strDescription.nLength);
  bind(6, row.szNote);
  q.BindInt64(7, row.nCategory);
  bind(8, row.szDate);
  bind(9, row.szNumber);
  q.BindInt64(10, row.nTaxDeductible);
  q.BindInt64(11, row.bCleared ? 1 : 0);
  q.BindInt64(12, row.nType);
  if (row.szFITID && *row.szFITID) {
    bind(13, row.szFITID);
  } else {
    q.BindNull(13);
  }
  const bool written = q.Run();
  q.Reset();
  if (!written) keyOut[0] = '\0';
  return written;
}

void LTransactionBatch::SetPayeeCategory(int64_t payee, int category) {
  pState->categoryOfPayee[payee] = category;
}

bool LTransactionBatch::Finish() {
  State& s = *pState;
  LSQLStatement update(s.pStore, "UPDATE PayAccounts SET Category = ?1 WHERE ID = ?2");
  for (const auto& [payee, category] : s.categoryOfPayee) {
    update.Reset();
    update.BindInt64(1, category);
    update.BindInt64(2, payee);
    if (!update.Run()) return false;
  }
  s.categoryOfPayee.clear();
  return s.transactionKeys.Finish() && s.payeeKeys.Finish();
}

// ---- Split lines ----

bool LSplitTransactionsTable::MarkDeleted(const char* key) {
  LTransaction line;
  if (!GetLiveRecord(line, key)) return false;
  line.SetString("Deleted", "1");
  return line.Save();
}

LSplitLineCursor::LSplitLineCursor(LProfile* profile, int transactionId)
    : pProfile(profile), nTransactionID(transactionId) {
  query.Execute(profile->pStore,
                StringPrintf("SELECT ID, Amount, Category FROM SplitTransactions where "
                             "TransactionID = %d AND Deleted != 1",
                             transactionId)
                    .c_str());
  bHasRow = query.nColumns != 0;
}

void LSplitLineCursor::Next() {
  query.Next();
  bHasRow = query.nColumns != 0;
}

// ---- Investments ----

namespace {

// Sets every column of an investment row (Deleted "0").
void SetInvestmentColumns(LTransaction& row, const LInvestmentFields& fields) {
  row.SetInt("Account", fields.nAccount);
  row.SetInt64("Amount", fields.nAmount);
  row.SetString("Note", fields.szNote);
  row.SetString("TransactionDate", fields.szDate);
  row.SetString("Cleared", fields.bCleared ? "1" : "0");
  row.SetInt("InvestmentType", fields.nType);
  row.SetInt("Security", fields.nSecurity);
  row.SetInt("NumberOfShares", fields.nShares);
  row.SetInt64("PricePaid", fields.nPricePaid);
  row.SetInt64("Commission", fields.nCommission);
  row.SetInt64("TotalCost", fields.nTotalCost);
  row.SetString("Deleted", "0");
}

}  // namespace

bool LInvestmentsTable::AddInvestment(char keyOut[kShortTextSize], const LInvestmentFields& fields) {
  keyOut[0] = '\0';
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  SetInvestmentColumns(row, fields);
  return SaveNewRecord(row, keyOut);
}

bool LInvestmentsTable::UpdateInvestment(const char* key, const LInvestmentFields& fields) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  SetInvestmentColumns(row, fields);
  return row.Save();
}

bool LInvestmentsTable::SetSecurityByName(const char* investmentKey, const char* securityName) {
  LTransaction investment;
  if (!GetLiveRecord(investment, investmentKey)) return false;
  LSecuritiesTable securities(pStore);
  int security = securities.FindIdByName(securityName);
  if (security == 0) {
    char key[kShortTextSize];
    if (!securities.AddSecurity(key, securityName, "", 0)) return false;
    security = static_cast<int>(ParseInt64(key));
  }
  investment.SetInt("Security", security);
  return investment.Save();
}

// ---- Budgets ----

bool LBudgetAccountsTable::DeleteByBudget(int budgetId) {
  return ExecFormattedSQL(pStore, "DELETE FROM BudgetAccounts WHERE BudgetID = %d", budgetId);
}

bool LBudgetCategoriesTable::DeleteByBudget(int budgetId) {
  return ExecFormattedSQL(pStore, "DELETE FROM BudgetCategories WHERE BudgetID = %d", budgetId);
}

// ---- Schedules ----

bool LScheduleTable::DecrementRemaining(const char* key, int n) {
  LTransaction schedule;
  if (!GetLiveRecord(schedule, key)) return false;
  const int64_t left =
      static_cast<int64_t>(schedule.GetInt("NumberOfRecurringTransactionsLeft", 0)) - n;
  schedule.SetInt("NumberOfRecurringTransactionsLeft",
                  left < 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left));
  return schedule.Save();
}

void StepScheduledDate(char out[kShortTextSize], const char* from, int count, int periodType) {
  out[0] = '\0';
  if (periodType < 0 || periodType > 3) {
    CopyStringBounded(out, from, kShortTextSize);
    return;
  }
  if (!from || !*from || !IsValidDateString(from)) return;
  time_t t = 0;
  ParseDateTime(&t, from, "00:00:00");
  struct tm day {};
  if (t == 0 || !localtime_r(&t, &day)) return;

  time_t next = -1;
  if (periodType == 0 || periodType == 1) {
    const int64_t days = static_cast<int64_t>(count) * (periodType == 0 ? 1 : 7) + day.tm_mday;
    if (days < INT_MIN || days > INT_MAX) return;
    next = MakeTime(&next, day.tm_year + 1900, day.tm_mon + 1, static_cast<int>(days), 0, 0, 0);
  } else if (periodType == 2) {
    next = AddMonths(&t, count);
  } else {
    next = AddMonths(&t, 1);
    struct tm stepped {};
    if (localtime_r(&next, &stepped) && stepped.tm_mday < count) {
      const int last = DaysInMonth(stepped.tm_year + 1900, stepped.tm_mon + 1);
      MakeTime(&next, stepped.tm_year + 1900, stepped.tm_mon + 1, count < last ? count : last, 0,
               0, 0);
    }
  }
  if (next > 0) FormatDate(next, out);
}

// ---- Text ----

void CommasToBlanks(const char* text, LString& out) {
  out.Assign(text);
  if (out.IsEmpty()) return;
  for (uint64_t i = 0; i < out.nLength; ++i)
    if (out.pBuffer[i] == ',') out.pBuffer[i] = ' ';
  while (out.nLength > 0 && static_cast<unsigned char>(out.pBuffer[out.nLength - 1]) < '!')
    out.pBuffer[--out.nLength] = '\0';
}

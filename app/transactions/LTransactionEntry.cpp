// The book's side of the Add/Edit Transaction dialog: its lists, its
// account, the payees and categories it creates, check numbers, the split
// state and the transfer line of a counterpart.
#include "app/transactions/LTransactionEntry.h"

#include <cstring>

#include "app/transactions/LCategories.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LAppTables.h"
#include "foundation/LFormat.h"

namespace {

// A key read from the book; 0 for none or one out of range.
int KeyOf(int64_t value) { return value > 0 && value <= INT32_MAX ? static_cast<int>(value) : 0; }

}  // namespace

// ---- Lists ----

void ListEntryAccounts(LDataStore* store, int excludedAccount, LKeyedTextRows* out) {
  out->Clear();
  // A NULL Deleted fails the comparison and drops the account, while a NULL AcctType reads as 0,
  // so the row stays unless 0 is the investment type. Passing 0 as the excluded account relies on
  // no account having ID 0.
  LSQLStatement accounts(store,
                         "SELECT ID, AcctName FROM Accounts WHERE Deleted = 0 AND "
                         "IFNULL(AcctType, 0) != ?1 AND ID != ?2 ORDER BY rowid");
  accounts.BindInt64(1, kAccountTypeInvestment);
  accounts.BindInt64(2, excludedAccount);
  ReadKeyedTextRows(accounts, out);
}

// One query returns both groups, and the computed column Other sorts them. For a deposit (?1 = 1)
// an expense row gives 1 = 1, so Other is 1 and it comes second; an income row gives 0 = 1, so
// Other is 0 and it comes first. With ?1 = 0 the same test puts the expense rows first.
size_t ListCategoryChoices(LDataStore* store, bool deposit, LKeyedTextRows* out) {
  out->Clear();
  // Column 2: the row belongs to the second group.
  LSQLStatement categories(
      store,
      "SELECT ID, PayCategory, (CASE WHEN IFNULL(Expense, '') = '' OR CAST(Expense AS INTEGER) != 0 "
      "THEN 1 ELSE 0 END) = ?1 AS Other FROM Categories WHERE IFNULL(CAST(Parent AS INTEGER), 0) = 0 "
      "AND IFNULL(CAST(Deleted AS INTEGER), 0) = 0 AND IFNULL(PayCategory, '') != ?2 "
      "ORDER BY Other, IFNULL(PayCategory, '') COLLATE NOCASE, rowid");
  // Deposits list income categories first: expense rows are the others.
  categories.BindInt64(1, deposit ? 1 : 0);
  categories.BindText(2, kNotCategorizedName);
  // SIZE_MAX means that no row of the second group has been met yet.
  size_t second = SIZE_MAX;
  while (categories.Step()) {
    // The size is taken before the row is added, so it is that row's own index: after three rows
    // of the first group, second becomes 3. If the first group is empty the result is 0.
    if (second == SIZE_MAX && categories.GetInt64(2, 0) != 0) second = out->Size();
    out->Add(categories.GetInt64(0, 0), categories.GetText(1));
  }
  return second == SIZE_MAX ? out->Size() : second;
}

void ListSubCategoryChoices(LDataStore* store, int parent, LKeyedTextRows* out) {
  out->Clear();
  // Without this return, parent 0 would match the top-level categories stored with Parent 0 and
  // list them as children.
  if (parent == 0) return;
  LSQLStatement children(store,
                         "SELECT ID, PayCategory FROM Categories WHERE Parent = ?1 AND "
                         "IFNULL(CAST(Deleted AS INTEGER), 0) = 0 "
                         "ORDER BY IFNULL(PayCategory, '') COLLATE NOCASE, rowid");
  children.BindInt64(1, parent);
  ReadKeyedTextRows(children, out);
}

// ---- The account ----

bool LoadEntryAccount(LDataStore* store, int account, LEntryAccount* out) {
  *out = LEntryAccount();
  char key[kShortTextSize];
  KeyText(account, key);
  LAccountsTable accounts(store);
  LTransaction record;
  // The record was emptied above, so a caller that ignores the false result still reads key 0, an
  // empty name and check number 0.
  if (account == 0 || !accounts.GetLiveRecord(record, key)) return false;
  out->nKey = account;
  record.GetString("AcctName", "", out->szName);
  out->bInvestment = record.GetInt("AcctType", 0) == kAccountTypeInvestment;
  out->nCheckNumber = record.GetInt64("AcctCurrentCheckNum", 0);
  record.Reset();
  out->bAsset = accounts.IsAssetAccount(key);
  return true;
}

int FirstLiveAccount(LDataStore* store) {
  return KeyOf(QueryFirstInt64(store, "SELECT ID FROM Accounts WHERE Deleted = 0 ORDER BY rowid LIMIT 1", 0));
}

void ProposeCheckNumber(LDataStore* store, int account, char out[kShortTextSize]) {
  LEntryAccount record;
  // The result is not tested: for an account that is not live the number stays 0 and the proposal
  // is "001".
  LoadEntryAccount(store, account, &record);
  // The width of three is only a minimum, so 999 is followed by "1000" with nothing cut off.
  SNPrintf(out, kShortTextSize, "%03lld", static_cast<long long>(record.nCheckNumber + 1));
}

bool IsEntryCheckNumberFree(LDataStore* store, int account, const char* number) {
  LTransactionsTable transactions(store);
  return IsCheckNumberFree(transactions, account, number);
}

bool IsTransactionSplit(LDataStore* store, const char* key) {
  LTransactionsTable transactions(store);
  LTransaction row;
  // The order of the tests matters: a null or empty key ends the expression before the table is
  // asked, and the split flag is read only from a row that was found.
  return key && *key && transactions.GetLiveRecord(row, key) && row.GetBool("SplitTransaction", false);
}

void GetEntryPayeeText(LDataStore* store, const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  LTransactionsTable transactions(store);
  LTransaction row;
  if (!transactions.GetLiveRecord(row, key)) return;
  char payeeKey[kShortTextSize];
  KeyText(row.GetInt("PayAccount", 0), payeeKey);
  LPayAccountsTable payees(store);
  LTransaction payee;
  // The last argument also admits a payee that is no longer live, so an older transaction still
  // shows its payee's name. When no payee is found, the text stays empty as set at the start.
  if (payees.GetLiveRecord(payee, payeeKey, true)) payee.GetString("PayName", "", out);
}

// ---- Names ----

int FindEntryPayee(LDataStore* store, const char* name) {
  LPayAccountsTable payees(store);
  const int key = FindIdByName(payees, name, false);
  return key > 0 ? key : 0;
}

// Top-level categories are looked up as the children of parent 0.
int FindEntryCategory(LDataStore* store, const char* name) { return FindEntrySubCategory(store, 0, name); }

int FindEntrySubCategory(LDataStore* store, int parent, const char* name) {
  LCategoriesTable categories(store);
  char key[kShortTextSize];
  FindIdByNameUnderParent(categories, name, parent, key);
  return KeyOf(ParseInt64(key));
}

// For a payee of 0 or less the lookup is skipped and neither top nor child is written, so a caller
// must not read them after false unless it set them itself.
bool GetPayeeDefaultCategory(LDataStore* store, int payee, int* top, int* child) {
  char key[kShortTextSize];
  KeyText(payee, key);
  LPayAccountsTable payees(store);
  return payee > 0 && GetDefaultCategory(payees, key, top, child);
}

bool GetEntryCategoryPlace(LDataStore* store, int category, int* top, int* child) {
  *top = *child = 0;
  if (category == 0) return false;
  char key[kShortTextSize];
  KeyText(category, key);
  LCategoriesTable categories(store);
  LTransaction record;
  if (!categories.GetLiveRecord(record, key)) return false;
  // Category 12 with Parent 5 gives top 5 and child 12; category 5 without a parent gives top 5
  // and child 0. Whether the parent itself is live is not checked.
  const int parent = record.GetInt("Parent", 0);
  *top = parent != 0 ? parent : category;
  *child = parent != 0 ? category : 0;
  return true;
}

LEntryCreation AddEntryPayee(LDataStore* store, const char* name, int* key) {
  *key = 0;
  if (!name || !*name) return kEntryExists;
  // The write transaction begins before the name is looked up, so the lookup and the insert belong
  // to the same transaction.
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return kEntryNotWritten;
  LPayAccountsTable payees(store);
  if (FindIdByName(payees, name, false) >= 0) return kEntryExists;
  char added[kShortTextSize];
  // Commit runs only after a successful insert, and the key is handed out only after the commit,
  // so a caller does not get the key of a payee that was not stored.
  if (!payees.AddPayee(added, name, "", false) || !transaction.Commit()) return kEntryNotWritten;
  *key = KeyOf(ParseInt64(added));
  return kEntryCreated;
}

LEntryCreation AddEntryCategory(LDataStore* store, const char* name, int parent, bool expense, int* key) {
  *key = 0;
  if (!name || !*name) return kEntryExists;
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return kEntryNotWritten;
  LCategoriesTable categories(store);
  if (parent != 0) {
    char parentKey[kShortTextSize];
    KeyText(parent, parentKey);
    LTransaction header;
    // A parent that is not live gives kEntryExists although no name was compared; the caller finds
    // the key still 0.
    if (!categories.GetLiveRecord(header, parentKey)) return kEntryExists;
    header.SetString("Header", "1");
    if (!header.Save()) return kEntryNotWritten;
  }
  // This path commits too, because the parent's Header change was saved just before and would
  // otherwise not be kept.
  if (categories.NameExists(name, parent, nullptr)) return transaction.Commit() ? kEntryExists : kEntryNotWritten;
  // The new key is then found by looking up the name under the same parent, inside the still open
  // transaction. That relies on the check above having ruled out another category of that name
  // there.
  if (!categories.AddCategory(name, false, parent, false, "", expense)) return kEntryNotWritten;
  *key = FindEntrySubCategory(store, parent, name);
  // A key that cannot be found counts as a failed write, and the key is set back to 0 so that it
  // does not outlive a failed commit.
  if (*key == 0 || !transaction.Commit()) {
    *key = 0;
    return kEntryNotWritten;
  }
  return kEntryCreated;
}

// ---- Transfers and deletes ----

void GetTransferLineKey(LDataStore* store, const char* key, char out[kShortTextSize]) {
  // The key itself is the default answer, so each early return below leaves it in place.
  CopyStringBounded(out, key ? key : "", kShortTextSize);
  if (!key || !*key) return;
  LTransactionsTable transactions(store);
  LTransaction row;
  if (!transactions.GetLiveRecord(row, key)) return;
  const int other = row.GetInt("ReferencedID", 0);
  // A row without a counterpart, or one that is already the transfer line, opens as itself.
  if (other == 0 || row.GetInt("TransactionType", -1) == kTransactionTransfer) return;
  char otherKey[kShortTextSize];
  KeyText(other, otherKey);
  LTransaction line;
  // The other side replaces the key only when it is live and of type Transfer: if row 41 refers to
  // 40 and 40 is the transfer line, both 41 and 40 give "40".
  if (transactions.GetLiveRecord(line, otherKey) && line.GetInt("TransactionType", -1) == kTransactionTransfer)
    CopyStringBounded(out, otherKey, kShortTextSize);
}

bool DeleteEntry(LDataStore* store, const char* key) {
  LTransactionsTable transactions(store);
  return transactions.DeleteTransaction(key);
}

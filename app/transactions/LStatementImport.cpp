// The import review without its windows: statement rows, existing
// transactions, one-to-one matching, the balance after import and the
// all-or-nothing import.
#include "app/transactions/LStatementImport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/transactions/LCategories.h"
#include "app/transactions/LOFXStatement.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"

namespace {

// The sum is formed in unsigned arithmetic, where overflow wraps; in signed arithmetic it would be
// undefined. INT64_MAX plus 1 comes out as INT64_MIN.
int64_t WrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// One transaction of the account as the matching and the existing list see
// it.
struct LAccountTransaction {
  int64_t nKey = 0;
  int64_t nAmount = 0;
  char szDate[kShortTextSize] = {};
  bool bCleared = false;
  // False for a row that was loaded for its bank id alone. MatchExisting keeps such rows out of
  // its date and amount pass.
  bool bInRange = false;  // dated within the review's range
  LString strFITID;
  LString strPayee;     // as LTransactionsTable::GetPayeeText gives it
  LString strCategory;  // as LTransactionsTable::GetCategoryName gives it
  LString strNote;
};

// The account's live transactions dated within the range, and those with a
// bank id at any date, by date and key; payee and category texts joined in.
std::vector<LAccountTransaction> LoadAccountTransactions(LDataStore* store, int account,
                                                         const char* from, const char* to,
                                                         bool withFITID) {
  std::vector<LAccountTransaction> rows;
  // The columns are read below by position, so the select list and the Get calls have to change
  // together. A deleted category yields NULL from the CASE and so reads as an empty text. The
  // range appears twice: in the WHERE clause as the filter, and as column 11, which tells rows
  // inside the range from those let in by their bank id.
  const LString sql = StringPrintf(
      "SELECT t.ID, t.Amount, t.TransactionDate, t.Cleared, t.Category, t.ReferencedAccount, "
      "t.Note, t.FITID, p.PayName, a.AcctName, "
      "CASE WHEN IFNULL(CAST(c.Deleted AS INTEGER), 0) = 0 THEN c.PayCategory END, "
      "t.TransactionDate >= DATE('%Q') AND t.TransactionDate <= DATE('%Q') "
      "FROM Transactions t "
      "LEFT JOIN PayAccounts p ON t.PayAccount != 0 AND p.ID = t.PayAccount "
      "LEFT JOIN Accounts a ON t.ReferencedAccount != 0 AND a.ID = t.ReferencedAccount "
      "LEFT JOIN Categories c ON c.ID = t.Category "
      "WHERE t.Account = %d AND t.Deleted = 0 AND ((t.TransactionDate >= DATE('%Q') AND "
      "t.TransactionDate <= DATE('%Q'))%s) ORDER BY t.TransactionDate, t.ID",
      from, to, account, from, to, withFITID ? " OR IFNULL(t.FITID, '') != ''" : "");
  char text[kShortTextSize];
  for (LSQLQuery q(store, sql.c_str()); q.nColumns; q.Next()) {
    LAccountTransaction& row = rows.emplace_back();
    row.nKey = q.GetInt64(0, 0);
    row.nAmount = q.GetInt64(1, 0);
    q.GetText(2, "", row.szDate);
    row.bCleared = q.GetInt64(3, 0) != 0;
    const int64_t category = q.GetInt64(4, 0);
    const bool transfer = q.GetInt64(5, 0) != 0;
    q.GetString(6, "", row.strNote);
    q.GetString(7, "", row.strFITID);
    // A transfer shows the other account in place of a payee, worded by the sign: an amount of
    // -500 gives "Transfer to Savings", 500 gives "Transfer from Savings". Zero counts as "to".
    if (transfer) {
      q.GetText(9, "", text);
      row.strPayee = StringPrintf(row.nAmount <= 0 ? "Transfer to %s" : "Transfer from %s", text);
    } else {
      q.GetString(8, "", row.strPayee);
    }
    // Key 0 means that no category was given. It shows the fixed name, while a key whose category
    // is deleted shows nothing.
    if (category == 0) {
      row.strCategory = kNotCategorizedName;
    } else {
      q.GetString(10, "", row.strCategory);
    }
    row.bInRange = q.GetInt64(11, 0) != 0;
  }
  return rows;
}

// The category key of a row's category text: "Name" or "Name | Child" (the
// child ending at a line break), else the category "Not categorized", else
// -1.
int CategoryKeyOfText(LCategoriesTable& categories, const char* text) {
  const char* cursor = text;
  char name[kShortTextSize], child[kShortTextSize];
  // "Auto | Fuel" is taken apart into the name "Auto" and the child "Fuel".
  TakeUntilPattern(&cursor, " | ", name);
  CopyStringBounded(child, cursor, sizeof child);
  // strcspn returns the index of the first line break, or the length of the text when there is
  // none, so the write stays within the string in both cases.
  child[std::strcspn(child, "\r\n")] = '\0';
  const int key = categories.FindId(name, child);
  return key != -1 ? key : categories.FindId(kNotCategorizedName, "");
}

// The table methods take record keys as decimal text. The cast makes the argument match %lld also
// where int64_t is a plain long.
void KeyText(int64_t key, char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(key));
}

}  // namespace

// The account is held in two forms: nAccount as the number the queries and inserts take,
// szAccountKey as the text the account table's methods take. The range dates are copied, so the
// caller's buffers need not outlive the review.
LStatementImport::LStatementImport(LProfile* profile, const char* accountKey,
                                   const char* startDate, const char* endDate)
    : pProfile(profile), nAccount(static_cast<int>(ParseInt64(accountKey))) {
  CopyStringBounded(szAccountKey, accountKey, sizeof szAccountKey);
  CopyStringBounded(szStartDate, startDate, sizeof szStartDate);
  CopyStringBounded(szEndDate, endDate, sizeof szEndDate);
}

// Replaces the rows with the lines of the statement and returns how many there are. A line that
// could not be read properly still becomes a row and carries its error, which counts only if the
// row is checked at import.
int LStatementImport::FillFromStatement(const char* text) {
  arrRows.clear();
  szRefusal[0] = '\0';
  // The account's number picks its statement from a file of several.
  char accountNumber[kShortTextSize];
  LAccountsTable(pProfile->pStore).GetOnlineAccountNumber(szAccountKey, accountNumber);
  LOFXStatement statement;
  ReadOFXStatement(*pProfile, text, statement, szReadError, accountNumber);
  // The rows of a statement that breaks off are still filled in, but the reader's message is kept
  // as a refusal. ImportCheckedRows tests it first and then imports nothing.
  if (statement.bCutShort) CopyStringBounded(szRefusal, szReadError, sizeof szRefusal);
  // The default category of every live payee, the first of each name, and
  // the display name of each category, read once.
  std::unordered_map<std::string, int64_t> categoryOfPayee;
  const LString payeesSql =
      StringPrintf("SELECT PayName, Category FROM PayAccounts WHERE %s ORDER BY ID", kLiveWhenZero);
  for (LSQLQuery q(pProfile->pStore, payeesSql.c_str()); q.nColumns; q.Next()) {
    LString name;
    q.GetString(0, "", name);
    // emplace leaves an existing entry alone. Together with ORDER BY ID, this lets the payee with
    // the lowest key win when two share a name.
    categoryOfPayee.emplace(name.c_str(), q.GetInt64(1, 0));
  }
  // The placeholder payee proposes nothing, so a row whose payee text is that name gets no
  // category here.
  categoryOfPayee.erase(kUnassignedPayeeName);
  LCategoriesTable categories(pProfile->pStore);
  std::unordered_map<int64_t, std::string> displayNames;
  for (const LOFXStatementLine* line = statement.lstLines.pHead; line; line = line->pNext) {
    LImportRow& row = arrRows.emplace_back();
    CopyStringBounded(row.szDate, line->szDate, sizeof row.szDate);
    char payee[kShortTextSize];
    // The lookup below uses this bounded copy, so a payee is searched for by the same text that
    // the row shows.
    CopyUTF8Bounded(payee, line->strText.c_str(), sizeof payee);
    row.strPayee = payee;
    row.nAmount = line->nAmount;
    row.strFITID = line->szFITID;
    // The line's number is kept on the row because the sort below changes the order, and the
    // messages of ImportCheckedRows refer to the transaction by it.
    row.nNumber = line->nNumber;
    row.strError = line->szError;

    const auto payeeFound = categoryOfPayee.find(payee);
    if (payeeFound == categoryOfPayee.end()) continue;
    // The display name is asked for once per category key and then reused: 300 lines whose payees
    // share two categories cost two lookups.
    auto found = displayNames.find(payeeFound->second);
    if (found == displayNames.end()) {
      char key[kShortTextSize], category[kShortTextSize];
      KeyText(payeeFound->second, key);
      categories.GetDisplayName(key, category);
      found = displayNames.emplace(payeeFound->second, category).first;
    }
    row.strCategory = found->second.c_str();
  }
  // Comparing the dates as text gives calendar order for year-month-day dates, and an empty date
  // sorts first. The sort is stable, so lines of one day keep the statement's order.
  std::stable_sort(arrRows.begin(), arrRows.end(), [](const LImportRow& a, const LImportRow& b) {
    return std::strcmp(a.szDate, b.szDate) < 0;
  });
  return static_cast<int>(arrRows.size());
}

// Lists what is still uncleared within the range. The false keeps out transactions that would come
// in by their bank id alone; only the matching needs those.
void LStatementImport::FillExisting() {
  arrExisting.clear();
  for (LAccountTransaction& t :
       LoadAccountTransactions(pProfile->pStore, nAccount, szStartDate, szEndDate, false)) {
    if (t.bCleared) continue;
    LExistingTransaction& row = arrExisting.emplace_back();
    row.nKey = t.nKey;
    CopyStringBounded(row.szDate, t.szDate, sizeof row.szDate);
    // The loaded rows are a temporary that lives until the loop ends and is not used afterwards,
    // so their texts can be moved out.
    row.strPayee = std::move(t.strPayee);
    row.strDescription = std::move(t.strNote);
    // Removing the line feeds before the carriage returns become spaces leaves one space for each
    // CR LF pair, so "rent\r\nMay" shows as "rent May".
    row.strDescription.ReplaceAll("\n", "");
    row.strDescription.ReplaceAll("\r", " ");
    row.nAmount = t.nAmount;
  }
}

// Drops earlier matches and pairs again in two passes, by bank id and then by date and amount. A
// row's nMatchedKey marks it as taken and later tells ImportCheckedRows which stored transaction
// to clear. Rows that find no partner keep their texts and check mark.
void LStatementImport::MatchExisting() {
  for (LImportRow& row : arrRows) row.nMatchedKey = 0;
  std::vector<LAccountTransaction> existing =
      LoadAccountTransactions(pProfile->pStore, nAccount, szStartDate, szEndDate, true);
  for (LAccountTransaction& t : existing) {
    // Where mapShownAmounts holds an amount for the transaction, both passes compare with that one
    // and not with the stored amount.
    const auto shown = mapShownAmounts.find(t.nKey);
    if (shown != mapShownAmounts.end()) t.nAmount = shown->second;
  }

  // Unchecking is what prevents a second copy, since ImportCheckedRows inserts checked rows only.
  // The row also takes over the stored payee and category in place of those proposed from the
  // statement.
  auto pair = [](LImportRow& row, const LAccountTransaction& t) {
    row.nMatchedKey = t.nKey;
    row.bChecked = false;
    row.strPayee = t.strPayee;
    row.strCategory = t.strCategory;
  };

  // The bank's ids first: a transaction imported before carries the id of
  // its statement line. An id trusted alone is one that occurs once among
  // the rows and once among the transactions; a repeated one (a bank's
  // placeholder) pairs only a row and a transaction of equal date and
  // amount. Either way a row and a transaction pair at most once.
  std::unordered_map<std::string, std::vector<size_t>> rowsOfFITID;
  for (size_t i = 0; i < arrRows.size(); ++i)
    if (!arrRows[i].strFITID.IsEmpty()) rowsOfFITID[arrRows[i].strFITID.c_str()].push_back(i);
  std::unordered_map<std::string, int> transactionsOfFITID;
  for (const LAccountTransaction& t : existing)
    if (!t.strFITID.IsEmpty()) ++transactionsOfFITID[t.strFITID.c_str()];
  std::vector<bool> paired(existing.size(), false);
  for (size_t k = 0; k < existing.size(); ++k) {
    const LAccountTransaction& t = existing[k];
    if (t.strFITID.IsEmpty()) continue;
    auto found = rowsOfFITID.find(t.strFITID.c_str());
    if (found == rowsOfFITID.end()) continue;
    // Both counts were taken before any pairing, so a repeated id stays untrusted after some of
    // its rows are gone. An id found on one row and one transaction pairs them even if the amounts
    // are -1200 and -1250; an id found on three rows pairs only where date and amount agree.
    const bool trusted = found->second.size() == 1 && transactionsOfFITID[t.strFITID.c_str()] == 1;
    for (size_t i : found->second) {
      LImportRow& row = arrRows[i];
      if (row.nMatchedKey != 0) continue;
      if (!trusted && (row.nAmount != t.nAmount || std::strcmp(row.szDate, t.szDate) != 0)) continue;
      pair(row, t);
      paired[k] = true;
      break;
    }
  }

  // Then equal date and amount: each transaction takes the first row of its
  // date and amount that no other transaction took. Rows and transactions
  // that both carry bank ids, different ones, are different transactions.
  std::unordered_map<std::string, std::vector<size_t>> rowsOfDateAmount;
  for (size_t i = 0; i < arrRows.size(); ++i) {
    // A row with a read error takes no part in this pass, though its bank id may already have
    // paired it above.
    if (arrRows[i].nMatchedKey != 0 || !arrRows[i].strError.IsEmpty()) continue;
    // The key is the date, a slash and the amount in minor units, so an amount of -1250 ends in
    // "/-1250". One lookup then finds the rows that are equal in both.
    rowsOfDateAmount[std::string(arrRows[i].szDate) + "/" + std::to_string(arrRows[i].nAmount)]
        .push_back(i);
  }
  for (size_t k = 0; k < existing.size(); ++k) {
    const LAccountTransaction& t = existing[k];
    // Transactions from outside the range were loaded for the bank id pass only, and a mere
    // equality of date and amount must not pair them.
    if (paired[k] || !t.bInRange) continue;
    auto found = rowsOfDateAmount.find(std::string(t.szDate) + "/" + std::to_string(t.nAmount));
    if (found == rowsOfDateAmount.end()) continue;
    // With two rows of equal date and amount and one such transaction, the first row is paired and
    // the second stays free, to be imported as a transaction of its own if it is checked.
    for (size_t i : found->second) {
      LImportRow& row = arrRows[i];
      if (row.nMatchedKey != 0) continue;
      if (!row.strFITID.IsEmpty() && !t.strFITID.IsEmpty()) continue;
      pair(row, t);
      break;
    }
  }
}

// Starts from the stored current balance, or from 0 if the account is not live, and adds the
// checked rows. Paired rows are unchecked and add nothing, since their transactions are stored
// already. Nothing is written.
int64_t LStatementImport::GetBalanceAfterImport() {
  LAccountsTable accounts(pProfile->pStore);
  LTransaction account;
  int64_t balance = 0;
  if (accounts.GetLiveRecord(account, szAccountKey))
    balance = account.GetInt64("AcctCurrentBal", 0);
  const bool asset = accounts.IsAssetAccount(szAccountKey);
  for (const LImportRow& row : arrRows) {
    if (!row.bChecked) continue;
    // On an account that is not an asset the sign turns round: a balance of 10000 and a purchase
    // of -2500 give 12500, where an asset account gives 7500.
    balance = WrappingAdd(balance, asset ? row.nAmount : -row.nAmount);
  }
  return balance;
}

// Validates first and then writes inside one write transaction, whose Commit is reached only when
// every step has succeeded. Checked rows are inserted, unchecked rows with a match clear their
// stored transaction, and other unchecked rows are skipped. On false, error holds the message to
// show.
bool LStatementImport::ImportCheckedRows(char error[kShortTextSize]) {
  error[0] = '\0';
  if (szRefusal[0]) {
    CopyStringBounded(error, szRefusal, kShortTextSize);
    return false;
  }
  LDataStore* store = pProfile->pStore;
  // Every checked row is checked before anything is written.
  for (const LImportRow& row : arrRows) {
    if (!row.bChecked) continue;
    if (!row.strError.IsEmpty()) {
      CopyStringBounded(error, row.strError.c_str(), kShortTextSize);
      return false;
    }
    // The limit itself is refused too, with either sign, in keeping with the message's "less
    // than".
    if (row.nAmount >= kMoneyLimit || row.nAmount <= -kMoneyLimit) {
      char limit[kShortTextSize];
      FormatMoney(*pProfile, kMoneyLimit, limit, "", false);
      SNPrintf(error, kShortTextSize, "Transaction %d of the statement: the amount must be less than %s.",
               row.nNumber, limit);
      return false;
    }
    // The empty date is tested separately, so the result does not depend on how IsValidDateString
    // treats an empty text.
    if (!row.szDate[0] || !IsValidDateString(row.szDate)) {
      SNPrintf(error, kShortTextSize, "Transaction %d of the statement has no valid date.",
               row.nNumber);
      return false;
    }
  }

  LSQLWriteTransaction transaction(store);
  auto fail = [error](const char* message) {
    CopyStringBounded(error, message, kShortTextSize);
    return false;
  };
  if (!transaction.IsActive()) return fail("The data file could not be written.");
  LTransactionsTable transactions(store);
  LCategoriesTable categories(store);
  LPayAccountsTable payees(store);
  char key[kShortTextSize], payeeKey[kShortTextSize], payee[kShortTextSize],
      category[kShortTextSize];
  size_t done = 0;
  for (const LImportRow& row : arrRows) {
    // Skipped rows count as well, so the calls run from 0 to one less than the number of rows.
    if (fnProgress) fnProgress(done++, arrRows.size());
    if (!row.bChecked) {
      if (row.nMatchedKey == 0) continue;
      // A paired row: the transaction it stands for is now cleared, and
      // carries the bank's id for the next import.
      KeyText(row.nMatchedKey, key);
      LTransaction existing;
      // The transaction may have been deleted since the matching. The row is then passed over and
      // the import goes on.
      if (!transactions.GetLiveRecord(existing, key)) continue;
      existing.SetString("Cleared", "1");
      char fitid[kShortTextSize];
      existing.GetString("FITID", "", fitid);
      // An id that is already stored is kept; a row paired by date and amount only fills an empty
      // one.
      if (!fitid[0] && !row.strFITID.IsEmpty()) existing.SetString("FITID", row.strFITID.c_str());
      if (!existing.Save()) return fail("The data file could not be written.");
      continue;
    }
    CopyUTF8Bounded(payee, row.strPayee.c_str(), sizeof payee);
    CopyStringBounded(category, row.strCategory.c_str(), sizeof category);
    const int categoryKey = CategoryKeyOfText(categories, category);
    // The sign picks only the type, and the amount is passed on with its sign: -1250 becomes a
    // purchase, while zero and above become deposits.
    const bool payment = row.nAmount < 0;
    if (!transactions.InsertTransaction(key, nAccount, row.nAmount, 0, 0, payee, "", categoryKey,
                                        row.szDate, "", kTaxUseCategory, true,
                                        payment ? kTransactionPurchase : kTransactionDeposit, false,
                                        false) ||
        !transactions.SetPayee(key, payee))
      return fail("The data file could not be written.");
    // The bank id goes in as a second step, on the record read back by its new key. It lets
    // MatchExisting recognise the line when the same statement is read again.
    if (!row.strFITID.IsEmpty()) {
      LTransaction written;
      if (!transactions.GetLiveRecord(written, key)) return fail("The data file could not be written.");
      written.SetString("FITID", row.strFITID.c_str());
      if (!written.Save()) return fail("The data file could not be written.");
    }
    // The payee proposes this category next time.
    KeyText(FindIdByName(payees, payee, false), payeeKey);
    LTransaction payeeRecord;
    // FillFromStatement reads the category from this record. When several checked rows share a
    // payee, the last one decides, and a payee without a live record is passed over.
    if (payees.GetLiveRecord(payeeRecord, payeeKey)) {
      payeeRecord.SetInt("Category", categoryKey);
      if (!payeeRecord.Save()) return fail("The data file could not be written.");
    }
  }
  char first[kShortTextSize];
  // An imported row may be dated before all earlier ones, so the months are rebuilt from the
  // account's first transaction. This happens before the commit, so that rows and monthly balances
  // are stored together.
  if (transactions.GetFirstTransactionDate(nAccount, first)) {
    LMonthlyBalancesTable months(store);
    if (!months.Rebuild(nAccount, first)) return fail("The data file could not be written.");
  }
  if (!transaction.Commit()) return fail("The data file could not be written.");
  return true;
}

// The range runs from the account's first transaction to today. The end is filled first because it
// also serves as the start for an account without transactions.
void GetStatementImportRange(LDataStore* store, const char* accountKey, char start[kShortTextSize],
                             char end[kShortTextSize]) {
  FormatDate(time(nullptr), end);
  LTransactionsTable transactions(store);
  if (!transactions.GetFirstTransactionDate(static_cast<int>(ParseInt64(accountKey)), start))
    CopyStringBounded(start, end, kShortTextSize);
}

// Records today as the account's last retrieval and brings the current balances up to date. The
// chain of && reaches Commit only after both writes have succeeded, and an account that is not
// live gives false.
bool FinishStatementImport(LDataStore* store, const char* accountKey) {
  LAccountsTable accounts(store);
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  LTransaction account;
  if (!accounts.GetLiveRecord(account, accountKey)) return false;
  char today[kShortTextSize];
  FormatDate(time(nullptr), today);
  account.SetString("LastRetrieved", today);
  return account.Save() && accounts.UpdateAllCurrentBalances() && transaction.Commit();
}

// Holds one outer write transaction around the import and the finishing step, so that the rows are
// not kept without the retrieval date and the balances. Both steps open and commit a write
// transaction of their own inside it, so LSQLWriteTransaction has to allow nesting.
bool ImportStatementReview(LStatementImport& review, char error[kShortTextSize]) {
  LDataStore* store = review.pProfile->pStore;
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) {
    CopyStringBounded(error, "The data file could not be written.", kShortTextSize);
    return false;
  }
  // The error text is already filled, often naming the transaction at fault, and must not be
  // replaced by the general message.
  if (!review.ImportCheckedRows(error)) return false;
  if (!FinishStatementImport(store, review.szAccountKey) || !transaction.Commit()) {
    CopyStringBounded(error, "The data file could not be written.", kShortTextSize);
    return false;
  }
  return true;
}

// The output is emptied first, so a file that cannot be read leaves it empty. The length goes
// along with the bytes because a file, unlike a C string, may contain zero bytes.
bool ReadStatementFile(const char* path, LString& out) {
  out.Clear();
  LString bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  PrepareStatementText(bytes.c_str(), bytes.nLength, out);
  return true;
}

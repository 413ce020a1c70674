// The rows of the scheduled lists and what their dialogs read of the book
// (LScheduleRows.h).
#include "app/planning/LScheduleRows.h"

#include <cstring>

#include "app/planning/LInvestmentForm.h"
#include "app/planning/LInvestments.h"
#include "app/planning/LSchedules.h"
#include "app/transactions/LCategories.h"
#include "app/transactions/LTransactionCodes.h"
#include "app/transactions/LTransactionEntry.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LCategoriesTable.h"
#include "datastore/LScheduleTable.h"
#include "datastore/LTransactionsTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// A schedule counts as live unless its Deleted flag is set.
constexpr const char* kLiveSchedule = "CAST(IFNULL(s.Deleted, 0) AS INTEGER) = 0";

// The list cells and the values of a loaded schedule share this one money format, so an amount
// reads the same in the list and in its dialog.
void Money(const LProfile& profile, int64_t amount, char out[kShortTextSize]) {
  FormatMoney(profile, amount, out, "", false);
}

// Whether the filter shows a schedule of the dates.
bool Shows(const LScheduleFilter& filter, const char* next, const char* end) {
  // The next date also carries the state of the schedule: the text kScheduleCompleted in place of
  // a date marks an old one. With bShowOld and bOverdueOnly both set no row passes, because a
  // completed row gets through the first test and is then dropped by the overdue one.
  const bool completed = std::strcmp(next, kScheduleCompleted) == 0;
  if (completed != filter.bShowOld) return false;
  return !filter.bOverdueOnly || (!completed && IsScheduleOverdue(next, end));
}

// The array size in the parameter is not enforced by the language, so the target must really hold
// kShortTextSize bytes.
void Copy(char cell[kShortTextSize], const char* text) { CopyStringBounded(cell, text, kShortTextSize); }

// The table is looked up by a text key, so the number is turned into text first. The record read
// is thrown away; the two preset loaders only need to know whether there is one.
bool IsLiveAccount(LDataStore* store, int account) {
  char key[kShortTextSize];
  KeyText(account, key);
  LAccountsTable accounts(store);
  LTransaction record;
  return accounts.GetLiveRecord(record, key);
}

// Next date, end date, period and reminders of a schedule row.
template <class Values>
void ReadPeriod(LTransaction& row, Values* out) {
  // One template serves both value structs because they name these five fields alike, so a field
  // renamed in one of them has to be renamed in the other and here. The defaults are an empty
  // date, 0 and false.
  row.GetString("NextTransactionDate", "", out->szNextDate);
  row.GetString("EndTransactionDate", "", out->szEndDate);
  out->nCount = row.GetInt("TimePeriod", 0);
  out->nPeriodType = row.GetInt("TimePeriodType", 0);
  out->bReminders = row.GetBool("Reminders", false);
}

// Runs a list's query, whose columns 0 and 1 are the key and the account's
// name and whose columns dates and dates + 1 are the next and end date.
// Each row the filter shows gets those in its first two cells and in the
// cells nextCell and nextCell + 1; fill writes the others.
template <class Fill>
bool ReadScheduleRows(LProfile* profile, const LString& sql, const LScheduleFilter& filter, int dates, int nextCell,
                      std::vector<LScheduleListRow>* rows, Fill fill) {
  // Emptied first, so that a failed query cannot leave the rows of an earlier call. Rows read
  // before a failure stay in the vector, and only the return value tells the caller that the list
  // is incomplete.
  rows->clear();
  LSQLQuery query(profile->pStore, sql.c_str());
  // The loop stops at the end of the rows and on an error alike; Failed() after it tells the two
  // apart.
  for (; query.nColumns && query.nResult == kSQLiteRow; query.Next()) {
    LScheduleListRow row;
    // The dates come first because the filter decides on them; a rejected row is dropped before
    // fill does any formatting.
    query.GetText(dates, "", row.cells[nextCell]);
    query.GetText(dates + 1, "", row.cells[nextCell + 1]);
    if (!Shows(filter, row.cells[nextCell], row.cells[nextCell + 1])) continue;
    query.GetText(0, "", row.cells[0]);
    query.GetText(1, "", row.cells[1]);
    fill(query, row);
    rows->push_back(row);
  }
  return !query.Failed();
}

}  // namespace

bool ListScheduledTransactionRows(LProfile* profile, const LScheduleFilter& filter,
                                  std::vector<LScheduleListRow>* rows) {
  // The code below reads the columns by number: 0 is the key, 10 the amount, 11 and 12 the dates,
  // so a column put in the middle shifts every number after it. The LEFT JOINs keep their
  // conditions in ON rather than in WHERE; a schedule whose account, payee or category is missing
  // therefore stays in the list with an empty name instead of dropping out.
  const LString sql = StringPrintf(
      "SELECT s.ID, IFNULL(a.AcctName, ''), IFNULL(s.TransactionType, 0), IFNULL(p.PayName, ''), "
      "IFNULL(r.AcctName, ''), IFNULL(s.Category, 0), c.ID IS NOT NULL, IFNULL(c.PayCategory, ''), "
      "IFNULL(cp.PayCategory, ''), IFNULL(c.Parent, 0), IFNULL(s.Amount, 0), "
      "IFNULL(s.NextTransactionDate, ''), IFNULL(s.EndTransactionDate, '') "
      "FROM ScheduledTransactions s "
      "LEFT JOIN Accounts a ON a.ID = s.Account AND a.Deleted = 0 "
      "LEFT JOIN PayAccounts p ON p.ID = s.PayAccount AND s.PayAccount != 0 "
      "LEFT JOIN Accounts r ON r.ID = s.ReferencedAccount AND r.Deleted = 0 "
      "LEFT JOIN Categories c ON c.ID = s.Category AND CAST(IFNULL(c.Deleted, 0) AS INTEGER) = 0 "
      "LEFT JOIN Categories cp ON cp.ID = c.Parent AND c.Parent != 0 "
      "WHERE %s ORDER BY s.rowid",
      kLiveSchedule);
  return ReadScheduleRows(profile, sql, filter, 11, kScheduleColumnNext, rows,
                          [&](LSQLQuery& query, LScheduleListRow& row) {
                            const int type = static_cast<int>(query.GetInt64(2, 0));
                            // Column 4 is the name of the account a transfer refers to, column 3
                            // the payee's name.
                            query.GetText(type == kTransactionTransfer ? 4 : 3, "", row.cells[kScheduleColumnPayee]);
                            // Key 0 gets the fixed text and a live category its name. A key whose
                            // category is deleted or gone has 0 in column 6 and leaves the cell
                            // empty, so it is not mistaken for an uncategorized schedule.
                            if (query.GetInt64(5, 0) == 0) {
                              Copy(row.cells[kScheduleColumnCategory], kNotCategorizedName);
                            } else if (query.GetInt64(6, 0) != 0) {
                              char name[kShortTextSize], parent[kShortTextSize];
                              query.GetText(7, "", name);
                              query.GetText(8, "", parent);
                              // The parent is put in front only when it has a name: "Car" and
                              // "Fuel" give "Car | Fuel", while a parent row that is gone leaves
                              // just "Fuel".
                              if (query.GetInt64(9, 0) != 0 && parent[0])
                                SNPrintf(row.cells[kScheduleColumnCategory], kShortTextSize, "%s | %s", parent, name);
                              else
                                Copy(row.cells[kScheduleColumnCategory], name);
                            }
                            // Only one of the two money cells is filled. A deposit keeps its
                            // stored sign, every other type is negated, so a payment stored as
                            // -4500 is formatted as 4500.
                            const int64_t amount = query.GetInt64(10, 0);
                            if (type == kTransactionDeposit)
                              Money(*profile, amount, row.cells[kScheduleColumnDeposit]);
                            else
                              Money(*profile, -amount, row.cells[kScheduleColumnPayment]);
                          });
}

bool ListScheduledInvestmentRows(LProfile* profile, const LScheduleFilter& filter,
                                 std::vector<LScheduleListRow>* rows) {
  // Columns 8 and 9 are the dates, matching the 8 passed below; the security is joined without a
  // test for deletion, so its name shows as long as its row exists.
  const LString sql = StringPrintf(
      "SELECT s.ID, IFNULL(a.AcctName, ''), IFNULL(s.ActionType, 0), IFNULL(sec.SecurityName, ''), "
      "IFNULL(s.Shares, 0), IFNULL(s.PricePaid, 0), IFNULL(s.Commission, 0), IFNULL(s.Cost, 0), "
      "IFNULL(s.NextTransactionDate, ''), IFNULL(s.EndTransactionDate, '') "
      "FROM ScheduledInvestments s "
      "LEFT JOIN Accounts a ON a.ID = s.Account AND a.Deleted = 0 "
      "LEFT JOIN Securities sec ON sec.ID = s.SecurityAccount AND s.SecurityAccount != 0 "
      "WHERE %s ORDER BY s.rowid",
      kLiveSchedule);
  return ReadScheduleRows(
      profile, sql, filter, 8, kInvestmentScheduleColumnNext, rows, [&](LSQLQuery& query, LScheduleListRow& row) {
        const int action = static_cast<int>(query.GetInt64(2, 0));
        Copy(row.cells[kInvestmentScheduleColumnAction], InvestmentTypeName(action));
        query.GetText(3, "", row.cells[kInvestmentScheduleColumnSecurity]);
        LInvestmentAmounts amounts;
        amounts.nShares = static_cast<int>(query.GetInt64(4, 0));
        amounts.nPrice = query.GetInt64(5, 0);
        amounts.nCommission = query.GetInt64(6, 0);
        amounts.nTotal = query.GetInt64(7, 0);
        // The signs must be turned before the total is worked out, since the calculation takes the
        // amounts as typed and not as stored.
        TurnInvestmentSigns(action, amounts);
        // No total stored: worked out from the amounts as the user typed them.
        if (amounts.nTotal == 0 &&
            !WorkOutInvestmentTotal(action, amounts.nPrice, amounts.nShares, amounts.nCommission, &amounts.nTotal))
          amounts.nTotal = 0;
        SNPrintf(row.cells[kInvestmentScheduleColumnShares], kShortTextSize, "%d", amounts.nShares);
        Money(*profile, amounts.nPrice, row.cells[kInvestmentScheduleColumnPrice]);
        Money(*profile, amounts.nCommission, row.cells[kInvestmentScheduleColumnCommission]);
        Money(*profile, amounts.nTotal, row.cells[kInvestmentScheduleColumnCost]);
      });
}

bool DeleteSchedules(LScheduleTable& table, const std::vector<std::string>& keys) {
  return DeleteLiveRecords(
      table.pStore, keys,
      [&](const char* key) {
        // Only the result of the read counts here; it tells DeleteLiveRecords whether the key
        // still has a live schedule to delete.
        LTransaction record;
        return table.GetLiveRecord(record, key);
      },
      [&](const char* key) { return table.SoftDelete(key); });
}

void ListScheduleTransferAccounts(LDataStore* store, int excludedAccount, LKeyedTextRows* out) {
  out->Clear();
  LSQLStatement accounts(store, "SELECT ID, AcctName FROM Accounts WHERE Deleted = 0 AND ID != ?1 ORDER BY rowid");
  accounts.BindInt64(1, excludedAccount);
  ReadKeyedTextRows(accounts, out);
}

bool SplitScheduleCategory(LDataStore* store, int category, int* top, int* child) {
  return GetEntryCategoryPlace(store, category, top, child);
}

bool LoadScheduledTransactionValues(LProfile* profile, const char* key, LScheduledTransactionValues* out) {
  LScheduledTransactionsTable schedules(profile->pStore);
  LTransaction row;
  // The key of a new record is turned away before the table is read. The values are gathered in a
  // local and copied at the end, so a false return leaves the caller's struct untouched.
  if (IsNewRecordKey(key) || !schedules.GetLiveRecord(row, key)) return false;
  LScheduledTransactionValues v;
  v.nAccount = row.GetInt("Account", 0);
  v.nType = row.GetInt("TransactionType", 0);
  // Two columns feed one field, so nParty can only be interpreted together with nType.
  v.nParty = v.nType == kTransactionTransfer ? row.GetInt("ReferencedAccount", 0) : row.GetInt("PayAccount", 0);
  v.nCategory = row.GetInt("Category", 0);
  const int64_t amount = row.GetInt64("Amount", 0);
  // The same sign rule as in the list: a deposit as stored, everything else negated.
  Money(*profile, v.nType == kTransactionDeposit ? amount : -amount, v.szAmountText);
  ReadPeriod(row, &v);
  *out = v;
  return true;
}

bool LoadScheduledTransactionPreset(LProfile* profile, const char* transactionKey, char lineKey[kShortTextSize],
                                    LScheduledTransactionValues* out) {
  LDataStore* store = profile->pStore;
  // The key is resolved before any check, so lineKey is passed to this call even when the function
  // goes on to return false. Everything below reads the resolved line, not the transaction the
  // caller named.
  GetTransferLineKey(store, transactionKey, lineKey);
  LTransactionsTable transactions(store);
  LTransaction row;
  if (IsNewRecordKey(lineKey) || !transactions.GetLiveRecord(row, lineKey)) return false;
  LScheduledTransactionValues v;
  v.nAccount = row.GetInt("Account", 0);
  if (!IsLiveAccount(store, v.nAccount)) return false;
  // The category and the period fields are not set here and keep the struct's defaults, so
  // nCategory 0 does not mean that the transaction has no category.
  v.nType = row.GetInt("TransactionType", 0);
  v.nParty = v.nType == kTransactionTransfer ? row.GetInt("ReferencedAccount", 0) : row.GetInt("PayAccount", 0);
  const int64_t amount = row.GetInt64("Amount", 0);
  Money(*profile, v.nType == kTransactionDeposit ? amount : -amount, v.szAmountText);
  *out = v;
  return true;
}

bool LoadScheduledInvestmentValues(LProfile* profile, const char* key, LScheduledInvestmentValues* out) {
  LScheduledInvestmentsTable schedules(profile->pStore);
  LTransaction row;
  if (IsNewRecordKey(key) || !schedules.GetLiveRecord(row, key)) return false;
  LScheduledInvestmentValues v;
  v.nAccount = row.GetInt("Account", 0);
  v.nAction = row.GetInt("ActionType", 0);
  v.nSecurity = row.GetInt("SecurityAccount", 0);
  LInvestmentAmounts amounts;
  amounts.nShares = row.GetInt("Shares", 0);
  amounts.nPrice = row.GetInt64("PricePaid", 0);
  amounts.nCommission = row.GetInt64("Commission", 0);
  amounts.nTotal = row.GetInt64("Cost", 0);
  // Turned in place before formatting, so the boxes show what was typed. Unlike the list, a stored
  // total of 0 is shown as 0 here and not worked out.
  TurnInvestmentSigns(v.nAction, amounts);
  SNPrintf(v.szSharesText, sizeof v.szSharesText, "%d", amounts.nShares);
  Money(*profile, amounts.nPrice, v.szPriceText);
  Money(*profile, amounts.nCommission, v.szCommissionText);
  Money(*profile, amounts.nTotal, v.szTotalText);
  ReadPeriod(row, &v);
  *out = v;
  return true;
}

bool LoadScheduledInvestmentPreset(LProfile* profile, const char* investmentKey, LScheduledInvestmentValues* out) {
  LInvestmentForm form;
  // The form is loaded first because its account number is what the second test checks.
  if (!LoadInvestmentForm(profile, investmentKey, &form) || !IsLiveAccount(profile->pStore, form.nAccount))
    return false;
  LScheduledInvestmentValues v;
  v.nAccount = form.nAccount;
  v.nAction = form.nType;
  v.nSecurity = form.nSecurity;
  // The form already holds these amounts as text, so they are copied without another round of sign
  // turning or formatting.
  Copy(v.szSharesText, form.szSharesText);
  Copy(v.szPriceText, form.szPriceText);
  Copy(v.szCommissionText, form.szCommissionText);
  Copy(v.szTotalText, form.szTotalText);
  *out = v;
  return true;
}

// The payee operations beyond the data store's lookups: by name, update,
// delete, find, default category, moves and merges, the list and the
// Add/Edit Payee rules.
#include "app/transactions/LPayees.h"

#include <cstring>

#include "app/transactions/LTransactionCodes.h"
#include "app/transactions/LTransactionEntry.h"
#include "datastore/LCategoriesTable.h"
#include "datastore/LPayAccountsTable.h"
#include "datastore/LTransactionsTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// The text without leading and trailing blanks.
void TrimmedCopy(const char* text, char out[kShortTextSize]) {
  // The cut to the buffer size comes before the trimming, so leading blanks in an overlong text
  // use up room that the words after them then lose.
  CopyStringBounded(out, text, kShortTextSize);
  TrimBlanks(out);
}

}  // namespace

int FindIdByName(LPayAccountsTable& table, const char* name, bool includeDeleted) {
  // The comparison is exact, so "unassigned" in lower case goes on to the query. A stored row with
  // the reserved name is not found, even with includeDeleted.
  if (std::strcmp(name, kUnassignedPayeeName) == 0) return 0;
  int64_t id = QueryFirstInt64Bound(table.pStore, kLivePayeeByNameSQL, {name}, -1);
  if (id < 0 && includeDeleted)
    id = QueryFirstInt64Bound(table.pStore, "SELECT ID FROM PayAccounts WHERE PayName = ?1 ORDER BY rowid LIMIT 1",
                              {name}, -1);
  // Callers hold payee ids as int, so a key such as 2147483648 is reported as not found instead of
  // being narrowed to a different number.
  return id < 0 || id > INT32_MAX ? -1 : static_cast<int>(id);
}

bool UpdatePayee(LPayAccountsTable& table, const char* key, const char* name, const char* notes, bool deleted) {
  LTransaction payee;
  if (!table.GetLiveRecord(payee, key)) return false;
  const int other = FindIdByName(table, name, false);
  // Only a positive id can clash. Payee 7 keeping its own name finds 7 and passes; finding 12
  // refuses the update before anything is set.
  if (other > 0 && other != ParseInt64(payee.szKey)) return false;
  payee.SetString("PayName", name);
  payee.SetString("Notes", notes);
  // Writes an explicit "0" for a live payee, because an empty flag would count as deleted.
  payee.SetString("Deleted", deleted ? "1" : "0");
  return payee.Save();
}

bool DeletePayee(LPayAccountsTable& table, const char* key) {
  LTransaction payee;
  if (!table.GetLiveRecord(payee, key)) return false;
  payee.SetString("Deleted", "1");
  return payee.Save();
}

bool NameOrNotesContain(LPayAccountsTable& table, const char* text, const char* key) {
  LTransaction payee;
  if (!table.GetLiveRecord(payee, key)) return false;
  char wanted[kShortTextSize], field[kShortTextSize];
  // Both sides are lower-cased in local copies. An empty text matches every live payee, since
  // strstr finds it at the start of any string.
  CopyStringBounded(wanted, text, sizeof wanted);
  MakeLowerInPlace(wanted);
  for (const char* column : {"PayName", "Notes"}) {
    payee.GetString(column, "", field);
    if (std::strstr(MakeLowerInPlace(field), wanted)) return true;
  }
  return false;
}

bool GetDefaultCategory(LPayAccountsTable& table, const char* key, int* top, int* child) {
  *top = *child = 0;
  LTransaction payee;
  if (!table.GetLiveRecord(payee, key)) return false;
  // A payee without a stored category passes 0 on, and the lookup's answer becomes the result.
  return GetEntryCategoryPlace(table.pStore, payee.GetInt("Category", 0), top, child);
}

bool MovePayee(LTransactionsTable& table, int oldKey, int newKey) {
  // IFNULL matters here: comparing a null type would yield null and leave the row with the old
  // payee. Read as -1, it moves with the others.
  return ExecFormattedSQL(table.pStore,
                          "UPDATE Transactions SET PayAccount = %d WHERE PayAccount = %d AND "
                          "IFNULL(TransactionType, -1) != %d",
                          newKey, oldKey, static_cast<int>(kTransactionTransfer));
}

bool MergePayee(LPayAccountsTable& table, const char* key, const char* otherKey, const char* name, const char* notes) {
  LTransaction payee;
  if (!table.GetLiveRecord(payee, key)) return false;
  const int oldId = static_cast<int>(ParseInt64(payee.szKey));
  const int newId = static_cast<int>(ParseInt64(otherKey));
  // Merging a payee into itself would rewrite it and then mark it deleted, so equal ids are
  // refused before any write.
  if (oldId == newId) return false;
  // Leaving before Commit gives up all the steps together. SavePayee already has its own write
  // transaction open when it calls here, so the two nest.
  LSQLWriteTransaction transaction(table.pStore);
  if (!transaction.IsActive()) return false;
  LTransactionsTable transactions(table.pStore);
  // Merging 5 into 9 renames 9, marks 5 deleted, then repoints rows from 5 to 9, stopping at the
  // first failure. The rename runs while 5 is still live, so a name held by 5 is refused.
  // Scheduled transactions move whatever their type, unlike those in MovePayee.
  if (!UpdatePayee(table, otherKey, name, notes, false) || !DeletePayee(table, key) ||
      !MovePayee(transactions, oldId, newId) ||
      !ExecFormattedSQL(table.pStore, "UPDATE ScheduledTransactions SET PayAccount = %d WHERE PayAccount = %d", newId,
                        oldId))
    return false;
  return transaction.Commit();
}

bool ListPayees(LPayAccountsTable& table, LRecordOrder order, LKeyedTextRows* rows) {
  rows->Clear();
  // In the second query IFNULL keeps payees with a null name, which a plain != would drop. In the
  // first, it sorts them as empty names, and rowid settles names that differ only in case.
  const LString sql = order == kRecordsByName
                          ? StringPrintf(
                                "SELECT ID, PayName FROM PayAccounts WHERE %s ORDER BY IFNULL(PayName, '') COLLATE "
                                "NOCASE, rowid",
                                kLiveWhenZero)
                          : StringPrintf(
                                "SELECT ID, PayName FROM PayAccounts WHERE %s AND IFNULL(PayName, '') != '%Q' "
                                "ORDER BY rowid",
                                kLiveWhenZero, kBalancingEntryPayeeName);
  return ReadKeyedTextRows(table.pStore, sql.c_str(), rows);
}

bool FindPayeesContaining(LPayAccountsTable& table, const char* text, std::vector<int64_t>* keys) {
  // One bound pattern serves both columns. LIKE ignores the case of ASCII letters, which agrees
  // with the lower-casing in NameOrNotesContain, and null notes do not stop a match on the name.
  const LString sql = StringPrintf(
      "SELECT ID FROM PayAccounts WHERE %s AND (PayName LIKE ?1 ESCAPE '\\' OR Notes LIKE ?1 ESCAPE "
      "'\\')",
      kLiveWhenZero);
  return ReadMatchingKeys(table.pStore, sql.c_str(), text, keys);
}

bool DeletePayees(LPayAccountsTable& table, const std::vector<std::string>& keys) {
  // Two callbacks are needed because DeletePayee returns false both for a payee that is not live
  // and for a failed write; the first one tells these cases apart.
  return DeleteLiveRecords(
      table.pStore, keys,
      [&](const char* key) {
        LTransaction payee;
        return table.GetLiveRecord(payee, key);
      },
      [&](const char* key) { return DeletePayee(table, key); });
}

bool LoadPayee(LPayAccountsTable& table, const char* key, char name[kShortTextSize], char notes[kShortTextSize]) {
  name[0] = notes[0] = '\0';
  LTransaction payee;
  if (!table.GetLiveRecord(payee, key)) return false;
  payee.GetString("PayName", "", name);
  payee.GetString("Notes", "", notes);
  return true;
}

LFormResult SavePayee(LPayAccountsTable& table, const char* key, const char* name, const char* notes, bool replace,
                      char keyOut[kShortTextSize], LFormProblem* problem) {
  keyOut[0] = '\0';
  char trimmedName[kShortTextSize], trimmedNotes[kShortTextSize];
  TrimmedCopy(name, trimmedName);
  TrimmedCopy(notes, trimmedNotes);
  if (!trimmedName[0]) return problem->Set(kPayeeNameControl, "Please enter a name for this payee.");
  // The name test and the writes hold the write lock together; a failed
  // write leaves nothing behind, not even a used key.
  LSQLWriteTransaction transaction(table.pStore);
  if (!transaction.IsActive()) return kFormNotWritten;
  const bool adding = IsNewRecordKey(key);
  const int other = FindIdByName(table, trimmedName, false);
  // When payee 7 is edited, a lookup result of -1, 0 or 7 is no clash, while 12 is. When adding,
  // any positive id is a clash. Deleted payees are not looked up, so their names can be used
  // again.
  const bool clash = other >= 1 && (adding || other != ParseInt64(key));
  bool written = false;
  if (!clash) {
    written = adding ? table.AddPayee(keyOut, trimmedName, trimmedNotes, false)
                     : UpdatePayee(table, key, trimmedName, trimmedNotes, false);
  } else if (!replace) {
    // Nothing has been written yet, and the lock is not kept while the user decides. The second
    // call therefore repeats the whole name test.
    return kFormNeedsConfirm;
  } else {
    char otherKey[kShortTextSize];
    SNPrintf(otherKey, sizeof otherKey, "%d", other);
    // Adding over an existing name creates no row: the existing payee is rewritten and its key is
    // reported.
    written = adding ? UpdatePayee(table, otherKey, trimmedName, trimmedNotes, false)
                     : MergePayee(table, key, otherKey, trimmedName, trimmedNotes);
    if (written) CopyStringBounded(keyOut, otherKey, kShortTextSize);
  }
  written = written && transaction.Commit();
  // AddPayee can have filled keyOut before the commit failed, so the key is cleared again.
  if (!written) keyOut[0] = '\0';
  // Still empty after success means a plain edit, where the payee keeps the key it came with.
  if (written && !keyOut[0]) CopyStringBounded(keyOut, key, kShortTextSize);
  return written ? kFormSaved : kFormNotWritten;
}

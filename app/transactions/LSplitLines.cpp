// The split-line writers and the Split Transactions window's rules.
#include "app/transactions/LSplitLines.h"

#include <cstdint>

#include "app/transactions/LCategories.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// Sets a line's fields.
void SetLineFields(LTransaction& line, const char* transactionKey, int64_t amount, int category, const char* note) {
  // These calls only fill the record; the caller still has to Save it. Deleted is set to "0" here,
  // so a caller with an existing line must first make sure that it is live.
  line.SetString("TransactionID", transactionKey);
  line.SetInt64("Amount", amount);
  line.SetInt("Category", category);
  line.SetString("Note", note);
  line.SetString("Deleted", "0");
}

// The display text of a category key; a negative key counts as 0.
void CategoryText(LCategoriesTable& categories, int64_t category, char out[kShortTextSize]) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%lld", static_cast<long long>(category < 0 ? 0 : category));
  categories.GetDisplayName(key, out);
}

// A stored category key; a negative or oversized one counts as 0.
int CategoryKey(int64_t key) { return key > 0 && key <= INT32_MAX ? static_cast<int>(key) : 0; }

// Whether the line is live.
bool IsLiveLine(LSplitTransactionsTable& table, const char* key) {
  LTransaction line;
  return table.GetLiveRecord(line, key);
}

}  // namespace

bool AddSplitLine(LSplitTransactionsTable& table, char keyOut[kShortTextSize], const char* transactionKey,
                  int64_t amount, int category, const char* note) {
  // Emptied first, so that each failing return below leaves the empty key; the new key is copied
  // only once Save has succeeded.
  keyOut[0] = '\0';
  LTransaction line;
  table.table.NewRecord(line);
  if (!line.szKey[0]) return false;
  SetLineFields(line, transactionKey, amount, category, note);
  if (!line.Save()) return false;
  CopyStringBounded(keyOut, line.szKey, kShortTextSize);
  return true;
}

bool UpdateSplitLine(LSplitTransactionsTable& table, const char* key, const char* transactionKey, int64_t amount,
                     int category, const char* note) {
  LTransaction line;
  // This test has to come before SetLineFields, which writes Deleted as "0" and would bring a
  // deleted line back.
  if (!table.GetLiveRecord(line, key)) return false;
  SetLineFields(line, transactionKey, amount, category, note);
  return line.Save();
}

bool DeleteSplitLine(LSplitTransactionsTable& table, const char* key) { return table.MarkDeleted(key); }

bool SetSplitFlag(LTransactionsTable& table, const char* transactionKey, bool split) {
  LTransaction row;
  if (!table.GetLiveRecord(row, transactionKey)) return false;
  row.SetString("SplitTransaction", split ? "1" : "0");
  return row.Save();
}

std::vector<LSplitRow> ReadSplitRows(LProfile* profile, const char* transactionKey) {
  std::vector<LSplitRow> rows;
  LTransactionsTable transactions(profile->pStore);
  LTransaction transaction;
  if (!transactions.GetLiveRecord(transaction, transactionKey)) return rows;
  LCategoriesTable categories(profile->pStore);
  LSplitTransactionsTable lines(profile->pStore);
  for (LSplitLineCursor cursor(profile, static_cast<int>(ParseInt64(transaction.szKey))); cursor.bHasRow;
       cursor.Next()) {
    char key[kShortTextSize];
    cursor.query.GetText(0, "", key);
    LTransaction line;
    // The cursor supplies only the key; the fields come from the record loaded here, and a line
    // that cannot be loaded as live is left out.
    if (!lines.GetLiveRecord(line, key)) continue;
    LSplitRow row;
    CopyStringBounded(row.szKey, key, sizeof row.szKey);
    row.nCategory = CategoryKey(line.GetInt64("Category", 0));
    CategoryText(categories, row.nCategory, row.szCategory);
    LString note;
    line.GetLongString("Note", "", note);
    row.strNote = note.c_str();
    row.nAmount = line.GetInt64("Amount", 0);
    rows.push_back(row);
  }
  if (!rows.empty()) return rows;

  // With no live line, the transaction itself becomes the one row. Its szKey stays empty, so
  // SaveSplitRows adds it as a new line instead of updating one.
  LSplitRow whole;
  whole.nCategory = CategoryKey(transaction.GetInt64("Category", 0));
  CategoryText(categories, whole.nCategory, whole.szCategory);
  LString note;
  transaction.GetLongString("Note", "", note);
  // The text "a\r\nb" becomes "a b": the carriage return gives the blank and the line feed is
  // dropped.
  for (const char* p = note.c_str(); *p; ++p)
    if (*p != '\n') whole.strNote += *p == '\r' ? ' ' : *p;
  whole.nAmount = transaction.GetInt64("Amount", 0);
  rows.push_back(whole);
  return rows;
}

bool ReadSplitTransaction(LProfile* profile, const char* transactionKey, int64_t* amount,
                          char categoryName[kShortTextSize], int* category) {
  *amount = 0;
  *category = 0;
  CopyStringBounded(categoryName, kNotCategorizedName, kShortTextSize);
  LTransactionsTable transactions(profile->pStore);
  LTransaction transaction;
  if (!transactions.GetLiveRecord(transaction, transactionKey)) return false;
  *amount = transaction.GetInt64("Amount", 0);
  *category = CategoryKey(transaction.GetInt64("Category", 0));
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", *category);
  LCategoriesTable categories(profile->pStore);
  // Only the name falls back here; the category output keeps the stored key even when no name is
  // found for it.
  if (*category == 0 || !categories.GetDisplayName(key, categoryName))
    CopyStringBounded(categoryName, kNotCategorizedName, kShortTextSize);
  return true;
}

std::vector<std::string> ListSplitCategoryNames(LDataStore* store) {
  std::vector<std::string> names{kNotCategorizedName};
  // The inner SELECT builds the name so that the outer WHERE and ORDER BY can use it. Lunch under
  // Food reads "Food | Lunch"; when the parent is deleted, its part is empty and the separator
  // stays. RowNumber keeps equal names in table order.
  LSQLStatement categories(
      store,
      "SELECT Name FROM (SELECT c.rowid AS RowNumber, CASE WHEN IFNULL(CAST(c.Parent AS INTEGER), 0) = 0 "
      "THEN IFNULL(c.PayCategory, '') ELSE IFNULL((SELECT p.PayCategory FROM Categories p WHERE p.ID = c.Parent "
      "AND IFNULL(CAST(p.Deleted AS INTEGER), 0) = 0), '') || ' | ' || IFNULL(c.PayCategory, '') END AS Name "
      "FROM Categories c WHERE IFNULL(CAST(c.Deleted AS INTEGER), 0) = 0) WHERE lower(Name) != lower(?1) "
      "ORDER BY Name COLLATE NOCASE, RowNumber");
  // The query leaves this name out because it already stands first in the list.
  categories.BindText(1, kNotCategorizedName);
  while (categories.Step()) names.emplace_back(categories.GetText(0));
  return names;
}

int64_t GetSplitRowAmount(const LRegionalOptions& options, const char* payment, const char* deposit) {
  // Payment wins when both cells are filled: a payment parsed as 1250 gives -1250, and the deposit
  // is not read.
  if (payment && *payment) return -ParseMoney(options, payment);
  return ParseMoney(options, deposit ? deposit : "");
}

// The sign of what is left picks the cell. An amount of -10000 with other rows of -6000 leaves
// -4000, a payment of 4000; with other rows of -12000 it proposes a payment of 0. An amount of
// 10000 with 4000 allocated proposes a deposit of 6000, and with 12000 allocated a payment of
// 2000, which brings the sum back.
LSplitRemainder GetSplitRemainder(int64_t transactionAmount, int64_t otherRowsSum) {
  LSplitRemainder remainder;
  int64_t left = 0;
  if (__builtin_sub_overflow(transactionAmount, otherRowsSum, &left) || left < 0) {
    remainder.nAmount = left < 0 ? -left : 0;
  } else if (transactionAmount < 0) {
    remainder.nAmount = 0;
  } else {
    remainder.bPayment = false;
    remainder.nAmount = left;
  }
  return remainder;
}

bool SplitRowsAddUp(int64_t transactionAmount, const std::vector<LSplitRow>& rows) {
  if (rows.empty()) return true;
  int64_t sum = 0;
  for (const LSplitRow& row : rows)
    if (__builtin_add_overflow(sum, row.nAmount, &sum)) return false;
  // There is no tolerance: three rows of 3333 fail against 10000, and one of them has to be 3334.
  return sum == transactionAmount;
}

LFormResult SaveSplitRows(LProfile* profile, const char* transactionKey, const std::vector<LSplitRow>& rows,
                          const std::vector<std::string>& removedKeys, LFormProblem* problem) {
  LDataStore* store = profile->pStore;
  LTransactionsTable transactions(store);
  LTransaction transaction;
  if (!transactions.GetLiveRecord(transaction, transactionKey)) return kFormNotWritten;
  const int64_t amount = transaction.GetInt64("Amount", 0);
  // Only the amount is needed from this record; SetSplitFlag loads the transaction again for its
  // own write.
  transaction.Reset();
  if (!SplitRowsAddUp(amount, rows)) {
    char total[kShortTextSize], message[kShortTextSize];
    FormatMoney(*profile, amount < 0 ? -amount : amount, total, "", false);
    SNPrintf(message, sizeof message, "The split transactions must sum to the original transaction amount of %s.",
             total);
    return problem->Set(kSplitListControl, message);
  }

  // The rows were checked before this point, so refused rows never start a write. Each failing
  // return below skips Commit, so removals, updates, additions and the flag take effect together
  // or not at all.
  LSQLWriteTransaction write(store);
  if (!write.IsActive()) return kFormNotWritten;
  LSplitTransactionsTable lines(store);
  LCategoriesTable categories(store);
  // Lines that are no longer live are passed over.
  for (const std::string& key : removedKeys)
    if (IsLiveLine(lines, key.c_str()) && !DeleteSplitLine(lines, key.c_str())) return kFormNotWritten;
  for (const LSplitRow& row : rows) {
    // A key of 0 or more is written without a lookup, so a stored category survives even if its
    // name can no longer be found. With -1 the display text is looked up, and a negative result is
    // stored as 0.
    int category = row.nCategory >= 0 ? row.nCategory : categories.FindIdByDisplayName(row.szCategory);
    if (category < 0) category = 0;
    if (row.szKey[0]) {
      // The live test comes first, so a line that was deleted meanwhile is passed over and does
      // not fail the whole save.
      if (IsLiveLine(lines, row.szKey) &&
          !UpdateSplitLine(lines, row.szKey, transactionKey, row.nAmount, category, row.strNote.c_str()))
        return kFormNotWritten;
    } else {
      char key[kShortTextSize];
      if (!AddSplitLine(lines, key, transactionKey, row.nAmount, category, row.strNote.c_str())) return kFormNotWritten;
    }
  }
  // The order matters: Commit runs only after the flag has been written.
  if (!SetSplitFlag(transactions, transactionKey, !rows.empty()) || !write.Commit()) return kFormNotWritten;
  return kFormSaved;
}

// The journals' rows (LJournalModel.h): one statement per load, the texts
// kept in one buffer.
#include "app/transactions/LJournalModel.h"

#include <algorithm>
#include <cstring>

#include "app/transactions/LCategories.h"
#include "app/transactions/LPayees.h"
#include "datastore/LCategoriesTable.h"
#include "datastore/LPayAccountsTable.h"
#include "datastore/LCategoryContributions.h"
#include "datastore/LDatePresets.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// A flag column read as the record readers read it: NULL and empty are 0.
#define PW_FLAG(column) "IFNULL(CAST(" column " AS INTEGER), 0)"

// The live, non-void transactions of the period (a stored date with a time
// of day counts by its day).
#define PW_JOURNAL_ROWS \
  PW_FLAG("t.Deleted") " = 0 AND " PW_FLAG("t.Void") " = 0 AND t.TransactionDate >= '%Q' AND " \
  "t.TransactionDate < DATE('%Q', '+1 day')"

// Payee journal: the payee's transactions that are no transfers, with the
// display name of their category ("Not categorized" for key 0, "Parent |
// Child" for a child, empty for a category that is not live).
constexpr const char* kPayeeRows =
    "SELECT t.ID, t.TransactionDate, t.TransactionNumber, t.Note, t.Amount, CASE WHEN "
    PW_CATEGORY_KEY("t.Category") " = 0 THEN 'Not categorized' WHEN k.ID IS NULL THEN '' WHEN "
    PW_FLAG("k.Parent") " = 0 THEN k.PayCategory ELSE IFNULL(c.PayCategory, '') || ' | ' || "
    "k.PayCategory END, " PW_FLAG("t.Reconciled") " FROM Transactions t "
    "LEFT JOIN Categories k ON k.ID = t.Category AND " PW_FLAG("k.Deleted") " = 0 "
    "LEFT JOIN Categories c ON c.ID = k.Parent AND " PW_FLAG("c.Deleted") " = 0 "
    "WHERE " PW_JOURNAL_ROWS " AND " PW_FLAG("t.ReferencedAccount") " = 0 AND "
    "IFNULL(t.PayAccount, 0) = %d AND t.Amount != 0 ORDER BY t.TransactionDate, t.rowid";

#undef PW_JOURNAL_ROWS
#undef PW_FLAG

// A note on one line: line feeds dropped, carriage returns and tabs as
// blanks.
void OneLine(const char* text, char out[kShortTextSize]) {
  size_t n = 0;
  for (const char* p = text; *p && n + 1 < kShortTextSize; ++p) {
    if (*p == '\n') continue;
    out[n++] = (*p == '\r' || *p == '\t') ? ' ' : *p;
  }
  out[n] = '\0';
}

}  // namespace

void LJournalModel::Clear() {
  arrRows.clear();
  strTexts.assign(1, '\0');
}

uint32_t LJournalModel::AddText(const char* text) {
  if (!text || !*text) return 0;
  const auto offset = static_cast<uint32_t>(strTexts.size());
  strTexts.append(text);
  strTexts.push_back('\0');
  return offset;
}

bool LJournalModel::LoadCategory(int category, const char* from, const char* to, int kind) {
  nKind = kind;
  bZeroInOtherColumn = true;
  return Load(StringPrintf(kCategoryJournalRows, from, to, category, from, to, category).c_str(), true);
}

bool LJournalModel::LoadPayee(int payee, const char* from, const char* to, int kind) {
  nKind = kind;
  bZeroInOtherColumn = false;
  return Load(StringPrintf(kPayeeRows, from, to, payee).c_str(), false);
}

bool LJournalModel::Load(const char* sql, bool categoryJournal) {
  Clear();
  char text[kShortTextSize], note[kShortTextSize];
  LSQLQuery q(pDocument->pStore, sql);
  for (; q.nColumns; q.Next()) {
    LJournalRow row;
    const int64_t amount = q.GetInt64(4, 0);
    if (categoryJournal) {
      // A deposit counts only into an asset account; anything else is a
      // payment of the negated amount.
      const bool deposit = q.GetInt64(5, 0) != 0;
      if (deposit && (q.GetInt64(6, 0) == 0 || nKind == kJournalPayments)) continue;
      if (!deposit && nKind == kJournalDeposits) continue;
      row.bPayment = !deposit;
      row.nAmount = deposit ? amount : -amount;
      row.bReconciled = q.GetInt64(11, 0) != 0;
    } else {
      row.bPayment = amount < 0;
      if (row.bPayment ? nKind == kJournalDeposits : nKind == kJournalPayments) continue;
      row.nAmount = row.bPayment ? -amount : amount;
      row.bReconciled = q.GetInt64(6, 0) != 0;
    }
    row.nKey = q.GetInt64(0, 0);
    q.GetText(1, "", text);
    row.nDate = AddText(text);
    q.GetText(2, "", text);
    row.nNumber = AddText(text);
    q.GetText(3, "", text);
    OneLine(text, note);
    if (categoryJournal) {
      // The payee's name, or the other account of a transfer (by the
      // transaction's own amount, not the split line's).
      if (q.GetInt64(7, 0) != 0) {
        char account[kShortTextSize];
        q.GetText(9, "", account);
        SNPrintf(text, sizeof text, q.GetInt64(8, 0) <= 0 ? "Transfer to %s" : "Transfer from %s", account);
      } else {
        q.GetText(10, "", text);
      }
      row.nThird = AddText(text);
      row.nFourth = AddText(note);
    } else {
      row.nThird = AddText(note);
      q.GetText(5, "", text);
      row.nFourth = AddText(text);
    }
    arrRows.push_back(row);
  }
  return !q.Failed();
}

void LJournalModel::CellText(int row, int column, char out[kShortTextSize]) const {
  out[0] = '\0';
  if (row < 0 || row >= RowCount()) return;
  const LJournalRow& r = arrRows[static_cast<size_t>(row)];
  auto copy = [&](uint32_t offset) { CopyStringBounded(out, strTexts.c_str() + offset, kShortTextSize); };
  switch (column) {
    case kJournalColumnKey:
      SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(r.nKey));
      return;
    case kJournalColumnDate:
      return FormatLocaleDate(strTexts.c_str() + r.nDate, out);
    case kJournalColumnNumber:
      return copy(r.nNumber);
    case kJournalColumnThird:
      return copy(r.nThird);
    case kJournalColumnFourth:
      return copy(r.nFourth);
    case kJournalColumnPayment:
    case kJournalColumnDeposit: {
      const bool paymentColumn = column == kJournalColumnPayment;
      // One kind shows one column; both kinds show zero in the other one
      // where the journal asks for it.
      if (paymentColumn == r.bPayment) {
        FormatMoney(*pDocument, r.nAmount, out, "", false);
      } else if (nKind == kJournalBoth && bZeroInOtherColumn) {
        FormatMoney(*pDocument, 0, out, "", false);
      }
      return;
    }
    default:
      return;
  }
}

int LJournalModel::FindKey(int64_t key) const {
  const auto found =
      std::find_if(arrRows.begin(), arrRows.end(), [key](const LJournalRow& row) { return row.nKey == key; });
  return found == arrRows.end() ? -1 : static_cast<int>(found - arrRows.begin());
}

// ---- Headings ----

void GetCategoryJournalHeading(LProfile* document, int category, char out[kShortTextSize]) {
  char key[kShortTextSize], name[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", category);
  LCategoriesTable categories(document->pStore);
  categories.GetDisplayName(key, name);
  // A category that is gone, as the category report names it.
  if (!name[0]) CopyStringBounded(name, kNotCategorizedName, sizeof name);
  SNPrintf(out, kShortTextSize, "Transactions Report for Category: %s", name);
}

void GetPayeeJournalHeading(LProfile* document, int payee, char out[kShortTextSize]) {
  char name[kShortTextSize] = "";
  if (payee == 0) {
    CopyStringBounded(name, kUnassignedPayeeName, sizeof name);
  } else {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%d", payee);
    LPayAccountsTable payees(document->pStore);
    LTransaction record;
    if (payees.GetLiveRecord(record, key, true)) record.GetString("PayName", "", name);
  }
  SNPrintf(out, kShortTextSize, "Transactions Report for Payee: %s", name);
}

void GetPeriodDates(time_t start, time_t end, char from[kShortTextSize], char to[kShortTextSize]) {
  FormatDate(start, from);
  FormatDate(end, to);
}

void GetJournalPeriodText(LProfile* document, time_t start, time_t end, char out[kShortTextSize]) {
  char from[kShortTextSize], to[kShortTextSize], first[kShortTextSize], last[kShortTextSize];
  GetPeriodDates(start, end, from, to);
  LAppTable misc(document->pStore, "Misc");
  LTransaction options;
  misc.table.FindByKey(options, "Options");
  FormatPrintedDate(options, from, first);
  FormatPrintedDate(options, to, last);
  SNPrintf(out, kShortTextSize, "Period: %s to %s", first, last);
}

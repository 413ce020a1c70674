// The rows of an account's register with their running balance
// (LRegisterModel.h).
#include "app/shell/LRegisterModel.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

constexpr const char* kBalanceAdjustingEntry = "Balance Adjusting Entry";
constexpr const char* kSplitCategory = "-split-";

// The category's display name ("Not categorized" for 0, empty for a
// category that is not live), each looked up once per fill.
class LCategoryLookup {
 public:
  explicit LCategoryLookup(LDataStore* store) : table(store) {}
  const std::string& Name(int64_t key) {
    auto found = names.find(key);
    if (found != names.end()) return found->second;
    char keyText[kShortTextSize], name[kShortTextSize] = "";
    SNPrintf(keyText, sizeof keyText, "%lld", static_cast<long long>(key));
    table.GetDisplayName(keyText, name);
    return names[key] = name;
  }

 private:
  LCategoriesTable table;
  std::unordered_map<int64_t, std::string> names;
};

// The amount counted with the sign of the account.
int64_t Signed(bool asset, int64_t amount) { return asset ? amount : NegateAmount(amount); }

// Whether an amount w of a row shows as a payment: transfers by the sign,
// other rows by their transaction type (0 deposit, missing -1).
bool IsPayment(bool transfer, int64_t type, int64_t w) { return transfer ? w <= 0 : type != 0; }

}  // namespace

void LRegisterModel::Clear() {
  // The memory goes too: a long register read before is not kept for the
  // next, which may be short.
  std::vector<LRegisterRow>().swap(arrRows);
  std::vector<std::pair<int64_t, int>>().swap(arrByKey);
  texts.Clear();
  nHeadRows = 0;
  nUnreadRows = 0;
  nAccount = 0;
}

const LRegisterRow& LRegisterModel::Row(int row) const {
  static const LRegisterRow kUnread;
  const auto r = static_cast<size_t>(row);
  if (r < nHeadRows) return arrRows[r];
  if (r < nHeadRows + nUnreadRows) return kUnread;
  return arrRows[r - nUnreadRows];
}

namespace {

// The rows in date and key order. When every date is plain ("YYYY-MM-DD"
// in digits) the rows are sorted by a number made once of each date's
// digits, which orders them as their texts do, beside the key and the row:
// 16 bytes a row read in turn, where comparing the texts reads each row's
// date from all over the texts. The rows are then moved into that order in
// place. Any other date has the rows sorted by their texts. Rows of one
// transaction (its split lines) keep their order.
void SortByDateAndKey(std::vector<LRegisterRow>& rows, const LRowTexts& texts) {
  struct Keyed {
    uint32_t nDate;  // YYYYMMDD
    uint32_t nRow;   // the row's place before the sort; once it is moved, its place after
    int64_t nKey;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  for (size_t i = 0; i < rows.size() && i < UINT32_MAX; ++i) {
    const char* date = texts.Get(rows[i].nDate);
    uint32_t number = 0;
    bool plain = std::strlen(date) == 10 && date[4] == '-' && date[7] == '-';
    for (int at : {0, 1, 2, 3, 5, 6, 8, 9}) {
      plain = plain && date[at] >= '0' && date[at] <= '9';
      if (plain) number = number * 10 + static_cast<uint32_t>(date[at] - '0');
    }
    if (!plain) break;
    keyed.push_back({number, static_cast<uint32_t>(i), rows[i].nKey});
  }
  if (keyed.size() != rows.size()) {
    std::vector<Keyed>().swap(keyed);
    std::stable_sort(rows.begin(), rows.end(), [&texts](const LRegisterRow& a, const LRegisterRow& b) {
      const int date = std::strcmp(texts.Get(a.nDate), texts.Get(b.nDate));
      return date != 0 ? date < 0 : a.nKey < b.nKey;
    });
    return;
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.nDate != b.nDate) return a.nDate < b.nDate;
    return a.nKey != b.nKey ? a.nKey < b.nKey : a.nRow < b.nRow;
  });
  // Each cycle of the order moves its rows one place along it.
  for (size_t start = 0; start < keyed.size(); ++start) {
    if (keyed[start].nRow == start) continue;
    LRegisterRow first = rows[start];
    size_t at = start;
    while (true) {
      const size_t from = keyed[at].nRow;
      keyed[at].nRow = static_cast<uint32_t>(at);
      if (from == start) {
        rows[at] = first;
        break;
      }
      rows[at] = rows[from];
      at = from;
    }
  }
}

}  // namespace

void LRegisterModel::IndexKeys() {
  arrByKey.clear();
  arrByKey.reserve(arrRows.size());
  for (size_t i = 0; i < arrRows.size(); ++i) arrByKey.emplace_back(arrRows[i].nKey, RowOfRead(i));
  // Stable: of a transaction's lines the first row stays first.
  std::stable_sort(arrByKey.begin(), arrByKey.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

namespace {

// The account's balance after the transaction, as the book holds it; with
// the month cache current, from whichever end of its month is nearer (the
// last row of a month of tens of thousands is not summed from the first).
int64_t BalanceAfter(LDataStore* store, int64_t key, bool cacheCurrent) {
  char keyText[kShortTextSize];
  SNPrintf(keyText, sizeof keyText, "%lld", static_cast<long long>(key));
  LTransactionsTable transactions(store);
  return cacheCurrent ? transactions.GetBalanceAtTransactionOfCurrentCache(keyText, false)
                      : transactions.GetBalanceAtTransaction(keyText, false);
}

// Makes the register rows of transactions read with TransactionColumnList:
// one row, or with split lines one per live line of a split transaction.
// Each name is looked up once per reader and texts that repeat (payees and
// transfers by key and direction, categories by key) are stored once. The
// balances are left to the model.
class LRowReader {
 public:
  LRowReader(LDataStore* store, LRowTexts& rowTexts, bool splitLines)
      : texts(rowTexts),
        bSplitLines(splitLines),
        payees(store, "SELECT PayName FROM PayAccounts WHERE ID = ?1"),
        accounts(store, "SELECT AcctName FROM Accounts WHERE ID = ?1"),
        categories(store),
        lines(store, StringPrintf("SELECT Amount, Category, CASE WHEN %s THEN Note ELSE '' END "
                                  "FROM SplitTransactions WHERE TransactionID = ?1 AND Deleted != 1",
                                  kLiveUnlessSet)
                         .c_str()),
        nSplitText(texts.Add(kSplitCategory)) {}

  // Appends the rows of the query's transaction; its amount as stored.
  int64_t Append(LSQLQuery& q, std::vector<LRegisterRow>& out) {
    LRegisterRow row;
    row.nKey = q.GetInt64(kTransactionColumnID, 0);
    const int64_t amount = q.GetInt64(kTransactionColumnAmount, 0);
    row.bVoid = q.GetInt64(kTransactionColumnVoid, 0) != 0;
    row.bCleared = q.GetInt64(kTransactionColumnCleared, 0) != 0;
    row.bReconciled = q.GetInt64(kTransactionColumnReconciled, 0) != 0;
    row.bSplit = q.GetInt64(kTransactionColumnSplit, 0) != 0;
    const int64_t type = q.GetInt64(kTransactionColumnType, -1);
    const int64_t transfer = q.GetInt64(kTransactionColumnReferencedAccount, 0);
    const int64_t payee = q.GetInt64(kTransactionColumnPayAccount, 0);
    char text[kShortTextSize], note[kShortTextSize];
    q.GetText(kTransactionColumnDate, "", text);
    row.nDate = texts.Add(text);
    q.GetText(kTransactionColumnNumber, "", text);
    row.nNumber = texts.Add(text);
    q.GetText(kTransactionColumnNote, "", text);
    CleanNote(text, note);
    row.bBalancingEntry = std::strcmp(note, kBalancingEntryNote) == 0;
    if (row.bVoid) {
      row.nPayee = texts.AddOnce(payeeTexts, -1, [](char* out) { CopyStringBounded(out, kVoidMark, kShortTextSize); });
    } else if (transfer != 0) {
      const bool outgoing = amount <= 0;
      row.nPayee = texts.AddOnce(transferTexts, transfer * 2 + (outgoing ? 1 : 0), [&](char* out) {
        SNPrintf(out, kShortTextSize, outgoing ? "Transfer to %s" : "Transfer from %s",
                 accounts.Name(transfer).c_str());
      });
    } else if (payee != 0) {
      row.nPayee = texts.AddOnce(payeeTexts, payee, [&](char* out) {
        const std::string& name = payees.Name(payee);
        CopyStringBounded(out, name == kBalanceAdjustingEntry ? "" : name.c_str(), kShortTextSize);
      });
    }

    if (bSplitLines && row.bSplit) {
      lines.Reset();
      lines.BindInt64(1, row.nKey);
      while (lines.Step()) {
        LRegisterRow line = row;
        line.nAmount = lines.GetInt64(0, 0);
        const int64_t category = lines.GetInt64(1, 0);
        line.nCategory = texts.AddOnce(lineCategoryTexts, category, [&](char* out) {
          SNPrintf(out, kShortTextSize, "%s  %s", kSplitCategory, categories.Name(category).c_str());
        });
        CleanNote(lines.GetText(2), text);
        line.nNote = texts.Add(text);
        line.bPayment = IsPayment(transfer != 0, type, line.nAmount);
        out.push_back(line);
      }
      return amount;
    }
    row.nAmount = amount;
    row.nNote = texts.Add(note);
    const int64_t category = q.GetInt64(kTransactionColumnCategory, 0);
    row.nCategory = row.bSplit ? nSplitText : texts.AddOnce(categoryTexts, category, [&](char* out) {
      CopyStringBounded(out, categories.Name(category).c_str(), kShortTextSize);
    });
    row.bPayment = IsPayment(transfer != 0, type, amount);
    out.push_back(row);
    return amount;
  }

 private:
  LRowTexts& texts;  // the model's
  bool bSplitLines;  // a split transaction gives one row per line
  LNameLookup payees;
  LNameLookup accounts;
  LCategoryLookup categories;
  LSQLStatement lines;  // a transaction's live split lines
  std::unordered_map<int64_t, uint32_t> payeeTexts, transferTexts, categoryTexts, lineCategoryTexts;
  uint32_t nSplitText;  // "-split-"
};

}  // namespace

void LRegisterModel::Begin(LDataStore* store, int account, const char* from, const char* to, bool splitLines) {
  Clear();
  nAccount = account;
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  bSplitLines = splitLines;
  nOpeningBalance = 0;
  char accountKey[kShortTextSize];
  SNPrintf(accountKey, sizeof accountKey, "%d", account);
  bAsset = LAccountsTable(store).IsAssetAccount(accountKey);
}

bool LRegisterModel::Load(int account, const char* from, const char* to, bool splitLines) {
  return LoadFrom(pDocument->pStore, account, from, to, splitLines);
}

bool LRegisterModel::LoadFrom(LDataStore* store, int account, const char* from, const char* to, bool splitLines) {
  Begin(store, account, from, to, splitLines);
  const uint64_t failuresBefore = store->nReadFailures;
  LRowReader reader(store, texts, splitLines);
  bool read = true;
  if (!splitLines && account > 0 && IsMostOfTransactions(store, account, from, to)) {
    // Most of the table: its rows are read in the order they are stored,
    // then put in date and key order, one row a transaction.
    LTransactionStoredOrderCursor rows(store, account, from, to);
    for (; rows.bHasRow; rows.Next()) reader.Append(rows.query, arrRows);
    read = !rows.query.Failed();
    SortByDateAndKey(arrRows, texts);
    if (!arrRows.empty()) ReadOpeningBalance(store, arrRows.front().nAmount);
  } else {
    // By date, each day's rows as the index of dates holds them; then each
    // day's rows by key. A missing account reads an empty cursor.
    LTransactionDateOrderCursor rows(store, account > 0 ? account : -1, from, to);
    // The first transaction by date and key and its amount as stored.
    bool found = false;
    size_t firstAt = 0;
    int64_t firstAmount = 0;
    for (; rows.bHasRow; rows.Next()) {
      const size_t at = arrRows.size();
      const int64_t amount = reader.Append(rows.query, arrRows);
      if (arrRows.size() == at) continue;
      const LRegisterRow& row = arrRows[at];
      const int date = found ? std::strcmp(texts.Get(row.nDate), texts.Get(arrRows[firstAt].nDate)) : -1;
      if (date < 0 || (date == 0 && row.nKey < arrRows[firstAt].nKey)) {
        found = true;
        firstAt = at;
        firstAmount = amount;
      }
    }
    read = !rows.query.Failed();
    SortByDateAndKey(arrRows, texts);
    // The balance before the first row comes from the book's balance after
    // its transaction; the others follow from it.
    if (found) ReadOpeningBalance(store, firstAmount);
  }
  ComputeBalances(0);
  IndexKeys();
  stamp = store->ChangeStamp();
  return read && store->nReadFailures == failuresBefore;
}

bool LRegisterModel::LoadEnds(int account, const char* from, const char* to, bool splitLines, int rowsAtEachEnd,
                              int readWholeUpTo) {
  LDataStore* store = pDocument->pStore;
  const auto atEachEnd = static_cast<size_t>(std::max(rowsAtEachEnd, 1));
  // One row a transaction: the count of rows is the count of transactions.
  const int64_t count =
      splitLines || account <= 0 ? -1 : CountTransactionsOfPeriod(store, account, from, to, bShowBalances);
  if (count <= std::max(static_cast<int64_t>(2 * atEachEnd), static_cast<int64_t>(readWholeUpTo)))
    return Load(account, from, to, splitLines);
  Begin(store, account, from, to, false);
  const uint64_t failuresBefore = store->nReadFailures;
  LRowReader reader(store, texts, false);
  bool read = true;
  {
    // The index of the account's rows by date gives both ends without
    // reading the rows between.
    LTransactionRangeCursor head(store, account, from, to, true);
    for (; head.bHasRow && arrRows.size() < atEachEnd; head.Next()) {
      const int64_t amount = reader.Append(head.query, arrRows);
      if (arrRows.size() == 1) ReadOpeningBalance(store, amount);
    }
    read = !head.query.Failed();
  }
  ComputeBalances(0);
  std::vector<LRegisterRow> tail;
  {
    LTransactionRangeCursor last(store, account, from, to, false);
    for (; last.bHasRow && tail.size() < atEachEnd; last.Next()) reader.Append(last.query, tail);
    read = read && !last.query.Failed();
  }
  const size_t ends = arrRows.size() + tail.size();
  // Fewer rows than counted: another connection wrote between the count
  // and the reading.
  if (!read || tail.empty() || static_cast<int64_t>(ends) > count) return Load(account, from, to, splitLines);
  std::reverse(tail.begin(), tail.end());
  // The last rows' balances go back from the book's balance after the last.
  int64_t balance = BalanceAfter(store, tail.back().nKey, bShowBalances);
  for (size_t i = tail.size(); i-- > 0;) {
    tail[i].nBalance = balance;
    if (!tail[i].bVoid) balance = AddAmounts(balance, NegateAmount(Signed(bAsset, tail[i].nAmount)));
  }
  nHeadRows = arrRows.size();
  nUnreadRows = static_cast<size_t>(count) - ends;
  arrRows.insert(arrRows.end(), tail.begin(), tail.end());
  IndexKeys();
  stamp = store->ChangeStamp();
  return store->nReadFailures == failuresBefore;
}

bool LRegisterModel::TakeRowsOf(LRegisterModel& whole) {
  bool same = whole.IsComplete() && whole.RowCount() == RowCount();
  for (size_t i = 0; i < arrRows.size() && same; ++i) {
    const LRegisterRow& mine = arrRows[i];
    const LRegisterRow& theirs = whole.Row(RowOfRead(i));
    same = mine.nKey == theirs.nKey && mine.nAmount == theirs.nAmount && mine.nBalance == theirs.nBalance &&
           mine.bCleared == theirs.bCleared;
  }
  arrRows.swap(whole.arrRows);
  arrByKey.swap(whole.arrByKey);
  std::swap(texts, whole.texts);
  nHeadRows = whole.nHeadRows;
  nUnreadRows = whole.nUnreadRows;
  nOpeningBalance = whole.nOpeningBalance;
  bAsset = whole.bAsset;
  whole.Clear();
  return same;
}

bool LRegisterModel::Reload(int account, const char* from, const char* to, bool splitLines, int64_t key) {
  const LDataChangeStamp now = pDocument->pStore->ChangeStamp();
  const bool sameRegister = account > 0 && account == nAccount && splitLines == bSplitLines &&
                            std::strcmp(from, szFrom) == 0 && std::strcmp(to, szTo) == 0 &&
                            now.nOpenSerial == stamp.nOpenSerial && now.nVersion == stamp.nVersion &&
                            now.nRollbacks == stamp.nRollbacks;
  return (sameRegister && IsComplete() && ReadTransactionAgain(key)) || Load(account, from, to, splitLines);
}

bool LRegisterModel::ReadTransactionAgain(int64_t key) {
  const int found = FindKey(key);
  if (found < 0) return false;
  const auto first = static_cast<size_t>(found);
  size_t end = first;
  while (end < arrRows.size() && arrRows[end].nKey == key) ++end;
  LDataStore* store = pDocument->pStore;
  const uint64_t failuresBefore = store->nReadFailures;
  LSQLQuery q(store, StringPrintf("SELECT %s FROM Transactions WHERE ID = %lld AND Account = %d AND Deleted = 0",
                                  TransactionColumnList(), static_cast<long long>(key), nAccount)
                         .c_str());
  if (q.nColumns == 0 || q.Failed()) return false;
  // A new date may give the transaction another place, or none in the
  // period; a transfer to the account itself has a second row here.
  char date[kShortTextSize];
  q.GetText(kTransactionColumnDate, "", date);
  if (std::strcmp(date, texts.Get(arrRows[first].nDate)) != 0 ||
      q.GetInt64(kTransactionColumnReferencedAccount, 0) == nAccount)
    return false;
  std::vector<LRegisterRow> again;
  LRowReader reader(store, texts, bSplitLines);
  const int64_t amount = reader.Append(q, again);
  if (again.size() != end - first || store->nReadFailures != failuresBefore) return false;
  std::copy(again.begin(), again.end(), arrRows.begin() + static_cast<std::ptrdiff_t>(first));
  if (first == 0) ReadOpeningBalance(store, amount);
  ComputeBalances(first);
  // A write that added or removed rows of the account shows in the count of
  // its transactions in the period, one that changed other amounts in the
  // balance after the last row.
  size_t transactions = 0;
  for (size_t i = 0; i < arrRows.size(); ++i) transactions += i == 0 || arrRows[i].nKey != arrRows[i - 1].nKey;
  const int64_t listed = CountTransactionsOfPeriod(store, nAccount, szFrom, szTo, bShowBalances);
  if (listed != static_cast<int64_t>(transactions) ||
      arrRows.back().nBalance != BalanceAfter(store, arrRows.back().nKey, bShowBalances) ||
      store->nReadFailures != failuresBefore)
    return false;
  stamp = store->ChangeStamp();
  return true;
}

void LRegisterModel::ReadOpeningBalance(LDataStore* store, int64_t firstAmount) {
  const LRegisterRow& first = arrRows.front();
  nOpeningBalance = BalanceAfter(store, first.nKey, bShowBalances);
  if (!first.bVoid) nOpeningBalance = AddAmounts(nOpeningBalance, NegateAmount(Signed(bAsset, firstAmount)));
}

void LRegisterModel::ComputeBalances(size_t from) {
  int64_t balance = from == 0 ? nOpeningBalance : arrRows[from - 1].nBalance;
  for (size_t i = from; i < arrRows.size(); ++i) {
    LRegisterRow& row = arrRows[i];
    if (!row.bVoid) balance = AddAmounts(balance, Signed(bAsset, row.nAmount));
    row.nBalance = balance;
  }
}

void LRegisterModel::CellText(int row, int column, char out[kShortTextSize]) const {
  out[0] = '\0';
  if (!IsRowRead(row)) return;
  const LRegisterRow& r = Row(row);
  switch (column) {
    case kRegisterColumnKey:
      SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(r.nKey));
      return;
    case kRegisterColumnReconciled:
      if (r.bReconciled) CopyStringBounded(out, kReconciledMark, kShortTextSize);
      return;
    case kRegisterColumnDate:
      FormatLocaleDate(texts.Get(r.nDate), out);  // as the date pickers write it
      return;
    case kRegisterColumnNumber:
      CopyStringBounded(out, texts.Get(r.nNumber), kShortTextSize);
      return;
    case kRegisterColumnPayee:
      CopyStringBounded(out, texts.Get(r.nPayee), kShortTextSize);
      return;
    case kRegisterColumnCategory:
      CopyStringBounded(out, texts.Get(r.nCategory), kShortTextSize);
      return;
    case kRegisterColumnPayment:
      if (r.bPayment) FormatMoney(*pDocument, NegateAmount(r.nAmount), out, "", false);
      return;
    case kRegisterColumnDeposit:
      if (!r.bPayment) FormatMoney(*pDocument, r.nAmount, out, "", false);
      return;
    case kRegisterColumnBalance:
      if (bShowBalances) FormatMoney(*pDocument, r.nBalance, out, "", false);
      return;
    case kRegisterColumnNote:
      CopyStringBounded(out, texts.Get(r.nNote), kShortTextSize);
      return;
    default:
      return;
  }
}

int LRegisterModel::FindKey(int64_t key) const {
  auto found = std::lower_bound(arrByKey.begin(), arrByKey.end(), key,
                                [](const std::pair<int64_t, int>& entry, int64_t k) { return entry.first < k; });
  return found != arrByKey.end() && found->first == key ? found->second : -1;
}

void LRegisterModel::SetCleared(int64_t key, bool cleared) {
  // A transaction's rows follow one another.
  const int first = FindKey(key);
  if (first < 0) return;
  // The rows read are in arrRows in the register's order, the unread ones left out.
  const auto at =
      static_cast<size_t>(first) < nHeadRows ? static_cast<size_t>(first) : static_cast<size_t>(first) - nUnreadRows;
  for (size_t i = at; i < arrRows.size() && arrRows[i].nKey == key; ++i) arrRows[i].bCleared = cleared;
}

bool LRegisterCellSource::ListRowsInOrderOf(int column, bool ascending) {
  return column == kRegisterColumnDate && ascending;
}

const char* LRegisterCellSource::ListCellText(uint32_t addedRow, int column, size_t* length) {
  pModel->CellText(static_cast<int>(std::min<uint32_t>(addedRow, INT32_MAX)), column, szCell);
  *length = std::strlen(szCell);
  return szCell;
}

// The import review without its windows: statement rows, existing
// transactions, one-to-one matching, the balance after import and the
// all-or-nothing import.
#include "app/import/LStatementImport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/import/LOFXStatement.h"
#include "app/transactions/LCategories.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"

namespace {

// Rows named at most in the message of shortened payees.
constexpr size_t kShortenedRowsNamed = 8;
// The making of the rows and their matching tell their progress after this
// many rows (a few milliseconds of work on a busy machine).
constexpr uint32_t kCountedRows = 1 << 14;

int64_t WrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Who reads the account's transactions: the matching takes every one of the
// range and those with a bank id at any date; the list of existing
// transactions shows the uncleared ones of the range with their notes, so
// a load for both reads the notes of those alone.
enum class LLoadFor { kMatching, kMatchingAndList };

// The names a load of the account's transactions joins in, each read once
// by key while the load's statement runs: the payee's name (deleted payees
// too), the other account's name of a transfer, and the category's display
// name when the category is live (a child's with its parent's, as every
// list shows it: "Groceries" alone would name a top-level category).
class LJoinedNames {
 public:
  explicit LJoinedNames(LDataStore* store)
      : payee_(store, "SELECT PayName FROM PayAccounts WHERE ID = ?1"),
        account_(store, "SELECT AcctName FROM Accounts WHERE ID = ?1"),
        categoriesTable_(store) {}

  // The name for the key column n of the row: the empty text when no row
  // has the key (a key that is not a whole number matches none).
  const LString& Payee(LSQLQuery& row, uint64_t n) { return Name(payee_, payees_, row, n); }
  const LString& Account(LSQLQuery& row, uint64_t n) { return Name(account_, accounts_, row, n); }
  const LString& Category(LSQLQuery& row, uint64_t n) {
    static const LString kNone;
    if (row.GetType(n) != kSQLiteInteger) return kNone;
    const int64_t key = row.GetInt64(n, 0);
    auto known = categories_.find(key);
    if (known != categories_.end()) return known->second;
    char keyText[kShortTextSize], name[kShortTextSize];
    SNPrintf(keyText, sizeof keyText, "%lld", static_cast<long long>(key));
    if (!categoriesTable_.GetDisplayName(keyText, name)) name[0] = '\0';
    return categories_.emplace(key, LString(name)).first->second;
  }

 private:
  const LString& Name(LSQLStatement& lookup, std::unordered_map<int64_t, LString>& names, LSQLQuery& row, uint64_t n) {
    static const LString kNone;
    if (row.GetType(n) != kSQLiteInteger) return kNone;
    const int64_t key = row.GetInt64(n, 0);
    auto known = names.find(key);
    if (known != names.end()) return known->second;
    lookup.Reset();
    lookup.BindInt64(1, key);
    LString name;
    if (lookup.Step()) name.Assign(lookup.GetText(0));
    lookup.Reset();
    return names.emplace(key, std::move(name)).first->second;
  }

  LSQLStatement payee_, account_;
  LCategoriesTable categoriesTable_;
  std::unordered_map<int64_t, LString> payees_, accounts_, categories_;
};

// The account's live transactions for that use, by date and key; payee and
// category texts joined in.
std::vector<LAccountTransaction> LoadAccountTransactions(LDataStore* store, int account, const char* from,
                                                         const char* to, LLoadFor use) {
  const bool forList = use == LLoadFor::kMatchingAndList;
  std::vector<LAccountTransaction> rows;
  const LString sql = StringPrintf(
      "SELECT t.ID, t.Amount, t.TransactionDate, t.Cleared, t.Category, t.ReferencedAccount, "
      "t.Note, t.FITID, t.PayAccount, t.TransactionDate >= DATE('%Q') AND t.TransactionDate <= "
      "DATE('%Q'), IFNULL(CAST(t.Void AS INTEGER), 0) FROM Transactions t "
      "WHERE t.Account = %d AND t.Deleted = 0 AND ((t.TransactionDate >= DATE('%Q') AND "
      "t.TransactionDate <= DATE('%Q')) OR IFNULL(t.FITID, '') != '') ORDER BY t.TransactionDate, t.ID",
      from, to, account, from, to);
  LJoinedNames names(store);
  char text[kShortTextSize];
  for (LSQLQuery q(store, sql.c_str()); q.nColumns; q.Next()) {
    LAccountTransaction& row = rows.emplace_back();
    row.nKey = q.GetInt64(0, 0);
    row.nAmount = q.GetInt64(1, 0);
    q.GetText(2, "", text);
    row.strDate = text;
    row.bCleared = q.GetInt64(3, 0) != 0;
    const int64_t category = q.GetInt64(4, 0);
    const bool transfer = q.GetInt64(5, 0) != 0;
    q.GetString(7, "", row.strFITID);
    if (transfer) {
      CopyStringBounded(text, names.Account(q, 5).c_str(), sizeof text);
      row.strPayee = StringPrintf(row.nAmount <= 0 ? "Transfer to %s" : "Transfer from %s", text);
    } else if (q.GetInt64(8, 0) != 0) {
      row.strPayee = names.Payee(q, 8);
    }
    if (LCategoriesTable::IsNoCategoryKey(category)) {
      row.strCategory = kNotCategorizedName;
    } else {
      row.strCategory = names.Category(q, 4);
    }
    row.bInRange = q.GetInt64(9, 0) != 0;
    row.bVoid = q.GetInt64(10, 0) != 0;
    if (forList && row.bInRange && !row.bCleared && !row.bVoid) q.GetString(6, "", row.strNote);
  }
  return rows;
}

// The category key of a row's category text: "Name" or "Name | Child" (the
// child ending at a line break), else the category "Not categorized", else
// 0, the key that means not categorized.
int CategoryKeyOfText(LCategoriesTable& categories, const char* text) {
  const char* cursor = text;
  char name[kShortTextSize], child[kShortTextSize];
  TakeUntilPattern(&cursor, " | ", name);
  CopyStringBounded(child, cursor, sizeof child);
  child[std::strcspn(child, "\r\n")] = '\0';
  const int key = categories.FindId(name, child);
  return key != -1 ? key : NotCategorizedKey(categories);
}

// While a review's rows are written the connection's page cache is kept
// small, and set back afterwards: the rows the review holds are a long
// statement's memory already, and a full cache of written pages would add
// a third of them again (pages it cannot hold are written out and read
// back from the system's file cache). The book is read without its map
// meanwhile: the rows' indexes and the month balances' rebuild read pages
// all over the growing file, and through the map each of them (with its
// neighbours) would stay in the resident set, most of the book by the end.
class LImportPageCache {
 public:
  static constexpr int kImportCacheKiB = 16384;

  explicit LImportPageCache(LDataStore* store) : pStore(store), mapPause(store) {
    if (pStore->QueryInt("PRAGMA cache_size", &nBefore) && nBefore != -kImportCacheKiB)
      bSet = pStore->Exec(StringPrintf("PRAGMA cache_size = %d", -kImportCacheKiB).c_str());
  }
  ~LImportPageCache() {
    if (bSet) pStore->Exec(StringPrintf("PRAGMA cache_size = %d", nBefore).c_str());
  }
  LImportPageCache(const LImportPageCache&) = delete;
  LImportPageCache& operator=(const LImportPageCache&) = delete;

 private:
  LDataStore* pStore;  // not owned
  LFileMapPause mapPause;
  int nBefore = 0;    // the cache size to set back (PRAGMA cache_size's own unit)
  bool bSet = false;  // the size was changed
};

// The date of a row as a number in the order of its text: "YYYY-MM-DD"
// gives the eight digits' bytes, an empty date 0; nothing for another text.
std::optional<uint64_t> SortableDate(const char* date) {
  if (!date[0]) return 0;
  if (std::strlen(date) != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  uint64_t key = 0;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) key = key << 8 | static_cast<unsigned char>(date[i]);
  return key;
}

// The places of the rows by date, rows of one date from the statement's
// last line to its first. The rows' dates are made numbers once and the
// numbers sorted beside their places: a long statement's rows lie all over
// memory, and comparing their texts would reach each many times.
std::vector<uint32_t> DateOrder(const std::vector<LImportRow>& rows) {
  std::vector<uint32_t> order(rows.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::pair<uint64_t, uint32_t>> keys;
  keys.reserve(rows.size());
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const std::optional<uint64_t> key = SortableDate(rows[i].szDate);
    if (!key) {
      // A date of another shape: the texts are compared.
      std::sort(order.begin(), order.end(), [&rows](uint32_t a, uint32_t b) {
        const int dates = std::strcmp(rows[a].szDate, rows[b].szDate);
        return dates != 0 ? dates < 0 : a > b;
      });
      return order;
    }
    keys.emplace_back(*key, i);
  }
  std::sort(keys.begin(), keys.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second > b.second; });
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
  return order;
}

}  // namespace

// ---- Row texts ----

LImportText& LImportText::operator=(const LImportText& other) {
  if (this != &other) *this = other.c_str();
  return *this;
}

LImportText& LImportText::operator=(LImportText&& other) noexcept {
  if (this != &other) {
    Free();
    nText = other.nText;
    other.nText = 0;
  }
  return *this;
}

LImportText& LImportText::operator=(const char* text) {
  if (!text || !*text) {
    Free();
    return *this;
  }
  const size_t length = std::strlen(text) + 1;
  auto copy = std::make_unique<char[]>(length);  // new[] gives at least an even address
  std::memcpy(copy.get(), text, length);
  Free();
  nText = reinterpret_cast<uintptr_t>(copy.release()) | kOwned;
  return *this;
}

void LImportText::Refer(const char* pooled) {
  Free();
  nText = pooled && *pooled ? reinterpret_cast<uintptr_t>(pooled) : 0;
}

void LImportText::Share(const LImportText& other) {
  if (this == &other) return;
  if (other.nText & kOwned) {
    *this = other.c_str();
  } else {
    Free();
    nText = other.nText;
  }
}

void LImportText::Free() {
  if (nText & kOwned) delete[] reinterpret_cast<char*>(nText & ~kOwned);
  nText = 0;
}

const char* LImportTextPool::Keep(const char* text) {
  const size_t length = std::strlen(text) + 1;
  const size_t room = (length + 1) & ~size_t{1};  // the next text at an even address
  if (room > kBlockSize) {
    // A text longer than a block gets a block of its own before the last.
    auto block = std::make_unique<char[]>(room);
    std::memcpy(block.get(), text, length);
    const char* kept = block.get();
    arrBlocks.insert(arrBlocks.empty() ? arrBlocks.end() : arrBlocks.end() - 1, std::move(block));
    return kept;
  }
  if (nUsed + room > kBlockSize) {
    arrBlocks.push_back(std::make_unique<char[]>(kBlockSize));
    nUsed = 0;
  }
  char* kept = arrBlocks.back().get() + nUsed;
  std::memcpy(kept, text, length);
  nUsed += room;
  return kept;
}

const char* LImportTextPool::KeepOnce(const char* text) {
  const auto known = setOnce.find(std::string_view(text));
  if (known != setOnce.end()) return known->data();
  const char* kept = Keep(text);
  if (setOnce.size() < kOnceTexts) setOnce.emplace(kept);
  return kept;
}

void LImportTextPool::Clear() {
  setOnce.clear();
  arrBlocks.clear();
  nUsed = kBlockSize;
}

// ---- The review ----

LStatementImport::LStatementImport(LProfile* profile, const char* accountKey, const char* startDate,
                                   const char* endDate)
    : pProfile(profile), nAccount(static_cast<int>(ParseInt64(accountKey))) {
  CopyStringBounded(szAccountKey, accountKey, sizeof szAccountKey);
  CopyStringBounded(szStartDate, startDate, sizeof szStartDate);
  CopyStringBounded(szEndDate, endDate, sizeof szEndDate);
}

int LStatementImport::FillFromStatement(const char* text) { return FillRows(text, nullptr); }

int LStatementImport::FillFromStatementText(LString& text) { return FillRows(text.c_str(), &text); }

int LStatementImport::FillRows(const char* text, LString* owned) {
  arrRows.clear();
  mapOwnTexts.clear();
  texts.Clear();
  szRefusal[0] = '\0';
  arrShortenedPayees.clear();
  // The account's number picks its statement from a file of several.
  char accountNumber[kShortTextSize];
  LAccountsTable(pProfile->pStore).GetOnlineAccountNumber(szAccountKey, accountNumber);
  // The default category of every live payee, the first of each name, and
  // the display name of each category, read once.
  std::unordered_map<std::string, int64_t, LTextHash, std::equal_to<>> categoryOfPayee;
  const LString payeesSql =
      StringPrintf("SELECT PayName, Category FROM PayAccounts WHERE %s ORDER BY ID", kLiveWhenZero);
  for (LSQLQuery q(pProfile->pStore, payeesSql.c_str()); q.nColumns; q.Next()) {
    LString name;
    q.GetString(0, "", name);
    categoryOfPayee.emplace(name.c_str(), q.GetInt64(1, 0));
  }
  categoryOfPayee.erase(kUnassignedPayeeName);
  LCategoriesTable categories(pProfile->pStore);
  std::unordered_map<int64_t, const char*> displayNames;  // kept in the pool
  // Room for every line at once: the rows of a long statement are its
  // memory.
  size_t expected = 0;
  // One pass over the text (strstr would measure the rest of the text at
  // each call under some checking libraries).
  const std::string_view whole(text ? text : "");
  for (size_t at = whole.find("<STMTTRN>"); at != std::string_view::npos; at = whole.find("<STMTTRN>", at + 9))
    ++expected;
  arrRows.reserve(expected);
  // A new payee has no default category: its row shows what the import
  // stores for it.
  const char* notCategorized = texts.KeepOnce(kNotCategorizedName);
  // The lines come in the order of the text. From a text taken they come
  // once it has been parsed: the rows made of them are a step of their own,
  // told and counted, which fnProgress may stop.
  bool cutShort = false;
  bool stopMaking = false;  // fnProgress asked to stop while the rows were made
  auto take = [&](LOFXStatementLine& line) {
    if (stopMaking) return;
    if (owned && arrRows.size() % kCountedRows == 0) {
      if (arrRows.empty()) TellStep(kReviewStepPayees);
      if (fnProgress && !fnProgress(arrRows.size(), expected)) {
        stopMaking = true;
        return;
      }
    }
    LImportRow& row = arrRows.emplace_back();
    CopyStringBounded(row.szDate, line.szDate, sizeof row.szDate);
    char payee[kShortTextSize];
    CopyUTF8Bounded(payee, line.strText.c_str(), sizeof payee);
    if (line.bTextCut || line.strText.Length() >= sizeof payee) arrShortenedPayees.push_back(line.nNumber);
    // Empty texts stay unallocated, and a payee text given again is kept
    // once: a long statement's rows are its memory.
    if (payee[0]) row.strPayee.Refer(texts.KeepOnce(payee));
    row.nAmount = line.nAmount;
    if (line.szFITID[0]) row.strFITID.Refer(texts.Keep(line.szFITID));
    if (line.szCheckNum[0]) row.strNumber.Refer(texts.Keep(line.szCheckNum));
    row.nNumber = line.nNumber;
    // A row that cannot be read is shown, never imported unasked.
    if (line.szError[0]) {
      row.strError = line.szError;
      row.bChecked = false;
    }

    const auto payeeFound = categoryOfPayee.find(std::string_view(payee));
    if (payeeFound == categoryOfPayee.end()) {
      row.strCategory.Refer(notCategorized);
      return;
    }
    auto found = displayNames.find(payeeFound->second);
    if (found == displayNames.end()) {
      char key[kShortTextSize], category[kShortTextSize];
      KeyText(payeeFound->second, key);
      categories.GetDisplayName(key, category);
      // A category that is gone is stored as not categorized.
      found = displayNames.emplace(payeeFound->second, category[0] ? texts.KeepOnce(category) : notCategorized).first;
    }
    row.strCategory.Refer(found->second);
  };
  bStopped = false;
  if (owned) {
    std::function<bool(size_t)> read;
    if (fnProgress) read = [this, expected](size_t done) { return fnProgress(done, expected); };
    ReadOFXStatementLines(*pProfile, *owned, take, szReadError, accountNumber, &cutShort, read, &bStopped);
  } else {
    ReadOFXStatementLines(*pProfile, text, take, szReadError, accountNumber, &cutShort);
  }
  // Asked to stop while the rows were made or sorted: no rows.
  auto stop = [this] {
    arrRows.clear();
    arrShortenedPayees.clear();
    texts.Clear();
    bStopped = true;
    return 0;
  };
  const bool counted = owned && fnProgress;  // the rows made and moved are counted
  const size_t total = arrRows.size();
  if (stopMaking || (counted && !bStopped && !fnProgress(total, expected))) return stop();
  if (cutShort) CopyStringBounded(szRefusal, szReadError, sizeof szRefusal);
  if (bStopped) return 0;
  TellStep(kReviewStepSorting);
  // Each row is then moved once to its place, the rows moved counted.
  std::vector<uint32_t> order = DateOrder(arrRows);
  if (counted && !fnProgress(0, total)) return stop();
  size_t moved = 0;
  auto goOn = [&] { return !counted || ++moved % kCountedRows != 0 || fnProgress(moved, total); };
  for (size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    // The cycle through start: each place takes the row the order names.
    LImportRow held = std::move(arrRows[start]);
    size_t at = start;
    for (size_t from = order[at]; from != start; at = from, from = order[at]) {
      arrRows[at] = std::move(arrRows[from]);
      order[at] = static_cast<uint32_t>(at);
      if (!goOn()) return stop();
    }
    arrRows[at] = std::move(held);
    order[at] = static_cast<uint32_t>(at);
    if (!goOn()) return stop();
  }
  if (counted && !fnProgress(total, total)) return stop();
  return static_cast<int>(arrRows.size());
}

void LStatementImport::FillExisting() {
  arrExisting.clear();
  // One read serves the list and, while the book stays as it is, the
  // matching after it.
  stampOfMatchable.reset();
  const LDataChangeStamp stamp = pProfile->pStore->ChangeStamp();
  const uint64_t failuresBefore = pProfile->pStore->nReadFailures;
  arrMatchable =
      LoadAccountTransactions(pProfile->pStore, nAccount, szStartDate, szEndDate, LLoadFor::kMatchingAndList);
  if (pProfile->pStore->nReadFailures == failuresBefore) stampOfMatchable = stamp;
  for (LAccountTransaction& t : arrMatchable) {
    if (t.bCleared || t.bVoid || !t.bInRange) continue;
    LExistingTransaction& row = arrExisting.emplace_back();
    row.nKey = t.nKey;
    CopyStringBounded(row.szDate, t.strDate.c_str(), sizeof row.szDate);
    row.strPayee = t.strPayee;
    row.strDescription = std::move(t.strNote);
    row.strDescription.ReplaceAll("\n", "");
    row.strDescription.ReplaceAll("\r", " ");
    row.nAmount = t.nAmount;
  }
}

void LStatementImport::ShowOwnTexts(size_t row) {
  const auto own = mapOwnTexts.find(row);
  if (own == mapOwnTexts.end() || row >= arrRows.size()) return;
  arrRows[row].strPayee = std::move(own->second.first);
  arrRows[row].strCategory = std::move(own->second.second);
  mapOwnTexts.erase(own);
}

void LStatementImport::ForgetPairs() {
  for (size_t i = 0; i < arrRows.size(); ++i) {
    LImportRow& row = arrRows[i];
    if (row.nMatchedKey == 0) continue;
    ShowOwnTexts(i);
    row.bChecked = true;
    row.nMatchedKey = 0;
  }
}

void LStatementImport::MatchExisting() {
  bStopped = false;
  ForgetPairs();
  // The rows looked at are told every kCountedRows rows, and at the
  // end of each pass over them; asked to stop, the matching leaves every
  // row unpaired.
  const size_t total = arrRows.size();
  auto goOn = [this, total](size_t done) {
    if (!fnProgress || fnProgress(done, total)) return true;
    ForgetPairs();
    bStopped = true;
    return false;
  };
  // The transactions the list read, unless the book changed since.
  if (stampOfMatchable != pProfile->pStore->ChangeStamp()) {
    stampOfMatchable.reset();
    arrMatchable = LoadAccountTransactions(pProfile->pStore, nAccount, szStartDate, szEndDate, LLoadFor::kMatching);
  }
  const std::vector<LAccountTransaction>* source = &arrMatchable;
  std::vector<LAccountTransaction> shownAmounts;  // a copy with the amounts as the review shows them
  if (!mapShownAmounts.empty()) {
    shownAmounts = arrMatchable;
    for (LAccountTransaction& t : shownAmounts) {
      const auto shown = mapShownAmounts.find(t.nKey);
      if (shown != mapShownAmounts.end()) t.nAmount = shown->second;
    }
    source = &shownAmounts;
  }
  const std::vector<LAccountTransaction>& existing = *source;

  auto pair = [this](LImportRow& row, const LAccountTransaction& t) {
    row.nMatchedKey = t.nKey;
    row.bChecked = false;
    mapOwnTexts.try_emplace(static_cast<size_t>(&row - arrRows.data()), std::move(row.strPayee),
                            std::move(row.strCategory));
    row.strPayee.Refer(texts.KeepOnce(t.strPayee.c_str()));
    row.strCategory.Refer(texts.KeepOnce(t.strCategory.c_str()));
  };

  // The bank's ids first: a transaction imported before carries the id of
  // its statement line. An id trusted alone is one that occurs once among
  // the rows and once among the transactions; a repeated one (a bank's
  // placeholder) pairs only a row and a transaction of equal date and
  // amount. Either way a row and a transaction pair at most once. The rows
  // are looked up through their places sorted by what pairs them (a long
  // statement costs four bytes a row here); each run of equal rows is taken
  // in the rows' order, its count of rows taken kept at its start.
  auto byDateAmount = [this](uint32_t a, const char* date, int64_t amount) {
    const int dates = std::strcmp(arrRows[a].szDate, date);
    return dates != 0 ? dates < 0 : arrRows[a].nAmount < amount;
  };
  // The transactions' ids, each with the number of transactions that
  // carry it (the texts are those of existing, which outlives the map).
  std::unordered_map<std::string_view, int> transactionsOfFITID;
  for (const LAccountTransaction& t : existing)
    if (!t.strFITID.IsEmpty()) ++transactionsOfFITID[t.strFITID.c_str()];
  // Only a row whose id some transaction carries can pair by its id: one
  // pass over the rows, counted, finds them, and only they are sorted.
  std::vector<uint32_t> withId;
  if (!goOn(0)) return;
  if (!transactionsOfFITID.empty()) {
    for (uint32_t i = 0; i < total; ++i) {
      if (i % kCountedRows == 0 && i != 0 && !goOn(i)) return;
      const char* id = arrRows[i].strFITID.c_str();
      if (*id && transactionsOfFITID.count(id)) withId.push_back(i);
    }
  }
  if (!goOn(total)) return;
  std::sort(withId.begin(), withId.end(), [&](uint32_t a, uint32_t b) {
    const int ids = std::strcmp(arrRows[a].strFITID.c_str(), arrRows[b].strFITID.c_str());
    if (ids != 0) return ids < 0;
    if (byDateAmount(a, arrRows[b].szDate, arrRows[b].nAmount)) return true;
    if (byDateAmount(b, arrRows[a].szDate, arrRows[a].nAmount)) return false;
    return a < b;
  });
  std::vector<uint32_t> taken(withId.size(), 0);
  std::vector<bool> paired(existing.size(), false);
  for (size_t k = 0; k < existing.size(); ++k) {
    const LAccountTransaction& t = existing[k];
    if (t.strFITID.IsEmpty()) continue;
    const char* id = t.strFITID.c_str();
    const auto first = std::lower_bound(withId.begin(), withId.end(), id, [this](uint32_t a, const char* b) {
      return std::strcmp(arrRows[a].strFITID.c_str(), b) < 0;
    });
    const auto last = std::upper_bound(first, withId.end(), id, [this](const char* a, uint32_t b) {
      return std::strcmp(a, arrRows[b].strFITID.c_str()) < 0;
    });
    if (first == last) continue;
    size_t i;
    if (last - first == 1 && transactionsOfFITID[id] == 1) {
      // A unique id, reused by the bank for another transaction when the
      // amounts differ or the date lies outside the range.
      i = *first;
      const LImportRow& row = arrRows[i];
      if (!row.strError.IsEmpty() || row.nAmount != t.nAmount ||
          (!t.bInRange && std::strcmp(row.szDate, t.strDate.c_str()) != 0))
        continue;
    } else {
      const char* date = t.strDate.c_str();
      const auto run =
          std::lower_bound(first, last, 0u, [&](uint32_t a, uint32_t) { return byDateAmount(a, date, t.nAmount); });
      const size_t start = static_cast<size_t>(run - withId.begin());
      const size_t next = start + taken[start];
      if (withId.begin() + static_cast<ptrdiff_t>(next) >= last) continue;
      const uint32_t candidate = withId[next];
      if (std::strcmp(arrRows[candidate].szDate, date) != 0 || arrRows[candidate].nAmount != t.nAmount ||
          !arrRows[candidate].strError.IsEmpty())
        continue;
      ++taken[start];
      i = candidate;
    }
    if (arrRows[i].nMatchedKey != 0) continue;
    pair(arrRows[i], t);
    paired[k] = true;
  }

  TellStep(kReviewStepMatchingDates);
  // Then equal date and amount: each transaction takes the first row of its
  // date and amount that no other transaction took. Rows and transactions
  // that both carry bank ids, different ones, are different transactions:
  // a transaction with an id takes the first row without one. The rows of
  // one date and amount are sorted those without an id first.
  auto hasId = [this](uint32_t a) { return !arrRows[a].strFITID.IsEmpty(); };
  // Sorted by numbers made once of each row's date and amount, as the rows
  // are sorted by date when read; by their texts when a date has another
  // shape. One pass over the rows, counted, finds them and makes the
  // numbers.
  struct OpenKey {
    uint64_t date;
    int64_t amount;
    bool withId;
    uint32_t row;
  };
  std::vector<uint32_t> open;
  std::vector<OpenKey> keys;
  keys.reserve(total);
  bool keyed = true;  // every open row's date gave a number
  if (!goOn(0)) return;
  for (uint32_t i = 0; i < total; ++i) {
    if (i % kCountedRows == 0 && i != 0 && !goOn(i)) return;
    if (arrRows[i].nMatchedKey != 0 || !arrRows[i].strError.IsEmpty()) continue;
    open.push_back(i);
    if (!keyed) continue;
    const std::optional<uint64_t> date = SortableDate(arrRows[i].szDate);
    if (date) {
      keys.push_back({*date, arrRows[i].nAmount, hasId(i), i});
    } else {
      keyed = false;
      std::vector<OpenKey>().swap(keys);
    }
  }
  if (!goOn(total)) return;
  if (keyed) {
    std::sort(keys.begin(), keys.end(), [](const OpenKey& a, const OpenKey& b) {
      return std::tie(a.date, a.amount, a.withId, a.row) < std::tie(b.date, b.amount, b.withId, b.row);
    });
    for (size_t k = 0; k < keys.size(); ++k) open[k] = keys[k].row;
  } else {
    std::sort(open.begin(), open.end(), [&](uint32_t a, uint32_t b) {
      if (byDateAmount(a, arrRows[b].szDate, arrRows[b].nAmount)) return true;
      if (byDateAmount(b, arrRows[a].szDate, arrRows[a].nAmount)) return false;
      return hasId(a) != hasId(b) ? hasId(b) : a < b;
    });
  }
  std::vector<OpenKey>().swap(keys);
  // Rows taken from the start of each run: those without an id, those with.
  std::vector<uint32_t> takenWithout(open.size(), 0), takenWith(open.size(), 0);
  for (size_t k = 0; k < existing.size(); ++k) {
    const LAccountTransaction& t = existing[k];
    if (paired[k] || !t.bInRange) continue;
    const char* date = t.strDate.c_str();
    const auto first = std::lower_bound(open.begin(), open.end(), 0u,
                                        [&](uint32_t a, uint32_t) { return byDateAmount(a, date, t.nAmount); });
    const auto last = std::upper_bound(first, open.end(), 0u, [&](uint32_t, uint32_t a) {
      const int dates = std::strcmp(date, arrRows[a].szDate);
      return dates != 0 ? dates < 0 : t.nAmount < arrRows[a].nAmount;
    });
    if (first == last) continue;
    const auto split = std::partition_point(first, last, [&](uint32_t a) { return !hasId(a); });
    const size_t start = static_cast<size_t>(first - open.begin());
    const size_t withoutCount = static_cast<size_t>(split - first);
    const size_t withCount = static_cast<size_t>(last - split);
    const size_t without = takenWithout[start] < withoutCount ? first[takenWithout[start]] : SIZE_MAX;
    const size_t with = takenWith[start] < withCount ? split[takenWith[start]] : SIZE_MAX;
    const bool fromWithout = !t.strFITID.IsEmpty() || without < with;
    const size_t row = fromWithout ? without : with;
    if (row == SIZE_MAX) continue;
    ++(fromWithout ? takenWithout : takenWith)[start];
    pair(arrRows[row], t);
  }
}

int64_t LStatementImport::GetBalanceAfterImport() {
  // The balance the side panel shows: the stored current balance may be
  // stale.
  LAccountBalances balances(pProfile->pStore);
  int64_t balance = balances.LatestBalance(szAccountKey);
  const bool asset = balances.IsAsset(szAccountKey);
  for (const LImportRow& row : arrRows) {
    if (!row.bChecked || !row.strError.IsEmpty()) continue;
    balance = WrappingAdd(balance, asset ? row.nAmount : -row.nAmount);
  }
  return balance;
}

void LStatementImport::DescribeRow(const LImportRow& row, char out[kShortTextSize]) {
  if (row.szDate[0] && !row.strPayee.IsEmpty()) {
    SNPrintf(out, kShortTextSize, "%s %s", row.szDate, row.strPayee.c_str());
  } else if (row.szDate[0] || !row.strPayee.IsEmpty()) {
    SNPrintf(out, kShortTextSize, "%s", row.szDate[0] ? row.szDate : row.strPayee.c_str());
  } else {
    SNPrintf(out, kShortTextSize, "Transaction %d of the statement", row.nNumber);
  }
}

LString LStatementImport::DescribeShortenedPayees() const {
  LString text;
  const size_t shortened = arrShortenedPayees.size();
  if (shortened == 0) return text;
  // The rows by their place in the statement.
  std::unordered_map<int, const LImportRow*> rowOfNumber;
  for (const LImportRow& row : arrRows) rowOfNumber.emplace(row.nNumber, &row);
  if (shortened == 1) {
    text = StringPrintf(
        "The payee of one row is longer than the %d characters a payee's name may hold; it is "
        "shortened to fit:",
        kPayeeNameLength);
  } else {
    text = StringPrintf(
        "The payees of %zu rows are longer than the %d characters a payee's name may hold; they are "
        "shortened to fit:",
        shortened, kPayeeNameLength);
  }
  for (size_t i = 0; i < shortened && i < kShortenedRowsNamed; ++i) {
    const int number = arrShortenedPayees[i];
    const auto found = rowOfNumber.find(number);
    if (found != rowOfNumber.end() && found->second->szDate[0])
      AppendFormat(text, "\n%s, transaction %d of the statement.", found->second->szDate, number);
    else
      AppendFormat(text, "\nTransaction %d of the statement.", number);
  }
  if (shortened > kShortenedRowsNamed) AppendFormat(text, "\n... and %zu more.", shortened - kShortenedRowsNamed);
  return text;
}

bool LStatementImport::ImportCheckedRows(char error[kShortTextSize]) {
  error[0] = '\0';
  bStopped = false;
  // The import changes the book, so the transactions read for the matching
  // are read again if it is run once more; their memory is given back now,
  // before the writes take theirs.
  std::vector<LAccountTransaction>().swap(arrMatchable);
  stampOfMatchable.reset();
  nImported = nAlreadyThere = 0;
  szFirstImported[0] = szLastImported[0] = '\0';
  if (szRefusal[0]) {
    CopyStringBounded(error, szRefusal, kShortTextSize);
    return false;
  }
  LDataStore* store = pProfile->pStore;
  // Every checked row is checked before anything is written; a refused row
  // is named as the list shows it.
  char named[kShortTextSize];
  for (const LImportRow& row : arrRows) {
    if (!row.bChecked) continue;
    DescribeRow(row, named);
    if (!row.strError.IsEmpty()) {
      SNPrintf(error, kShortTextSize, "The row %s: %s. Uncheck it to import the others.", named, row.strError.c_str());
      return false;
    }
    if (row.nAmount >= kMoneyLimit || row.nAmount <= -kMoneyLimit) {
      char limit[kShortTextSize];
      FormatMoney(*pProfile, kMoneyLimit, limit, "", false);
      SNPrintf(error, kShortTextSize, "The row %s: the amount must be less than %s.", named, limit);
      return false;
    }
    if (!row.szDate[0] || !IsValidDateString(row.szDate)) {
      SNPrintf(error, kShortTextSize, "The row %s has no valid date.", named);
      return false;
    }
  }

  const LImportPageCache pageCache(store);
  const uint64_t diskFull = store->nDiskFullFailures;
  LSQLWriteTransaction transaction(store);
  auto fail = [error](const char* message) {
    CopyStringBounded(error, message, kShortTextSize);
    return false;
  };
  // A write that failed, with its reason when the disk is full.
  auto failWrite = [&fail, store, diskFull] { return fail(DataFileWriteFailure(store, diskFull)); };
  // Asked to stop: the transaction goes back, nothing is written.
  auto goOn = [this](size_t done) {
    if (!fnProgress || fnProgress(done, arrRows.size())) return true;
    bStopped = true;
    return false;
  };
  if (!transaction.IsActive()) return failWrite();
  // Every statement below is prepared once for all the rows; payees and
  // categories are looked up once per name.
  LTransactionsTable transactions(store);
  LCategoriesTable categories(store);
  LTransactionBatch batch(store);
  LSQLStatement clear(store,
                      "UPDATE Transactions SET Cleared = 1, FITID = CASE WHEN IFNULL(FITID, '') = '' "
                      "AND ?2 != '' THEN ?2 ELSE FITID END WHERE ID = ?1 AND "
                      "IFNULL(CAST(Deleted AS INTEGER), 0) = 0");
  std::unordered_map<std::string, int, LTextHash, std::equal_to<>> categoryOfText;
  char key[kShortTextSize], payee[kShortTextSize], category[kShortTextSize];
  size_t done = 0;
  int imported = 0, alreadyThere = 0;
  const LImportRow* earliest = nullptr;  // the earliest and latest row written
  const LImportRow* latest = nullptr;
  {
    // A paired row: the transaction it stands for is now cleared, and
    // carries the bank's id for the next import. The transactions are
    // written in the order of their keys, which is nearly the order the
    // table stores them in: each page is read and written once, not once
    // for each of its rows the statement's dates reach in turn. Rows paired
    // with the same transaction keep their order.
    std::vector<const LImportRow*> paired;
    for (const LImportRow& row : arrRows)
      if (!row.bChecked && row.nMatchedKey != 0) paired.push_back(&row);
    std::stable_sort(paired.begin(), paired.end(),
                     [](const LImportRow* a, const LImportRow* b) { return a->nMatchedKey < b->nMatchedKey; });
    for (const LImportRow* row : paired) {
      if (!goOn(done++)) return fail("The import was cancelled.");
      ++alreadyThere;
      clear.Reset();
      clear.BindInt64(1, row->nMatchedKey);
      clear.BindStaticText(2, row->strFITID.c_str(), std::strlen(row->strFITID.c_str()));
      if (!clear.Run()) return failWrite();
    }
  }
  for (const LImportRow& row : arrRows) {
    if (!row.bChecked && row.nMatchedKey != 0) continue;  // written above
    if (!goOn(done++)) return fail("The import was cancelled.");
    if (!row.bChecked) continue;
    CopyUTF8Bounded(payee, row.strPayee.c_str(), sizeof payee);
    CopyStringBounded(category, row.strCategory.c_str(), sizeof category);
    auto known = categoryOfText.find(std::string_view(category));
    if (known == categoryOfText.end())
      known = categoryOfText.emplace(category, CategoryKeyOfText(categories, category)).first;
    const int categoryKey = known->second;
    LBatchTransaction line;
    // A row without a payee text gets no payee (never one with an empty name).
    if (payee[0] && !batch.FindOrAddPayee(payee, &line.nPayee)) return failWrite();
    line.nAccount = nAccount;
    line.nAmount = row.nAmount;
    line.szDescription = payee;
    line.nCategory = categoryKey;
    line.szDate = row.szDate;
    line.nTaxDeductible = kTaxUseCategory;
    line.bCleared = true;
    line.nType = row.nAmount < 0 ? kTransactionPurchase : kTransactionDeposit;
    line.szFITID = row.strFITID.c_str();
    line.szNumber = row.strNumber.c_str();
    if (!batch.Insert(key, line)) return failWrite();
    ++imported;
    if (!earliest || std::strcmp(row.szDate, earliest->szDate) < 0) earliest = &row;
    if (!latest || std::strcmp(row.szDate, latest->szDate) > 0) latest = &row;
    // The payee proposes this category next time.
    if (line.nPayee != 0 && std::strcmp(payee, kUnassignedPayeeName) != 0)
      batch.SetPayeeCategory(line.nPayee, categoryKey);
  }
  if (!goOn(arrRows.size())) return fail("The import was cancelled.");
  TellStep(kImportStepWriting);
  if (!batch.Finish()) return failWrite();
  TellStep(kImportStepBalances);
  char first[kShortTextSize];
  if (transactions.GetFirstTransactionDate(nAccount, first)) {
    LMonthlyBalancesTable months(store);
    if (!months.Rebuild(nAccount, first)) return failWrite();
  }
  if (!transaction.Commit()) return failWrite();
  nImported = imported;
  nAlreadyThere = alreadyThere;
  if (earliest) CopyStringBounded(szFirstImported, earliest->szDate, sizeof szFirstImported);
  if (latest) CopyStringBounded(szLastImported, latest->szDate, sizeof szLastImported);
  return true;
}

void GetStatementImportRange(LDataStore* store, const char* accountKey, char start[kShortTextSize],
                             char end[kShortTextSize]) {
  FormatDate(time(nullptr), end);
  LTransactionsTable transactions(store);
  if (!transactions.GetFirstTransactionDate(static_cast<int>(ParseInt64(accountKey)), start))
    CopyStringBounded(start, end, kShortTextSize);
}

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

bool ImportStatementReview(LStatementImport& review, char error[kShortTextSize]) {
  LDataStore* store = review.pProfile->pStore;
  const uint64_t diskFull = store->nDiskFullFailures;
  auto failWrite = [error, store, diskFull] {
    CopyStringBounded(error, DataFileWriteFailure(store, diskFull), kShortTextSize);
    return false;
  };
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return failWrite();
  if (!review.ImportCheckedRows(error)) return false;
  if (!FinishStatementImport(store, review.szAccountKey)) return failWrite();
  review.TellStep(kImportStepSaving);
  constexpr std::chrono::milliseconds kSavingCheckInterval(10);
  if (!(review.fnWhileSaving ? transaction.CommitWhileWaiting(review.fnWhileSaving, kSavingCheckInterval)
                             : transaction.Commit()))
    return failWrite();
  return true;
}

bool ReadStatementFile(const char* path, LString& out) {
  out.Clear();
  if (!ReadWholeFile(path, out)) {
    out.Clear();
    return false;
  }
  PrepareStatementTextInPlace(out);
  return true;
}

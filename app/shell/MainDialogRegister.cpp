// The main window's transaction lists (MainDialog.h): the register of a
// bank, cash or card account with its running balance, split lines,
// transfers and voids, the investment list with its running cash balance,
// and the tests on the selected register rows that the commands use.
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/shell/MainDialog.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// Columns of "SELECT * FROM Transactions".
constexpr uint64_t kTxID = 0;
constexpr uint64_t kTxAmount = 2;
constexpr uint64_t kTxPayAccount = 3;
constexpr uint64_t kTxReferencedAccount = 4;
constexpr uint64_t kTxNote = 7;
constexpr uint64_t kTxCategory = 8;
constexpr uint64_t kTxDate = 9;
constexpr uint64_t kTxNumber = 10;
constexpr uint64_t kTxCleared = 13;
constexpr uint64_t kTxVoid = 15;
constexpr uint64_t kTxType = 16;
constexpr uint64_t kTxReconciled = 17;
constexpr uint64_t kTxSplit = 18;
// Columns of "SELECT * FROM Investments".
constexpr uint64_t kInvID = 0;
constexpr uint64_t kInvNote = 3;
constexpr uint64_t kInvDate = 4;
constexpr uint64_t kInvCleared = 5;
constexpr uint64_t kInvType = 6;
constexpr uint64_t kInvSecurity = 7;
constexpr uint64_t kInvShares = 8;
constexpr uint64_t kInvPrice = 9;
constexpr uint64_t kInvTotalCost = 11;

// Register columns (the check-box column not counted).
constexpr int kColKey = 0;
constexpr int kColReconciled = 1;
constexpr int kColDate = 2;
constexpr int kColPayee = 4;
constexpr int kColNote = 9;
// The investment list's date column.
constexpr int kInvColDate = 1;

constexpr int kInvestmentAccountType = 4;
constexpr int kEmptyListImage = 349;
// A register of more rows shows its last rows at once when an account is
// chosen; the whole register follows on the next turn of the event loop.
constexpr int kFirstRegisterRows = 200;

constexpr const char* kVoidPayee = "VOID*VOID*VOID";
constexpr const char* kBalanceAdjustingEntry = "Balance Adjusting Entry";

const char* const kInvestmentActions[] = {"Buy", "Sell", "Dividend", "Income", "Misc Expense", "Deposit",
                                          "Withdraw"};

// The names one fill looks up, each read once: payees and accounts by key
// (deleted ones included) and categories by their display name. The two
// lookups by key are prepared once per fill.
struct LFillNames {
  explicit LFillNames(LDataStore* store)
      : categories(store),
        payeeName(store, "SELECT PayName FROM PayAccounts WHERE ID = ?1"),
        accountName(store, "SELECT AcctName FROM Accounts WHERE ID = ?1") {}

  const std::string& Payee(int64_t key) { return Lookup(payees, payeeName, key); }
  const std::string& Account(int64_t key) { return Lookup(accounts, accountName, key); }
  static const std::string& Lookup(std::unordered_map<int64_t, std::string>& names, LSQLStatement& statement,
                                   int64_t key) {
    auto found = names.find(key);
    if (found != names.end()) return found->second;
    char keyText[kShortTextSize];
    SNPrintf(keyText, sizeof keyText, "%lld", static_cast<long long>(key));
    statement.Reset();
    statement.BindText(1, keyText);
    std::string name = statement.Step() ? statement.GetText(0) : "";
    statement.Reset();
    return names[key] = std::move(name);
  }

  LCategoryNameCache categories;
  LSQLStatement payeeName;    // PayName by key
  LSQLStatement accountName;  // AcctName by key
  std::unordered_map<int64_t, std::string> payees;
  std::unordered_map<int64_t, std::string> accounts;
};

// The note as one line: line feeds removed, carriage returns as blanks.
void CleanNote(const char* note, char out[kShortTextSize]) {
  size_t n = 0;
  for (const char* p = note; *p && n + 1 < kShortTextSize; ++p) {
    if (*p == '\n') continue;
    out[n++] = *p == '\r' ? ' ' : *p;
  }
  out[n] = '\0';
}

// The payee column of a transaction row.
void RegisterPayeeText(LFillNames& names, LSQLQuery& row, int64_t amount, char out[kShortTextSize]) {
  out[0] = '\0';
  if (row.GetInt64(kTxVoid, 0) != 0) {
    CopyStringBounded(out, kVoidPayee, kShortTextSize);
    return;
  }
  const int64_t transfer = row.GetInt64(kTxReferencedAccount, 0);
  const int64_t payee = row.GetInt64(kTxPayAccount, 0);
  if (transfer != 0) {
    SNPrintf(out, kShortTextSize, amount <= 0 ? "Transfer to %s" : "Transfer from %s",
             names.Account(transfer).c_str());
  } else if (payee != 0) {
    CopyStringBounded(out, names.Payee(payee).c_str(), kShortTextSize);
  }
  if (std::strcmp(out, kBalanceAdjustingEntry) == 0) out[0] = '\0';
}

// The payment and deposit texts of an amount w of a row: transfers by the
// sign, other rows by their transaction type (missing: -1).
void SplitAmount(const LProfile& profile, bool transfer, int type, int64_t w, char payment[kShortTextSize],
                 char deposit[kShortTextSize]) {
  payment[0] = deposit[0] = '\0';
  const bool out = transfer ? w <= 0 : type != 0;
  if (out)
    FormatMoney(profile, NegateAmount(w), payment, "", false);
  else
    FormatMoney(profile, w, deposit, "", false);
}

void PeriodTexts(MainDialog* window, char from[kShortTextSize], char to[kShortTextSize]) {
  window->ApplyPeriod();
  FormatDate(window->GetDateTime(kIdStartDate), from);
  FormatDate(window->GetDateTime(kIdEndDate), to);
}

// Whether a selected register row's cell equals the text.
bool SelectionHasCell(MainDialog* window, int column, const char* text) {
  for (LVSelectedRowsIterator rows(window, kIdRegister); rows.IsValid(); rows.Next()) {
    char cell[kShortTextSize];
    if (window->GetListItemText(kIdRegister, rows.GetRow(), column, cell) && std::strcmp(cell, text) == 0)
      return true;
  }
  return false;
}

}  // namespace

// ---- Category names of one fill ----

void GetCachedCategoryName(LCategoryNameCache& cache, int key, char out[kShortTextSize]) {
  auto found = cache.names.find(key);
  if (found == cache.names.end()) {
    char keyText[kShortTextSize], name[kShortTextSize] = "";
    SNPrintf(keyText, sizeof keyText, "%d", key);
    cache.table.GetDisplayName(keyText, name);
    found = cache.names.emplace(key, name).first;
  }
  CopyStringBounded(out, found->second.c_str(), kShortTextSize);
}

// ---- Filling ----

void MainDialog::RefreshTransactionList() { ShowTransactionList(false); }

void MainDialog::ShowTransactionList(bool lastRowsFirst) {
  // A fill still to come is replaced by this one.
  bRegisterRowsPending = false;
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", nAccountID);
  LAccountsTable accounts(profile.pStore);
  LTransaction account;
  const int type = accounts.GetLiveRecord(account, key) ? account.GetInt("AcctType", 0) : 0;
  const bool investments = type == kInvestmentAccountType;
  nListID = investments ? kIdInvestmentList : kIdRegister;
  // The window is laid out again only when the other list comes to show: a
  // layout moves every control and so repaints the whole window.
  if (nListID != nShownListID) {
    ShowControl(kIdInvestmentList, investments);
    ShowControl(kIdRegister, !investments);
    Relayout();
    nShownListID = nListID;
  }
  if (investments) {
    FillInvestmentList();
    return;
  }
  char from[kShortTextSize], to[kShortTextSize];
  PeriodTexts(this, from, to);
  if (!lastRowsFirst || !FillRegisterLastRows(from, to)) FillRegisterRows(from, to);
}

bool MainDialog::FillRegisterLastRows(const char* from, const char* to) {
  if (nAccountID <= 0) return false;
  // The date of the row kFirstRegisterRows from the end; none when the
  // period holds fewer rows. The index on (Account, Deleted, date) answers
  // it without reading the rows.
  LSQLStatement tail(profile.pStore,
                     "SELECT TransactionDate FROM Transactions WHERE Account = ?1 AND Deleted = 0 AND "
                     "TransactionDate >= DATE(?2) AND TransactionDate <= DATE(?3) "
                     "ORDER BY TransactionDate DESC LIMIT 1 OFFSET ?4");
  tail.BindInt64(1, nAccountID);
  tail.BindText(2, from);
  tail.BindText(3, to);
  tail.BindInt64(4, kFirstRegisterRows - 1);
  if (!tail.Step()) return false;
  char tailFrom[kShortTextSize];
  CopyStringBounded(tailFrom, tail.GetText(0), sizeof tailFrom);
  // Rows on the period's first day are all read by the whole fill anyway.
  if (std::strncmp(tailFrom, from, 10) <= 0) return false;
  FillRegisterRows(tailFrom, to);
  bRegisterRowsPending = true;
  SetTimer(kTimerRegisterRows, 0);
  return true;
}

void MainDialog::CompleteRegisterFill() {
  if (!bRegisterRowsPending) return;
  bRegisterRowsPending = false;
  // A row the user chose among the last ones stays chosen.
  char key[kShortTextSize] = "";
  const int selected = GetListSelectedRow(kIdRegister);
  if (selected >= 0) GetListItemText(kIdRegister, selected, kColKey, key);
  FillRegister();
  const int again = key[0] ? FindListRow(kIdRegister, kColKey, key, 0) : -1;
  if (again >= 0) {
    SelectListRow(kIdRegister, again);
    EnsureListRowVisible(kIdRegister, again);
  }
}

void MainDialog::FillRegister() {
  bRegisterRowsPending = false;
  char from[kShortTextSize], to[kShortTextSize];
  PeriodTexts(this, from, to);
  FillRegisterRows(from, to);
}

void MainDialog::FillRegisterRows(const char* from, const char* to) {
  char accountKey[kShortTextSize];
  SNPrintf(accountKey, sizeof accountKey, "%d", nAccountID);
  LAccountsTable accounts(profile.pStore);
  const bool asset = accounts.IsAssetAccount(accountKey);
  LFillNames names(profile.pStore);
  LTransactionsTable transactions(profile.pStore);

  DeleteAllListRows(kIdRegister);
  LAmountListViewSorter::Attach(this, kIdRegister);
  // The register has no money columns for the sorter: its columns 4 to 7
  // are not the investment list's, whose fill registered them.
  lstAmountColumns.RemoveAll();
  SetDateColumn(kColDate);
  int64_t balance = 0;
  bool first = true;
  int last = -1;
  // A missing account reads an empty cursor.
  LTransactionRangeCursor rows(profile.pStore, nAccountID > 0 ? nAccountID : -1, from, to, true);
  for (; rows.bHasRow; rows.Next()) {
    LSQLQuery& row = rows.query;
    char key[kShortTextSize], date[kShortTextSize], number[kShortTextSize], note[kShortTextSize],
        text[kShortTextSize];
    row.GetText(kTxID, "", key);
    // The date as the date pickers show it.
    row.GetText(kTxDate, "", text);
    FormatLocaleDate(text, date);
    row.GetText(kTxNumber, "", number);
    row.GetText(kTxNote, "", text);
    CleanNote(text, note);
    const int64_t amount = row.GetInt64(kTxAmount, 0);
    const bool isVoid = row.GetInt64(kTxVoid, 0) != 0;
    const bool transfer = row.GetInt64(kTxReferencedAccount, 0) != 0;
    const int type = static_cast<int>(row.GetInt64(kTxType, -1));
    const bool cleared = row.GetInt64(kTxCleared, 0) != 0;
    const char* reconciled = row.GetInt64(kTxReconciled, 0) != 0 ? "R" : "";
    char payee[kShortTextSize];
    RegisterPayeeText(names, row, amount, payee);
    const bool split = row.GetInt64(kTxSplit, 0) != 0;
    char payment[kShortTextSize], deposit[kShortTextSize], balanceText[kShortTextSize], category[kShortTextSize];

    if (bShowSplits && split) {
      for (LSplitLineCursor lines(&profile, static_cast<int>(ParseInt64(key))); lines.bHasRow; lines.Next()) {
        char lineKey[kShortTextSize], lineCategory[kShortTextSize], lineNote[kShortTextSize] = "";
        lines.query.GetText(0, "", lineKey);
        const int64_t w = lines.query.GetInt64(1, 0);
        GetCachedCategoryName(names.categories, static_cast<int>(lines.query.GetInt64(2, 0)), lineCategory);
        SNPrintf(category, sizeof category, "-split-  %s", lineCategory);
        LSplitTransactionsTable splitTable(profile.pStore);
        LTransaction line;
        if (splitTable.GetLiveRecord(line, lineKey)) {
          line.GetString("Note", "", text);
          CleanNote(text, lineNote);
        }
        SplitAmount(profile, transfer, type, w, payment, deposit);
        if (first) {
          balance = transactions.GetBalanceAtTransaction(key, false);
          if (!isVoid) balance = AddAmounts(balance, NegateAmount(asset ? amount : NegateAmount(amount)));
          first = false;
        }
        if (!isVoid) balance = AddAmounts(balance, asset ? w : NegateAmount(w));
        FormatMoney(profile, balance, balanceText, "", false);
        last = AddListRow(kIdRegister, key, reconciled, date, number, payee, category, payment, deposit,
                          balanceText, lineNote, nullptr);
        if (cleared) SetListRowChecked(kIdRegister, last, true);  // new rows start unchecked
      }
      continue;
    }
    if (split)
      CopyStringBounded(category, "-split-", kShortTextSize);
    else
      GetCachedCategoryName(names.categories, static_cast<int>(row.GetInt64(kTxCategory, 0)), category);
    SplitAmount(profile, transfer, type, amount, payment, deposit);
    if (first) {
      balance = transactions.GetBalanceAtTransaction(key, false);
      first = false;
    } else if (!isVoid) {
      balance = AddAmounts(balance, asset ? amount : NegateAmount(amount));
    }
    FormatMoney(profile, balance, balanceText, "", false);
    last = AddListRow(kIdRegister, key, reconciled, date, number, payee, category, payment, deposit, balanceText,
                      note, nullptr);
    if (cleared) SetListRowChecked(kIdRegister, last, true);  // new rows start unchecked
  }
  SortByColumnAscending(kColDate, true);
  SetListBackgroundImage(kIdRegister, GetListRowCount(kIdRegister) == 0 ? kEmptyListImage : 0);
  if (last >= 0) EnsureListRowVisible(kIdRegister, last);
  AdjustListColumns(kIdRegister, kRegisterColumns);
}

void MainDialog::FillInvestmentList() {
  char from[kShortTextSize], to[kShortTextSize];
  PeriodTexts(this, from, to);
  DeleteAllListRows(kIdInvestmentList);
  LAmountListViewSorter::Attach(this, kIdInvestmentList);
  LSecuritiesTable securities(profile.pStore);
  std::unordered_map<int64_t, std::string> securityNames;
  int64_t running = 0;
  int last = -1;
  LInvestmentRangeCursor rows(&profile, nAccountID > 0 ? nAccountID : -1, from, to);
  for (; rows.bHasRow; rows.Next()) {
    LSQLQuery& row = rows.query;
    char key[kShortTextSize], date[kShortTextSize], text[kShortTextSize], note[kShortTextSize];
    row.GetText(kInvID, "", key);
    row.GetText(kInvDate, "", text);
    FormatLocaleDate(text, date);
    row.GetText(kInvNote, "", text);
    CleanNote(text, note);
    const int64_t action = row.GetInt64(kInvType, -1);
    const char* actionName = action >= 0 && action < 7 ? kInvestmentActions[action] : "";
    const int64_t security = row.GetInt64(kInvSecurity, 0);
    auto found = securityNames.find(security);
    if (found == securityNames.end()) {
      char securityKey[kShortTextSize], name[kShortTextSize] = "";
      SNPrintf(securityKey, sizeof securityKey, "%lld", static_cast<long long>(security));
      LTransaction record;
      if (securities.GetLiveRecord(record, securityKey)) record.GetString("SecurityName", "", name);
      found = securityNames.emplace(security, name).first;
    }
    const int64_t shares = row.GetInt64(kInvShares, 0);
    char shareText[kShortTextSize] = "", investText[kShortTextSize] = "", cashText[kShortTextSize],
         balanceText[kShortTextSize];
    if (action >= 0 && action <= 2) SNPrintf(shareText, sizeof shareText, "%lld", static_cast<long long>(shares));
    if (action == 0 || action == 1) {
      // -(shares x price), wrapping like every other sum of amounts.
      const uint64_t product =
          static_cast<uint64_t>(shares) * static_cast<uint64_t>(row.GetInt64(kInvPrice, 0));
      FormatMoney(profile, NegateAmount(static_cast<int64_t>(product)), investText, "", false);
    }
    const int64_t cost = row.GetInt64(kInvTotalCost, 0);
    FormatMoney(profile, cost, cashText, "", false);
    running = last < 0 ? cost : AddAmounts(running, cost);
    FormatMoney(profile, running, balanceText, "", false);
    last = AddListRow(kIdInvestmentList, key, date, actionName, found->second.c_str(), shareText, investText,
                      cashText, balanceText, note, nullptr);
    if (row.GetInt64(kInvCleared, 0) != 0) SetListRowChecked(kIdInvestmentList, last, true);
  }
  for (int column : {4, 5, 6, 7}) AddAmountColumn(column);
  SetDateColumn(kInvColDate);
  Sort();
  SetListBackgroundImage(kIdInvestmentList, GetListRowCount(kIdInvestmentList) == 0 ? kEmptyListImage : 0);
  if (last >= 0) EnsureListRowVisible(kIdInvestmentList, last);
  AdjustListColumns(kIdInvestmentList, kInvestmentColumns);
}

// ---- Selection tests ----

bool MainDialog::SelectionHasReconciled() { return SelectionHasCell(this, kColReconciled, "R"); }

bool MainDialog::SelectionHasBalancingEntry() { return SelectionHasCell(this, kColNote, kBalancingEntryNote); }

bool MainDialog::SelectionHasVoided() { return SelectionHasCell(this, kColPayee, kVoidPayee); }

bool MainDialog::IsSelectedTransactionSplit() {
  if (bInvestmentAccount) return false;
  const int row = GetListFirstSelectedRow(kIdRegister);
  char key[kShortTextSize];
  if (row < 0 || !GetListItemText(kIdRegister, row, kColKey, key)) return false;
  LTransactionsTable transactions(profile.pStore);
  LTransaction record;
  return transactions.GetLiveRecord(record, key) && record.GetBool("SplitTransaction", false);
}

// Reconciling an account with a bank statement: the rows, balances, cell
// rules and the writes of OK (see LReconcile.h).
//
// The opening balance is the account's starting balance plus every
// reconciled amount and every amount dated before the last reconciled date,
// and the list holds every other row up to the statement date (those of the
// last reconciled date itself included), so a row is counted either in the
// opening balance or, when ticked, in the list, never in both.
#include "app/reconcile/LReconcile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LPayAccountsTable.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

constexpr const char* kHeading = "Reconcile Transactions";
constexpr const char* kSplitTip = "Cannot change the amount for a split transaction.";
constexpr const char* kTransferTip = "Cannot change the amount of this transfer: its other side is already reconciled.";

int AccountNumber(const char* key) { return static_cast<int>(ParseInt64(key)); }

// The most rows of an account whose balances a list of its first rows
// sums at once on the window's connection (a few milliseconds).
constexpr int kSumAtOnceRows = 20000;

// A date text as a time at 00:00:00; "0" and the empty text are time 0.
time_t DateTime(const char* date) {
  time_t t = 0;
  if (std::strcmp(date, "0") != 0) ParseDateTime(&t, date, "00:00:00");
  return t;
}

}  // namespace

// ---- Start dialog ----

void InitReconcileStart(LProfile* profile, const char* accountKey, time_t now, LReconcileStart& out) {
  out = LReconcileStart{};
  char name[kShortTextSize] = "", last[kShortTextSize] = "";
  LAccountsTable accounts(profile->pStore);
  LTransaction account;
  if (accounts.GetLiveRecord(account, accountKey)) {
    account.GetString("AcctName", "", name);
    account.GetString("LastReconciled", "", last);
  }
  SNPrintf(out.szTitle, kShortTextSize, "Reconcile Transactions (%s)", name);
  if (std::strcmp(last, "0") == 0) {
    LTransactionsTable transactions(profile->pStore);
    transactions.GetFirstTransactionDate(AccountNumber(accountKey), last);
  }
  out.tLastReconciled = DateTime(last);
  out.tStatementDate = now;
}

bool ParseClosingBalance(const LProfile& profile, const char* text, int64_t* amount) {
  char trimmed[kShortTextSize];
  CopyStringBounded(trimmed, text, sizeof trimmed);
  TrimBlanks(trimmed);
  *amount = 0;
  if (!profile.IsValidAmount(trimmed)) return false;
  *amount = ParseMoney(profile, trimmed);
  return true;
}

bool HideBalancingPayee(LDataStore* store) {
  LPayAccountsTable payees(store);
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", FindIdByName(payees, kBalancingEntryPayeeName, false));
  return DeletePayee(payees, key);
}

// ---- The model ----

LReconcileModel::LReconcileModel(LProfile* profile, const char* accountKey) : pProfile(profile) {
  CopyStringBounded(szAccountKey, accountKey, sizeof szAccountKey);
  LAccountsTable accounts(profile->pStore);
  bAsset = accounts.IsAssetAccount(szAccountKey);
}

bool LReconcileModel::Begin(time_t lastReconciled, time_t statementDate, const char* closingBalanceText,
                            size_t firstRows) {
  LAccountsTable accounts(pProfile->pStore);
  LTransaction account;
  if (!accounts.GetLiveRecord(account, szAccountKey)) return false;
  if (!ParseClosingBalance(*pProfile, closingBalanceText, &nClosingBalance)) return false;
  FormatDate(statementDate, szStatementDate);
  FormatDate(lastReconciled, szLastReconciled);
  nFirstRows = firstRows;
  if (firstRows > 0) {
    FillFirstRows(firstRows);
    return true;
  }
  FillList();
  ComputeReconciledBalance();
  return true;
}

bool LReconcileModel::SaveLastReconciled() {
  LAccountsTable accounts(pProfile->pStore);
  LTransaction account;
  if (!accounts.GetLiveRecord(account, szAccountKey)) return false;
  // The date the start dialog proposed: the stored one, or for an account
  // never reconciled its first transaction's. Left as proposed, nothing is
  // written: no reconciliation is made up for an account that had none.
  char proposed[kShortTextSize];
  account.GetString("LastReconciled", "", proposed);
  if (!proposed[0] || std::strcmp(proposed, "0") == 0) {
    proposed[0] = '\0';
    LTransactionsTable transactions(pProfile->pStore);
    transactions.GetFirstTransactionDate(AccountNumber(szAccountKey), proposed);
  }
  if (std::strcmp(proposed, szLastReconciled) == 0) return true;
  account.SetString("LastReconciled", szLastReconciled[0] ? szLastReconciled : "0");
  return account.Save();
}

void LReconcileModel::FormatAmount(int64_t amount, char out[kShortTextSize]) const {
  FormatMoney(*pProfile, amount, out, "", false);
}

void LReconcileModel::FillList() {
  FillListFrom(pProfile->pStore);
  ComputeReconciledBalance();
}

void LReconcileModel::ListDates(LDataStore* store, char first[kShortTextSize], char from[kShortTextSize],
                                char to[kShortTextSize], char scanTo[kShortTextSize]) const {
  const int account = AccountNumber(szAccountKey);
  LTransactionsTable transactions(store);
  char last[kShortTextSize] = "";
  first[0] = '\0';
  transactions.GetFirstTransactionDate(account, first);
  const bool hasLast = transactions.GetLastTransactionDate(account, last);
  CopyStringBounded(to, bShowAll && hasLast ? last : szStatementDate, kShortTextSize);
  // The list starts on the last reconciled date (with show-all, at the first
  // transaction).
  CopyStringBounded(from, !bShowAll && szLastReconciled[0] ? szLastReconciled : first, kShortTextSize);
  if (!from[0]) CopyStringBounded(from, szStatementDate, kShortTextSize);
  if (!first[0]) CopyStringBounded(first, from, kShortTextSize);
  // The opening balance counts every dated row of the account up to its
  // last one or the list's end.
  CopyStringBounded(scanTo, hasLast && std::strcmp(last, to) > 0 ? last : to, kShortTextSize);
}

bool LReconcileModel::FillListFrom(LDataStore* store) {
  bFilling = true;
  rows.clear();
  texts.Clear();
  char first[kShortTextSize], from[kShortTextSize], to[kShortTextSize], scanTo[kShortTextSize];
  ListDates(store, first, from, to, scanTo);
  bool read = ReadRows(store, from, to, SIZE_MAX) && SumBalances(store);
  IndexKeys();
  bComplete = true;
  bFilling = false;
  return read;
}

void LReconcileModel::FillFirstRows(size_t count) {
  bFilling = true;
  rows.clear();
  texts.Clear();
  char first[kShortTextSize], from[kShortTextSize], to[kShortTextSize], scanTo[kShortTextSize];
  ListDates(pProfile->pStore, first, from, to, scanTo);
  LDataStore* store = pProfile->pStore;
  ReadRows(store, from, to, count);
  IndexKeys();
  // A list that ended before `count` rows is read whole; its balances come
  // from the sums, at once when the account has few rows to sum (counted
  // through the index of dates no further than that), else with the
  // others on a worker.
  const int64_t accountRows = QueryFirstInt64(
      store,
      StringPrintf("SELECT COUNT(*) FROM (SELECT 1 FROM Transactions WHERE Account = %d AND TransactionDate >= "
                   "DATE('%Q') AND TransactionDate <= DATE('%Q') AND Deleted = 0 LIMIT %d)",
                   AccountNumber(szAccountKey), first, scanTo, kSumAtOnceRows)
          .c_str(),
      kSumAtOnceRows);
  bComplete = rows.size() < count && accountRows < kSumAtOnceRows && SumBalances(store);
  if (!bComplete) nOpeningBalance = nReconciledBalance = 0;
  bFilling = false;
}

bool LReconcileModel::ReadRows(LDataStore* store, const char* from, const char* to, size_t limit) {
  const int account = AccountNumber(szAccountKey);
  // The payees and the other accounts of transfers are read once each,
  // deleted ones included, and their texts stored once.
  LNameLookup payees(store, "SELECT PayName FROM PayAccounts WHERE ID = ?1");
  LNameLookup accounts(store, "SELECT AcctName FROM Accounts WHERE ID = ?1");
  std::unordered_map<int64_t, uint32_t> payeeTexts, transferTexts;
  auto add = [&](LSQLQuery& q) {
    if (q.GetInt64(kTransactionColumnVoid, 0) != 0 || q.GetInt64(kTransactionColumnReconciled, 0) != 0) return;
    char text[kShortTextSize], note[kShortTextSize];
    q.GetText(kTransactionColumnDate, "", text);
    if (std::strcmp(text, from) < 0 || std::strcmp(text, to) > 0) return;
    LReconcileRow& row = rows.emplace_back();
    row.nKey = q.GetInt64(kTransactionColumnID, 0);
    row.bSplit = q.GetInt64(kTransactionColumnSplit, 0) != 0;
    row.bCleared = q.GetInt64(kTransactionColumnCleared, 0) != 0;
    // A cleared row was ticked when the reconciliation was finished later
    // (or marked in the register): it starts ticked.
    row.bChecked = row.bCleared;
    row.nDate = texts.Add(text);
    q.GetText(kTransactionColumnNote, "", text);
    CleanNote(text, note);
    row.nDescription = texts.Add(note);
    row.nAmount = q.GetInt64(kTransactionColumnAmount, 0);
    const int64_t transfer = q.GetInt64(kTransactionColumnReferencedAccount, 0);
    const int64_t payee = q.GetInt64(kTransactionColumnPayAccount, 0);
    // A transfer shows by its sign, anything else by its type (a missing
    // type is not a deposit).
    const bool payment = transfer != 0 ? row.nAmount <= 0 : q.GetInt64(kTransactionColumnType, -1) != 0;
    row.bPayment = payment;
    if (transfer != 0) {
      row.nPayee = texts.AddOnce(transferTexts, transfer * 2 + (payment ? 1 : 0), [&](char* out) {
        SNPrintf(out, kShortTextSize, payment ? "Transfer to %s" : "Transfer from %s", accounts.Name(transfer).c_str());
      });
    } else if (payee != 0) {
      row.nPayee = texts.AddOnce(
          payeeTexts, payee, [&](char* out) { CopyStringBounded(out, payees.Name(payee).c_str(), kShortTextSize); });
    }
  };
  // A list of most of the table is read in the order the rows are stored
  // and then put in date and key order; a shorter one, or the first rows,
  // through the index of dates, which gives them in that order.
  if (limit == SIZE_MAX && IsMostOfTransactions(store, account, from, to)) {
    LTransactionStoredOrderCursor cursor(store, account, from, to);
    for (; cursor.bHasRow; cursor.Next()) add(cursor.query);
    std::sort(rows.begin(), rows.end(), [this](const LReconcileRow& a, const LReconcileRow& b) {
      const int date = std::strcmp(texts.Get(a.nDate), texts.Get(b.nDate));
      return date != 0 ? date < 0 : a.nKey < b.nKey;
    });
    return !cursor.query.Failed();
  }
  LTransactionRangeCursor cursor(store, account, from, to, true);
  for (; cursor.bHasRow && rows.size() < limit; cursor.Next()) add(cursor.query);
  return !cursor.query.Failed();
}

bool LReconcileModel::SumBalances(LDataStore* store) {
  char first[kShortTextSize], from[kShortTextSize], to[kShortTextSize], scanTo[kShortTextSize];
  ListDates(store, first, from, to, scanTo);
  LAccountsTable accountsTable(store);
  LTransaction accountRecord;
  accountsTable.GetLiveRecord(accountRecord, szAccountKey);
  const int64_t start = accountRecord.GetInt64("AcctStartingBal", 0);
  // One pass over the account's dated rows: the opening balance takes every
  // reconciled amount and every amount dated before the list's first date,
  // the list every other row up to its last date, so that no row is both
  // listed and in the opening balance. Each value is read as the rows'
  // reader reads it.
  // Most of the table is summed in the order it is stored, without a seek
  // per entry of the index of dates.
  const LString sql = StringPrintf(
      "SELECT SUM(CASE WHEN r != 0 OR d < ?4 THEN a END), SUM(CASE WHEN r = 0 AND d >= ?4 AND d <= ?5 AND c != 0 "
      "THEN a END) FROM (SELECT CAST(Amount AS INTEGER) AS a, CAST(IFNULL(Reconciled, 0) AS INTEGER) AS r, "
      "CAST(IFNULL(Cleared, 0) AS INTEGER) AS c, TransactionDate AS d FROM Transactions%s WHERE Account = ?1 AND "
      "TransactionDate >= DATE(?2) AND TransactionDate <= DATE(?3) AND Deleted = 0 AND "
      "CAST(IFNULL(Void, 0) AS INTEGER) = 0)",
      IsMostOfTransactions(store, AccountNumber(szAccountKey), first, scanTo) ? " NOT INDEXED" : "");
  LSQLStatement sums(store, sql.c_str());
  sums.BindInt64(1, AccountNumber(szAccountKey));
  sums.BindText(2, first);
  sums.BindText(3, scanTo);
  sums.BindText(4, from);
  sums.BindText(5, to);
  int64_t opening = 0, cleared = 0;
  if (sums.Step()) {
    opening = sums.GetInt64(0, 0);
    cleared = sums.GetInt64(1, 0);
  } else {
    // A sum past 64 bits, which SQLite refuses: the same rows added here,
    // wrapping as every balance does.
    LTransactionRangeCursor cursor(store, AccountNumber(szAccountKey), first, scanTo, true);
    for (; cursor.bHasRow; cursor.Next()) {
      LSQLQuery& q = cursor.query;
      if (q.GetInt64(kTransactionColumnVoid, 0) != 0) continue;
      char date[kShortTextSize];
      q.GetText(kTransactionColumnDate, "", date);
      const int64_t amount = q.GetInt64(kTransactionColumnAmount, 0);
      if (q.GetInt64(kTransactionColumnReconciled, 0) != 0 || std::strcmp(date, from) < 0)
        opening = AddAmounts(opening, amount);
      else if (std::strcmp(date, to) <= 0 && q.GetInt64(kTransactionColumnCleared, 0) != 0)
        cleared = AddAmounts(cleared, amount);
    }
    if (cursor.query.Failed()) return false;
  }
  auto signedSum = [&](int64_t sum) { return bAsset ? sum : NegateAmount(sum); };
  nOpeningBalance = AddAmounts(start, signedSum(opening));
  nReconciledBalance = AddAmounts(nOpeningBalance, signedSum(cleared));
  return true;
}

void LReconcileModel::IndexKeys() {
  rowsByKey.clear();
  rowsByKey.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) rowsByKey.emplace_back(rows[i].nKey, static_cast<int>(i));
  std::sort(rowsByKey.begin(), rowsByKey.end());
}

int LReconcileModel::FindKey(int64_t key) const {
  auto found = std::lower_bound(rowsByKey.begin(), rowsByKey.end(), std::make_pair(key, 0));
  return found != rowsByKey.end() && found->first == key ? found->second : -1;
}

void LReconcileModel::CellText(size_t row, int column, char out[kShortTextSize]) const {
  out[0] = '\0';
  if (row >= rows.size()) return;
  const LReconcileRow& r = rows[row];
  switch (column) {
    case kReconcileColumnKey:
      SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(r.nKey));
      return;
    case kReconcileColumnSplit:
      if (r.bSplit) CopyStringBounded(out, "1", kShortTextSize);
      return;
    case kReconcileColumnCleared:
      if (r.bCleared) CopyStringBounded(out, "C", kShortTextSize);
      return;
    case kReconcileColumnDate:
      FormatLocaleDate(texts.Get(r.nDate), out);
      return;
    case kReconcileColumnPayee:
      CopyStringBounded(out, texts.Get(r.nPayee), kShortTextSize);
      return;
    case kReconcileColumnDescription:
      CopyStringBounded(out, texts.Get(r.nDescription), kShortTextSize);
      return;
    case kReconcileColumnPayment:
      if (r.bPayment) FormatAmount(NegateAmount(r.nAmount), out);
      return;
    case kReconcileColumnDeposit:
      if (!r.bPayment) FormatAmount(r.nAmount, out);
      return;
    default:
      return;
  }
}

void LReconcileModel::ComputeReconciledBalance() {
  // Rows not read yet count in no balance: the balances wait for them.
  if (!bComplete) return;
  int64_t balance = nOpeningBalance;
  for (const LReconcileRow& row : rows) {
    if (!row.bChecked) continue;
    balance = AddAmounts(balance, bAsset ? row.nAmount : NegateAmount(row.nAmount));
  }
  nReconciledBalance = balance;
}

int64_t LReconcileModel::GetDifference() const { return AddAmounts(nClosingBalance, NegateAmount(nReconciledBalance)); }

void LReconcileModel::ShowTotals(LReconcileTotals& out) const {
  FormatLocaleDate(szLastReconciled[0] ? szLastReconciled : "-", out.szOpeningDate);
  FormatAmount(nOpeningBalance, out.szOpeningBalance);
  FormatLocaleDate(szStatementDate, out.szReconciledDate);
  FormatAmount(nReconciledBalance, out.szReconciledBalance);
  FormatAmount(nClosingBalance, out.szClosingBalance);
  FormatAmount(GetDifference(), out.szDifference);
}

void LReconcileModel::OnCheckChanged(size_t row, bool checked) {
  if (row >= rows.size()) return;
  rows[row].bChecked = checked;
  if (!bFilling) ComputeReconciledBalance();
}

void LReconcileModel::OnShowAllChanged(bool showAll) {
  bShowAll = showAll;
  // The ticks of the rows listed before, with those kept for rows not read
  // yet, by key.
  std::vector<std::pair<int64_t, bool>> ticks = std::move(keptTicks);
  keptTicks.clear();
  for (const LReconcileRow& row : rows) ticks.emplace_back(row.nKey, row.bChecked);
  std::stable_sort(ticks.begin(), ticks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (nFirstRows > 0)
    FillFirstRows(nFirstRows);
  else
    FillList();
  bFilling = true;
  for (const auto& [key, ticked] : ticks) {
    const int row = FindKey(key);
    if (row >= 0) OnCheckChanged(static_cast<size_t>(row), ticked);
  }
  bFilling = false;
  // The rows not read yet take their ticks when they come.
  if (!bComplete) keptTicks = std::move(ticks);
  ComputeReconciledBalance();
}

bool LReconcileModel::TakeRowsOf(LReconcileModel& whole) {
  // The rows read before, by key: their ticks and edited amounts stay.
  std::vector<LReconcileRow> before = std::move(rows);
  bool same = whole.rows.size() >= before.size();
  for (size_t i = 0; i < before.size() && same; ++i) same = whole.rows[i].nKey == before[i].nKey;
  std::sort(before.begin(), before.end(), [](const auto& a, const auto& b) { return a.nKey < b.nKey; });
  rows = std::move(whole.rows);
  texts = std::move(whole.texts);
  whole.rows.clear();
  whole.texts.Clear();
  nOpeningBalance = whole.nOpeningBalance;
  nReconciledBalance = whole.nReconciledBalance;
  bComplete = true;
  IndexKeys();
  bool changed = false;
  for (LReconcileRow& row : rows) {
    auto read = std::lower_bound(before.begin(), before.end(), row.nKey,
                                 [](const LReconcileRow& r, int64_t key) { return r.nKey < key; });
    auto kept = std::lower_bound(keptTicks.begin(), keptTicks.end(), row.nKey,
                                 [](const std::pair<int64_t, bool>& tick, int64_t key) { return tick.first < key; });
    if (read != before.end() && read->nKey == row.nKey) {
      changed = changed || read->bChecked != row.bChecked || read->bEdited;
      row.bChecked = read->bChecked;
      if (read->bEdited) {
        row.nAmount = read->nAmount;
        row.bEdited = true;
      }
    } else if (kept != keptTicks.end() && kept->first == row.nKey) {
      changed = changed || kept->second != row.bChecked;
      row.bChecked = kept->second;
    }
  }
  keptTicks.clear();
  // The sums count the cleared rows as ticked and the amounts as stored.
  if (changed) ComputeReconciledBalance();
  return same;
}

bool LReconcileModel::OnCellEdited(size_t row, int column, const char* text, char tip[kShortTextSize]) {
  tip[0] = '\0';
  if (row >= rows.size()) return false;
  LReconcileRow& r = rows[row];
  if (column == kReconcileColumnPayment || column == kReconcileColumnDeposit) {
    if (r.bSplit) {
      CopyStringBounded(tip, kSplitTip, kShortTextSize);
      return false;
    }
    const bool deposit = column == kReconcileColumnDeposit;
    if (deposit == r.bPayment) return false;
    char trimmed[kShortTextSize];
    CopyStringBounded(trimmed, text, sizeof trimmed);
    TrimBlanks(trimmed);
    // An unreadable amount must not count, nor be written, as 0.
    if (trimmed[0] && !pProfile->IsValidAmount(trimmed)) {
      CopyStringBounded(tip, deposit ? "Please enter a valid deposit amount." : "Please enter a valid payment amount.",
                        kShortTextSize);
      return false;
    }
    if (IsCounterpartReconciled(r)) {
      CopyStringBounded(tip, kTransferTip, kShortTextSize);
      return false;
    }
    const int64_t amount = ParseMoney(*pProfile, trimmed);
    r.nAmount = deposit ? amount : NegateAmount(amount);
    r.bEdited = true;
  }
  ComputeReconciledBalance();
  return true;
}

bool LReconcileModel::IsCounterpartReconciled(const LReconcileRow& row) const {
  LTransactionsTable transactions(pProfile->pStore);
  LTransaction record;
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%lld", static_cast<long long>(row.nKey));
  if (!transactions.GetLiveRecord(record, key) || record.GetInt("ReferencedAccount", 0) == 0) return false;
  char other[kShortTextSize];
  record.GetString("ReferencedID", "", other);
  LTransaction counterpart;
  return other[0] && transactions.GetLiveRecord(counterpart, other) && counterpart.GetBool("Reconciled", false);
}

// ---- OK ----

bool LReconcileModel::OnOK(const LReconcileMessageHandler& handler) {
  const int64_t difference = GetDifference();
  bool reconcile = true;
  int64_t balancingAmount = 0;
  if (difference != 0) {
    char differenceText[kShortTextSize];
    FormatAmount(difference, differenceText);
    const LString text = StringPrintf(
        "The Closing Balance does not match the calculated balance.  Would you like to make a "
        "balancing entry?\r\nDifference: %s",
        differenceText);
    // Return answers Cancel, which writes nothing.
    const size_t answer = handler(
        LReconcileMessage{1, kHeading, text.c_str(), {"Reconcile", "Cancel", "Finish Later"}, kReconcileAnswerCancel});
    if (answer == kReconcileAnswerReconcile) {
      balancingAmount = bAsset ? difference : NegateAmount(difference);
    } else if (answer == kReconcileAnswerFinishLater) {
      handler(LReconcileMessage{0,
                                "Finish Later",
                                "Changed amounts will be saved but no transactions will be reconciled at this time.",
                                {"OK"}});
      reconcile = false;
    } else {
      return false;  // Cancel: the window stays open and nothing is written
    }
  }
  if (WriteReconciliation(reconcile, balancingAmount)) return true;
  handler(LReconcileMessage{2, kHeading, "The reconciliation could not be saved. Nothing was changed.", {"OK"}});
  return false;
}

bool LReconcileModel::InsertBalancingEntry(LTransactionsTable& transactions, int64_t amount) {
  char key[kShortTextSize];
  LTransactionFields values{.nAccount = AccountNumber(szAccountKey),
                            .nAmount = amount,
                            .szNote = kBalancingEntryNote,
                            .szDate = szStatementDate,
                            .bCleared = true,
                            .nType = amount < 1 ? kTransactionPurchase : kTransactionDeposit,
                            .bReconciled = true};
  return InsertTransactionAndRefresh(transactions, key, values) &&
         transactions.SetPayee(key, kBalancingEntryPayeeName) && HideBalancingPayee(pProfile->pStore);
}

bool LReconcileModel::WriteReconciliation(bool reconcile, int64_t balancingAmount) {
  LDataStore* store = pProfile->pStore;
  // Everything below is kept together or not at all.
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  LTransactionsTable transactions(store);
  BeginBalanceBatch(transactions);
  if (balancingAmount != 0 && !InsertBalancingEntry(transactions, balancingAmount)) return false;

  for (const LReconcileRow& row : rows) {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%lld", static_cast<long long>(row.nKey));
    // Finishing later keeps the ticks as the rows' cleared marks, so that
    // the next reconciliation shows them ticked again.
    const bool markCleared = !reconcile && row.bChecked != row.bCleared;
    if (!row.bChecked && !markCleared) continue;
    int64_t stored = 0;
    {
      LTransaction record;
      if (!transactions.GetLiveRecord(record, key)) continue;  // deleted meanwhile
      stored = record.GetInt64("Amount", 0);
      if (reconcile) {
        record.SetString("Reconciled", "1");
        record.SetString("Cleared", "1");
        if (!record.Save()) return false;
        char date[kShortTextSize];
        record.GetString("TransactionDate", "", date);
        transactions.AddPendingBalanceUpdate(record.GetInt("Account", 0), date);
      } else if (markCleared) {
        record.SetString("Cleared", row.bChecked ? "1" : "0");
        if (!record.Save()) return false;
      }
    }
    if (!row.bChecked) continue;
    // Only amounts the user changed are written: an amount read back from
    // a cell must never replace the stored one.
    if (row.bEdited && row.nAmount != stored && !transactions.SetAmount(key, row.nAmount)) return false;
  }
  if (!EndBalanceBatch(transactions)) return false;

  if (reconcile) {
    LAccountsTable accounts(store);
    LTransaction account;
    if (!accounts.GetLiveRecord(account, szAccountKey)) return false;
    char last[kShortTextSize];
    account.GetString("LastReconciled", "", last);
    // The date only moves forward.
    if (DateTime(last) < DateTime(szStatementDate)) {
      account.SetString("LastReconciled", szStatementDate);
      if (!account.Save()) return false;
    }
  }
  return transaction.Commit();
}

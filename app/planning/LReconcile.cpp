// Reconciling an account with a bank statement: the rows, balances, cell
// rules and the writes of OK (see LReconcile.h).
//
// The opening balance is the account's starting balance plus every
// reconciled amount, and the list holds every unreconciled row up to the
// statement date, so a row is counted either in the opening balance or,
// when ticked, in the list, never in both.
#include "app/planning/LReconcile.h"

#include <cstring>

#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// Heading of the balance question and of the message about a failed save.
constexpr const char* kHeading = "Reconcile Transactions";
constexpr const char* kSplitTip = "Cannot change the amount for a split transaction.";
constexpr const char* kTransferTip =
    "Cannot change the amount of this transfer: its other side is already reconciled.";

int AccountNumber(const char* key) { return static_cast<int>(ParseInt64(key)); }

// A date text as a time at 00:00:00; "0" and the empty text are time 0.
time_t DateTime(const char* date) {
  time_t t = 0;
  if (std::strcmp(date, "0") != 0) ParseDateTime(&t, date, "00:00:00");
  return t;
}

}  // namespace

// ---- Start dialog ----

void InitReconcileStart(LProfile* profile, const char* accountKey, time_t now,
                        LReconcileStart& out) {
  out = LReconcileStart{};
  char name[kShortTextSize] = "", last[kShortTextSize] = "";
  LAccountsTable accounts(profile->pStore);
  LTransaction account;
  // When the account is not live both texts stay empty: the title has empty brackets and the last
  // date becomes time 0.
  if (accounts.GetLiveRecord(account, accountKey)) {
    account.GetString("AcctName", "", name);
    account.GetString("LastReconciled", "", last);
  }
  SNPrintf(out.szTitle, kShortTextSize, "Reconcile Transactions (%s)", name);
  // A stored "0" holds no date, so the date of the account's first transaction is offered in its
  // place.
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
  // The amount is already 0 here, so refused text never leaves an old balance behind.
  if (!profile.IsValidAmount(trimmed)) return false;
  *amount = ParseMoney(profile, trimmed);
  return true;
}

bool HideBalancingPayee(LDataStore* store) {
  LPayAccountsTable payees(store);
  char key[kShortTextSize];
  // DeletePayee takes its key as text, so the number found is printed first. The result matters:
  // InsertBalancingEntry fails when the payee cannot be hidden.
  SNPrintf(key, sizeof key, "%d", FindIdByName(payees, kBalancingEntryPayeeName, false));
  return DeletePayee(payees, key);
}

// ---- The model ----

LReconcileModel::LReconcileModel(LProfile* profile, const char* accountKey) : pProfile(profile) {
  // The key is copied, but the profile is only pointed to and must outlive the model.
  CopyStringBounded(szAccountKey, accountKey, sizeof szAccountKey);
  LAccountsTable accounts(profile->pStore);
  // Decides the sign in every sum of the model: an asset account adds stored amounts, any other
  // account subtracts them.
  bAsset = accounts.IsAssetAccount(szAccountKey);
}

bool LReconcileModel::Begin(time_t lastReconciled, time_t statementDate,
                            const char* closingBalanceText) {
  LAccountsTable accounts(pProfile->pStore);
  LTransaction account;
  // Both refusals come before the list is touched.
  if (!accounts.GetLiveRecord(account, szAccountKey)) return false;
  if (!ParseClosingBalance(*pProfile, closingBalanceText, &nClosingBalance)) return false;
  // Must be set before FillList, which uses the statement date as the end of its range.
  FormatDate(statementDate, szStatementDate);
  FormatDate(lastReconciled, szLastReconciled);
  // FillList also reads the opening balance, from which ComputeReconciledBalance starts, so the
  // two calls cannot change places.
  FillList();
  ComputeReconciledBalance();
  return true;
}

void LReconcileModel::FormatAmount(int64_t amount, char out[kShortTextSize]) const {
  FormatMoney(*pProfile, amount, out, "", false);
}

void LReconcileModel::FillList() {
  bFilling = true;
  rows.clear();
  const int account = AccountNumber(szAccountKey);
  LTransactionsTable transactions(pProfile->pStore);
  char from[kShortTextSize] = "", to[kShortTextSize];
  transactions.GetFirstTransactionDate(account, from);
  // With "show all" the range runs to the account's last transaction; without it, or when there is
  // no such date, it ends on the statement date.
  if (!bShowAll || !transactions.GetLastTransactionDate(account, to))
    CopyStringBounded(to, szStatementDate, sizeof to);
  // Without a first transaction date the range shrinks to the statement date alone instead of
  // starting at an empty text.
  if (!from[0]) CopyStringBounded(from, szStatementDate, sizeof from);

  for (LTransactionRangeCursor cursor(pProfile->pStore, account, from, to, true); cursor.bHasRow;
       cursor.Next()) {
    LSQLQuery& q = cursor.query;
    // Reconciled rows are already part of the opening balance, and void rows count in neither
    // place.
    if (q.GetInt64(kTransactionColumnVoid, 0) != 0 ||
        q.GetInt64(kTransactionColumnReconciled, 0) != 0)
      continue;
    LReconcileRow& row = rows.emplace_back();
    q.GetText(kTransactionColumnID, "", row.szKey);
    row.bSplit = q.GetInt64(kTransactionColumnSplit, 0) != 0;
    row.bCleared = q.GetInt64(kTransactionColumnCleared, 0) != 0;
    q.GetText(kTransactionColumnDate, "", row.szDate);
    transactions.GetPayeeText(row.szKey, row.szPayee);
    q.GetText(kTransactionColumnNote, "", row.szDescription);
    row.nAmount = q.GetInt64(kTransactionColumnAmount, 0);
    // A transfer shows by its sign, anything else by its type (a missing
    // type is not a deposit).
    const bool payment = q.GetInt64(kTransactionColumnReferencedAccount, 0) != 0
                             ? row.nAmount <= 0
                             : q.GetInt64(kTransactionColumnType, -1) != 0;
    // Just one of the two cells gets text, and OnCellEdited relies on that to tell payments from
    // deposits. A payment stored as -2500 shows as 2500 in the payment cell; a transfer of 0
    // counts as a payment.
    if (payment) {
      FormatAmount(NegateAmount(row.nAmount), row.szPayment);
    } else {
      FormatAmount(row.nAmount, row.szDeposit);
    }
  }
  ReadOpeningBalance();
  bFilling = false;
}

void LReconcileModel::ReadOpeningBalance() {
  LAccountsTable accounts(pProfile->pStore);
  LTransaction account;
  accounts.GetLiveRecord(account, szAccountKey);
  int64_t balance = account.GetInt64("AcctStartingBal", 0);
  // No date limit here: a reconciled row dated after the statement still belongs to the opening
  // balance.
  const LString sql = StringPrintf(
      "SELECT Amount, Void, Reconciled FROM Transactions WHERE Account = %d AND Deleted = 0",
      AccountNumber(szAccountKey));
  for (LSQLQuery q(pProfile->pStore, sql.c_str()); q.nColumns; q.Next()) {
    if (q.GetInt64(1, 0) != 0 || q.GetInt64(2, 0) == 0) continue;
    const int64_t amount = q.GetInt64(0, 0);
    // For an account that is not an asset, a starting balance of 10000 and a reconciled amount of
    // -2500 give 12500.
    balance = AddAmounts(balance, bAsset ? amount : NegateAmount(amount));
  }
  nOpeningBalance = balance;
}

void LReconcileModel::ComputeReconciledBalance() {
  // Summed afresh from the opening balance each time, so ticks and edits can come in any order
  // without the total drifting.
  int64_t balance = nOpeningBalance;
  for (const LReconcileRow& row : rows) {
    if (!row.bChecked) continue;
    balance = AddAmounts(balance, bAsset ? row.nAmount : NegateAmount(row.nAmount));
  }
  nReconciledBalance = balance;
}

int64_t LReconcileModel::GetDifference() const {
  // Positive when the statement shows more than the ticked rows explain: closing 50000 against
  // reconciled 47500 gives 2500.
  return AddAmounts(nClosingBalance, NegateAmount(nReconciledBalance));
}

void LReconcileModel::ShowTotals(LReconcileTotals& out) const {
  CopyStringBounded(out.szOpeningDate, szLastReconciled[0] ? szLastReconciled : "-",
                    sizeof out.szOpeningDate);
  FormatAmount(nOpeningBalance, out.szOpeningBalance);
  CopyStringBounded(out.szReconciledDate, szStatementDate, sizeof out.szReconciledDate);
  FormatAmount(nReconciledBalance, out.szReconciledBalance);
  FormatAmount(nClosingBalance, out.szClosingBalance);
  FormatAmount(GetDifference(), out.szDifference);
}

void LReconcileModel::OnCheckChanged(size_t row, bool checked) {
  // A row number beyond the list is ignored.
  if (row >= rows.size()) return;
  rows[row].bChecked = checked;
  // While the list is being filled the sum is left alone; whoever set bFilling computes it once at
  // the end.
  if (!bFilling) ComputeReconciledBalance();
}

void LReconcileModel::OnShowAllChanged(bool showAll) {
  bShowAll = showAll;
  // The ticks are remembered by key, since FillList clears the rows and a row may come back at
  // another position. A ticked row that is no longer in the range loses its tick.
  std::vector<LShortString> checked;
  for (const LReconcileRow& row : rows)
    if (row.bChecked) checked.emplace_back(row.szKey);
  FillList();
  // FillList has just cleared the flag; it is set again so that restoring many ticks does not sum
  // the list for each one.
  bFilling = true;
  for (size_t i = 0; i < rows.size(); ++i)
    for (const LShortString& key : checked)
      if (std::strcmp(key, rows[i].szKey) == 0) OnCheckChanged(i, true);
  bFilling = false;
  ComputeReconciledBalance();
}

bool LReconcileModel::OnCellEdited(size_t row, int column, const char* text,
                                   char tip[kShortTextSize]) {
  // An empty tip with a false result means a refusal without explanation: a row that does not
  // exist, or the wrong cell of the pair.
  tip[0] = '\0';
  if (row >= rows.size()) return false;
  LReconcileRow& r = rows[row];
  if (column == kReconcileColumnPayment || column == kReconcileColumnDeposit) {
    if (r.bSplit) {
      CopyStringBounded(tip, kSplitTip, kShortTextSize);
      return false;
    }
    const bool deposit = column == kReconcileColumnDeposit;
    // A row keeps its direction: a deposit cannot be turned into a payment by typing in the empty
    // cell.
    if ((deposit ? r.szPayment : r.szDeposit)[0]) return false;
    char trimmed[kShortTextSize];
    CopyStringBounded(trimmed, text, sizeof trimmed);
    TrimBlanks(trimmed);
    // An unreadable amount must not count, nor be written, as 0.
    if (trimmed[0] && !pProfile->IsValidAmount(trimmed)) {
      CopyStringBounded(tip, deposit ? "Please enter a valid deposit amount." : "Please enter a valid payment amount.",
                        kShortTextSize);
      return false;
    }
    // Checked against the store at the time of the edit, after the cheaper tests on the row
    // itself.
    if (IsCounterpartReconciled(r)) {
      CopyStringBounded(tip, kTransferTip, kShortTextSize);
      return false;
    }
    const int64_t amount = ParseMoney(*pProfile, trimmed);
    // The cell is written back from the parsed amount, so it shows what will be stored and not the
    // user's spelling.
    FormatAmount(amount, deposit ? r.szDeposit : r.szPayment);
    // Back to the stored sign: 2500 typed as a payment becomes -2500, as a deposit 2500.
    r.nAmount = deposit ? amount : NegateAmount(amount);
    // WriteReconciliation writes an amount only for rows with this mark.
    r.bEdited = true;
  }
  ComputeReconciledBalance();
  return true;
}

bool LReconcileModel::IsCounterpartReconciled(const LReconcileRow& row) const {
  LTransactionsTable transactions(pProfile->pStore);
  LTransaction record;
  // A row without a referenced account is no transfer and has no other side to protect.
  if (!transactions.GetLiveRecord(record, row.szKey) || record.GetInt("ReferencedAccount", 0) == 0) return false;
  char other[kShortTextSize];
  record.GetString("ReferencedID", "", other);
  LTransaction counterpart;
  // A transfer whose other side is gone, or has no key, counts as not reconciled and may be
  // edited.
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
    const size_t answer = handler(
        LReconcileMessage{1, kHeading, text.c_str(), {"Reconcile", "Cancel", "Finish Later"}});
    if (answer == kReconcileAnswerReconcile) {
      // The difference is in balance terms, the entry in stored terms. For an account that is not
      // an asset a difference of 2500 needs an entry of -2500, because amounts are subtracted
      // there.
      balancingAmount = bAsset ? difference : NegateAmount(difference);
    } else if (answer == kReconcileAnswerFinishLater) {
      handler(LReconcileMessage{
          0,
          "Finish Later",
          "Changed amounts will be saved but no transactions will be reconciled at this time.",
          {"OK"}});
      // The balancing amount stays 0 on this path, so no entry is inserted and no row or account
      // is marked reconciled.
      reconcile = false;
    } else {
      return false;  // Cancel: the window stays open and nothing is written
    }
  }
  // With a difference of 0 this is reached without any question to the user.
  if (WriteReconciliation(reconcile, balancingAmount)) return true;
  handler(LReconcileMessage{
      2, kHeading, "The reconciliation could not be saved. Nothing was changed.", {"OK"}});
  return false;
}

bool LReconcileModel::InsertBalancingEntry(LTransactionsTable& transactions, int64_t amount) {
  char key[kShortTextSize];
  // The steps depend on their order: the insert fills the key that SetPayee needs, and the payee
  // can be hidden only after it was used. The first failure ends the chain, and the caller then
  // returns without committing.
  return InsertTransactionAndRefresh(transactions, key, AccountNumber(szAccountKey), amount, 0, 0,
                                     "", kBalancingEntryNote, 0, szStatementDate, "", 0, true,
                                     amount < 1 ? kTransactionPurchase : kTransactionDeposit, true,
                                     false) &&
         transactions.SetPayee(key, kBalancingEntryPayeeName) &&
         HideBalancingPayee(pProfile->pStore);
}

bool LReconcileModel::WriteReconciliation(bool reconcile, int64_t balancingAmount) {
  LDataStore* store = pProfile->pStore;
  // Everything below is kept together or not at all.
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  LTransactionsTable transactions(store);
  // Opened before the first insert, so that the balance updates of all the rows are gathered and
  // carried out by EndBalanceBatch.
  BeginBalanceBatch(transactions);
  if (balancingAmount != 0 && !InsertBalancingEntry(transactions, balancingAmount)) return false;

  for (const LReconcileRow& row : rows) {
    if (!row.bChecked) continue;
    int64_t stored = 0;
    {
      // The record lives only in this block and is gone before SetAmount writes the same row;
      // `stored` carries the old amount out.
      LTransaction record;
      if (!transactions.GetLiveRecord(record, row.szKey)) continue;  // deleted meanwhile
      stored = record.GetInt64("Amount", 0);
      if (reconcile) {
        record.SetString("Reconciled", "1");
        record.SetString("Cleared", "1");
        if (!record.Save()) return false;
        char date[kShortTextSize];
        record.GetString("TransactionDate", "", date);
        // The record is saved directly, so the batch has to be told which account changed and from
        // which date.
        transactions.AddPendingBalanceUpdate(record.GetInt("Account", 0), date);
      }
    }
    // Only amounts the user changed are written: an amount read back from
    // a cell must never replace the stored one.
    if (row.bEdited && row.nAmount != stored && !transactions.SetAmount(row.szKey, row.nAmount))
      return false;
  }
  // Must succeed before the commit, or the marks would be kept without the balances that go with
  // them.
  if (!EndBalanceBatch(transactions)) return false;

  if (reconcile) {
    LAccountsTable accounts(store);
    LTransaction account;
    if (!accounts.GetLiveRecord(account, szAccountKey)) return false;
    char last[kShortTextSize];
    // A stored "0" reads as time 0, so a first reconciliation moves the date to the statement
    // date, while an older statement leaves it alone.
    account.GetString("LastReconciled", "", last);
    // The date only moves forward.
    if (DateTime(last) < DateTime(szStatementDate)) {
      account.SetString("LastReconciled", szStatementDate);
      if (!account.Save()) return false;
    }
  }
  // Each earlier return skips this commit.
  return transaction.Commit();
}

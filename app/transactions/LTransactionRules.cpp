// The balance batch, the insert and rewrite of transactions with their
// transfer counterparts, the check-number test and the save rules of the
// Add/Edit Transaction dialog.
#include "app/transactions/LTransactionRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/transactions/LCategories.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LCategoriesTable.h"
#include "datastore/LPayAccountsTable.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LLogFile.h"
#include "foundation/LSystemUtils.h"

namespace {

// Check numbers have at most this many digits.
constexpr size_t kMaxCheckDigits = 6;
// The over-budget warning is cut to this many bytes.
constexpr size_t kWarningSize = 520;

// Refreshes the account from the date, its month rows and its current
// balance: recorded in the open batch, or rebuilt at once in the caller's
// write transaction (the windows work out no current balance afterwards).
// False (logged) when the rebuild failed.
bool RefreshAccount(LTransactionsTable& table, int account, const char* date) {
  if (table.RefreshBalances(account, date)) return true;
  LogPrintf("The monthly balances of account %d could not be rebuilt from %s", kLogError, account, date);
  return false;
}

// The time of a date text at 00:00:00; 0 for an empty or unreadable one.
time_t DateTime(const char* date) {
  time_t t = 0;
  ParseDateTime(&t, date, "00:00:00");
  return t;
}

bool AllDigits(const char* text) {
  if (!*text) return false;
  for (const char* p = text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// The text without leading and trailing blanks.
void TrimmedCopy(const char* text, char out[kShortTextSize]) {
  CopyStringBounded(out, text, kShortTextSize);
  TrimBlanks(out);
}

// The over-budget warning for the category and the budget list.
void FormatOverBudgetWarning(LDataStore* store, int category, const char* budgets, std::string* warning) {
  char key[kShortTextSize], name[kShortTextSize];
  KeyText(category, key);
  LCategoriesTable categories(store);
  categories.GetDisplayName(key, name);
  const LString text = StringPrintf(
      "Warning: This transaction exceeds the monthly budgeted spending amount for category "
      "\"%s\" in the following budgets: %s",
      name, budgets);
  char cut[kWarningSize];
  StrlcpyUTF8(cut, text.c_str(), sizeof cut);
  warning->assign(cut);
}

// Why a stored transfer may not change as asked: its counterpart is
// reconciled and the change would move or delete it or change its amount
// or date. The control concerned, or 0 when the change is allowed.
int ReconciledCounterpartConflict(LTransactionsTable& table, LTransaction& row, int64_t amount, int transferAccount,
                                  const char* date) {
  if (row.GetInt("TransactionType", -1) != kTransactionTransfer) return 0;
  LTransaction counterpart;
  if (!table.LoadTransferCounterpart(row, counterpart) || !counterpart.GetBool("Reconciled", false)) return 0;
  char storedDate[kShortTextSize];
  counterpart.GetString("TransactionDate", "", storedDate);
  if (transferAccount == 0 || transferAccount != counterpart.GetInt("Account", 0)) return kTransactionPayeeControl;
  if (counterpart.GetInt64("Amount", 0) != -amount) return kTransactionAmountControl;
  if (std::strcmp(storedDate, date) != 0) return kTransactionDateControl;
  return 0;
}

// The control of the first of account, amount and date that the form
// changes on the stored row; 0 when none changes.
int ReconciledFigureChanged(LTransaction& row, int account, int64_t amount, const char* date) {
  char storedDate[kShortTextSize];
  row.GetString("TransactionDate", "", storedDate);
  if (row.GetInt("Account", 0) != account) return kTransactionAccountControl;
  if (row.GetInt64("Amount", 0) != amount) return kTransactionAmountControl;
  // A stored time of day is no change of the date.
  if (std::strncmp(storedDate, date, 10) != 0) return kTransactionDateControl;
  return 0;
}

}  // namespace

// ---- Balance refresh ----

void BeginBalanceBatch(LTransactionsTable& table) { table.OpenBalanceBatch(); }

bool EndBalanceBatch(LTransactionsTable& table) { return table.CloseBalanceBatch(); }

bool InsertTransactionAndRefresh(LTransactionsTable& table, char keyOut[kShortTextSize],
                                 const LTransactionFields& values) {
  const bool inserted = table.InsertTransaction(keyOut, values);
  bool refreshed = RefreshAccount(table, values.nAccount, values.szDate);
  if (values.nTransferAccount != 0)
    refreshed = RefreshAccount(table, values.nTransferAccount, values.szDate) && refreshed;
  return inserted && refreshed;
}

// ---- Stored transactions ----

bool UpdateTransaction(LTransactionsTable& table, const char* key, const LTransactionFields& values) {
  // The reconciled counterpart is checked in the transaction that writes.
  LSQLWriteTransaction transaction(table.pStore);
  if (!transaction.IsActive()) return false;
  {
    LTransaction row;
    if (!table.GetLiveRecord(row, key) ||
        ReconciledCounterpartConflict(table, row, values.nAmount, values.nTransferAccount, values.szDate) != 0)
      return false;
  }
  return table.RewriteTransaction(key, values) && transaction.Commit();
}

bool IsCheckNumberFree(LTransactionsTable& table, int account, const char* number) {
  const LString sql = StringPrintf(
      "SELECT count(*) FROM Transactions WHERE Account = %d AND %s AND "
      "IFNULL(TransactionNumber, '') != '' AND LTRIM(TransactionNumber, '0') = LTRIM('%Q', '0')",
      account, kLiveUnlessSet, number);
  return QueryFirstInt64(table.pStore, sql.c_str(), 0) == 0;
}

// ---- The Add/Edit Transaction dialog's save rules ----

bool LoadTransactionForm(LProfile* profile, const char* key, LTransactionForm* form) {
  LTransactionsTable table(profile->pStore);
  LTransaction row;
  if (!table.GetLiveRecord(row, key)) return false;
  LTransactionForm filled;
  CopyStringBounded(filled.szKey, row.szKey, sizeof filled.szKey);
  filled.nAccount = row.GetInt("Account", 0);
  filled.nType = row.GetInt("TransactionType", kTransactionDeposit);
  row.GetString("TransactionDate", "", filled.szDate);
  row.GetString("TransactionNumber", "", filled.szCheckNumber);
  CopyStringBounded(filled.szAcceptedCheckNumber, filled.szCheckNumber, kShortTextSize);
  filled.nPayeeOrAccount = row.GetInt(filled.nType == kTransactionTransfer ? "ReferencedAccount" : "PayAccount", 0);

  CopyStringBounded(filled.szCategoryText, kNotCategorizedName, kShortTextSize);
  char categoryKey[kShortTextSize];
  row.GetString("Category", "0", categoryKey);
  LCategoriesTable categories(profile->pStore);
  LTransaction category;
  if (ParseInt64(categoryKey) != 0 && categories.GetLiveRecord(category, categoryKey)) {
    const int id = static_cast<int>(ParseInt64(categoryKey));
    const int parent = category.GetInt("Parent", 0);
    char parentKey[kShortTextSize];
    KeyText(parent, parentKey);
    LTransaction parentRecord;
    if (parent != 0 && categories.GetLiveRecord(parentRecord, parentKey)) {
      filled.nCategory = parent;
      filled.nSubCategory = id;
      parentRecord.GetString("PayCategory", "", filled.szCategoryText);
      category.GetString("PayCategory", "", filled.szSubCategoryText);
    } else {
      filled.nCategory = id;
      category.GetString("PayCategory", "", filled.szCategoryText);
    }
  }
  LString note;
  row.GetLongString("Note", "", note);
  filled.strNote = note.c_str();
  const int64_t amount = row.GetInt64("Amount", 0);
  filled.nOpenedAmount = filled.nType == kTransactionDeposit ? amount : -amount;
  FormatMoney(*profile, filled.nOpenedAmount, filled.szAmountText, "", false);
  const int tax = row.GetInt("TaxDeductible", kTaxNotDeductible);
  CopyStringBounded(filled.szTaxText, kTaxCodeNames[tax >= 0 && tax <= kTaxUseCategory ? tax : 0].szName,
                    kShortTextSize);
  filled.bReconciled = row.GetBool("Reconciled", false);
  *form = filled;
  return true;
}

namespace {

// A form that passed the checks: the transaction's fields as they are
// written. Its texts live here, so it is filled in place and never copied.
struct CheckedTransactionForm {
  CheckedTransactionForm() = default;
  CheckedTransactionForm(const CheckedTransactionForm&) = delete;
  CheckedTransactionForm& operator=(const CheckedTransactionForm&) = delete;

  LTransactionFields values;               // .szNote and .szNumber point to the texts below
  std::string strNote;                     // the whole note, trimmed of its blanks
  char szNumber[kShortTextSize] = "";      // the check number of a check, else empty
  char szAccountKey[kShortTextSize] = "";  // the account's key, for its check counter
  bool bStored = false;                    // the form edits a stored transaction (else a new one)
};

// The dialog's checks of the form, in the dialog's order: kFormSaved with
// *checked filled when every check passed, else kFormInvalid with the
// problem.
LFormResult CheckTransactionForm(LProfile* profile, LTransactionsTable& transactions, const LTransactionForm& form,
                                 LFormProblem* problem, CheckedTransactionForm* checked) {
  LDataStore* store = profile->pStore;
  // A sub-category needs its category.
  char categoryText[kShortTextSize], subCategoryText[kShortTextSize];
  TrimmedCopy(form.szCategoryText, categoryText);
  TrimmedCopy(form.szSubCategoryText, subCategoryText);
  if ((!categoryText[0] || std::strcmp(categoryText, kNotCategorizedName) == 0) && subCategoryText[0])
    return problem->Set(kTransactionCategoryControl, "Please provide a valid name for Category.");

  const int type = form.nType;
  const char* date = form.szDate;

  // A reconciled transaction stays on or before the account's last
  // reconciliation.
  char lastReconciled[kShortTextSize] = "";
  KeyText(form.nAccount, checked->szAccountKey);
  LAccountsTable accounts(store);
  LTransaction account;
  if (accounts.GetLiveRecord(account, checked->szAccountKey)) account.GetString("LastReconciled", "", lastReconciled);
  if (std::strcmp(lastReconciled, "0") == 0) lastReconciled[0] = '\0';
  if (lastReconciled[0] && form.bReconciled && !form.bReconciledEntry && DateTime(date) > DateTime(lastReconciled))
    return problem->Set(kTransactionDateControl,
                        "A reconciled transaction can not have a date past the last reconciled "
                        "date.");

  char* number = checked->szNumber;
  if (type == kTransactionCheck) {
    TrimmedCopy(form.szCheckNumber, number);
    if (!AllDigits(number))
      return problem->Set(kTransactionCheckNumberControl, "Please enter only numbers as the check number.");
    if (std::strlen(number) > kMaxCheckDigits)
      return problem->Set(kTransactionCheckNumberControl, "Check number should contain no more than six numbers.");
    if (!IsCheckNumberFree(transactions, form.nAccount, number) && std::strcmp(number, form.szAcceptedCheckNumber) != 0)
      return problem->Set(kTransactionCheckNumberControl, "This check number has already been used.");
  }

  int payee = 0, transferAccount = 0;
  if (type == kTransactionTransfer) {
    transferAccount = form.nPayeeOrAccount;
    if (transferAccount == 0)
      return problem->Set(kTransactionPayeeControl, "Select a valid account for this transfer.");
  } else {
    payee = form.nPayeeOrAccount;
  }

  int category = form.nSubCategory != 0 ? form.nSubCategory : form.nCategory;
  if (category == 0) {
    LCategoriesTable categories(store);
    category = NotCategorizedKey(categories);
  }

  // The whole note, trimmed of its blanks: the column keeps any length.
  checked->strNote = form.strNote;
  checked->strNote.erase(0, checked->strNote.find_first_not_of(' '));
  checked->strNote.erase(checked->strNote.find_last_not_of(' ') + 1);
  char amountText[kShortTextSize];
  TrimmedCopy(form.szAmountText, amountText);
  if (!profile->IsValidAmount(amountText))
    return problem->Set(kTransactionAmountControl, "Please enter a valid transaction amount.");
  const int64_t amount = ParseMoney(*profile, amountText);
  // The limit holds for the magnitude: a payment of the limit is as refused
  // as a deposit of it.
  if (amount >= kMoneyLimit || amount <= -kMoneyLimit) {
    char limit[kShortTextSize], message[kShortTextSize];
    FormatMoney(*profile, kMoneyLimit, limit, "", false);
    SNPrintf(message, sizeof message, "The amount must be less than %s.", limit);
    return problem->Set(kTransactionAmountControl, message);
  }
  const bool stored = !IsNewRecordKey(form.szKey);
  // A negative deposit is refused unless it is the amount the stored
  // transaction already had (schedules may post such deposits).
  if (type == kTransactionDeposit && amount < 0 && (!stored || amount != form.nOpenedAmount))
    return problem->Set(kTransactionAmountControl, "Enter positive amount for Deposit Transaction.");
  const int64_t storedAmount = type == kTransactionDeposit ? amount : -amount;

  // A new row is cleared and reconciled when it is the reconciliation's
  // balancing entry; a stored one keeps its cleared mark.
  bool cleared = form.bReconciledEntry;
  if (stored) {
    LTransaction row;
    if (!transactions.GetLiveRecord(row, form.szKey))
      return problem->Set(0, "Cannot open transaction and save changes.", "Edit Transaction");
    // The split lines add up to the stored amount: the amount changes only
    // after the split is removed.
    if (row.GetBool("SplitTransaction", false) && row.GetInt64("Amount", 0) != storedAmount)
      return problem->Set(kTransactionAmountControl,
                          "This transaction is split. Remove its split lines before changing "
                          "its amount.");
    if (form.bKeepReconciledFigures && row.GetBool("Reconciled", false)) {
      const int changed = ReconciledFigureChanged(row, form.nAccount, storedAmount, date);
      if (changed != 0)
        return problem->Set(changed,
                            "This transaction is reconciled. Its account, amount and date cannot "
                            "be changed.");
    }
    const int conflict = ReconciledCounterpartConflict(transactions, row, storedAmount, transferAccount, date);
    if (conflict != 0)
      return problem->Set(conflict,
                          "The other side of this transfer is reconciled. Its account, amount "
                          "and date cannot be changed.");
    cleared = row.GetBool("Cleared", false);
    row.Reset();
  }

  checked->bStored = stored;
  checked->values = LTransactionFields{.nAccount = form.nAccount,
                                       .nAmount = storedAmount,
                                       .nPayee = payee,
                                       .nTransferAccount = transferAccount,
                                       .szNote = checked->strNote.c_str(),
                                       .nCategory = category,
                                       .szDate = date,
                                       .szNumber = number,
                                       .nTaxDeductible = TaxCodeFromName(form.szTaxText),
                                       .bCleared = cleared,
                                       .nType = type,
                                       .bReconciled = !stored && form.bReconciledEntry};
  return kFormSaved;
}

// Writes a checked form: the transaction (inserted, or rewritten with its
// counterpart), the account's check counter, the payee's default category
// and the rebuilt balances, in one write transaction. The key of the
// written transaction goes to key; false when a write failed (all rolled
// back).
bool WriteTransactionForm(LDataStore* store, LTransactionsTable& transactions, const LTransactionForm& form,
                          const CheckedTransactionForm& checked, char key[kShortTextSize]) {
  const LTransactionFields& values = checked.values;
  // The balances are rebuilt once, before the commit.
  LBalanceBatchScope batch(transactions);
  LSQLWriteTransaction transaction(store);
  bool written = false;
  if (transaction.IsActive()) {
    if (checked.bStored) {
      written = UpdateTransaction(transactions, form.szKey, values);
      CopyStringBounded(key, form.szKey, kShortTextSize);
    } else {
      written = InsertTransactionAndRefresh(transactions, key, values);
    }
  }
  LAccountsTable accounts(store);
  LTransaction checkAccount;
  if (written && values.nType == kTransactionCheck && accounts.GetLiveRecord(checkAccount, checked.szAccountKey)) {
    const int64_t highest = checkAccount.GetInt64("AcctCurrentCheckNum", 0);
    const int64_t typed = ParseInt64(checked.szNumber);
    if (typed > highest) {
      checkAccount.SetInt64("AcctCurrentCheckNum", typed);
      written = checkAccount.Save();
    }
  }
  if (written && values.nPayee != 0 && values.nType != kTransactionTransfer) {
    char payeeKey[kShortTextSize];
    KeyText(values.nPayee, payeeKey);
    LPayAccountsTable payees(store);
    LTransaction payeeRecord;
    if (payees.GetLiveRecord(payeeRecord, payeeKey)) {
      payeeRecord.SetInt("Category", values.nCategory);
      written = payeeRecord.Save();
    }
  }
  // After a failed write the batch goes unrebuilt with its scope, so that
  // nothing is rebuilt outside the rolled back transaction.
  return written && batch.Close() && transaction.Commit();
}

}  // namespace

LFormResult SaveTransaction(LProfile* profile, LTransactionForm* form, LOverBudgetTest overBudget,
                            LFormProblem* problem, std::string* warning) {
  warning->clear();
  LTransactionsTable transactions(profile->pStore);
  CheckedTransactionForm checked;
  const LFormResult result = CheckTransactionForm(profile, transactions, *form, problem, &checked);
  if (result != kFormSaved) return result;

  const LTransactionFields& values = checked.values;
  if (overBudget && values.nType != kTransactionDeposit && values.nCategory != 0 && values.nAmount < 0) {
    char budgets[kShortTextSize];
    if (overBudget(transactions, checked.bStored ? form->szKey : "", form->nAccount, values.nCategory, -values.nAmount,
                   budgets))
      FormatOverBudgetWarning(profile->pStore, values.nCategory, budgets, warning);
  }

  char key[kShortTextSize] = "";
  if (!WriteTransactionForm(profile->pStore, transactions, *form, checked, key)) return kFormNotWritten;
  CopyStringBounded(form->szKey, key, sizeof form->szKey);
  if (values.nType == kTransactionCheck)
    CopyStringBounded(form->szAcceptedCheckNumber, checked.szNumber, sizeof form->szAcceptedCheckNumber);
  return kFormSaved;
}

// ---- The journals' Delete ----

namespace {

// Whether the transaction's transfer counterpart is live and reconciled.
bool IsCounterpartReconciled(LTransactionsTable& table, LTransaction& row) {
  LTransaction counterpart;
  return table.LoadTransferCounterpart(row, counterpart) && counterpart.GetBool("Reconciled", false);
}

// The keys once each, in their first order.
std::vector<int64_t> UniqueKeys(const std::vector<int64_t>& keys) {
  std::vector<int64_t> unique;
  for (const int64_t key : keys)
    if (std::find(unique.begin(), unique.end(), key) == unique.end()) unique.push_back(key);
  return unique;
}

}  // namespace

bool DeleteJournalTransactions(LProfile* profile, const std::vector<int64_t>& keys, LJournalDeletion* result) {
  *result = LJournalDeletion();
  LTransactionsTable transactions(profile->pStore);
  LJournalDeletion done;
  LSQLWriteTransaction transaction(profile->pStore);
  if (!transaction.IsActive()) return false;
  for (const int64_t number : UniqueKeys(keys)) {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%lld", static_cast<long long>(number));
    LTransaction row;
    // Deleted meanwhile (also as the counterpart of an earlier key).
    if (!transactions.GetLiveRecord(row, key)) continue;
    if (row.GetBool("Reconciled", false) || IsCounterpartReconciled(transactions, row)) {
      ++done.nKeptReconciled;
      continue;
    }
    if (!transactions.DeleteTransaction(key)) return false;
    ++done.nDeleted;
  }
  if (!transaction.Commit()) return false;
  *result = done;
  return true;
}

bool HasDeletableSplitTransaction(LProfile* profile, const std::vector<int64_t>& keys) {
  LTransactionsTable transactions(profile->pStore);
  for (const int64_t number : keys) {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%lld", static_cast<long long>(number));
    LTransaction row;
    if (transactions.GetLiveRecord(row, key) && !row.GetBool("Reconciled", false) &&
        row.GetBool("SplitTransaction", false))
      return true;
  }
  return false;
}

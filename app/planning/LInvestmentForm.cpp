// The investment dialog's lists, its values from a stored investment and
// its OK rule (LInvestmentForm.h).
#include "app/planning/LInvestmentForm.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/planning/LInvestmentHoldings.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LInvestmentsTable.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// The text of the box when the type uses the field; empty otherwise.
const char* UsedText(int type, LInvestmentField field, const char* text) {
  return InvestmentFieldUsed(type, field) ? text : "";
}

}  // namespace

void ListInvestmentAccounts(LDataStore* store, LKeyedTextRows* out) {
  out->Clear();
  LSQLStatement accounts(store, "SELECT ID, AcctName FROM Accounts WHERE Deleted = 0 AND AcctType = ?1 ORDER BY rowid");
  accounts.BindInt64(1, kAccountTypeInvestment);
  ReadKeyedTextRows(accounts, out);
}

void GetInvestmentAccountName(LDataStore* store, int account, char out[kShortTextSize]) {
  out[0] = '\0';
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", account);
  LAccountsTable accounts(store);
  LTransaction record;
  if (accounts.GetLiveRecord(record, key)) record.GetString("AcctName", "", out);
}

bool LoadInvestmentForm(LProfile* profile, const char* key, LInvestmentForm* form) {
  LInvestmentsTable investments(profile->pStore);
  LTransaction row;
  if (IsNewRecordKey(key) || !investments.GetLiveRecord(row, key)) return false;
  LInvestmentForm filled;
  CopyStringBounded(filled.szKey, row.szKey, sizeof filled.szKey);
  filled.nAccount = row.GetInt("Account", 0);
  row.GetString("TransactionDate", "", filled.szDate);
  filled.nType = row.GetInt("InvestmentType", kInvestmentBuy);
  filled.nSecurity = row.GetInt("Security", 0);
  LString note;
  row.GetLongString("Note", "", note);
  filled.strNote = note.c_str();
  LInvestmentAmounts amounts;
  amounts.nShares = row.GetInt("NumberOfShares", 0);
  amounts.nPrice = row.GetInt64("PricePaid", 0);
  amounts.nCommission = row.GetInt64("Commission", 0);
  amounts.nTotal = row.GetInt64("TotalCost", 0);
  // Each stored sign is a negation of the shown one: turning again undoes it.
  TurnInvestmentSigns(filled.nType, amounts);
  SNPrintf(filled.szSharesText, sizeof filled.szSharesText, "%d", amounts.nShares);
  FormatMoney(*profile, amounts.nPrice, filled.szPriceText, "", false);
  FormatMoney(*profile, amounts.nCommission, filled.szCommissionText, "", false);
  FormatMoney(*profile, amounts.nTotal, filled.szTotalText, "", false);
  *form = filled;
  return true;
}

LFormResult SaveInvestmentForm(LProfile* profile, LInvestmentForm* form, LFormProblem* problem) {
  *problem = LFormProblem();
  LDataStore* store = profile->pStore;
  const int type = form->nType;

  // 1. The amount boxes the type uses; the others read as empty.
  LInvestmentAmounts amounts;
  if (CheckInvestmentShares(UsedText(type, kInvestmentShares, form->szSharesText), kInvestmentSharesControl,
                            &amounts.nShares, problem) != kFormSaved ||
      CheckInvestmentAmountBox(*profile, kInvestmentPrice, UsedText(type, kInvestmentPrice, form->szPriceText),
                               kInvestmentPriceControl, &amounts.nPrice, problem) != kFormSaved ||
      CheckInvestmentAmountBox(*profile, kInvestmentCommission,
                               UsedText(type, kInvestmentCommission, form->szCommissionText),
                               kInvestmentCommissionControl, &amounts.nCommission, problem) != kFormSaved ||
      CheckInvestmentAmountBox(*profile, kInvestmentTotal, form->szTotalText, kInvestmentTotalControl, &amounts.nTotal,
                               problem) != kFormSaved)
    return kFormInvalid;

  // 2.-3. The date stays on or before the account's last reconciliation.
  time_t date = 0;
  if (!ReadScheduleDate(form->szDate, &date))
    return problem->Set(kInvestmentDateControl, "Please choose a valid date.");
  char accountKey[kShortTextSize], lastReconciled[kShortTextSize] = "";
  SNPrintf(accountKey, sizeof accountKey, "%d", form->nAccount);
  LAccountsTable accounts(store);
  LTransaction account;
  if (accounts.GetLiveRecord(account, accountKey)) account.GetString("LastReconciled", "", lastReconciled);
  if (lastReconciled[0] && std::strcmp(lastReconciled, "0") != 0) {
    time_t reconciled = 0;
    ParseDateTime(&reconciled, lastReconciled, "00:00:00");
    if (reconciled != 0 && reconciled < date)
      return problem->Set(kInvestmentDateControl,
                          "A reconciled transaction can not have a date past the last reconciled date.");
  }
  char dateText[kShortTextSize];
  FormatDate(date, dateText);

  // 4.-5. The total worked out and the signs turned for storing.
  if (!PrepareInvestmentAmounts(type, amounts)) {
    char limit[kShortTextSize], message[kShortTextSize];
    FormatMoney(*profile, kMoneyLimit, limit, "", false);
    SNPrintf(message, sizeof message, "The amount must be less than %s.", limit);
    return problem->Set(kInvestmentTotalControl, message);
  }
  const int security = form->nSecurity > 0 ? form->nSecurity : 0;

  // 6. The row. The stored one and the holdings are read in the write's
  // own transaction, so the question is about the book as it will be.
  LInvestmentsTable investments(store);
  const bool stored = !IsNewRecordKey(form->szKey);
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return kFormNotWritten;
  bool cleared = false;
  int storedAccount = 0;  // the account the stored row leaves, if it moves
  std::vector<LHoldingRow> replaced;
  if (stored) {
    LTransaction row;
    LHoldingRow held;
    if (!investments.GetLiveRecord(row, form->szKey) || !ReadHoldingRow(store, form->szKey, &held))
      return problem->Set(0, "Cannot open transaction and save changes.", "Edit Investment");
    cleared = row.GetBool("Cleared", false);
    storedAccount = row.GetInt("Account", 0);
    replaced.push_back(held);
  }
  // A save that leaves a holding short (a sale of more than is held, on its
  // date or on a later day, or a buy lowered, moved or changed) is more
  // often a slip than a short sale: the user says which.
  if (!form->bShortSaleConfirmed) {
    LHoldingRow written{.nAccount = form->nAccount, .nSecurity = security, .nType = type, .nShares = amounts.nShares};
    CopyStringBounded(written.szDate, dateText, sizeof written.szDate);
    const LFormResult asked =
        CheckHoldingsLeftShort(*profile, replaced, &written, stored ? "Edit Investment" : "Add Investment", problem);
    if (asked != kFormSaved) return asked;
  }
  char key[kShortTextSize] = "";
  const LInvestmentFields fields{.nAccount = form->nAccount,
                                 .szNote = form->strNote.c_str(),
                                 .szDate = dateText,
                                 .bCleared = cleared,
                                 .nType = type,
                                 .nSecurity = security,
                                 .nShares = amounts.nShares,
                                 .nPricePaid = amounts.nPrice,
                                 .nCommission = amounts.nCommission,
                                 .nTotalCost = amounts.nTotal};
  bool written = stored ? investments.UpdateInvestment(form->szKey, fields) : investments.AddInvestment(key, fields);
  // The current balances of the accounts concerned go with the row.
  for (const int touched : {form->nAccount, storedAccount}) {
    if (!written || touched == 0) continue;
    KeyText(touched, accountKey);
    written = accounts.UpdateCurrentBalance(accountKey);
  }
  if (!written || !transaction.Commit()) return kFormNotWritten;
  if (!stored) CopyStringBounded(form->szKey, key, sizeof form->szKey);
  return kFormSaved;
}

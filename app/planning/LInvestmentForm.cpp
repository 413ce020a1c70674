// The investment dialog's lists, its values from a stored investment and
// its OK rule (LInvestmentForm.h).
#include "app/planning/LInvestmentForm.h"

#include <cstring>
#include <ctime>
#include <string>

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

// The live buys, sells and dividends of the security in the account, the
// investment of `leftOut` (0: none) not counted: their shares up to the
// date (?3), then those of each later day.
#define PW_HOLDING_ROWS                                                                                          \
  "FROM Investments WHERE Account = ?1 AND IFNULL(Security, 0) = ?2 AND Deleted = 0 AND CAST(InvestmentType AS " \
  "INTEGER) IN (0, 1, 2) AND ID IS NOT ?4"
constexpr const char* kSharesHeldSQL =
    "SELECT IFNULL(SUM(NumberOfShares), 0) " PW_HOLDING_ROWS " AND TransactionDate <= DATE(?3)";
constexpr const char* kLaterSharesSQL = "SELECT TransactionDate, SUM(NumberOfShares) " PW_HOLDING_ROWS
                                        " AND TransactionDate > DATE(?3) GROUP BY TransactionDate ORDER BY 1";
#undef PW_HOLDING_ROWS

// The shares of the security the account holds on the date, and the fewest
// it holds on a later day (the rows above) with the first such day.
struct LHolding {
  int64_t nOnDate = 0;
  int64_t nLowestLater = 0;  // nOnDate when no later day holds fewer
  std::string strLowestDay;  // "YYYY-MM-DD" of nLowestLater; empty when none holds fewer
};

LHolding SharesHeldFrom(LDataStore* store, int account, int security, const char* date, int64_t leftOut) {
  auto bind = [&](LSQLStatement& rows) {
    rows.BindInt64(1, account);
    rows.BindInt64(2, security);
    rows.BindText(3, date);
    rows.BindInt64(4, leftOut);
  };
  LSQLStatement upToDate(store, kSharesHeldSQL), laterDays(store, kLaterSharesSQL);
  bind(upToDate);
  bind(laterDays);
  LHolding holding;
  int64_t held = holding.nOnDate = holding.nLowestLater = upToDate.Step() ? upToDate.GetInt64(0, 0) : 0;
  while (laterDays.Step()) {
    held += laterDays.GetInt64(1, 0);
    if (held >= holding.nLowestLater) continue;
    holding.nLowestLater = held;
    holding.strLowestDay = laterDays.GetText(0);
  }
  return holding;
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
  const int shares = amounts.nShares;
  if (!PrepareInvestmentAmounts(type, amounts)) {
    char limit[kShortTextSize], message[kShortTextSize];
    FormatMoney(*profile, kMoneyLimit, limit, "", false);
    SNPrintf(message, sizeof message, "The amount must be less than %s.", limit);
    return problem->Set(kInvestmentTotalControl, message);
  }
  const int security = form->nSecurity > 0 ? form->nSecurity : 0;

  // 6. The row.
  LInvestmentsTable investments(store);
  const bool stored = !IsNewRecordKey(form->szKey);
  bool cleared = false;
  if (stored) {
    LTransaction row;
    if (!investments.GetLiveRecord(row, form->szKey))
      return problem->Set(0, "Cannot open transaction and save changes.", "Edit Investment");
    cleared = row.GetBool("Cleared", false);
  }
  // A sale of more than is held, on its date or on any later day (a sale
  // dated back before later sales), is more often a slip than a short sale:
  // the user says which.
  if (type == kInvestmentSell && !form->bShortSaleConfirmed) {
    const LHolding held =
        SharesHeldFrom(store, form->nAccount, security, dateText, stored ? ParseInt64(form->szKey) : 0);
    if (shares > held.nOnDate || shares > held.nLowestLater) {
      // Short on its own date, else first on the later day that holds fewest.
      const bool onDate = shares > held.nOnDate;
      char question[kShortTextSize], day[kShortTextSize];
      if (onDate) {
        CopyStringBounded(day, "that date", sizeof day);
      } else {
        char shown[kShortTextSize];
        FormatLocaleDate(held.strLowestDay.c_str(), shown);
        SNPrintf(day, sizeof day, "%s, after a later sale", shown);
      }
      SNPrintf(question, sizeof question,
               "This sale of %d shares is more than the %lld shares of the security that the account holds on "
               "%s.\r\n\r\nDo you want to save it as a short sale?",
               shares, static_cast<long long>(onDate ? held.nOnDate : held.nLowestLater), day);
      problem->Set(kInvestmentSharesControl, question, stored ? "Edit Investment" : "Add Investment");
      return kFormNeedsConfirm;
    }
  }
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return kFormNotWritten;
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
  const bool written =
      stored ? investments.UpdateInvestment(form->szKey, fields) : investments.AddInvestment(key, fields);
  if (!written || !transaction.Commit()) return kFormNotWritten;
  if (!stored) CopyStringBounded(form->szKey, key, sizeof form->szKey);
  return kFormSaved;
}

// Find's matching of transactions and investments (LFindMatch.h).
#include "app/shell/LFindMatch.h"

#include <algorithm>
#include <string>

#include "app/shell/LRegisterModel.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

std::string Lower(std::string text) {
  MakeLowerInPlace(text.data());
  return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The test of TransactionMatchesText on the transaction's fields as read.
bool FieldsMatchText(LProfile* profile, const char* number, const char* payeeText, const char* note, int64_t amount,
                     const char* text) {
  const std::string search = Lower(text);
  if (Contains(Lower(number), search) || Contains(Lower(payeeText), search) || Contains(Lower(note), search))
    return true;
  if (amount < 0) amount = NegateAmount(amount);
  char field[kShortTextSize];
  FormatMoneyNoSymbol(*profile, amount, field, "", false);
  if (Contains(field, text)) return true;
  FormatMoney(*profile, amount, field, "", false);
  return Contains(field, text);
}

}  // namespace

bool TransactionMatchesText(LProfile* profile, const char* key, const char* text) {
  LTransactionsTable transactions(profile->pStore);
  LTransaction record;
  if (!transactions.GetLiveRecord(record, key)) return false;
  char number[kShortTextSize], payee[kShortTextSize];
  record.GetString("TransactionNumber", "", number);
  transactions.GetPayeeText(key, payee);
  LString note;
  record.GetLongString("Note", "", note);
  return FieldsMatchText(profile, number, payee, note.c_str(), record.GetInt64("Amount", 0), text);
}

LTransactionTextMatches::LTransactionTextMatches(LProfile* profile, int account, const char* text) {
  LDataStore* store = profile->pStore;
  // The names as GetPayeeText reads them: a payee's or a transfer
  // account's row whether it is deleted or not.
  LNameLookup payees(store, "SELECT PayName FROM PayAccounts WHERE ID = ?1");
  LNameLookup accounts(store, "SELECT AcctName FROM Accounts WHERE ID = ?1");
  LSQLStatement rows(store, StringPrintf("SELECT ID, TransactionNumber, PayAccount, ReferencedAccount, Note, Amount "
                                         "FROM Transactions WHERE Account = ?1 AND %s",
                                         kLiveUnlessSet)
                                .c_str());
  rows.BindInt64(1, account);
  while (rows.Step()) {
    const int64_t amount = rows.GetInt64(5, 0);
    char number[kShortTextSize], payee[kShortTextSize] = "";
    CopyStringBounded(number, rows.GetText(1), sizeof number);
    const int64_t transferAccount = rows.GetInt64(3, 0);
    const int64_t payeeKey = rows.GetInt64(2, 0);
    if (transferAccount != 0) {
      char name[kShortTextSize];
      CopyStringBounded(name, accounts.Name(transferAccount).c_str(), sizeof name);
      SNPrintf(payee, sizeof payee, amount <= 0 ? "Transfer to %s" : "Transfer from %s", name);
    } else if (payeeKey != 0) {
      CopyStringBounded(payee, payees.Name(payeeKey).c_str(), sizeof payee);
    }
    if (FieldsMatchText(profile, number, payee, rows.GetText(4), amount, text)) arrKeys.push_back(rows.GetInt64(0, 0));
  }
  std::sort(arrKeys.begin(), arrKeys.end());
}

bool LTransactionTextMatches::Contains(int64_t key) const {
  return std::binary_search(arrKeys.begin(), arrKeys.end(), key);
}

bool InvestmentMatchesText(LProfile* profile, const char* key, const char* text) {
  LInvestmentsTable investments(profile->pStore);
  LTransaction record;
  if (!investments.GetLiveRecord(record, key)) return false;
  const std::string search = Lower(text);
  char field[kShortTextSize] = "", securityKey[kShortTextSize];
  record.GetString("Security", "", securityKey);
  LSecuritiesTable securities(profile->pStore);
  LTransaction security;
  // A deleted security's name too: the investment list still shows it.
  if (securityKey[0] && securities.GetLiveRecord(security, securityKey, true)) {
    security.GetString("SecurityName", "", field);
    if (Contains(Lower(field), search)) return true;
  }
  // The cash amount as the investment list shows it.
  FormatMoney(*profile, InvestmentCash(record.GetInt64("InvestmentType", -1), record.GetInt64("TotalCost", 0)),
              field, "", false);
  return Contains(Lower(field), search);
}

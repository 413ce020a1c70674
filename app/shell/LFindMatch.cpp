// Find's matching of transactions and investments (LFindMatch.h).
#include "app/shell/LFindMatch.h"

#include <string>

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

}  // namespace

bool TransactionMatchesText(LProfile* profile, const char* key, const char* text) {
  LTransactionsTable transactions(profile->pStore);
  LTransaction record;
  if (!transactions.GetLiveRecord(record, key)) return false;
  const std::string search = Lower(text);
  char field[kShortTextSize];
  record.GetString("TransactionNumber", "", field);
  if (Contains(Lower(field), search)) return true;
  transactions.GetPayeeText(key, field);
  if (Contains(Lower(field), search)) return true;
  LString note;
  record.GetLongString("Note", "", note);
  if (Contains(Lower(note.c_str()), search)) return true;
  int64_t amount = record.GetInt64("Amount", 0);
  if (amount < 0) amount = NegateAmount(amount);
  FormatMoneyNoSymbol(*profile, amount, field, "", false);
  if (Contains(field, text)) return true;
  FormatMoney(*profile, amount, field, "", false);
  return Contains(field, text);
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
  if (securityKey[0] && securities.GetLiveRecord(security, securityKey)) {
    security.GetString("SecurityName", "", field);
    if (Contains(Lower(field), search)) return true;
  }
  // The cash amount as the investment list shows it.
  FormatMoney(*profile, InvestmentCash(record.GetInt64("InvestmentType", -1), record.GetInt64("TotalCost", 0)),
              field, "", false);
  return Contains(Lower(field), search);
}

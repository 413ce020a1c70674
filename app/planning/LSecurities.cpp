// The securities list's rows, search and delete, and the Add/Edit Security
// dialog's values and save rule (LSecurities.h).
#include "app/planning/LSecurities.h"

#include <iterator>

#include "app/planning/LInvestments.h"
#include "datastore/LDocument.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

bool ListSecurities(LSecuritiesTable& table, LRecordOrder order, LKeyedTextRows* rows) {
  rows->Clear();
  // By name, a NULL name sorts like an empty one, and NOCASE ignores the case of ASCII letters
  // only. The rowid settles ties, so "Acme" and "ACME" keep a fixed order between reads.
  const LString sql =
      StringPrintf("SELECT ID, SecurityName FROM Securities WHERE %s ORDER BY %s", kLiveWhenZero,
                   order == kRecordsByName ? "IFNULL(SecurityName, '') COLLATE NOCASE, rowid" : "rowid");
  return ReadKeyedTextRows(table.pStore, sql.c_str(), rows);
}

void ReadSecurityName(LSecuritiesTable& table, int key, char out[kShortTextSize]) {
  // Emptied first, so that each way out leaves a terminated string.
  out[0] = '\0';
  if (key <= 0) return;
  char keyText[kShortTextSize];
  SNPrintf(keyText, sizeof keyText, "%d", key);
  LTransaction security;
  // The true argument admits deleted rows; without it, an investment whose security was deleted
  // would lose its name.
  if (table.GetLiveRecord(security, keyText, true)) security.GetString("SecurityName", "", out);
}

bool FindSecuritiesContaining(LSecuritiesTable& table, const char* text, std::vector<int64_t>* keys) {
  // The parentheses matter: AND binds tighter than OR, so without them a deleted security with a
  // matching symbol would be found. Both LIKEs share ?1, so one bound pattern serves them, and the
  // backslash is the character that makes a % or _ in it literal.
  const LString sql = StringPrintf(
      "SELECT ID FROM Securities WHERE %s AND (SecurityName LIKE ?1 ESCAPE '\\' OR Symbol LIKE ?1 "
      "ESCAPE '\\')",
      kLiveWhenZero);
  return ReadMatchingKeys(table.pStore, sql.c_str(), text, keys);
}

bool SecuritiesInUse(LSecuritiesTable& table, const std::vector<std::string>& keys, std::vector<LSecurityUse>* uses) {
  uses->clear();
  // The count is a subquery, so a live security with no scheduled investments still gives a row,
  // holding 0. No row at all means that the security is not live.
  const LString scheduledSQL = StringPrintf(
      "SELECT SecurityName, (SELECT COUNT(*) FROM ScheduledInvestments WHERE SecurityAccount = ?1 AND %s) "
      "FROM Securities WHERE ID = ?1 AND %s",
      kLiveUnlessSet, kLiveWhenZero);
  LSQLStatement security(table.pStore, scheduledSQL.c_str());
  // The LEFT JOIN keeps investments whose account row is missing, under an empty name. Grouping by
  // the account key and not by name keeps two accounts of the same name apart.
  LSQLStatement byAccount(table.pStore,
                          "SELECT IFNULL(a.AcctName, ''), COUNT(*) FROM Investments i LEFT JOIN Accounts a ON "
                          "a.ID = i.Account WHERE i.Security = ?1 AND i.Deleted = 0 GROUP BY i.Account ORDER BY "
                          "i.Account");
  if (!security.IsValid() || !byAccount.IsValid()) return false;
  for (const std::string& key : keys) {
    const int64_t id = ParseInt64(key.c_str());
    // Both statements are prepared once and reused for each key; SQLite requires a reset before
    // new values can be bound to a stepped statement.
    security.Reset();
    security.BindInt64(1, id);
    if (!security.Step()) {
      // Step returns false both at the end of the rows and on an error, so the two are told apart
      // here. After an error, uses may already hold entries for earlier keys and should not be
      // used.
      if (security.Failed()) return false;
      continue;  // not a live security
    }
    LSecurityUse use;
    use.strName = security.GetText(0);
    use.nScheduled = security.GetInt64(1, 0);
    byAccount.Reset();
    byAccount.BindInt64(1, id);
    while (byAccount.Step()) use.arrRowsByAccount.emplace_back(byAccount.GetText(0), byAccount.GetInt64(1, 0));
    if (byAccount.Failed()) return false;
    if (!use.arrRowsByAccount.empty() || use.nScheduled > 0) uses->push_back(std::move(use));
  }
  return true;
}

// Expects at least one use, as SecuritiesInUse guarantees; with none, the sentence would have no
// users to name. With 3 rows in Broker, 2 in IRA and 1 scheduled, it reads: in use by 5 investment
// transactions (3 in Broker, 2 in IRA) and 1 scheduled investment transaction.
std::string DescribeSecurityUse(const LSecurityUse& use) {
  auto count = [](int64_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  int64_t rows = 0;
  std::string accounts;
  for (const auto& [account, n] : use.arrRowsByAccount) {
    rows += n;
    accounts += (accounts.empty() ? "" : ", ") + std::to_string(n) + " in " + account;
  }
  std::string users;
  if (rows > 0) {
    users = count(rows, "investment transaction");
    // With a single account the total is already that account's count, so only its name follows;
    // the list in parentheses is for several accounts.
    users += use.arrRowsByAccount.size() == 1 ? " in " + use.arrRowsByAccount.front().first : " (" + accounts + ")";
  }
  if (use.nScheduled > 0)
    users += (users.empty() ? "" : " and ") + count(use.nScheduled, "scheduled investment transaction");
  // The singular ending needs a total of exactly one: one investment plus one scheduled investment
  // already takes the plural.
  const bool one = rows + use.nScheduled == 1;
  return "\"" + use.strName + "\" is in use by " + users +
         (one ? ", which keeps it and still shows its name." : ", which keep it and still show its name.");
}

bool DeleteSecurities(LSecuritiesTable& table, const std::vector<std::string>& keys) {
  // The first callback tells whether a key is still live, and the second marks it deleted.
  return DeleteLiveRecords(
      table.pStore, keys,
      [&](const char* key) {
        LTransaction security;
        return table.GetLiveRecord(security, key);
      },
      [&](const char* key) { return table.DeleteSecurity(key); });
}

bool LoadSecurityForm(const LProfile& profile, LSecuritiesTable& table, const char* key, LSecurityForm* form) {
  *form = LSecurityForm();
  LTransaction security;
  if (!table.GetLiveRecord(security, key)) return false;
  CopyStringBounded(form->szKey, security.szKey, sizeof form->szKey);
  security.GetString("SecurityName", "", form->szName);
  security.GetString("Symbol", "", form->szSymbol);
  // The price is stored in minor units: with two currency digits, 1250 stands for 12.50.
  FormatMoney(profile, security.GetInt64("Price", 0), form->szPriceText, "", false);
  return true;
}

LFormResult SaveSecurity(const LProfile& profile, LSecuritiesTable& table, const LSecurityForm& form,
                         char keyOut[kShortTextSize], LFormProblem* problem) {
  // Emptied first, so a refusal by the checks below leaves no key behind.
  keyOut[0] = '\0';
  char name[kShortTextSize], symbol[kShortTextSize];
  CopyStringBounded(name, form.szName, sizeof name);
  CopyStringBounded(symbol, form.szSymbol, sizeof symbol);
  // The trimmed copies are what is checked, compared and stored; a name made only of blanks counts
  // as missing.
  TrimBlanks(name);
  TrimBlanks(symbol);
  if (!name[0])
    return problem->Set(kSecurityNameControl, "Please enter a name for this security.", "Security name required");
  // Prices are kept in the currency's minor units (cents): a digit past
  // them would be cut off, so the message says how many the price may have.
  static constexpr const char* kDigitWords[] = {"no", "one", "two", "three", "four"};
  // A negative digit count is treated as 0, which also keeps it a valid index into kDigitWords.
  const int digits = profile.nCurrencyDigits > 0 ? profile.nCurrencyDigits : 0;
  char invalid[kShortTextSize];
  // The words cover 0 to 4 digits: 1 gives "at most one decimal place" and 2 gives "at most two
  // decimal places". From 5 on, the number itself is printed.
  if (digits < static_cast<int>(std::size(kDigitWords)))
    SNPrintf(invalid, sizeof invalid, "Please enter a valid price (at most %s decimal place%s).", kDigitWords[digits],
             digits == 1 ? "" : "s");
  else
    SNPrintf(invalid, sizeof invalid, "Please enter a valid price (at most %d decimal places).", digits);
  int64_t amount = 0;
  // On refusal, CheckAmountBox has been given the problem to fill, so only the result is passed
  // on; the price text goes no further than here.
  if (CheckAmountBox(profile, form.szPriceText, kSecurityPriceControl, "The price should not be negative.", invalid,
                     &amount, problem) != kFormSaved)
    return kFormInvalid;
  const bool adding = IsNewRecordKey(form.szKey);
  const int other = table.FindIdByName(name);
  // An edited security may keep its own name: when key 7 is edited, a match on 7 passes and a
  // match on 9 is refused. When adding, a match on any key is refused; 0 means that no security
  // has the name.
  if (other != 0 && (adding || other != ParseInt64(form.szKey)))
    return problem->Set(kSecurityNameControl, "A security with this name already exists.");
  if (adding) return table.AddSecurity(keyOut, name, symbol, amount) ? kFormSaved : kFormNotWritten;
  if (!table.UpdateSecurity(form.szKey, name, symbol, amount)) return kFormNotWritten;
  // An update keeps the key, so the caller gets the edited one back; when adding, AddSecurity is
  // handed keyOut instead.
  CopyStringBounded(keyOut, form.szKey, kShortTextSize);
  return kFormSaved;
}

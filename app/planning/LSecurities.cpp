// The securities list's rows, search and delete, and the Add/Edit Security
// dialog's values and save rule (LSecurities.h).
#include "app/planning/LSecurities.h"

#include "app/planning/LInvestments.h"
#include "datastore/LDocument.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

bool ListSecurities(LSecuritiesTable& table, LRecordOrder order, LKeyedTextRows* rows) {
  rows->Clear();
  const LString sql =
      StringPrintf("SELECT ID, SecurityName FROM Securities WHERE %s ORDER BY %s", kLiveWhenZero,
                   order == kRecordsByName ? "IFNULL(SecurityName, '') COLLATE NOCASE, rowid" : "rowid");
  return ReadKeyedTextRows(table.pStore, sql.c_str(), rows);
}

bool FindSecuritiesContaining(LSecuritiesTable& table, const char* text, std::vector<int64_t>* keys) {
  const LString sql = StringPrintf(
      "SELECT ID FROM Securities WHERE %s AND (SecurityName LIKE ?1 ESCAPE '\\' OR Symbol LIKE ?1 "
      "ESCAPE '\\')",
      kLiveWhenZero);
  return ReadMatchingKeys(table.pStore, sql.c_str(), text, keys);
}

bool SecuritiesInUse(LSecuritiesTable& table, const std::vector<std::string>& keys, std::vector<std::string>* names) {
  names->clear();
  const LString sql = StringPrintf(
      "SELECT SecurityName FROM Securities WHERE ID = ?1 AND %s AND (EXISTS (SELECT 1 FROM Investments WHERE "
      "Security = ?1 AND Deleted = 0) OR EXISTS (SELECT 1 FROM ScheduledInvestments WHERE SecurityAccount = ?1 "
      "AND %s))",
      kLiveWhenZero, kLiveUnlessSet);
  LSQLStatement used(table.pStore, sql.c_str());
  if (!used.IsValid()) return false;
  for (const std::string& key : keys) {
    used.Reset();
    used.BindInt64(1, ParseInt64(key.c_str()));
    if (used.Step()) names->emplace_back(used.GetText(0));
    if (used.Failed()) return false;
  }
  return true;
}

bool DeleteSecurities(LSecuritiesTable& table, const std::vector<std::string>& keys) {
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
  FormatMoney(profile, security.GetInt64("Price", 0), form->szPriceText, "", false);
  return true;
}

LFormResult SaveSecurity(const LProfile& profile, LSecuritiesTable& table, const LSecurityForm& form,
                         char keyOut[kShortTextSize], LFormProblem* problem) {
  keyOut[0] = '\0';
  char name[kShortTextSize], symbol[kShortTextSize];
  CopyStringBounded(name, form.szName, sizeof name);
  CopyStringBounded(symbol, form.szSymbol, sizeof symbol);
  TrimBlanks(name);
  TrimBlanks(symbol);
  if (!name[0])
    return problem->Set(kSecurityNameControl, "Please enter a name for this security.", "Security name required");
  int64_t amount = 0;
  if (CheckAmountBox(profile, form.szPriceText, kSecurityPriceControl, "The price should not be negative.",
                     "Please enter a valid price.", &amount, problem) != kFormSaved)
    return kFormInvalid;
  const bool adding = IsNewRecordKey(form.szKey);
  const int other = table.FindIdByName(name);
  if (other != 0 && (adding || other != ParseInt64(form.szKey)))
    return problem->Set(kSecurityNameControl, "A security with this name already exists.");
  if (adding) return table.AddSecurity(keyOut, name, symbol, amount) ? kFormSaved : kFormNotWritten;
  if (!table.UpdateSecurity(form.szKey, name, symbol, amount)) return kFormNotWritten;
  CopyStringBounded(keyOut, form.szKey, kShortTextSize);
  return kFormSaved;
}

// What the Securities window and the Add/Edit Security dialog ask of the
// book beyond the data store's LSecuritiesTable: the list's rows, the search
// over names and symbols, deleting the selected securities, and the dialog's
// values with its save rule. Securities are unique by exact name among the
// live ones; a deleted security keeps its row, and investments keep its key.
#pragma once

#include <string>
#include <vector>

#include "app/transactions/LFormProblem.h"
#include "app/transactions/LRecordRows.h"
#include "datastore/LSecuritiesTable.h"

class LProfile;

// Controls of the Add/Edit Security dialog that the rule names.
constexpr int kSecurityNameControl = 102;
constexpr int kSecuritySymbolControl = 104;
constexpr int kSecurityPriceControl = 106;

// The rows (key and name) of the live securities in the order: in table
// order the Securities window's list, by name the security box of the
// investment dialog. The rows are replaced. False when the read failed.
bool ListSecurities(LSecuritiesTable& table, LRecordOrder order, LKeyedTextRows* rows);

// The name of the security of the key, live or deleted since (a row that
// names a deleted security still shows its name); empty for 0 or a key no
// row has.
void ReadSecurityName(LSecuritiesTable& table, int key, char out[kShortTextSize]);

// The sorted keys of the live securities whose name or symbol holds the
// text, letter case ignored (LSecuritiesTable::NameOrSymbolContains over
// every row), read with one statement. False when the read failed.
bool FindSecuritiesContaining(LSecuritiesTable& table, const char* text, std::vector<int64_t>* keys);

// What names one live security: its live investment transactions, counted
// by account, and its live scheduled investment transactions.
struct LSecurityUse {
  std::string strName;  // the security's name
  // Per account with live investment transactions of the security, in
  // account key order: the account's name and how many.
  std::vector<std::pair<std::string, int64_t>> arrRowsByAccount;
  int64_t nScheduled = 0;  // live scheduled investment transactions
};

// What names each live security of the keys that live investment
// transactions or live scheduled investment transactions name, in the
// order of the keys (securities nothing names are left out). False when
// the read failed.
bool SecuritiesInUse(LSecuritiesTable& table, const std::vector<std::string>& keys, std::vector<LSecurityUse>* uses);
// The sentence the delete question gives one security in use: how many
// rows in which accounts name it, and that they keep it.
std::string DescribeSecurityUse(const LSecurityUse& use);

// Marks the live securities of the keys deleted in one write transaction; a
// security no longer live is left alone. False, nothing changed, when a
// write failed.
bool DeleteSecurities(LSecuritiesTable& table, const std::vector<std::string>& keys);

// What the Add/Edit Security dialog shows and collects.
struct LSecurityForm {
  char szKey[kShortTextSize] = {};  // the security edited; empty for a new one
  char szName[kShortTextSize] = {};
  char szSymbol[kShortTextSize] = {};
  char szPriceText[kShortTextSize] = {};  // the price per share as typed or formatted
};

// The live security's values, its price formatted with the regional
// options; false (the values empty) when it is not live.
bool LoadSecurityForm(const LProfile& profile, LSecuritiesTable& table, const char* key, LSecurityForm* form);

// The dialog's OK: the name (trimmed) must be given and must not be another
// live security's, the price box must hold an amount that is not negative
// (empty reads as 0) with no more decimals than the currency keeps (the
// refusal says how many: "Please enter a valid price (at most two decimal
// places)."). Adds the security or rewrites the edited one; its key
// goes to keyOut. kFormInvalid with the problem filled, kFormSaved, or
// kFormNotWritten when the table refused (the security vanished) or the
// write failed.
LFormResult SaveSecurity(const LProfile& profile, LSecuritiesTable& table, const LSecurityForm& form,
                         char keyOut[kShortTextSize], LFormProblem* problem);

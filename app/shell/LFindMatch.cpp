// Find's matching of transactions and investments (LFindMatch.h).
#include "app/shell/LFindMatch.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/kit/LRowTexts.h"
#include "app/shell/LRegisterModel.h"
#include "datastore/LInvestmentsTable.h"
#include "datastore/LSecuritiesTable.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

std::string Lower(std::string text) {
  MakeLowerInPlace(text.data());
  return text;
}

bool HoldsText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The test of TransactionMatchesText on the transaction's fields as read.
bool FieldsMatchText(LProfile* profile, const char* number, const char* payeeText, const char* note, int64_t amount,
                     const char* text) {
  const std::string search = Lower(text);
  if (HoldsText(Lower(number), search) || HoldsText(Lower(payeeText), search) || HoldsText(Lower(note), search))
    return true;
  if (amount < 0) amount = NegateAmount(amount);
  char field[kShortTextSize];
  FormatMoneyNoSymbol(*profile, amount, field, "", false);
  if (HoldsText(field, text)) return true;
  FormatMoney(*profile, amount, field, "", false);
  return HoldsText(field, text);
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

namespace {

// Whether the text could be part of an amount as FormatMoney or
// FormatMoneyNoSymbol writes one: every character of it is a digit or one
// the two write around the digits (the symbol, the separators, blanks).
bool CanBePartOfAmount(LProfile* profile, const char* text) {
  std::string alphabet = "0123456789";
  char field[kShortTextSize];
  for (int64_t amount : {int64_t{0}, int64_t{5}, int64_t{123456789012}, kMoneyLimit - 1}) {
    FormatMoneyNoSymbol(*profile, amount, field, "", false);
    alphabet += field;
    FormatMoney(*profile, amount, field, "", false);
    alphabet += field;
  }
  for (const char* c = text; *c; ++c)
    if (alphabet.find(*c) == std::string::npos) return false;
  return true;
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The keys of the transactions that the whole test is to be run on: the
// account's live rows that may match, read from the index of their texts
// alone (TransactionsByAccountText). A row may match when its number, note
// or payee's name holds the lowered text (SQLite lowers ASCII letters only,
// as the test does for an ASCII text), when it is a transfer with an
// account whose transfer text holds it, or when its amount holds the text
// as typed. Table row ids, ascending; none for a read that failed (then
// *read is false).
std::vector<int64_t> RowsThatMayMatch(LProfile* profile, int account, const std::string& search, const char* text,
                                      bool* read) {
  LDataStore* store = profile->pStore;
  std::string transfers;
  LSQLStatement names(store, "SELECT ID, AcctName FROM Accounts");
  while (names.Step()) {
    const std::string name = names.GetText(1);
    bool matches = false;
    for (const char* format : {"Transfer to %s", "Transfer from %s"}) {
      char payee[kShortTextSize];
      SNPrintf(payee, sizeof payee, format, name.c_str());
      matches = matches || HoldsText(Lower(payee), search);
    }
    if (matches) transfers += (transfers.empty() ? "" : ", ") + std::to_string(names.GetInt64(0, 0));
  }
  const std::string texts =
      "(instr(lower(TransactionNumber), ?2) OR instr(lower(Note), ?2) OR PayAccount IN (SELECT "
      "ID FROM PayAccounts WHERE instr(lower(PayName), ?2)) OR ReferencedAccount IN (" +
      transfers + "))";
  // Without a possible amount the texts decide in SQL; with one, each row's
  // amount is tested here, each different amount once.
  const bool amounts = CanBePartOfAmount(profile, text);
  LSQLStatement rows(store, StringPrintf("SELECT rowid, Amount, %s FROM Transactions WHERE Account = ?1 AND %s%s%s",
                                         amounts ? texts.c_str() : "1", kLiveUnlessSet, amounts ? "" : " AND ",
                                         amounts ? "" : texts.c_str())
                                .c_str());
  rows.BindInt64(1, account);
  rows.BindText(2, search.c_str());
  std::unordered_map<int64_t, bool> amountMatches;
  std::vector<int64_t> found;
  while (rows.Step()) {
    bool may = rows.GetInt64(2, 0) != 0;
    if (!may && amounts) {
      const int64_t amount = rows.GetInt64(1, 0);
      const auto known = amountMatches.find(amount);
      if (known != amountMatches.end()) {
        may = known->second;
      } else {
        may = amountMatches[amount] = FieldsMatchText(profile, "", "", "", amount, text);
      }
    }
    if (may) found.push_back(rows.GetInt64(0, 0));
  }
  *read = !rows.Failed();
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

namespace find_matching {

// The columns of a row that the whole test reads.
constexpr const char* kTestedColumns = "ID, TransactionNumber, PayAccount, ReferencedAccount, Note, Amount";

// The whole test of rows read by a statement of kTestedColumns: the names
// as GetPayeeText reads them (a payee's or a transfer account's row whether
// it is deleted or not), each looked up once.
class LRowTest {
 public:
  LRowTest(LProfile* profile, const char* text)
      : pProfile(profile),
        sText(text),
        payees(profile->pStore, "SELECT PayName FROM PayAccounts WHERE ID = ?1"),
        accounts(profile->pStore, "SELECT AcctName FROM Accounts WHERE ID = ?1") {}

  // Whether the statement's current row matches; kTestedColumns are its
  // columns from `first` on.
  bool Matches(LSQLStatement& rows, int first) {
    const int64_t amount = rows.GetInt64(first + 5, 0);
    char number[kShortTextSize], payee[kShortTextSize] = "";
    CopyStringBounded(number, rows.GetText(first + 1), sizeof number);
    const int64_t transferAccount = rows.GetInt64(first + 3, 0);
    const int64_t payeeKey = rows.GetInt64(first + 2, 0);
    if (transferAccount != 0) {
      char name[kShortTextSize];
      CopyStringBounded(name, accounts.Name(transferAccount).c_str(), sizeof name);
      SNPrintf(payee, sizeof payee, amount <= 0 ? "Transfer to %s" : "Transfer from %s", name);
    } else if (payeeKey != 0) {
      CopyStringBounded(payee, payees.Name(payeeKey).c_str(), sizeof payee);
    }
    return FieldsMatchText(pProfile, number, payee, rows.GetText(first + 4), amount, sText.c_str());
  }

 private:
  LProfile* pProfile;
  std::string sText;
  LNameLookup payees, accounts;
};

}  // namespace find_matching

using find_matching::kTestedColumns;
using find_matching::LRowTest;

// The test of many rows that may match, one key at a time as the walk asks:
// the key's row found through the index of keys, tested whole only when it
// is one of those rows; each answer kept.
class LTransactionTextMatches::LLaterTest {
 public:
  LLaterTest(LProfile* profile, const char* text, std::vector<int64_t> rows)
      : arrRows(std::move(rows)),
        test(profile, text),
        byKey(profile->pStore,
              StringPrintf("SELECT rowid, %s FROM Transactions WHERE ID = ?1", kTestedColumns).c_str()) {}

  bool Contains(int64_t key) {
    const auto known = answers.find(key);
    if (known != answers.end()) return known->second;
    byKey.Reset();
    byKey.BindInt64(1, key);
    const bool matches = byKey.Step() && std::binary_search(arrRows.begin(), arrRows.end(), byKey.GetInt64(0, 0)) &&
                         test.Matches(byKey, 1);
    answers.emplace(key, matches);
    return matches;
  }

 private:
  std::vector<int64_t> arrRows;  // the table rows that may match, ascending
  LRowTest test;
  LSQLStatement byKey;
  std::unordered_map<int64_t, bool> answers;
};

LTransactionTextMatches::LTransactionTextMatches(LProfile* profile, int account, const char* text,
                                                 size_t testedAtOnce) {
  LDataStore* store = profile->pStore;
  const std::string search = Lower(text);
  // An ASCII text is first looked for in the index of the texts, and only
  // the rows that may match are read whole; any other text reads every row
  // of the account.
  bool narrowed = false;
  std::vector<int64_t> candidates;
  if (!search.empty() && IsAscii(search)) candidates = RowsThatMayMatch(profile, account, search, text, &narrowed);
  if (narrowed && candidates.size() > testedAtOnce) {
    pLater = std::make_unique<LLaterTest>(profile, text, std::move(candidates));
    return;
  }
  LRowTest test(profile, text);
  LSQLStatement rows(
      store, narrowed
                 ? StringPrintf("SELECT %s FROM Transactions WHERE rowid = ?1", kTestedColumns).c_str()
                 : StringPrintf("SELECT %s FROM Transactions WHERE Account = ?1 AND %s", kTestedColumns, kLiveUnlessSet)
                       .c_str());
  auto testRow = [&] {
    if (test.Matches(rows, 0)) arrKeys.push_back(rows.GetInt64(0, 0));
  };
  if (narrowed) {
    for (int64_t row : candidates) {
      rows.Reset();
      rows.BindInt64(1, row);
      if (rows.Step()) testRow();
    }
  } else {
    rows.BindInt64(1, account);
    while (rows.Step()) testRow();
  }
  std::sort(arrKeys.begin(), arrKeys.end());
}

LTransactionTextMatches::~LTransactionTextMatches() = default;

bool LTransactionTextMatches::Contains(int64_t key) const {
  if (pLater) return pLater->Contains(key);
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
    if (HoldsText(Lower(field), search)) return true;
  }
  // The cash amount as the investment list shows it.
  FormatMoney(*profile, InvestmentCash(record.GetInt64("InvestmentType", -1), record.GetInt64("TotalCost", 0)), field,
              "", false);
  return HoldsText(Lower(field), search);
}

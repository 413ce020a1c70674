// Many new transactions written in one go (LTransactionBatch.h): kept
// statements, payees found by name through one map, keys handed out in
// runs.
#include "datastore/LTransactionBatch.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "datastore/LPayAccountsTable.h"
#include "datastore/LSQLTable.h"
#include "datastore/LTransactionsTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {
// With this many names held, the next new one empties the map and becomes its only entry.
constexpr size_t kMaxKnownPayeeNames = 65536;  // names a batch remembers at once
}  // namespace

// What one batch keeps between rows. The key runs take the addresses of the two tables, so the
// tables stay declared before them and the State stays in one place on the heap.
struct LTransactionBatch::State {
  LDataStore* pStore;
  LTransactionsTable transactions;
  LPayAccountsTable payees;
  LKeyRun transactionKeys;
  LKeyRun payeeKeys;
  LTransaction cipher;  // makes the protected descriptions
  LString strDescription;
  // The hash and std::equal_to<> allow a look-up by string_view, without building a std::string
  // for each row.
  std::unordered_map<std::string, int64_t, LTextHash, std::equal_to<>> payeeOfName;
  std::unordered_map<int64_t, int> categoryOfPayee;
  LSQLStatement findPayee;
  LSQLStatement addPayee;
  LSQLStatement insert;

  explicit State(LDataStore* store)
      : pStore(store),
        transactions(store),
        payees(store),
        transactionKeys(&transactions.table),
        payeeKeys(&payees.table),
        findPayee(store, kLivePayeeByNameSQL),
        addPayee(store, "INSERT INTO PayAccounts (ID, PayName, Notes, Deleted) VALUES (?1, ?2, '', 0)"),
        insert(store,
               "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, "
               "ReferencedID, Description, Note, Category, TransactionDate, TransactionNumber, "
               "TaxDeductible, Cleared, TransactionType, Deleted, Reconciled, SplitTransaction, "
               "FITID) VALUES (?1, ?2, ?3, ?4, 0, 0, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 0, 0, 0, "
               "?13)") {}
};

LTransactionBatch::LTransactionBatch(LDataStore* store) : pState(std::make_unique<State>(store)) {}

// Defined here because unique_ptr needs the complete State to destroy it.
LTransactionBatch::~LTransactionBatch() = default;

// Tries the map, then the table, then adds the payee. The name enters the map only once its key is
// certain, and *key stays 0 on failure.
bool LTransactionBatch::FindOrAddPayee(const char* name, int64_t* key) {
  *key = 0;
  State& s = *pState;
  const auto known = s.payeeOfName.find(std::string_view(name));
  if (known != s.payeeOfName.end()) {
    *key = known->second;
    return true;
  }
  s.findPayee.Reset();
  s.findPayee.BindText(1, name);
  if (s.findPayee.Step()) {
    *key = s.findPayee.GetInt64(0, 0);
  } else {
    // Step is also false after an error; without this test a failed read would add a second payee
    // of the same name.
    if (s.findPayee.Failed()) return false;
    char newKey[kShortTextSize];
    if (!s.payeeKeys.Next(newKey)) return false;
    s.addPayee.Reset();
    s.addPayee.BindText(1, newKey);
    s.addPayee.BindText(2, name);
    if (!s.addPayee.Run()) return false;
    *key = ParseInt64(newKey);
  }
  s.findPayee.Reset();
  // The map only spares look-ups by the indexed name: past its bound it
  // starts again, so that a statement of many names does not hold them all.
  if (s.payeeOfName.size() >= kMaxKnownPayeeNames) s.payeeOfName = {};
  s.payeeOfName.emplace(name, *key);
  return true;
}

bool LTransactionBatch::Insert(char keyOut[kShortTextSize], const LBatchTransaction& row) {
  State& s = *pState;
  if (!s.transactionKeys.Next(keyOut)) return false;
  s.cipher.MakeProtectedText(row.szDescription, s.strDescription);
  LSQLStatement& q = s.insert;
  q.Reset();
  q.BindText(1, keyOut);
  q.BindInt64(2, row.nAccount);
  q.BindInt64(3, row.nAmount);
  q.BindInt64(4, row.nPayee);
  // The texts stay put until the statement has run: bound in place.
  auto bind = [&q](int n, const char* text) { q.BindStaticText(n, text, std::strlen(text)); };
  // Parameter numbers are not column positions: ReferencedAccount and ReferencedID are fixed zeros
  // in the SQL, so Description, the seventh column, is ?5. The buffer is reused by the next
  // Insert.
  q.BindStaticText(5, s.strDescription.c_str(), s.strDescription.nLength);
  bind(6, row.szNote);
  q.BindInt64(7, row.nCategory);
  bind(8, row.szDate);
  bind(9, row.szNumber);
  q.BindInt64(10, row.nTaxDeductible);
  q.BindInt64(11, row.bCleared ? 1 : 0);
  q.BindInt64(12, row.nType);
  // Null and empty ids are both stored as NULL; ?13 is bound on either path, so no row relies on
  // the previous row's value.
  if (row.szFITID && *row.szFITID) {
    bind(13, row.szFITID);
  } else {
    q.BindNull(13);
  }
  const bool written = q.Run();
  q.Reset();
  if (!written) keyOut[0] = '\0';
  return written;
}

// A later call replaces the earlier one: 3, then 8, for the same payee writes just 8.
void LTransactionBatch::SetPayeeCategory(int64_t payee, int category) { pState->categoryOfPayee[payee] = category; }

// Stops at the first failure, leaving earlier updates in the caller's transaction, so false must
// lead to a rollback. The collected categories are cleared only after all are written.
bool LTransactionBatch::Finish() {
  State& s = *pState;
  LSQLStatement update(s.pStore, "UPDATE PayAccounts SET Category = ?1 WHERE ID = ?2");
  for (const auto& [payee, category] : s.categoryOfPayee) {
    update.Reset();
    update.BindInt64(1, category);
    update.BindInt64(2, payee);
    if (!update.Run()) return false;
  }
  s.categoryOfPayee.clear();
  return s.transactionKeys.Finish() && s.payeeKeys.Finish();
}

// A random but realistic book written through the data store: accounts of
// every type (assets and liabilities), transactions spread over the years
// with transfers between accounts, split transactions, void and reconciled
// ones. The tests check balances on small books; the benchmark times the
// balance routines on a large one. The same seed gives the same book.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"

namespace pwtest {

struct BookOptions {
  int transactions = 1000;  // InsertTransaction calls; a transfer writes two rows
  int accounts = 10;
  int firstYear = 2005;
  int years = 20;
  uint32_t seed = 1;
  // Payees written before the transactions, named as on bank statements; the
  // transactions name payees 1 to 50 whether or not they are written.
  int payees = 0;
};

struct Book {
  std::vector<int> accounts;              // keys of the accounts made
  std::vector<std::string> transactions;  // keys InsertTransaction gave back
};

inline Book GenerateBook(LDataStore* store, const BookOptions& options) {
  Book book;
  std::mt19937 random(options.seed);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };

  LSQLWriteTransaction transaction(store);
  LAccountsTable accounts(store);
  for (int i = 0; i < options.accounts; ++i) {
    LTransaction account;
    accounts.table.NewRecord(account);
    char name[64];
    std::snprintf(name, sizeof name, "Account %d", i + 1);
    account.SetString("AcctName", name);
    account.SetInt("AcctType", 1 + i % 6);  // 3 credit card and 6 loan are liabilities
    account.SetInt64("AcctStartingBal", static_cast<int64_t>(below(2000000)) - 500000);
    account.SetString("Deleted", "0");
    account.Save();
    book.accounts.push_back(std::stoi(account.szKey));
  }

  // Drawn from no random numbers, so a book with payees holds the same
  // transactions as one without.
  static const char* const kPayeeNames[] = {"CORNER GROCERY", "CITY WATER UTILITY", "FUEL STOP",    "BOOKSHOP",
                                            "PHARMACY",       "ELECTRIC COMPANY",   "CAFE ON MAIN", "HARDWARE STORE"};
  LPayAccountsTable payees(store);
  for (int i = 0; i < options.payees; ++i) {
    char name[96], payeeKey[kShortTextSize];
    std::snprintf(name, sizeof name, "%s %d", kPayeeNames[i % 8], i + 1);
    payees.AddPayee(payeeKey, name, "", false);
  }

  LTransactionsTable transactions(store);
  LSplitTransactionsTable splits(store);
  for (int i = 0; i < options.transactions; ++i) {
    const int account = book.accounts[static_cast<size_t>(below(options.accounts))];
    int transfer = 0;
    if (options.accounts > 1 && below(10) == 0) {
      do {
        transfer = book.accounts[static_cast<size_t>(below(options.accounts))];
      } while (transfer == account);
    }
    // Mostly everyday amounts, a few beyond 2^31 minor units.
    int64_t amount = static_cast<int64_t>(below(400000)) - 300000;
    if (below(200) == 0) amount *= 100000;
    char date[32];
    std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", options.firstYear + below(options.years), 1 + below(12),
                  1 + below(28));
    const bool split = transfer == 0 && below(20) == 0;
    const int payee = transfer == 0 ? 1 + below(50) : 0;
    char key[kShortTextSize];
    // Drawn one by one, in the order GCC evaluated them as arguments.
    const bool reconciled = below(3) == 0;
    const int type = transfer ? 5 : below(5);
    const bool cleared = below(2) == 0;
    const int category = below(30);
    if (!transactions.InsertTransaction(key, {.nAccount = account,
                                              .nAmount = amount,
                                              .nPayee = payee,
                                              .nTransferAccount = transfer,
                                              .nCategory = category,
                                              .szDate = date,
                                              .bCleared = cleared,
                                              .nType = type,
                                              .bReconciled = reconciled,
                                              .bSplit = split}))
      continue;
    book.transactions.emplace_back(key);
    if (split) {
      // Two lines that add up to the transaction's amount.
      const int64_t part = amount / 3;
      for (int64_t lineAmount : {part, amount - part}) {
        LTransaction line;
        splits.table.NewRecord(line);
        line.SetString("TransactionID", key);
        line.SetInt64("Amount", lineAmount);
        line.SetInt("Category", below(30));
        line.SetString("Deleted", "0");
        line.Save();
      }
    }
    if (below(30) == 0) {
      LTransaction record;
      if (transactions.GetLiveRecord(record, key)) {
        record.SetString("Void", "1");
        record.Save();
      }
    }
  }
  transaction.Commit();
  return book;
}

// Copies the program's template data file into a new temporary folder
// (under TMPDIR) as "book.vdb"; the folder in *folder, the copy's path as
// the result, empty when the folder or the copy could not be made.
inline std::string CopyTemplateBook(std::string* folder) {
  char resources[kShortTextSize], templatePath[kShortTextSize];
  GetResourcesFolder(resources, sizeof resources);
  PathJoin(templatePath, resources, "pursewell-0.vdb");
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pw-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  *folder = pattern;
  const std::string path = pattern + "/book.vdb";
  if (!CopyFileSafely(templatePath, path.c_str())) {
    std::fprintf(stderr, "cannot copy the template data file %s\n", templatePath);
    return "";
  }
  return path;
}

}  // namespace pwtest

// The user's data file of the benchmarks that open the main window or its
// windows: installed from the template in the benchmark's temporary home
// (past the first start, so no set-up dialog waits for an answer), and the
// large book of many accounts that several of them time their windows on.
#pragma once
#include <cstdio>

#include "app/shell/LAppDelegate.h"
#include "datastore/LFinance.h"
#include "foundation/LPreferences.h"
#include "testsupport/BookGenerator.h"

// Installs the data file for a book of the given size; false (and says
// why) when the size is none or the file cannot be installed.
inline bool InstallBenchDataFile(int transactions) {
  SetProfileString("Settings", "FirstRun", "1");
  LString problem;
  if (transactions <= 0 || !InstallUserDataFile(&problem)) {
    std::printf("cannot install the data file: %s\n", problem.c_str());
    return false;
  }
  return true;
}

// Writes N transactions over 20 years and 50 accounts (transfers, splits
// and voids) into the installed data file, with its month cache and
// current balances.
inline bool WriteLargeBenchBook(int transactions) {
  LDataStore store("Pursewell");
  pwtest::BookOptions options;
  options.transactions = transactions;
  options.accounts = 50;
  options.payees = 50;
  pwtest::GenerateBook(&store, options);
  if (!RebuildAllMonthlyBalances(&store)) return false;
  LAccountsTable accounts(&store);
  return accounts.UpdateAllCurrentBalances();
}

// Helpers of the planning tests: the book fixture in UTC with a fixed clock
// for the schedules, accounts of each type and split templates.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "foundation/LClock.h"
#include "app/planning/LSchedules.h"
#include "datastore/LDocument.h"
#include "foundation/LDateTime.h"
#include "tests/app/BookFixture.h"
#include "tests/support/ScopedEnv.h"

namespace pwtest {

// The schedules' "now" while a test runs.
inline time_t g_planningNow = 0;
inline time_t PlanningNow() { return g_planningNow; }

// Local noon of the date.
inline time_t NoonOf(const char* date) {
  time_t t = 0;
  ParseDateTime(&t, date, "12:00:00");
  return t;
}

class PlanningBook : public BookFixture {
 protected:
  void SetUp() override {
    env_.Set("TZ", "UTC");
    BookFixture::SetUp();
    // A process that dies still leaves a whole file without the waits for
    // the disk; only a machine that stops would need them.
    profile_.pStore->Exec("PRAGMA synchronous = OFF");
    SetToday("2024-06-15");
    SetClockForTesting(PlanningNow);
  }
  void TearDown() override { SetClockForTesting(nullptr); }

  void SetToday(const char* date) { g_planningNow = NoonOf(date); }

  // An account with that type and starting balance, under a key of its own.
  int AddAccount(int type, long long startingBalance = 0) {
    const int key = nextAccount_++;
    Query(
        "INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentCheckNum, "
        "LastReconciled, Deleted) VALUES (" +
        std::to_string(key) + ", 'Account " + std::to_string(key) + "', " + std::to_string(type) + ", " +
        std::to_string(startingBalance) + ", 0, '0', 0)");
    return key;
  }

  // A split transaction of the account under the key (high keys, clear of
  // those the tests allocate) with split lines given as "(ID, Amount,
  // Category, Note, Deleted)" value lists.
  void AddSplitTemplate(int key, int account, long long amount, const std::string& lines) {
    const std::string k = std::to_string(key);
    Query(
        "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, "
        "SplitTransaction) VALUES (" +
        k + ", " + std::to_string(account) + ", " + std::to_string(amount) +
        ", '2021-01-01', 0, 1); INSERT INTO SplitTransactions (ID, "
        "Amount, Category, Note, Deleted) VALUES " +
        lines + "; UPDATE SplitTransactions SET TransactionID = " + k + " WHERE TransactionID IS NULL");
  }

  ScopedEnv env_;
  int nextAccount_ = 50;
};

}  // namespace pwtest

// A test fixture over a temporary copy of the build's template data file:
// the document (LProfile) with fixed US money options opened on it, the
// sqlite3 tool as the independent reader and writer, and small helpers that
// put categories, payees and transactions into the book with plain SQL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datastore/LDocument.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace pwtest {

class BookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewDataFile();
    RemoveTemplateCategories(path_);  // the tests name their own
    profile_.pStore = OpenStore(path_).release();
    CopyStringBounded(profile_.szDecimalSymbol, ".", kShortTextSize);
    CopyStringBounded(profile_.szThousandsSymbol, ",", kShortTextSize);
    CopyStringBounded(profile_.szCurrencySymbol, "$", kShortTextSize);
    profile_.nCurrencyDigits = 2;
    profile_.nCurrencyOrder = 0;
    profile_.LoadRegionalOptions();
  }

  LDataStore* store() { return profile_.pStore; }

  // Runs statements with the sqlite3 tool; its output.
  std::string Query(const std::string& sql) { return Sql(path_, sql); }

  // Inserts a live category under the next free key and returns the key.
  std::string AddCategory(const std::string& name, int parent, bool header, bool expense = true,
                          const std::string& deleted = "0") {
    const std::string key = NextKey("Categories");
    Query("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES (" + key + ", " +
          Quote(name) + ", " + std::to_string(parent) + ", " + (header ? "1" : "0") + ", " + (expense ? "1" : "0") +
          ", " + Quote(deleted) + ")");
    return key;
  }

  std::string AddPayee(const std::string& name, const std::string& notes = "", const std::string& deleted = "0") {
    const std::string key = NextKey("PayAccounts");
    Query("INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (" + key + ", " + Quote(name) + ", " +
          Quote(notes) + ", 0, " + Quote(deleted) + ")");
    return key;
  }

  // A plain live transaction row; returns its key.
  std::string AddTransaction(int account, long long amount, int type, const std::string& date, int category = 0,
                             int payee = 0, const std::string& extra = "") {
    const std::string key = NextKey("Transactions");
    Query(
        "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, "
        "ReferencedID, Category, TransactionDate, TransactionNumber, Cleared, Deleted, Void, "
        "TransactionType, Reconciled, SplitTransaction) VALUES (" +
        key + ", " + std::to_string(account) + ", " + std::to_string(amount) + ", " + std::to_string(payee) +
        ", 0, 0, " + std::to_string(category) + ", '" + date + "', '', 0, 0, 0, " + std::to_string(type) + ", 0, 0)");
    if (!extra.empty()) Query("UPDATE Transactions SET " + extra + " WHERE ID = " + key);
    return key;
  }

  static std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
      out += c;
      if (c == '\'') out += '\'';
    }
    return out + "'";
  }

  // A key past every row of the table and past its RecordKeys counter, and
  // the counter moved past it, as the program's own allocation does.
  std::string NextKey(const std::string& table) {
    const std::string key = Query("SELECT MAX(IFNULL((SELECT MAX(ID) FROM " + table +
                                  "), 0), IFNULL((SELECT CAST(NextKey AS INTEGER) - 1 FROM "
                                  "RecordKeys WHERE ListName = '" +
                                  table + "'), 0)) + 1");
    Query("DELETE FROM RecordKeys WHERE ListName = '" + table +
          "'; INSERT INTO RecordKeys (ListName, NextKey) VALUES ('" + table + "', '" +
          std::to_string(std::stoll(key) + 1) + "')");
    return key;
  }

  std::string path_;
  LProfile profile_;
};

}  // namespace pwtest

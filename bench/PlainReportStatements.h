// The plain ways to the reports' figures that the report benchmarks measure
// the reports against: the fastest way found to the same figures (one pass
// over the period's rows in table order, summed here in hash maps: a
// GROUP BY would make SQLite sort every row first), and, for comparison,
// the single grouped statement that gives the category report's figures.
#pragma once

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"

// Each category's name, income and expense over the live accounts,
// transfers left out, in the report's order: the counted Transactions rows
// grouped first (by account, category and type), split lines read from
// their own table and grouped likewise, then the few groups joined to their
// accounts and categories. Both groupings sort their rows.
constexpr const char* kGroupedCategories =
    "WITH g AS (SELECT Account, Category, TransactionType, SUM(Amount) AS s FROM Transactions "
    "NOT INDEXED WHERE Deleted = 0 AND IFNULL(Void, 0) = 0 AND TransactionDate BETWEEN '%Q' AND '%Q' AND "
    "IFNULL(SplitTransaction, 0) = 0 AND IFNULL(ReferencedAccount, 0) = 0 GROUP BY 1, 2, 3 UNION ALL "
    "SELECT t.Account, s.Category, t.TransactionType, SUM(s.Amount) FROM SplitTransactions s CROSS JOIN "
    "Transactions t ON t.ID = s.TransactionID WHERE IFNULL(s.Deleted, 0) = 0 AND t.SplitTransaction = 1 AND "
    "t.Deleted = 0 AND IFNULL(t.Void, 0) = 0 AND IFNULL(t.ReferencedAccount, 0) = 0 AND t.TransactionDate "
    "BETWEEN '%Q' AND '%Q' GROUP BY 1, 2, 3) "
    "SELECT CASE WHEN g.Category = 0 THEN 'Not categorized' WHEN k.Parent > 0 THEN "
    "p.PayCategory || ' | ' || k.PayCategory ELSE k.PayCategory END AS name, "
    "SUM(CASE WHEN g.TransactionType = 0 AND y.Asset = 1 THEN g.s ELSE 0 END), "
    "SUM(CASE WHEN IFNULL(g.TransactionType, -1) != 0 THEN -g.s ELSE 0 END) "
    "FROM g JOIN Accounts a ON a.ID = g.Account AND a.Deleted = 0 "
    "JOIN AccountTypes y ON y.ID = a.AcctType "
    "LEFT JOIN Categories k ON k.ID = g.Category AND k.Deleted = 0 "
    "LEFT JOIN Categories p ON p.ID = k.Parent GROUP BY g.Category "
    "ORDER BY name IS NULL, name COLLATE NOCASE, g.Category";

// One row of a report's figures: a name and two amounts.
struct PlainFigure {
  int64_t key = 0;
  std::string name;  // empty: the key names nothing live
  int64_t in = 0;    // income (incoming)
  int64_t out = 0;   // expense (outgoing)
};

// Calls each(account, category, type, amount) for every row of the period
// from..to that counts in the category and budget sums: live, not void, no
// transfer; a split transaction by its live lines (type -1: none).
template <typename Each>
void PlainContributions(LAppSQLDatabase* store, const char* from, const char* to, Each each) {
  struct Owner {
    int64_t account, type;
  };
  std::unordered_map<int64_t, Owner> splits;
  for (LSQLQuery q(store, StringPrintf("SELECT Account, IFNULL(Category, 0), IFNULL(TransactionType, -1), Amount, "
                                       "SplitTransaction, ID FROM Transactions NOT INDEXED WHERE Deleted = 0 AND "
                                       "IFNULL(Void, 0) = 0 AND IFNULL(ReferencedAccount, 0) = 0 AND "
                                       "TransactionDate BETWEEN '%Q' AND '%Q'",
                                       from, to)
                              .c_str());
       q.nColumns; q.Next()) {
    if (q.GetInt64(4, 0) == 1) {
      splits[q.GetInt64(5, 0)] = {q.GetInt64(0, 0), q.GetInt64(2, -1)};
    } else {
      each(q.GetInt64(0, 0), q.GetInt64(1, 0), q.GetInt64(2, -1), q.GetInt64(3, 0));
    }
  }
  for (LSQLQuery q(store, "SELECT TransactionID, IFNULL(Category, 0), Amount FROM SplitTransactions WHERE Deleted = 0");
       q.nColumns; q.Next()) {
    const auto owner = splits.find(q.GetInt64(0, 0));
    if (owner != splits.end()) each(owner->second.account, q.GetInt64(1, 0), owner->second.type, q.GetInt64(2, 0));
  }
}

// Keys and texts of a two-column query.
inline std::unordered_map<int64_t, std::string> PlainNames(LAppSQLDatabase* store, const char* sql) {
  std::unordered_map<int64_t, std::string> names;
  for (LSQLQuery q(store, sql); q.nColumns; q.Next()) {
    char text[kShortTextSize];
    q.GetText(1, "", text);
    names[q.GetInt64(0, 0)] = text;
  }
  return names;
}

// Named figures first, by name ignoring case, then by key; unnamed ones
// last, by key.
inline void SortFigures(std::vector<PlainFigure>& figures) {
  std::sort(figures.begin(), figures.end(), [](const PlainFigure& a, const PlainFigure& b) {
    if (a.name.empty() != b.name.empty()) return b.name.empty();
    const int byName = strcasecmp(a.name.c_str(), b.name.c_str());
    return byName != 0 ? byName < 0 : a.key < b.key;
  });
}

// The category report's figures: each category's income (deposits into live
// asset accounts) and expense (other types in live accounts, negated), in the
// report's order ("Not categorized" for key 0; empty names for categories
// that are not live).
inline std::vector<PlainFigure> ScanCategoryFigures(LAppSQLDatabase* store, const char* from, const char* to) {
  std::unordered_map<int64_t, bool> assets;
  for (LSQLQuery q(store,
                   "SELECT a.ID, y.Asset = 1 FROM Accounts a JOIN AccountTypes y ON y.ID = a.AcctType "
                   "WHERE a.Deleted = 0");
       q.nColumns; q.Next())
    assets[q.GetInt64(0, 0)] = q.GetInt64(1, 0) != 0;
  std::unordered_map<int64_t, PlainFigure> sums;
  PlainContributions(store, from, to, [&](int64_t account, int64_t category, int64_t type, int64_t amount) {
    const auto asset = assets.find(account);
    if (asset == assets.end()) return;
    PlainFigure& figure = sums[category];
    if (type != 0) {
      figure.out -= amount;
    } else if (asset->second) {
      figure.in += amount;
    }
  });
  const auto names = PlainNames(store,
                                "SELECT k.ID, CASE WHEN k.Parent > 0 THEN p.PayCategory || ' | ' || "
                                "k.PayCategory ELSE k.PayCategory END FROM Categories k LEFT JOIN Categories p "
                                "ON p.ID = k.Parent WHERE k.Deleted = 0");
  std::vector<PlainFigure> figures;
  for (auto& [key, figure] : sums) {
    figure.key = key;
    const auto name = names.find(key);
    figure.name = key == 0 ? "Not categorized" : (name == names.end() ? "" : name->second);
    figures.push_back(figure);
  }
  SortFigures(figures);
  return figures;
}

// The payee report's figures: each payee's incoming and outgoing sums,
// transfers left out, by name (payee 0 last, as "Unassigned").
inline std::vector<PlainFigure> ScanPayeeFigures(LAppSQLDatabase* store, const char* from, const char* to) {
  std::unordered_map<int64_t, PlainFigure> sums;
  for (LSQLQuery q(store, StringPrintf("SELECT PayAccount, Amount FROM Transactions NOT INDEXED WHERE Deleted = 0 "
                                       "AND IFNULL(Void, 0) = 0 AND ReferencedAccount = 0 AND TransactionDate "
                                       "BETWEEN '%Q' AND '%Q'",
                                       from, to)
                              .c_str());
       q.nColumns; q.Next()) {
    PlainFigure& figure = sums[q.GetInt64(0, 0)];
    const int64_t amount = q.GetInt64(1, 0);
    (amount > 0 ? figure.in : figure.out) += amount > 0 ? amount : -amount;
  }
  const auto names = PlainNames(store, "SELECT ID, PayName FROM PayAccounts");
  std::vector<PlainFigure> figures;
  for (auto& [key, figure] : sums) {
    figure.key = key;
    const auto name = names.find(key);
    figure.name = key == 0 || name == names.end() ? "" : name->second;
    figures.push_back(figure);
  }
  SortFigures(figures);
  for (PlainFigure& figure : figures)
    if (figure.key == 0) figure.name = "Unassigned";
  return figures;
}

// One category row of a budget with the sum of its contributions.
struct PlainBudgetLine {
  std::string name;
  bool expense = true;
  int64_t budget = 0;
  int64_t sum = 0;
};

// The budget report's figures: each category row of the budget in table
// order with its name (the category's own, deleted ones too), whether it is
// an expense, its planned amount and the sum of its contributions in the
// budget's accounts.
inline std::vector<PlainBudgetLine> ScanBudgetFigures(LAppSQLDatabase* store, int budget, const char* from,
                                                      const char* to) {
  std::unordered_set<int64_t> accounts;
  for (LSQLQuery q(store, StringPrintf("SELECT AccountID FROM BudgetAccounts WHERE BudgetID = %d", budget).c_str());
       q.nColumns; q.Next())
    accounts.insert(q.GetInt64(0, 0));
  std::unordered_map<int64_t, int64_t> sums;
  PlainContributions(store, from, to, [&](int64_t account, int64_t category, int64_t, int64_t amount) {
    if (accounts.count(account)) sums[category] += amount;
  });
  std::vector<PlainBudgetLine> lines;
  for (LSQLQuery q(store, StringPrintf("SELECT b.CategoryID, k.PayCategory, IFNULL(k.Expense, 1), b.Amount FROM "
                                       "BudgetCategories b LEFT JOIN Categories k ON k.ID = b.CategoryID WHERE "
                                       "b.BudgetID = %d ORDER BY b.ID",
                                       budget)
                              .c_str());
       q.nColumns; q.Next()) {
    PlainBudgetLine& line = lines.emplace_back();
    char name[kShortTextSize];
    q.GetText(1, "", name);
    line.name = name;
    line.expense = q.GetInt64(2, 1) != 0;
    line.budget = q.GetInt64(3, 0);
    const auto sum = sums.find(q.GetInt64(0, 0));
    line.sum = sum == sums.end() ? 0 : sum->second;
  }
  return lines;
}

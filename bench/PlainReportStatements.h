// The plain SQL statements the report benchmarks measure the reports
// against: each gives the figures of a report in one statement.
#pragma once

// The contributions of the period: live, not void, a split transaction by
// its live split lines.
#define PW_PLAIN_CONTRIBUTIONS                                                                    \
  "WITH t AS (SELECT ID, Account, Category, TransactionType, Amount, SplitTransaction, "         \
  "ReferencedAccount FROM Transactions WHERE Deleted = 0 AND IFNULL(Void, 0) = 0 AND "           \
  "TransactionDate BETWEEN '%Q' AND '%Q'), c AS (SELECT Account, Category, TransactionType, "    \
  "Amount, ReferencedAccount FROM t WHERE IFNULL(SplitTransaction, 0) = 0 UNION ALL SELECT "     \
  "t.Account, s.Category, t.TransactionType, s.Amount, t.ReferencedAccount FROM t JOIN "         \
  "SplitTransactions s ON s.TransactionID = t.ID WHERE t.SplitTransaction = 1 AND "              \
  "IFNULL(s.Deleted, 0) = 0) "

// Each category's name, income and expense over the live accounts,
// transfers left out, in the report's order: the counted Transactions rows grouped first (by account,
// category and type), split lines read from their own table and grouped
// likewise, then the few groups joined to their accounts and categories.
// The rows are read in table order: SQLite's own choice, the account index,
// fetches each row apart and costs half as much again over all years.
constexpr const char* kPlainCategories =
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

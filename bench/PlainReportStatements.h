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

// Each category's name, income and expense over the live accounts, in the
// report's order.
constexpr const char* kPlainCategories =
    PW_PLAIN_CONTRIBUTIONS
    "SELECT CASE WHEN c.Category = 0 THEN 'Not categorized' WHEN k.Parent > 0 THEN "
    "p.PayCategory || ' | ' || k.PayCategory ELSE k.PayCategory END AS name, "
    "SUM(CASE WHEN c.TransactionType = 0 AND y.Asset = 1 THEN c.Amount ELSE 0 END), "
    "SUM(CASE WHEN IFNULL(c.TransactionType, -1) != 0 THEN -c.Amount ELSE 0 END) "
    "FROM c JOIN Accounts a ON a.ID = c.Account AND a.Deleted = 0 "
    "JOIN AccountTypes y ON y.ID = a.AcctType "
    "LEFT JOIN Categories k ON k.ID = c.Category AND k.Deleted = 0 "
    "LEFT JOIN Categories p ON p.ID = k.Parent GROUP BY c.Category "
    "ORDER BY name IS NULL, name COLLATE NOCASE, c.Category";


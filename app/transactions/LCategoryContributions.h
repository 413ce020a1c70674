// What the Income/Expenses by Category report counts, as SQL text shared by
// the report's sums and the category journal opened from one of its rows,
// so that a journal lists exactly the rows its report row sums.
//
// A contribution is a transaction (t) that is live (Deleted 0), not void,
// no transfer (money moved between two accounts of the book is no income
// or expense of it) and dated in the period, by its own category and
// amount, or, for a split transaction, by each of its live split lines. It
// counts when its account is live: a deposit (TransactionType 0) into an
// asset account as income, a deposit into any other account nowhere, any
// other type negated as expense. A category is compared as a number
// (CAST ... AS INTEGER, as the readers read it), a missing one as 0.
//
// Not for the other reports' rules (the payee and budget sums keep their
// own, in app/reports/LReportContributions.h).
#pragma once

#include "datastore/LCategoriesTable.h"

// A flag column as the record readers read it: NULL and empty are 0.
#define PW_CONTRIBUTION_FLAG(column) "IFNULL(CAST(" column " AS INTEGER), 0)"

// A category column as the key it is compared by: a number, 0 for no
// category (PW_CATEGORY_KEY), so that every row without one sums into one
// "Not categorized" line and its journal.
#define PW_CONTRIBUTION_CATEGORY(column) PW_CATEGORY_KEY(column)

// The condition on the transaction t: two %Q, the period's first and last
// dates ("YYYY-MM-DD"); split and unsplit ones alike.
#define PW_CONTRIBUTING_TRANSACTION                                                                                  \
  "t.Deleted = 0 AND t.TransactionDate >= DATE('%Q') AND t.TransactionDate <= DATE('%Q') AND " PW_CONTRIBUTION_FLAG( \
      "t.Void") " = 0 AND " PW_CONTRIBUTION_FLAG("t.ReferencedAccount") " = 0"

// Whether the account (a) is live.
#define PW_CONTRIBUTION_LIVE_ACCOUNT "a.Deleted = 0"

// Joins the AccountTypes row (y) of the account (a): AcctType 0 reads as 1.
#define PW_CONTRIBUTION_ACCOUNT_TYPE \
  "LEFT JOIN AccountTypes y ON y.ID = CASE WHEN " PW_CONTRIBUTION_FLAG("a.AcctType") " = 0 THEN 1 ELSE a.AcctType END"

// Joins the live account (a) of the contributions `rows` (a column Account)
// and its AccountTypes row (y).
#define PW_CONTRIBUTION_ACCOUNT(rows) \
  "JOIN Accounts a ON a.ID = " rows ".Account AND " PW_CONTRIBUTION_LIVE_ACCOUNT " " PW_CONTRIBUTION_ACCOUNT_TYPE

// Whether that account is an asset: a type row whose Asset flag is set or
// empty; a missing type is no asset.
#define PW_CONTRIBUTION_ASSET \
  "(y.ID IS NOT NULL AND (y.Asset IS NULL OR y.Asset = '' OR CAST(y.Asset AS INTEGER) != 0))"

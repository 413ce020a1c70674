// The one set of column positions of the Transactions and Investments
// tables that every reader of whole rows uses (the range cursors of
// LFinance.h and the readers over them): a position names a column of the
// select list TransactionColumnList or InvestmentColumnList, which the
// readers select in place of "*", so that the positions hold whatever order
// a data file's table has. The document checks once, when it opens a data
// file, that the tables have every column the lists name.
//
// Not for the record objects (LRecord.h), which read columns by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datastore/LSQLDatabase.h"

// A column's position in its select list and its name.
struct LColumnPosition {
  uint64_t nPosition;
  const char* szColumn;
};

// ---- Transactions ----
constexpr uint64_t kTransactionColumnID = 0;
constexpr uint64_t kTransactionColumnAccount = 1;
constexpr uint64_t kTransactionColumnAmount = 2;
constexpr uint64_t kTransactionColumnPayAccount = 3;
constexpr uint64_t kTransactionColumnReferencedAccount = 4;
constexpr uint64_t kTransactionColumnReferencedID = 5;
constexpr uint64_t kTransactionColumnDescription = 6;
constexpr uint64_t kTransactionColumnNote = 7;
constexpr uint64_t kTransactionColumnCategory = 8;
constexpr uint64_t kTransactionColumnDate = 9;
constexpr uint64_t kTransactionColumnNumber = 10;
constexpr uint64_t kTransactionColumnTaxDeductible = 11;
constexpr uint64_t kTransactionColumnReserved = 12;
constexpr uint64_t kTransactionColumnCleared = 13;
constexpr uint64_t kTransactionColumnDeleted = 14;
constexpr uint64_t kTransactionColumnVoid = 15;
constexpr uint64_t kTransactionColumnType = 16;
constexpr uint64_t kTransactionColumnReconciled = 17;
constexpr uint64_t kTransactionColumnSplit = 18;

// In position order, one entry per position: the template's order.
inline constexpr LColumnPosition kTransactionColumnPositions[] = {
    {kTransactionColumnID, "ID"},
    {kTransactionColumnAccount, "Account"},
    {kTransactionColumnAmount, "Amount"},
    {kTransactionColumnPayAccount, "PayAccount"},
    {kTransactionColumnReferencedAccount, "ReferencedAccount"},
    {kTransactionColumnReferencedID, "ReferencedID"},
    {kTransactionColumnDescription, "Description"},
    {kTransactionColumnNote, "Note"},
    {kTransactionColumnCategory, "Category"},
    {kTransactionColumnDate, "TransactionDate"},
    {kTransactionColumnNumber, "TransactionNumber"},
    {kTransactionColumnTaxDeductible, "TaxDeductible"},
    {kTransactionColumnReserved, "Reserved"},
    {kTransactionColumnCleared, "Cleared"},
    {kTransactionColumnDeleted, "Deleted"},
    {kTransactionColumnVoid, "Void"},
    {kTransactionColumnType, "TransactionType"},
    {kTransactionColumnReconciled, "Reconciled"},
    {kTransactionColumnSplit, "SplitTransaction"},
};

// ---- Investments ----
constexpr uint64_t kInvestmentColumnID = 0;
constexpr uint64_t kInvestmentColumnAccount = 1;
constexpr uint64_t kInvestmentColumnAmount = 2;
constexpr uint64_t kInvestmentColumnNote = 3;
constexpr uint64_t kInvestmentColumnDate = 4;
constexpr uint64_t kInvestmentColumnCleared = 5;
constexpr uint64_t kInvestmentColumnType = 6;  // the action: 0 Buy ... 6 Withdraw
constexpr uint64_t kInvestmentColumnSecurity = 7;
constexpr uint64_t kInvestmentColumnShares = 8;
constexpr uint64_t kInvestmentColumnPricePaid = 9;
constexpr uint64_t kInvestmentColumnCommission = 10;
constexpr uint64_t kInvestmentColumnTotalCost = 11;
constexpr uint64_t kInvestmentColumnDeleted = 12;

inline constexpr LColumnPosition kInvestmentColumnPositions[] = {
    {kInvestmentColumnID, "ID"},
    {kInvestmentColumnAccount, "Account"},
    {kInvestmentColumnAmount, "Amount"},
    {kInvestmentColumnNote, "Note"},
    {kInvestmentColumnDate, "TransactionDate"},
    {kInvestmentColumnCleared, "Cleared"},
    {kInvestmentColumnType, "InvestmentType"},
    {kInvestmentColumnSecurity, "Security"},
    {kInvestmentColumnShares, "NumberOfShares"},
    {kInvestmentColumnPricePaid, "PricePaid"},
    {kInvestmentColumnCommission, "Commission"},
    {kInvestmentColumnTotalCost, "TotalCost"},
    {kInvestmentColumnDeleted, "Deleted"},
};

// The select lists: the names of the tables above joined by ", " in
// position order ("ID, Account, Amount, ...").
const char* TransactionColumnList();
const char* InvestmentColumnList();

// Whether both tables have every column their select list names, in any
// order: what the document checks when it opens a data file. The first
// missing column goes to missing as "Table.Column" (empty when none).
bool CheckReadColumns(LAppSQLDatabase* store, char missing[kShortTextSize]);
// Whether "SELECT * FROM Transactions" gives each column at its position
// above, as the template's table does. False for a store without the table.
bool CheckTransactionColumnOrder(LAppSQLDatabase* store);

// The codes and conventions of the Transactions table: the transaction types
// and tax options with the names the entry dialog lists, the positions of the
// columns that readers of "SELECT *" rows take by number, and the check that
// a data file's Transactions table has its columns at those positions.
//
// A transfer of amount A from account X to account Y is two rows: the
// transfer line in X (type kTransactionTransfer, Amount -A, ReferencedAccount
// Y) and its counterpart in Y (type kTransactionDeposit, Amount +A,
// ReferencedAccount X), each row's ReferencedID the other's key. Amounts are
// signed 64-bit minor units, positive adding to the account.
#pragma once

#include <cstdint>

#include "datastore/LSQLDatabase.h"

// TransactionType.
enum LTransactionType : int {
  kTransactionDeposit = 0,
  kTransactionATM = 1,
  kTransactionEFT = 2,
  kTransactionCheck = 3,
  kTransactionPurchase = 4,
  kTransactionTransfer = 5,
};

// TaxDeductible.
enum LTaxCode : int {
  kTaxNotDeductible = 0,
  kTaxDeductible = 1,
  kTaxUseCategory = 2,  // the category's DefaultTaxDeductible decides
};

// A code and the name a pull-down shows for it.
struct LCodeName {
  int nCode;
  const char* szName;
};

// The transaction types in the order of the entry dialog's list.
inline constexpr LCodeName kTransactionTypeNames[] = {
    {kTransactionDeposit, "Deposit"},   {kTransactionATM, "ATM"},
    {kTransactionEFT, "EFT"},           {kTransactionCheck, "Check"},
    {kTransactionPurchase, "Purchase"}, {kTransactionTransfer, "Transfer"},
};

// The tax options in the order of the entry dialog's list.
inline constexpr LCodeName kTaxCodeNames[] = {
    {kTaxNotDeductible, "Not Deductible"},
    {kTaxDeductible, "Tax Deductible"},
    {kTaxUseCategory, "Use Expense Category"},
};

// The tax code of a tax option's name: "Tax Deductible" 1, "Not Deductible"
// 0, any other text kTaxUseCategory.
int TaxCodeFromName(const char* name);

// The column of each position of "SELECT * FROM Transactions" that readers
// take by number.
struct LColumnPosition {
  uint64_t nPosition;
  const char* szColumn;
};

constexpr uint64_t kTransactionColumnID = 0;
constexpr uint64_t kTransactionColumnAmount = 2;
constexpr uint64_t kTransactionColumnReferencedAccount = 4;
constexpr uint64_t kTransactionColumnNote = 7;
constexpr uint64_t kTransactionColumnCategory = 8;
constexpr uint64_t kTransactionColumnDate = 9;
constexpr uint64_t kTransactionColumnNumber = 10;
constexpr uint64_t kTransactionColumnCleared = 13;
constexpr uint64_t kTransactionColumnVoid = 15;
constexpr uint64_t kTransactionColumnType = 16;
constexpr uint64_t kTransactionColumnReconciled = 17;
constexpr uint64_t kTransactionColumnSplit = 18;

inline constexpr LColumnPosition kTransactionColumnPositions[] = {
    {kTransactionColumnID, "ID"},
    {kTransactionColumnAmount, "Amount"},
    {kTransactionColumnReferencedAccount, "ReferencedAccount"},
    {kTransactionColumnNote, "Note"},
    {kTransactionColumnCategory, "Category"},
    {kTransactionColumnDate, "TransactionDate"},
    {kTransactionColumnNumber, "TransactionNumber"},
    {kTransactionColumnCleared, "Cleared"},
    {kTransactionColumnVoid, "Void"},
    {kTransactionColumnType, "TransactionType"},
    {kTransactionColumnReconciled, "Reconciled"},
    {kTransactionColumnSplit, "SplitTransaction"},
};

// Whether the data file's Transactions table has each of the columns above
// at its position. False for a store without the table.
bool CheckTransactionColumnOrder(LAppSQLDatabase* store);

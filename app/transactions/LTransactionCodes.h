// The codes and conventions of the Transactions table: the names the entry
// dialog lists for the transaction types (LTransactionType,
// datastore/LAppTables.h) and the tax options. The positions of
// its columns for readers of whole rows are in datastore/LTableColumns.h.
//
// A transfer of amount A from account X to account Y is two rows: the
// transfer line in X (type kTransactionTransfer, Amount -A, ReferencedAccount
// Y) and its counterpart in Y (type kTransactionDeposit, Amount +A,
// ReferencedAccount X), each row's ReferencedID the other's key. Amounts are
// signed 64-bit minor units, positive adding to the account.
#pragma once

#include <cstdint>

#include "datastore/LTransactionsTable.h"
#include "datastore/LTableColumns.h"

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
    {kTransactionDeposit, "Deposit"}, {kTransactionATM, "ATM"},           {kTransactionEFT, "EFT"},
    {kTransactionCheck, "Check"},     {kTransactionPurchase, "Purchase"}, {kTransactionTransfer, "Transfer"},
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

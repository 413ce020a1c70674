// The tax option names and the column-order check of the Transactions
// table.
#include "app/transactions/LTransactionCodes.h"

#include <cstring>
#include <vector>

#include "foundation/LString.h"

int TaxCodeFromName(const char* name) {
  if (!name) return kTaxUseCategory;
  if (std::strcmp(name, "Tax Deductible") == 0) return kTaxDeductible;
  if (std::strcmp(name, "Not Deductible") == 0) return kTaxNotDeductible;
  return kTaxUseCategory;
}

bool CheckTransactionColumnOrder(LAppSQLDatabase* store) {
  // The names in the order "SELECT *" gives them.
  const std::vector<LShortString> columns =
      QueryColumnTexts(store, "SELECT name FROM pragma_table_info('Transactions') ORDER BY cid");
  for (const LColumnPosition& column : kTransactionColumnPositions) {
    if (column.nPosition >= columns.size()) return false;
    if (std::strcmp(columns[column.nPosition].c_str(), column.szColumn) != 0) return false;
  }
  return true;
}

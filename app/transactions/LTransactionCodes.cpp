// The tax option names of the Transactions table.
#include "app/transactions/LTransactionCodes.h"

#include <cstring>

int TaxCodeFromName(const char* name) {
  if (!name) return kTaxUseCategory;
  if (std::strcmp(name, "Tax Deductible") == 0) return kTaxDeductible;
  if (std::strcmp(name, "Not Deductible") == 0) return kTaxNotDeductible;
  return kTaxUseCategory;
}

// Gathers all the book's tables: one header per table class (or per closely
// related few), and the month cache. Include the one a file needs; this
// header serves the files that use many.
#pragma once

#include "datastore/LAccountBalances.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LAppTable.h"
#include "datastore/LBudgetsTable.h"
#include "datastore/LCategoriesTable.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "datastore/LInvestmentsTable.h"
#include "datastore/LMonthlyBalances.h"
#include "datastore/LPayAccountsTable.h"
#include "datastore/LScheduleTable.h"
#include "datastore/LSecuritiesTable.h"
#include "datastore/LSplitTransactionsTable.h"
#include "datastore/LTransactionBatch.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LVariablesTable.h"

// The select lists of the Transactions and Investments readers and the
// checks of a data file's tables against them (LTableColumns.h).
#include "datastore/LTableColumns.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/LFormat.h"

namespace {

template <size_t N>
std::string JoinColumns(const LColumnPosition (&columns)[N]) {
  std::string list;
  for (size_t i = 0; i < N; ++i) {
    if (i) list += ", ";
    list += columns[i].szColumn;
  }
  return list;
}

// The table's column names in the order "SELECT *" gives them; none for a
// missing table.
std::vector<LShortString> TableColumns(LAppSQLDatabase* store, const char* table) {
  return QueryColumnTexts(store, StringPrintf("SELECT name FROM pragma_table_info('%Q') ORDER BY cid", table).c_str());
}

// Whether the table has each of the columns; the first missing one goes to
// missing as "Table.Column".
template <size_t N>
bool HasColumns(LAppSQLDatabase* store, const char* table, const LColumnPosition (&columns)[N],
                char missing[kShortTextSize]) {
  const std::vector<LShortString> have = TableColumns(store, table);
  for (const LColumnPosition& column : columns) {
    const bool found = std::any_of(have.begin(), have.end(), [&](const LShortString& name) {
      return std::strcmp(name.c_str(), column.szColumn) == 0;
    });
    if (!found) {
      SNPrintf(missing, kShortTextSize, "%s.%s", table, column.szColumn);
      return false;
    }
  }
  return true;
}

}  // namespace

// Every position names the entry of its own index, so a list joined in
// table order gives each column at its position.
static_assert([] {
  for (size_t i = 0; i < std::size(kTransactionColumnPositions); ++i)
    if (kTransactionColumnPositions[i].nPosition != i) return false;
  for (size_t i = 0; i < std::size(kInvestmentColumnPositions); ++i)
    if (kInvestmentColumnPositions[i].nPosition != i) return false;
  return true;
}());

const char* TransactionColumnList() {
  static const std::string list = JoinColumns(kTransactionColumnPositions);
  return list.c_str();
}

const char* InvestmentColumnList() {
  static const std::string list = JoinColumns(kInvestmentColumnPositions);
  return list.c_str();
}

bool CheckReadColumns(LAppSQLDatabase* store, char missing[kShortTextSize]) {
  missing[0] = '\0';
  return HasColumns(store, "Transactions", kTransactionColumnPositions, missing) &&
         HasColumns(store, "Investments", kInvestmentColumnPositions, missing);
}

bool CheckTransactionColumnOrder(LAppSQLDatabase* store) {
  const std::vector<LShortString> columns = TableColumns(store, "Transactions");
  for (const LColumnPosition& column : kTransactionColumnPositions) {
    if (column.nPosition >= columns.size()) return false;
    if (std::strcmp(columns[column.nPosition].c_str(), column.szColumn) != 0) return false;
  }
  return true;
}

// The rows of the "Reconcile with Statement" window of an account never
// reconciled, as the benchmarks read them without the program: one SQL
// query (payees and transfer accounts joined) and each row's cell texts as
// the window's list shows them. The benchmarks of the window and of the
// main window's Reconcile command compare the program against it.
#pragma once
#include <cstdio>
#include <string>

#include "app/reconcile/LReconcile.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

// The account's live, non-void, unreconciled rows up to the statement date
// ("YYYY-MM-DD"), by date and key, with the payee text the window shows.
inline std::string ReconcileRowsSQL(int account, const char* statementDate) {
  return StringPrintf(
             "SELECT t.ID, t.SplitTransaction, t.Cleared, t.TransactionDate, "
             "CASE WHEN t.ReferencedAccount <> 0 THEN (CASE WHEN t.Amount <= 0 THEN 'Transfer to ' ELSE "
             "'Transfer from ' END) || IFNULL(a.AcctName, '') ELSE IFNULL(p.PayName, '') END, t.Note, t.Amount, "
             "CASE WHEN t.ReferencedAccount <> 0 THEN t.Amount <= 0 ELSE IFNULL(t.TransactionType, -1) <> 0 END "
             "FROM Transactions t LEFT JOIN PayAccounts p ON p.ID = t.PayAccount "
             "LEFT JOIN Accounts a ON a.ID = t.ReferencedAccount WHERE t.Account = %d AND t.Deleted = 0 AND "
             "IFNULL(CAST(t.Void AS INTEGER), 0) = 0 AND IFNULL(CAST(t.Reconciled AS INTEGER), 0) = 0 AND "
             "t.TransactionDate <= DATE('%s') ORDER BY t.TransactionDate, t.ID",
             account, statementDate)
      .c_str();
}

// Runs the query and hands each row's cells, in the list's column order
// (LReconcileColumn), to add(const char* const cells[kReconcileColumnCount]);
// the number of rows.
template <class AddRow>
int ReadReconcileRows(LProfile* profile, const char* sql, AddRow add) {
  LSQLStatement rows(profile->pStore, sql);
  int count = 0;
  while (rows.Step()) {
    char key[32], date[kShortTextSize], payment[kShortTextSize] = "", deposit[kShortTextSize] = "";
    FormatLocaleDate(rows.GetText(3), date);  // in the user's date format, as shown
    std::snprintf(key, sizeof key, "%lld", static_cast<long long>(rows.GetInt64(0, 0)));
    const int64_t amount = rows.GetInt64(6, 0);
    if (rows.GetInt64(7, 0) != 0)
      FormatMoney(*profile, NegateAmount(amount), payment, "", false);
    else
      FormatMoney(*profile, amount, deposit, "", false);
    const char* const cells[kReconcileColumnCount] = {key,
                                                      rows.GetInt64(1, 0) != 0 ? "1" : "",
                                                      rows.GetInt64(2, 0) != 0 ? "C" : "",
                                                      date,
                                                      rows.GetText(4),
                                                      rows.GetText(5),
                                                      payment,
                                                      deposit};
    add(cells);
    ++count;
  }
  return count;
}

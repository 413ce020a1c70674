// What the main window's side panel and register show, and what the side
// panel would show by plain SQL sums over the data file: the figures the
// window tests compare.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "app/kit/LCommandIds.h"
#include "app/shell/MainDialog.h"
#include "foundation/LLocaleFormat.h"
#include "tests/support/SqliteText.h"
#include "tests/support/WindowQueries.h"

namespace pwtest {

// History over many months in the checking account (1) and the card (3),
// the last of it in the last days; the month cache emptied, its mark gone
// (a book restored, upgraded or written by another program).
inline constexpr char kHistoryWithStaleMonthCache[] =
    "UPDATE Accounts SET AcctStartingBal = 100000 WHERE ID = 1;"
    "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, TransactionType, Category, Deleted, Void) "
    "VALUES (801, 1, -2500000, '2025-03-04', 1, 0, 0, 0), (802, 1, 410000, '2025-11-20', 0, 0, 0, 0), "
    "(803, 1, -1234, date('now', 'localtime', '-40 days'), 1, 0, 0, 0), "
    "(804, 1, -5000, date('now', 'localtime', '-3 days'), 1, 0, 0, 0), "
    "(805, 1, -7777, date('now', 'localtime', '-2 days'), 1, 0, 0, 1), "
    "(806, 3, -30000, '2025-06-01', 1, 0, 0, 0), (807, 3, -1999, date('now', 'localtime', '-1 days'), 1, 0, 0, 0);"
    "DELETE FROM MonthlyBalances; DELETE FROM Variables WHERE ID = 'MBCURRENT';";

// The side panel's texts of the live accounts by key, and of the two totals
// (keys -1 and -2).
inline std::map<int, std::string> PanelTexts(MainDialog* main) {
  std::map<int, std::string> texts;
  for (const LAccountEntry& account : main->sidePanel.accountsModel.Accounts())
    if (const LExplorerBarItem* item = main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(account.nKey)))
      texts[account.nKey] = item->szText;
  for (const auto& [key, command] : {std::pair{-1, kCmdAssets}, std::pair{-2, kCmdLiabilities}})
    if (const LExplorerBarItem* item = main->explorerBar.FindItem(command)) texts[key] = item->szText;
  return texts;
}

// What the side panel shows of the book by a plain sum over the data file
// at the path: each live account's name and balance (its starting balance
// with its live, not void amounts, negated for a liability), and the totals.
inline std::map<int, std::string> PanelTextsBySql(MainDialog* main, const std::string& book) {
  auto money = [main](int64_t amount) {
    char text[kShortTextSize];
    FormatMoney(main->profile, amount, text, "", false);
    return std::string(text);
  };
  const std::string rows = SqliteOutput(
      book,
      "SELECT a.ID, t.Asset, a.AcctStartingBal + (CASE t.Asset WHEN '0' THEN -1 ELSE 1 END) * "
      "IFNULL((SELECT SUM(o.Amount) FROM Transactions o WHERE o.Account = a.ID AND o.Deleted = 0 AND "
      "IFNULL(CAST(o.Void AS INTEGER), 0) = 0), 0), a.AcctName FROM Accounts a JOIN AccountTypes t ON t.ID = "
      "a.AcctType WHERE a.Deleted = 0 ORDER BY a.ID;");
  std::map<int, std::string> texts;
  int64_t totals[2] = {};
  for (size_t at = 0; at < rows.size();) {
    const size_t end = std::min(rows.find('\n', at), rows.size());
    const std::string line = rows.substr(at, end - at);
    at = end + 1;
    const size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
    const int64_t balance = std::stoll(line.substr(b + 1, c - b - 1));
    totals[line.substr(a + 1, b - a - 1) == "0" ? 1 : 0] += balance;
    texts[std::stoi(line.substr(0, a))] = line.substr(c + 1) + ": " + money(balance);
  }
  texts[-1] = "Assets: " + money(totals[0]);
  texts[-2] = "Liabilities: " + money(totals[1]);
  return texts;
}

// The balance column of the register as it shows it, one cell a line.
inline std::string RegisterBalances(MainDialog* main) {
  std::string cells;
  for (int row = 0; row < main->GetListRowCount(kIdRegister); ++row)
    cells += ListCell(main, kIdRegister, row, kRegisterColumnBalance) + "\n";
  return cells;
}

}  // namespace pwtest

// The investment list of one investment account as rows for a window: the
// account's live investment transactions over a period by date (a day's in
// the order they were added), each with
// the account's running cash balance and the running share balance of its
// security. Like the register's model
// (LRegisterModel.h) it reads the book in one pass, keeps the rows compact
// and formats a cell only when asked. Not for writes.
#pragma once

#include <cstdint>
#include <vector>

#include "app/shell/LRegisterModel.h"
#include "datastore/LDocument.h"

// The list's columns in the order the window shows them (the list's check
// box of Cleared comes before them and is not counted).
enum LInvestmentColumn : int {
  kInvestmentListColumnKey = 0,  // the investment's key
  kInvestmentListColumnDate,     // as the date pickers write it (FormatLocaleDate)
  kInvestmentListColumnAction,   // "Buy" ... "Withdraw"
  kInvestmentListColumnSecurity,
  kInvestmentListColumnShares,    // the security's shares after a buy, sell or dividend
  kInvestmentListColumnInvested,  // -(shares x price) of a buy or sell
  kInvestmentListColumnCash,      // the cash the row moves (InvestmentCash, LFinance.h)
  kInvestmentListColumnBalance,   // the account's cash after the row
  kInvestmentListColumnNote,      // the note on one line
  kInvestmentListColumnCount
};

// The action names by InvestmentType code (0 to 6).
extern const char* const kInvestmentActionNames[7];

struct LInvestmentRow {
  int64_t nKey = 0;
  int64_t nShares = 0;        // the row's own NumberOfShares as stored
  int64_t nShareBalance = 0;  // the shares of the row's security after the row
  int64_t nInvested = 0;      // -(shares x price), minor units; a buy or sell only
  int64_t nCash = 0;          // the cash the row brings in (negative: takes out), minor units
  int64_t nBalance = 0;       // the account's cash after the row, minor units
  // Offsets of the row's texts in the model's LRowTexts.
  uint32_t nDate = 0;
  uint32_t nSecurity = 0;
  uint32_t nNote = 0;
  int8_t nAction = -1;  // the InvestmentType code; -1 unknown
  bool bCleared = false;
};

class LInvestmentListModel {
 public:
  explicit LInvestmentListModel(LProfile* document) : pDocument(document) {}

  // Reads the account's investments over the dates from..to ("YYYY-MM-DD",
  // both included). The balances start from the account's cash and shares
  // before `from`: its starting balance with the cash of its earlier rows
  // (from 1980-01-01, as the side panel counts it), and every earlier buy,
  // sell and dividend. False when a read failed (the rows are those read
  // before).
  bool Load(int account, const char* from, const char* to);
  void Clear();

  int RowCount() const { return static_cast<int>(arrRows.size()); }
  const LInvestmentRow& Row(int row) const { return arrRows[static_cast<size_t>(row)]; }
  // The cell's text as the list shows it; the empty text out of range.
  void CellText(int row, int column, char out[kShortTextSize]) const;

  LProfile* pDocument;  // not owned
  int nAccount = 0;     // the account of the rows; 0 none

 private:
  std::vector<LInvestmentRow> arrRows;
  LRowTexts texts;  // the rows' texts
};

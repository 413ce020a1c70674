// The Split Transactions window: the split lines of one stored transaction
// as rows of a list (Category, Note, Payment, Deposit) with the allocated
// sum below; on OK the rows must add up to the transaction's amount exactly
// before the lines are written (SaveSplitRows, LSplitLines.h). Nothing is
// written before OK. The rows come from ReadSplitRows; the window runs no
// SQL of its own.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "app/kit/LCommandIds.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/kit/LShellWindowArgs.h"
#include "app/transactions/LSplitLines.h"
#include "datastore/LDocument.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/views/LListViewColumnHandlers.h"

// Controls and commands of the window.
constexpr int kIdSplitList = kSplitListControl;  // 100
constexpr int kIdSplitAmountLabel = 101;
constexpr int kIdSplitAmount = 102;
constexpr int kIdSplitAllocatedLabel = 103;
constexpr int kIdSplitAllocated = 104;
// The window's commands are kCmdSplit... of app/kit/LCommandIds.h.
// The window's keys: its key translation, context menu shortcuts and
// toolbar tool tips.
constexpr int kSplitTransactionsKeyCount = 2;
extern LKeyToCommandMap gSplitTransactionsKeys[kSplitTransactionsKeyCount];

// The list's columns.
constexpr int kSplitKeyColumn = 0;  // hidden: the line's key, empty for a new row
constexpr int kSplitCategoryColumn = 1;
constexpr int kSplitNoteColumn = 2;
constexpr int kSplitPaymentColumn = 3;
constexpr int kSplitDepositColumn = 4;

class LSplitTransactionsWindow : public LFrameWindow, public LAmountListViewSorter, public LListViewExtColumnHandler {
 public:
  // Reads the live transaction's amount and category (0 and "Not
  // categorized" when it is not live).
  LSplitTransactionsWindow(LProfile* profile, const char* transactionKey);
  ~LSplitTransactionsWindow() override;

  // Runs the window modally over the view ("SplitTransList", 100 x 18 cells,
  // at least 92 x 12); true when OK wrote the lines.
  bool Run(LNativeView parentView);

  void OnInitDialog() override;
  void OnDestroy() override;
  bool OnOK() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  void OnResize(int width, int height) override;
  void OnLayout(int x, int y, int width, int height) override;
  bool OnKeyDown(const LKey& key) override;

  // The category column's drop-down and the editable cells.
  void OnDropDownOpen(int listId, int dataColumn, int row) override;
  void OnDropDownSelect(int listId, int row, int dataColumn, int itemIndex, const char* itemTitle) override;
  bool OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) override;

  void FillList();
  // A new row gets the transaction's category and the amount the other rows
  // leave.
  void InitNewRow(int row);
  void FillCategoryDropDown();
  void OnCategoryPicked(int row, const char* text);
  // An edited Payment or Deposit cell: false (and the message at the list)
  // for text that is no amount; otherwise the cell shows the amount
  // formatted and the row's other amount cell is emptied.
  bool ValidateAmountCell(int row, int column, const char* text);
  bool TranslateAccelerator(const LKey& key);
  void DeleteSelectedRows();
  void UpdateAllocatedAmount();
  // The amount of the row from its Payment and Deposit cells.
  int64_t GetRowAmount(int row);
  void ShowContextMenu();

  LProfile* pProfile;  // the document; not owned
  // Keys of stored lines removed since the window opened.
  std::vector<std::string> arrRemovedKeys;
  char szTransactionKey[kShortTextSize] = {};
  char szCategoryName[kShortTextSize] = {};  // the transaction's category, as shown
  int nCategory = 0;                         // the transaction's category key
  int64_t nAmount = 0;                       // the transaction's amount, minor units
  bool bSaved = false;                       // OK wrote the lines
  // The stored category key of each stored line (by line key) whose
  // category cell the user has not changed: it is written back as it is,
  // also when that category is no longer live.
  std::unordered_map<std::string, int> mapStoredCategories;

 private:
  // The rows as the save rules take them.
  std::vector<LSplitRow> CollectRows();
  void SetAmountCells(int row, int64_t amount);
};

// The split lines of the main window's selected transaction; true when they
// were saved.
bool RunSplitTransactionsWindow(const LShellWindowArgs& args);

// The main window's transaction lists: the register of a bank, cash or card
// account (list 1001) and the investment list (list 1011), their columns,
// their filling from the models, the two-step read of a long register (its
// ends at once, the rows between in the background) and the tests on the
// selected register rows that the commands use. The window owns one and
// tells it what to show; it reaches back only through LRegisterHooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "app/shell/LInvestmentListModel.h"
#include "app/shell/LRegisterModel.h"
#include "app/shell/LRegisterReader.h"
#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "toolkit/LListView.h"
#include "toolkit/frame/LMainWindow.h"

// The most transactions of a register read in one pass when its account is
// chosen; a longer register shows its ends first. Up to this size the one
// pass (about 4 microseconds a row, 40 ms at this size) shows every row
// sooner than the two-step path shows its second fill, and the screen
// changes once (bench/README.md).
constexpr int kRegisterRowsReadWhole = 10000;

// The lists' control ids.
constexpr int kIdRegister = 1001;
constexpr int kIdInvestmentList = 1011;

// The lists' columns.
extern const LVColDynamicGlobal kRegisterColumns[];
extern const LVColDynamicGlobal kInvestmentColumns[];

// What the lists show: the account and how its rows are read.
struct LRegisterChoice {
  int nAccount = 0;            // key of the account; 0 none
  bool bInvestment = false;    // the investment list shows, not the register
  bool bSplitLines = false;    // the register shows one row per split line
  bool bBalancesShown = true;  // the register's Balance column is filled
};

// What the lists ask of the window they are in.
struct LRegisterHooks {
  // Sets the date pickers from the period and gives their dates
  // ("YYYY-MM-DD").
  std::function<void(char from[kShortTextSize], char to[kShortTextSize])> fnPeriodDates;
  // Has StartRegisterReading run once the first screen is painted.
  std::function<void()> fnQueueReading;
  // Tells the user that some rows could not be read.
  std::function<void(const char* text)> fnShowError;
};

class LRegisterController {
 public:
  // window: the main window whose lists these are; sorter: the one sorter
  // of both lists (the window's).
  LRegisterController(LMainWindow& window, LAmountListViewSorter& sorter, LProfile& document, LRegisterHooks hooks);

  // Creates both lists with their columns; the register hidden, the
  // investment list shown.
  void CreateLists();
  // The date and money columns of both lists are always wide enough for the
  // dates (in any date format) and amounts they show.
  void SetFittedColumnWidths();

  // Shows the list that fits the choice and fills it, the register's ends
  // first when it is long; the window is laid out again when the other list
  // comes to show.
  void RefreshTransactionList(const LRegisterChoice& choice);
  // The register's rows of the dates from..to ("YYYY-MM-DD").
  void FillRegisterRows(const LRegisterChoice& choice, const char* from, const char* to);
  // The investment list of the account over the period's dates.
  void FillInvestmentList(int account);
  // Adds a list row (without texts: the list asks registerCells) for each
  // of the model's rows, checked as the model holds them; the last row.
  int ShowRegisterRows();
  // The rows of the register read in the background take the place of
  // the unread rows; read on this connection when the reading failed.
  void OnRegisterRowsRead();
  // Waits for the register's rows still being read and shows them: before
  // a command, a sort or a find that needs every row.
  void FinishRegisterRows();
  // Starts reading the rest of a register shown by its ends (the work of
  // the timer fnQueueReading arms), unless the investment list shows.
  void StartRegisterReading();
  // Stops the reading of the register (the window closes).
  void Cancel() { registerReader.Cancel(); }

  // Tests on the transactions of the selected register rows.
  bool SelectionHasReconciled();
  bool SelectionHasBalancingEntry();
  bool SelectionHasVoided();
  // The register's first selected row is a split transaction.
  bool IsSelectedTransactionSplit();
  // The register row of the model that the list's row shows; null when
  // none (the list may be sorted otherwise than the model).
  const LRegisterRow* RegisterRowOfListRow(int listRow);
  // The keys in column 0 of the list's selected rows, in selection order.
  std::vector<std::string> SelectedKeys(int list);

  // The transaction the running Edit command may change: the register's
  // refresh then reads that transaction's rows alone when it kept its place
  // (LRegisterModel::Reload). 0 for any other refresh.
  int64_t nChangedKey = 0;

 private:
  LMainWindow& window;                             // the main window the lists are in
  LAmountListViewSorter& sorter;                   // the sorter of both lists
  LProfile& profile;                               // the main window's document
  LRegisterHooks hooks;                            // what the lists ask of the window
  LInvestmentListModel investmentModel{&profile};  // the investment list's rows as last filled
  int nShownListID = 0;                            // the list RefreshTransactionList last showed, 0 before the first

 public:
  // The register's rows as last filled.
  LRegisterModel registerModel{&profile};
  // The register list's texts: the list asks the model for the cells it shows.
  LRegisterCellSource registerCells{&registerModel};
  // Reads the rows of a long register between its ends in the background
  // (FillRegisterRows); OnRegisterRowsRead takes them.
  LRegisterReader registerReader{[this] { OnRegisterRowsRead(); }};
  // A register of more transactions shows its ends first and reads the
  // rest in the background; tests lower it to see that path on a small
  // book.
  int nRegisterRowsReadWhole = kRegisterRowsReadWhole;
};

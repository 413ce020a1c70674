// The two windows of reconciling an account with its bank statement: the
// start dialog (last reconciled date, statement date, closing balance) and
// the "Reconcile with Statement" window (the balances above the list of the
// account's unreconciled transactions, a check box per row, editable
// Payment and Deposit cells, "Show all unreconciled transactions", OK and
// Cancel). Both show what LReconcileModel (LReconcile.h) holds and hand it
// the user's actions; the model reads and writes the book, the windows run
// no SQL.
#pragma once

#include <cstdint>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "app/kit/LDialogLayout.h"
#include "app/kit/LShellWindowArgs.h"
#include "app/reconcile/LReconcile.h"
#include "app/reconcile/LReconcileReader.h"
#include "datastore/LDocument.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/views/LListViewColumnHandlers.h"

// Controls of the start dialog.
constexpr int kIdReconcileLastDate = 102;
constexpr int kIdReconcileStatementDate = 104;
constexpr int kIdReconcileClosingBalance = 106;

// Controls and commands of the window.
constexpr int kIdReconcileOpeningDate = 2001;
constexpr int kIdReconcileOpeningBalance = 2002;
constexpr int kIdReconcileReconciledDate = 2003;
constexpr int kIdReconcileClosing = 2004;
constexpr int kIdReconcileDifference = 2005;
constexpr int kIdReconcileList = 2006;
constexpr int kIdReconcileReconciledDateLabel = 2007;
constexpr int kIdReconcileClosingLabel = 2008;
constexpr int kIdReconcileDifferenceLabel = 2009;
constexpr int kIdReconcileOpeningDateLabel = 2010;
constexpr int kIdReconcileOpeningBalanceLabel = 2011;
constexpr int kIdReconcileReconciledBalance = 2012;
constexpr int kIdReconcileReconciledBalanceLabel = 2013;
constexpr int kIdReconcileShowAll = 2017;
constexpr int kCmdReconcileSelection = 3001;
constexpr int kCmdReconcileCheck = 3002;
constexpr int kCmdReconcileShowTip = 3003;  // posted: the tip of a refused cell edit

// The rows the window reads before it shows (more than a screen of them);
// the others are read on a worker thread and come when they are read.
constexpr size_t kReconcileFirstRows = 200;

// The list's columns (LReconcileColumn), ended by a null title.
extern const LVColDynamicGlobal kReconcileColumns[];

// The start dialog's layout: the callback creates the controls of the table at
// their places (points from the origin), the standard buttons only with the
// flag; and the descriptor (title, size, help topic, OK text) the dialog runs
// under.
void ReconcileStartDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kReconcileStartDialogTable;
extern const LRecordDialogInfo kReconcileStartDialogInfo;

class LReconcileDialog : public LRecordDialog {
 public:
  LReconcileDialog(LProfile* document, const char* accountKey);

  void OnInitDialog() override;
  // Checks the closing balance (a tip at the box and the dialog stays open
  // for text that is no amount), then runs the reconcile window; the dialog
  // closes whatever the window's end, and also when the account is gone.
  bool OnOK() override;

  LProfile* pDocument;                     // not owned
  char szAccountKey[kShortTextSize] = {};  // the account reconciled, decimal
  bool bWindowRan = false;                 // OK opened the reconcile window
};

class LReconcileWindow : public LFrameWindow,
                         public LListViewExtColumnHandler,
                         public LAmountListViewSorter,
                         public LListCellSource {
 public:
  // The model has begun (LReconcileModel::Begin): its rows and balances are
  // what the window shows; a model not complete (its first rows read) is
  // read whole on a worker thread while the window shows, over a connection
  // of its own. Not owned; it outlives the window.
  explicit LReconcileWindow(LReconcileModel* model);

  // Runs the window modally over the view ("ReconcileAccountWindow", 150 x
  // 30 character cells, at least 120 x 20); true when OK closed it.
  bool Run(LNativeView parentView);

  void OnInitDialog() override;
  void OnDestroy() override;
  // The model's OK with its questions as message boxes; the window stays
  // open when the user cancels or the writes fail.
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  void OnLayout(int x, int y, int width, int height) override;
  // A sort of the list changes which list row shows which model row.
  void OnSort() override;

  // A box of the check column changed: the model takes the new marks.
  void OnCheckChanged();
  void OnShowAllChanged();
  // An in-place edit of a Payment or Deposit cell, through the model's rules.
  bool OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) override;

  // The list filled anew from the model's rows, marks included; the rows
  // not read yet are read (StartReading).
  void FillList();
  // The six balance labels from the model; the balances are empty while
  // the model is not complete.
  void ShowTotals();
  // Starts reading the whole list on the worker (on this connection at
  // once when the book has no file for readers); nothing when the model is
  // complete.
  void StartReading();
  // The worker has read the list: the model takes its rows and balances,
  // the list shows them with their marks, in the order it is sorted by.
  void OnRowsRead();
  // Waits for the rows being read and shows them (OK needs every row).
  void FinishRows();
  // Lays the window out again when a balance label is too narrow for its
  // text; the list's columns are measured only then.
  void LayOutForWiderTotals();

  // The list's cells, from the model's rows (the list keeps no text of
  // its own): the list row's added place is the model row.
  const char* ListCellText(uint32_t addedRow, int column, size_t* length) override;
  // The model's rows are by date and key: in the Date column's order when
  // its dates sort as the book orders them.
  bool ListRowsInOrderOf(int column, bool ascending) override;
  // The model row that a list row shows; -1 when none.
  int ModelRow(int listRow);

  LReconcileModel* pModel;  // not owned
  bool bOK = false;         // OK wrote the reconciliation
  // The model row of each list row, read from the list again after each
  // refill (bRowMapStale) and sort (the sort it was read under).
  std::vector<int> listToModel;
  bool bRowMapStale = true;
  int nMapSortColumn = -1;
  bool bMapSortAscending = true;
  // The tip of the last refused cell edit, until it is shown.
  char szPendingTip[kShortTextSize] = {};
  bool bDatesInOrder = true;         // the model's dates sort as the sorter orders dates
  char szCell[kShortTextSize] = {};  // the text of the last cell given to the list
  // Reads the whole list while the window shows its first rows.
  LReconcileReader reader{[this] { OnRowsRead(); }};
};

// The start dialog on the main window's selected account, then the
// reconcile window; true when the window ran (it may have changed the book).
bool RunReconcileDialog(const LShellWindowArgs& args);

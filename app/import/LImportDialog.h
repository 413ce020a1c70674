// The "Import Transactions" window: the lines of one bank or credit-card
// statement (upper page, list 3000, a check box per row, the payee editable
// and the category chosen from a drop-down) above the account's existing
// uncleared transactions (lower page, list 3001, the amounts editable for
// the matching), the balance after import, and Import under a progress
// dialog. The window shows what LStatementImport (LStatementImport.h)
// holds and hands it the user's actions; the review reads and writes the
// book, the window runs no SQL.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/import/LStatementImport.h"
#include "app/kit/LAmountListViewSorter.h"
#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"
#include "toolkit/LEmbeddedWindow.h"
#include "toolkit/LInterWinMessageHandler.h"
#include "toolkit/LKeyDialog.h"
#include "toolkit/LProgressDialog.h"
#include "toolkit/views/LListViewColumnHandlers.h"

// Controls of the window.
constexpr int kIdImportStatementList = 3000;
constexpr int kIdImportExistingList = 3001;
constexpr int kIdImportIntroText = 3002;
constexpr int kIdImportExistingText = 3003;
constexpr int kIdImportSeparator = 3004;
constexpr int kIdImportBalanceLabel = 3005;
constexpr int kIdImportBalance = 3006;

// Data columns of list 3000; the last, hidden, shows the review's row index.
enum {
  kImportColumnPair = 0,
  kImportColumnDate,
  kImportColumnPayee,
  kImportColumnCategory,
  kImportColumnPayment,
  kImportColumnDeposit,
  kImportColumnRow,
};
// Data columns of list 3001; the first, hidden, holds the transaction key.
enum {
  kExistingColumnKey = 0,
  kExistingColumnDate,
  kExistingColumnPayee,
  kExistingColumnDescription,
  kExistingColumnPayment,
  kExistingColumnDeposit,
};

// The steps of a long statement's review window being built, after its
// reading, as the reading's progress window says them: the lists filled
// and matched, then the list of the statement shown whole (its columns
// measured to their texts; the step's words are followed by the count of
// the rows measured, ": 65536 of 1000000").
constexpr const char* kReviewStepFilling = "Putting the transactions in the list";
constexpr const char* kReviewStepSettling = "Fitting the list's columns to the transactions";

// Commands of the pages' lists.
constexpr int kCmdImportRowChecked = 2002;
constexpr int kCmdImportRowClicked = 2001;
// Messages of the pages to the window: a box of list 3000 changed (the
// window takes the marks, then shows the balance after import); an amount
// of list 3001 was edited (the matching runs again).
constexpr int kMsgImportRowsChecked = 4000;
constexpr int kMsgImportAmountEdited = 4001;

class LImportDialog;

// The upper page: the statement's rows. The list keeps no texts of its
// own: it asks the page for each cell it shows, sorts or finds, and the
// page answers from the review's row (list rows are added in the review's
// order).
class LImportListPage : public LEmbeddedWindow,
                        public LAmountListViewSorter,
                        public LListViewExtColumnHandler,
                        public LListCellSource {
 public:
  explicit LImportListPage(LImportDialog* dialog);
  void OnInitDialog() override;
  void OnDestroy() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  // The list filled from the review's rows, each checked as the review
  // holds it, sorted by date. The number of rows.
  int FillFromStatement();
  // The category drop-down: "Not categorized", then every category.
  void FillCategoryDropDown();
  void OnDropDownOpen(int listId, int dataColumn, int row) override;
  void OnDropDownSelect(int listId, int row, int dataColumn, int itemIndex, const char* itemTitle) override;
  bool OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) override;
  // The list row that shows the review's row; -1 when none.
  int ListRow(size_t reviewRow);
  // The review's row that the list row shows; -1 when none.
  int ReviewRow(int listRow);
  // The row's Payee and Category cells from the review's row.
  void ShowTexts(size_t reviewRow);
  // The cell of the review's row `addedRow` as the list shows it.
  const char* ListCellText(uint32_t addedRow, int column, size_t* length) override;

 private:
  LImportDialog* pDialog;            // the window that holds the page; not owned
  char szCell[kShortTextSize] = {};  // the last cell text formatted for the list
};

// The lower page: the account's existing uncleared transactions.
class LExistingTransactionsPage : public LEmbeddedWindow,
                                  public LAmountListViewSorter,
                                  public LListViewExtColumnHandler {
 public:
  explicit LExistingTransactionsPage(LImportDialog* dialog);
  void OnInitDialog() override;
  void OnDestroy() override;
  void OnHelp() override;
  // The list filled from the review's existing transactions.
  void Fill();
  // An edited Payment or Deposit cell changes that cell only (a text that
  // is no amount is refused) and runs the matching again.
  bool OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) override;

 private:
  LImportDialog* pDialog;  // the window that holds the page; not owned
};

// The window's receiver of its pages' messages.
class LImportMessageHandler : public LInterWinMessageHandler {
 public:
  explicit LImportMessageHandler(LImportDialog* dialog) : pDialog(dialog) {}
  void OnMessage(int message, long data1, long data2) override;

 private:
  LImportDialog* pDialog;  // not owned
};

class LImportDialog : public LResizableDialog {
 public:
  // The statement text as PrepareStatementText gives it; the dates
  // "YYYY-MM-DD" bound the existing transactions shown and matched.
  LImportDialog(LProfile* document, const char* statement, const char* accountKey, const char* startDate,
                const char* endDate);
  // The same, taking the text over without a copy.
  LImportDialog(LProfile* document, LString&& statement, const char* accountKey, const char* startDate,
                const char* endDate);

  // Reads the statement, then runs the window over the view
  // ("ImportDialog", 130 x 42 character cells, at least 120 x 37); true
  // when Import wrote the statement.
  bool Run(LNativeView parentView);
  // The review reads the statement text once, a long one under a progress
  // window over the view that says each step (the transactions read, their
  // sort, their matching with the account's, done there) and whose Cancel
  // ends the review unseen (false then). The window stays until the
  // review's window is built (OnInitDialog), saying those steps too.
  bool ReadStatement(LNativeView parentView);

  void OnInitDialog() override;
  // Cancel of the reading's progress window pressed while the window was
  // built: the progress window goes, and the window ends before it shows.
  void StopBuilding();
  // Once the window is placed and shown: what the user must be told about
  // the statement (a refusal, no rows, rows that cannot be read).
  void OnWindowReady() override;
  void OnDestroy() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  void OnLayout(int x, int y, int width, int height) override;
  // Import: ImportCheckedRows; the window closes only when it wrote.
  bool OnOK() override;

  // The pages' messages (kMsgImportRowsChecked, kMsgImportAmountEdited).
  void OnMessage(int message);
  // A box of list 3000 changed: the review takes the marks (a paired row
  // checked again shows the statement's own texts, unchecked again the
  // existing transaction's), then the controls and the balance.
  void OnRowsChecked();
  // Import is enabled exactly when a row is checked.
  void UpdateControls();
  void UpdateBalanceAfterImport();
  // The matching again (at opening and after an edited amount): every row
  // shows its statement texts and is checked again where the matching had
  // unchecked it, then the review pairs rows anew.
  void MatchExisting();
  // Tells the user which rows cannot be read (they stay unchecked) and
  // whose payee was shortened to fit, in one message.
  void TellUnreadableRows();
  // The intro text says how many rows are already in the account (paired
  // with its transactions, so unchecked).
  void ShowPairedRows();
  // The review's import under a progress dialog that shows the rows done
  // and to do; false with the reason shown when it refused or failed, and
  // false without a word when its Cancel was pressed (nothing is written
  // then).
  bool ImportCheckedRows();

  LProfile* pDocument;  // not owned
  LStatementImport review;
  // The statement text the review reads; emptied as the rows are read.
  LString strStatement;
  LImportListPage statementPage;
  LExistingTransactionsPage existingPage;
  // Registered for kMsgImportRowsChecked and kMsgImportAmountEdited once the
  // lists are filled; unregisters itself when the window goes.
  LImportMessageHandler messages;
  int nSettingMarks = 0;  // the window is setting the marks itself: check commands are ignored

 private:
  bool bImported = false;       // Import wrote the statement
  bool bStatementRead = false;  // the review has read strStatement (ReadStatement)
  // A long statement's rows were matched with the account's transactions
  // as it was read: the window's first matching shows them as they are.
  bool bMatchedOnRead = false;
  int nStatementRows = 0;  // rows the statement gave when the window opened
  // The progress window of a long statement's reading, kept until the
  // window is built; empty otherwise.
  std::optional<LProgressDialogWithParent> readingProgress;
};

// The import review's own entry: the review of the statement text over the
// account (its key), run modally over the parent view. The text is taken
// over (left empty) and prepared where it lies, so that a long statement
// is kept once. True when the user imported, so that the caller refreshes
// what shows the account. The statement download calls it directly.
// What it wrote goes to outcome when one is given.
bool RunStatementReview(LProfile* document, LNativeView parent, int account, LString& statement,
                        LImportOutcome* outcome = nullptr);

// Tells the user, under the heading, what an import wrote: how many rows
// were added, how many were already in the account, and the register's
// period when showDates (may be empty) widened it to show the added rows.
void TellImportOutcome(LNativeView parent, const char* heading, const LImportOutcome& outcome,
                       const std::function<bool(const char* first, const char* last, char from[kShortTextSize],
                                                char to[kShortTextSize])>& showDates);

// The same review for the main window's file import (Import from OFX/QFX
// file): args.pStatement over args.nAccount; what it wrote goes to
// args.pImportOutcome when that is set.
bool RunImportDialog(const LShellWindowArgs& args);

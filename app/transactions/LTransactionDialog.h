// The Add/Edit Transaction dialog: a payment, deposit, check or transfer
// entered by hand or changed. It lists accounts, types, payees (or the other
// account of a transfer), categories and sub-categories, creates payees and
// categories when the user types a new name, proposes and checks check
// numbers, and saves through the save rules (LTransactionRules.h); its Split
// Transaction button saves and opens the split window. It reads the book
// through LTransactionEntry.h and runs no SQL of its own. The controls and
// their places come from its layout table (LTransactionDialog.cpp).
#pragma once

#include <cstdint>

#include "app/kit/LDialogLayout.h"
#include "app/kit/LShellWindowArgs.h"
#include "app/transactions/LEntryBoxes.h"
#include "app/transactions/LTransactionEntry.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LDocument.h"

// Controls (the layout table's ids).
constexpr int kIdEntryAccount = 102;
constexpr int kIdEntryAccountLabel = 103;
constexpr int kIdEntryDate = 104;
constexpr int kIdEntryType = 106;
constexpr int kIdEntryCheckNumber = 109;
constexpr int kIdEntryPayee = 111;
constexpr int kIdEntryPayeeLabel = 112;
constexpr int kIdEntryNote = 117;
constexpr int kIdEntryCategory = 118;
constexpr int kIdEntryCategoryLabel = 119;
constexpr int kIdEntrySubCategory = 121;
constexpr int kIdEntrySubCategoryLabel = 122;
constexpr int kIdEntryAmount = 123;
constexpr int kIdEntrySplit = 127;
constexpr int kIdEntryTax = 128;

// Commands of the dialog's controls.
constexpr int kCmdEntryCategorySelected = 2001;
constexpr int kCmdEntryPayeeChosen = 2002;
constexpr int kCmdEntryTypeChanged = 2003;
constexpr int kCmdEntryCategoryLeft = 2004;
constexpr int kCmdEntryCategoryEdited = 2005;
constexpr int kCmdEntrySubCategoryLeft = 2006;
constexpr int kCmdEntrySubCategoryEdited = 2007;
constexpr int kCmdEntrySplit = 2008;
constexpr int kCmdEntryAccountChanged = 2009;
constexpr int kCmdEntryCheckNumberChanged = 2010;

// The Add/Edit Transaction dialog's layout: the callback creates the controls
// of the table at their places (points from the origin), the standard buttons
// only with the flag; and the descriptor (title, size, help topic, OK text)
// the dialog runs under.
void TransactionDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kTransactionDialogTable;
extern const LRecordDialogInfo kTransactionDialogInfo;

class LTransactionDialog
    : public LRecordDialog,
      public LEntryBoxesOwner<LTransactionDialog, kIdEntryPayee, kIdEntryCategory, kIdEntrySubCategory> {
  friend class LEntryBoxesOwner<LTransactionDialog, kIdEntryPayee, kIdEntryCategory, kIdEntrySubCategory>;

 public:
  // key "0" or empty: a new transaction. Account 0: the first account that
  // is not deleted. Type -1: not preset (a new entry starts as Purchase); 5
  // opens a new transfer. amount: what a new entry's amount box shows. A
  // stored transfer counterpart opens as its transfer line.
  LTransactionDialog(LProfile* profile, const char* key, int account, int type, int64_t amount, bool reconciledEntry);
  // The stored transaction with its own account, type and reconciled state
  // (the reconciled-entry flag from its Reconciled, so its date may stay
  // past the last reconciliation): the journals' Edit.
  static LTransactionDialog LTransactionDialogForKey(LProfile* profile, const char* key);

  void OnInitDialog() override;
  void OnDestroy() override;
  bool OnOK() override;
  bool OnCancel() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;

  // The save rules over the controls; true when the transaction was stored
  // (a new one then has its key). A refusal shows its message at its
  // control; a failed write says that nothing was written.
  bool SaveTransaction();

  // Lists.
  void FillAccountList();
  void FillTransferAccountList();
  void FillPayeeList();
  void FillTypeList();
  void FillTaxList();
  void FillCategoryList();
  void FillSubCategoryList();

  // Field handlers (those of the payee and category boxes are
  // LEntryBoxesOwner's).
  void OnAccountChanged();
  void OnTypeChanged();
  void OnCheckNumberChanged();
  void UpdateSplitState();
  void OnSplit();
  // A new entry: the category list of the preset type, then the preset
  // payee and category.
  void ApplyPresets();

  char szAccountKey[kShortTextSize] = {};      // the account as decimal text
  LProfile* pProfile;                          // the document; not owned
  char szTransactionKey[kShortTextSize] = {};  // empty for a new entry until its first save
  int nAccountId = 0;
  int nTransactionType = -1;  // a type code; -1 not preset
  // The check number the transaction had when the dialog opened, then the
  // number last accepted by a save.
  char szAcceptedCheckNumber[kShortTextSize] = {};
  int64_t nAmount = 0;                       // the amount shown when the dialog opened, minor units
  char szCategoryText[kShortTextSize] = {};  // box 118's text after the last selection by the dialog
  bool bNewEntry = false;
  bool bReconciledEntry = false;  // entered as reconciled (and allowed past the last reconciliation)
  bool bNotDeposit = true;        // the direction the category list shows
  bool bReconciled = false;       // the stored transaction is reconciled
  bool bTransferMode = false;
  bool bDeposit = false;
  bool bAssetAccount = false;
  bool bCategoryCheckRunning = false;
  // Opened by key (the journals): a reconciled transaction keeps its
  // account, amount and date.
  bool bKeepReconciledFigures = false;
  // A new entry's payee and category, set before Run by the window that
  // opens it (a payee's or a category's journal); 0 presets none. The payee
  // brings its default category as a choice of it does; a category that is
  // a child shows under its parent.
  int nPresetPayee = 0;
  int nPresetCategory = 0;
  // The form the save rules work on: the stored values when editing.
  LTransactionForm form;

 private:
  struct ForKey {};
  LTransactionDialog(LProfile* profile, const char* key, ForKey);

  // The key of the payee box's item whose text is the box's text; 0 when
  // none.
  int ChosenPayeeOrAccount();
  // The key (item data) of the combo box's item whose text is the box's
  // text; 0 when none.
  int ChosenComboKey(int id);
  // Selects the item with the data in the combo box and remembers the text
  // of box 118 when it is that box.
  void SelectComboByData(int id, int key);
  // Box 118 and 121 show the category and the child (0: none).
  void ShowCategory(int top, int child);
  // Labels 103 and 112 for the current type.
  void UpdateLabels();
  int SelectedType();
};

// Shows what a save rule refused, as the entry windows do: the message as
// the window's bubble tip at its control, or in a critical message box
// titled by the problem's title when it names no control.
void ShowFormProblem(LWindow* window, const LFormProblem& problem);

// Opens the Add/Edit Transaction dialog for the stored transaction over the
// view: a transfer's counterpart opens as its transfer line. True when it
// ended with OK. The journals and the other windows that edit a stored
// transaction call it.
bool RunTransactionDialogForKey(LProfile* profile, LNativeView parentView, const char* key);
// The Add/Edit Transaction dialog as the main window opens it: the
// selected account, the row's transaction (0: a new one) and the preset
// type (Transfer Funds). True when it ended with OK.
bool RunTransactionDialogWindow(const LShellWindowArgs& args);

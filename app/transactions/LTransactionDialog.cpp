// The Add/Edit Transaction dialog (LTransactionDialog.h): its layout, opening
// on a new or stored transaction, its lists, the field handlers that create
// payees and categories, check numbers, Split, Cancel after Split, and OK
// through the save rules.
#include "app/transactions/LTransactionDialog.h"

#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "app/transactions/LCategories.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LSplitTransactionsWindow.h"
#include "app/transactions/LTransactionCodes.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LMessageBox.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// Labels 103, 112: the transaction dialog changes their texts with the type.
constexpr LLayoutControl kTransactionControls[] = {
    {102, kPullDown, nullptr, 222, 14, 240, 21},  // account
    {103, kLabel, "From Account:", 18, 16, 203, 21},
    {105, kLabel, "Transaction Date:", 18, 46, 283, 21},
    {104, kDate, nullptr, 302, 44, 160, 0},
    {106, kPullDown, nullptr, 222, 76, 240, 21},  // transaction type
    {107, kLabel, "Transaction Type:", 18, 78, 203, 21},
    {110, kLabel, "Check Number:", 18, 108, 196, 21},
    {109, kText, nullptr, 222, 106, 240, 0},
    {112, kLabel, "Payee:", 18, 140, 204, 21},
    {111, kCombo, nullptr, 222, 138, 240, 0},  // payee
    {116, kLabel, "Note:", 18, 170, 198, 21},
    {117, kNote, nullptr, 222, 170, 240, 68},
    {119, kLabel, "Category:", 18, 250, 204, 21},
    {118, kCombo, nullptr, 222, 248, 240, 0},  // category
    {122, kLabel, "Sub-Category:", 18, 282, 204, 21},
    {121, kCombo, nullptr, 222, 280, 240, 0},  // sub-category
    {124, kLabel, "Amount:", 18, 314, 196, 21},
    {123, kText, nullptr, 222, 312, 240, 0},
    {127, kButton, "Split Transaction", 222, 344, 240, 21},
    {128, kPullDown, nullptr, 222, 376, 240, 21},  // tax deductible
    {129, kLabel, "Tax Deductible:", 18, 378, 203, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 406, 444, 1},
};

}  // namespace

// The count is taken from the array, so adding or removing a control above needs no second change
// here.
const LLayoutTable kTransactionDialogTable{kTransactionControls, std::size(kTransactionControls), {422, 18, 362, 248}};

void TransactionDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kTransactionDialogTable);
}

const LRecordDialogInfo kTransactionDialogInfo{"Add/Edit Transaction", 480,    459, TransactionDialogLayout,
                                               "dlgtransaction",       nullptr};

namespace {

constexpr const char* kNotWritten =
    "The transaction was not written: the data file could not be changed. Nothing was saved.";

// Compares byte by byte, so case matters. Neither text may be null, since strcmp does not accept
// it.
bool SameText(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

// ---- Construction ----

LTransactionDialog::LTransactionDialog(LProfile* profile, const char* key, int account, int type, int64_t amount,
                                       bool reconciledEntry)
    : LRecordDialog(kTransactionDialogInfo),
      pProfile(profile),
      nTransactionType(type),
      nAmount(amount),
      bReconciledEntry(reconciledEntry) {
  LDataStore* store = profile->pStore;
  // A new entry has no stored key until SaveTransaction fills szTransactionKey. bNewEntry stays
  // true after that, which is how OnCancel tells an entry saved for splitting from one that was
  // stored before.
  if (IsNewRecordKey(key)) {
    bNewEntry = true;
  } else {
    // The key to work with can differ from the one passed in, so the rest of the dialog uses
    // szTransactionKey and not the argument.
    GetTransferLineKey(store, key, szTransactionKey);
  }
  // Account 0 means that the caller named none, and the first live account takes its place.
  nAccountId = account != 0 ? account : FirstLiveAccount(store);
  SNPrintf(szAccountKey, sizeof szAccountKey, "%d", nAccountId);
  LEntryAccount record;
  LoadEntryAccount(store, nAccountId, &record);
  bAssetAccount = record.bAsset;
  // The direction of the category list: that of the stored type, or of the
  // preset one (not preset counts as a purchase).
  if (!bNewEntry && LoadTransactionForm(profile, szTransactionKey, &form))
    bNotDeposit = form.nType != kTransactionDeposit;
  else
    bNotDeposit = type != kTransactionDeposit;
}

// Takes the account, type, amount and reconciled state from the stored transaction, where the
// other constructor takes them from its caller. It also turns on bKeepReconciledFigures, which
// SaveTransaction hands to the save rules. If the transaction cannot be loaded, only the key is
// set.
LTransactionDialog::LTransactionDialog(LProfile* profile, const char* key, ForKey)
    : LRecordDialog(kTransactionDialogInfo), pProfile(profile) {
  GetTransferLineKey(profile->pStore, key, szTransactionKey);
  if (!LoadTransactionForm(profile, szTransactionKey, &form)) return;
  nAccountId = form.nAccount;
  SNPrintf(szAccountKey, sizeof szAccountKey, "%d", nAccountId);
  nTransactionType = form.nType;
  nAmount = form.nOpenedAmount;
  bNotDeposit = form.nType != kTransactionDeposit;
  bTransferMode = form.nType == kTransactionTransfer;
  bReconciled = bReconciledEntry = form.bReconciled;
  bKeepReconciledFigures = true;
  LEntryAccount record;
  LoadEntryAccount(profile->pStore, nAccountId, &record);
  bAssetAccount = record.bAsset;
}

// The returned object is constructed directly in the caller's variable, as C++17 guarantees, so no
// dialog is copied or moved.
LTransactionDialog LTransactionDialog::LTransactionDialogForKey(LProfile* profile, const char* key) {
  return LTransactionDialog(profile, key, ForKey{});
}

bool RunTransactionDialogForKey(LProfile* profile, LNativeView parentView, const char* key) {
  LTransactionDialog dialog = LTransactionDialog::LTransactionDialogForKey(profile, key);
  return dialog.Run(parentView);
}

// ---- Opening ----

void LTransactionDialog::OnInitDialog() {
  LDataStore* store = pProfile->pStore;
  const bool stored = szTransactionKey[0] != '\0';
  // The transaction is read again at opening. A failed load is only remembered here, so that the
  // lists, their commands and the title are still set up before the method leaves.
  const bool loaded = stored && LoadTransactionForm(pProfile, szTransactionKey, &form);
  // A stored transaction shows its own account.
  if (loaded) {
    // This has to come before the lists are filled, because FillTypeList and the title load the
    // account by nAccountId.
    nAccountId = form.nAccount;
    SNPrintf(szAccountKey, sizeof szAccountKey, "%d", nAccountId);
  }

  // 1. The lists and the commands of their boxes.
  FillAccountList();
  SetPullDownSelectionCommand(kIdEntryAccount, kCmdEntryAccountChanged);
  FillTypeList();
  SetPullDownSelectionCommand(kIdEntryType, kCmdEntryTypeChanged);
  // Picking an item and leaving the box send the same command, so OnPayeeChosen can run twice for
  // one payee.
  SetKillFocusCommand(kIdEntryPayee, kCmdEntryPayeeChosen);
  SetComboSelectionCommand(kIdEntryPayee, kCmdEntryPayeeChosen);
  FillCategoryList();
  SelectComboItem(kIdEntryCategory, 0);
  GetComboText(kIdEntryCategory, szCategoryText);
  // The category box tells three events apart: picking an item refills the sub-categories, typing
  // empties them, and leaving the box runs OnCategoryChosen on the text.
  SetKillFocusCommand(kIdEntryCategory, kCmdEntryCategoryLeft);
  SetComboSelectionCommand(kIdEntryCategory, kCmdEntryCategorySelected);
  SetComboTextChangedCommand(kIdEntryCategory, kCmdEntryCategoryEdited);
  SetKillFocusCommand(kIdEntrySubCategory, kCmdEntrySubCategoryLeft);
  SetComboTextChangedCommand(kIdEntrySubCategory, kCmdEntrySubCategoryEdited);
  FillTaxList();
  SetToolTip(kIdEntryCategory, "Select a category or type in a new category", nullptr, 0);
  SetToolTip(kIdEntryAmount, "Please enter amount. Decimal seperator is '.' (e.g. 10,000.56)", nullptr, 0);
  SetAmountInput(kIdEntryAmount);
  SetDatePickerDateOnly(kIdEntryDate);

  // 2. The account's name for the title.
  LEntryAccount account;
  LoadEntryAccount(store, nAccountId, &account);
  char title[kShortTextSize];

  if (stored) {
    // 3. A stored transaction; one that cannot be loaded leaves the
    // controls as filled.
    SNPrintf(title, sizeof title, "Edit Transaction (%s)", account.szName);
    SetTitle(title);
    if (!loaded) return;
    SelectPullDownItem(kIdEntryAccount, FindPullDownItemByData(kIdEntryAccount, static_cast<uint64_t>(nAccountId)));
    nTransactionType = form.nType;
    bTransferMode = form.nType == kTransactionTransfer;
    bDeposit = form.nType == kTransactionDeposit;
    bReconciled = form.bReconciled;
    SelectPullDownItem(kIdEntryType, FindPullDownItemByData(kIdEntryType, static_cast<uint64_t>(form.nType)));
    time_t date = 0;
    // The form holds a date without a time, so midnight is supplied for the time part.
    ParseDateTime(&date, form.szDate, "00:00:00");
    SetDateTime(kIdEntryDate, &date);
    CopyStringBounded(szAcceptedCheckNumber, form.szAcceptedCheckNumber, sizeof szAcceptedCheckNumber);
    SetControlText(kIdEntryCheckNumber, form.szCheckNumber);
    // Attached only after the stored number is in the box, so that filling the box does not count
    // as an edit and run the check.
    SetTextChangedCommand(kIdEntryCheckNumber, kCmdEntryCheckNumberChanged);
    SetControlText(kIdEntryNote, form.strNote.c_str());
    if (bTransferMode) {
      FillTransferAccountList();
      SelectComboByData(kIdEntryPayee, form.nPayeeOrAccount);
    } else {
      FillPayeeList();
      // Key 0 means that the transaction has no payee. It is not looked up, since an item could
      // carry 0 as its data.
      const int index = form.nPayeeOrAccount != 0
                            ? FindComboItemByData(kIdEntryPayee, static_cast<uint64_t>(form.nPayeeOrAccount))
                            : -1;
      if (index >= 0) {
        SelectComboItem(kIdEntryPayee, index);
      } else {
        // A payee that is no longer live shows its name; none shows an
        // empty item.
        char name[kShortTextSize] = "";
        if (form.nPayeeOrAccount != 0) GetEntryPayeeText(store, szTransactionKey, name);
        // The name is added as an item and also set as the text, so that the selection and the
        // text of the box agree.
        const int row = AddComboItem(kIdEntryPayee, name);
        if (row >= 0) SelectComboItem(kIdEntryPayee, FindComboItemByText(kIdEntryPayee, name));
        SetComboText(kIdEntryPayee, name);
      }
    }
    ShowCategory(form.nCategory, form.nSubCategory);
    UpdateSplitState();
    SetControlText(kIdEntryAmount, form.szAmountText);
    // Keeps the amount as opened. OnSplit compares the box with it to see whether a save is needed
    // first, and SaveTransaction passes it on as nOpenedAmount.
    nAmount = form.nOpenedAmount;
    SelectPullDownItemByTitle(kIdEntryTax, form.szTaxText);
  } else {
    // 4. A new transaction.
    SNPrintf(title, sizeof title, "Add Transaction (%s)", account.szName);
    SetTitle(title);
    SetDatePickerToday(kIdEntryDate);
    // A new transaction is not started on an investment account; the first account of the list is
    // used in its place, and nAccountId and szAccountKey follow.
    if (account.bInvestment) {
      SelectPullDownItem(kIdEntryAccount, 0);
      nAccountId = static_cast<int>(GetPullDownItemData(kIdEntryAccount, 0));
      SNPrintf(szAccountKey, sizeof szAccountKey, "%d", nAccountId);
    } else {
      SelectPullDownItem(kIdEntryAccount, FindPullDownItemByData(kIdEntryAccount, static_cast<uint64_t>(nAccountId)));
    }
    // A negative type means that the caller preset none, and the entry starts as a purchase.
    if (nTransactionType < 0) nTransactionType = kTransactionPurchase;
    bTransferMode = nTransactionType == kTransactionTransfer;
    bDeposit = nTransactionType == kTransactionDeposit;
    bReconciled = false;
    SelectPullDownItem(kIdEntryType, FindPullDownItemByData(kIdEntryType, static_cast<uint64_t>(nTransactionType)));
    if (bTransferMode)
      FillTransferAccountList();
    else
      FillPayeeList();
    SetComboText(kIdEntryPayee, "");
    char amount[kShortTextSize];
    FormatMoney(*pProfile, nAmount, amount, "", false);
    SetControlText(kIdEntryAmount, amount);
    // Comes after the lists are filled, because the presets are chosen by selecting items in them.
    ApplyPresets();
  }
  UpdateLabels();
}

// Works in a fixed order: the direction of the category list, then the payee, then the category.
// The preset category comes last so that it prevails over whatever OnPayeeChosen has put into the
// boxes.
void LTransactionDialog::ApplyPresets() {
  // The list is refilled only when the direction differs from the one it was filled for. Purchase,
  // check and transfer share one list, so moving among them changes nothing; deposit has the
  // other.
  if ((nTransactionType != kTransactionDeposit) != bNotDeposit) {
    bNotDeposit = nTransactionType != kTransactionDeposit;
    FillCategoryList();
    SelectComboItem(kIdEntryCategory, 0);
    GetComboText(kIdEntryCategory, szCategoryText);
  }
  // During a transfer the box lists accounts, and a payee key of 7 would select the account whose
  // key is 7.
  if (nPresetPayee != 0 && !bTransferMode) {
    SelectComboByData(kIdEntryPayee, nPresetPayee);
    OnPayeeChosen();
  }
  int top = 0, child = 0;
  // The preset is a single key, while the dialog shows a category and a sub-category, so the key
  // is first resolved into the two. Without a place for it the boxes stay as they are.
  if (GetEntryCategoryPlace(pProfile->pStore, nPresetCategory, &top, &child)) ShowCategory(top, child);
}

void LTransactionDialog::OnDestroy() {
  ClearCombo(kIdEntryPayee);
  ClearCombo(kIdEntryCategory);
}

// ---- Lists ----

void LTransactionDialog::FillAccountList() {
  ClearPullDown(kIdEntryAccount);
  LKeyedTextRows accounts;
  ListEntryAccounts(pProfile->pStore, 0, &accounts);
  // Texts and data run in parallel by row. Each item carries its account key as data, which is how
  // a selection is turned back into an account.
  const std::vector<uint64_t> data = accounts.Data();
  for (size_t row = 0; row < accounts.Size(); ++row)
    AddPullDownItemWithData(kIdEntryAccount, accounts.Text(row), data[row]);
}

void LTransactionDialog::FillTransferAccountList() {
  ClearCombo(kIdEntryPayee);
  LKeyedTextRows accounts;
  ListEntryAccounts(pProfile->pStore, nAccountId, &accounts);
  AddEntryChoices(this, kIdEntryPayee, accounts, 0, accounts.Size());
}

void LTransactionDialog::FillPayeeList() { FillEntryPayees(this, kIdEntryPayee, pProfile->pStore); }

void LTransactionDialog::FillTypeList() {
  LEntryAccount account;
  // Also refreshes bAssetAccount for the current account; if the account cannot be loaded, the
  // former value stays.
  if (LoadEntryAccount(pProfile->pStore, nAccountId, &account)) bAssetAccount = account.bAsset;
  ClearPullDown(kIdEntryType);
  for (const LCodeName& type : kTransactionTypeNames)
    AddPullDownItemWithData(kIdEntryType, type.szName, static_cast<uint64_t>(type.nCode));
}

void LTransactionDialog::FillTaxList() {
  ClearPullDown(kIdEntryTax);
  for (const LCodeName& tax : kTaxCodeNames)
    AddPullDownItemWithData(kIdEntryTax, tax.szName, static_cast<uint64_t>(tax.nCode));
  // Item 0 is the first entry of kTaxCodeNames, "Not Deductible", so the order of that table fixes
  // the starting choice.
  SelectPullDownItem(kIdEntryTax, 0);
}

void LTransactionDialog::FillCategoryList() {
  // The flag is turned round because FillEntryCategories is told whether the list is for a
  // deposit, while the dialog keeps the opposite.
  FillEntryCategories(this, kIdEntryCategory, pProfile->pStore, !bNotDeposit);
}

void LTransactionDialog::FillSubCategoryList() {
  // The parent is the category chosen at this moment, so the category box has to be settled first.
  // Text that matches no item passes 0 as the parent.
  FillEntrySubCategories(this, kIdEntrySubCategory, pProfile->pStore, ChosenComboKey(kIdEntryCategory));
}

// ---- Helpers ----

int LTransactionDialog::SelectedType() {
  // With nothing selected the type counts as a purchase, the same default that OnInitDialog uses.
  const int index = GetPullDownSelection(kIdEntryType);
  return index >= 0 ? static_cast<int>(GetPullDownItemData(kIdEntryType, index)) : kTransactionPurchase;
}

// Returns the key of the item that the text of the box names, or 0 if it names none. The selection
// is tried first, as two items may share a text, but it counts only while it equals the text:
// after picking "Fuel" and typing on to "Fuel tax", the old selection is ignored. The text is then
// looked up, so typing an item's name is as good as picking it.
int LTransactionDialog::ChosenComboKey(int id) {
  char text[kShortTextSize], item[kShortTextSize];
  GetComboText(id, text);
  int index = GetComboSelection(id);
  if (index >= 0) {
    GetComboItemText(id, index, item);
    if (!SameText(item, text)) index = -1;
  }
  if (index < 0) index = FindComboItemByText(id, text);
  return index >= 0 ? static_cast<int>(GetComboItemData(id, index)) : 0;
}

// The key is an account's during a transfer and a payee's otherwise, because both use the same
// box.
int LTransactionDialog::ChosenPayeeOrAccount() { return ChosenComboKey(kIdEntryPayee); }

// A key that is not in the list leaves the box untouched. For the category box, szCategoryText is
// brought into line with the new selection.
void LTransactionDialog::SelectComboByData(int id, int key) {
  const int index = FindComboItemByData(id, static_cast<uint64_t>(key));
  if (index < 0) return;
  SelectComboItem(id, index);
  if (id == kIdEntryCategory) GetComboText(kIdEntryCategory, szCategoryText);
}

// The order matters: FillSubCategoryList reads the chosen category, so the top category must be
// selected before the children are listed and one of them is picked. A top of 0 leaves both boxes
// as they are.
void LTransactionDialog::ShowCategory(int top, int child) {
  if (top == 0) return;
  SelectComboByData(kIdEntryCategory, top);
  FillSubCategoryList();
  if (child != 0) SelectComboByData(kIdEntrySubCategory, child);
}

void LTransactionDialog::UpdateLabels() {
  SetStaticText(kIdEntryAccountLabel, bDeposit ? "To Account:" : "From Account:");
  SetStaticText(kIdEntryPayeeLabel, bTransferMode ? "Account:" : "Payee:");
}

// Control 0 stands for a problem that belongs to no single field, which gets a message box.
// Otherwise the message appears as a tip at the control concerned.
void ShowFormProblem(LWindow* window, const LFormProblem& problem) {
  if (problem.nControl == 0) {
    LMessageBox box(window->hView, problem.szMessage, problem.szTitle);
    box.style = kAlertStyleCritical;
    box.Show();
    return;
  }
  window->ShowBubbleTip(&window->bubbleTip, problem.nControl, problem.szMessage, 0, problem.szTitle);
}

// ---- Commands ----

void LTransactionDialog::OnCommand(int command, int extraDetail) {
  // Cases that end in break are handled here alone and go on to the control update at the end.
  // Those that return hand the command to the base class, the account and check number cases after
  // doing their own work.
  switch (command) {
    case kIdEntrySplit:
    case kCmdEntrySplit:
      OnSplit();
      break;
    case kCmdEntryCategorySelected:
      // Another category: its children, none of them chosen yet.
      FillSubCategoryList();
      SetComboText(kIdEntrySubCategory, "");
      break;
    case kCmdEntryPayeeChosen:
      OnPayeeChosen();
      break;
    case kCmdEntryTypeChanged:
      OnTypeChanged();
      break;
    case kCmdEntryCategoryLeft:
      OnCategoryChosen();
      break;
    case kCmdEntryCategoryEdited:
      // The listed children belong to the category that stood there before the typing, so they are
      // dropped until a category is picked or settled again.
      ClearCombo(kIdEntrySubCategory);
      break;
    case kCmdEntrySubCategoryLeft:
      OnSubCategoryChosen();
      break;
    case kCmdEntrySubCategoryEdited:
      CheckCategoryGiven();
      break;
    case kCmdEntryAccountChanged:
      OnAccountChanged();
      // Whether a check number is free depends on the account, so the number in the box is tested
      // again for the new one.
      OnCheckNumberChanged();
      LRecordDialog::OnCommand(command, extraDetail);
      return;
    case kCmdEntryCheckNumberChanged:
      OnCheckNumberChanged();
      LRecordDialog::OnCommand(command, extraDetail);
      return;
    default:
      LRecordDialog::OnCommand(command, extraDetail);
      return;
  }
  if (IsLive() && IsVisible()) OnUpdateControls();
}

// The type is read from the pull-down itself, so the box follows what is selected there. Only a
// check can have its number edited.
void LTransactionDialog::OnUpdateControls() { EnableControl(kIdEntryCheckNumber, SelectedType() == kTransactionCheck); }

void LTransactionDialog::OnAccountChanged() {
  const int index = GetPullDownSelection(kIdEntryAccount);
  if (index < 0) return;
  nAccountId = static_cast<int>(GetPullDownItemData(kIdEntryAccount, index));
  SNPrintf(szAccountKey, sizeof szAccountKey, "%d", nAccountId);
  // The list for the other side of a transfer is built for this account, so it has to be filled
  // again when the account changes.
  if (bTransferMode) FillTransferAccountList();
}

// Changes only what the new type requires. The payee box is refilled when the type enters or
// leaves Transfer, so going from Check to Purchase keeps the payee. The category list is refilled
// when the type moves between Deposit and the others, so going from Purchase to Transfer keeps the
// category.
void LTransactionDialog::OnTypeChanged() {
  const int type = SelectedType();
  bDeposit = type == kTransactionDeposit;
  const bool transfer = type == kTransactionTransfer;
  if (transfer && !bTransferMode) {
    bTransferMode = true;
    FillTransferAccountList();
    SetComboText(kIdEntryPayee, "");
  } else if (!transfer && bTransferMode) {
    bTransferMode = false;
    FillPayeeList();
    SetComboText(kIdEntryPayee, "");
  }
  nTransactionType = type;
  UpdateLabels();
  if ((type != kTransactionDeposit) != bNotDeposit) {
    bNotDeposit = type != kTransactionDeposit;
    FillCategoryList();
    SelectComboItem(kIdEntryCategory, 0);
    GetComboText(kIdEntryCategory, szCategoryText);
    FillSubCategoryList();
    SetComboText(kIdEntrySubCategory, "");
  }
  // Picking Check proposes a number for the current account and replaces what the box held. Other
  // types empty the box, so that no leftover number is saved with them.
  if (type == kTransactionCheck) {
    char number[kShortTextSize];
    ProposeCheckNumber(pProfile->pStore, nAccountId, number);
    SetControlText(kIdEntryCheckNumber, number);
  } else {
    SetControlText(kIdEntryCheckNumber, "");
  }
}

// Only shows a tip and leaves the text as typed. The accepted number is exempt because the
// transaction itself uses it: reopening check 105 and keeping 105 gives no warning.
void LTransactionDialog::OnCheckNumberChanged() {
  char number[kShortTextSize];
  GetTrimmedControlText(kIdEntryCheckNumber, number);
  if (!IsEntryCheckNumberFree(pProfile->pStore, nAccountId, number) && !SameText(number, szAcceptedCheckNumber))
    ShowBubbleTip(&bubbleTip, kIdEntryCheckNumber, "This check number has already been used.", 0, "");
}

// While split lines exist they hold the categories, so the category boxes and their labels are
// disabled. They are enabled again once no split is left, which is why this also runs after the
// split window closes.
void LTransactionDialog::UpdateSplitState() {
  const bool split = IsTransactionSplit(pProfile->pStore, szTransactionKey);
  for (int id : {kIdEntryCategory, kIdEntryCategoryLabel, kIdEntrySubCategory, kIdEntrySubCategoryLabel})
    EnableControl(id, !split);
}

// ---- Split, OK and Cancel ----

void LTransactionDialog::OnSplit() {
  char text[kShortTextSize];
  GetTrimmedControlText(kIdEntryAmount, text);
  const int64_t amount = ParseMoney(*pProfile, text);
  // Only a new entry is stopped at zero, since there is nothing to divide yet; a stored
  // transaction may go on.
  if (amount == 0 && bNewEntry) {
    ShowBubbleTip(&bubbleTip, kIdEntryAmount, "Please enter the transaction amount before splitting the transaction.",
                  0, "");
    return;
  }
  // The split window reads the amount from the stored transaction, so the amount in the box must
  // be stored before it opens. If nAmount is 5000 and the box still reads as 5000, the window
  // opens at once; at 6000 the transaction is saved first. A failed save has already shown its
  // message, and the split is given up.
  if (!((amount == nAmount && szTransactionKey[0]) || SaveTransaction())) return;
  {
    // The block ends the split window's life before UpdateSplitState looks at the stored lines.
    LSplitTransactionsWindow split(pProfile, szTransactionKey);
    split.Run(hView);
  }
  UpdateSplitState();
}

// Gathers the controls into a copy of the form and hands it to the save rules. If they refuse,
// form, key and amount stay as they were. After a success they are taken over from the saved
// entry, so that a second save, as with OK after Split, goes to the same transaction.
bool LTransactionDialog::SaveTransaction() {
  // OK reached by a key leaves the category boxes as typed: they are
  // settled first, as leaving them would, so that what is stored is what
  // the boxes show. A split's lines hold its categories.
  if (!IsTransactionSplit(pProfile->pStore, szTransactionKey)) SettleCategoryBoxes();
  // Starting from the loaded form carries along the values that no control shows.
  LTransactionForm entry = form;
  CopyStringBounded(entry.szKey, szTransactionKey, sizeof entry.szKey);
  const int accountIndex = GetPullDownSelection(kIdEntryAccount);
  entry.nAccount =
      accountIndex >= 0 ? static_cast<int>(GetPullDownItemData(kIdEntryAccount, accountIndex)) : nAccountId;
  entry.nType = SelectedType();
  FormatDate(GetDateTime(kIdEntryDate), entry.szDate);
  GetControlText(kIdEntryCheckNumber, entry.szCheckNumber, sizeof entry.szCheckNumber);
  CopyStringBounded(entry.szAcceptedCheckNumber, szAcceptedCheckNumber, sizeof entry.szAcceptedCheckNumber);
  entry.nPayeeOrAccount = ChosenPayeeOrAccount();
  GetComboText(kIdEntryCategory, entry.szCategoryText);
  GetComboText(kIdEntrySubCategory, entry.szSubCategoryText);
  // Key and text are both handed over, because a key of 0 alone could not tell an empty box from a
  // name that is not in the list.
  entry.nCategory = ChosenComboKey(kIdEntryCategory);
  entry.nSubCategory = ChosenComboKey(kIdEntrySubCategory);
  LString note;
  // The note is read into a growing string, as it may be longer than the fixed buffers used for
  // the other fields.
  GetControlTextLong(kIdEntryNote, &note);
  entry.strNote = note.c_str();
  GetControlText(kIdEntryAmount, entry.szAmountText, sizeof entry.szAmountText);
  GetPullDownSelectedText(kIdEntryTax, entry.szTaxText);
  entry.bReconciled = bReconciled;
  entry.bReconciledEntry = bReconciledEntry;
  entry.bKeepReconciledFigures = bKeepReconciledFigures;
  // nAmount still holds the amount as last opened or saved. It is replaced only after the save has
  // succeeded.
  entry.nOpenedAmount = nAmount;

  LFormProblem problem;
  std::string warning;
  // The leading :: selects the free function of the save rules; without it the name would refer to
  // this method.
  switch (::SaveTransaction(pProfile, &entry, g_appServices.overBudget, &problem, &warning)) {
    case kFormSaved:
      break;
    case kFormInvalid:
      ShowFormProblem(this, problem);
      return false;
    // Every result other than saved or invalid is treated as a failed write, which concerns no
    // particular field.
    default:
      ShowErrorMessage(kNotWritten);
      return false;
  }
  form = entry;
  CopyStringBounded(szTransactionKey, entry.szKey, sizeof szTransactionKey);
  CopyStringBounded(szAcceptedCheckNumber, entry.szAcceptedCheckNumber, sizeof szAcceptedCheckNumber);
  nAccountId = entry.nAccount;
  SNPrintf(szAccountKey, sizeof szAccountKey, "%d", nAccountId);
  char amount[kShortTextSize];
  CopyStringBounded(amount, entry.szAmountText, sizeof amount);
  TrimBlanks(amount);
  // Taken from the text that was saved, so that Split right after a save finds the amount
  // unchanged and does not save again.
  nAmount = ParseMoney(*pProfile, amount);
  // The budget warning comes after the save and only informs: the transaction stays stored and the
  // result is still true.
  if (!warning.empty()) {
    LMessageBox box(hView, warning.c_str(), "Transaction Over Budget");
    box.style = kAlertStyleWarning;
    box.Show();
  }
  return true;
}

bool LTransactionDialog::OnOK() { return SaveTransaction(); }

// For a transaction that was stored before the dialog opened, bNewEntry is false and nothing is
// deleted, so what Split has saved of it stays. A failed removal is reported, but the dialog still
// closes.
bool LTransactionDialog::OnCancel() {
  // A new entry that Split saved goes again, with its split lines.
  if (bNewEntry && szTransactionKey[0] && !DeleteEntry(pProfile->pStore, szTransactionKey))
    ShowErrorMessage("The transaction saved for splitting could not be removed again.");
  return true;
}

bool RunTransactionDialogWindow(const LShellWindowArgs& args) {
  // The record number is turned into the text key the dialog expects. That temporary string lives
  // only until the constructor returns, so the dialog must not keep the pointer; it works with its
  // own szTransactionKey.
  LTransactionDialog dialog(args.pDocument, std::to_string(args.nRecord).c_str(), args.nAccount, args.nPresetType, 0,
                            false);
  return dialog.Run(args.hParent);
}

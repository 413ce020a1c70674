// The Add/Edit Investment dialog (LInvestmentDialog.h): its layout, its
// lists, the fields each type uses, new securities and OK through the
// investment rule.
#include "app/planning/LInvestmentDialog.h"

#include <cstring>
#include <string>
#include <ctime>
#include <iterator>
#include <vector>

#include "app/planning/LSecurities.h"
#include "app/transactions/LTransactionDialog.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LMessageBox.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// Each row gives id, kind, text, x, y, width and height. Fields start at x 222 and are 240 wide,
// so they end at 462, as the separator does (18 + 444). The ids must agree with the
// kInvestment...Control constants in LInvestmentForm.h, because SaveInvestmentForm names the
// faulty box by that number.
constexpr LLayoutControl kInvestmentControls[] = {
    {102, kPullDown, nullptr, 222, 14, 240, 21},  // account
    {103, kLabel, "To Account:", 18, 16, 203, 21},
    {105, kLabel, "Transaction Date:", 18, 46, 203, 21},
    {104, kDate, nullptr, 222, 44, 240, 0},
    {106, kPullDown, nullptr, 222, 76, 240, 21},  // investment type
    {107, kLabel, "Transaction Type:", 18, 78, 203, 21},
    {110, kLabel, "Security Name:", 18, 108, 204, 21},
    {109, kCombo, nullptr, 222, 106, 240, 0},  // security
    {113, kLabel, "Note:", 18, 138, 198, 21},
    {114, kNote, nullptr, 222, 138, 240, 68},
    {116, kLabel, "Number of Shares:", 18, 218, 196, 21},
    {115, kText, nullptr, 222, 216, 240, 0},
    {119, kLabel, "Price Paid per Share:", 18, 250, 196, 21},
    {118, kText, nullptr, 222, 248, 240, 0},
    {121, kLabel, "Commission:", 18, 282, 196, 21},
    {120, kText, nullptr, 222, 280, 240, 0},
    {123, kLabel, "Total Cost:", 18, 314, 196, 21},
    {122, kText, nullptr, 222, 312, 240, 0},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 344, 444, 1},
};

}  // namespace

const LLayoutTable kInvestmentDialogTable{kInvestmentControls, std::size(kInvestmentControls), {360, 18, 362, 248}};

void InvestmentDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kInvestmentDialogTable);
}

const LRecordDialogInfo kInvestmentDialogInfo{"Add/Edit Investment", 480,    397, InvestmentDialogLayout,
                                              "dlginvestment",       nullptr};

LInvestmentDialog::LInvestmentDialog(LProfile* profile, const char* accountKey, const char* investmentKey)
    : LRecordDialog(kInvestmentDialogInfo), pProfile(profile) {
  // A new-record key such as "0" is not copied, so an empty szInvestmentKey is the one sign of a
  // new investment that OnInitDialog has to test.
  if (!IsNewRecordKey(investmentKey)) CopyStringBounded(szInvestmentKey, investmentKey, sizeof szInvestmentKey);
  CopyStringBounded(szAccountKey, accountKey ? accountKey : "", sizeof szAccountKey);
  // The account is held both as text and as a number; whoever changes one must change the other,
  // as OnInitDialog and OnOK do.
  nAccountId = static_cast<int>(ParseInt64(szAccountKey));
}

bool RunInvestmentDialog(LProfile* profile, LNativeView parentView, const char* accountKey, const char* investmentKey) {
  LInvestmentDialog dialog(profile, accountKey, investmentKey);
  return dialog.Run(parentView);
}

// Fills the lists before anything is selected, because the selections look items up by their data.
// The stored row, if there is one, then replaces the defaults, and OnTypeChanged runs last, when
// the type is known.
void LInvestmentDialog::OnInitDialog() {
  LDataStore* store = pProfile->pStore;
  // 1. The lists.
  LKeyedTextRows accounts;
  ListInvestmentAccounts(store, &accounts);
  const std::vector<uint64_t> data = accounts.Data();
  for (size_t row = 0; row < accounts.Size(); ++row)
    AddPullDownItemWithData(kIdInvestmentAccount, accounts.Text(row), data[row]);
  for (int type = 0; type < kInvestmentTypeCount; ++type)
    AddPullDownItemWithData(kIdInvestmentType, InvestmentTypeName(type), static_cast<uint64_t>(type));
  SetPullDownSelectionCommand(kIdInvestmentType, kCmdInvestmentTypeChanged);
  FillSecurityList();
  // The first security by name is the starting choice of a new investment; for a stored one
  // securityBox.Show replaces it below.
  SelectComboItem(kIdInvestmentSecurity, 0);
  SetKillFocusCommand(kIdInvestmentSecurity, kCmdInvestmentSecurityLeft);
  SetDatePickerDateOnly(kIdInvestmentDate);
  for (int id : {kIdInvestmentShares, kIdInvestmentPrice, kIdInvestmentCommission, kIdInvestmentTotal})
    SetAmountInput(id);

  LInvestmentForm form;
  const bool stored = szInvestmentKey[0] != '\0';
  // stored and loaded differ when the key's row is gone: the title still says Edit and the key is
  // kept, so OK does not add a new row but ends in SaveInvestmentForm's "Cannot open transaction"
  // problem once the earlier checks pass.
  const bool loaded = stored && LoadInvestmentForm(pProfile, szInvestmentKey, &form);
  if (loaded) {
    // The row's own account wins over the one the caller passed, so the title and the account list
    // follow the row.
    nAccountId = form.nAccount;
    SNPrintf(szAccountKey, sizeof szAccountKey, "%d", nAccountId);
  }
  // 2. The account's name for the title.
  char name[kShortTextSize], title[kShortTextSize];
  GetInvestmentAccountName(store, nAccountId, name);
  SNPrintf(title, sizeof title, stored ? "Edit Investment (%s)" : "Add Investment (%s)", name);
  SetTitle(title);
  SelectPullDownItem(kIdInvestmentAccount,
                     FindPullDownItemByData(kIdInvestmentAccount, static_cast<uint64_t>(nAccountId)));
  if (!loaded) {
    // 3. A new investment (or one that is gone: the fields stay as filled).
    SetDatePickerToday(kIdInvestmentDate);
    SelectPullDownItem(kIdInvestmentType, FindPullDownItemByData(kIdInvestmentType, kInvestmentBuy));
    OnTypeChanged();
    return;
  }
  // 4. The stored investment, every amount without its stored sign.
  time_t date = 0;
  ParseDateTime(&date, form.szDate, "00:00:00");
  SetDateTime(kIdInvestmentDate, &date);
  SelectPullDownItem(kIdInvestmentType, FindPullDownItemByData(kIdInvestmentType, static_cast<uint64_t>(form.nType)));
  // A security deleted since is shown by its name and kept; a row without
  // one shows an empty box.
  securityBox.Show(this, kIdInvestmentSecurity, store, form.nSecurity);
  SetControlText(kIdInvestmentNote, form.strNote.c_str());
  SetControlText(kIdInvestmentShares, form.szSharesText);
  SetControlText(kIdInvestmentPrice, form.szPriceText);
  SetControlText(kIdInvestmentCommission, form.szCommissionText);
  SetControlText(kIdInvestmentTotal, form.szTotalText);
  OnTypeChanged();
  // The total's label keeps its text until the user changes the type.
  SetStaticText(kIdInvestmentTotalLabel, "Total Cost:");
}

// Rebuilds the list from the data file, at the start and after a new security. The old items go,
// so the caller has to select one again.
void LInvestmentDialog::FillSecurityList() {
  ClearCombo(kIdInvestmentSecurity);
  LKeyedTextRows securities;
  LSecuritiesTable table(pProfile->pStore);
  ListSecurities(table, kRecordsByName, &securities);
  // These are plain pointers, not copies of the names, so securities has to stay in scope until
  // the items are added.
  const std::vector<const char*> texts = securities.Texts();
  const std::vector<uint64_t> data = securities.Data();
  AddComboItemsWithData(kIdInvestmentSecurity, texts.data(), data.data(), texts.size());
}

// With nothing selected the type counts as a buy, so OnTypeChanged and OnOK have a type code to
// work with in either case.
int LInvestmentDialog::SelectedType() {
  const int index = GetPullDownSelection(kIdInvestmentType);
  return index >= 0 ? static_cast<int>(GetPullDownItemData(kIdInvestmentType, index)) : kInvestmentBuy;
}

int LInvestmentDialog::ChosenSecurity() { return securityBox.Chosen(this, kIdInvestmentSecurity); }

void LInvestmentDialog::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdInvestmentTypeChanged:
      OnTypeChanged();
      break;
    case kCmdInvestmentSecurityLeft:
      OnSecurityLeft();
      break;
    default:
      LRecordDialog::OnCommand(command, extraDetail);
      return;
  }
  // Reached only after the dialog's own two commands; the default branch has already returned.
  if (IsLive() && IsVisible()) OnUpdateControls();
}

// A disabled box keeps its text, so switching the type and back loses nothing typed;
// SaveInvestmentForm reads such a box as empty. The total box is not switched, since the save
// checks it for every type.
void LInvestmentDialog::OnTypeChanged() {
  const int type = SelectedType();
  EnableControl(kIdInvestmentShares, InvestmentFieldUsed(type, kInvestmentShares));
  EnableControl(kIdInvestmentPrice, InvestmentFieldUsed(type, kInvestmentPrice));
  EnableControl(kIdInvestmentCommission, InvestmentFieldUsed(type, kInvestmentCommission));
  SetStaticText(kIdInvestmentTotalLabel, type == kInvestmentBuy || type == kInvestmentSell ? "Total Cost:" : "Amount:");
}

void LInvestmentDialog::OnSecurityLeft() {
  char name[kShortTextSize], price[kShortTextSize];
  GetComboText(kIdInvestmentSecurity, name);
  TrimBlanks(name);
  // A kept name belongs to a deleted security. Going on would look it up among the securities and
  // could create a second one of the same name.
  if (!name[0] || securityBox.ShowsKept(this, kIdInvestmentSecurity)) return;
  GetTrimmedControlText(kIdInvestmentPrice, price);
  // The price only serves a security created here. An invalid or negative text counts as 0 and
  // does not stop the creation.
  const int64_t typedPrice = pProfile->IsValidAmount(price) ? ParseMoney(*pProfile, price) : 0;
  bool created = false;
  // A new security is written now, not with OK, so it does not depend on the investment being
  // saved.
  const int key = FindOrCreateSecurity(pProfile->pStore, name, typedPrice > 0 ? typedPrice : 0, &created);
  if (key == 0) {
    ShowBubbleTip(&bubbleTip, kIdInvestmentSecurity, "The new security could not be written to the data file.", 0, "");
    return;
  }
  if (created) {
    ShowBubbleTip(&bubbleTip, kIdInvestmentSecurity, "A new security was created", 1, "");
    FillSecurityList();
  }
  // Looked up by key rather than by the typed text, after the refill has put a new security in the
  // list.
  const int index = FindComboItemByData(kIdInvestmentSecurity, static_cast<uint64_t>(key));
  if (index >= 0) SelectComboItem(kIdInvestmentSecurity, index);
}

// Gathers the controls into a form and leaves every check to SaveInvestmentForm. True ends the
// dialog; false keeps it open with the input as typed.
bool LInvestmentDialog::OnOK() {
  LInvestmentForm form;
  CopyStringBounded(form.szKey, szInvestmentKey, sizeof form.szKey);
  const int account = GetPullDownSelection(kIdInvestmentAccount);
  // Without a selected item, for instance when the account is not in the list, the account the
  // dialog was opened for is used.
  form.nAccount = account >= 0 ? static_cast<int>(GetPullDownItemData(kIdInvestmentAccount, account)) : nAccountId;
  FormatDate(GetDateTime(kIdInvestmentDate), form.szDate);
  form.nType = SelectedType();
  // This is 0 when the box's text matches no item; the row is then stored without a security.
  form.nSecurity = ChosenSecurity();
  LString note;
  GetControlTextLong(kIdInvestmentNote, &note);
  form.strNote = note.c_str();
  GetTrimmedControlText(kIdInvestmentShares, form.szSharesText);
  GetTrimmedControlText(kIdInvestmentPrice, form.szPriceText);
  GetTrimmedControlText(kIdInvestmentCommission, form.szCommissionText);
  GetTrimmedControlText(kIdInvestmentTotal, form.szTotalText);
  LFormProblem problem;
  // The first call may stop to ask. It has returned, and its write transaction has ended
  // uncommitted, before the question is shown, so the data file is not held while the user
  // decides.
  LFormResult result = SaveInvestmentForm(pProfile, &form, &problem);
  if (result == kFormNeedsConfirm) {
    // A save that leaves a holding short (a sale of more shares than are
    // held, a buy lowered, moved or taken away): stored only on Yes; No
    // (also Return) goes back to the form.
    if (!ConfirmShortHolding(hView, problem)) return false;
    form.bShortSaleConfirmed = true;
    // The second call repeats the whole save against the book as it is now. Only the short-holding
    // check is skipped, so it cannot ask again, but it can still fail in the other ways.
    result = SaveInvestmentForm(pProfile, &form, &problem);
  }
  switch (result) {
    case kFormSaved:
      // For a new investment SaveInvestmentForm has put the new row's key in the form; from here
      // on the dialog stands for that stored row.
      CopyStringBounded(szInvestmentKey, form.szKey, sizeof szInvestmentKey);
      nAccountId = form.nAccount;
      SNPrintf(szAccountKey, sizeof szAccountKey, "%d", nAccountId);
      return true;
    case kFormInvalid:
      ShowFormProblem(this, problem);
      return false;
    default:
      ShowErrorMessage("The investment was not written: the data file could not be changed. Nothing was saved.");
      return false;
  }
}

bool ConfirmShortHolding(LNativeView owner, const LFormProblem& problem) {
  LMessageBox question(owner, problem.szMessage, problem.szTitle);
  CopyStringBounded(question.button1, "Yes", sizeof question.button1);
  CopyStringBounded(question.button2, "No", sizeof question.button2);
  // No is the default button, so a hasty Return does not store a short holding.
  question.defaultButton = 2;
  // Only button 1 counts as agreement; any other result is a no.
  return question.Show() == 1;
}

bool RunInvestmentDialogWindow(const LShellWindowArgs& args) {
  // A record number of 0 becomes "0", which the constructor takes as a new investment. The
  // temporary strings live until the whole return expression is done, so their pointers stay valid
  // while the dialog runs; a pointer saved in a variable beforehand would not.
  return RunInvestmentDialog(args.pDocument, args.hParent, std::to_string(args.nAccount).c_str(),
                             std::to_string(args.nRecord).c_str());
}

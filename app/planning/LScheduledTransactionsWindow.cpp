// The Scheduled Transactions window and the Add/Edit Scheduled Transaction
// dialog with its layout (LScheduledTransactionsWindow.h).
#include "app/planning/LScheduledTransactionsWindow.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "app/planning/LScheduleForms.h"
#include "app/planning/LSchedules.h"
#include "app/transactions/LCategories.h"
#include "app/transactions/LFormOutcome.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "app/transactions/LTransactionEntry.h"
#include "foundation/LFormat.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// The "Schedule" group opens a new radio group, so "Every" and "Occurs once
// a month on" exclude each other only. An empty 16-point label stands in
// front of "No end date".
constexpr LLayoutControl kScheduledTransactionControls[] = {
    {102, kPullDown, nullptr, 238, 14, 240, 21},
    {103, kLabel, "Account:", 18, 16, 219, 21},
    {104, kPullDown, nullptr, 238, 44, 240, 21},
    {105, kLabel, "Transaction Type:", 18, 46, 219, 21},
    {107, kLabel, "Payee:", 18, 76, 220, 21},
    {106, kCombo, nullptr, 238, 74, 240, 0},
    {109, kLabel, "Amount:", 18, 108, 212, 21},
    {108, kText, nullptr, 238, 106, 240, 0},
    {111, kLabel, "Category:", 18, 140, 220, 21},
    {110, kCombo, nullptr, 238, 138, 240, 0},
    {113, kLabel, "Sub-Category:", 18, 172, 220, 21},
    {112, kCombo, nullptr, 238, 170, 240, 0},
    {115, kLabel, "Next Date:", 18, 204, 315, 21},
    {114, kDate, nullptr, 334, 202, 144, 0},
    {117, kLabel, "End Date:", 18, 236, 315, 21},
    {116, kDate, nullptr, 334, 234, 144, 0},
    {119, kLabel, "", 18, 266, 16, 21},
    {120, kCheck, "No end date", 40, 266, 438, 21},
    {121, kGroup, "Schedule", 18, 292, 460, 92},
    {123, kRadio, "Every", 30, 318, 208, 21},
    {124, kText, nullptr, 244, 318, 56, 0},
    {125, kPullDown, nullptr, 306, 318, 120, 21},
    {126, kLabel, " ", 432, 318, 32, 21},
    {128, kRadio, "Occurs once a month on", 30, 350, 208, 21},
    {129, kPullDown, nullptr, 244, 350, 80, 21},
    {130, kLabel, " of the month", 330, 350, 134, 21},
    {131, kCheck, "Remind me before this transaction occurs", 18, 394, 460, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 420, 460, 1},
};

}  // namespace

const LLayoutTable kScheduledTransactionDialogTable{
    kScheduledTransactionControls, std::size(kScheduledTransactionControls), {436, 18, 378, 264}};

void ScheduledTransactionDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kScheduledTransactionDialogTable);
}

const LRecordDialogInfo kScheduledTransactionDialogInfo{
    "Add/Edit Scheduled Transaction", 496,    473, ScheduledTransactionDialogLayout,
    "dlgaddscheduledtransaction",     nullptr};

namespace {

const LVColDynamicGlobal kScheduleColumns[] = {
    {"", 0, 0, false},         {"Account", 24, 0, true},  {"Payee", 25, 0, true},
    {"Category", 20, 0, true}, {"Payment", 12, 1, false}, {"Deposit", 12, 1, false},
    {"Next", 11, 0, false},    {"End", 0, 0, false},      {nullptr, 0, 0, false},
};
constexpr int kScheduleMoneyColumns[] = {kScheduleColumnPayment, kScheduleColumnDeposit, -1};

// The grey behind the scheduled transactions.
constexpr LRGBColor kScheduleListGrey = {0xc000, 0xc000, 0xc000};

const LScheduleListInfo kScheduledTransactionsInfo = {
    .title = "Scheduled Transactions",
    .placementName = "ScheduledTransList",
    .toolBarName = "ScheduledTransactions",
    .helpTopic = "schedtransdlg",
    .columns = kScheduleColumns,
    .nColumnCount = kScheduleColumnCount,
    .moneyColumns = kScheduleMoneyColumns,
    .nNextColumn = kScheduleColumnNext,
    // The schedule due soonest at the top.
    .bNextAscending = true,
    .addTip = "Add a new Scheduled Transaction",
    .deleteTip = "Delete this Scheduled Transaction",
    .editTip = "Edit the Scheduled Transaction",
    .addIcon = kIconAddSchedule,
    .editIcon = kIconEditSchedule,
    .postTip = "Add this transaction to your records.",
    .skipTip = "Skip this scheduled transaction and advance to the next scheduled date.",
    .overdueTip = "Toggle to list all scheduled transactions or only those that currently  require your attention.",
    .deleteQuestion = "Are you sure that you would like to delete the selected scheduled transaction?",
    .notPostedNoun = "scheduled transaction",
    .listBackground = &kScheduleListGrey,
};

const LSchedulePeriodControls kPeriodControls = {kIdSchedNextDate,
                                                 kIdSchedEndDate,
                                                 kIdSchedNoEndDate,
                                                 kIdSchedEvery,
                                                 kIdSchedCount,
                                                 kIdSchedUnit,
                                                 126,
                                                 kIdSchedDayOfMonth,
                                                 kIdSchedDay,
                                                 130};

void TrimmedComboText(LWindow* w, int id, char out[kShortTextSize]) {
  w->GetComboText(id, out);
  TrimBlanks(out);
}

}  // namespace

// ---- The dialog ----

LScheduledTransactionDialog::LScheduledTransactionDialog(LProfile* profile, const char* scheduleKey,
                                                         const char* sourceKey)
    : LRecordDialog(kScheduledTransactionDialogInfo), pProfile(profile) {
  if (!IsNewRecordKey(scheduleKey)) CopyStringBounded(szScheduleKey, scheduleKey, sizeof szScheduleKey);
  if (!IsNewRecordKey(sourceKey)) CopyStringBounded(szSourceKey, sourceKey, sizeof szSourceKey);
}

void LScheduledTransactionDialog::OnInitDialog() {
  // 1. The lists and the commands of the boxes.
  FillAccountList();
  SetPullDownSelectionCommand(kIdSchedAccount, kCmdSchedAccountChanged);
  FillTypeList();
  SetPullDownSelectionCommand(kIdSchedType, kCmdSchedTypeChanged);
  SetKillFocusCommand(kIdSchedParty, kCmdSchedPayeeChosen);
  SetAmountInput(kIdSchedAmount);
  SetComboSelectionCommand(kIdSchedParty, kCmdSchedPayeeChosen);
  SetKillFocusCommand(kIdSchedCategory, kCmdSchedCategoryLeft);
  SetComboSelectionCommand(kIdSchedCategory, kCmdSchedCategorySelected);
  SetComboTextChangedCommand(kIdSchedCategory, kCmdSchedCategoryEdited);
  SetKillFocusCommand(kIdSchedSubCategory, kCmdSchedSubCategoryLeft);
  SetComboTextChangedCommand(kIdSchedSubCategory, kCmdSchedSubCategoryEdited);
  bNotDeposit = false;
  FillCategoryList();
  SelectComboItem(kIdSchedCategory, 0);
  GetComboText(kIdSchedCategory, szCategoryText);
  // 2. Dates and period of a new schedule.
  InitSchedulePeriod(this, kPeriodControls);
  dayFollower.Watch(this, kPeriodControls);

  LScheduledTransactionValues values;
  const bool editing = szScheduleKey[0] != '\0';
  bool loaded = false;
  if (editing) {
    loaded = LoadScheduledTransactionValues(pProfile, szScheduleKey, &values);
  } else if (szSourceKey[0]) {
    // A transfer's counterpart stands for its transfer line.
    char lineKey[kShortTextSize];
    loaded = LoadScheduledTransactionPreset(pProfile, szSourceKey, lineKey, &values);
    if (loaded) CopyStringBounded(szSourceKey, lineKey, sizeof szSourceKey);
  }
  if (loaded) {
    // 3. and 4. The stored schedule, or what the transaction gives.
    nAccountId = values.nAccount;
    SelectPullDownItem(kIdSchedAccount, FindPullDownItemByData(kIdSchedAccount, static_cast<uint64_t>(nAccountId)));
    SelectPullDownItem(kIdSchedType, FindPullDownItemByData(kIdSchedType, static_cast<uint64_t>(values.nType)));
    OnTypeChanged();
    if (values.nParty != 0) SelectComboByData(kIdSchedParty, values.nParty);
    SetControlText(kIdSchedAmount, values.szAmountText);
    if (editing) {
      ShowCategory(values.nCategory);
      ShowSchedulePeriod(this, kPeriodControls, values.szNextDate, values.szEndDate, values.nCount, values.nPeriodType);
      SetCheck(kIdSchedReminders, values.bReminders ? 1 : 0);
    }
  } else {
    // 5. A new schedule: the first account, a deposit to a payee.
    SelectPullDownItem(kIdSchedAccount, 0);
    OnAccountChanged();
    SelectPullDownItem(kIdSchedType, FindPullDownItemByData(kIdSchedType, kTransactionDeposit));
    OnTypeChanged();
    char amount[kShortTextSize];
    FormatMoney(*pProfile, 0, amount, "", false);
    SetControlText(kIdSchedAmount, amount);
  }
  // 6. The period controls of the radio button chosen.
  UpdateSchedulePeriod(this, kPeriodControls);
}

void LScheduledTransactionDialog::FillAccountList() {
  ClearPullDown(kIdSchedAccount);
  LKeyedTextRows accounts;
  ListEntryAccounts(pProfile->pStore, 0, &accounts);
  const std::vector<uint64_t> data = accounts.Data();
  for (size_t row = 0; row < accounts.Size(); ++row)
    AddPullDownItemWithData(kIdSchedAccount, accounts.Text(row), data[row]);
}

void LScheduledTransactionDialog::FillTypeList() {
  ClearPullDown(kIdSchedType);
  for (const LCodeName& type : kTransactionTypeNames)
    AddPullDownItemWithData(kIdSchedType, type.szName, static_cast<uint64_t>(type.nCode));
}

void LScheduledTransactionDialog::FillPayeeList() { FillEntryPayees(this, kIdSchedParty, pProfile->pStore); }

void LScheduledTransactionDialog::FillTransferAccountList() {
  ClearCombo(kIdSchedParty);
  LKeyedTextRows accounts;
  ListScheduleTransferAccounts(pProfile->pStore, nAccountId, &accounts);
  AddEntryChoices(this, kIdSchedParty, accounts, 0, accounts.Size());
}

void LScheduledTransactionDialog::FillCategoryList() {
  FillEntryCategories(this, kIdSchedCategory, pProfile->pStore, !bNotDeposit);
}

void LScheduledTransactionDialog::FillSubCategoryList() {
  FillEntrySubCategories(this, kIdSchedSubCategory, pProfile->pStore, ChosenComboKey(kIdSchedCategory));
}

// ---- Helpers ----

int LScheduledTransactionDialog::SelectedType() {
  const int index = GetPullDownSelection(kIdSchedType);
  return index >= 0 ? static_cast<int>(GetPullDownItemData(kIdSchedType, index)) : kTransactionDeposit;
}

int LScheduledTransactionDialog::ChosenComboKey(int id) {
  char text[kShortTextSize];
  TrimmedComboText(this, id, text);
  const int index = text[0] ? FindComboItemByText(id, text) : -1;
  return index >= 0 ? static_cast<int>(GetComboItemData(id, index)) : 0;
}

void LScheduledTransactionDialog::SelectComboByData(int id, int key) {
  const int index = FindComboItemByData(id, static_cast<uint64_t>(key));
  if (index < 0) return;
  SelectComboItem(id, index);
  if (id == kIdSchedCategory) GetComboText(kIdSchedCategory, szCategoryText);
}

void LScheduledTransactionDialog::ShowCategory(int category) {
  int top = 0, child = 0;
  if (SplitScheduleCategory(pProfile->pStore, category, &top, &child)) ShowCategory(top, child);
}

void LScheduledTransactionDialog::ShowCategory(int top, int child) {
  if (top == 0) return;
  SelectComboByData(kIdSchedCategory, top);
  FillSubCategoryList();
  if (child != 0) SelectComboByData(kIdSchedSubCategory, child);
}

void LScheduledTransactionDialog::SetPartyMode(bool transfer) {
  bTransferMode = transfer;
  if (transfer)
    FillTransferAccountList();
  else
    FillPayeeList();
  SetComboText(kIdSchedParty, "");
  SetStaticText(kIdSchedPartyLabel, transfer ? "Account:" : "Payee:");
}

// ---- Commands ----

void LScheduledTransactionDialog::OnCommand(int command, int extraDetail) {
  if (dayFollower.OnCommand(this, kPeriodControls, command)) return;
  switch (command) {
    case kIdSchedEvery:
    case kIdSchedDayOfMonth:
    case kIdSchedNoEndDate:
      UpdateSchedulePeriod(this, kPeriodControls);
      break;
    case kCmdSchedTypeChanged:
      OnTypeChanged();
      break;
    case kCmdSchedAccountChanged:
      OnAccountChanged();
      break;
    case kCmdSchedCategoryLeft:
      OnCategoryChosen();
      break;
    case kCmdSchedCategorySelected:
      FillSubCategoryList();
      SetComboText(kIdSchedSubCategory, "");
      break;
    case kCmdSchedCategoryEdited:
      ClearCombo(kIdSchedSubCategory);
      break;
    case kCmdSchedSubCategoryLeft:
      OnSubCategoryChosen();
      break;
    case kCmdSchedSubCategoryEdited:
      CheckCategoryGiven();
      break;
    case kCmdSchedPayeeChosen:
      OnPayeeChosen();
      break;
    default:
      LRecordDialog::OnCommand(command, extraDetail);
      return;
  }
  if (IsLive() && IsVisible()) OnUpdateControls();
}

void LScheduledTransactionDialog::OnUpdateControls() { EnableControl(kIdSchedEndDate, !IsChecked(kIdSchedNoEndDate)); }

void LScheduledTransactionDialog::OnTypeChanged() {
  const int type = SelectedType();
  const bool transfer = type == kTransactionTransfer;
  if (transfer != bTransferMode || nTransactionType < 0) SetPartyMode(transfer);
  nTransactionType = type;
  if ((type != kTransactionDeposit) != bNotDeposit) {
    bNotDeposit = type != kTransactionDeposit;
    FillCategoryList();
    SelectComboItem(kIdSchedCategory, 0);
    GetComboText(kIdSchedCategory, szCategoryText);
    ClearCombo(kIdSchedSubCategory);
  }
}

void LScheduledTransactionDialog::OnAccountChanged() {
  const int index = GetPullDownSelection(kIdSchedAccount);
  if (index < 0) return;
  nAccountId = static_cast<int>(GetPullDownItemData(kIdSchedAccount, index));
  if (bTransferMode) {
    // The chosen account leaves the list of the other side.
    char text[kShortTextSize];
    GetComboText(kIdSchedParty, text);
    FillTransferAccountList();
    SetComboText(kIdSchedParty, text);
  }
}

bool LScheduledTransactionDialog::OnOK() {
  // The category boxes as leaving them leaves them: what is stored is what
  // they show.
  SettleCategoryBoxes();
  LScheduledTransactionForm form;
  CopyStringBounded(form.szScheduleKey, szScheduleKey, sizeof form.szScheduleKey);
  CopyStringBounded(form.szSourceKey, szSourceKey, sizeof form.szSourceKey);
  const int account = GetPullDownSelection(kIdSchedAccount);
  form.nAccount = account >= 0 ? static_cast<int>(GetPullDownItemData(kIdSchedAccount, account)) : nAccountId;
  form.nType = SelectedType();
  const int party = ChosenComboKey(kIdSchedParty);
  form.nPartyItem = party > 0 ? party : -1;
  GetComboText(kIdSchedParty, form.szPartyText);
  GetControlText(kIdSchedAmount, form.szAmountText, sizeof form.szAmountText);
  form.nCategoryItem = ChosenComboKey(kIdSchedCategory);
  GetComboText(kIdSchedCategory, form.szCategoryText);
  form.nSubCategoryItem = ChosenComboKey(kIdSchedSubCategory);
  GetComboText(kIdSchedSubCategory, form.szSubCategoryText);
  ReadSchedulePeriod(this, kPeriodControls, &form);
  form.bReminders = IsChecked(kIdSchedReminders);
  LFormProblem problem;
  return ShowFormOutcome(this, SaveScheduledTransactionForm(pProfile, form, &problem), problem,
                         "The scheduled transaction was not written: the data file could not be changed, or the "
                         "schedule was deleted meanwhile. Nothing was saved.");
}

// ---- The window ----

LScheduledTransactionsWindow::LScheduledTransactionsWindow(LProfile* document)
    : LScheduleListWindow(document, kScheduledTransactionsInfo), schedules(document->pStore) {}

bool LScheduledTransactionsWindow::ReadRows(const LScheduleFilter& filter, std::vector<LScheduleListRow>* rows) {
  return ListScheduledTransactionRows(pDocument, filter, rows);
}

bool LScheduledTransactionsWindow::RunDialog(const char* key) {
  LScheduledTransactionDialog dialog(pDocument, key, "");
  return dialog.Run(hView);
}

int LScheduledTransactionsWindow::PostOne(const char* key, const char* date) {
  LTransactionsTable transactions(pDocument->pStore);
  return PostScheduledTransaction(pDocument, transactions, key, date);
}

// ---- The shell's entries ----

bool RunScheduledTransactionsWindow(const LShellWindowArgs& args) {
  LScheduledTransactionsWindow window(args.pDocument);
  return window.Run(args.hParent);
}

bool RunScheduledTransactionDialog(const LShellWindowArgs& args) {
  char source[kShortTextSize];
  SNPrintf(source, sizeof source, "%d", args.nRecord);
  LScheduledTransactionDialog dialog(args.pDocument, "", source);
  return dialog.Run(args.hParent);
}

// The Investment Scheduled Transactions window and the Add/Edit Investment
// Scheduled Transaction dialog with its layout
// (LScheduledInvestmentsWindow.h).
#include "app/planning/LScheduledInvestmentsWindow.h"

#include <iterator>
#include <vector>

#include "app/planning/LInvestmentForm.h"
#include "app/planning/LInvestments.h"
#include "app/planning/LScheduleForms.h"
#include "app/planning/LSchedules.h"
#include "app/planning/LSecurities.h"
#include "app/transactions/LFormOutcome.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// The same shape with one row more above "Next Date:".
constexpr LLayoutControl kScheduledInvestmentControls[] = {
    {102, kPullDown, nullptr, 238, 14, 240, 21},
    {103, kLabel, "Account:", 18, 16, 219, 21},
    {104, kPullDown, nullptr, 238, 44, 240, 21},
    {105, kLabel, "Action Type:", 18, 46, 219, 21},
    {107, kLabel, "No.of Shares:", 18, 76, 212, 21},
    {106, kText, nullptr, 238, 74, 240, 0},
    {109, kLabel, "Price Paid:", 18, 108, 212, 21},
    {108, kText, nullptr, 238, 106, 240, 0},
    {111, kLabel, "Commission:", 18, 140, 212, 21},
    {110, kText, nullptr, 238, 138, 240, 0},
    {113, kLabel, "Total Cost:", 18, 172, 212, 21},
    {112, kText, nullptr, 238, 170, 240, 0},
    {115, kLabel, "Security:", 18, 204, 220, 21},
    {114, kCombo, nullptr, 238, 202, 240, 0},
    {117, kLabel, "Next Date:", 18, 236, 315, 21},
    {116, kDate, nullptr, 334, 234, 144, 0},
    {119, kLabel, "End Date:", 18, 268, 315, 21},
    {118, kDate, nullptr, 334, 266, 144, 0},
    {121, kLabel, "", 18, 298, 16, 21},
    {122, kCheck, "No end date", 40, 298, 438, 21},
    {123, kGroup, "Schedule", 18, 324, 460, 92},
    {125, kRadio, "Every", 30, 350, 208, 21},
    {126, kText, nullptr, 244, 350, 56, 0},
    {127, kPullDown, nullptr, 306, 350, 120, 21},
    {128, kLabel, " ", 432, 350, 32, 21},
    {130, kRadio, "Occurs once a month on", 30, 382, 208, 21},
    {131, kPullDown, nullptr, 244, 382, 80, 21},
    {132, kLabel, " of the month", 330, 382, 134, 21},
    {133, kCheck, "Remind me before this transaction occurs", 18, 426, 460, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 452, 460, 1},
};

}  // namespace

// The number of controls is taken from the array, so a row can be added to the layout without
// adjusting a count.
const LLayoutTable kScheduledInvestmentDialogTable{
    kScheduledInvestmentControls, std::size(kScheduledInvestmentControls), {468, 18, 378, 264}};

// Has the signature the dialog info below expects for its layout function, and ties that function
// to this dialog's table.
void ScheduledInvestmentDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kScheduledInvestmentDialogTable);
}

const LRecordDialogInfo kScheduledInvestmentDialogInfo{
    "Add/Edit Investment Scheduled Transaction", 496,    505, ScheduledInvestmentDialogLayout,
    "dlgaddinvestmentscheduledtransaction",      nullptr};

namespace {

// The entries stand in the order of the kInvestmentScheduleColumn constants, as the cells are
// filled by those positions. The first and the End column have width 0 and stay hidden, but must
// keep their places. The entry with the null title closes the table and is not part of
// kInvestmentScheduleColumnCount, which is 10.
const LVColDynamicGlobal kInvestmentScheduleColumns[] = {
    {"", 0, 0, false},
    {"Account", 20, 0, true},
    {"Action Type", 20, 0, true},
    {"Securities", 14, 0, true},
    {"No. of Shares", 10, 1, false},
    {"PricePaid", 10, 1, false},
    {"Commission", 10, 1, false},
    {"Cost", 10, 1, false},
    {"Next", 10, 0, false},
    {"End", 0, 0, false},
    {nullptr, 0, 0, false},
};
// The list is closed by -1, so a new column number goes in front of it. Shares belong to it too,
// although they are a plain count and not money.
constexpr int kInvestmentScheduleMoneyColumns[] = {kInvestmentScheduleColumnShares, kInvestmentScheduleColumnPrice,
                                                   kInvestmentScheduleColumnCommission, kInvestmentScheduleColumnCost,
                                                   -1};

// Everything in which this window differs from the shared LScheduleListWindow as data: texts,
// columns, icons and sort direction. What needs code is in the overrides at the end of the file.
const LScheduleListInfo kScheduledInvestmentsInfo = {
    .title = "Investment Scheduled Transactions",
    .placementName = "InvestmentScheduledTransList",
    .toolBarName = "InvestmentScheduledTransactions",
    .helpTopic = "investschedtransdlg",
    .columns = kInvestmentScheduleColumns,
    .nColumnCount = kInvestmentScheduleColumnCount,
    .moneyColumns = kInvestmentScheduleMoneyColumns,
    .nNextColumn = kInvestmentScheduleColumnNext,
    // The latest next date at the top.
    .bNextAscending = false,
    .addTip = "Add a new Investment Scheduled Transaction",
    .deleteTip = "Delete this Investment Scheduled Transaction",
    .editTip = "Edit the Investment Scheduled Transaction",
    .addIcon = kIconAddSchedule,
    .editIcon = kIconEditSchedule,
    .postTip = "Add this transaction to your records.",
    .skipTip = "Skip this investment scheduled transaction and advance to the next scheduled date.",
    .overdueTip =
        "Toggle to list all investment scheduled transactions or only those that currently  require your attention.",
    .deleteQuestion = "Are you sure that you would like to delete the selected investment scheduled transaction?",
    .notPostedNoun = "investment scheduled transaction",
    .listBackground = nullptr,
};

// Filled by position, so the order must follow the fields of LSchedulePeriodControls. 128 and 132
// are the ids of the two labels in the layout above that stand behind the unit list and the day
// list.
const LSchedulePeriodControls kPeriodControls = {kIdInvSchedNextDate,
                                                 kIdInvSchedEndDate,
                                                 kIdInvSchedNoEndDate,
                                                 kIdInvSchedEvery,
                                                 kIdInvSchedCount,
                                                 kIdInvSchedUnit,
                                                 128,
                                                 kIdInvSchedDayOfMonth,
                                                 kIdInvSchedDay,
                                                 132};

// The amount boxes in the order of the fields.
struct LAmountBox {
  // The control's id and the field it stands for, so that InvestmentFieldUsed can decide for a box
  // whether the chosen action needs it.
  int id;
  LInvestmentField field;
};
// OnOK pairs this array by index with its own array of form texts, so both must keep the order
// shares, price, commission, total. Swapping two entries here alone would store one amount as
// another.
constexpr LAmountBox kAmountBoxes[] = {
    {kIdInvSchedShares, kInvestmentShares},
    {kIdInvSchedPrice, kInvestmentPrice},
    {kIdInvSchedCommission, kInvestmentCommission},
    {kIdInvSchedTotal, kInvestmentTotal},
};

}  // namespace

// ---- The dialog ----

LScheduledInvestmentDialog::LScheduledInvestmentDialog(LProfile* profile, const char* scheduleKey,
                                                       const char* sourceKey)
    : LRecordDialog(kScheduledInvestmentDialogInfo), pProfile(profile) {
  // Which of the two keys is filled decides what OnInitDialog does: a schedule key means editing,
  // a source key alone means a new schedule prefilled from an investment, and neither means a
  // blank one.
  if (!IsNewRecordKey(scheduleKey)) CopyStringBounded(szScheduleKey, scheduleKey, sizeof szScheduleKey);
  if (!IsNewRecordKey(sourceKey)) CopyStringBounded(szSourceKey, sourceKey, sizeof szSourceKey);
}

void LScheduledInvestmentDialog::OnInitDialog() {
  // 1. The lists, the commands of the boxes, dates and period of a new
  // schedule.
  LKeyedTextRows accounts;
  // The texts and the data are parallel: row n of one belongs to row n of the other. The key is
  // stored with the item, so the selection can later be read and set by key and not by position.
  ListInvestmentAccounts(pProfile->pStore, &accounts);
  const std::vector<uint64_t> data = accounts.Data();
  for (size_t row = 0; row < accounts.Size(); ++row)
    AddPullDownItemWithData(kIdInvSchedAccount, accounts.Text(row), data[row]);
  SetPullDownSelectionCommand(kIdInvSchedAccount, kCmdInvSchedAccountChanged);
  // The action number is stored as the item's data, which is how SelectedAction gets it back.
  for (int action = 0; action < kInvestmentTypeCount; ++action)
    AddPullDownItemWithData(kIdInvSchedAction, InvestmentTypeName(action), static_cast<uint64_t>(action));
  SetPullDownSelectionCommand(kIdInvSchedAction, kCmdInvSchedActionChanged);
  FillSecurityList();
  // Leaving the box sends the same command as picking from its list, set a few lines below, so a
  // typed name and a picked one both end in OnSecurityChosen.
  SetKillFocusCommand(kIdInvSchedSecurity, kCmdInvSchedSecurityChosen);
  for (int id : {kIdInvSchedShares, kIdInvSchedPrice, kIdInvSchedCommission, kIdInvSchedTotal}) SetAmountInput(id);
  SetComboSelectionCommand(kIdInvSchedSecurity, kCmdInvSchedSecurityChosen);
  // Sets up the period before anything is loaded; a new or prefilled schedule keeps these
  // settings, and only an edited one overwrites them.
  InitSchedulePeriod(this, kPeriodControls);
  dayFollower.Watch(this, kPeriodControls);

  LScheduledInvestmentValues values;
  const bool editing = szScheduleKey[0] != '\0';
  // A schedule key takes precedence, and the source key is looked at only without one. When the
  // load fails, the dialog opens with the defaults of a new schedule, while szScheduleKey keeps
  // its value.
  const bool loaded = editing ? LoadScheduledInvestmentValues(pProfile, szScheduleKey, &values)
                              : szSourceKey[0] && LoadScheduledInvestmentPreset(pProfile, szSourceKey, &values);
  if (loaded) {
    // 2. and 3. The stored schedule, or what the investment gives.
    nAccountId = values.nAccount;
    // Selected by key, since the position in the list depends on which accounts exist.
    SelectPullDownItem(kIdInvSchedAccount,
                       FindPullDownItemByData(kIdInvSchedAccount, static_cast<uint64_t>(nAccountId)));
    nActionType = values.nAction;
    SelectPullDownItem(kIdInvSchedAction,
                       FindPullDownItemByData(kIdInvSchedAction, static_cast<uint64_t>(nActionType)));
    // A security deleted since is shown by its name and kept; none shows an
    // empty box.
    securityBox.Show(this, kIdInvSchedSecurity, pProfile->pStore, values.nSecurity);
    // The texts are set whether or not the action uses the box. EnableAmountBoxes only greys out
    // the unused ones, and OnOK does not read them.
    SetControlText(kIdInvSchedShares, values.szSharesText);
    SetControlText(kIdInvSchedPrice, values.szPriceText);
    SetControlText(kIdInvSchedCommission, values.szCommissionText);
    SetControlText(kIdInvSchedTotal, values.szTotalText);
    EnableAmountBoxes(nActionType);
    // Only a stored schedule has dates, a period and a reminder flag to show; an investment used
    // as the source has none.
    if (editing) {
      ShowSchedulePeriod(this, kPeriodControls, values.szNextDate, values.szEndDate, values.nCount, values.nPeriodType);
      SetCheck(kIdInvSchedReminders, values.bReminders ? 1 : 0);
    }
  } else {
    // 4. A new schedule: the first account, a Buy.
    SelectPullDownItem(kIdInvSchedAccount, 0);
    // The member is set by hand along with the selection, so it does not depend on the selection
    // command arriving. Without accounts there is no first row to read, and data[0] must not be
    // touched.
    if (accounts.Size() > 0) nAccountId = static_cast<int>(data[0]);
    SetComboText(kIdInvSchedSecurity, "");
    SelectPullDownItem(kIdInvSchedAction, FindPullDownItemByData(kIdInvSchedAction, kInvestmentBuy));
    nActionType = kInvestmentBuy;
    EnableAmountBoxes(nActionType);
  }
  // 5. The period controls of the radio button chosen.
  UpdateSchedulePeriod(this, kPeriodControls);
}

// Clears the list before filling it, so it can be called again: OnSecurityChosen does so once it
// has created a security.
void LScheduledInvestmentDialog::FillSecurityList() {
  ClearCombo(kIdInvSchedSecurity);
  LKeyedTextRows securities;
  LSecuritiesTable table(pProfile->pStore);
  ListSecurities(table, kRecordsByName, &securities);
  // Names and keys come in the same order, and the key becomes the item's data, by which
  // OnSecurityChosen finds the item again.
  const std::vector<const char*> texts = securities.Texts();
  const std::vector<uint64_t> data = securities.Data();
  AddComboItemsWithData(kIdInvSchedSecurity, texts.data(), data.data(), texts.size());
}

// Without a selection the action is a Buy, the same default a new schedule starts with, so callers
// can use the result without checking it.
int LScheduledInvestmentDialog::SelectedAction() {
  const int index = GetPullDownSelection(kIdInvSchedAction);
  return index >= 0 ? static_cast<int>(GetPullDownItemData(kIdInvSchedAction, index)) : kInvestmentBuy;
}

// Changes only whether the boxes can be used and leaves their texts alone; clearing them is up to
// OnActionChanged.
void LScheduledInvestmentDialog::EnableAmountBoxes(int action) {
  for (const LAmountBox& box : kAmountBoxes) EnableControl(box.id, InvestmentFieldUsed(action, box.field));
}

// Here the user has switched the action, so boxes it does not use are emptied as well as disabled.
// An amount cleared this way does not come back when the user switches back.
void LScheduledInvestmentDialog::OnActionChanged() {
  nActionType = SelectedAction();
  EnableAmountBoxes(nActionType);
  for (const LAmountBox& box : kAmountBoxes)
    if (!InvestmentFieldUsed(nActionType, box.field)) SetControlText(box.id, "");
}

void LScheduledInvestmentDialog::OnSecurityChosen() {
  char name[kShortTextSize], price[kShortTextSize];
  GetComboText(kIdInvSchedSecurity, name);
  TrimBlanks(name);
  // An empty box means no security. A kept security that was deleted must stop here too: its name
  // would otherwise go to the lookup below, which can create a new security under it.
  if (!name[0] || securityBox.ShowsKept(this, kIdInvSchedSecurity)) return;
  GetTrimmedControlText(kIdInvSchedPrice, price);
  // A price already typed is handed on with the name. The text is parsed only when it is a valid
  // amount; "abc", an empty box or a negative price all end up as 0.
  const int64_t typedPrice = pProfile->IsValidAmount(price) ? ParseMoney(*pProfile, price) : 0;
  bool created = false;
  const int key = FindOrCreateSecurity(pProfile->pStore, name, typedPrice > 0 ? typedPrice : 0, &created);
  // Key 0 is the failure result. The typed name stays in the box, so the user can try again.
  if (key == 0) {
    ShowBubbleTip(&bubbleTip, kIdInvSchedSecurity, "The new security could not be written to the data file.", 0, "");
    return;
  }
  if (created) {
    ShowBubbleTip(&bubbleTip, kIdInvSchedSecurity, "A new security was created", 1, "");
    // The list was filled before the new security existed, so it is read again; otherwise the
    // search by key below would not find it.
    FillSecurityList();
  }
  // Selecting the item ties the typed name to a key. If the key is not in the list, the box stays
  // as it is.
  const int index = FindComboItemByData(kIdInvSchedSecurity, static_cast<uint64_t>(key));
  if (index >= 0) SelectComboItem(kIdInvSchedSecurity, index);
}

void LScheduledInvestmentDialog::OnCommand(int command, int extraDetail) {
  // The day follower sees each command first; one it handles itself goes no further.
  if (dayFollower.OnCommand(this, kPeriodControls, command)) return;
  switch (command) {
    // These three controls decide which period and date controls apply, so a click on one of them
    // refreshes the whole group.
    case kIdInvSchedEvery:
    case kIdInvSchedDayOfMonth:
    case kIdInvSchedNoEndDate:
      UpdateSchedulePeriod(this, kPeriodControls);
      break;
    case kCmdInvSchedActionChanged:
      OnActionChanged();
      break;
    case kCmdInvSchedAccountChanged: {
      const int index = GetPullDownSelection(kIdInvSchedAccount);
      // Remembered for OnOK, which falls back on it when the list has no selection.
      if (index >= 0) nAccountId = static_cast<int>(GetPullDownItemData(kIdInvSchedAccount, index));
      break;
    }
    case kCmdInvSchedSecurityChosen:
      OnSecurityChosen();
      break;
    default:
      // Commands unknown here go to the base class, and the return skips the refresh below for
      // them.
      LRecordDialog::OnCommand(command, extraDetail);
      return;
  }
  // Commands can arrive while the dialog is not visible or no longer live, and then the controls
  // are left alone.
  if (IsLive() && IsVisible()) OnUpdateControls();
}

void LScheduledInvestmentDialog::OnUpdateControls() {
  // The end date can be edited only while "No end date" is not checked.
  EnableControl(kIdInvSchedEndDate, !IsChecked(kIdInvSchedNoEndDate));
}

bool LScheduledInvestmentDialog::OnOK() {
  LScheduledInvestmentForm form;
  CopyStringBounded(form.szScheduleKey, szScheduleKey, sizeof form.szScheduleKey);
  const int account = GetPullDownSelection(kIdInvSchedAccount);
  // With nothing selected in the list, the account loaded or picked last is used, so the form does
  // not lose it.
  form.nAccount = account >= 0 ? static_cast<int>(GetPullDownItemData(kIdInvSchedAccount, account)) : nAccountId;
  form.nAction = SelectedAction();
  // A box the action does not use reads as empty, whatever it still holds.
  char* texts[] = {form.szSharesText, form.szPriceText, form.szCommissionText, form.szTotalText};
  // Box i goes into text i. A skipped box leaves its text in the form as it was constructed.
  for (size_t i = 0; i < std::size(kAmountBoxes); ++i)
    if (InvestmentFieldUsed(form.nAction, kAmountBoxes[i].field))
      GetControlText(kAmountBoxes[i].id, texts[i], kShortTextSize);
  const int security = securityBox.Chosen(this, kIdInvSchedSecurity);
  // The form takes -1 for no security, so a result of 0 or less is turned into that.
  form.nSecurityItem = security > 0 ? security : -1;
  ReadSchedulePeriod(this, kPeriodControls, &form);
  form.bReminders = IsChecked(kIdInvSchedReminders);
  LFormProblem problem;
  // The result of the save decides what the user is told, and the returned value becomes the
  // answer of OnOK. The long text is the message for a failed write, as opposed to a problem in
  // one of the fields.
  return ShowFormOutcome(this, SaveScheduledInvestmentForm(pProfile, form, &problem), problem,
                         "The investment scheduled transaction was not written: the data file could not be "
                         "changed, or the schedule was deleted meanwhile. Nothing was saved.");
}

// ---- The window ----

LScheduledInvestmentsWindow::LScheduledInvestmentsWindow(LProfile* document)
    : LScheduleListWindow(document, kScheduledInvestmentsInfo), schedules(document->pStore) {}

// Supplies the shared list window with the rows of this kind of schedule; the cells follow the
// column order given in kScheduledInvestmentsInfo.
bool LScheduledInvestmentsWindow::ReadRows(const LScheduleFilter& filter, std::vector<LScheduleListRow>* rows) {
  return ListScheduledInvestmentRows(pDocument, filter, rows);
}

bool LScheduledInvestmentsWindow::RunDialog(const char* key) {
  // The source key is empty, so from the list the dialog either edits the schedule of the key or
  // starts blank.
  LScheduledInvestmentDialog dialog(pDocument, key, "");
  return dialog.Run(hView);
}

int LScheduledInvestmentsWindow::PostOne(const char* key, const char* date) {
  // The same routine as in the posting run at start-up, so an occurrence posted by hand follows
  // the same rules. Its status is passed on as it is.
  return PostScheduledInvestment(pDocument->pStore, key, date);
}

// ---- The shell's entries ----

bool RunScheduledInvestmentsWindow(const LShellWindowArgs& args) {
  LScheduledInvestmentsWindow window(args.pDocument);
  return window.Run(args.hParent);
}

bool RunScheduledInvestmentDialog(const LShellWindowArgs& args) {
  char source[kShortTextSize];
  // The record number becomes the source key and the schedule key stays empty: the dialog creates
  // a new schedule prefilled from that investment. A number that stands for a new record is
  // ignored by the constructor, which leaves a blank dialog.
  SNPrintf(source, sizeof source, "%d", args.nRecord);
  LScheduledInvestmentDialog dialog(args.pDocument, "", source);
  return dialog.Run(args.hParent);
}

// The Split Transactions window (LSplitTransactionsWindow.h): its toolbar,
// keys and context menu, the list with the category drop-down and the
// editable amount cells, the allocated sum, and OK through the split rules.
#include "app/transactions/LSplitTransactionsWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/kit/LDialogLayout.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/kit/LToolBarIcons.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/frame/LPopupMenu.h"

// ---- The keys ----

LKeyToCommandMap gSplitTransactionsKeys[kSplitTransactionsKeyCount];

namespace {

// The filler below puts these into gSplitTransactionsKeys, which the toolbar, the context menu and
// TranslateAccelerator all use. A further binding needs a larger kSplitTransactionsKeyCount as
// well.
constexpr LKeyBinding kSplitTransactionsBindings[kSplitTransactionsKeyCount] = {
    {kKeyCommandN, kCmdSplitAdd},
    {kKeyValueCommandDelete, kCmdSplitDelete},
};
// Fills the table before main runs.
const LKeyTableFiller kSplitTransactionsKeysFiller(gSplitTransactionsKeys, kSplitTransactionsBindings);

// The grey behind the split lines.
constexpr LRGBColor kSplitListBackground = {192 << 8, 192 << 8, 192 << 8};

// The order is that of the AddListRow arguments: key, category, note, payment, deposit. The first
// column holds the key of the stored line and is hidden in OnInitDialog; the entry with the null
// title ends the table.
const LVColDynamicGlobal kSplitColumns[] = {
    {"", 0, 0, false},         {"Category", 20, 0, false}, {"Note", 30, 0, true},
    {"Payment", 15, 1, false}, {"Deposit", 15, 1, false},  {nullptr, 0, 0, false},
};
// A pull-down of categories, then three editable text columns.
const LVExtCol kSplitCellKinds[] = {{kSplitCategoryColumn, kListCellPullDown},
                                    {kSplitNoteColumn, kListCellEditableText},
                                    {kSplitPaymentColumn, kListCellEditableText},
                                    {kSplitDepositColumn, kListCellEditableText},
                                    {-1, 0}};

// The commands are the same ones that the keys and the context menu send, so all three ways end in
// OnCommand.
const LToolBar::ToolBarItem kSplitToolBar[] = {
    {.kind = kToolBarButton,
     .command = kCmdSplitAdd,
     .iconId = kIconAddSplit,
     .name = "Add",
     .label = "Add",
     .toolTip = "Add a new Transaction Split"},
    {.kind = kToolBarButton,
     .command = kCmdSplitDelete,
     .iconId = kIconDelete,
     .name = "Delete",
     .label = "Delete",
     .toolTip = "Delete this Split"},
};

// Rounds to the nearest pixel for values of zero or more: 19.68 gives 20 and 8.3 gives 8.
int Pixels(double value) { return static_cast<int>(value + 0.5); }

// Text of blanks only (characters up to code 32).
bool IsBlank(const char* text) {
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) > ' ') return false;
  return true;
}

}  // namespace

LSplitTransactionsWindow::LSplitTransactionsWindow(LProfile* profile, const char* transactionKey)
    : LAmountListViewSorter(0, profile), pProfile(profile) {
  // The key is copied before it is used, so the window does not depend on the caller's string
  // afterwards. If the transaction is not live, the read below leaves the amount 0 and the
  // category name "Not categorized".
  CopyStringBounded(szTransactionKey, transactionKey ? transactionKey : "", sizeof szTransactionKey);
  ReadSplitTransaction(profile, szTransactionKey, &nAmount, szCategoryName, &nCategory);
  AddAmountColumn(kSplitPaymentColumn);
  AddAmountColumn(kSplitDepositColumn);
}

// The parts go in reverse: the cell handler, the sorter, then the frame
// window (its key handler, status bar, toolbar and dialog).
LSplitTransactionsWindow::~LSplitTransactionsWindow() = default;

bool LSplitTransactionsWindow::Run(LNativeView parentView) {
  LFrameWindow::Run(parentView, "SplitTransList", 100, 18, 92, 12);
  // The result is bSaved, which OnOK sets only after a successful save; closing the window in
  // another way gives false.
  return bSaved;
}

void LSplitTransactionsWindow::OnInitDialog() {
  LStatusBar::Create(hView);
  LStatusBar::ShowProgramBanner();
  SetTitle("Split Transactions");
  LToolBar::SetName("Transactions");
  // The 2 is the number of entries in kSplitToolBar and has to grow with that table.
  PositionToolBar(this, kSplitToolBar, 2, gSplitTransactionsKeys, kSplitTransactionsKeyCount);
  EmptyHook();

  CreateListViewWithDefaults(kIdSplitList);
  SetListColumnsEx(kIdSplitList, kSplitColumns, this, kSplitCellKinds);
  ShowListColumn(kIdSplitList, kSplitKeyColumn, false);
  LListViewSorter::Attach(this, kIdSplitList);
  // A change of selection arrives as a command, which lets OnCommand bring the Delete button up to
  // date.
  SetListSelectionCommand(kIdSplitList, kCmdSplitSelection);
  SetRightClickCommand(kIdSplitList, kCmdSplitContextMenu);
  SetListBackgroundColor(kIdSplitList, kSplitListBackground);

  LStaticStyle left, right;
  right.nAlignment = 2;
  // An amount of 0 is labelled as a payment, in line with SetAmountCells, which puts 0 into the
  // Payment cell. The sign is dropped below because the label already tells the direction.
  AddStaticText(kIdSplitAmountLabel, nAmount > 0 ? "Deposit Amount:" : "Payment Amount:", &left, 0, 0, 10, 10);
  char amount[kShortTextSize];
  FormatMoney(*pProfile, nAmount < 0 ? -nAmount : nAmount, amount, "", false);
  AddStaticText(kIdSplitAmount, amount, &right, 0, 0, 10, 10);
  AddStaticText(kIdSplitAllocatedLabel, "Allocated Amount:", &left, 0, 0, 10, 10);
  AddStaticText(kIdSplitAllocated, "", &right, 0, 0, 10, 10);
  AddOkButton(0, 0, 100);
  AddCancelButton(0, 0, 100);

  // The rows are filled only now because FillList ends by writing the allocated sum into a control
  // created above. The layout comes last and replaces the placeholder positions and sizes given to
  // the texts and buttons.
  FillList();
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  OnResize(width, height);
}

void LSplitTransactionsWindow::OnDestroy() {
  // The list's manager is released before the frame window runs its own teardown.
  ReleaseListManager(kIdSplitList);
  LFrameWindow::OnDestroy();
}

void LSplitTransactionsWindow::OnHelp() { OpenWindowHelpTopic("splittransdlg"); }

void LSplitTransactionsWindow::OnResize(int width, int height) { LFrameWindow::OnResize(width, height); }

void LSplitTransactionsWindow::OnLayout(int x, int y, int width, int height) {
  // The button row along the bottom, the amount and the allocated sum in
  // two lines above it, and the list over the rest.
  PlaceStandardButtons(x, y, width, height);
  int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
  // The buttons are placed first, since their top edge is the base from which the rest is measured
  // upwards.
  GetControlRect(kCmdOK, &buttonX, &buttonY, &buttonWidth, &buttonHeight);
  const int margin = Pixels(2 * fCharWidthPixels);
  const int line = Pixels(1.23 * fCharHeightPixels);
  const int gap = Pixels(0.5 * fCharHeightPixels);
  // With a character height of 16, line is 20 and gap is 8. Buttons at 400 then put the allocated
  // sum at 372 and the amount at 352, and a list that starts at 40 gets a height of 304.
  const int allocatedY = buttonY - gap - line;
  const int amountY = allocatedY - line;
  int labelWidth = 0;
  // All three captions are measured, so both labels get one width and the two values line up.
  for (const char* text : {"Deposit Amount:", "Payment Amount:", "Allocated Amount:"})
    labelWidth = std::max(labelWidth, MeasureTextWidth(kIdSplitAmountLabel, text));
  labelWidth += margin;
  const int valueWidth = Pixels(18 * fCharWidthPixels);
  MoveControl(kIdSplitAmountLabel, margin, amountY, labelWidth, line);
  MoveControl(kIdSplitAmount, margin + labelWidth, amountY, valueWidth, line);
  MoveControl(kIdSplitAllocatedLabel, margin, allocatedY, labelWidth, line);
  MoveControl(kIdSplitAllocated, margin + labelWidth, allocatedY, valueWidth, line);
  // In a very low window the difference turns negative; the list then gets height 0.
  MoveControl(kIdSplitList, x, y, width, std::max(0, amountY - gap - y));
  // The Note column takes the width the others leave.
  AdjustListColumns(kIdSplitList, kSplitColumns);
}

bool LSplitTransactionsWindow::OnKeyDown(const LKey& key) { return TranslateAccelerator(key); }

bool LSplitTransactionsWindow::TranslateAccelerator(const LKey& key) {
  return LWindow::TranslateAccelerator(this, key, gSplitTransactionsKeys, kSplitTransactionsKeyCount);
}

void LSplitTransactionsWindow::OnUpdateControls() {
  // The context menu applies the same condition when it opens.
  LToolBar::EnableItem(kCmdSplitDelete, GetListSelectedCount(kIdSplitList) > 0);
}

void LSplitTransactionsWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    // This command and those passed to the frame window return at once; the others break, so that
    // the Delete button is set again after the rows or the selection may have changed.
    case kCmdSplitNothing:
      return;
    case kCmdSplitSelection:
      break;
    case kCmdSplitContextMenu:
      ShowContextMenu();
      break;
    case kCmdSplitAdd: {
      const int row = AddListRow(kIdSplitList, "", "", "", "", "", nullptr);
      // A negative row means that none was added, so there is nothing to fill or select.
      if (row >= 0) {
        InitNewRow(row);
        SelectListRow(kIdSplitList, row);
      }
      break;
    }
    case kCmdSplitDelete:
      DeleteSelectedRows();
      break;
    default:
      LFrameWindow::OnCommand(command, extraDetail);
      return;
  }
  OnUpdateControls();
}

void LSplitTransactionsWindow::ShowContextMenu() {
  LPopupMenu menu;
  menu.Create(nullptr, "");
  // The menu gets the same key table as the toolbar and the accelerators, so the shortcuts are
  // defined in one place.
  menu.keyMap = gSplitTransactionsKeys;
  menu.keyCount = kSplitTransactionsKeyCount;
  menu.AddItem(kCmdSplitAdd, "Add Split");
  menu.AddItem(kCmdSplitDelete, "Delete Split");
  menu.EnableItem(kCmdSplitDelete, GetListSelectedCount(kIdSplitList) > 0);
  TrackPopupMenuAtCursor(this, &menu, false);
  menu.Destroy();
}

// ---- Rows ----

void LSplitTransactionsWindow::SetAmountCells(int row, int64_t amount) {
  char text[kShortTextSize];
  // A payment part (below 1) goes without sign into Payment.
  FormatMoney(*pProfile, amount < 1 ? -amount : amount, text, "", false);
  // Exactly one of the two cells gets text: -1250 fills Payment with the text for 1250 and empties
  // Deposit, 1250 does the reverse, and 0 goes into Payment.
  SetListItemText(kIdSplitList, row, kSplitPaymentColumn, amount < 1 ? text : "");
  SetListItemText(kIdSplitList, row, kSplitDepositColumn, amount < 1 ? "" : text);
}

void LSplitTransactionsWindow::FillList() {
  DeleteAllListRows(kIdSplitList);
  // The map is rebuilt together with the rows, so that it holds no key from an earlier filling.
  mapStoredCategories.clear();
  for (const LSplitRow& line : ReadSplitRows(pProfile, szTransactionKey)) {
    const int row = AddListRow(kIdSplitList, line.szKey, line.szCategory, line.strNote.c_str(), "", "", nullptr);
    if (row < 0) continue;
    SetAmountCells(row, line.nAmount);
    // Only stored lines are remembered. A row without a key leaves CollectRows with nCategory at
    // -1, and its category is then found by the text in the cell.
    if (line.szKey[0]) mapStoredCategories[line.szKey] = line.nCategory;
  }
  UpdateAllocatedAmount();
}

int64_t LSplitTransactionsWindow::GetRowAmount(int row) {
  char payment[kShortTextSize], deposit[kShortTextSize];
  // The cells are the only place where a row's amount is kept; it is parsed from their text again
  // whenever it is needed.
  GetListItemText(kIdSplitList, row, kSplitPaymentColumn, payment);
  GetListItemText(kIdSplitList, row, kSplitDepositColumn, deposit);
  return GetSplitRowAmount(*pProfile, payment, deposit);
}

void LSplitTransactionsWindow::UpdateAllocatedAmount() {
  int64_t sum = 0;
  const int rows = GetListRowCount(kIdSplitList);
  for (int row = 0; row < rows; ++row) sum += GetRowAmount(row);
  // For a payment the sign is turned, so that the sum reads like the unsigned amount above it.
  // Rows of -6000 and -4000 show as 10000, and a further deposit row of 1000 lowers that to 9000.
  if (nAmount < 0) sum = -sum;
  char text[kShortTextSize];
  FormatMoney(*pProfile, sum, text, "", false);
  SetStaticText(kIdSplitAllocated, text);
}

void LSplitTransactionsWindow::InitNewRow(int row) {
  // A new row starts with the category of the transaction itself.
  SetListItemText(kIdSplitList, row, kSplitCategoryColumn, szCategoryName);
  int64_t others = 0;
  const int rows = GetListRowCount(kIdSplitList);
  // The new row is left out of the sum, as its own amount is what is being worked out. For a
  // transaction of -10000 with one other row of -6000, the Payment cell gets the text for 4000.
  for (int other = 0; other < rows; ++other)
    if (other != row) others += GetRowAmount(other);
  const LSplitRemainder remainder = GetSplitRemainder(nAmount, others);
  char text[kShortTextSize];
  FormatMoney(*pProfile, remainder.nAmount, text, "", false);
  SetListItemText(kIdSplitList, row, kSplitPaymentColumn, remainder.bPayment ? text : "");
  SetListItemText(kIdSplitList, row, kSplitDepositColumn, remainder.bPayment ? "" : text);
  UpdateAllocatedAmount();
}

void LSplitTransactionsWindow::DeleteSelectedRows() {
  if (GetListSelectedCount(kIdSplitList) <= 0) return;
  {
    LVSelectedRowsIterator rows(this, kIdSplitList);
    // The loop has no step of its own: it relies on DeleteRow to move the iterator on. The key
    // therefore has to be read before the row is deleted.
    for (; rows.IsValid();) {
      char key[kShortTextSize];
      GetListItemText(kIdSplitList, rows.GetRow(), kSplitKeyColumn, key);
      if (key[0]) {
        // The stored line is not touched yet. Its key waits here until OK hands the list to
        // SaveSplitRows, so Cancel leaves the line in the data file. A row without a key was never
        // stored and simply disappears.
        arrRemovedKeys.emplace_back(key);
        mapStoredCategories.erase(key);
      }
      rows.DeleteRow();
    }
  }
  UpdateAllocatedAmount();
}

// ---- Cells ----

void LSplitTransactionsWindow::FillCategoryDropDown() {
  // The names are read from the store each time the drop-down opens, so the choices follow the
  // categories as they are then.
  for (const std::string& name : ListSplitCategoryNames(pProfile->pStore)) AddItem(name.c_str());
}

void LSplitTransactionsWindow::OnDropDownOpen(int listId, int dataColumn, int row) {
  (void)row;
  if (listId == kIdSplitList && dataColumn == kSplitCategoryColumn) FillCategoryDropDown();
}

void LSplitTransactionsWindow::OnDropDownSelect(int listId, int row, int dataColumn, int itemIndex,
                                                const char* itemTitle) {
  if (listId != kIdSplitList || dataColumn != kSplitCategoryColumn || itemIndex < 0 || !itemTitle) return;
  OnCategoryPicked(row, itemTitle);
}

void LSplitTransactionsWindow::OnCategoryPicked(int row, const char* text) {
  char current[kShortTextSize], key[kShortTextSize];
  GetListItemText(kIdSplitList, row, kSplitCategoryColumn, current);
  // Picking the category the cell already shows changes nothing.
  if (std::strcmp(current, text) == 0) return;
  GetListItemText(kIdSplitList, row, kSplitKeyColumn, key);
  // Dropping the remembered key makes CollectRows leave nCategory at -1, so the save looks up the
  // newly picked text. If the entry stayed, the old category would be written again despite the
  // new text.
  if (key[0]) mapStoredCategories.erase(key);
  SetListItemText(kIdSplitList, row, kSplitCategoryColumn, text);
}

bool LSplitTransactionsWindow::OnCellEditEnd(int listId, int row, int dataColumn, const char* text,
                                             LNativeView editor) {
  (void)editor;
  if (listId != kIdSplitList) return true;
  if (dataColumn == kSplitNoteColumn) {
    SetListItemText(kIdSplitList, row, kSplitNoteColumn, text);
    return true;
  }
  if (dataColumn != kSplitPaymentColumn && dataColumn != kSplitDepositColumn) return true;
  // The cells are set inside the check, so the sum is worked out after it. A rejected text is not
  // written to the list, and the false result is passed back to the caller.
  const bool accepted = ValidateAmountCell(row, dataColumn, text);
  UpdateAllocatedAmount();
  return accepted;
}

bool LSplitTransactionsWindow::ValidateAmountCell(int row, int column, const char* text) {
  // Blank text only replaces the edited cell; the opposite cell keeps its amount.
  if (IsBlank(text)) {
    SetListItemText(kIdSplitList, row, column, text);
    return true;
  }
  // Both cells stay as they were when the text is refused, since nothing has been written yet.
  if (!pProfile->IsValidAmount(text)) {
    ShowBubbleTip(
        &bubbleTip, kIdSplitList,
        column == kSplitPaymentColumn ? "Please enter a valid payment amount." : "Please enter a valid deposit amount.",
        0, "");
    return false;
  }
  char formatted[kShortTextSize];
  // Parsing and formatting again brings the entry into the profile's own money format before it is
  // shown.
  FormatMoney(*pProfile, ParseMoney(*pProfile, text), formatted, "", false);
  SetListItemText(kIdSplitList, row, column, formatted);
  // A row is either a payment or a deposit, so a valid entry in one cell empties the other.
  // Without this, an old payment would hide a newly typed deposit, because GetSplitRowAmount looks
  // at Payment first.
  SetListItemText(kIdSplitList, row, column == kSplitPaymentColumn ? kSplitDepositColumn : kSplitPaymentColumn, "");
  return true;
}

// ---- OK ----

std::vector<LSplitRow> LSplitTransactionsWindow::CollectRows() {
  std::vector<LSplitRow> rows;
  const int count = GetListRowCount(kIdSplitList);
  rows.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int row = 0; row < count; ++row) {
    LSplitRow line;
    char note[kShortTextSize];
    GetListItemText(kIdSplitList, row, kSplitKeyColumn, line.szKey);
    GetListItemText(kIdSplitList, row, kSplitCategoryColumn, line.szCategory);
    GetListItemText(kIdSplitList, row, kSplitNoteColumn, note);
    line.strNote = note;
    line.nAmount = GetRowAmount(row);
    // A stored line whose category was not changed gets its remembered key back, even if several
    // categories share the displayed text. Otherwise nCategory stays -1, which tells SaveSplitRows
    // to search by szCategory.
    const auto stored = mapStoredCategories.find(line.szKey);
    if (line.szKey[0] && stored != mapStoredCategories.end()) line.nCategory = stored->second;
    rows.push_back(std::move(line));
  }
  return rows;
}

bool LSplitTransactionsWindow::OnOK() {
  LFormProblem problem;
  // The rows are collected afresh on each attempt, while arrRemovedKeys is kept, so after a failed
  // save the user can correct the rows and press OK again.
  switch (SaveSplitRows(pProfile, szTransactionKey, CollectRows(), arrRemovedKeys, &problem)) {
    case kFormSaved:
      bSaved = true;
      return true;
    case kFormInvalid:
      // The problem names the control to point at; for rows that do not add up this is the list.
      // The window stays open.
      ShowBubbleTip(&bubbleTip, problem.nControl, problem.szMessage, 0, problem.szTitle);
      return false;
    default:
      ShowErrorMessage("The split lines were not written: the data file could not be changed. Nothing was saved.");
      return false;
  }
}

bool RunSplitTransactionsWindow(const LShellWindowArgs& args) {
  // The temporary string lives until the constructor returns, which is enough because the
  // constructor copies the key.
  LSplitTransactionsWindow window(args.pDocument, std::to_string(args.nRecord).c_str());
  return window.Run(args.hParent);
}

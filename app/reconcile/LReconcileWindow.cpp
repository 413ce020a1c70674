// The reconcile start dialog (with its layout) and the "Reconcile with
// Statement" window (LReconcileWindow.h).
#include "app/reconcile/LReconcileWindow.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>

#include "app/kit/LAmountColumnTitles.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformMemory.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/views/LPaintContext.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

constexpr LLayoutControl kReconcileStartControls[] = {
    {103, kLabel, "Last Reconciled Date:", 18, 16, 283, 21},    {102, kDate, nullptr, 302, 14, 160, 0},
    {105, kLabel, "Bank Statement Date:", 18, 48, 283, 21},     {104, kDate, nullptr, 302, 46, 160, 0},
    {107, kLabel, "Closing Balance:", 18, 80, 214, 21},         {106, kText, nullptr, 240, 78, 222, 0},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 110, 444, 1},
};

}  // namespace

const LLayoutTable kReconcileStartDialogTable{
    kReconcileStartControls, std::size(kReconcileStartControls), {126, 18, 362, 248}};

void ReconcileStartDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kReconcileStartDialogTable);
}

const LRecordDialogInfo kReconcileStartDialogInfo{"Reconcile Transactions", 480,    163, ReconcileStartDialogLayout,
                                                  "dlgreconcile",           nullptr};

// Columns 0 (key) and 1 (split mark) are hidden.
const LVColDynamicGlobal kReconcileColumns[] = {
    {"", 0, 0, false},         {"", 0, 0, false},         {"C", 3, 2, false},
    {"Date", 12, 0, false},    {"Payee", 22, 0, true},    {"Description", 18, 0, true},
    {"Payment", 14, 1, false}, {"Deposit", 14, 1, false}, {nullptr, 0, 0, false},
};

namespace {

// The two amount columns are edited in place.
const LVExtCol kReconcileCellKinds[] = {
    {kReconcileColumnPayment, kListCellEditableText}, {kReconcileColumnDeposit, kListCellEditableText}, {-1, 0}};

int Pixels(double value) { return static_cast<int>(value + 0.5); }

// The label and value of one balance, and the texts the label may show.
struct LTotalPair {
  int label;
  int value;
  const char* text;
};
// Left column, top to bottom, then the right column.
constexpr LTotalPair kLeftPairs[] = {
    {kIdReconcileOpeningBalanceLabel, kIdReconcileOpeningBalance, "Opening Balance:"},
    {kIdReconcileReconciledBalanceLabel, kIdReconcileReconciledBalance, "Reconciled Balance:"},
    {kIdReconcileClosingLabel, kIdReconcileClosing, "Closing Balance:"},
    {kIdReconcileDifferenceLabel, kIdReconcileDifference, "Difference:"},
};
constexpr LTotalPair kRightPairs[] = {
    {kIdReconcileOpeningDateLabel, kIdReconcileOpeningDate, "Opening Date:"},
    {kIdReconcileReconciledDateLabel, kIdReconcileReconciledDate, "Reconciled Date:"},
};

}  // namespace

// ---- The start dialog ----

LReconcileDialog::LReconcileDialog(LProfile* document, const char* accountKey)
    : LRecordDialog(kReconcileStartDialogInfo), pDocument(document) {
  CopyStringBounded(szAccountKey, accountKey, sizeof szAccountKey);
}

void LReconcileDialog::OnInitDialog() {
  LReconcileStart start;
  InitReconcileStart(pDocument, szAccountKey, std::time(nullptr), start);
  SetTitle(start.szTitle);
  for (int id : {kIdReconcileLastDate, kIdReconcileStatementDate}) SetDatePickerDateOnly(id);
  // An account never reconciled, without transactions to start from,
  // shows no date.
  if (start.tLastReconciled)
    SetDateTime(kIdReconcileLastDate, &start.tLastReconciled);
  else
    ClearDateTime(kIdReconcileLastDate);
  SetDateTime(kIdReconcileStatementDate, &start.tStatementDate);
}

bool LReconcileDialog::OnOK() {
  char closing[kShortTextSize];
  GetControlText(kIdReconcileClosingBalance, closing, sizeof closing);
  int64_t amount = 0;
  if (!ParseClosingBalance(*pDocument, closing, &amount)) {
    ShowBubbleTip(&bubbleTip, kIdReconcileClosingBalance, "Please enter a valid closing balance.", 0, "");
    return false;
  }
  LReconcileModel model(pDocument, szAccountKey);
  // A missing account: the dialog closes and no window opens. The window
  // shows the first rows; the others come while it shows.
  if (!model.Begin(GetDateTime(kIdReconcileLastDate), GetDateTime(kIdReconcileStatementDate), closing,
                   kReconcileFirstRows))
    return true;
  if (!model.SaveLastReconciled()) {
    ShowErrorMessage("The last reconciled date could not be saved; nothing was changed.");
    return false;
  }
  LReconcileWindow window(&model);
  window.Run(hView);
  bWindowRan = true;
  return true;
}

// ---- The window ----

LReconcileWindow::LReconcileWindow(LReconcileModel* model) : LAmountListViewSorter(0, model->pProfile), pModel(model) {
  AddAmountColumn(kReconcileColumnPayment);
  AddAmountColumn(kReconcileColumnDeposit);
  AddDateColumn(kReconcileColumnDate);
}

bool LReconcileWindow::Run(LNativeView parentView) {
  LFrameWindow::Run(parentView, "ReconcileAccountWindow", 150, 30, 120, 20);
  return bOK;
}

void LReconcileWindow::OnInitDialog() {
  LStatusBar::Create(hView);
  LStatusBar::ShowProgramBanner();
  SetTitle("Reconcile with Statement");

  LStaticStyle label, value;
  value.nAlignment = 2;
  for (const LTotalPair& pair : kLeftPairs) {
    AddStaticText(pair.label, pair.text, &label, 0, 0, 10, 10);
    AddStaticText(pair.value, "", &value, 0, 0, 10, 10);
  }
  for (const LTotalPair& pair : kRightPairs) {
    AddStaticText(pair.label, pair.text, &label, 0, 0, 10, 10);
    AddStaticText(pair.value, "", &value, 0, 0, 10, 10);
  }
  AddCheckBox(kIdReconcileShowAll, "Show all unreconciled transactions", 0, 0, 10, 10);
  SetCheck(kIdReconcileShowAll, pModel->bShowAll ? 1 : 0);

  CreateListViewWithDefaults(kIdReconcileList);
  SetListColumnsEx(kIdReconcileList, kReconcileColumns, this, kReconcileCellKinds);
  SetListCellSource(kIdReconcileList, this);
  AddListCheckBoxColumn(kIdReconcileList);
  SetListCheckBoxColumnTitle(kIdReconcileList, "R   ");
  SetAmountColumnTitles(this, kIdReconcileList, kReconcileColumnPayment, kReconcileColumnDeposit, pModel->bAsset);
  ShowListColumn(kIdReconcileList, kReconcileColumnKey, false);
  ShowListColumn(kIdReconcileList, kReconcileColumnSplit, false);
  SetListCheckCommand(kIdReconcileList, kCmdReconcileCheck);
  SetListSelectionCommand(kIdReconcileList, kCmdReconcileSelection);
  LListViewSorter::Attach(this, kIdReconcileList);
  AddHelpButton(0, 0);
  AddOkButton(0, 0, 100);
  AddCancelButton(0, 0, 100);

  FillList();
  ShowTotals();
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  OnResize(width, height);
}

void LReconcileWindow::OnDestroy() {
  reader.Cancel();
  ReleaseListManager(kIdReconcileList);
  LFrameWindow::OnDestroy();
}

void LReconcileWindow::OnHelp() { OpenWindowHelpTopic("reconcilewithstmt"); }

void LReconcileWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kIdReconcileShowAll:
      OnShowAllChanged();
      return;
    case kCmdReconcileCheck:
      OnCheckChanged();
      return;
    case kCmdReconcileSelection:
      return;
    case kCmdReconcileShowTip:
      if (szPendingTip[0]) ShowBubbleTip(&bubbleTip, kIdReconcileList, szPendingTip, 0, "");
      szPendingTip[0] = '\0';
      return;
    default:
      LFrameWindow::OnCommand(command, extraDetail);
  }
}

void LReconcileWindow::OnLayout(int x, int y, int width, int height) {
  // The standard button row along the bottom; above the list the balances
  // as a grid of label and value pairs (balances on the left, dates on the
  // right) with the show-all box at the right end of the Difference row.
  PlaceStandardButtons(x, y, width, height);
  int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
  GetControlRect(kCmdOK, &buttonX, &buttonY, &buttonWidth, &buttonHeight);
  const int margin = Pixels(2 * fCharWidthPixels);
  const int line = Pixels(1.4 * fCharHeightPixels);
  const int gap = Pixels(0.5 * fCharHeightPixels);
  auto labelWidth = [&](const auto& pairs) {
    int widest = 0;
    for (const LTotalPair& pair : pairs) widest = std::max(widest, MeasureTextWidth(pair.label, pair.text));
    return widest + margin;
  };
  auto valueWidth = [&](const auto& pairs) {
    int widest = Pixels(15 * fCharWidthPixels);
    for (const LTotalPair& pair : pairs) {
      char text[kShortTextSize];
      GetStaticText(pair.value, text);
      widest = std::max(widest, MeasureTextWidth(pair.value, text) + margin);
    }
    return widest;
  };
  const int leftLabel = labelWidth(kLeftPairs), leftValue = valueWidth(kLeftPairs);
  const int rightLabel = labelWidth(kRightPairs), rightValue = valueWidth(kRightPairs);
  int rowY = y + gap;
  for (const LTotalPair& pair : kLeftPairs) {
    MoveControl(pair.label, x + margin, rowY, leftLabel, line);
    MoveControl(pair.value, x + margin + leftLabel, rowY, leftValue, line);
    rowY += line;
  }
  const int rightX = x + margin + leftLabel + leftValue + 3 * margin;
  int rightY = y + gap;
  for (const LTotalPair& pair : kRightPairs) {
    MoveControl(pair.label, rightX, rightY, rightLabel, line);
    MoveControl(pair.value, rightX + rightLabel, rightY, rightValue, line);
    rightY += line;
  }
  const int checkWidth = MeasureTextWidth(kIdReconcileShowAll, "Show all unreconciled transactions") + 3 * margin;
  MoveControl(kIdReconcileShowAll, std::max(rightX, x + width - margin - checkWidth), rowY - line, checkWidth, line);
  const int listY = rowY + gap;
  MoveControl(kIdReconcileList, x, listY, width, std::max(0, buttonY - gap - listY));
  // Payee and Description take the width the others leave.
  AdjustListColumns(kIdReconcileList, kReconcileColumns);
}

void LReconcileWindow::OnSort() { bRowMapStale = true; }

// ---- Rows ----

void LReconcileWindow::FillList() {
  DeleteAllListRows(kIdReconcileList);
  // The list's rows are the model's, in its order; their texts come from
  // the model as the list asks for them (ListCellText).
  const size_t count = pModel->rows.size();
  const int added = std::max(AddListRows(kIdReconcileList, static_cast<int>(count)), 0);
  for (int row = 0; row < added; ++row)
    if (pModel->rows[static_cast<size_t>(row)].bChecked) SetListRowChecked(kIdReconcileList, row, true);
  // The model's rows are in date order already, so the list's stable sort
  // by Date keeps them in place without reading them. Only dates that the
  // sorter orders otherwise than the book (text that is no plain date)
  // make the list sort them.
  bDatesInOrder = true;
  for (size_t i = 1; i < count && bDatesInOrder; ++i)
    bDatesInOrder =
        Compare(pModel->texts.Get(pModel->rows[i - 1].nDate), pModel->texts.Get(pModel->rows[i].nDate)) <= 0;
  SortByColumnAscending(kReconcileColumnDate, true);
  bRowMapStale = true;
  StartReading();
}

const char* LReconcileWindow::ListCellText(uint32_t addedRow, int column, size_t* length) {
  pModel->CellText(addedRow, column, szCell);
  *length = std::strlen(szCell);
  return szCell;
}

bool LReconcileWindow::ListRowsInOrderOf(int column, bool ascending) {
  return column == kReconcileColumnDate && ascending && bDatesInOrder;
}

void LReconcileWindow::StartReading() {
  if (pModel->IsComplete()) return;
  LString path;
  if (pModel->pProfile->pStore->GetPathForReaders(path))
    reader.StartReading(path.c_str(), std::make_unique<LReconcileModel>(*pModel));
  else
    OnRowsRead();  // read on this connection
}

void LReconcileWindow::OnRowsRead() {
  if (pModel->IsComplete()) return;
  std::unique_ptr<LReconcileModel> whole;
  const LReconcileReader::State state = reader.Take(&whole);
  if (state == LReconcileReader::kReading) return;
  if (state != LReconcileReader::kRead) {
    // The reading failed, or none has started: this connection reads the
    // same list.
    whole = std::make_unique<LReconcileModel>(*pModel);
    whole->FillListFrom(pModel->pProfile->pStore);
  }
  const int before = GetListRowCount(kIdReconcileList);
  const bool kept = pModel->TakeRowsOf(*whole);
  whole.reset();
  // The worker's heap keeps the room its growing rows left behind.
  PlatformReleaseFreeHeap();
  if (kept) {
    // The rows shown stay as they are (ticked, selected, scrolled to); the
    // others follow them with their marks, in the order the list is sorted
    // by.
    const int count = static_cast<int>(pModel->rows.size());
    AddListRows(kIdReconcileList, count - before);
    for (int row = before; row < count; ++row)
      if (pModel->rows[static_cast<size_t>(row)].bChecked) SetListRowChecked(kIdReconcileList, row, true);
    const int column = GetSortColumn();
    const bool ascending = IsSortAscending();
    for (size_t i = static_cast<size_t>(std::max(before, 1)); i < pModel->rows.size() && bDatesInOrder; ++i)
      bDatesInOrder =
          Compare(pModel->texts.Get(pModel->rows[i - 1].nDate), pModel->texts.Get(pModel->rows[i].nDate)) <= 0;
    SortByColumnAscending(column, ascending);
    bRowMapStale = true;
    RefreshListRows(kIdReconcileList, false);
  } else {
    // The book changed between the two readings: the list shows the rows
    // as they are now.
    FillList();
  }
  ShowTotals();
  // The columns keep the widths the first rows gave them, so that nothing
  // on the screen moves when the rows come (measuring them would read every
  // row's cells); the window is laid out again only for wider balances.
  LayOutForWiderTotals();
}

void LReconcileWindow::LayOutForWiderTotals() {
  const int margin = Pixels(2 * fCharWidthPixels);
  auto fits = [&](const auto& pairs) {
    for (const LTotalPair& pair : pairs) {
      char text[kShortTextSize];
      GetStaticText(pair.value, text);
      int x = 0, y = 0, width = 0, height = 0;
      GetControlRect(pair.value, &x, &y, &width, &height);
      if (MeasureTextWidth(pair.value, text) + margin > width) return false;
    }
    return true;
  };
  if (fits(kLeftPairs) && fits(kRightPairs)) return;
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  OnResize(width, height);
}

void LReconcileWindow::FinishRows() {
  if (pModel->IsComplete()) return;
  reader.WaitUntilEnded(-1);
  OnRowsRead();
}

int LReconcileWindow::ModelRow(int listRow) {
  // The map is read again after a refill and after any sort (a click on a
  // header sorts without OnSort): the list row's added place is the model
  // row.
  const int rows = GetListRowCount(kIdReconcileList);
  const int column = GetSortColumn();
  const bool ascending = IsSortAscending();
  if (bRowMapStale || listToModel.size() != static_cast<size_t>(rows) || column != nMapSortColumn ||
      ascending != bMapSortAscending) {
    listToModel.assign(static_cast<size_t>(std::max(rows, 0)), -1);
    for (int row = 0; row < rows; ++row) {
      const int added = GetListRowAddedPlace(kIdReconcileList, row);
      if (added >= 0 && static_cast<size_t>(added) < pModel->rows.size()) listToModel[static_cast<size_t>(row)] = added;
    }
    nMapSortColumn = column;
    bMapSortAscending = ascending;
    bRowMapStale = false;
  }
  return listRow >= 0 && static_cast<size_t>(listRow) < listToModel.size() ? listToModel[listRow] : -1;
}

void LReconcileWindow::ShowTotals() {
  LReconcileTotals totals;
  pModel->ShowTotals(totals);
  // The balances wait for the rows not read yet.
  if (!pModel->IsComplete())
    for (char* balance : {totals.szOpeningBalance, totals.szReconciledBalance, totals.szDifference}) balance[0] = '\0';
  SetStaticText(kIdReconcileOpeningDate, totals.szOpeningDate);
  SetStaticText(kIdReconcileOpeningBalance, totals.szOpeningBalance);
  SetStaticText(kIdReconcileReconciledDate, totals.szReconciledDate);
  SetStaticText(kIdReconcileReconciledBalance, totals.szReconciledBalance);
  SetStaticText(kIdReconcileClosing, totals.szClosingBalance);
  SetStaticText(kIdReconcileDifference, totals.szDifference);
}

void LReconcileWindow::OnCheckChanged() {
  if (pModel->bFilling) return;
  // The command names no row: every mark that differs from the model's
  // goes to it, then the balances are computed once.
  const int rows = GetListRowCount(kIdReconcileList);
  ModelRow(0);  // the map read once for every row
  pModel->bFilling = true;
  for (int row = 0; row < rows; ++row) {
    const int index = static_cast<size_t>(row) < listToModel.size() ? listToModel[static_cast<size_t>(row)] : -1;
    if (index < 0) continue;
    const bool checked = IsListRowChecked(kIdReconcileList, row);
    if (pModel->rows[static_cast<size_t>(index)].bChecked != checked)
      pModel->OnCheckChanged(static_cast<size_t>(index), checked);
  }
  pModel->bFilling = false;
  pModel->ComputeReconciledBalance();
  ShowTotals();
  // The value labels may need more width now.
  LayOutForWiderTotals();
}

void LReconcileWindow::OnShowAllChanged() {
  // A reading of the list as it was is of no use now.
  reader.Cancel();
  pModel->OnShowAllChanged(IsChecked(kIdReconcileShowAll));
  FillList();
  ShowTotals();
}

bool LReconcileWindow::OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) {
  (void)editor;
  if (listId != kIdReconcileList) return true;
  if (dataColumn != kReconcileColumnPayment && dataColumn != kReconcileColumnDeposit) return true;
  const int index = ModelRow(row);
  if (index < 0) return false;
  char tip[kShortTextSize];
  if (!pModel->OnCellEdited(static_cast<size_t>(index), dataColumn, text, tip)) {
    // The tip waits until the cell's editor has closed: shown now, it
    // would take the focus from the editor in the middle of its ending.
    CopyStringBounded(szPendingTip, tip, sizeof szPendingTip);
    if (tip[0]) PostCommand(kCmdReconcileShowTip);
    return false;
  }
  char cell[kShortTextSize];
  for (int column : {kReconcileColumnPayment, kReconcileColumnDeposit}) {
    pModel->CellText(static_cast<size_t>(index), column, cell);
    SetListItemText(kIdReconcileList, row, column, cell);
  }
  ShowTotals();
  return true;
}

// ---- OK ----

bool LReconcileWindow::OnOK() {
  // The balances and the writes take every row.
  FinishRows();
  bOK = pModel->OnOK([this](const LReconcileMessage& message) -> size_t {
    LMessageBox box(hView, message.szText, message.szHeading);
    box.style = message.nStyle;
    char* buttons[] = {box.button1, box.button2, box.button3};
    for (size_t i = 0; i < message.buttons.size() && i < 3; ++i)
      CopyStringBounded(buttons[i], message.buttons[i], kShortTextSize);
    box.defaultButton = static_cast<int>(message.nDefault) + 1;
    return static_cast<size_t>(std::max(box.Show() - 1, 0));
  });
  // A refusal leaves every mark as it was; the totals show the balances.
  ShowTotals();
  return bOK;
}

bool RunReconcileDialog(const LShellWindowArgs& args) {
  LReconcileDialog dialog(args.pDocument, std::to_string(args.nAccount).c_str());
  dialog.Run(args.hParent);
  return dialog.bWindowRan;
}

// The main window's transaction lists (LRegisterController.h): the register
// of a bank, cash or card account and the investment list filled from their
// models, and the tests on the selected register rows that the commands
// use.
#include "app/shell/LRegisterController.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "app/kit/LCommandIds.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "platform/PlatformMemory.h"

// The payee, category, security and note columns share the width the others
// leave by what their texts need; the dates and the money columns are as
// wide as their widest text.
const LVColDynamicGlobal kRegisterColumns[] = {
    {"", 0, 2, false},         {"R", 3, 2, false},        {"Date", 11, 0, false},    {"Number", 10, 0, false},
    {"Payee", 16, 0, true},    {"Category", 13, 0, true}, {"Payment", 11, 1, false}, {"Deposit", 10, 1, false},
    {"Balance", 10, 1, false}, {"Note", 10, 0, true},     {nullptr, -1, 4, false}};

const LVColDynamicGlobal kInvestmentColumns[] = {{"", 1, 2, false},
                                                 {"Date", 12, 0, false},
                                                 {"Action", 15, 0, false},
                                                 {"Security", 16, 0, true},
                                                 {"Share Balance", 13, 1, false},
                                                 {"Inv Amount", 11, 1, false},
                                                 {"Cash Amount", 12, 1, false},
                                                 {"Cash Balance", 13, 1, false},
                                                 {"Note", 10, 0, true},
                                                 {nullptr, -1, 4, false}};
// One header per column of the models' rows, and the closing entry.
static_assert(std::size(kRegisterColumns) == kRegisterColumnCount + 1);
static_assert(std::size(kInvestmentColumns) == kInvestmentListColumnCount + 1);

namespace {

constexpr int kEmptyListImage = 349;
// A register too long to read in one pass (kRegisterRowsReadWhole) shows
// that many rows at each end at once and reads the others in the
// background: more than a screen of rows, so that the first screen and the
// last show at once.
constexpr int kRegisterRowsAtEachEnd = 250;
// The money columns of each list, which the sorter orders by amount.
constexpr int kRegisterMoneyColumns[] = {kRegisterColumnPayment, kRegisterColumnDeposit, kRegisterColumnBalance};
constexpr int kInvestmentMoneyColumns[] = {kInvestmentListColumnShares, kInvestmentListColumnInvested,
                                           kInvestmentListColumnCash, kInvestmentListColumnBalance};

}  // namespace

LRegisterController::LRegisterController(LMainWindow& mainWindow, LAmountListViewSorter& listSorter, LProfile& document,
                                         LRegisterHooks windowHooks)
    : window(mainWindow), sorter(listSorter), profile(document), hooks(std::move(windowHooks)) {}

// ---- The lists and their columns ----

void LRegisterController::CreateLists() {
  // The register, hidden until an account needs it.
  window.CreateListViewWithDefaults(kIdRegister);
  window.SetListColumns(kIdRegister, kRegisterColumns);
  window.AddListCheckBoxColumn(kIdRegister);
  window.SetListCellSource(kIdRegister, &registerCells);
  registerCells.fnBeforeReadingAll = [this] { FinishRegisterRows(); };
  window.SetListCheckBoxColumnTitle(kIdRegister, "C   ");
  window.SetListCheckCommand(kIdRegister, kCmdClearedChanged);
  window.SetListDoubleClickCommand(kIdRegister, kCmdEdit);
  window.SetRightClickCommand(kIdRegister, kCmdListRightClick);
  window.SetListSelectionCommand(kIdRegister, kCmdSelectionChanged);
  window.ShowControl(kIdRegister, false);
  // The investment list, shown.
  window.CreateListViewWithDefaults(kIdInvestmentList);
  window.SetListColumns(kIdInvestmentList, kInvestmentColumns);
  window.AddListCheckBoxColumn(kIdInvestmentList);
  window.SetListCheckBoxColumnTitle(kIdInvestmentList, "C   ");
  window.SetListDoubleClickCommand(kIdInvestmentList, kCmdEdit);
  window.SetRightClickCommand(kIdInvestmentList, kCmdListRightClick);
  window.SetListSelectionCommand(kIdInvestmentList, kCmdSelectionChanged);
  window.ShowControl(kIdInvestmentList, true);
  SetFittedColumnWidths();
}

void LRegisterController::SetFittedColumnWidths() {
  for (LRegisterColumn column :
       {kRegisterColumnDate, kRegisterColumnPayment, kRegisterColumnDeposit, kRegisterColumnBalance})
    window.SetListColumnFitsContent(kIdRegister, column);
  for (LInvestmentColumn column : {kInvestmentListColumnDate, kInvestmentListColumnInvested, kInvestmentListColumnCash,
                                   kInvestmentListColumnBalance})
    window.SetListColumnFitsContent(kIdInvestmentList, column);
}

// ---- Filling ----

void LRegisterController::RefreshTransactionList(const LRegisterChoice& choice) {
  const bool investments = choice.bInvestment;
  const int list = investments ? kIdInvestmentList : kIdRegister;
  // The window is laid out again only when the other list comes to show: a
  // layout moves every control and so repaints the whole window.
  if (list != nShownListID) {
    window.ShowControl(kIdInvestmentList, investments);
    window.ShowControl(kIdRegister, !investments);
    window.Relayout();
    nShownListID = list;
  }
  if (investments) {
    // The register's rows are not needed while the investment list shows.
    registerReader.Cancel();
    registerModel.Clear();
    FillInvestmentList(choice.nAccount);
    return;
  }
  char from[kShortTextSize], to[kShortTextSize];
  hooks.fnPeriodDates(from, to);
  FillRegisterRows(choice, from, to);
}

void LRegisterController::FillRegisterRows(const LRegisterChoice& choice, const char* from, const char* to) {
  registerReader.Cancel();
  registerModel.bShowBalances = choice.bBalancesShown;
  // A long register shows its ends at once; the rows between are read in
  // the background over a connection of their own once the first screen is
  // painted (StartRegisterReading, OnRegisterRowsRead).
  bool read = nChangedKey != 0 ? registerModel.Reload(choice.nAccount, from, to, choice.bSplitLines, nChangedKey)
                               : registerModel.LoadEnds(choice.nAccount, from, to, choice.bSplitLines,
                                                        kRegisterRowsAtEachEnd, nRegisterRowsReadWhole);
  if (!registerModel.IsComplete()) {
    LString path;
    if (profile.pStore->GetPathForReaders(path))
      hooks.fnQueueReading();
    else
      read = registerModel.Load(choice.nAccount, from, to, choice.bSplitLines);
  }
  window.DeleteAllListRows(kIdRegister);
  sorter.Attach(&window, kIdRegister);
  // One sorter serves both lists: the money columns are the register's, not
  // the investment list's.
  sorter.lstAmountColumns.RemoveAll();
  for (int column : kRegisterMoneyColumns) sorter.AddAmountColumn(column);
  sorter.AddDateColumn(kRegisterColumnDate);
  const int last = ShowRegisterRows();
  // The rows are by date already: this sort reads none of them.
  sorter.SortByColumnAscending(kRegisterColumnDate, true);
  window.SetListBackgroundImage(kIdRegister, window.GetListRowCount(kIdRegister) == 0 ? kEmptyListImage : 0);
  // The columns first: their reload lays the rows out, which scrolling to
  // the last row would otherwise do once more (a pass over every row).
  window.AdjustListColumns(kIdRegister, kRegisterColumns);
  if (last >= 0) window.EnsureListRowVisible(kIdRegister, last);
  if (!read) hooks.fnShowError("Some transactions of the account could not be read from the data file.");
}

int LRegisterController::ShowRegisterRows() {
  // The list's rows are the model's, in its order; their texts come from
  // the model as the list asks for them (registerCells). Rows not read yet
  // are checked when they come.
  const int added = std::max(window.AddListRows(kIdRegister, registerModel.RowCount()), 0);
  const int unreadFrom = registerModel.FirstUnreadRow(), unreadEnd = unreadFrom + registerModel.UnreadRowCount();
  for (int row = 0; row < added; ++row) {
    if (row == unreadFrom && unreadEnd > unreadFrom) row = unreadEnd;
    if (row < added && registerModel.Row(row).bCleared)
      window.SetListRowChecked(kIdRegister, row, true);  // new rows start unchecked
  }
  return added - 1;
}

void LRegisterController::OnRegisterRowsRead() {
  if (registerModel.IsComplete()) return;
  std::unique_ptr<LRegisterModel> whole;
  const LRegisterReader::State state = registerReader.Take(&whole);
  if (state == LRegisterReader::kReading) return;
  const int unreadFrom = registerModel.FirstUnreadRow(), unreadEnd = unreadFrom + registerModel.UnreadRowCount();
  bool kept = false;
  bool read = true;
  if (state == LRegisterReader::kRead) {
    kept = registerModel.TakeRowsOf(*whole);
    whole.reset();
    // The worker's heap keeps the room its growing rows left behind.
    PlatformReleaseFreeHeap();
  } else {
    // The reading failed, or none has started yet: this connection reads
    // the same register.
    LRegisterModel here(&profile);
    here.bShowBalances = registerModel.bShowBalances;
    read = here.Load(registerModel.nAccount, registerModel.From(), registerModel.To(), registerModel.SplitLines());
    kept = registerModel.TakeRowsOf(here);
  }
  if (kept) {
    // The rows read before stay as they are (selected, checked, scrolled
    // to); the others show their texts and marks.
    for (int row = unreadFrom; row < unreadEnd; ++row)
      if (registerModel.Row(row).bCleared) window.SetListRowChecked(kIdRegister, row, true);
    // Their texts show; the columns keep the widths the ends gave them, so
    // that nothing on the screen moves when the rows come.
    window.RefreshListRows(kIdRegister, false);
  } else {
    // The book changed between the two readings: the list shows the rows
    // as they are now.
    window.DeleteAllListRows(kIdRegister);
    const int last = ShowRegisterRows();
    sorter.SortByColumnAscending(kRegisterColumnDate, true);
    window.SetListBackgroundImage(kIdRegister, window.GetListRowCount(kIdRegister) == 0 ? kEmptyListImage : 0);
    if (last >= 0) window.EnsureListRowVisible(kIdRegister, last);
  }
  if (!read) hooks.fnShowError("Some transactions of the account could not be read from the data file.");
}

void LRegisterController::StartRegisterReading() {
  // Chosen again or read whole meanwhile: nothing is left to read.
  if (registerModel.IsComplete() || registerReader.IsReading() || nShownListID == kIdInvestmentList) return;
  LString path;
  if (profile.pStore->GetPathForReaders(path)) {
    auto whole = std::make_unique<LRegisterModel>(&profile);
    whole->bShowBalances = registerModel.bShowBalances;
    registerReader.StartReading(path.c_str(), std::move(whole), registerModel.nAccount, registerModel.From(),
                                registerModel.To(), registerModel.SplitLines());
  } else {
    OnRegisterRowsRead();  // read on this connection
  }
}

void LRegisterController::FinishRegisterRows() {
  if (registerModel.IsComplete()) return;
  registerReader.WaitUntilEnded(-1);
  OnRegisterRowsRead();
}

void LRegisterController::FillInvestmentList(int account) {
  char from[kShortTextSize], to[kShortTextSize];
  hooks.fnPeriodDates(from, to);
  const bool read = investmentModel.Load(account, from, to);
  window.DeleteAllListRows(kIdInvestmentList);
  sorter.Attach(&window, kIdInvestmentList);
  int last = -1;
  char cells[kInvestmentListColumnCount][kShortTextSize];
  for (int row = 0; row < investmentModel.RowCount(); ++row) {
    for (int column = 0; column < kInvestmentListColumnCount; ++column)
      investmentModel.CellText(row, column, cells[column]);
    last = window.AddListRow(kIdInvestmentList, cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6],
                             cells[7], cells[8], nullptr);
    if (investmentModel.Row(row).bCleared) window.SetListRowChecked(kIdInvestmentList, last, true);
  }
  static_assert(kInvestmentListColumnCount == 9, "one cell per investment list column");
  sorter.lstAmountColumns.RemoveAll();
  for (int column : kInvestmentMoneyColumns) sorter.AddAmountColumn(column);
  sorter.AddDateColumn(kInvestmentListColumnDate);
  // By date, as the cash balances were summed; rows of a day stay in the
  // model's order.
  sorter.SortByColumnAscending(kInvestmentListColumnDate, true);
  window.SetListBackgroundImage(kIdInvestmentList,
                                window.GetListRowCount(kIdInvestmentList) == 0 ? kEmptyListImage : 0);
  if (last >= 0) window.EnsureListRowVisible(kIdInvestmentList, last);
  window.AdjustListColumns(kIdInvestmentList, kInvestmentColumns);
  if (!read) hooks.fnShowError("Some investments of the account could not be read from the data file.");
}

// ---- Selection tests ----

const LRegisterRow* LRegisterController::RegisterRowOfListRow(int listRow) {
  char key[kShortTextSize];
  if (listRow < 0 || !window.GetListItemText(kIdRegister, listRow, kRegisterColumnKey, key) || !key[0]) return nullptr;
  const int row = registerModel.FindKey(ParseInt64(key));
  return row >= 0 ? &registerModel.Row(row) : nullptr;
}

std::vector<std::string> LRegisterController::SelectedKeys(int list) {
  std::vector<std::string> keys;
  char key[kShortTextSize];
  for (LVSelectedRowsIterator row(&window, list); row.IsValid(); row.Next()) {
    if (window.GetListItemText(list, row.GetRow(), 0, key)) keys.emplace_back(key);
  }
  return keys;
}

namespace {

// Whether the transaction of a selected register row of the window passes
// the test.
template <class Test>
bool AnySelected(LMainWindow& window, LRegisterController& lists, Test test) {
  for (LVSelectedRowsIterator rows(&window, kIdRegister); rows.IsValid(); rows.Next()) {
    const LRegisterRow* row = lists.RegisterRowOfListRow(rows.GetRow());
    if (row && test(*row)) return true;
  }
  return false;
}

}  // namespace

bool LRegisterController::SelectionHasReconciled() {
  return AnySelected(window, *this, [](const LRegisterRow& row) { return row.bReconciled; });
}

bool LRegisterController::SelectionHasBalancingEntry() {
  return AnySelected(window, *this, [](const LRegisterRow& row) { return row.bBalancingEntry; });
}

bool LRegisterController::SelectionHasVoided() {
  return AnySelected(window, *this, [](const LRegisterRow& row) { return row.bVoid; });
}

bool LRegisterController::IsSelectedTransactionSplit() {
  const LRegisterRow* row = RegisterRowOfListRow(window.GetListFirstSelectedRow(kIdRegister));
  return row && row->bSplit;
}

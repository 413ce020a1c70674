// The main window's transaction lists (MainDialog.h): the register of a
// bank, cash or card account and the investment list filled from their
// models, and the tests on the selected register rows that the commands
// use.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "app/shell/MainDialog.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "platform/PlatformMemory.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr int kEmptyListImage = 349;
// A register of more than twice as many transactions shows that many rows
// at each end at once and reads the others in the background: more than a
// screen of rows, so that the first screen and the last show at once.
constexpr int kRegisterRowsAtEachEnd = 250;
// The money columns of each list, which the sorter orders by amount.
constexpr int kRegisterMoneyColumns[] = {kRegisterColumnPayment, kRegisterColumnDeposit, kRegisterColumnBalance};
constexpr int kInvestmentMoneyColumns[] = {kInvestmentListColumnShares, kInvestmentListColumnInvested,
                                           kInvestmentListColumnCash, kInvestmentListColumnBalance};

void PeriodTexts(MainDialog* window, char from[kShortTextSize], char to[kShortTextSize]) {
  window->ApplyPeriod();
  FormatDate(window->GetDateTime(kIdStartDate), from);
  FormatDate(window->GetDateTime(kIdEndDate), to);
}

}  // namespace

// ---- Filling ----

void MainDialog::RefreshTransactionList() {
  const bool investments = bInvestmentAccount;
  nListID = investments ? kIdInvestmentList : kIdRegister;
  // The window is laid out again only when the other list comes to show: a
  // layout moves every control and so repaints the whole window.
  if (nListID != nShownListID) {
    ShowControl(kIdInvestmentList, investments);
    ShowControl(kIdRegister, !investments);
    Relayout();
    nShownListID = nListID;
  }
  if (investments) {
    // The register's rows are not needed while the investment list shows.
    registerReader.Cancel();
    registerModel.Clear();
    FillInvestmentList();
    return;
  }
  char from[kShortTextSize], to[kShortTextSize];
  PeriodTexts(this, from, to);
  FillRegisterRows(from, to);
}

void MainDialog::FillRegisterRows(const char* from, const char* to) {
  registerReader.Cancel();
  registerModel.bShowBalances = bMonthCacheWhole;
  // A long register shows its ends at once; the rows between are read in
  // the background over a connection of their own (OnRegisterRowsRead).
  bool read = nChangedKey != 0 ? registerModel.Reload(nAccountID, from, to, bShowSplits, nChangedKey)
                               : registerModel.LoadEnds(nAccountID, from, to, bShowSplits, kRegisterRowsAtEachEnd);
  if (!registerModel.IsComplete()) {
    LString path;
    if (profile.pStore->GetPathForReaders(path))
      registerReader.StartReading(path.c_str(), std::make_unique<LRegisterModel>(&profile), nAccountID, from, to,
                                  bShowSplits);
    else
      read = registerModel.Load(nAccountID, from, to, bShowSplits);
  }
  DeleteAllListRows(kIdRegister);
  LAmountListViewSorter::Attach(this, kIdRegister);
  // One sorter serves both lists: the money columns are the register's, not
  // the investment list's.
  lstAmountColumns.RemoveAll();
  for (int column : kRegisterMoneyColumns) AddAmountColumn(column);
  AddDateColumn(kRegisterColumnDate);
  const int last = ShowRegisterRows();
  // The rows are by date already: this sort reads none of them.
  SortByColumnAscending(kRegisterColumnDate, true);
  SetListBackgroundImage(kIdRegister, GetListRowCount(kIdRegister) == 0 ? kEmptyListImage : 0);
  if (last >= 0) EnsureListRowVisible(kIdRegister, last);
  AdjustListColumns(kIdRegister, kRegisterColumns);
  if (!read) ShowErrorMessage("Some transactions of the account could not be read from the data file.");
}

int MainDialog::ShowRegisterRows() {
  // The list's rows are the model's, in its order; their texts come from
  // the model as the list asks for them (registerCells). Rows not read yet
  // are checked when they come.
  const int added = std::max(AddListRows(kIdRegister, registerModel.RowCount()), 0);
  const int unreadFrom = registerModel.FirstUnreadRow(), unreadEnd = unreadFrom + registerModel.UnreadRowCount();
  for (int row = 0; row < added; ++row) {
    if (row == unreadFrom && unreadEnd > unreadFrom) row = unreadEnd;
    if (row < added && registerModel.Row(row).bCleared)
      SetListRowChecked(kIdRegister, row, true);  // new rows start unchecked
  }
  return added - 1;
}

void MainDialog::OnRegisterRowsRead() {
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
    // The reading failed (or none runs): this connection reads them.
    char from[kShortTextSize], to[kShortTextSize];
    PeriodTexts(this, from, to);
    read = registerModel.Load(nAccountID, from, to, bShowSplits);
  }
  if (kept) {
    // The rows read before stay as they are (selected, checked, scrolled
    // to); the others show their texts and marks.
    for (int row = unreadFrom; row < unreadEnd; ++row)
      if (registerModel.Row(row).bCleared) SetListRowChecked(kIdRegister, row, true);
    // Their texts show, and the columns are measured with them.
    RefreshListRows(kIdRegister);
  } else {
    // The book changed between the two readings: the list shows the rows
    // as they are now.
    DeleteAllListRows(kIdRegister);
    const int last = ShowRegisterRows();
    SortByColumnAscending(kRegisterColumnDate, true);
    SetListBackgroundImage(kIdRegister, GetListRowCount(kIdRegister) == 0 ? kEmptyListImage : 0);
    if (last >= 0) EnsureListRowVisible(kIdRegister, last);
  }
  if (!read) ShowErrorMessage("Some transactions of the account could not be read from the data file.");
}

void MainDialog::FinishRegisterRows() {
  if (registerModel.IsComplete()) return;
  registerReader.WaitUntilEnded(-1);
  OnRegisterRowsRead();
}

void MainDialog::FillInvestmentList() {
  char from[kShortTextSize], to[kShortTextSize];
  PeriodTexts(this, from, to);
  const bool read = investmentModel.Load(nAccountID, from, to);
  DeleteAllListRows(kIdInvestmentList);
  LAmountListViewSorter::Attach(this, kIdInvestmentList);
  int last = -1;
  char cells[kInvestmentListColumnCount][kShortTextSize];
  for (int row = 0; row < investmentModel.RowCount(); ++row) {
    for (int column = 0; column < kInvestmentListColumnCount; ++column)
      investmentModel.CellText(row, column, cells[column]);
    last = AddListRow(kIdInvestmentList, cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], cells[7],
                      cells[8], nullptr);
    if (investmentModel.Row(row).bCleared) SetListRowChecked(kIdInvestmentList, last, true);
  }
  static_assert(kInvestmentListColumnCount == 9, "one cell per investment list column");
  lstAmountColumns.RemoveAll();
  for (int column : kInvestmentMoneyColumns) AddAmountColumn(column);
  AddDateColumn(kInvestmentListColumnDate);
  // By date, as the cash balances were summed; rows of a day stay in the
  // model's order.
  SortByColumnAscending(kInvestmentListColumnDate, true);
  SetListBackgroundImage(kIdInvestmentList, GetListRowCount(kIdInvestmentList) == 0 ? kEmptyListImage : 0);
  if (last >= 0) EnsureListRowVisible(kIdInvestmentList, last);
  AdjustListColumns(kIdInvestmentList, kInvestmentColumns);
  if (!read) ShowErrorMessage("Some investments of the account could not be read from the data file.");
}

// ---- Selection tests ----

const LRegisterRow* MainDialog::RegisterRowOfListRow(int listRow) {
  char key[kShortTextSize];
  if (listRow < 0 || !GetListItemText(kIdRegister, listRow, kRegisterColumnKey, key) || !key[0]) return nullptr;
  const int row = registerModel.FindKey(ParseInt64(key));
  return row >= 0 ? &registerModel.Row(row) : nullptr;
}

std::vector<std::string> MainDialog::SelectedKeys(int list) {
  std::vector<std::string> keys;
  char key[kShortTextSize];
  for (LVSelectedRowsIterator row(this, list); row.IsValid(); row.Next()) {
    if (GetListItemText(list, row.GetRow(), 0, key)) keys.emplace_back(key);
  }
  return keys;
}

namespace {

// Whether the transaction of a selected register row passes the test.
template <class Test>
bool AnySelected(MainDialog* window, Test test) {
  for (LVSelectedRowsIterator rows(window, kIdRegister); rows.IsValid(); rows.Next()) {
    const LRegisterRow* row = window->RegisterRowOfListRow(rows.GetRow());
    if (row && test(*row)) return true;
  }
  return false;
}

}  // namespace

bool MainDialog::SelectionHasReconciled() {
  return AnySelected(this, [](const LRegisterRow& row) { return row.bReconciled; });
}

bool MainDialog::SelectionHasBalancingEntry() {
  return AnySelected(this, [](const LRegisterRow& row) { return row.bBalancingEntry; });
}

bool MainDialog::SelectionHasVoided() {
  return AnySelected(this, [](const LRegisterRow& row) { return row.bVoid; });
}

bool MainDialog::IsSelectedTransactionSplit() {
  if (bInvestmentAccount) return false;
  const LRegisterRow* row = RegisterRowOfListRow(GetListFirstSelectedRow(kIdRegister));
  return row && row->bSplit;
}

// The category and payee journal windows (LJournalWindows.h): toolbar, keys,
// context menu, the list filled from the journal model, and Add, Edit and
// Delete through the transaction dialog and the engine.
#include "app/transactions/LJournalWindows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/kit/LDialogLayout.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/kit/LToolBarIcons.h"
#include "app/transactions/LTransactionDialog.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LTransactionsTable.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LPopupMenu.h"
#include "toolkit/views/LPaintContext.h"

// ---- The keys ----

LKeyToCommandMap gJournalKeys[kJournalKeyCount];

namespace {

// The same commands as the toolbar and context menu use, so a key press ends in the same OnCommand
// branch. The array bound is kJournalKeyCount, so a new binding needs that count raised too.
constexpr LKeyBinding kJournalBindings[kJournalKeyCount] = {
    {kKeyCommandN, kCmdJournalAdd},
    {kKeyValueForwardDelete, kCmdJournalDelete},
    {kKeyValueReturn, kCmdJournalEdit},
};
// Fills the table before main runs.
const LKeyTableFiller kJournalKeysFiller(gJournalKeys, kJournalBindings);

// The order must match LJournalColumn, because FillList hands over the cell texts by position and
// other code reads cells back by column number. The entry with a null name ends the table.
const LVColDynamicGlobal kCategoryJournalColumns[] = {
    {"ID", 0, 0, false},   {"Date", 13, 0, false},    {"Number", 11, 0, false},  {"Payee", 28, 0, false},
    {"Note", 15, 0, true}, {"Payment", 15, 1, false}, {"Deposit", 15, 1, false}, {nullptr, 0, 0, false},
};

// The note sits at kJournalColumnThird here, where the category journal has the payee;
// SelectionHasBalancingEntry relies on that place.
const LVColDynamicGlobal kPayeeJournalColumns[] = {
    {"ID", 0, 0, false},       {"Date", 13, 0, false},    {"Number", 11, 0, false},  {"Note", 28, 0, true},
    {"Category", 20, 0, true}, {"Payment", 15, 1, false}, {"Deposit", 15, 1, false}, {nullptr, 0, 0, false},
};

// OnInitDialog passes the number of buttons as a literal 3, which must change along with this
// table.
const LToolBar::ToolBarItem kJournalToolBar[] = {
    {.kind = kToolBarButton,
     .command = kCmdJournalAdd,
     .iconId = kIconAddTransaction,
     .name = "Add",
     .label = "Add",
     .toolTip = "Add a new transaction"},
    {.kind = kToolBarButton,
     .command = kCmdJournalEdit,
     .iconId = kIconEditTransaction,
     .name = "Edit",
     .label = "Edit",
     .toolTip = "Edit transaction"},
    {.kind = kToolBarButton,
     .command = kCmdJournalDelete,
     .iconId = kIconDelete,
     .name = "Delete",
     .label = "Delete",
     .toolTip = "Delete this transaction"},
};

// The list's background: a pale green.
constexpr LRGBColor kJournalListBackground = {172 << 8, 195 << 8, 151 << 8};

constexpr const char kDeleteQuestion[] = "Are you sure that you would like to delete the selected transactions?";
constexpr const char kDeleteSplitQuestion[] =
    "The selection contains split transactions. Deleting split transactions would delete other transactions that "
    "are not in this selection.\r\n\r\nAre you sure you want to continue and delete the transactions?";
constexpr const char kNotAllDeleted[] =
    "Not all transactions were deleted.  Reconciled transactions, should reconciled prior to deletion.";

}  // namespace

// Only data is prepared here. Title and Columns are pure virtual and cannot be reached from a base
// constructor, so the controls that need them wait for OnInitDialog. The derived constructors fill
// szHeading afterwards.
LJournalWindow::LJournalWindow(LProfile* profile, time_t start, time_t end, int key, int kind)
    : LAmountListViewSorter(0, profile),
      pProfile(profile),
      tStart(start),
      tEnd(end),
      nKey(key),
      nKind(kind),
      model(profile) {
  GetJournalPeriodText(profile, start, end, szPeriodText);
  AddAmountColumn(kJournalColumnKey);
  AddAmountColumn(kJournalColumnPayment);
  AddAmountColumn(kJournalColumnDeposit);
  AddDateColumn(kJournalColumnDate);
}

// The parts go in reverse: the sorter, then the frame window.
LJournalWindow::~LJournalWindow() = default;

// The result comes from bChanged, not from the base class's Run: the handlers for Add, Edit and
// Delete set the flag after a successful change, and none of them clears it.
bool LJournalWindow::Run(LNativeView parentView) {
  LFrameWindow::Run(parentView, "JournalReport", 150, 42, 120, 20);
  return bChanged;
}

// The order matters: the controls must exist before FillList writes rows into the list and before
// the final OnResize places them.
void LJournalWindow::OnInitDialog() {
  LStatusBar::Create(hView);
  LStatusBar::ShowProgramBanner();
  SetTitle(Title());
  LToolBar::SetName("Journal");
  PositionToolBar(this, kJournalToolBar, 3, gJournalKeys, kJournalKeyCount);
  EmptyHook();

  LStaticStyle style;
  style.nEllipsis = 2;
  // The position and the 10 by 10 size are provisional; OnLayout places both heading lines and the
  // list.
  AddStaticText(kIdJournalHeading, szHeading, &style, 0, 0, 10, 10);
  // The heading stands out as 16 does beside the common 13 of labels: the
  // label font scaled by 16/13.
  LNativeView heading = FindControlById(hView, kIdJournalHeading);
  titleFont.InitFromControl(heading, nullptr, kFontKeep, kFontKeep, kFontKeep, 16.0f / 13.0f, kFontKeep);
  SetViewFont(heading, &titleFont);
  AddStaticText(kIdJournalPeriod, szPeriodText, &style, 0, 0, 10, 10);

  CreateListViewWithDefaults(kIdJournalList);
  SetListColumns(kIdJournalList, Columns());
  // The key column is hidden but still filled, since SelectedKeys and FillList find transactions
  // through its text.
  ShowListColumn(kIdJournalList, kJournalColumnKey, false);
  SetListBackgroundColor(kIdJournalList, kJournalListBackground);
  LAmountListViewSorter::Attach(this, kIdJournalList);
  // Selection, double-click and right-click arrive as commands, so OnCommand handles them in the
  // same switch as the buttons and keys.
  SetListSelectionCommand(kIdJournalList, kCmdJournalSelection);
  SetListDoubleClickCommand(kIdJournalList, kCmdJournalDoubleClick);
  SetRightClickCommand(kIdJournalList, kCmdJournalContextMenu);

  FillList();
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  OnResize(width, height);
}

void LJournalWindow::OnDestroy() {
  ReleaseListManager(kIdJournalList);
  LFrameWindow::OnDestroy();
}

void LJournalWindow::OnResize(int width, int height) { LFrameWindow::OnResize(width, height); }

void LJournalWindow::OnLayout(int x, int y, int width, int height) {
  // The two heading lines above the list, the list over the rest, all
  // inside a margin.
  const double scale = GetBackingScaleFactor();
  // Turns points into whole pixels, dropping any fraction: at a scale of 2, a(14) gives 28.
  auto a = [scale](int points) { return static_cast<int>(points * scale); };
  const int margin = a(14);
  const int line = static_cast<int>(std::lround(fCharHeightPixels * 1.23));
  // The heading takes 24 points, or the height of a normal line when that is larger, so a large
  // character height cannot make it the shorter of the two.
  const int headingLine = std::max(line, static_cast<int>(std::lround(16 * 1.5 * scale)));
  const int innerWidth = std::max(0, width - 2 * margin);
  int top = y + a(8);
  MoveControl(kIdJournalHeading, x + margin, top, innerWidth, headingLine);
  top += headingLine;
  MoveControl(kIdJournalPeriod, x + margin, top, innerWidth, line);
  top += line + a(8);
  // Example at scale 1 with characters 13 pixels high, y 0 and height 400: top starts at 8, the
  // heading (24) brings it to 32, the period line (16) and the gap (8) to 56, and the list gets
  // 400 - 56 - 14 = 330. In a window too low for the headings the height stops at 0.
  MoveControl(kIdJournalList, x + margin, top, innerWidth, std::max(0, y + height - top - margin));
  // The stretching columns take the width the others leave.
  AdjustListColumns(kIdJournalList, Columns());
}

bool LJournalWindow::OnKeyDown(const LKey& key) {
  return LWindow::TranslateAccelerator(this, key, gJournalKeys, kJournalKeyCount);
}

// ---- Rows ----

void LJournalWindow::FillList(int64_t selectKey) {
  char from[kShortTextSize], to[kShortTextSize];
  GetPeriodDates(tStart, tEnd, from, to);
  // A failed read is reported but does not end the refill: the rows read before the failure are
  // still shown.
  if (!LoadRows(from, to)) ShowErrorMessage("Not all transactions of the journal could be read from the data file.");
  DeleteAllListRows(kIdJournalList);
  char cells[kJournalColumnCount][kShortTextSize];
  const int rows = model.RowCount();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kJournalColumnCount; ++column) model.CellText(row, column, cells[column]);
    // One argument for each column of LJournalColumn, closed by nullptr; a new column must be
    // added here as well.
    AddListRow(kIdJournalList, cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], nullptr);
  }
  // Sorting may leave a list row at another index than its model row, so from here on transactions
  // are identified by the key text in the list, not by row number.
  SortByColumnAscending(kJournalColumnDate, true);
  if (selectKey == 0) return;
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%lld", static_cast<long long>(selectKey));
  // Lines of one split transaction share its key, so the search from row 0 settles on one of them.
  // After an edit that moves the transaction out of the period, category or payee, nothing is
  // found and nothing gets selected.
  const int row = FindListRow(kIdJournalList, kJournalColumnKey, key, 0);
  if (row < 0) return;
  SelectListRow(kIdJournalList, row);
  EnsureListRowVisible(kIdJournalList, row);
}

// Gives one key per selected row, without removing duplicates: two selected split lines of
// transaction 42 give 42 twice.
std::vector<int64_t> LJournalWindow::SelectedKeys() {
  std::vector<int64_t> keys;
  for (LVSelectedRowsIterator rows(this, kIdJournalList); rows.IsValid(); rows.Next()) {
    char key[kShortTextSize];
    GetListItemText(kIdJournalList, rows.GetRow(), kJournalColumnKey, key);
    if (key[0]) keys.push_back(ParseInt64(key));
  }
  return keys;
}

// ---- Commands ----

bool LJournalWindow::CanEdit() { return GetListSelectedCount(kIdJournalList) == 1 && !SelectionHasBalancingEntry(); }

// A single balancing entry among the selected rows blocks Delete for the whole selection.
bool LJournalWindow::CanDelete() { return GetListSelectedCount(kIdJournalList) >= 1 && !SelectionHasBalancingEntry(); }

void LJournalWindow::OnUpdateControls() {
  LToolBar::EnableItem(kCmdJournalEdit, CanEdit());
  LToolBar::EnableItem(kCmdJournalDelete, CanDelete());
}

void LJournalWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdJournalAdd:
      OnAdd();
      break;
    case kCmdJournalDelete:
      OnDelete();
      break;
    case kCmdJournalEdit:
    case kCmdJournalDoubleClick:
      OnEdit();
      break;
    // Does nothing itself, but leaves the switch by break so that OnUpdateControls below adapts
    // the buttons to the new selection.
    case kCmdJournalSelection:
      break;
    case kCmdJournalContextMenu:
      ShowContextMenu();
      break;
    default:
      LFrameWindow::OnCommand(command, extraDetail);
      // Returns at once, so commands left to the base class do not refresh the buttons here.
      return;
  }
  OnUpdateControls();
}

void LJournalWindow::ShowContextMenu() {
  LPopupMenu menu;
  menu.Create(nullptr, "");
  menu.keyMap = gJournalKeys;
  menu.keyCount = kJournalKeyCount;
  menu.AddItem(kCmdJournalAdd, "Add");
  menu.AddItem(kCmdJournalEdit, "Edit");
  menu.AddSeparator();
  menu.AddItem(kCmdJournalDelete, "Delete");
  // The states are worked out as the menu opens, by the same tests as the toolbar buttons.
  menu.EnableItem(kCmdJournalEdit, CanEdit());
  menu.EnableItem(kCmdJournalDelete, CanDelete());
  TrackPopupMenuAtCursor(this, &menu, false);
  menu.Destroy();
}

void LJournalWindow::OnAdd() {
  // A journal of deposits adds a deposit; the journal's payee or category
  // comes preset.
  LTransactionDialog dialog(pProfile, "0", 0, nKind == kJournalDeposits ? kTransactionDeposit : -1, 0, false);
  // Must come before Run, so that the dialog opens with the journal's payee or category filled in.
  PresetNewEntry(&dialog);
  if (!dialog.Run(hView)) return;
  bChanged = true;
  // The new transaction is selected by the key the dialog holds after Run. One entered outside the
  // journal's period or with another category or payee does not appear, yet bChanged is set
  // because the report may depend on it.
  FillList(ParseInt64(dialog.szTransactionKey));
}

void LJournalWindow::OnEdit() {
  // Tested again because a double-click or a key leads here without passing through the Edit
  // button.
  if (!CanEdit()) return;
  const std::vector<int64_t> keys = SelectedKeys();
  if (keys.empty()) return;
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%lld", static_cast<long long>(keys.front()));
  // A transfer's counterpart opens as its transfer line.
  if (!RunTransactionDialogForKey(pProfile, hView, key)) return;
  bChanged = true;
  FillList(keys.front());
}

void LJournalWindow::OnDelete() {
  if (!CanDelete()) return;
  const std::vector<int64_t> keys = SelectedKeys();
  // Only the category journal warns of split transactions.
  const bool askSplit = ListsSplitLines() && HasDeletableSplitTransaction(pProfile, keys);
  // Only one question is asked: the split warning takes the place of the plain one.
  if (!AskTwoButtonsFirst(hView, askSplit ? kDeleteSplitQuestion : kDeleteQuestion, "Delete Transactions", "Delete",
                          "Cancel"))
    return;
  LJournalDeletion result;
  // On failure the method returns before bChanged is set and the list is reloaded, so the rows and
  // the selection stay as they were.
  if (!DeleteJournalTransactions(pProfile, keys, &result)) {
    ShowErrorMessage("The transactions were not deleted: the data file could not be changed. Nothing was deleted.");
    return;
  }
  // Keeping reconciled transactions is not a failure: with three selected and one reconciled, the
  // notice appears, two are deleted and the list is loaded again.
  if (result.nKeptReconciled > 0) {
    LMessageBox box(hView, kNotAllDeleted, "Delete transactions");
    box.style = kAlertStyleInformational;
    box.Show();
  }
  // When every selected transaction was kept, the data is unchanged, so neither the list nor the
  // report needs rebuilding.
  if (result.nDeleted == 0) return;
  bChanged = true;
  FillList();
}

// ---- The two journals ----

LCategoryJournalWindow::LCategoryJournalWindow(LProfile* profile, time_t start, time_t end, int category, int kind)
    : LJournalWindow(profile, start, end, category, kind) {
  // The heading is fixed here, before Run, because OnInitDialog only displays szHeading.
  GetCategoryJournalHeading(profile, category, szHeading);
}

void LCategoryJournalWindow::OnHelp() { OpenWindowHelpTopic("journalcategory"); }

// For the journal of uncategorized transactions nKey is 0, and that 0 is what gets preset.
void LCategoryJournalWindow::PresetNewEntry(LTransactionDialog* dialog) const { dialog->nPresetCategory = nKey; }

const LVColDynamicGlobal* LCategoryJournalWindow::Columns() const { return kCategoryJournalColumns; }

bool LCategoryJournalWindow::LoadRows(const char* from, const char* to) {
  return model.LoadCategory(nKey, from, to, nKind);
}

LPayeeJournalWindow::LPayeeJournalWindow(LProfile* profile, time_t start, time_t end, int payee, int kind)
    : LJournalWindow(profile, start, end, payee, kind) {
  GetPayeeJournalHeading(profile, payee, szHeading);
}

void LPayeeJournalWindow::OnHelp() { OpenWindowHelpTopic("journalpayee"); }

void LPayeeJournalWindow::PresetNewEntry(LTransactionDialog* dialog) const { dialog->nPresetPayee = nKey; }

const LVColDynamicGlobal* LPayeeJournalWindow::Columns() const { return kPayeeJournalColumns; }

bool LPayeeJournalWindow::LoadRows(const char* from, const char* to) { return model.LoadPayee(nKey, from, to, nKind); }

// Recognizes a balancing entry by its note alone, as the list shows it. The comparison is exact,
// including case, so a row whose note reads differently counts as an ordinary transaction.
bool LPayeeJournalWindow::SelectionHasBalancingEntry() {
  for (LVSelectedRowsIterator rows(this, kIdJournalList); rows.IsValid(); rows.Next()) {
    char note[kShortTextSize];
    GetListItemText(kIdJournalList, rows.GetRow(), kJournalColumnThird, note);
    if (std::strcmp(note, kBalancingEntryNote) == 0) return true;
  }
  return false;
}

// The Accounts window (LAccountsList.h): the list of live accounts, its
// toolbar, keys and context menu, and adding, editing, deleting and finding
// accounts.
#include "app/shell/LAccountsList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/LAccountDialog.h"
#include "app/shell/LKeyBindingTables.h"
#include "app/shell/LShellPrompts.h"
#include "app/shell/LShellServices.h"
#include "datastore/LAppTables.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LProgressDialog.h"
#include "toolkit/frame/LPopupMenu.h"

namespace {

const LVColDynamicGlobal kAccountColumns[] = {
    {"", 0, 0, false},
    {"Account Name", 30, 0, true},
    {"Type", 15, 0, false},
    {"Account Number", 15, 0, false},
    {nullptr, 0, 0, false},
};

const LToolBar::ToolBarItem kAccountToolBar[] = {
    {.kind = 0, .command = kCmdListAdd, .iconId = 333, .name = "Add", .label = "Add",
     .toolTip = "Add a new Account"},
    {.kind = 0, .command = kCmdListDelete, .iconId = 334, .name = "Delete", .label = "Delete",
     .toolTip = "Delete this Account"},
    {.kind = 0, .command = kCmdListEdit, .iconId = 332, .name = "Edit", .label = "Edit",
     .toolTip = "Edit the Account"},
};

// The question the Delete command asks after its first sentence.
const char* DeleteQuestionSuffix(bool hasTransactions, bool inBudget) {
  if (hasTransactions && inBudget)
    return "\r\n\r\nDeleting the selected accounts will delete all associated transactions and "
           "remove these accounts from associated budgets.";
  if (hasTransactions)
    return "\r\n\r\nDeleting the selected accounts will delete all associated transactions.";
  if (inBudget)
    return "\r\n\r\nDeleting the selected accounts will remove them from associated budgets.";
  return "";
}

// The lower-cased text holds the lower-cased needle.
bool ContainsLowered(const char* text, const char* loweredNeedle) {
  if (!*text) return false;
  char lowered[kShortTextSize];
  CopyStringBounded(lowered, text, sizeof lowered);
  LowercaseUTF8(lowered);
  return std::strstr(lowered, loweredNeedle) != nullptr;
}

void ShowInfo(LNativeView owner, const char* text, const char* heading) {
  LMessageBox box(owner, text, heading);
  box.style = kAlertStyleInformational;
  box.Show();
}

}  // namespace

void MaskAccountNumber(const char* text, char out[kShortTextSize]) {
  CopyStringBounded(out, text, kShortTextSize);
  const size_t length = std::strlen(out);
  if (length <= 4) return;
  std::memset(out, '*', length - 4);
}

int CountAccountTransactions(LDataStore* store, const char* accountKey) {
  // The key is bound as the integer it stands for, never pasted into SQL.
  LSQLStatement count(store,
                      "SELECT COUNT(*) AS Cnt FROM Transactions WHERE Account = ?1 AND Deleted = 0");
  count.BindInt64(1, ParseInt64(accountKey));
  return count.Step() ? static_cast<int>(count.GetInt64(0, -1)) : -1;
}

bool IsAccountInBudget(LDataStore* store, int accountId) {
  LSQLStatement count(store, "SELECT count(*) as Count FROM BudgetAccounts WHERE AccountID = ?1");
  count.BindInt64(1, accountId);
  return count.Step() && count.GetInt64(0, 0) > 0;
}

bool AccountMatchesSearchText(LDataStore* store, const char* text, const char* accountKey) {
  LAccountsTable accounts(store);
  LTransaction account;
  if (!accounts.GetLiveRecord(account, accountKey)) return false;
  char needle[kShortTextSize];
  CopyStringBounded(needle, text, sizeof needle);
  LowercaseUTF8(needle);
  char name[kShortTextSize];
  account.GetString("AcctName", "", name);
  if (ContainsLowered(name, needle)) return true;
  // The institution and the account number are those of the stored
  // credentials: the Accounts columns only hold decoys once the credentials
  // are stored, and a decoy must never match.
  char institution[kShortTextSize], routing[kShortTextSize], number[kShortTextSize],
      userId[kShortTextSize], password[kShortTextSize];
  accounts.LoadOnlineCredentials(accountKey, institution, routing, number, userId, password, "");
  LString institutionName;
  LFinancialInstitutionsTable institutions(store);
  LTransaction row;
  if (institution[0] && institutions.GetLiveRecord(row, institution))
    row.ReadProtectedText("FIName", institutionName);
  return ContainsLowered(institutionName.c_str(), needle) || ContainsLowered(number, needle);
}

// ---- The window ----

LAccountsListWindow::LAccountsListWindow(LProfile* document) : pDocument(document) {}

// The parts go in reverse: the status bar, the toolbar, then the frame
// window (its key handler, then the dialog).
LAccountsListWindow::~LAccountsListWindow() = default;

void LAccountsListWindow::Run(LNativeView parentView) {
  LFrameWindow::Run(parentView, "AccountsList", 68, 25, 68, 15);
}

void LAccountsListWindow::OnInitDialog() {
  // 1. The status bar with the program's banner.
  LStatusBar::Create(hView);
  char banner[kShortTextSize];
  SNPrintf(banner, sizeof banner, "Pursewell Personal Finance Software v %s",
           GetMainBundle()->strVersion.c_str());
  LStatusBar::SetText(banner, 0);
  // 2. Title and toolbar name; 3. the toolbar.
  SetTitle("Accounts");
  LToolBar::SetName("AccountsList");
  PositionToolBar(this, kAccountToolBar, 3, gRecordListKeys, kRecordListKeyCount);
  EmptyHook();
  // 4. The list, sorted by header clicks.
  CreateListViewWithDefaults(kIdAccountsList);
  SetListColumns(kIdAccountsList, kAccountColumns);
  ShowListColumn(kIdAccountsList, 0, false);
  LListViewSorter::Attach(this, kIdAccountsList);
  FillList();
  // 5. Its commands.
  SetRightClickCommand(kIdAccountsList, kCmdListContextMenu);
  SetListDoubleClickCommand(kIdAccountsList, kCmdListEdit);
  SetListSelectionCommand(kIdAccountsList, kCmdListSelectionChanged);
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  OnResize(width, height);
}

void LAccountsListWindow::OnDestroy() {
  ReleaseListManager(kIdAccountsList);
  LFrameWindow::OnDestroy();
}

void LAccountsListWindow::FillList() {
  DeleteAllListRows(kIdAccountsList);
  LDataStore* store = pDocument->pStore;
  LAccountsTable accounts(store);
  LAppTable types(store, "AccountTypes");
  LTransaction account;
  LRecordCursor cursor(&accounts.table, account);
  while (account.pStore) {
    if (!account.GetBool("Deleted", true)) {
      char name[kShortTextSize], key[kShortTextSize], number[kShortTextSize],
          masked[kShortTextSize], typeName[kShortTextSize] = "", typeKey[kShortTextSize];
      account.GetString("AcctName", "", name);
      CopyStringBounded(key, account.szKey, sizeof key);
      accounts.GetOnlineAccountNumber(key, number);
      MaskAccountNumber(number, masked);
      SNPrintf(typeKey, sizeof typeKey, "%d", account.GetInt("AcctType", 0));
      LTransaction type;
      if (types.table.FindByKey(type, typeKey)) type.GetString("AccountTypeName", "", typeName);
      AddListRow(kIdAccountsList, key, name, typeName, masked, nullptr);
    }
    cursor.Next(account);
  }
  if (GetSortColumn() >= 0) Sort();
}

void LAccountsListWindow::OnUpdateControls() {
  const int selected = GetListSelectedCount(kIdAccountsList);
  LToolBar::EnableItem(kCmdListEdit, selected == 1);
  LToolBar::EnableItem(kCmdListDelete, selected >= 1);
}

void LAccountsListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdListEdit: EditAccount(); break;
    case kCmdListAdd: AddAccount(); break;
    case kCmdListFind: Find(); break;
    case kCmdListFindNext: FindNext(); break;
    case kCmdListContextMenu: ShowContextMenu(); break;
    case kCmdListDelete: DeleteAccounts(); break;
    case kCmdListSelectionChanged: break;
    default: LFrameWindow::OnCommand(command, extraDetail); return;
  }
  OnUpdateControls();
}

void LAccountsListWindow::OnHelp() { OpenWindowHelpTopic("accountdlg"); }

void LAccountsListWindow::OnResize(int width, int height) { LFrameWindow::OnResize(width, height); }

void LAccountsListWindow::OnLayout(int x, int y, int width, int height) {
  // The list fills the client area between the toolbar and the status bar.
  MoveControl(kIdAccountsList, x, y, width, height);
}

bool LAccountsListWindow::OnKeyDown(const LKey& key) {
  return TranslateAccelerator(this, key, gRecordListKeys, kRecordListKeyCount);
}

void LAccountsListWindow::GetRowKey(int row, char key[kShortTextSize]) {
  if (!GetListItemText(kIdAccountsList, row, 0, key)) key[0] = '\0';
}

void LAccountsListWindow::AddAccount() {
  LAccountDialog dialog(pDocument, "0", kAccountTypeChecking);
  if (dialog.Run(hView)) RefreshAccount(dialog.szAccountKey);
}

void LAccountsListWindow::RefreshAccount(const char* key) {
  if (!LAccountsTable(pDocument->pStore).UpdateCurrentBalance(key))
    ShowErrorMessage("The account's current balance could not be updated.");
  FillList();
}

void LAccountsListWindow::EditAccount() {
  if (GetListSelectedCount(kIdAccountsList) != 1) return;
  char key[kShortTextSize];
  GetRowKey(GetListFirstSelectedRow(kIdAccountsList), key);
  LAccountDialog dialog(pDocument, key, kAccountTypeChecking);
  if (dialog.Run(hView)) RefreshAccount(key);
}

void LAccountsListWindow::DeleteAccounts() {
  const int selected = GetListSelectedCount(kIdAccountsList);
  if (selected <= 0) return;
  LDataStore* store = pDocument->pStore;
  // One account always remains.
  int live = 0;
  {
    LAccountsTable accounts(store);
    LTransaction account;
    LRecordCursor cursor(&accounts.table, account);
    for (; account.pStore; cursor.Next(account))
      if (!account.GetBool("Deleted", true)) ++live;
  }
  if (selected >= live) {
    LMessageBox box(hView, "Pursewell requires at least one account.",
                    "Pursewell requires one active account");
    box.style = kAlertStyleCritical;
    box.Show();
    return;
  }

  bool hasTransactions = false, inBudget = false;
  int keptTransfers = 0;
  {
    LAccountsTable accounts(store);
    LVSelectedRowsIterator rows(this, kIdAccountsList);
    for (; rows.IsValid(); rows.Next()) {
      char key[kShortTextSize];
      GetRowKey(rows.GetRow(), key);
      hasTransactions = hasTransactions || CountAccountTransactions(store, key) > 0;
      inBudget = inBudget || IsAccountInBudget(store, static_cast<int>(ParseInt64(key)));
      keptTransfers += accounts.CountReconciledTransferCounterparts(key);
    }
  }
  char question[kShortTextSize];
  SNPrintf(question, sizeof question,
           "Are you sure that you would like to delete the selected accounts?%s",
           DeleteQuestionSuffix(hasTransactions, inBudget));
  LString text(question);
  // Transfers whose other side is reconciled in another account stay, so
  // that the other account's reconciled history does not change: the user
  // is told before anything is deleted.
  if (keptTransfers > 0)
    text.Append("\r\n\r\nTransfers that are reconciled in other accounts are kept in both accounts.");
  if (!AskWithStyle(hView, kAlertStyleInformational, text.c_str(), "Delete Accounts", "Delete", "Cancel"))
    return;

  std::vector<std::string> keys;
  for (LVSelectedRowsIterator rows(this, kIdAccountsList); rows.IsValid(); rows.Next()) {
    char key[kShortTextSize];
    GetRowKey(rows.GetRow(), key);
    keys.emplace_back(key);
  }
  LProgressDialog progress("Deleting Accounts");
  const bool shown = progress.Show(hView);
  // The selected accounts go together or not at all.
  const bool deleted =
      LAccountsTable(store).DeleteAccounts(keys, [&progress](double done) { progress.SetProgress(done); });
  progress.SetProgress(1);
  FillList();
  if (shown) progress.EndModal();
  if (!deleted)
    ShowErrorMessage(keys.size() == 1 ? "The account could not be deleted; it was left as it was."
                                      : "The accounts could not be deleted; all of them were left as they were.");
}

int LAccountsListWindow::SelectNextMatch(int first) {
  const int rows = GetListRowCount(kIdAccountsList);
  for (int row = std::max(first, 0); row < rows; ++row) {
    char key[kShortTextSize];
    GetRowKey(row, key);
    if (AccountMatchesSearchText(pDocument->pStore, szFindText, key)) {
      EnsureListRowVisible(kIdAccountsList, row);
      SelectListRow(kIdAccountsList, row);
      return row;
    }
  }
  return -1;
}

void LAccountsListWindow::Find() {
  auto prompt = g_shellServices.runTextPrompt;
  if (!prompt) {
    ShowInfo(hView, kCommandNotAvailable, "Find the Account");
    return;
  }
  if (!prompt(szFindText, "Find the Account", hView, "Enter the string you want to search for here.", nullptr,
              nullptr, "OK"))
    return;
  bool blank = true;
  for (const char* p = szFindText; *p; ++p) blank = blank && static_cast<unsigned char>(*p) < '!';
  if (blank) {
    ShowInfo(hView, "Please enter a valid string to search", "Find the Account");
    bFound = false;
    return;
  }
  const int row = SelectNextMatch(0);
  bFound = row >= 0;
  // The position of the match, or past the last row.
  nFindPosition = bFound ? row : GetListRowCount(kIdAccountsList);
  if (bFound) return;
  char text[kShortTextSize];
  SNPrintf(text, sizeof text,
           "The string \"%s\" cannot be found in Account Names, Account Numbers or Financial "
           "Institutions.",
           szFindText);
  ShowInfo(hView, text, "Find the Account");
}

void LAccountsListWindow::FindNext() {
  if (!bFound) return;
  const int row = SelectNextMatch(nFindPosition + 1);
  if (row >= 0) {
    nFindPosition = row;
    return;
  }
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "No more accounts matching \"%s\" could be found.", szFindText);
  ShowInfo(hView, text, "Search Complete");
  nFindPosition = -1;
}

void LAccountsListWindow::ShowContextMenu() {
  const int selected = GetListSelectedCount(kIdAccountsList);
  LPopupMenu menu;
  menu.Create(nullptr, "");
  menu.keyMap = gRecordListKeys;
  menu.keyCount = kRecordListKeyCount;
  menu.AddItem(kCmdListAdd, "Add");
  menu.AddItem(kCmdListDelete, "Delete");
  menu.AddItem(kCmdListEdit, "Edit");
  menu.AddSeparator();
  menu.AddItem(kCmdListFind, "Find");
  menu.AddItem(kCmdListFindNext, "Find Next");
  menu.EnableItem(kCmdListEdit, selected == 1);
  menu.EnableItem(kCmdListDelete, selected >= 1);
  menu.EnableItem(kCmdListFindNext, szFindText[0] != '\0');
  TrackPopupMenuAtCursor(this, &menu, false);
  menu.Destroy();
}

// The Accounts window (LAccountsList.h): its columns and texts, its rows,
// and what adding, editing, deleting and finding accounts do beyond the
// record list window's commands.
#include "app/shell/LAccountsList.h"

#include "app/shell/LAccountDialog.h"
#include "datastore/LAccountsTable.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LProgressDialog.h"

namespace {

// Drives the account list from a model that reads the store, so the window itself holds no SQL.
// FillList turns the model's rows into list rows, and RunDialog hands editing to the account
// dialog and then refreshes the balance. For a deletion, MayDelete and DeleteQuestion each ask the
// model for a fresh check, while DeleteRecords does the writing under a progress window. The three
// titled columns here must stay in the order in which FillList passes its texts.
const LVColDynamicGlobal kAccountColumns[] = {
    {"", 0, 0, false},      {"Account Name", 30, 0, true}, {"Type", 15, 0, false}, {"Account Number", 15, 0, false},
    {nullptr, 0, 0, false},
};

// The failure texts promise all or nothing, which fits DeleteRecords handing the whole selection
// to one DeleteAccounts call. The not-found text names the fields AccountMatchesSearchText looks
// at, so the two must change together.
const LRecordListInfo kAccountsInfo = {
    .title = "Accounts",
    .placementName = "AccountsList",
    .helpTopic = "accountdlg",
    .columns = kAccountColumns,
    .sortColumn = kRecordListUnsorted,
    .addTip = "Add a new Account",
    .deleteTip = "Delete this Account",
    .editTip = "Edit the Account",
    .addIcon = kIconAddAccount,
    .editIcon = kIconEditAccount,
    .deleteQuestion = "Are you sure that you would like to delete the selected accounts?",
    .deleteHeading = "Delete Accounts",
    .deleteFailed = "The accounts could not be deleted; all of them were left as they were.",
    .findTitle = "Find the Account",
    .notFoundFormat = "The string \"%s\" cannot be found in Account Names, Account Numbers or Financial Institutions.",
    .notFoundHeading = "Find the Account",
    .noMoreFormat = "No more accounts matching \"%s\" could be found.",
    .deleteFailedOne = "The account could not be deleted; it was left as it was.",
    .widthCells = 68,
};

// The sentence Delete adds to its question.
const char* DeleteQuestionSuffix(bool hasTransactions, bool inBudget) {
  // The combined case has to be tested first; after either single test it could never be reached.
  if (hasTransactions && inBudget)
    return "\r\n\r\nDeleting the selected accounts will delete all associated transactions and "
           "remove these accounts from associated budgets.";
  if (hasTransactions) return "\r\n\r\nDeleting the selected accounts will delete all associated transactions.";
  if (inBudget) return "\r\n\r\nDeleting the selected accounts will remove them from associated budgets.";
  return "";
}

}  // namespace

LAccountsListWindow::LAccountsListWindow(LProfile* document)
    : LRecordListWindow(document, kAccountsInfo), model(document->pStore) {}

// When Load fails, the model keeps its former rows, so the list is rebuilt from the last good read
// and the error is shown afterwards.
void LAccountsListWindow::FillList() {
  const bool read = model.Load();
  DeleteAllListRows(kIdRecordList);
  for (const LAccountListRow& row : model.Rows()) {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%lld", static_cast<long long>(row.nKey));
    AddListRow(kIdRecordList, key, row.strName.c_str(), row.strTypeName.c_str(), row.strMaskedNumber.c_str(), nullptr);
  }
  // A negative sort column means unsorted, and the rows then stay in the model's order.
  if (GetSortColumn() >= 0) Sort();
  if (!read) ShowErrorMessage("The accounts could not all be read.");
}

bool LAccountsListWindow::RunDialog(const char* key, char keyOut[kShortTextSize]) {
  // An empty key stands for a new account, which the dialog expects as "0".
  LAccountDialog dialog(pDocument, key[0] ? key : "0", kAccountTypeChecking);
  if (!dialog.Run(hView)) return false;
  // A new account has no key until the dialog has stored it, so the key is read back only after
  // Run succeeds.
  CopyStringBounded(keyOut, key[0] ? key : dialog.szAccountKey, kShortTextSize);
  // The account is already written at this point, so a failed balance update is reported but the
  // result is still true.
  if (!LAccountsTable(pDocument->pStore).UpdateCurrentBalance(keyOut))
    ShowErrorMessage("The account's current balance could not be updated.");
  return true;
}

bool LAccountsListWindow::MayDelete(const std::vector<std::string>& keys) {
  // With three live accounts, selecting two passes and selecting three is refused.
  if (!model.CheckDelete(keys).bLeavesNoAccount) return true;
  LMessageBox box(hView, "Pursewell requires at least one account.", "Pursewell requires one active account");
  box.style = kAlertStyleCritical;
  box.Show();
  return false;
}

std::string LAccountsListWindow::DeleteQuestion(const std::vector<std::string>& keys) {
  const LAccountsDeleteCheck check = model.CheckDelete(keys);
  std::string text = info.deleteQuestion;
  text += DeleteQuestionSuffix(check.bHasTransactions, check.bInBudget);
  // Transfers whose other side is reconciled in another account stay, so
  // that the other account's reconciled history does not change: the user
  // is told before anything is deleted.
  if (check.nKeptTransfers > 0)
    text += "\r\n\r\nTransfers that are reconciled in other accounts are kept in both accounts.";
  return text;
}

bool LAccountsListWindow::DeleteRecords(const std::vector<std::string>& keys) {
  LProgressDialog progress("Deleting Accounts");
  const bool shown = progress.Show(hView);
  // The callback holds a reference to progress, which outlives this call.
  const bool deleted =
      LAccountsTable(pDocument->pStore).DeleteAccounts(keys, [&progress](double done) { progress.SetProgress(done); });
  progress.SetProgress(1);
  // The modal state is ended only if Show began it.
  if (shown) progress.EndModal();
  return deleted;
}

bool LAccountsListWindow::FindMatches(const char* text, std::vector<int64_t>* keys) {
  return model.FindMatches(text, keys);
}

// The Payees window and the Add/Edit Payee dialog with its layout
// (LPayeesWindow.h).
#include "app/transactions/LPayeesWindow.h"

#include <iterator>

#include "app/transactions/LFormOutcome.h"
#include "app/transactions/LPayees.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LMessageBox.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// The numbers 102 and 106 must stay equal to kPayeeNameControl and kPayeeNotesControl, through
// which the dialog fills and reads these boxes.
constexpr LLayoutControl kPayeeControls[] = {
    {103, kLabel, "Name:", 18, 16, 214, 21},
    {102, kText, nullptr, 240, 14, 222, 0},
    {105, kLabel, "Notes:", 18, 46, 219, 21},
    {106, kNote, nullptr, 243, 46, 219, 68},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 124, 444, 1},
};

}  // namespace

// The count is taken from the array, so a control added above is included without another change.
const LLayoutTable kPayeeDialogTable{kPayeeControls, std::size(kPayeeControls), {140, 18, 362, 248}};

void PayeeDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kPayeeDialogTable);
}

const LRecordDialogInfo kPayeeDialogInfo{"Add/Edit Payee", 480, 177, PayeeDialogLayout, "dlgaddpayee", nullptr};

namespace {

// The list description takes this table without a count, so the row with the null title has to
// stay last.
const LVColDynamicGlobal kPayeeColumns[] = {
    {"", 0, 0, false},
    {"Payee", 45, 0, true},
    {nullptr, 0, 0, false},
};

// The initializers must follow the order of the struct's fields. Each of the two format texts
// takes one string, the text searched for. The failure message relies on DeletePayees changing all
// the payees or none.
const LRecordListInfo kPayeesInfo = {
    .title = "Payees",
    .placementName = "PayeesList",
    .helpTopic = "payeedlg",
    .columns = kPayeeColumns,
    .sortColumn = 1,
    .addTip = "Add a new Payee",
    .deleteTip = "Delete this Payee",
    .editTip = "Edit the Payee",
    .addIcon = kIconAddPayee,
    .editIcon = kIconEditPayee,
    .deleteQuestion = "Are you sure that you would like to delete the selected payee?",
    .deleteHeading = "Delete payee",
    .deleteFailed = "The selected payees could not be deleted; nothing was changed.",
    .findTitle = "Find the Payee",
    .notFoundFormat = "The string \"%s\" cannot be found in Payee Names or Payee Notes.",
    .notFoundHeading = "Find the Payee",
    .noMoreFormat = "No more payees matching \"%s\" could be found.",
};

}  // namespace

// ---- The dialog ----

LPayeeDialog::LPayeeDialog(LProfile* document, const char* key) : LRecordDialog(kPayeeDialogInfo), pDocument(document) {
  // Both forms of a new key, empty and "0", leave szPayeeKey empty, so the other methods need to
  // test only its first character.
  if (!IsNewRecordKey(key)) CopyStringBounded(szPayeeKey, key, sizeof szPayeeKey);
}

void LPayeeDialog::OnInitDialog() {
  SetTitle(szPayeeKey[0] ? "Edit Payee" : "Add Payee");
  if (!szPayeeKey[0]) return;
  char name[kShortTextSize], notes[kShortTextSize];
  LPayAccountsTable table(pDocument->pStore);
  // If the payee is no longer live, both texts come back empty and the boxes show blank.
  LoadPayee(table, szPayeeKey, name, notes);
  SetControlText(kPayeeNameControl, name);
  SetControlText(kPayeeNotesControl, notes);
}

bool LPayeeDialog::OnOK() {
  char name[kShortTextSize], notes[kShortTextSize];
  GetControlText(kPayeeNameControl, name, sizeof name);
  GetControlText(kPayeeNotesControl, notes, sizeof notes);
  LPayAccountsTable table(pDocument->pStore);
  LFormProblem problem;
  // The first try never replaces: it saves when the name is free and otherwise only reports the
  // clash.
  LFormResult result = SavePayee(table, szPayeeKey, name, notes, false, szSavedKey, &problem);
  if (result == kFormNeedsConfirm) {
    // Cancel keeps the dialog open with the typed text, and the book is unchanged because the
    // first try wrote nothing.
    if (!AskTwoButtonsFirst(hView, "The payee exists. Do you want to replace the existing payee?",
                            szPayeeKey[0] ? "Edit Payee" : "Add Payee", "Replace Payee", "Cancel"))
      return false;
    // The rules run again in full, so a name that has become free in the meantime is saved as an
    // ordinary add or edit.
    result = SavePayee(table, szPayeeKey, name, notes, true, szSavedKey, &problem);
  }
  return ShowFormOutcome(this, result, problem, "The payee could not be saved.");
}

// ---- The window ----

LPayeesWindow::LPayeesWindow(LProfile* document) : LRecordListWindow(document, kPayeesInfo) {}

void LPayeesWindow::FillList() {
  LKeyedTextRows rows;
  LPayAccountsTable table(pDocument->pStore);
  // Table order is the variant that leaves out the balancing-entry payee.
  const bool read = ListPayees(table, kRecordsInTableOrder, &rows);
  // Rows that were read are shown even after a failed read, and the message follows. The callbacks
  // refer to the local rows, so they are valid only during this call.
  FillKeyedTextRows(
      rows.Size(), [&](size_t row) { return rows.Key(row); }, [&](size_t row) { return rows.Text(row); });
  if (!read) ShowErrorMessage("The payees could not all be read.");
}

bool LPayeesWindow::RunDialog(const char* key, char keyOut[kShortTextSize]) {
  LPayeeDialog dialog(pDocument, key);
  if (!dialog.Run(hView)) return false;
  // The saved key can differ from the one passed in: giving payee 5 the name of payee 9 and
  // confirming returns "9". After a cancelled dialog keyOut is left untouched.
  CopyStringBounded(keyOut, dialog.szSavedKey, kShortTextSize);
  return true;
}

bool LPayeesWindow::DeleteRecords(const std::vector<std::string>& keys) {
  LPayAccountsTable table(pDocument->pStore);
  return DeletePayees(table, keys);
}

bool LPayeesWindow::FindMatches(const char* text, std::vector<int64_t>* keys) {
  LPayAccountsTable table(pDocument->pStore);
  return FindPayeesContaining(table, text, keys);
}

bool RunPayeesWindow(const LShellWindowArgs& args) { return RunListWindow<LPayeesWindow>(args); }

// The empty key opens the dialog for a new payee. The temporary lives until Run returns, and its
// saved key is dropped with it.
bool RunAddPayeeDialog(const LShellWindowArgs& args) { return LPayeeDialog(args.pDocument, "").Run(args.hParent); }

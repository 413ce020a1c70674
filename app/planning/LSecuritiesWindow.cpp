// The Securities window and the Add/Edit Security dialog with its layout
// (LSecuritiesWindow.h).
#include "app/planning/LSecuritiesWindow.h"

#include <iterator>
#include <string>
#include <vector>

#include "app/planning/LSecurities.h"
#include "app/transactions/LFormOutcome.h"
#include "foundation/LLocaleFormat.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// The boxes 102, 104 and 106 must keep the numbers of kSecurityNameControl, kSecuritySymbolControl
// and kSecurityPriceControl, through which the dialog reads and fills them. Rows are 32 apart
// (labels at 16, 48 and 80, boxes 2 higher), so a fourth row would mean moving the separator at
// 110.
constexpr LLayoutControl kSecurityControls[] = {
    {103, kLabel, "Name:", 18, 16, 214, 21},
    {102, kText, nullptr, 240, 14, 222, 0},
    {105, kLabel, "Symbol:", 18, 48, 214, 21},
    {104, kText, nullptr, 240, 46, 222, 0},
    {107, kLabel, "Price:", 18, 80, 214, 21},
    {106, kText, nullptr, 240, 78, 222, 0},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 110, 444, 1},
};

}  // namespace

// The count is taken from the array, so adding a control needs no second change here.
const LLayoutTable kSecurityDialogTable{kSecurityControls, std::size(kSecurityControls), {126, 18, 362, 248}};

// Gives the shared table builder the form of function that kSecurityDialogInfo stores, with this
// dialog's table filled in.
void SecurityDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kSecurityDialogTable);
}

const LRecordDialogInfo kSecurityDialogInfo{"Add/Edit Security", 480,    163, SecurityDialogLayout,
                                            "dlgaddsecurity",    nullptr};

namespace {

// Only the pointer is handed to kSecuritiesInfo, without a count, so the row with the null title
// marks the end and must stay last.
const LVColDynamicGlobal kSecurityColumns[] = {
    {"", 0, 0, false},
    {"Security", 34, 0, true},
    {nullptr, 0, 0, false},
};

// deleteQuestion is only the opening of the question, which DeleteQuestion extends when securities
// are in use. The two format texts each have one %s for the searched text, and a changed wording
// must keep it.
const LRecordListInfo kSecuritiesInfo = {
    .title = "Securities",
    .placementName = "SecuritiesList",
    .helpTopic = "securitydlg",
    .columns = kSecurityColumns,
    .sortColumn = 1,
    .addTip = "Add a new Security",
    .deleteTip = "Delete this Security",
    .editTip = "Edit the Security",
    .addIcon = kIconAddSecurity,
    .editIcon = kIconEditSecurity,
    .deleteQuestion = "Are you sure that you would like to delete the selected security?",
    .deleteHeading = "Delete security",
    .deleteFailed = "The selected securities could not be deleted; nothing was changed.",
    .findTitle = "Find the Security",
    .notFoundFormat = "The string \"%s\" cannot be found in securities.",
    .notFoundHeading = "Find the security",
    .noMoreFormat = "No more securities matching \"%s\" could be found.",
};

}  // namespace

// ---- The dialog ----

LSecurityDialog::LSecurityDialog(LProfile* document, const char* key)
    : LRecordDialog(kSecurityDialogInfo), pDocument(document) {
  // For a new record the key stays empty. That emptiness is what later selects the title, skips
  // loading and makes SaveSecurity add a security instead of updating one.
  if (!IsNewRecordKey(key)) CopyStringBounded(szSecurityKey, key, sizeof szSecurityKey);
}

void LSecurityDialog::OnInitDialog() {
  SetTitle(szSecurityKey[0] ? "Edit Security" : "Add Security");
  LSecurityForm form;
  LSecuritiesTable table(pDocument->pStore);
  // A new security has nothing to load, and the short circuit avoids the lookup. If the edited
  // security is no longer live, the boxes are left blank too.
  if (!szSecurityKey[0] || !LoadSecurityForm(*pDocument, table, szSecurityKey, &form)) return;
  SetControlText(kSecurityNameControl, form.szName);
  SetControlText(kSecuritySymbolControl, form.szSymbol);
  SetControlText(kSecurityPriceControl, form.szPriceText);
}

bool LSecurityDialog::OnOK() {
  LSecurityForm form;
  // The key comes from the dialog's own member and not from a control, so what the user types
  // cannot change which security is written.
  CopyStringBounded(form.szKey, szSecurityKey, sizeof form.szKey);
  GetControlText(kSecurityNameControl, form.szName, sizeof form.szName);
  GetControlText(kSecuritySymbolControl, form.szSymbol, sizeof form.szSymbol);
  GetControlText(kSecurityPriceControl, form.szPriceText, sizeof form.szPriceText);
  LSecuritiesTable table(pDocument->pStore);
  LFormProblem problem;
  // SaveSecurity puts the key into szSavedKey, where RunDialog picks it up after the dialog has
  // closed.
  const LFormResult result = SaveSecurity(*pDocument, table, form, szSavedKey, &problem);
  return ShowFormOutcome(this, result, problem, "The security could not be saved.");
}

// ---- The window ----

LSecuritiesWindow::LSecuritiesWindow(LProfile* document) : LRecordListWindow(document, kSecuritiesInfo) {}

void LSecuritiesWindow::FillList() {
  LKeyedTextRows rows;
  LSecuritiesTable table(pDocument->pStore);
  const bool read = ListSecurities(table, kRecordsInTableOrder, &rows);
  // The lambdas refer to the local rows, so they are valid only while this call runs.
  FillKeyedTextRows(
      rows.Size(), [&](size_t row) { return rows.Key(row); }, [&](size_t row) { return rows.Text(row); });
  // Reported after the list is filled, so the rows that could be read are on show behind the
  // message.
  if (!read) ShowErrorMessage("The securities could not all be read.");
}

bool LSecuritiesWindow::RunDialog(const char* key, char keyOut[kShortTextSize]) {
  LSecurityDialog dialog(pDocument, key);
  // When the dialog is not confirmed, keyOut is left untouched, so the caller must go by the
  // return value.
  if (!dialog.Run(hView)) return false;
  // The dialog object ends with this function, so its key has to be copied out.
  CopyStringBounded(keyOut, dialog.szSavedKey, kShortTextSize);
  return true;
}

bool LSecuritiesWindow::DeleteRecords(const std::vector<std::string>& keys) {
  LSecuritiesTable table(pDocument->pStore);
  return DeleteSecurities(table, keys);
}

std::string LSecuritiesWindow::DeleteQuestion(const std::vector<std::string>& keys) {
  // The names of the securities in use, at most this many; the rest are
  // counted.
  constexpr size_t kMostNames = 8;
  LSecuritiesTable table(pDocument->pStore);
  std::vector<LSecurityUse> used;
  std::string question = info.deleteQuestion;
  // A failed read does not block the deletion; the question is still asked, with a note that the
  // use is unknown.
  if (!SecuritiesInUse(table, keys, &used)) {
    question += "\r\n\r\nWhether investments use the selected securities could not be read.";
    return question;
  }
  if (used.empty()) return question;
  // This break and the one that starts each sentence together make a blank line after the opening
  // question.
  question += "\r\n";
  // With 11 securities in use, the first 8 are described and the line after them says that the
  // same holds for 3 more. Exactly 8 get no such line.
  for (size_t i = 0; i < used.size() && i < kMostNames; ++i) question += "\r\n" + DescribeSecurityUse(used[i]);
  if (used.size() > kMostNames)
    question += "\r\nThe same holds for " + std::to_string(used.size() - kMostNames) + " more.";
  return question;
}

bool LSecuritiesWindow::FindMatches(const char* text, std::vector<int64_t>* keys) {
  LSecuritiesTable table(pDocument->pStore);
  return FindSecuritiesContaining(table, text, keys);
}

bool RunSecuritiesWindow(const LShellWindowArgs& args) { return RunListWindow<LSecuritiesWindow>(args); }

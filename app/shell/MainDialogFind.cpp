// Find and Find Next of the main window (MainDialog.h): the rows of the
// visible list are tested from the top, each by its record's key
// (LFindMatch.h). The register's rows are tested against the account's
// matching keys, read in one pass before the walk.
#include <functional>
#include <memory>

#include "app/kit/LTextPrompt.h"
#include "app/shell/LFindMatch.h"
#include "app/shell/MainDialog.h"
#include "foundation/LFormat.h"
#include "toolkit/LMessageBox.h"

namespace {

// Whether the record of a key (decimal) matches the window's find text.
using LMatcher = std::function<bool(const char* key)>;

// The matcher of the visible list: the register's rows by the account's
// matching keys, the investment list's by reading each record; none when
// no row of the register can match.
LMatcher MatcherOf(MainDialog* window) {
  if (window->IsInvestmentAccount())
    return [window](const char* key) { return InvestmentMatchesText(&window->profile, key, window->FindText()); };
  auto matches = std::make_shared<LTransactionTextMatches>(&window->profile, window->AccountID(), window->FindText());
  if (matches->Empty()) return nullptr;
  return [matches](const char* key) { return key[0] && matches->Contains(ParseInt64(key)); };
}

// The first row from `from` on whose record matches (both lists keep the
// key in kRegisterColumnKey); -1 when none.
int FindMatchingRow(MainDialog* window, int list, int from, const LMatcher& matches) {
  if (!matches) return -1;
  const int rows = window->GetListRowCount(list);
  for (int row = from < 0 ? 0 : from; row < rows; ++row) {
    char key[kShortTextSize];
    if (window->GetListItemText(list, row, kRegisterColumnKey, key) && matches(key)) return row;
  }
  return -1;
}

void SelectFoundRow(MainDialog* window, int list, int row) {
  window->EnsureListRowVisible(list, row);
  window->SelectListRow(list, row);
}

}  // namespace

void MainDialog::OnFind() {
  if (GetListRowCount(nListID) < 1) return;
  if (bInvestmentAccount)
    FindInvestment();
  else
    FindTransaction();
}

void MainDialog::RunFind(int list, const char* title, const char* failure, const char* account) {
  if (!RunTextPromptDialog(szFindText, title, hView, "Enter the string you want to search for here.", nullptr, nullptr,
                           "OK"))
    return;
  TrimBlanks(szFindText);
  const int row = szFindText[0] ? FindMatchingRow(this, list, 0, MatcherOf(this)) : -1;
  if (row >= 0) {
    nFindRow = row;
    SelectFoundRow(this, list, row);
    bFindNext = true;
    return;
  }
  bFindNext = false;
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, failure, szFindText);
  LString message(text);
  if (account) {
    SNPrintf(text, sizeof text, " The account searched was \"%s\".", account);
    message.Append(text);
  }
  ShowMessageOk(hView, message.c_str(), title);
}

void MainDialog::FindTransaction() {
  if (GetPullDownSelection(kIdAccountSelector) < 0) return;
  char account[kShortTextSize] = "";
  GetPullDownSelectedText(kIdAccountSelector, account);
  RunFind(kIdRegister, "Find a transaction", "No transactions matching \"%s\" were found.", account);
}

void MainDialog::FindInvestment() {
  RunFind(nListID, "Find an investment", "No investment matching \"%s\" were found.");
}

void MainDialog::OnFindNext() {
  if (!bFindNext) return;
  ++nFindRow;
  const int list = bInvestmentAccount ? nListID : kIdRegister;
  const int row = FindMatchingRow(this, list, nFindRow, MatcherOf(this));
  if (row >= 0) {
    nFindRow = row;
    SelectFoundRow(this, list, row);
    return;
  }
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "No more transactions matching \"%s\" could be found.", szFindText);
  ShowMessageOk(hView, text, "Search Complete");
  nFindRow = -1;
}

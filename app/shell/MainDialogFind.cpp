// Find and Find Next of the main window (MainDialog.h): the rows of the
// visible list are tested from the top against their records in the data
// file, so a text is found also where a column shows it cut or not at all
// (the whole note, the number, the amount with or without the currency).
#include <string>

#include "app/shell/LShellServices.h"
#include "app/shell/MainDialog.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr int kColKey = 0;

std::string Lower(std::string text) {
  MakeLowerInPlace(text.data());
  return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using LMatcher = bool (*)(LProfile* profile, const char* key, const char* text);

// The first row from `from` on whose record matches; -1 when none.
int FindMatchingRow(MainDialog* window, int list, int from, LMatcher matches) {
  const int rows = window->GetListRowCount(list);
  for (int row = from < 0 ? 0 : from; row < rows; ++row) {
    char key[kShortTextSize];
    if (window->GetListItemText(list, row, kColKey, key) && matches(&window->profile, key, window->szFindText))
      return row;
  }
  return -1;
}

void SelectFoundRow(MainDialog* window, int list, int row) {
  window->EnsureListRowVisible(list, row);
  window->SelectListRow(list, row);
}

// The prompt and the first search of Find over the list.
void RunFind(MainDialog* window, int list, const char* title, const char* failure, LMatcher matches) {
  if (!g_shellServices.runTextPrompt) {
    ShowMessageOk(window->hView, kCommandNotAvailable, title);
    return;
  }
  if (!g_shellServices.runTextPrompt(window->szFindText, title, window->hView,
                                     "Enter the string you want to search for here.", nullptr, nullptr, "OK"))
    return;
  TrimBlanks(window->szFindText);
  const int row = window->szFindText[0] ? FindMatchingRow(window, list, 0, matches) : -1;
  if (row >= 0) {
    window->nFindRow = row;
    SelectFoundRow(window, list, row);
    window->bFindNext = true;
    return;
  }
  window->bFindNext = false;
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, failure, window->szFindText);
  ShowMessageOk(window->hView, text, title);
}

}  // namespace

bool TransactionMatchesText(LProfile* profile, const char* key, const char* text) {
  LTransactionsTable transactions(profile->pStore);
  LTransaction record;
  if (!transactions.GetLiveRecord(record, key)) return false;
  const std::string search = Lower(text);
  char field[kShortTextSize];
  record.GetString("TransactionNumber", "", field);
  if (Contains(Lower(field), search)) return true;
  transactions.GetPayeeText(key, field);
  if (Contains(Lower(field), search)) return true;
  LString note;
  record.GetLongString("Note", "", note);
  if (Contains(Lower(note.c_str()), search)) return true;
  int64_t amount = record.GetInt64("Amount", 0);
  if (amount < 0) amount = NegateAmount(amount);
  FormatMoneyNoSymbol(*profile, amount, field, "", false);
  if (Contains(field, text)) return true;
  FormatMoney(*profile, amount, field, "", false);
  return Contains(field, text);
}

bool InvestmentMatchesText(LProfile* profile, const char* key, const char* text) {
  LInvestmentsTable investments(profile->pStore);
  LTransaction record;
  if (!investments.GetLiveRecord(record, key)) return false;
  const std::string search = Lower(text);
  char field[kShortTextSize] = "", securityKey[kShortTextSize];
  record.GetString("Security", "", securityKey);
  LSecuritiesTable securities(profile->pStore);
  LTransaction security;
  if (securityKey[0] && securities.GetLiveRecord(security, securityKey)) {
    security.GetString("SecurityName", "", field);
    if (Contains(Lower(field), search)) return true;
  }
  FormatMoney(*profile, record.GetInt64("TotalCost", 0), field, "", false);
  return Contains(Lower(field), search);
}

void MainDialog::OnFind() {
  if (GetListRowCount(nListID) < 1) return;
  if (bInvestmentAccount)
    FindInvestment();
  else
    FindTransaction();
}

void MainDialog::FindTransaction() {
  if (GetPullDownSelection(kIdAccountSelector) < 0) return;
  RunFind(this, kIdRegister, "Find a transaction", "No transactions matching \"%s\" were found.",
          TransactionMatchesText);
}

void MainDialog::FindInvestment() {
  RunFind(this, nListID, "Find an investment", "No investment matching \"%s\" were found.", InvestmentMatchesText);
}

void MainDialog::OnFindNext() {
  if (!bFindNext) return;
  ++nFindRow;
  const int list = bInvestmentAccount ? nListID : kIdRegister;
  const int row = FindMatchingRow(this, list, nFindRow, bInvestmentAccount ? InvestmentMatchesText : TransactionMatchesText);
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

// The "Import Transactions" window and its two pages (LImportDialog.h).
#include "app/import/LImportDialog.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "app/import/LImportProgress.h"
#include "app/import/LOFXStatement.h"
#include "app/kit/LAmountColumnTitles.h"
#include "app/kit/LDialogLayout.h"
#include "app/transactions/LCategories.h"
#include "app/transactions/LSplitLines.h"
#include "datastore/LAccountsTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LProgressDialog.h"
#include "toolkit/views/LPaintContext.h"

namespace {

const LVColDynamicGlobal kStatementColumns[] = {
    {"", 2, 0, false},         {"Date", 12, 0, false},    {"Payee", 28, 0, true}, {"Category", 28, 0, false},
    {"Payment", 14, 1, false}, {"Deposit", 14, 1, false}, {"", 0, 0, false},      {nullptr, 0, 0, false},
};
// The payee is typed, the category chosen.
const LVExtCol kStatementCellKinds[] = {
    {kImportColumnPayee, kListCellEditableText}, {kImportColumnCategory, kListCellPullDown}, {-1, 0}};

const LVColDynamicGlobal kExistingColumns[] = {
    {"", 1, 0, false},         {"Date", 12, 0, false},    {"Payee", 32, 0, false}, {"Description", 28, 0, true},
    {"Payment", 14, 1, false}, {"Deposit", 14, 1, false}, {nullptr, 0, 0, false},
};
const LVExtCol kExistingCellKinds[] = {
    {kExistingColumnPayment, kListCellEditableText}, {kExistingColumnDeposit, kListCellEditableText}, {-1, 0}};

// Both lists lie on a sage green.
constexpr LRGBColor kImportListColor{0xac00, 0xc300, 0x9700};

constexpr char kNoTransactionsMessage[] =
    "There may be no transactions since your last import or your account information may not be set up "
    "correctly.  Check the help section for tips for retrieving transactions from your financial institution.";
constexpr char kHelpTopic[] = "transactionimport";
constexpr char kIntroText[] =
    "All selected transactions will be imported as new transactions.\nNew transactions for import:";
// What the amount cells of a row whose amount cannot be read show.
constexpr char kUnreadableAmount[] = "?";
// Rows named at most in the message about rows that cannot be read.
constexpr int kUnreadableRowsNamed = 8;

// A step of the review's reading or of its import, said as it begins with a
// full bar and painted at once, before the step's work; then the waiting
// events are handled (so that Cancel is seen after it), which may do work
// of the step that was queued for them (a long list's measuring).
void ShowStep(LProgressDialog& progress, const char* step) {
  progress.SetStatusText(step, 0);
  progress.SetProgress(1.0);
  progress.PaintNow();
  progress.IsStopRequested();
}

int Pixels(double value) { return static_cast<int>(value + 0.5); }

// Titles a list's amount columns as the register titles them for the
// review's account.
void TitleAmountColumns(LWindow* page, const LImportDialog* dialog, int list, int outColumn, int inColumn) {
  LAccountsTable accounts(dialog->pDocument->pStore);
  SetAmountColumnTitles(page, list, outColumn, inColumn, accounts.IsAssetAccount(dialog->review.szAccountKey));
}

// The magnitude as the Payment or Deposit cell shows it.
void AmountCells(const LRegionalOptions& options, int64_t amount, bool zeroIsPayment, char payment[kShortTextSize],
                 char deposit[kShortTextSize]) {
  payment[0] = deposit[0] = '\0';
  const bool isPayment = amount < 0 || (zeroIsPayment && amount == 0);
  FormatMoney(options, amount < 0 ? -amount : amount, isPayment ? payment : deposit, "", false);
}

}  // namespace

// ---- The statement page ----

LImportListPage::LImportListPage(LImportDialog* dialog)
    : LEmbeddedWindow(false, false, false), LAmountListViewSorter(0, dialog->pDocument), pDialog(dialog) {
  AddAmountColumn(kImportColumnPayment);
  AddAmountColumn(kImportColumnDeposit);
  AddDateColumn(kImportColumnDate);
}

void LImportListPage::OnInitDialog() {
  CreateListViewWithDefaults(kIdImportStatementList);
  SetListColumnsEx(kIdImportStatementList, kStatementColumns, this, kStatementCellKinds);
  TitleAmountColumns(this, pDialog, kIdImportStatementList, kImportColumnPayment, kImportColumnDeposit);
  AddListCheckBoxColumn(kIdImportStatementList);
  SetListBackgroundColor(kIdImportStatementList, kImportListColor);
  ShowListColumn(kIdImportStatementList, kImportColumnRow, false);
  SetListCellSource(kIdImportStatementList, this);
  SetListCheckCommand(kIdImportStatementList, kCmdImportRowChecked);
  SetListClickCommand(kIdImportStatementList, kCmdImportRowClicked);
  LListViewSorter::Attach(this, kIdImportStatementList);
}

void LImportListPage::OnDestroy() {
  ReleaseListManager(kIdImportStatementList);
  LEmbeddedWindow::OnDestroy();
}

void LImportListPage::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdImportRowChecked:
      SendInterWinMessage(pDialog->hView, kMsgImportRowsChecked, 0, 0);
      return;
    case kCmdImportRowClicked:
      return;
    default:
      LEmbeddedWindow::OnCommand(command, extraDetail);
  }
}

// Help asked for in either page is the window's.
void LImportListPage::OnHelp() { pDialog->OnHelp(); }

int LImportListPage::FillFromStatement() {
  DeleteAllListRows(kIdImportStatementList);
  const std::vector<LImportRow>& rows = pDialog->review.arrRows;
  // The list's rows are the review's, in its order; their texts come from
  // the review as the list asks for them (ListCellText).
  const int added = std::max(AddListRows(kIdImportStatementList, static_cast<int>(rows.size())), 0);
  ++pDialog->nSettingMarks;
  for (size_t i = 0; i < std::min(rows.size(), static_cast<size_t>(added)); ++i)
    if (rows[i].bChecked) SetListRowChecked(kIdImportStatementList, static_cast<int>(i), true);
  --pDialog->nSettingMarks;
  // The review's rows are in date order already: the sort by Date finds
  // them in place.
  SortByColumnAscending(kImportColumnDate, true);
  return static_cast<int>(rows.size());
}

int LImportListPage::ReviewRow(int listRow) {
  const int row = GetListRowAddedPlace(kIdImportStatementList, listRow);
  return row >= 0 && static_cast<size_t>(row) < pDialog->review.arrRows.size() ? row : -1;
}

int LImportListPage::ListRow(size_t reviewRow) {
  return reviewRow < pDialog->review.arrRows.size()
             ? GetListRowOfAddedPlace(kIdImportStatementList, static_cast<int>(reviewRow))
             : -1;
}

void LImportListPage::ShowTexts(size_t reviewRow) {
  const int row = ListRow(reviewRow);
  if (row >= 0) RefreshListRow(kIdImportStatementList, row);
}

const char* LImportListPage::ListCellText(uint32_t addedRow, int column, size_t* length) {
  const std::vector<LImportRow>& rows = pDialog->review.arrRows;
  const char* text = "";
  if (addedRow < rows.size()) {
    const LImportRow& r = rows[addedRow];
    switch (column) {
      case kImportColumnDate:
        FormatLocaleDate(r.szDate, szCell);
        text = szCell;
        break;
      case kImportColumnPayee:
        text = r.strPayee.c_str();
        break;
      case kImportColumnCategory:
        text = r.strCategory.c_str();
        break;
      case kImportColumnPayment:
      case kImportColumnDeposit: {
        char payment[kShortTextSize], deposit[kShortTextSize];
        AmountCells(*pDialog->pDocument, r.nAmount, false, payment, deposit);
        if (IsAmountError(r.strError.c_str())) {
          CopyStringBounded(payment, kUnreadableAmount, sizeof payment);
          deposit[0] = '\0';
        }
        CopyStringBounded(szCell, column == kImportColumnPayment ? payment : deposit, sizeof szCell);
        text = szCell;
        break;
      }
      case kImportColumnRow:
        SNPrintf(szCell, sizeof szCell, "%u", addedRow);
        text = szCell;
        break;
      default:
        break;
    }
  }
  *length = std::strlen(text);
  return text;
}

void LImportListPage::FillCategoryDropDown() {
  for (const std::string& name : ListSplitCategoryNames(pDialog->pDocument->pStore)) AddItem(name.c_str());
}

void LImportListPage::OnDropDownOpen(int listId, int dataColumn, int row) {
  (void)row;
  if (listId == kIdImportStatementList && dataColumn == kImportColumnCategory) FillCategoryDropDown();
}

void LImportListPage::OnDropDownSelect(int listId, int row, int dataColumn, int itemIndex, const char* itemTitle) {
  if (listId != kIdImportStatementList || dataColumn != kImportColumnCategory || itemIndex < 0 || !itemTitle) return;
  const int index = ReviewRow(row);
  if (index < 0) return;
  LImportRow& r = pDialog->review.arrRows[static_cast<size_t>(index)];
  r.strCategory = itemTitle;
  RefreshListRow(kIdImportStatementList, row);
}

bool LImportListPage::OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) {
  (void)editor;
  if (listId != kIdImportStatementList || dataColumn != kImportColumnPayee) return true;
  const int index = ReviewRow(row);
  if (index < 0) return false;
  LImportRow& r = pDialog->review.arrRows[static_cast<size_t>(index)];
  r.strPayee = text;
  RefreshListRow(kIdImportStatementList, row);
  return true;
}

// ---- The existing transactions' page ----

LExistingTransactionsPage::LExistingTransactionsPage(LImportDialog* dialog)
    : LEmbeddedWindow(false, false, false), LAmountListViewSorter(0, dialog->pDocument), pDialog(dialog) {
  AddAmountColumn(kExistingColumnPayment);
  AddAmountColumn(kExistingColumnDeposit);
  AddDateColumn(kExistingColumnDate);
}

void LExistingTransactionsPage::OnInitDialog() {
  CreateListViewWithDefaults(kIdImportExistingList);
  SetListColumnsEx(kIdImportExistingList, kExistingColumns, this, kExistingCellKinds);
  TitleAmountColumns(this, pDialog, kIdImportExistingList, kExistingColumnPayment, kExistingColumnDeposit);
  ShowListColumn(kIdImportExistingList, kExistingColumnKey, false);
  SetListBackgroundColor(kIdImportExistingList, kImportListColor);
  LListViewSorter::Attach(this, kIdImportExistingList);
}

void LExistingTransactionsPage::OnDestroy() {
  ReleaseListManager(kIdImportExistingList);
  LEmbeddedWindow::OnDestroy();
}

void LExistingTransactionsPage::OnHelp() { pDialog->OnHelp(); }

void LExistingTransactionsPage::Fill() {
  DeleteAllListRows(kIdImportExistingList);
  char key[32], date[kShortTextSize], payment[kShortTextSize], deposit[kShortTextSize];
  for (const LExistingTransaction& t : pDialog->review.arrExisting) {
    SNPrintf(key, sizeof key, "%lld", static_cast<long long>(t.nKey));
    FormatLocaleDate(t.szDate, date);
    AmountCells(*pDialog->pDocument, t.nAmount, true, payment, deposit);
    AddListRow(kIdImportExistingList, key, date, t.strPayee.c_str(), t.strDescription.c_str(), payment, deposit,
               nullptr);
  }
}

bool LExistingTransactionsPage::OnCellEditEnd(int listId, int row, int dataColumn, const char* text,
                                              LNativeView editor) {
  (void)editor;
  if (listId != kIdImportExistingList) return true;
  if (dataColumn != kExistingColumnPayment && dataColumn != kExistingColumnDeposit) return true;
  char key[kShortTextSize];
  GetListItemText(kIdImportExistingList, row, kExistingColumnKey, key);
  const int64_t magnitude = ParseMoney(*pDialog->pDocument, text);
  char shown[kShortTextSize] = "";
  if (text[0]) FormatMoney(*pDialog->pDocument, magnitude < 0 ? -magnitude : magnitude, shown, "", false);
  SetListItemText(kIdImportExistingList, row, dataColumn, shown);
  // The matching compares what the list shows now: a Payment cell is money
  // out, a Deposit cell money in; the other cell of the row still counts
  // when this one is emptied.
  char payment[kShortTextSize], deposit[kShortTextSize];
  GetListItemText(kIdImportExistingList, row, kExistingColumnPayment, payment);
  GetListItemText(kIdImportExistingList, row, kExistingColumnDeposit, deposit);
  const int64_t out = ParseMoney(*pDialog->pDocument, payment), in = ParseMoney(*pDialog->pDocument, deposit);
  pDialog->review.mapShownAmounts[ParseInt64(key)] = payment[0] ? -(out < 0 ? -out : out) : (in < 0 ? -in : in);
  SendInterWinMessage(pDialog->hView, kMsgImportAmountEdited, 0, 0);
  return true;
}

// ---- The window ----

LImportDialog::LImportDialog(LProfile* document, const char* statement, const char* accountKey, const char* startDate,
                             const char* endDate)
    : pDocument(document),
      review(document, accountKey, startDate, endDate),
      statementPage(this),
      existingPage(this),
      messages(this) {
  strStatement.Assign(statement ? statement : "");
}

LImportDialog::LImportDialog(LProfile* document, LString&& statement, const char* accountKey, const char* startDate,
                             const char* endDate)
    : pDocument(document),
      review(document, accountKey, startDate, endDate),
      strStatement(std::move(statement)),
      statementPage(this),
      existingPage(this),
      messages(this) {}

bool LImportDialog::Run(LNativeView parentView) {
  if (!ReadStatement(parentView)) return false;
  LResizableDialog::Run(parentView, "ImportDialog", 130, 42, 120, 37);
  return bImported;
}

bool LImportDialog::ReadStatement(LNativeView parentView) {
  if (bStatementRead) return true;
  bStatementRead = true;
  if (strStatement.nLength < kReadProgressBytes) {
    review.FillFromStatementText(strStatement);
    return true;
  }
  LProgressDialogWithParent& progress = readingProgress.emplace(kReadingStatementTitle, nullptr);
  progress.Show(parentView);
  // The window says each step of the review's building as it begins, and
  // its Cancel ends the review at the next count or after the step. The
  // transactions read are counted, then the rows of each counted step after
  // the step's words, its first count shown at once.
  const char* told = nullptr;  // the step said last; none while the text is read
  LReviewProgress count(progress, [&told](size_t done, size_t total) {
    return told ? StringPrintf("%s: %zu of %zu", told, done, total)
                : StringPrintf("%zu of %zu transactions read", done, total);
  });
  review.fnProgress = [&count](size_t done, size_t total) { return count(done, total); };
  review.fnStep = [&progress, &told, &count](const char* step) {
    told = step;
    ShowStep(progress, step);
    count.NewStep();
  };
  // A long statement's text goes as its rows are read; the rows are
  // matched with the account's transactions under the same window, and the
  // window's lists are filled with the matched rows.
  review.FillFromStatementText(strStatement);
  if (!review.bStopped && !progress.stop) {
    review.FillExisting();
    review.TellStep(kReviewStepMatching);
    if (!progress.stop) {
      review.MatchExisting();
      bMatchedOnRead = !review.bStopped;
    }
  }
  review.fnProgress = nullptr;
  review.fnStep = nullptr;
  const bool stopped = review.bStopped || progress.stop;
  if (stopped) readingProgress.reset();
  return !stopped;
}

void LImportDialog::OnInitDialog() {
  SetTitle("Import Transactions");
  LStaticStyle left, right;
  right.nAlignment = 2;
  AddStaticText(kIdImportIntroText, kIntroText, &left, 0, 0, 10, 10);
  AddSeparator(kIdImportSeparator, 0, 0, 10);
  AddStaticText(kIdImportExistingText, "Existing uncleared transactions:", &left, 0, 0, 10, 10);
  AddStaticText(kIdImportBalanceLabel, "Balance after import:", &right, 0, 0, 10, 10);
  AddStaticText(kIdImportBalance, "", &right, 0, 0, 10, 10);
  AddHelpButton(0, 0);
  AddOkButtonWithText(0, 0, 100, "Import");
  AddCancelButton(0, 0, 100);

  statementPage.CreateAndInit(this);
  ReadStatement(nullptr);
  // A long statement's reading window says the steps of the window's
  // building, each painted as it begins; its Cancel, seen after a step,
  // ends the window before it shows.
  auto step = [this](const char* words) {
    if (!readingProgress) return true;
    if (!readingProgress->stop) ShowStep(*readingProgress, words);
    return !readingProgress->stop;
  };
  if (!step(kReviewStepFilling)) return StopBuilding();
  const int rows = statementPage.FillFromStatement();

  existingPage.CreateAndInit(this);
  if (!bMatchedOnRead) review.FillExisting();
  existingPage.Fill();

  int width = 0, height = 0;
  GetClientSize(&width, &height);
  OnResize(width, height);
  nStatementRows = rows;
  // One handler takes both messages.
  messages.Register(this, kMsgImportRowsChecked);
  messages.Register(this, kMsgImportAmountEdited);
  MatchExisting();
  if (!readingProgress) return;
  // The long list is shown and measured now, its rows counted as they are
  // measured, rather than as the window opens with nothing changing on the
  // screen meanwhile. The step is said without handling events, which
  // would measure the list at once, uncounted.
  readingProgress->SetStatusText(kReviewStepSettling, 0);
  readingProgress->PaintNow();
  const std::string count = std::string(kReviewStepSettling) + ": %zu of %zu";
  statementPage.SettleListNow(kIdImportStatementList, LReviewProgress(*readingProgress, count.c_str()));
  if (readingProgress->IsStopRequested()) return StopBuilding();
  readingProgress.reset();
}

void LImportDialog::StopBuilding() {
  readingProgress.reset();
  EndDialog(kCmdCancel);
}

void LImportDialog::OnWindowReady() {
  // The window stands where it is placed before anything is told over it:
  // a message shown before the placement would leave the window to move
  // once the message closes.
  const int rows = nStatementRows;
  if (review.szRefusal[0]) {
    LMessageBox box(hView, review.szRefusal, "Import Transactions");
    box.style = kAlertStyleCritical;
    box.Show();
  } else if (rows == 0) {
    LMessageBox box(hView, kNoTransactionsMessage, "Retrieve transactions");
    CopyStringBounded(box.button2, "Help", sizeof box.button2);
    if (box.Show() == 2) OpenWindowHelpTopic("retrievefromfi");
  } else {
    TellUnreadableRows();
  }
}

void LImportMessageHandler::OnMessage(int message, long data1, long data2) {
  (void)data1;
  (void)data2;
  pDialog->OnMessage(message);
}

void LImportDialog::OnMessage(int message) {
  if (message == kMsgImportRowsChecked)
    OnRowsChecked();
  else if (message == kMsgImportAmountEdited)
    MatchExisting();
}

void LImportDialog::OnDestroy() {
  statementPage.Destroy();
  existingPage.Destroy();
  LResizableDialog::OnDestroy();
}

void LImportDialog::OnHelp() { OpenWindowHelpTopic(kHelpTopic); }

void LImportDialog::OnCommand(int command, int extraDetail) {
  // The lists' commands are the pages'; they reach the window as messages.
  if (command == kCmdImportRowChecked || command == kCmdImportRowClicked) return;
  LResizableDialog::OnCommand(command, extraDetail);
}

void LImportDialog::OnLayout(int x, int y, int width, int height) {
  PlaceStandardButtons(x, y, width, height);
  int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
  GetControlRect(kCmdOK, &buttonX, &buttonY, &buttonWidth, &buttonHeight);
  const int margin = Pixels(2 * fCharWidthPixels);
  const int top = Pixels(0.94 * fCharHeightPixels);
  const int control = Pixels(1.23 * fCharHeightPixels);
  const int spacing = Pixels(0.59 * fCharHeightPixels);
  const int lowerHeight = Pixels(10 * fCharHeightPixels);
  const int line = std::max(1, Pixels(2 * GetBackingScaleFactor()));
  const int inner = std::max(0, width - 2 * margin);

  MoveControl(kIdImportIntroText, x + margin, y + top, inner, 2 * control);
  // From the bottom up: the lower page, the label row, the separator.
  const int lowerY = buttonY - spacing - lowerHeight;
  const int rowY = lowerY - control;
  const int separatorY = rowY - spacing - line;
  const int upperY = y + top + 2 * control;
  const int upperHeight = std::max(0, separatorY - spacing - upperY);
  SetControlFrame(statementPage.hView, x + margin, upperY, inner, upperHeight);
  statementPage.MoveControl(kIdImportStatementList, 0, 0, inner, upperHeight);
  MoveControl(kIdImportSeparator, x + margin, separatorY, inner, line);

  const int valueWidth =
      std::max(Pixels(15 * 1.25 * fCharWidthPixels), MeasureTextWidth(kIdImportBalance, "-0,000,000,000.00") + margin);
  const int labelWidth = MeasureTextWidth(kIdImportBalanceLabel, "Balance after import:") + margin;
  const int valueX = x + margin + inner - valueWidth;
  MoveControl(kIdImportBalance, valueX, rowY, valueWidth, control);
  MoveControl(kIdImportBalanceLabel, valueX - labelWidth, rowY, labelWidth, control);
  MoveControl(kIdImportExistingText, x + margin, rowY,
              std::max(0, MeasureTextWidth(kIdImportExistingText, "Existing uncleared transactions:") + margin),
              control);
  SetControlFrame(existingPage.hView, x + margin, lowerY, inner, lowerHeight);
  existingPage.MoveControl(kIdImportExistingList, 0, 0, inner, lowerHeight);
  existingPage.AdjustListColumns(kIdImportExistingList, kExistingColumns);
  statementPage.AdjustListColumns(kIdImportStatementList, kStatementColumns);
}

void LImportDialog::UpdateControls() {
  bool any = false;
  for (const LImportRow& r : review.arrRows)
    if (r.bChecked) {
      any = true;
      break;
    }
  EnableControl(kCmdOK, any);
}

void LImportDialog::UpdateBalanceAfterImport() {
  char text[kShortTextSize];
  FormatMoney(*pDocument, review.GetBalanceAfterImport(), text, "", false);
  SetStaticText(kIdImportBalance, text);
}

void LImportDialog::OnRowsChecked() {
  if (nSettingMarks) return;
  // The command names no row: every mark that differs from the review's
  // goes to it.
  const int rows = statementPage.GetListRowCount(kIdImportStatementList);
  for (int row = 0; row < rows; ++row) {
    const int index = statementPage.ReviewRow(row);
    if (index < 0) continue;
    LImportRow& r = review.arrRows[static_cast<size_t>(index)];
    const bool checked = statementPage.IsListRowChecked(kIdImportStatementList, row);
    if (r.bChecked == checked) continue;
    r.bChecked = checked;
    if (r.nMatchedKey == 0) continue;
    // A paired row checked again is a new transaction with the statement's
    // own texts; unchecked again it stands for the paired transaction.
    if (checked) {
      review.ShowOwnTexts(static_cast<size_t>(index));
    } else {
      MatchExisting();
      return;
    }
    statementPage.ShowTexts(static_cast<size_t>(index));
  }
  UpdateControls();
  UpdateBalanceAfterImport();
}

void LImportDialog::TellUnreadableRows() {
  LString rows;
  int unreadable = 0;
  char named[kShortTextSize];
  for (const LImportRow& r : review.arrRows) {
    if (r.strError.IsEmpty()) continue;
    if (++unreadable > kUnreadableRowsNamed) continue;
    LStatementImport::DescribeRow(r, named);
    AppendFormat(rows, "\n%s: %s.", named, r.strError.c_str());
  }
  LString message;
  if (unreadable == 1) {
    message.Assign("One row of this statement cannot be read; it is left unchecked and is not imported:");
  } else if (unreadable > 1) {
    message = StringPrintf("%d rows of this statement cannot be read; they are left unchecked and are not imported:",
                           unreadable);
  }
  message.Append(rows.c_str());
  if (unreadable > kUnreadableRowsNamed) AppendFormat(message, "\n... and %d more.", unreadable - kUnreadableRowsNamed);
  // Payees cut to fit are told in the same message.
  const LString shortened = review.DescribeShortenedPayees();
  if (!shortened.IsEmpty()) {
    if (!message.IsEmpty()) message.Append("\n\n");
    message.Append(shortened.c_str());
  }
  if (message.IsEmpty()) return;
  LMessageBox box(hView, message.c_str(), "Import Transactions");
  box.style = kAlertStyleWarning;
  box.Show();
}

void LImportDialog::ShowPairedRows() {
  size_t paired = 0;
  for (const LImportRow& r : review.arrRows) paired += r.nMatchedKey != 0;
  if (paired == 0) {
    SetStaticText(kIdImportIntroText, kIntroText);
  } else if (paired == review.arrRows.size()) {
    SetStaticText(kIdImportIntroText,
                  paired == 1 ? "The transaction of this statement is already in the account (its row is "
                                "unchecked): there is nothing new to import.\nTransactions of the statement:"
                              : "All the transactions of this statement are already in the account (their rows "
                                "are unchecked): there is nothing new to import.\nTransactions of the statement:");
  } else {
    SetStaticText(kIdImportIntroText,
                  StringPrintf("All selected transactions will be imported as new transactions.\nNew "
                               "transactions for import (%zu unchecked %s already in the account):",
                               paired, paired == 1 ? "row is" : "rows are")
                      .c_str());
  }
}

void LImportDialog::MatchExisting() {
  // The review gives the rows paired before their own texts back and
  // checks them again, then pairs anew.
  std::vector<bool> pairedBefore(review.arrRows.size());
  for (size_t i = 0; i < review.arrRows.size(); ++i) pairedBefore[i] = review.arrRows[i].nMatchedKey != 0;
  // The rows matched as the statement was read are shown as they are.
  if (!bMatchedOnRead) review.MatchExisting();
  bMatchedOnRead = false;
  // Only the rows that are paired now or were paired before are shown anew
  // (their marks and texts); the others have not changed.
  ++nSettingMarks;
  for (size_t i = 0; i < review.arrRows.size(); ++i) {
    const LImportRow& r = review.arrRows[i];
    if (r.nMatchedKey == 0 && !pairedBefore[i]) continue;
    const int row = statementPage.ListRow(i);
    if (row < 0) continue;
    if (statementPage.IsListRowChecked(kIdImportStatementList, row) != r.bChecked)
      statementPage.SetListRowChecked(kIdImportStatementList, row, r.bChecked);
    statementPage.ShowTexts(i);
  }
  --nSettingMarks;
  ShowPairedRows();
  UpdateControls();
  UpdateBalanceAfterImport();
}

bool LImportDialog::ImportCheckedRows() {
  LProgressDialogWithParent progress("Importing Transactions", this);
  progress.Show();
  // Cancel rolls the one write back: nothing is written.
  review.fnProgress = LReviewProgress(progress, "%zu of %zu transactions");
  // After the last row the window says each step as it begins, with a full
  // bar, and paints it before the step's work; while a step's SQL runs, and
  // while the data file is saved, it tells the seconds the step has taken.
  // These steps cannot be stopped: Cancel is no longer offered.
  std::optional<LImportStepSeconds> seconds;
  review.fnStep = [&](const char* step) {
    if (!seconds) {
      seconds.emplace(progress, pDocument->pStore);
      progress.EnableControl(kCmdCancel, false);
    }
    seconds->BeginStep();
    ShowStep(progress, step);
  };
  review.fnWhileSaving = [&] {
    if (seconds) seconds->IsStopRequested();
  };
  char error[kShortTextSize];
  const bool written = ImportStatementReview(review, error);
  review.fnProgress = nullptr;
  review.fnStep = nullptr;
  review.fnWhileSaving = nullptr;
  seconds.reset();
  progress.SetProgress(1.0);
  progress.Close();
  if (!written && !review.bStopped) {
    LMessageBox box(hView, error, "Import Transactions");
    box.style = kAlertStyleCritical;
    box.Show();
  }
  return written;
}

bool LImportDialog::OnOK() {
  bImported = ImportCheckedRows();
  return bImported;
}

namespace {

// The review of the statement over the account; what it wrote goes to
// outcome when one is given.
bool RunReview(LProfile* document, LNativeView parent, int account, LString& statement, LImportOutcome* outcome) {
  char accountKey[kShortTextSize], start[kShortTextSize], end[kShortTextSize];
  SNPrintf(accountKey, sizeof accountKey, "%d", account);
  // The text is taken over and prepared where it lies: one copy of it.
  LString text = std::move(statement);
  PrepareStatementTextInPlace(text);
  GetStatementImportRange(document->pStore, accountKey, start, end);
  LImportDialog dialog(document, std::move(text), accountKey, start, end);
  const bool imported = dialog.Run(parent);
  if (imported && outcome) {
    const LStatementImport& review = dialog.review;
    outcome->nImported = review.nImported;
    outcome->nAlreadyThere = review.nAlreadyThere;
    CopyStringBounded(outcome->szFirstDate, review.szFirstImported, sizeof outcome->szFirstDate);
    CopyStringBounded(outcome->szLastDate, review.szLastImported, sizeof outcome->szLastDate);
  }
  return imported;
}

}  // namespace

bool RunStatementReview(LProfile* document, LNativeView parent, int account, LString& statement,
                        LImportOutcome* outcome) {
  return RunReview(document, parent, account, statement, outcome);
}

void TellImportOutcome(LNativeView parent, const char* heading, const LImportOutcome& outcome,
                       const std::function<bool(const char* first, const char* last, char from[kShortTextSize],
                                                char to[kShortTextSize])>& showDates) {
  LString text = outcome.nImported == 1 ? LString("One transaction was added to the account.")
                                        : StringPrintf("%d transactions were added to the account.", outcome.nImported);
  if (outcome.nAlreadyThere == 1)
    text.Append(" One transaction of the statement was already in the account and was not added again.");
  else if (outcome.nAlreadyThere > 1)
    AppendFormat(text, " %d transactions of the statement were already in the account and were not added again.",
                 outcome.nAlreadyThere);
  char from[kShortTextSize], to[kShortTextSize];
  if (outcome.nImported > 0 && showDates && showDates(outcome.szFirstDate, outcome.szLastDate, from, to)) {
    char shownFrom[kShortTextSize], shownTo[kShortTextSize];
    FormatLocaleDate(from, shownFrom);
    FormatLocaleDate(to, shownTo);
    AppendFormat(text, "\nThe register now shows the period from %s to %s, which holds them.", shownFrom, shownTo);
  }
  LMessageBox box(parent, text.c_str(), heading);
  box.style = kAlertStyleInformational;
  box.Show();
}

bool RunImportDialog(const LShellWindowArgs& args) {
  LString none;
  return RunReview(args.pDocument, args.hParent, args.nAccount, args.pStatement ? *args.pStatement : none,
                   args.pImportOutcome);
}

// The CSV field matching dialogs (LCSVMatchDialogs.h).
#include "app/import/LCSVMatchDialogs.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "app/import/LCSVImport.h"
#include "app/kit/LDialogLayout.h"
#include "datastore/LAccountsTable.h"
#include "foundation/LCSV.h"
#include "foundation/LFormat.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/views/LPaintContext.h"

namespace {

using namespace layout_kinds;

// Positions are in points from the layout's origin. The sign note starts empty, and OnInitDialog
// fills it only for transactions of an account that is not an asset account.
constexpr LLayoutControl kCSVMatchControls[] = {
    {kIdCSVMatchIntro, kLabel, "Select column headers from the drop-menus that correspond to Pursewell fields.", 18, 14,
     920, 21},
    {kIdCSVFirstRowLabel, kLabel, "Data begins on row:", 18, 332, 160, 21},
    {kIdCSVSignNote, kLabel, "", 262, 332, 680, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 362, 924, 1},
};
constexpr LLayoutButtonRow kCSVMatchButtons{374, 18, 732, 842};
// The lists' frames in points.
constexpr int kListsY = 44, kListsHeight = 272;
// The two lists stand side by side: the field list ends at 18 + 600 = 618, ten points before the
// preview begins at 628. Widening one means moving or narrowing the other.
constexpr int kFieldListX = 18, kFieldListWidth = 600;
constexpr int kPreviewListX = 628, kPreviewListWidth = 320;

// The entry with a null title ends the table. Data column 0 holds the field's name and data column
// 1 the text assigned to it; kFieldCellKinds, the drop-down handlers and OnOK all use that index
// 1.
const LVColDynamicGlobal kTransactionFieldColumns[] = {
    {"Transaction Fields", 20, 0, false}, {"CSV Data Fields", 45, 0, true}, {nullptr, 0, 0, false}};
const LVColDynamicGlobal kInvestmentFieldColumns[] = {
    {"Investment Fields", 20, 0, false}, {"CSV Data Fields", 45, 0, true}, {nullptr, 0, 0, false}};
const LVColDynamicGlobal kPreviewColumns[] = {{"CSV Data Fields Preview", 36, 0, true}, {nullptr, 0, 0, false}};
// The assigned text is chosen from a pull-down.
const LVExtCol kFieldCellKinds[] = {{1, kListCellPullDown}, {-1, 0}};

constexpr char kOpenErrorHeading[] = "Error opening file";
constexpr char kLiabilitySignNote[] =
    "Positive amounts are read as charges (what is owed goes up), negative ones as payments.";
constexpr char kFieldListTip[] = "Click here to add or change your selection";
// The field list's background: a light grey (244 of 255).
constexpr LRGBColor kFieldListColor{244 << 8, 244 << 8, 244 << 8};

// The preview's background: a grey of 236 of 255.
const LRGBColor& GetPreviewListColor() {
  // Each channel is 16 bits wide with the grey in its high byte, so 236 becomes 236 * 256 = 60416.
  // The colour is static because the function hands out a reference to it.
  static constexpr LRGBColor kColor{236 << 8, 236 << 8, 236 << 8};
  return kColor;
}

// Only digits may be typed into the first data row.
bool DigitsOnly(LWindow* window, const char* text) {
  (void)window;
  // An empty text passes, so the box can be cleared; OnOK then takes the first line as data.
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

void ShowBox(LNativeView owner, const char* text, const char* heading, int style) {
  LMessageBox box(owner, text, heading);
  box.style = style;
  box.Show();
}

// Rounds to the nearest pixel by adding a half and cutting the fraction, which is right for values
// from zero up: 18 points at a scale of 1.25 are 22.5, which gives 23.
int Pixels(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

void CSVMatchDialogLayout(LWindow* dialog, int x, int y, bool withButtons) {
  const LLayoutTable table{kCSVMatchControls, std::size(kCSVMatchControls), kCSVMatchButtons};
  CreateLayoutTable(dialog, x, y, withButtons, table);
  // The list views are placed in pixels, so their points are multiplied by the scale here, while
  // the table and the text input are given plain points. At a scale of 2 and origin 0 the field
  // list starts at 36 and is 1200 wide.
  const double s = dialog->GetBackingScaleFactor();
  dialog->AddListView(kIdCSVFieldList, nullptr, Pixels((x + kFieldListX) * s), Pixels((y + kListsY) * s),
                      Pixels(kFieldListWidth * s), Pixels(kListsHeight * s));
  dialog->AddListView(kIdCSVPreviewList, nullptr, Pixels((x + kPreviewListX) * s), Pixels((y + kListsY) * s),
                      Pixels(kPreviewListWidth * s), Pixels(kListsHeight * s));
  LInputFlags digits;
  digits.bFlags[4] = true;
  dialog->AddTextInput(kIdCSVFirstRow, &digits, x + 182, y + 330, 60);
}

// The key and the path are copied into the dialog's own buffers, so the caller's may be temporary.
// The document is only pointed to and must outlive the dialog. The headings stay empty until Run
// reads them.
LCSVMatchDialog::LCSVMatchDialog(LProfile* document, const char* accountKey, const char* path, bool investments)
    : pDocument(document), bInvestments(investments) {
  CopyStringBounded(szAccountKey, accountKey, sizeof szAccountKey);
  CopyStringBounded(szPath, path, sizeof szPath);
}

bool LCSVMatchDialog::Run(LNativeView parentView) {
  // The preview is the file's first record; a file that gives none (missing,
  // locked, unreadable or empty) is refused before any dialog. The reader's
  // shared lock is held until the dialog has ended, so that no other program
  // rewrites the file while its fields are being matched.
  LCSVFileReader reader(szPath, kCSVLockWaitMs);
  if (!ReadCSVFirstRecord(reader, lstHeadings) || lstHeadings.Count() == 0) {
    // The file is let go before the message box, so it is not held while the user reads. Close
    // must leave nOpenError as it was, since the text and the heading below are chosen by it.
    reader.Close();
    char text[kShortTextSize];
    // EWOULDBLOCK means the wait for the lock ran out. Any other error is told in the system's
    // words, such as "No such file or directory" for ENOENT. Zero means the file did open but gave
    // no first record.
    if (reader.nOpenError == EWOULDBLOCK) {
      CopyStringBounded(text, kCSVOpenErrorMessage, sizeof text);
    } else if (reader.nOpenError != 0) {
      SNPrintf(text, sizeof text, "The file you have selected could not be opened for reading: %s.",
               std::strerror(reader.nOpenError));
    } else {
      CopyStringBounded(text, kCSVEmptyFileMessage, sizeof text);
    }
    ShowBox(parentView, text, reader.nOpenError ? kOpenErrorHeading : "Empty file", kAlertStyleCritical);
    return false;
  }
  LDialogGenData data;
  data.Init(bInvestments ? "Import Investments from CSV" : "Import Transactions from CSV", kCSVMatchDialogWidth,
            kCSVMatchDialogHeight, CSVMatchDialogLayout, false);
  const bool imported = DoModalFromGenData(parentView, &data);
  reader.Close();
  return imported;
}

void LCSVMatchDialog::OnInitDialog() {
  SetListColumnsEx(kIdCSVFieldList, bInvestments ? kInvestmentFieldColumns : kTransactionFieldColumns, this,
                   kFieldCellKinds);
  SetListAlternatingRows(kIdCSVFieldList);
  SetListBackgroundColor(kIdCSVFieldList, kFieldListColor);
  SetToolTip(kIdCSVFieldList, kFieldListTip, nullptr, 0);
  SetListColumns(kIdCSVPreviewList, kPreviewColumns);
  SetListBackgroundColor(kIdCSVPreviewList, GetPreviewListColor());
  // Row f of the field list is program field f. OnOK reads the rows back by that index, so the
  // rows must keep the order of the enum.
  const int fields =
      bInvestments ? static_cast<int>(kCSVInvestmentFieldCount) : static_cast<int>(kCSVTransactionFieldCount);
  for (int f = 0; f < fields; ++f)
    AddListRow(kIdCSVFieldList, bInvestments ? kCSVInvestmentFieldNames[f] : kCSVTransactionFieldNames[f],
               kCSVUnassigned, nullptr);
  nFieldCount = static_cast<int>(lstHeadings.Count());
  for (uint64_t i = 0; i < lstHeadings.Count(); ++i) AddListRow(kIdCSVPreviewList, lstHeadings[i], nullptr);
  // The account's last matching, when this file's first line has as many
  // fields as that file's.
  LCSVFieldChoice choice;
  int firstRow = IsCSVDataRecord(lstHeadings) ? 1 : 2;
  // The saved matching is by position, not by heading text: a field saved with column 3 is offered
  // whatever heading now stands at index 3. The equal field count is what makes those positions
  // meaningful for this file. The rows must already have been added, as their texts are replaced
  // here.
  if (LoadCSVFieldChoice(pDocument->pStore, szAccountKey, fields, choice) && choice.nColumns == nFieldCount) {
    for (int f = 0; f < fields; ++f) {
      const int column = choice.arrColumnOfField[static_cast<size_t>(f)];
      if (column >= 0) SetListItemText(kIdCSVFieldList, f, 1, lstHeadings[static_cast<uint64_t>(column)]);
    }
    // The reverse of the sum in OnOK: one skipped record shows as row 2.
    firstRow = choice.nSkipLines + 1;
  }
  char row[32];
  SNPrintf(row, sizeof row, "%d", firstRow);
  SetControlText(kIdCSVFirstRow, row);
  SetEditFilter(kIdCSVFirstRow, DigitsOnly);
  // In a liability (a credit card) the file's sign decides charge or payment.
  if (!bInvestments && !LAccountsTable(pDocument->pStore).IsAssetAccount(szAccountKey))
    SetStaticText(kIdCSVSignNote, kLiabilitySignNote);
}

void LCSVMatchDialog::OnDestroy() {
  ReleaseListManager(kIdCSVFieldList);
  ReleaseListManager(kIdCSVPreviewList);
  LDialog::OnDestroy();
}

void LCSVMatchDialog::OnHelp() { OpenWindowHelpTopic(bInvestments ? "csvinvestmentmatchfields" : "csvmatchfields"); }

// The items are built anew at each opening: the unassigned text first, so a choice can be taken
// back, then the preview's rows in file order. A row whose text cannot be read still gives an
// item, an empty one.
void LCSVMatchDialog::OnDropDownOpen(int listId, int dataColumn, int row) {
  (void)row;
  if (listId != kIdCSVFieldList || dataColumn != 1) return;
  AddItem(kCSVUnassigned);
  char text[kShortTextSize];
  const int rows = GetListRowCount(kIdCSVPreviewList);
  for (int r = 0; r < rows; ++r) AddItem(GetListItemText(kIdCSVPreviewList, r, 0, text) ? text : "");
}

void LCSVMatchDialog::OnDropDownSelect(int listId, int row, int dataColumn, int itemIndex, const char* itemTitle) {
  // The chosen title is stored, not its index, because OnOK finds the column again by its text.
  if (listId != kIdCSVFieldList || dataColumn != 1 || itemIndex < 0 || !itemTitle) return;
  SetListItemText(kIdCSVFieldList, row, 1, itemTitle);
}

bool LCSVMatchDialog::OnOK() {
  char text[kShortTextSize];
  // Row n is the file's n-th line: the n - 1 before it are skipped (0 and
  // an empty box read as the first line).
  GetTrimmedControlText(kIdCSVFirstRow, text);
  const int64_t firstRow = ParseInt64(text);
  // Row 3 skips 2 records. A number of INT_MAX or more gives 0 as well, which keeps the cast
  // within an int.
  nSkipLines = firstRow > 1 && firstRow < INT_MAX ? static_cast<int>(firstRow - 1) : 0;

  const int fields =
      bInvestments ? static_cast<int>(kCSVInvestmentFieldCount) : static_cast<int>(kCSVTransactionFieldCount);
  // The pointers in texts lead into the strings in assigned. Both vectors get their full size here
  // and must not grow afterwards, or the pointers could dangle before the map is built.
  std::vector<LShortString> assigned(static_cast<size_t>(fields));
  std::vector<const char*> texts(static_cast<size_t>(fields));
  for (int f = 0; f < fields; ++f) {
    GetListItemText(kIdCSVFieldList, f, 1, text);
    // The copy is needed because text is overwritten on the next turn of the loop.
    assigned[static_cast<size_t>(f)] = text;
    texts[static_cast<size_t>(f)] = assigned[static_cast<size_t>(f)].c_str();
  }
  LCSVFieldMap map;
  BuildCSVFieldMap(lstHeadings, texts.data(), fields, map);

  LCSVImportResult result;
  // The import is given the path and reads the file itself, while the reader in Run still holds
  // its shared lock.
  const bool imported = bInvestments ? ImportCSVInvestments(pDocument, szAccountKey, szPath, map, nSkipLines, result)
                                     : ImportCSVTransactions(pDocument, szAccountKey, szPath, map, nSkipLines, result);
  if (!imported) {
    // The heading is picked by comparing the whole text, so the import must put
    // kCSVInvestmentTypeMessage into szError unchanged; with anything added, the box would read
    // "Error importing".
    const char* heading =
        std::strcmp(result.szError, kCSVInvestmentTypeMessage) == 0 ? "Csv file has errors" : "Error importing";
    ShowBox(hView, result.szError, heading, kAlertStyleCritical);
    return false;
  }
  const LString told = DescribeCSVImport(result);
  // Only skipped lines turn the box into a warning. Shortened payees and lines already in the
  // account are told in the same text under the heading of success.
  if (!result.arrSkipped.empty())
    ShowBox(hView, told.c_str(), "Import Finished With Errors", kAlertStyleWarning);
  else
    ShowBox(hView, told.c_str(), "Import Succeeded", kAlertStyleInformational);
  return true;
}

// The kind of the account decides which dialog runs. The local key may be passed on because the
// constructor copies it, and the unnamed dialog object lives until its Run has returned.
bool RunCSVMatchDialog(const LShellWindowArgs& args) {
  char accountKey[kShortTextSize];
  SNPrintf(accountKey, sizeof accountKey, "%d", args.nAccount);
  // Without a path the dialog gets an empty one, as the constructor copies from the pointer.
  const char* path = args.pszInput ? args.pszInput : "";
  if (LAccountsTable(args.pDocument->pStore).IsInvestmentAccount(accountKey))
    return LCSVInvestmentMatchDialog(args.pDocument, accountKey, path).Run(args.hParent);
  return LCSVTransactionMatchDialog(args.pDocument, accountKey, path).Run(args.hParent);
}

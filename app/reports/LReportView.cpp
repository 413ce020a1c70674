// The report view (LReportView.h): its toolbar, keys and Save menu, the
// list of the report's rows, the layout, the drill-down and the CSV file.
#include "app/reports/LReportView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/kit/LDialogLayout.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/kit/LToolBarIcons.h"
#include "app/reports/LContributionCopy.h"
#include "app/reports/LReportChoices.h"
#include "app/reports/LReportOutput.h"
#include "app/settings/LEmailPrompts.h"
#include "app/settings/LEmailSettings.h"
#include "app/transactions/LJournalWindows.h"
#include "foundation/LCSV.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LListView.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LPopupMenu.h"
#include "toolkit/views/LGuiImage.h"

// ---- The keys ----

LKeyToCommandMap gReportWindowKeys[kReportWindowKeyCount];

namespace {

constexpr LKeyBinding kReportWindowBindings[kReportWindowKeyCount] = {
    {kKeyCommandP, kCmdReportPrint},
    {kKeyCommandS, kCmdReportSavePDF},
    {kKeyCommandE, kCmdReportEmail},
};
// Fills the table before main runs.
const LKeyTableFiller kReportWindowKeysFiller(gReportWindowKeys, kReportWindowBindings);

constexpr int kFillTimer = 1;
// How long opening (or a rebuild after a change) waits for the figures
// before the window shows without them, ms: a report read by then opens
// filled (and one with nothing to show opens no window); with the window's
// own showing it stays within the tenth of a second that feels instant.
constexpr int kFilledWaitMs = 30;
// The picture beside the title.
constexpr int kReportIconResource = kIconReport;
constexpr int kReportIconSize = 48;

const LToolBar::ToolBarItem kReportToolBar[] = {
    {.kind = kToolBarButton,
     .command = kCmdReportPreview,
     .iconId = kIconPrintPreview,
     .name = "Preview",
     .label = "Preview",
     .toolTip = "View the print preview of this report"},
    {.kind = kToolBarButton,
     .command = kCmdReportPrint,
     .iconId = kIconPrint,
     .name = "Print",
     .label = "Print",
     .toolTip = "Print this report"},
    {.kind = kToolBarDropDown,
     .command = kCmdReportSaveMenu,
     .iconId = kIconSave,
     .name = "Save",
     .label = "Save",
     .toolTip = "Save this report as a CSV or PDF file"},
    {.kind = kToolBarButton,
     .command = kCmdReportEmail,
     .iconId = kIconEmail,
     .name = "Email",
     .label = "Email",
     .toolTip = "Send this report by email"},
    {.kind = kToolBarButton,
     .command = kCmdReportFax,
     .iconId = kIconFax,
     .name = "Fax",
     .label = "Fax",
     .toolTip = "Send this report by fax"},
};
// The toolbar's items: Preview, Print, Save, Email and Fax.
constexpr int kReportToolBarItemCount = static_cast<int>(std::size(kReportToolBar));

// Three blanks per level.
std::string Indent(int levels) { return std::string(static_cast<size_t>(std::max(levels, 0)) * 3, ' '); }

// A section heading: a plain row at the left edge whose only text is its
// first cell.
bool IsHeadingRow(const LReportRow& row) {
  if (row.nKind != kReportRowPlain || row.nIndent != 0 || !row.lstCells.pHead) return false;
  if (!row.lstCells.pHead->text.c_str()[0]) return false;
  for (const LReportCell* cell = row.lstCells.pHead->pNext; cell; cell = cell->pNext)
    if (cell->text.c_str()[0]) return false;
  return true;
}

// A totals row: a cell with a rule above it on paper.
bool IsTotalRow(const LReportRow& row) {
  for (const LReportCell* cell = row.lstCells.pHead; cell; cell = cell->pNext)
    if (cell->nStyle & kCellRuleAbove) return true;
  return false;
}

// A cell's text as a CSV field, as it stands. In a text column, a text that
// a spreadsheet would take for a formula (one starting with '=', '+', '-' or
// '@', as a payee from a bank file may) gets an apostrophe in front, so it
// shows as the text it is; amounts are never changed.
void AppendCSVField(LCSVWriter& writer, const char* text, bool textColumn) {
  if (textColumn && text[0] && std::strchr("=+-@", text[0])) {
    const std::string field = std::string("'") + text;
    writer.AddField(field.c_str());
    return;
  }
  writer.AddField(text);
}

void EndCSVLine(LCSVWriter& writer, std::string& out) {
  out.append(writer.strLine.c_str(), writer.strLine.nLength);
  out += "\r\n";
}

}  // namespace

// ---- CSV ----

bool WriteReportCSV(const LReport& report, const char* path, bool byteOrderMark) {
  // Which cells hold text: those of the columns that are not right-aligned
  // (right-aligned columns hold the amounts), and any past the last column.
  std::vector<bool> textColumns;
  for (const LVColDynamicGlobal* column = report.pColumns; column && column->title; ++column)
    textColumns.push_back(column->alignment != kColumnRight);
  const auto isText = [&](size_t index) { return index >= textColumns.size() || textColumns[index]; };
  std::string text;
  if (byteOrderMark) text = "\xEF\xBB\xBF";
  {
    LCSVWriter titles;
    size_t index = 0;
    for (const LVColDynamicGlobal* column = report.pColumns; column && column->title; ++column)
      AppendCSVField(titles, column->title, isText(index++));
    EndCSVLine(titles, text);
  }
  for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext) {
    LCSVWriter line;
    size_t index = 0;
    for (const LReportCell* cell = row->lstCells.pHead; cell; cell = cell->pNext)
      AppendCSVField(line, cell->text.c_str(), isText(index++));
    EndCSVLine(line, text);
  }
  return ReplaceReportFile(path, text.data(), text.size());
}

// ---- The window ----

namespace {

// The preferences section of the addresses the Email and Fax commands keep.
constexpr const char* kReportViewSettingsSection = "Settings";

// Opens a drilled-down row's journal (LReport::fnOpenJournal) as a frame
// window over the report window, until it closes.
bool OpenReportJournal(LProfile* profile, void* ownerView, const LReportJournal& journal) {
  const LNativeView owner = static_cast<LNativeView>(ownerView);
  const time_t start = journal.period.tStart, end = journal.period.tEnd;
  const int kind = journal.nRows == LReportJournalRows::kPayments   ? kJournalPayments
                   : journal.nRows == LReportJournalRows::kDeposits ? kJournalDeposits
                                                                    : kJournalBoth;
  if (journal.nOf == LReportJournalOf::kPayee) {
    LPayeeJournalWindow window(profile, start, end, journal.nKey, kind);
    return window.Run(owner);
  }
  LCategoryJournalWindow window(profile, start, end, journal.nKey, kind);
  return window.Run(owner);
}

}  // namespace

LReportViewWindow::LReportViewWindow(LReport* report) : pReport(report) {
  LProfile* profile = report->pProfile;
  report->fnOpenJournal = [profile](void* ownerView, const LReportJournal& journal) {
    return OpenReportJournal(profile, ownerView, journal);
  };
}

LReportViewWindow::~LReportViewWindow() = default;

void LReportViewWindow::OnInitDialog() {
  LStatusBar::Create(hView);
  LStatusBar::ShowProgramBanner();
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "Report: %s", pReport->szTitle);
  SetTitle(text);
  LToolBar::SetName("Report");
  PositionToolBar(this, kReportToolBar, kReportToolBarItemCount, gReportWindowKeys, kReportWindowKeyCount);
  LToolBar::SetDropDownCommand(kCmdReportSaveMenu, kCmdReportSaveMenu);
  EmptyHook();

  LStaticStyle style;
  style.nEllipsis = 2;
  AddImageControl(kIdReportIcon, kReportIconResource, 0, 0, kReportIconSize, kReportIconSize);
  AddStaticText(kIdReportTitle, pReport->szTitle, &style, 0, 0, 10, 10);
  AddStaticText(kIdReportSubtitle, pReport->szSubtitle, &style, 0, 0, 10, 10);
  LNativeView title = FindControlById(hView, kIdReportTitle);
  titleFont.InitFromControl(title, nullptr, kFontOn, kFontKeep, kFontKeep, 1.1f, kFontKeep);
  SetViewFont(title, &titleFont);

  LListFlags flags;
  CreateListView(kIdReportList, &flags);
  SetListColumns(kIdReportList, pReport->pColumns);
  SetListDoubleClickCommand(kIdReportList, kCmdReportRowDoubleClick);
  // Over the empty list while the figures are read.
  AddStaticText(kIdReportCalculating, "Calculating...", &style, 0, 0, 10, 10);
  ShowCalculating(!bRowsBuilt);
  SetTimer(kFillTimer, 0);
}

void LReportViewWindow::OnTimer(int id) {
  if (id != kFillTimer || !hView) return;
  if (!bRowsBuilt) TakeReadFigures();
  if (!bRowsBuilt) return;
  if (!bRowsWhole) {
    // No rows in place of a report cut short: the list stays empty and
    // says why.
    DeleteAllListRows(kIdReportList);
    arrListRows.clear();
    SetStaticText(kIdReportCalculating, ReportFaultText(pReport->nFault));
    ShowControl(kIdReportCalculating, true);
    nSelectAfterFill = 0;
    if (const int command = std::exchange(nWaitingCommand, 0)) OnCommand(command, 0);
    return;
  }
  if (pReport->nCount == 0 && !bFilled) {
    // Known only now that the window is open: it goes, and its caller says
    // that there is nothing to show. (Rows rebuilt after a change are shown
    // whatever they count.)
    bNothingToShow = true;
    EndDialog(kCmdCancel);
    return;
  }
  ShowCalculating(false);
  FillList();
  bFilled = true;
  SelectListRow(kIdReportList, 0);
  if (nSelectAfterFill > 0 && nSelectAfterFill < GetListRowCount(kIdReportList)) {
    SelectListRow(kIdReportList, nSelectAfterFill);
    EnsureListRowVisible(kIdReportList, nSelectAfterFill);
  }
  nSelectAfterFill = 0;
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  Relayout(width, height);
  if (const int command = std::exchange(nWaitingCommand, 0)) OnCommand(command, 0);
}

void LReportViewWindow::OnDestroy() {
  reader.Cancel();
  KillAllTimers();
  ReleaseListManager(kIdReportList);
  LFrameWindow::OnDestroy();
}

void LReportViewWindow::OnHelp() { OpenWindowHelpTopic("reportview"); }

void LReportViewWindow::OnLayout(int x, int y, int width, int height) {
  // All in pixels: the picture and the two title lines along the top, the
  // list under them within a margin.
  const double scale = GetBackingScaleFactor();
  auto a = [scale](int points) { return static_cast<int>(points * scale); };
  const int line = static_cast<int>(std::lround(fCharHeightPixels * 1.23));
  const int icon = a(kReportIconSize);
  const int titleX = x + 2 * a(14) + icon;
  const int titleY = y + a(8) + a(4);
  const int titleWidth = std::max(width - titleX - a(14), width / 2);
  MoveControl(kIdReportIcon, x + a(14), titleY, icon, icon);
  MoveControl(kIdReportTitle, titleX, titleY, titleWidth, line);
  MoveControl(kIdReportSubtitle, titleX, titleY + line + a(8), titleWidth, line);
  const int listY = titleY + a(8) + std::max(icon, a(8) + 2 * line);
  MoveControl(kIdReportList, x + a(14), listY, std::max(0, width - a(28)), std::max(0, y + height - listY - a(14)));
  // Below the list's headings, in from its left edge.
  MoveControl(kIdReportCalculating, x + a(28), listY + 3 * line, std::max(0, width - a(56)), line);
  AdjustListColumns(kIdReportList, pReport->pColumns);
}

bool LReportViewWindow::OnKeyDown(const LKey& key) {
  if (LWindow::TranslateAccelerator(this, key, gReportWindowKeys, kReportWindowKeyCount)) return true;
  // Escape and Command+W close the window.
  if (key.nKey == KeyCodeValue(kKeyCodeEscape) || key.nKey == (kKeyCommand | 'W')) {
    EndDialog(kCmdCancel);
    return true;
  }
  return false;
}

void LReportViewWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdReportPrint:
    case kCmdReportSaveCSV:
    case kCmdReportEmail:
    case kCmdReportPreview:
    case kCmdReportFax:
    case kCmdReportSavePDF:
      // These need the whole rows: given before they are in, the command
      // runs when they come (the last one given).
      if (!bRowsBuilt) {
        nWaitingCommand = command;
        return;
      }
      // A report cut short is not put out as if it were whole.
      if (!bRowsWhole) {
        ShowMessageOk(hView, ReportFaultText(pReport->nFault), "Reports");
        return;
      }
      break;
    default:
      break;
  }
  switch (command) {
    case kCmdReportSaveMenu:
      OnSaveMenu();
      return;
    case kCmdReportPrint:
      PrintReport(pReport, hView);
      return;
    case kCmdReportSaveCSV:
      OnSaveCSV();
      return;
    case kCmdReportEmail:
      OnEmail();
      return;
    case kCmdReportPreview:
      PreviewReport(pReport, hView);
      return;
    case kCmdReportFax:
      OnFax();
      return;
    case kCmdReportSavePDF: {
      LReportPrintJob job(pReport->pProfile, pReport);
      SaveReportAsPDF(hView, &job, "Report");
      return;
    }
    case kCmdReportRowDoubleClick:
      OnRowDoubleClick();
      return;
    default:
      LFrameWindow::OnCommand(command, extraDetail);
  }
}

// ---- Rows ----

void LReportViewWindow::FillList() {
  DeleteAllListRows(kIdReportList);
  arrListRows.clear();
  std::vector<std::string> texts;
  std::vector<const char*> cells;
  for (const LReportRow* row = pReport->lstRows.pHead; row; row = row->pNext) {
    if (!row->lstCells.pHead) continue;
    texts.clear();
    int column = 0;
    for (const LReportCell* cell = row->lstCells.pHead; cell; cell = cell->pNext, ++column) {
      char date[kShortTextSize];
      if (IsReportDateColumn(*pReport, column)) FormatLocaleDate(cell->text.c_str(), date);
      texts.emplace_back(IsReportDateColumn(*pReport, column) ? date : cell->text.c_str());
    }
    texts.front().insert(0, Indent(row->nIndent));
    texts.back() += Indent(row->nTrailingPad);
    cells.clear();
    for (const std::string& text : texts) cells.push_back(text.c_str());
    cells.resize(8, nullptr);
    const int added = AddListRow(kIdReportList, cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6],
                                 cells[7], nullptr);
    if (added < 0) continue;
    arrListRows.resize(static_cast<size_t>(added) + 1, nullptr);
    arrListRows[static_cast<size_t>(added)] = row;
    if (IsTotalRow(*row)) {
      SetListRowStyle(kIdReportList, added, kListRowBold | kListRowShaded);
    } else if (IsHeadingRow(*row)) {
      SetListRowStyle(kIdReportList, added, kListRowBold);
    }
  }
}

void LReportViewWindow::OnRowDoubleClick() {
  const int selected = GetListFirstSelectedRow(kIdReportList);
  if (selected < 0) return;
  LStringList cells;
  int columns = 0;
  for (const LVColDynamicGlobal* column = pReport->pColumns; column && column->title; ++column) ++columns;
  for (int column = 0; column < columns; ++column) {
    char text[kShortTextSize];
    GetListItemText(kIdReportList, selected, column, text);
    cells.Add(text);
  }
  // The row itself: its key says what it stands for, whatever its name.
  const LReportRow* row =
      static_cast<size_t>(selected) < arrListRows.size() ? arrListRows[static_cast<size_t>(selected)] : nullptr;
  if (!pReport->OpenRowDetail(hView, cells, row)) return;
  nSelectAfterFill = selected;
  RebuildRows(kFilledWaitMs);
}

// ---- Building the rows ----

bool LReportViewWindow::BuildRows(int waitMs) {
  bRowsBuilt = false;
  arrListRows.clear();
  FreeReportRows(pReport->lstRows);
  std::unique_ptr<LReportFigures> figures = pReport->MakeFigures();
  LString path;
  if (!figures || !pReport->pProfile->pStore->GetPathForReaders(path)) {
    bRowsWhole = pReport->GenerateRows();
    bRowsBuilt = true;
    return true;
  }
  reader.StartReading(path.c_str(), std::move(figures));
  if (reader.WaitUntilEnded(waitMs)) TakeReadFigures();
  return bRowsBuilt;
}

void LReportViewWindow::RebuildRows(int waitMs) {
  nWaitingCommand = 0;
  if (BuildRows(waitMs)) {
    OnTimer(kFillTimer);
    return;
  }
  DeleteAllListRows(kIdReportList);
  ShowCalculating(true);
}

void LReportViewWindow::TakeReadFigures() {
  std::unique_ptr<LReportFigures> figures;
  switch (reader.Take(&figures)) {
    case LReportReader::kRead:
      arrListRows.clear();
      FreeReportRows(pReport->lstRows);
      bRowsWhole = pReport->GenerateRowsFrom(*figures);
      bRowsBuilt = true;
      // The category report's copy of its rows, when this reading found it
      // of another state, is built again for the next report.
      report_building::BuildContributionCopyAhead(pReport->pProfile->pStore);
      break;
    case LReportReader::kFailed:
      // Read again here; a book that cannot be read here either makes a
      // report that says so.
      arrListRows.clear();
      FreeReportRows(pReport->lstRows);
      bRowsWhole = pReport->GenerateRows();
      bRowsBuilt = true;
      break;
    default:
      break;
  }
}

void LReportViewWindow::OnFiguresRead() {
  // Before the window is open its opening takes them.
  if (!hView || bRowsBuilt) return;
  SetTimer(kFillTimer, 0);
}

void LReportViewWindow::ShowCalculating(bool calculating) {
  if (calculating) SetStaticText(kIdReportCalculating, "Calculating...");
  ShowControl(kIdReportCalculating, calculating);
}

// ---- Saving ----

void LReportViewWindow::OnSaveMenu() {
  LPopupMenu menu;
  menu.Create(nullptr, "");
  menu.keyMap = gReportWindowKeys;
  menu.keyCount = kReportWindowKeyCount;
  menu.AddItem(kCmdReportSavePDF, "&Save as PDF");
  menu.AddItem(kCmdReportSaveCSV, "Save as CSV");
  TrackPopupMenuBelowToolbarItem(this, this, kCmdReportSaveMenu, &menu);
  menu.Destroy();
}

void LReportViewWindow::OnSaveCSV() {
  char folder[kShortTextSize], path[kShortTextSize] = "Report";
  GetDocumentsFolder(folder);
  static const char kFilter[] = "CSV File\0*.csv\0";
  if (!ShowSaveFilePanel(hView, path, "Save to CSV", folder, kFilter, "csv")) return;
  if (IsFileLocked(path)) {
    ShowMessageOk(hView, "The document is in use by another application and cannot be accessed", "Save to CSV");
    return;
  }
  if (WriteReportCSV(*pReport, path, IsCSVByteOrderMarkWanted(pReport->pProfile->pStore))) return;
  ShowReportNotSaved(hView, path, "Save to CSV");
}

// ---- Running ----

void RunReportView(LReport* report, LNativeView ownerView) {
  LReportViewWindow window(report);
  const bool built = window.BuildRows(kFilledWaitMs);
  ShowArrowCursor();
  // A report cut short opens its window, which says why.
  if (!built || report->nCount != 0 || !window.HasWholeRows()) {
    window.Run(ownerView, "ReportView", 130, 32, 117, 17);
    if (!window.bNothingToShow) return;
  }
  ShowMessageOk(ownerView, "There is no information available for this report.", "Reports");
}

// ---- Email and Fax ----

void LReportViewWindow::OnEmail() {
  if (!WasEmailSettingsDialogConfirmed() && !RunEmailSettingsDialog(hView)) return;
  char recipients[kShortTextSize];
  GetCurrentUserProfileString(kReportViewSettingsSection, "ReportEmail", "", recipients);
  bool remember = true;
  LString comment;
  if (!RunEmailAddressPrompt(hView, recipients, &remember, &comment, nullptr)) return;
  if (remember) SetProfileString(kReportViewSettingsSection, "ReportEmail", recipients);
  SendReportByEmail(hView, pReport, recipients, comment.c_str());
}

void LReportViewWindow::OnFax() {
  char number[kShortTextSize];
  GetCurrentUserProfileString(kReportViewSettingsSection, "ReportFax", "", number);
  bool remember = true;
  if (!RunFaxNumberPrompt(hView, number, &remember, nullptr)) return;
  if (remember) SetProfileString(kReportViewSettingsSection, "ReportFax", number);
  // The fax goes as an e-mail with the PDF to the number at the gateway.
  char gateway[kShortTextSize];
  GetCurrentUserProfileString("Fax", "Gateway", "", gateway);
  const std::string address = MakeFaxAddress(number, gateway);
  if (address.empty()) {
    ShowMessageOk(hView, "The fax number and the gateway domain of Fax Settings do not make a valid address.", "Fax");
    return;
  }
  if (!WasEmailSettingsDialogConfirmed() && !RunEmailSettingsDialog(hView)) return;
  SendReportByEmail(hView, pReport, address.c_str(), "", number);
}

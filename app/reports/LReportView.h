// The report view: a resizable window with a toolbar, the report's title
// and subtitle, a read-only list of its rows (section headings and totals
// set apart) and a status bar. From it the user saves the report as a CSV
// file, double-clicks a row to open the journal behind it, and prints,
// previews, saves as PDF, e-mails or faxes the report (LReportPrint.h,
// LReportOutput.h). RunReportView builds the report's rows and runs the
// window modally; its caller frees the rows afterwards.
//
// A report cut short (a statement failed, a sum out of range:
// LReport::nFault) shows no rows: the window says why over its empty list,
// and print, preview, PDF, CSV, e-mail and fax refuse with that message.
//
// A report whose figures can be read elsewhere (LReport::MakeFigures) is
// read on a worker over a connection of its own (LReportReader.h): when the
// figures take longer than a moment the window shows at once with its title
// and "Calculating..." over the empty list, stays live, and fills the list
// when they come. A command that needs the rows (print, preview, PDF, CSV,
// e-mail, fax) given meanwhile runs once they are in; closing the window
// stops the reading.
//
// Not for building rows (LReport.h) nor for the page layout of printing and
// PDF (LReportPrint.h, LReportOutput.h).
#pragma once

#include <cstddef>
#include <vector>

#include "app/kit/LCommandIds.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/reports/LReport.h"
#include "app/reports/LReportReader.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/views/LGuiFont.h"

// Controls.
constexpr int kIdReportList = 101;
constexpr int kIdReportTitle = 111;
constexpr int kIdReportSubtitle = 112;
constexpr int kIdReportIcon = 113;
// "Calculating..." while the figures are read; why not, for a report cut
// short.
constexpr int kIdReportCalculating = 114;
// Its commands (kCmdReport...) are in app/kit/LCommandIds.h.
// The window's keys: its key translation, context menu shortcuts and
// toolbar tool tips.
constexpr int kReportWindowKeyCount = 3;
extern LKeyToCommandMap gReportWindowKeys[kReportWindowKeyCount];

class LReportViewWindow : public LFrameWindow, public LTimerOwner {
 public:
  // The window over the report; its rows are built by BuildRows.
  explicit LReportViewWindow(LReport* report);
  ~LReportViewWindow() override;

  // Before the window runs: builds the report's rows, or starts reading
  // its figures on the worker and waits up to waitMs for them. True when
  // the rows are built (the report's count tells whether there is
  // anything to show).
  bool BuildRows(int waitMs);
  // The rows are built (not still being read), whole or cut short.
  bool HasRows() const { return bRowsBuilt; }
  // The rows are built and are the whole report.
  bool HasWholeRows() const { return bRowsBuilt && bRowsWhole; }
  // The figures came after the window had opened and the report counted
  // nothing: the window ended itself, and its caller says so.
  bool bNothingToShow = false;

  void OnInitDialog() override;
  void OnDestroy() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  void OnLayout(int x, int y, int width, int height) override;
  // The fill timer (1): once the rows are built fills the list, selects
  // row 0 (or the row to select again) and lays out, then runs the command
  // that waited for the rows.
  void OnTimer(int id) override;
  bool OnKeyDown(const LKey& key) override;

  // The report's rows into the list: the first column indented by the
  // row's indent, headings in bold, totals in bold on a tinted background.
  void FillList();
  // The Save drop-down: "Save as PDF" and "Save as CSV".
  void OnSaveMenu();
  // Asks for a file and writes the report as CSV there; a file that
  // cannot be written is said so, and an old file stays as it was.
  void OnSaveCSV();
  // Email: the addresses and a comment, then the report as a PDF
  // attachment; the addresses are remembered when the box is ticked.
  void OnEmail();
  // Fax: the number (and, when none is stored, the gateway's domain), then
  // the report mailed to <number>@<gateway>.
  void OnFax();
  // Opens the detail of the selected row; when the report changed, builds
  // its rows again and selects the same row.
  void OnRowDoubleClick();

  LReport* pReport;    // not owned
  LGuiFont titleFont;  // the label font, 1.1 times larger

 private:
  // Starts building the rows again (the report's figures changed); the
  // list shows "Calculating..." until they come unless they come within
  // waitMs.
  void RebuildRows(int waitMs);
  // The figures the reader has read become the report's rows; a failed
  // reading is done again on the window's own connection.
  void TakeReadFigures();
  // The reader's news on the main thread.
  void OnFiguresRead();
  // Shows or hides the calculating state.
  void ShowCalculating(bool calculating);

  LReportReader reader{[this] { OnFiguresRead(); }};
  bool bRowsBuilt = false;   // the report's rows are built (not still being read)
  bool bRowsWhole = false;   // and GenerateRows or GenerateRowsFrom found them whole
  bool bFilled = false;      // the list has been filled once
  int nWaitingCommand = 0;   // a command given before the rows were built; 0 none
  int nSelectAfterFill = 0;  // the row selected once the list is filled
  // The report's row of each list row, in list order; empty while the
  // report's rows are built again.
  std::vector<const LReportRow*> arrListRows;
};

// Builds the report's rows; says that there is nothing to show when the
// report counted nothing, else runs the report view over the owner view
// ("ReportView", 130 x 32 cells, at least 117 x 17). The caller frees the
// rows afterwards (FreeReportRows).
void RunReportView(LReport* report, LNativeView ownerView);

// Writes the report as CSV (a UTF-8 byte-order mark first when asked, a
// line of the column titles, then one line per row; every field quoted as
// RFC 4180 does, its text kept, a text-column field that a spreadsheet would
// run as a formula given a leading apostrophe) into a new file beside the
// path that takes the path's place only when it is complete, under an
// exclusive lock on the file there. True
// when the file now holds the report; false, with any old file as it was,
// when it could not be locked or written.
bool WriteReportCSV(const LReport& report, const char* path, bool byteOrderMark);

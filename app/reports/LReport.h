// Reports: a query over the finance data turned into a flat list of rows of
// text cells under a fixed set of columns, with a title and a subtitle. The
// four reports (income and expenses by category, expenses by payee, the
// activity of one account, a budget against its actual amounts) each build
// their figures with one SQL statement over the period and then lay out the
// rows; the report view shows them, the printer and the PDF and CSV writers
// read the same rows. A report cut short (a statement failed, a sum left
// the 64-bit range) keeps no rows and says why (LReport::nFault).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "datastore/LDocument.h"
#include "foundation/LColumnTable.h"
#include "foundation/LString.h"

// ---- Columns ----

constexpr int kColumnLeft = 0;
constexpr int kColumnRight = 1;
constexpr int kColumnCentre = 2;

// A report's columns are list columns (LVColDynamicGlobal of the list
// view); a table of them ends with a null title.

// ---- Rows and cells ----

constexpr int kReportRowPlain = 0;
constexpr int kReportRowActivity = 5;
// Known to the printer; no report of this program makes them.
constexpr int kReportRowBold = 9;
constexpr int kReportRowHidden = 10;

// Cell style bits; the reports use only the rule above.
constexpr int kCellUnderline = 1;
constexpr int kCellDoubleUnderline = 2;
constexpr int kCellRuleAbove = 8;

struct LReportCell {
  LReportCell* pNext = nullptr;
  LString text;
  int nStyle = 0;  // kCell... bits
};

// The key of a report row that opens no detail of its own.
constexpr int64_t kNoRowKey = -1;

struct LReportRow {
  LReportRow* pNext = nullptr;
  int nKind = kReportRowPlain;
  int nIndent = 0;       // levels of three blanks before the first cell's text
  int nTrailingPad = 0;  // levels of three blanks after the last column's text
  bool bRule = false;    // a rule under the last column on paper
  LList<LReportCell> lstCells;
  LList<LReportRow>* pOwner = nullptr;  // the row list the row belongs to
  // What the row stands for in its report's drill-down: the category or
  // payee key (0: not categorized, unassigned); kNoRowKey for the others.
  int64_t nKey = kNoRowKey;

  // Sets the style of cell `index` (from 0); past the last cell nothing
  // changes.
  void SetCellStyle(int index, int style);
  // The text of cell `index`, or null past the last cell.
  const char* CellText(int index) const;
};

// Deletes every row with its cells; the list is left empty.
void FreeReportRows(LList<LReportRow>& rows);

class LReport;
// Whether the report's column (from 0) holds dates: its title is "Date".
// Its cells keep the stored "YYYY-MM-DD" text, which the CSV file
// writes; the view shows them as every list shows dates
// (FormatLocaleDate) and the printed page in the printed-date format.
bool IsReportDateColumn(const LReport& report, int column);

// A period of a report: its first and last moments (local time); only the
// calendar dates count.
struct LReportPeriod {
  time_t tStart = 0;
  time_t tEnd = 0;
};

// The journal a drilled-down row of the category or payee report opens: the
// transactions of the row's category or payee over the report's period.
// The report names it; the report window opens it (LReport::fnOpenJournal).
enum class LReportJournalOf { kCategory, kPayee };
// Which of its rows the journal lists.
enum class LReportJournalRows { kPayments, kDeposits, kBoth };
struct LReportJournal {
  LReportJournalOf nOf = LReportJournalOf::kCategory;
  int nKey = 0;  // the category or payee key
  LReportJournalRows nRows = LReportJournalRows::kBoth;
  LReportPeriod period;
};
// Runs the journal over the owner view until it closes; true when a
// transaction was added, changed or deleted there.
using LOpenReportJournal = std::function<bool(void* ownerView, const LReportJournal& journal)>;

// ---- Reports ----

// Why a report's rows are not the whole report.
enum class LReportFault {
  kNone,        // the rows are the whole report
  kUnreadable,  // a statement failed or was stopped: the book could not be read
  kTooLarge,    // a sum or an amount left the 64-bit range: no figure to show
};

// The sentence that tells the user why the report is not shown, naming
// the cause; empty for kNone.
const char* ReportFaultText(LReportFault fault);

// The figures of a report as its statement reads them, before any row is
// laid out: read through any connection to the book, on any thread, so
// that a long read can run on a worker over a connection of its own while
// the window stays live. Made by LReport::MakeFigures.
class LReportFigures {
 public:
  virtual ~LReportFigures() = default;
  // Reads the figures through the connection; false when the read failed
  // or was stopped (the figures are then not the book's). A read that met
  // a sum out of the 64-bit range is done: true, with bTooLarge.
  virtual bool Read(LAppSQLDatabase* store) = 0;

  bool bTooLarge = false;  // a sum left the 64-bit range: the read stopped there, no figures kept
};

class LReport {
 public:
  LList<LReportRow> lstRows;                 // in display order
  bool bNoBottomReserve = false;             // the printer keeps no reserve below the last row
  bool bGrid = true;                         // print the column headings and the grid
  char szPageHeader[kShortTextSize] = {};    // right-aligned above each printed page
  char szFooterPrefix[kShortTextSize] = {};  // before the page label of each footer
  LProfile* pProfile;
  const LVColDynamicGlobal* pColumns;
  int nCount = 0;           // source records that reached the report; 0: nothing to show
  bool bLandscape = false;  // print pages in landscape
  char szTitle[kShortTextSize] = {};
  char szSubtitle[kShortTextSize] = {};
  // Opens the journal of a drilled-down row; set by the report window
  // (without it a row opens nothing).
  LOpenReportJournal fnOpenJournal;
  // Why the rows are not the whole report (kNone: they are), as the last
  // GenerateRows or GenerateRowsFrom found. A report with a fault keeps no
  // rows and counts nothing; it is not shown, printed, saved or sent.
  LReportFault nFault = LReportFault::kNone;

  virtual ~LReport() { FreeReportRows(lstRows); }
  LReport(const LReport&) = delete;
  LReport& operator=(const LReport&) = delete;

  // Appends the rows to the empty row list and sets the count; true when
  // they are the whole report. False when a statement failed or a sum left
  // the 64-bit range: nFault says which, and no rows are kept.
  [[nodiscard]] virtual bool GenerateRows() = 0;
  // The figures of the report, not yet read, for a reader elsewhere; null
  // for a report that reads only in GenerateRows.
  virtual std::unique_ptr<LReportFigures> MakeFigures() const { return nullptr; }
  // GenerateRows from figures of MakeFigures whose Read returned true; true
  // and false as there.
  [[nodiscard]] virtual bool GenerateRowsFrom(const LReportFigures&) { return true; }
  // Acts on a double-clicked row (its cell texts, and the report's row when
  // the caller knows it, null otherwise); true when the caller must free
  // the rows, generate them again and refill the view.
  virtual bool OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row);

  // Appends a row of `cellCount` cells of style 0, the texts in order (a
  // missing text is the empty one); returns it.
  LReportRow* AddRow(int cellCount, int kind, int indent, int trailingPad, bool rule,
                     std::initializer_list<const char*> texts);
  // The drill-down of reports without one: nothing to open, rebuild.
  static bool RebuildOnDoubleClick() { return true; }

 protected:
  LReport(LProfile* profile, const LVColDynamicGlobal* columns);
  // "Period: %s to %s" with the two "YYYY-MM-DD" dates in the printed-date
  // format of the document's options.
  void SetPeriodSubtitle(const char* from, const char* to);
  // The amount in the document's money format.
  void Money(int64_t amount, char out[kShortTextSize]) const;
  // Where GenerateRows and GenerateRowsFrom begin: no rows, no count, no
  // fault.
  void StartRows();
  // Ends rows that cannot be whole: they go, the count is 0 and nFault
  // says why; returns false for the generator to return.
  bool FailRows(LReportFault fault);
  // GenerateRows of a report with figures: reads them on the report's own
  // connection, then lays out the rows from them (GenerateRowsFrom).
  bool GenerateRowsReading(LReportFigures& figures);

 private:
  LReportRow* pLastRow = nullptr;  // the tail of lstRows while AddRow fills it
};

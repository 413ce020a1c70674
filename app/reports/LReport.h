// Reports: a query over the finance data turned into a flat list of rows of
// text cells under a fixed set of columns, with a title and a subtitle. The
// four reports (income and expenses by category, expenses by payee, the
// activity of one account, a budget against its actual amounts) each build
// their figures with one SQL statement over the period and then lay out the
// rows; the report view shows them, the printer and the PDF and CSV writers
// read the same rows.
#pragma once

#include <cstdint>
#include <ctime>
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

// ---- Reports ----

// The figures of a report as its statement reads them, before any row is
// laid out: read through any connection to the book, on any thread, so
// that a long read can run on a worker over a connection of its own while
// the window stays live. Made by LReport::MakeFigures.
class LReportFigures {
 public:
  virtual ~LReportFigures() = default;
  // Reads the figures through the connection; false when the read failed
  // or was stopped (the figures are then not the book's).
  virtual bool Read(LAppSQLDatabase* store) = 0;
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

  virtual ~LReport() { FreeReportRows(lstRows); }
  LReport(const LReport&) = delete;
  LReport& operator=(const LReport&) = delete;

  // Appends the rows to the empty row list and sets the count.
  virtual void GenerateRows() = 0;
  // The figures of the report, not yet read, for a reader elsewhere; null
  // for a report that reads only in GenerateRows.
  virtual std::unique_ptr<LReportFigures> MakeFigures() const { return nullptr; }
  // GenerateRows from figures of MakeFigures that were read.
  virtual void GenerateRowsFrom(const LReportFigures&) {}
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

 private:
  LReportRow* pLastRow = nullptr;  // the tail of lstRows while AddRow fills it
};

// The total of one category in the by-category report, kept in a list in
// name order.
struct LCategoryTotal {
  LCategoryTotal* pNext = nullptr;
  int nCategory = 0;
  char szName[kShortTextSize] = {};  // the category's display name
  int64_t nExpense = 0;
  int64_t nIncome = 0;
  const char* GetListName() const { return szName; }
};

// Inserts the total in case-insensitive name order, after equal names.
void InsertCategoryTotal(LList<LCategoryTotal>& list, LCategoryTotal* total);

// One sum of the by-category report's statement: the contributions of a
// category of one kind (deposit or not) in accounts of one asset flag.
struct LCategorySum {
  int nCategory = 0;
  bool bDeposit = false;
  bool bAssetAccount = false;
  int64_t nAmount = 0;
  int64_t nLines = 0;                // the contributions summed
  char szName[kShortTextSize] = {};  // the category's display name; empty: not live
};

// The by-category report's figures: its sums over the period, in category
// key order.
class LCategoryFigures : public LReportFigures {
 public:
  explicit LCategoryFigures(const LReportPeriod& period);
  bool Read(LAppSQLDatabase* store) override;

  char szFrom[kShortTextSize] = {};  // the period's first date, "YYYY-MM-DD"
  char szTo[kShortTextSize] = {};    // its last date
  // Read the period's rows in parts side by side, each over a connection
  // of its own (LReportContributions.h): for a reading over a connection
  // new to the book's pages; false reads them in one pass.
  bool bInParts = false;
  std::vector<LCategorySum> sums;
};

class LCategoryReport : public LReport {
 public:
  const LReportPeriod* pPeriod;
  bool bDataChanged = false;  // a journal opened from the report changed data
  LList<LCategoryTotal> lstTotals;

  LCategoryReport(LProfile* profile, const LReportPeriod* period);
  void GenerateRows() override;
  std::unique_ptr<LReportFigures> MakeFigures() const override;
  void GenerateRowsFrom(const LReportFigures& figures) override;
  bool OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row) override;

  // Adds an amount of the category (a sum of contributions of one kind) to
  // its total, making the total under the display name when it is new (an
  // empty name: "Not categorized", at the end of the list).
  void AddAmount(int category, const char* displayName, bool deposit, bool assetAccount, int64_t amount);
  // A deposit into an asset account is income; any other kind is expense,
  // negated; a deposit into a liability account counts nowhere.
  static void ClassifyAmount(LCategoryTotal& total, bool deposit, bool assetAccount, int64_t amount);
  void FreeTotals() { lstTotals.RemoveAll(); }
};

class LPayeeReport : public LReport {
 public:
  const LReportPeriod* pPeriod;
  bool bDataChanged = false;  // a journal opened from the report changed data
  bool bExpandByAccounts;     // list each payee's amount per account below it

  LPayeeReport(LProfile* profile, const LReportPeriod* period, bool expandByAccounts);
  void GenerateRows() override;
  bool OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row) override;
};

class LAccountActivityReport : public LReport {
 public:
  const LReportPeriod* pPeriod;
  int nAccount;

  LAccountActivityReport(LProfile* profile, const LReportPeriod* period, int account);
  void GenerateRows() override;
  bool OpenRowDetail(void*, const LStringList&, const LReportRow*) override { return RebuildOnDoubleClick(); }

 private:
  bool bInvestment = false;  // the account's rows are investments
  bool bAsset = true;        // balances count amounts as they are
};

// Sections of the budget report.
constexpr int kBudgetSectionsAll = 0;
constexpr int kBudgetSectionsExpenses = 1;
constexpr int kBudgetSectionsIncomes = 2;
// Period types of the budget report.
constexpr int kBudgetPeriodMonthly = 0;
constexpr int kBudgetPeriodYearly = 1;

class LBudgetReport : public LReport {
 public:
  int nBudget;
  time_t tStart;
  time_t tEnd;
  int nSections;                          // kBudgetSections...
  int nPeriodType;                        // kBudgetPeriod...: a yearly budget is twelve monthly ones
  char szStartDate[kShortTextSize] = {};  // "YYYY-MM-DD"
  char szEndDate[kShortTextSize] = {};

  LBudgetReport(LProfile* profile, int budget, const LReportPeriod* period, int sections, int periodType);
  void GenerateRows() override;
  bool OpenRowDetail(void*, const LStringList&, const LReportRow*) override { return RebuildOnDoubleClick(); }
};

// The column sets.
extern const LVColDynamicGlobal kCategoryReportColumns[];
extern const LVColDynamicGlobal kPayeeReportColumns[];
extern const LVColDynamicGlobal kAssetActivityColumns[];
extern const LVColDynamicGlobal kLiabilityActivityColumns[];
extern const LVColDynamicGlobal kInvestmentActivityColumns[];
extern const LVColDynamicGlobal kBudgetReportColumns[];

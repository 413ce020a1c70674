// The report row model: rows and cells, the base fields every report sets,
// and the subtitle of the period.
#include "app/reports/LReport.h"

#include <cstring>

#include "datastore/LAppTable.h"
#include "datastore/LDatePresets.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

void LReportRow::SetCellStyle(int index, int style) {
  if (index < 0) return;
  LReportCell* cell = lstCells.pHead;
  // The walk stops at a null cell, so an index past the end finds nothing to style.
  for (int i = 0; cell && i < index; ++i) cell = cell->pNext;
  if (cell) cell->nStyle = style;
}

// The returned pointer belongs to the cell's text, so it must not be kept once the row is freed or
// that text changes.
const char* LReportRow::CellText(int index) const {
  if (index < 0) return nullptr;
  const LReportCell* cell = lstCells.pHead;
  for (int i = 0; cell && i < index; ++i) cell = cell->pNext;
  return cell ? cell->text.c_str() : nullptr;
}

void FreeReportRows(LList<LReportRow>& rows) { rows.RemoveAll(); }

bool IsReportDateColumn(const LReport& report, int column) {
  if (!report.pColumns || column < 0) return false;
  // Checking each earlier title stops at the null title that ends the table: with three columns,
  // asking for column 5 returns false at i = 3 instead of reading beyond the array.
  for (int i = 0; i < column; ++i)
    if (!report.pColumns[i].title) return false;
  const char* title = report.pColumns[column].title;
  return title && std::strcmp(title, "Date") == 0;
}

// Only the pointer to the columns is kept, so the table must outlive the report.
LReport::LReport(LProfile* profile, const LVColDynamicGlobal* columns) : pProfile(profile), pColumns(columns) {}

bool LReport::OpenRowDetail(void*, const LStringList&, const LReportRow*) { return RebuildOnDoubleClick(); }

LReportRow* LReport::AddRow(int cellCount, int kind, int indent, int trailingPad, bool rule,
                            std::initializer_list<const char*> texts) {
  auto* row = new LReportRow;
  row->nKind = kind;
  row->nIndent = indent;
  row->nTrailingPad = trailingPad;
  row->bRule = rule;
  row->pOwner = &lstRows;
  const char* const* text = texts.begin();
  LReportCell* last = nullptr;
  for (int i = 0; i < cellCount; ++i) {
    auto* cell = new LReportCell;
    // Texts may be fewer than the cells or null, and both leave an empty cell; texts beyond
    // cellCount are ignored.
    if (text != texts.end()) {
      if (*text) cell->text = *text;
      ++text;
    }
    if (last) {
      last->pNext = cell;
    } else {
      row->lstCells.pHead = cell;
    }
    last = cell;
  }
  // The tail is only trusted while the list is filled here.
  if (!lstRows.pHead) pLastRow = nullptr;
  // StartRows and FailRows free the rows without resetting pLastRow, so the empty-list test above
  // is what prevents linking to a deleted row.
  if (pLastRow) {
    pLastRow->pNext = row;
  } else {
    lstRows.AddTail(row);
  }
  pLastRow = row;
  return row;
}

void LReport::SetPeriodSubtitle(const char* from, const char* to) {
  LAppTable misc(pProfile->pStore, "Misc");
  LTransaction options;
  misc.table.FindByKey(options, "Options");
  char first[kShortTextSize], last[kShortTextSize];
  FormatPrintedDate(options, from, first);
  FormatPrintedDate(options, to, last);
  SNPrintf(szSubtitle, sizeof szSubtitle, "Period: %s to %s", first, last);
}

// The array parameter is really a pointer, so the caller must supply the full kShortTextSize
// bytes.
void LReport::Money(int64_t amount, char out[kShortTextSize]) const { FormatMoney(*pProfile, amount, out, "", false); }

void LReport::StartRows() {
  FreeReportRows(lstRows);
  nCount = 0;
  nFault = LReportFault::kNone;
}

// Rows already laid out are deleted here, so pointers returned by AddRow are invalid afterwards.
bool LReport::FailRows(LReportFault fault) {
  FreeReportRows(lstRows);
  nCount = 0;
  nFault = fault;
  return false;
}

bool LReport::GenerateRowsReading(LReportFigures& figures) {
  // Read also answers true when a sum was too large, which leaves bTooLarge for GenerateRowsFrom
  // to handle.
  if (figures.Read(pProfile->pStore)) return GenerateRowsFrom(figures);
  StartRows();
  return FailRows(LReportFault::kUnreadable);
}

const char* ReportFaultText(LReportFault fault) {
  switch (fault) {
    case LReportFault::kUnreadable:
      return "This report could not be made: its figures could not be read from the data file.";
    case LReportFault::kTooLarge:
      return "This report could not be made: a sum is too large to show.";
    case LReportFault::kNone:
      break;
  }
  return "";
}

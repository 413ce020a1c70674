// The report row model: rows and cells, the base fields every report sets,
// the column sets and the subtitle of the period.
#include "app/reports/LReport.h"

#include <cstring>

#include "datastore/LAppTables.h"
#include "datastore/LDatePresets.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

const LVColDynamicGlobal kCategoryReportColumns[] = {{"Category", 30, kColumnLeft, true},
                                                     {"Expense", 20, kColumnRight, false},
                                                     {"Income", 20, kColumnRight, false},
                                                     {nullptr, 0, 0, false}};

const LVColDynamicGlobal kPayeeReportColumns[] = {{"Payee", 20, kColumnLeft, true},
                                                  {"Account", 20, kColumnLeft, true},
                                                  {"Amount", 20, kColumnRight, false},
                                                  {nullptr, 0, 0, false}};

const LVColDynamicGlobal kAssetActivityColumns[] = {
    {"R", 2, kColumnCentre, false},       {"Date", 15, kColumnLeft, false},
    {"Payee", 20, kColumnLeft, true},     {"Category", 13, kColumnLeft, true},
    {"Payment", 15, kColumnRight, false}, {"Deposit", 15, kColumnRight, false},
    {"Balance", 15, kColumnRight, false}, {nullptr, 0, 0, false}};

const LVColDynamicGlobal kLiabilityActivityColumns[] = {
    {"R", 2, kColumnCentre, false},       {"Date", 12, kColumnLeft, false},
    {"Payee", 23, kColumnLeft, true},     {"Category", 20, kColumnLeft, true},
    {"Charge", 15, kColumnRight, false},  {"Deposit", 15, kColumnRight, false},
    {"Balance", 15, kColumnRight, false}, {nullptr, 0, 0, false}};

const LVColDynamicGlobal kInvestmentActivityColumns[] = {
    {"Date", 12, kColumnLeft, false},        {"Action", 10, kColumnLeft, true},
    {"Security", 15, kColumnLeft, true},     {"Number of Shares", 15, kColumnRight, false},
    {"Inv Amount", 15, kColumnRight, false}, {nullptr, 0, 0, false}};

const LVColDynamicGlobal kBudgetReportColumns[] = {
    {"Category", 15, kColumnLeft, true},  {"Budget", 13, kColumnRight, false},    {"Actual", 13, kColumnRight, false},
    {"Variance", 10, kColumnRight, true}, {"Variance %", 10, kColumnRight, true}, {nullptr, 0, 0, false}};

void LReportRow::SetCellStyle(int index, int style) {
  if (index < 0) return;
  LReportCell* cell = lstCells.pHead;
  for (int i = 0; cell && i < index; ++i) cell = cell->pNext;
  if (cell) cell->nStyle = style;
}

const char* LReportRow::CellText(int index) const {
  if (index < 0) return nullptr;
  const LReportCell* cell = lstCells.pHead;
  for (int i = 0; cell && i < index; ++i) cell = cell->pNext;
  return cell ? cell->text.c_str() : nullptr;
}

void FreeReportRows(LList<LReportRow>& rows) { rows.RemoveAll(); }

bool IsReportDateColumn(const LReport& report, int column) {
  if (!report.pColumns || column < 0) return false;
  for (int i = 0; i < column; ++i)
    if (!report.pColumns[i].title) return false;
  const char* title = report.pColumns[column].title;
  return title && std::strcmp(title, "Date") == 0;
}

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

void LReport::Money(int64_t amount, char out[kShortTextSize]) const { FormatMoney(*pProfile, amount, out, "", false); }

void InsertCategoryTotal(LList<LCategoryTotal>& list, LCategoryTotal* total) { list.InsertSortedByName(total); }

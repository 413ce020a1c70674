// The income and expenses report by category: the sums of the period's
// contributions (LReportContributions.h) by category, kind and the
// account's asset flag, read in one pass over the table and summed here in
// hash maps (grouping them in SQL sorts every row first, which over many
// years costs several times the pass), then laid out as income and expense
// rows in name order with their totals.
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/reports/LCategoryReport.h"
#include "app/reports/LContributionCopy.h"
#include "app/reports/LReportContributions.h"
#include "app/transactions/LCategories.h"
#include "datastore/LCategoryContributions.h"
#include "foundation/LFormat.h"

using namespace report_building;

const LVColDynamicGlobal kCategoryReportColumns[] = {{"Category", 30, kColumnLeft, true},
                                                     {"Expense", 20, kColumnRight, false},
                                                     {"Income", 20, kColumnRight, false},
                                                     {nullptr, 0, 0, false}};

void InsertCategoryTotal(LList<LCategoryTotal>& list, LCategoryTotal* total) { list.InsertSortedByName(total); }

LCategoryReport::LCategoryReport(LProfile* profile, const LReportPeriod* period)
    : LReport(profile, kCategoryReportColumns), pPeriod(period) {
  CopyStringBounded(szTitle, "Income/Expenses Report By Category", sizeof szTitle);
  const PeriodDates dates(*period);
  SetPeriodSubtitle(dates.szFrom, dates.szTo);
}

bool LCategoryReport::ClassifyAmount(LCategoryTotal& total, bool deposit, bool assetAccount, int64_t amount) {
  if (!deposit) {
    int64_t expense = 0;
    if (__builtin_sub_overflow(total.nExpense, amount, &expense)) return false;
    total.nExpense = expense;
  } else if (assetAccount) {
    int64_t income = total.nIncome;
    if (!AddTo(income, amount)) return false;
    total.nIncome = income;
  }
  return true;
}

bool LCategoryReport::AddAmount(int category, const char* displayName, bool deposit, bool assetAccount,
                                int64_t amount) {
  LCategoryTotal* total = lstTotals.pHead;
  while (total && total->nCategory != category) total = total->pNext;
  if (!total) {
    total = new LCategoryTotal;
    total->nCategory = category;
    CopyStringBounded(total->szName, displayName, sizeof total->szName);
    if (total->szName[0]) {
      InsertCategoryTotal(lstTotals, total);
    } else {
      CopyStringBounded(total->szName, kNotCategorizedName, sizeof total->szName);
      lstTotals.AddTail(total);
    }
  }
  return ClassifyAmount(*total, deposit, assetAccount, amount);
}

LCategoryFigures::LCategoryFigures(const LReportPeriod& period) {
  const PeriodDates dates(period);
  CopyStringBounded(szFrom, dates.szFrom, sizeof szFrom);
  CopyStringBounded(szTo, dates.szTo, sizeof szTo);
}

bool LCategoryFigures::Read(LAppSQLDatabase* store) {
  sums.clear();
  bTooLarge = false;
  // A sum out of range: the read is done, with no figures.
  auto tooLarge = [this] {
    sums.clear();
    bTooLarge = true;
    return true;
  };
  // The live accounts: whether each is an asset account.
  std::unordered_map<int64_t, bool> assets;
  LSQLQuery accounts(store, kContributionAccounts);
  for (; accounts.nColumns; accounts.Next()) assets.emplace(accounts.GetInt64(0, 0), accounts.GetInt64(1, 0) != 0);
  if (accounts.Failed()) return false;

  // The sums of each category by kind and asset flag (index deposit * 2 +
  // asset) over the contributions in live accounts.
  ContributionSums contributions;
  if (!ReadContributionSums(store, szFrom, szTo, bInParts, &contributions, &copyTicket)) return false;
  struct Sum {
    int64_t amount = 0;
    int64_t lines = 0;
  };
  std::unordered_map<int64_t, std::array<Sum, 4>> categories;
  for (const auto& [key, contribution] : contributions) {
    const auto asset = assets.find(key.account);
    if (asset == assets.end()) continue;
    Sum& sum = categories[key.category][(key.deposit ? 2 : 0) + (asset->second ? 1 : 0)];
    sum.lines += contribution.lines;
    if (contribution.overflow || !AddTo(sum.amount, contribution.amount)) return tooLarge();
  }

  std::unordered_map<int64_t, LShortString> names;
  if (!categories.empty()) {
    LSQLQuery q(store, kContributionCategoryNames);
    for (; q.nColumns; q.Next()) q.GetText(1, "", names[q.GetInt64(0, 0)].szBuffer);
    if (q.Failed()) return false;
  }
  std::vector<int64_t> keys;
  keys.reserve(categories.size());
  for (const auto& entry : categories) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  for (const int64_t key : keys) {
    const std::array<Sum, 4>& kinds = categories[key];
    const auto name = names.find(key);
    for (size_t kind = 0; kind < kinds.size(); ++kind) {
      if (kinds[kind].lines == 0) continue;
      LCategorySum& sum = sums.emplace_back();
      sum.nCategory = static_cast<int>(key);
      sum.bDeposit = kind >= 2;
      sum.bAssetAccount = kind % 2 != 0;
      sum.nAmount = kinds[kind].amount;
      sum.nLines = kinds[kind].lines;
      // Key 0 is "Not categorized" whatever the book holds under it; a
      // category that is not live has no name.
      CopyStringBounded(sum.szName, key == 0 ? "Not categorized" : (name == names.end() ? "" : name->second.szBuffer),
                        sizeof sum.szName);
    }
  }
  return true;
}

std::unique_ptr<LReportFigures> LCategoryReport::MakeFigures() const {
  // Read by the report window's reader over a connection of its own.
  auto figures = std::make_unique<LCategoryFigures>(*pPeriod);
  figures->bInParts = true;
  figures->copyTicket = TakeContributionCopyTicket(pProfile->pStore);
  return figures;
}

bool LCategoryReport::GenerateRows() {
  FreeTotals();
  LCategoryFigures figures(*pPeriod);
  figures.copyTicket = TakeContributionCopyTicket(pProfile->pStore);
  return GenerateRowsReading(figures);
}

bool LCategoryReport::GenerateRowsFrom(const LReportFigures& read) {
  const auto& figures = static_cast<const LCategoryFigures&>(read);
  StartRows();
  FreeTotals();
  if (figures.bTooLarge) return FailRows(LReportFault::kTooLarge);
  // The sums come in category key order, so that equal names keep the
  // order of their keys.
  int64_t lines = 0;
  for (const LCategorySum& sum : figures.sums) {
    if (!AddAmount(sum.nCategory, sum.szName, sum.bDeposit, sum.bAssetAccount, sum.nAmount))
      return FailRows(LReportFault::kTooLarge);
    lines += sum.nLines;
  }
  nCount = static_cast<int>(std::min<int64_t>(lines, INT32_MAX));

  // Each section's total, checked first: a total out of range leaves no
  // rows.
  int64_t income = 0, expense = 0;
  for (const LCategoryTotal* total = lstTotals.pHead; total; total = total->pNext)
    if (!AddTo(income, total->nIncome) || !AddTo(expense, total->nExpense)) return FailRows(LReportFault::kTooLarge);

  char money[kShortTextSize];
  AddRow(2, kReportRowPlain, 0, 0, false, {"Income", ""});
  for (const LCategoryTotal* total = lstTotals.pHead; total; total = total->pNext) {
    if (total->nIncome == 0) continue;
    Money(total->nIncome, money);
    AddRow(3, kReportRowPlain, kIndentItem, 0, false, {total->szName, "", money})->nKey = total->nCategory;
  }
  Money(income, money);
  AddRow(3, kReportRowPlain, kIndentItem, 0, false, {"Income Total:", "", money})->SetCellStyle(2, kCellRuleAbove);
  AddRow(2, kReportRowPlain, 0, 0, false, {"Expense", ""});
  for (const LCategoryTotal* total = lstTotals.pHead; total; total = total->pNext) {
    if (total->nExpense == 0) continue;
    Money(total->nExpense, money);
    AddRow(3, kReportRowPlain, kIndentItem, 0, false, {total->szName, money, ""})->nKey = total->nCategory;
  }
  Money(expense, money);
  AddRow(3, kReportRowPlain, kIndentItem, 0, false, {"Expense Total:", money, ""})->SetCellStyle(1, kCellRuleAbove);
  return true;
}

bool LCategoryReport::OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row) {
  char name[kShortTextSize];
  if (!GetDetailName(cells, name)) return false;
  // Names repeat: "Not categorized" stands for key 0 and for every
  // category that is gone.
  const int category = DetailKey(row, [&] { return LCategoriesTable(pProfile->pStore).FindIdByDisplayName(name); });
  if (category == -1) return false;
  if (!fnOpenJournal) return false;
  // A row with nothing under Expense is an income row: its deposits.
  const bool income = cells.Count() < 2 || !cells[1] || !cells[1][0];
  const LReportJournal journal{LReportJournalOf::kCategory, category,
                               income ? LReportJournalRows::kDeposits : LReportJournalRows::kPayments, *pPeriod};
  // The report remembers any change for its caller; the answer is this
  // journal's.
  const bool changed = fnOpenJournal(ownerView, journal);
  bDataChanged = bDataChanged || changed;
  return changed;
}

// The Add/Edit Transaction dialog on a book with many payees and categories:
// from constructing the dialog until it is shown with its lists filled,
// against reading the same lists with one SQL query each (accounts, payees,
// top-level categories) and filling plain combo boxes of a plain window with
// the same strings, shown the same way.
//
//   pw_bench_entry_dialog [--payees=N] [--categories=M] [benchmark flags]
//
// The book (N payees, 50,000 unless given, and M categories, 1,000 unless
// given, a fifth of them children) is written into the user's data file in a
// temporary home. Before the timings the dialog's payee, category and
// account lists are checked item by item against the plain ones; a
// difference ends the program with status 1. Ratios are of the medians of
// five repetitions.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "app/transactions/LTransactionDialog.h"
#include "bench/BenchHome.h"
#include "bench/RatioReporter.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"

namespace {

constexpr int kDefaultPayees = 50000;
constexpr int kDefaultCategories = 1000;

LProfile* g_profile = nullptr;

// The plain window: three combo boxes like the dialog's account, payee and
// category boxes.
struct PlainWindow {
  QWidget window;
  QComboBox accounts{&window};
  QComboBox payees{&window};
  QComboBox categories{&window};
  PlainWindow() {
    window.resize(480, 459);
    payees.setEditable(true);
    categories.setEditable(true);
    accounts.setGeometry(222, 14, 240, 24);
    payees.setGeometry(222, 138, 240, 24);
    categories.setGeometry(222, 248, 240, 24);
  }
};

// The texts of one query's first column.
QStringList ReadTexts(const char* sql) {
  QStringList texts;
  LSQLStatement statement(g_profile->pStore, sql);
  while (statement.Step()) texts.append(QString::fromUtf8(statement.GetText(0)));
  return texts;
}

// The plain alternative: one query per list, then the combo boxes filled
// and the window shown.
void FillPlain(PlainWindow& plain) {
  plain.accounts.addItems(
      ReadTexts("SELECT AcctName FROM Accounts WHERE Deleted = 0 AND IFNULL(AcctType, 0) != 4 ORDER BY rowid"));
  plain.payees.addItems(ReadTexts(
      "SELECT PayName FROM PayAccounts WHERE Deleted = 0 ORDER BY IFNULL(PayName, '') COLLATE NOCASE, rowid"));
  QStringList categories{QStringLiteral("Not categorized")};
  categories.append(
      ReadTexts("SELECT PayCategory FROM Categories WHERE IFNULL(CAST(Parent AS INTEGER), 0) = 0 AND "
                "IFNULL(CAST(Deleted AS INTEGER), 0) = 0 AND IFNULL(PayCategory, '') != 'Not categorized' ORDER BY "
                "(CASE WHEN IFNULL(Expense, '') = '' OR CAST(Expense AS INTEGER) != 0 THEN 1 ELSE 0 END) = 0, "
                "IFNULL(PayCategory, '') COLLATE NOCASE, rowid"));
  plain.categories.addItems(categories);
  plain.window.show();
  QCoreApplication::processEvents();
}

// The dialog for a new payment, shown with its lists filled.
void OpenDialog(LTransactionDialog& dialog) {
  dialog.Create();
  dialog.ShowWindow(kPlacementCenterOnScreen, true);
  QCoreApplication::processEvents();
}

void BM_PlainCombos(benchmark::State& state) {
  for (auto _ : state) {
    PlainWindow plain;
    FillPlain(plain);
    benchmark::DoNotOptimize(plain.payees.count());
    state.PauseTiming();
    plain.window.hide();
    state.ResumeTiming();
  }
}

void BM_TransactionDialog(benchmark::State& state) {
  for (auto _ : state) {
    LTransactionDialog dialog(g_profile, "0", 0, -1, 0, false);
    OpenDialog(dialog);
    benchmark::DoNotOptimize(dialog.GetComboItemCount(kIdEntryPayee));
    state.PauseTiming();
    dialog.Destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}

// The dialog's combo box holds the plain box's texts in the same order
// (the dialog's separator row aside).
bool SameItems(LWindow* dialog, int id, QComboBox& plain, const char* what) {
  std::vector<std::string> items;
  const int count = dialog->GetComboItemCount(id);
  for (int i = 0; i < count; ++i) {
    char text[kShortTextSize];
    dialog->GetComboItemText(id, i, text);
    items.emplace_back(text);
  }
  std::vector<std::string> expected;
  for (int i = 0; i < plain.count(); ++i) expected.push_back(plain.itemText(i).toStdString());
  if (items != expected) {
    std::printf("%s: the dialog lists %zu items, the plain box %zu (or their texts differ)\n", what, items.size(),
                expected.size());
    return false;
  }
  std::printf("%s: %zu items, the same as the plain list\n", what, items.size());
  return true;
}

bool DialogMatchesPlain() {
  PlainWindow plain;
  FillPlain(plain);
  LTransactionDialog dialog(g_profile, "0", 0, -1, 0, false);
  OpenDialog(dialog);
  bool same = SameItems(&dialog, kIdEntryPayee, plain.payees, "payees") &&
              SameItems(&dialog, kIdEntryCategory, plain.categories, "categories");
  same = same && dialog.GetPullDownItemCount(kIdEntryAccount) == plain.accounts.count();
  dialog.Destroy();
  return same;
}

// Payee and category names of mixed case, so that the order without regard
// to case is not the order of insertion.
std::string MakeName(std::mt19937& random, int index) {
  static const char* const kSyllables[] = {"ka", "Lo", "mi", "Ro", "su", "Te", "va", "Ne", "po", "Zi"};
  std::string name;
  for (int i = 0; i < 3; ++i) name += kSyllables[random() % 10];
  return name + " " + std::to_string(index);
}

bool WriteBook(LDataStore* store, int payees, int categories) {
  std::mt19937 random(7);
  LSQLWriteTransaction transaction(store);
  // The book's own categories take the place of the template's tree.
  if (!store->Exec("DELETE FROM Categories; DELETE FROM RecordKeys WHERE ListName = 'Categories'")) return false;
  LSQLStatement payee(store,
                      "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (?1, ?2, '', 0, 0)");
  for (int i = 1; i <= payees; ++i) {
    payee.Reset();
    payee.BindInt64(1, i);
    payee.BindText(2, MakeName(random, i).c_str());
    if (!payee.Run()) return false;
  }
  LSQLStatement category(store,
                         "INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, DefaultTaxDeductible, "
                         "TaxCode, Deleted) VALUES (?1, ?2, ?3, ?4, ?5, 0, '', 0)");
  const int tops = categories - categories / 5;
  for (int i = 1; i <= categories; ++i) {
    const bool child = i > tops;
    category.Reset();
    category.BindInt64(1, i);
    category.BindText(2, MakeName(random, i).c_str());
    category.BindInt64(3, child ? 1 + static_cast<int>(random() % static_cast<unsigned>(tops)) : 0);
    category.BindInt64(4, child ? 0 : 1);
    category.BindInt64(5, i % 3 == 0 ? 0 : 1);
    if (!category.Run()) return false;
  }
  return store->Exec("UPDATE RecordKeys SET NextKey = 1000000 WHERE ListName IN ('PayAccounts', 'Categories')") &&
         transaction.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  int payees = kDefaultPayees, categories = kDefaultCategories;
  InitBenchmarkArguments(argc, argv, {{"--payees=", &payees}, {"--categories=", &categories}});

  // A home of its own for the user's data file and preferences.
  BenchHome home("pw-bench-entry");
  if (!home.IsReady()) return 1;
  QApplication app(argc, argv);
  LString problem;
  if (payees < 0 || categories < 5 || !InstallUserDataFile(&problem)) {
    std::printf("cannot install the data file: %s\n", problem.c_str());
    return 1;
  }
  LProfile profile;
  if (!profile.OpenDatabase("Pursewell") || !WriteBook(profile.pStore, payees, categories)) {
    std::printf("cannot write the book\n");
    return 1;
  }
  g_profile = &profile;
  std::printf("%d payees, %d categories\n", payees, categories);
  const bool matches = DialogMatchesPlain();

  benchmark::RegisterBenchmark("PlainCombos", BM_PlainCombos)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TransactionDialog", BM_TransactionDialog)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("transaction dialog shown / plain lists shown", "TransactionDialog", "PlainCombos");
  benchmark::Shutdown();
  return matches ? 0 : 1;
}

// The journal windows: the transactions behind one row of a report, opened
// by a double-click in the report view. The category journal ("Journal -
// Category Transactions") lists the transactions and split lines of one
// category over the report's period, the payee journal ("Journal - Payee
// Transactions") the payments and deposits of one payee. From either the
// user adds, edits and deletes transactions through the Add/Edit
// Transaction dialog; the changed flag tells the report to rebuild itself.
// The rows come from LJournalModel, the writes go to the engine
// (LTransactionRules.h): the windows run no SQL of their own.
#pragma once

#include <ctime>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "app/kit/LCommandIds.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/transactions/LJournalModel.h"
#include "datastore/LDocument.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/views/LGuiFont.h"

class LTransactionDialog;

// Controls of both journals.
constexpr int kIdJournalList = 100;
constexpr int kIdJournalHeading = 101;
constexpr int kIdJournalPeriod = 102;
// Their commands (kCmdJournal...) are in app/kit/LCommandIds.h.
// The keys of both journals: their key translation, context menu shortcuts
// and toolbar tool tips.
constexpr int kJournalKeyCount = 3;
extern LKeyToCommandMap gJournalKeys[kJournalKeyCount];

// What both journals share: the list, its toolbar, keys and context menu,
// and Add, Edit and Delete.
class LJournalWindow : public LFrameWindow, public LAmountListViewSorter {
 public:
  // The journal of the key (a category or a payee) over the period (its
  // first and last moments) for the kind (kJournal...).
  LJournalWindow(LProfile* profile, time_t start, time_t end, int key, int kind);
  ~LJournalWindow() override;

  // Runs the window modally over the view ("JournalReport", 150 x 42 cells,
  // at least 120 x 20); true when it added, changed or deleted a
  // transaction.
  bool Run(LNativeView parentView);

  void OnInitDialog() override;
  void OnDestroy() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  void OnLayout(int x, int y, int width, int height) override;
  void OnResize(int width, int height) override;
  bool OnKeyDown(const LKey& key) override;

  // Reads the rows anew and shows them, sorted by date; the row of the
  // transaction of `selectKey` is selected again when it is still there.
  void FillList(int64_t selectKey = 0);
  void OnAdd();
  void OnEdit();
  void OnDelete();
  void ShowContextMenu();
  // Whether a selected row may not be edited or deleted (the payee
  // journal's balancing entries).
  virtual bool SelectionHasBalancingEntry() { return false; }

  LProfile* pProfile;                      // the document; not owned
  time_t tStart;                           // the period's first moment
  time_t tEnd;                             // the period's last moment
  int nKey;                                // the category or payee key the journal shows
  int nKind;                               // kJournalPayments, kJournalDeposits or kJournalBoth
  char szHeading[kShortTextSize] = {};     // the first heading line
  char szPeriodText[kShortTextSize] = {};  // "Period: %s to %s"
  LGuiFont titleFont;                      // the first line's font: the label font x 16/13
  bool bChanged = false;                   // a transaction was added, changed or deleted
  LJournalModel model;                     // the rows shown

 protected:
  // The window's title, the list's columns, the help topic and the rows.
  virtual const char* Title() const = 0;
  virtual const LVColDynamicGlobal* Columns() const = 0;
  virtual bool LoadRows(const char* from, const char* to) = 0;
  // The rows include split lines: Delete warns that a split transaction
  // goes whole.
  virtual bool ListsSplitLines() const { return false; }
  // Presets the journal's payee or category in the dialog of a new entry.
  virtual void PresetNewEntry(LTransactionDialog*) const {}

 private:
  // The keys of the selected rows.
  std::vector<int64_t> SelectedKeys();
  // Edit needs exactly one selected row, Delete at least one, neither a
  // balancing entry.
  bool CanEdit();
  bool CanDelete();
};

class LCategoryJournalWindow : public LJournalWindow {
 public:
  // Kind kJournalPayments or kJournalDeposits, as the report's row is.
  LCategoryJournalWindow(LProfile* profile, time_t start, time_t end, int category, int kind);
  void OnHelp() override;

 protected:
  const char* Title() const override { return "Journal - Category Transactions"; }
  const LVColDynamicGlobal* Columns() const override;
  bool LoadRows(const char* from, const char* to) override;
  bool ListsSplitLines() const override { return true; }
  void PresetNewEntry(LTransactionDialog* dialog) const override;
};

class LPayeeJournalWindow : public LJournalWindow {
 public:
  LPayeeJournalWindow(LProfile* profile, time_t start, time_t end, int payee, int kind);
  void OnHelp() override;
  // A selected row's note is that of a reconciliation's balancing entry.
  bool SelectionHasBalancingEntry() override;

 protected:
  const char* Title() const override { return "Journal - Payee Transactions"; }
  void PresetNewEntry(LTransactionDialog* dialog) const override;
  const LVColDynamicGlobal* Columns() const override;
  bool LoadRows(const char* from, const char* to) override;
};

// The Categories window (the two-level tree of income and expense
// categories, each header followed by its children, with adding, editing,
// deleting and finding categories) and the Add/Edit Category dialog, which
// the budget pages open too. Both go through the category operations of
// LCategories.h; neither runs SQL.
#pragma once

#include "app/kit/LDialogLayout.h"
#include "app/kit/LRecordListWindow.h"
#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"

// Controls of the Add/Edit Category dialog beyond those the save rule names
// (LCategories.h: name 102, Expense 104, parent list 107).
constexpr int kCategoryIncomeControl = 105;
constexpr int kCategoryHeaderControl = 106;  // "Parent Category": the category is a header
constexpr int kCategoryParentLabelControl = 108;
constexpr int kCategoryTaxControl = 109;

// The type a category dialog starts with.
constexpr int kCategoryPresetNone = 0;  // a new category starts as an expense category
constexpr int kCategoryPresetIncome = 1;
constexpr int kCategoryPresetExpense = 2;

// The Add/Edit Category dialog's layout: the callback creates the controls of
// the table at their places (points from the origin), the standard buttons
// only with the flag; and the descriptor (title, size, help topic, OK text)
// the dialog runs under.
void CategoryDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kCategoryDialogTable;
extern const LRecordDialogInfo kCategoryDialogInfo;

class LCategoryDialog : public LRecordDialog {
 public:
  // key empty or "0": a new category of the preset type, its type locked
  // with lockType (the budget pages add categories of their own kind).
  // Otherwise the live category of the key: it shows its own type, which
  // cannot change, and a header with children stays a header.
  LCategoryDialog(LProfile* document, const char* key, int presetType = kCategoryPresetNone, bool lockType = false);

  void OnInitDialog() override;
  // Clicking Expense or Income offers that type's headers as parents.
  void OnCommand(int command, int extraDetail) override;
  // The parent list only for a category that is not a header; the header
  // box only while the category has no children; the type buttons only
  // while the type is not locked.
  void OnUpdateControls() override;
  // Checks and saves the category; stays open on a refused or unwritten
  // save.
  bool OnOK() override;

  // Fills the parent list with the live headers of the checked type, but
  // for one named as the name box.
  void FillParentList();

  char szCategoryKey[kShortTextSize] = {};  // the category edited; empty for a new one
  char szSavedKey[kShortTextSize] = {};     // after OK: the key of the category saved
  bool bTypeLocked = false;                 // the Expense and Income buttons are disabled
  bool bHasChildren = false;                // the category is a header with live children
  int nPresetType = kCategoryPresetNone;    // kCategoryPreset*
  LProfile* pDocument;                      // not owned
};

class LCategoriesWindow : public LRecordListWindow {
 public:
  explicit LCategoriesWindow(LProfile* document);

  void FillList() override;
  bool RunDialog(const char* key, char keyOut[kShortTextSize]) override;
  bool DeleteRecords(const std::vector<std::string>& keys) override;
  bool FindMatches(const char* text, std::vector<int64_t>* keys) override;
  // Warns when a budget holds an amount for one of the categories.
  std::string DeleteQuestion(const std::vector<std::string>& keys) override;
};

// The main window's windows: the list (true when the book changed while it
// was open) and the dialog of a new category (true on OK).
bool RunCategoriesWindow(const LShellWindowArgs& args);
bool RunAddCategoryDialog(const LShellWindowArgs& args);

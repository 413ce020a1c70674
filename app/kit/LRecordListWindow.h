// The frame window that the list windows of named records (accounts,
// payees, categories, securities) are built on: one list (control 100) whose hidden
// column 0 holds each row's key, a toolbar of Add, Delete and Edit, the keys
// and the context menu of those and of Find and Find Next, Find through the
// one-line text prompt, and the program's banner in the status bar. A window
// of one kind gives its texts and columns, its rows, its dialog, its delete
// and its search; it asks the engine for them and runs no SQL of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/kit/LCommandIds.h"
#include "app/kit/LListFrameWindow.h"
#include "app/kit/LTextPrompt.h"
#include "datastore/LDocument.h"
#include "toolkit/LListView.h"

// The list's control id; the windows' commands are the kCmdList... of
// LCommandIds.h.
constexpr int kIdRecordList = kIdFrameList;

// LRecordListInfo::sortColumn of a list that opens in the order its rows
// are given.
constexpr int kRecordListUnsorted = -1;

// The keys of every record list window (the Accounts window and the
// categories, payees and securities): its key translation, context menu
// shortcuts and toolbar tool tips.
constexpr int kRecordListKeyCount = 5;
extern LKeyToCommandMap gRecordListKeys[kRecordListKeyCount];

// The label of the text prompt of every Find.
constexpr const char* kFindPromptLabel = "Enter the string you want to search for here.";

// What tells one kind of record list window from another.
struct LRecordListInfo {
  const char* title;                  // the window's title, "Payees"
  const char* placementName;          // placement section and toolbar name, "PayeesList"
  const char* helpTopic;              // "payeedlg"
  const LVColDynamicGlobal* columns;  // column 0 is the hidden key
  int sortColumn;                     // the column the list sorts by when it opens, or kRecordListUnsorted
  const char* addTip;                 // the toolbar's tool tips
  const char* deleteTip;
  const char* editTip;
  int addIcon;  // the pictures of Add and Edit (kIcon...)
  int editIcon;
  const char* deleteQuestion;  // asked before Delete, with the buttons "Delete" and "Cancel"
  const char* deleteHeading;
  const char* deleteFailed;    // shown when the delete was not written
  const char* findTitle;       // the prompt's title and the heading of its messages
  const char* notFoundFormat;  // "%s": the search text
  const char* notFoundHeading;
  const char* noMoreFormat;               // "%s": the search text; heading "Search Complete"
  const char* deleteFailedOne = nullptr;  // shown instead when one record was to go; null: deleteFailed
  int widthCells = 50;                    // the window's width when it first opens and at the least, in character cells
};

class LRecordListWindow : public LListFrameWindow, public LListViewSorter {
 public:
  LRecordListWindow(LProfile* document, const LRecordListInfo& info);

  void OnInitDialog() override;
  // Find and Find Next besides the frame's commands.
  void OnCommand(int command, int extraDetail) override;
  // Find and Find Next after the frame's items.
  void AddContextMenuItems(LPopupMenu& menu) override;
  // The list's order as the sorter gives it; a sort of the list (a click on
  // a column's header too) makes the keys kept in list order stale.
  int Compare(const char* textA, const char* textB) override;

  // ---- What each kind gives ----
  // Fills the list anew from the book, sorted as it was.
  virtual void FillList() = 0;
  // Runs the kind's Add/Edit dialog for the key (empty: a new record); true
  // on OK with the key of the record saved in keyOut.
  virtual bool RunDialog(const char* key, char keyOut[kShortTextSize]) = 0;
  // Marks the records of the keys deleted; false when that was not written.
  virtual bool DeleteRecords(const std::vector<std::string>& keys) = 0;
  // The sorted keys of the records the search text finds; false when the
  // search could not be run.
  virtual bool FindMatches(const char* text, std::vector<int64_t>* keys) = 0;
  // The question Delete asks about the keys.
  virtual std::string DeleteQuestion(const std::vector<std::string>& keys);
  // Whether the records of the keys may go at all; a kind that refuses says
  // why before it answers false.
  virtual bool MayDelete(const std::vector<std::string>& keys);

  // ---- The commands ----
  // The dialog for a new record; the list refilled on OK, the new row
  // selected.
  void OnAdd() override;
  // The dialog for the one selected row; the list refilled on OK.
  void OnEdit() override;
  // After the question, the selected records deleted and the list refilled.
  void OnDelete() override;
  // The text prompt, then the first row from the top the text finds.
  void OnFind();
  // After a successful Find, the next row the text finds; past the last one
  // says so and starts at the top again the next time.
  void OnFindNext();

  // Fills the list anew with rows of a key and one text (column 1), sorted
  // as the list was: the rows go in already in the list's order when it
  // sorts by that text, so its sort is one pass.
  void FillKeyedTextRows(size_t count, const std::function<int64_t(size_t)>& key,
                         const std::function<const char*(size_t)>& text);
  // The key (column 0) of the row; the empty text when there is none.
  void GetRowKey(int row, char key[kShortTextSize]);
  // The keys of the selected rows in list order.
  std::vector<std::string> GetSelectedKeys();
  // Selects the row of the key, scrolled into view; false when no row has it.
  bool SelectRowOfKey(const char* key);

  LProfile* pDocument;                   // the main window's document; not owned
  std::vector<int64_t> rowKeys;          // the rows' keys in list order, for the search; see bRowKeysStale
  bool bRowKeysStale = true;             // rowKeys no longer follows the list (refilled or sorted since)
  size_t nSortCompares = 0;              // comparisons the list's sorts asked for, counted while filling
  const LRecordListInfo& info;           // static
  char szFindText[kShortTextSize] = {};  // the last search text
  int nFindRow = -1;                     // row of the last match; -1: the next search starts at the top
  bool bFound = false;                   // the last Find or Find Next found a row

 private:
  // Selects only the first row from `first` on that the search text finds
  // and scrolls it into view; the row, -1 when there is none.
  int SelectNextMatch(int first);
  // rowKeys read anew from the list's key column when it is stale.
  void UpdateRowKeys();
  // FillList, the keys kept marked stale first.
  void Reload();
  // Refills the list and selects the row of the key.
  void Refill(const char* key);
};

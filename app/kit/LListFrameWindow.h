// The frame the list windows share (the record lists of accounts, payees,
// categories and securities, both scheduled lists, the budgets): a status
// bar with the program's banner, a toolbar with Add, Delete and Edit, one
// list (control 100) with a hidden column of each row's key, the
// list's double click (Edit), right click (the context menu) and selection
// commands, the window's keys and help topic, and a context menu of Add,
// Delete and Edit. A window of one kind gives its commands, adds its own
// controls, menu items and commands, and does what Add, Delete and Edit
// mean for its records.
#pragma once

#include <string>
#include <vector>

#include "app/kit/LKeyBindingTables.h"
#include "app/kit/LToolBarIcons.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/LListView.h"
#include "toolkit/frame/LPopupMenu.h"

// The list's control id in every list window.
constexpr int kIdFrameList = 100;

// The commands of a family of list windows.
struct LListFrameCommands {
  int add;  // the commands of the toolbar, the keys and the context menu
  int del;
  int edit;                      // the list's double click too
  int contextMenu;               // the list's right click
  int selection;                 // sent when the list's selection changes
  const LKeyToCommandMap* keys;  // the windows' keys; static
  int keyCount;
};

// What tells one list window's frame from another's.
struct LListFrameInfo {
  const char* title;          // the window's title
  const char* placementName;  // the placement's preference section
  const char* toolBarName;
  const char* helpTopic;
  int widthCells;      // the width when the window first opens and at the least, in character cells
  const char* addTip;  // the tool tips of the toolbar's Add, Delete and Edit
  const char* deleteTip;
  const char* editTip;
  int addIcon;  // the pictures of Add and Edit (kIcon...): what the window acts on
  int editIcon;
  LListFrameCommands commands;
};

class LListFrameWindow : public LFrameWindow {
 public:
  explicit LListFrameWindow(const LListFrameInfo& frame) : frame(frame) {}

  // Runs the window modally over the view at its saved placement (the
  // frame's width by 25 character cells, at least that width by 15).
  void Run(LNativeView parentView);

  void OnDestroy() override;
  // Edit for one selected row that may be edited, Delete for any.
  void OnUpdateControls() override;
  // Add, Delete, Edit and the context menu; the controls are brought up to
  // date after each. Other commands go to the frame window.
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  // The list fills the client area between the toolbar and the status bar.
  void OnLayout(int x, int y, int width, int height) override;
  bool OnKeyDown(const LKey& key) override;

  // ---- What each kind gives ----
  virtual void OnAdd() = 0;
  virtual void OnEdit() = 0;
  virtual void OnDelete() = 0;
  // Whether Edit applies to the one selected row.
  virtual bool CanEditSelection() { return true; }
  // The kind's items after Add, Delete and Edit.
  virtual void AddContextMenuItems(LPopupMenu& menu) { (void)menu; }

  // Add, Delete and Edit, then the kind's items, at the mouse.
  void ShowContextMenu();

  // The keys of the list's rows (its key column), in list order: taken
  // before an Add whose dialog does not tell the new record's key, so that
  // SelectAddedRow finds its row.
  std::vector<std::string> GetListKeys();
  // Selects the first row whose key is not among keysBefore (the record an
  // Add wrote), scrolled into sight; false when there is none.
  bool SelectAddedRow(std::vector<std::string> keysBefore);

  LListFrameInfo frame;  // copied from the kind's static description
  int nKeyColumn = 0;    // the list's hidden column of each row's key (CreateFrameList)

 protected:
  // The status bar, the toolbar of Add, Delete and Edit and the list (its
  // key in column 0), as CreateFrameBars and CreateFrameList make them.
  void CreateFrame(LListViewSorter* sorter, const LVColDynamicGlobal* columns);
  // The status bar with the program's banner, the title and the toolbar's
  // name.
  void CreateFrameBars();
  // The list with the columns (flags null: the defaults), the key column
  // hidden, sorted by the sorter, sending the frame's commands.
  void CreateFrameList(LListViewSorter* sorter, const LVColDynamicGlobal* columns, int keyColumn,
                       const LListFlags* flags);
  // Lays the controls out for the window's client size.
  void LayOutClientArea();
};

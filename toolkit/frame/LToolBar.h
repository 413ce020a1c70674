// The toolbar part of a window. The window fills it from a static table of
// LToolBar::ToolBarItem records and its accelerator table (whose shortcuts
// join the tool tips); the native toolbar is LCocoaToolbarImpl's. A
// preference per toolbar remembers the item list of the last run, and one
// whether the toolbar was shown. The main window's toolbar also carries the
// "Share" drop-down menu.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/LContainers.h"
#include "foundation/LString.h"
#include "toolkit/LKey.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/frame/LPopupMenu.h"
#include "toolkit/views/LGuiImage.h"

class LWindow;
class LCocoaToolbarImpl;

// Commands of the toolbar's own items.
constexpr int kCmdToolbarShare = 9303;  // the main toolbar's "Share" drop-down
constexpr int kCmdToolbarSuite = 98;    // the main toolbar's "QXV Suite" button
constexpr int kCmdShareLike = 9320;     // "Share" menu items
constexpr int kCmdShareFacebook = 9310;
constexpr int kCmdShareTwitter = 9311;
constexpr int kCmdShareLinkedIn = 9316;

// The kinds of toolbar entry (LToolBar::ToolBarItem::kind), by the numbers
// the tables hold. Kinds 1, 4, 12, 13 and 19 are plain buttons as 0 is.
enum LToolBarKind : uint8_t {
  kToolBarButton = 0,                    // a plain button
  kToolBarUnlistedButton = 2,            // a plain button left out of the stored item list
  kToolBarSplitDropDown = 3,             // its arrow part sends the drop-down command
  kToolBarFlexibleSpace = 5,             // a space that takes what the row leaves
  kToolBarSeparator = 6,                 // not shown
  kToolBarSelectable = 7,                // stays pressed while chosen
  kToolBarSelectableSplitDropDown = 8,   // selectable, with a split drop-down
  kToolBarSelectableDropDown = 9,        // selectable; the whole button drops down
  kToolBarCheckStyle = 10,               // a check-style background
  kToolBarSplitDropDownToo = 11,         // as kToolBarSplitDropDown
  kToolBarSelectableToo = 14,            // as kToolBarSelectable
  kToolBarCheckStyleToo = 15,            // as kToolBarCheckStyle
  kToolBarDropDown = 16,                 // the whole button drops down
  kToolBarCheckStyleSplitDropDown = 17,  // check-style, with a split drop-down
  kToolBarCheckStyleDropDown = 18,       // check-style; the whole button drops down
};

class LToolBar {
 public:
  // One toolbar entry. Tables of them are written by the windows that own
  // toolbars; its kind is an LToolBarKind.
  struct ToolBarItem {
    ~ToolBarItem();

    uint8_t kind = 0;
    int command = 0;              // sent when clicked; the button's tag
    int iconId = 0;               // picture of the button, 0 for none
    const char* name = nullptr;   // name in the stored item list (none for spaces and separators)
    const char* label = nullptr;  // text under the button; part of the item's identifier
    const char* toolTip = nullptr;
    bool labelOwned = false;    // the label is a heap copy owned by the record
    bool toolTipOwned = false;  // the tool tip is a heap copy owned by the record
    int16_t reserved1 = 0;      // zero in every table; not read
    uint8_t reserved2 = 0;      // zero in every table; not read
    bool reserved3 = false;     // zero in every table; not read
  };

  LToolBar();
  virtual ~LToolBar();
  LToolBar(const LToolBar&) = delete;
  LToolBar& operator=(const LToolBar&) = delete;

  // Builds the native toolbar of the window from the table; nothing for an
  // item count of 0. Windows override it with one of the forms below.
  virtual void Create(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                      uint64_t keyCount);
  // The plain build plus a flexible space and the Help button.
  void CreateWithHelp(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                      uint64_t keyCount);
  // The plain build plus the main window's trailing items and "Share" menu.
  void CreateMainToolBar(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                         uint64_t keyCount);

  // The name (before Create); the identifier adds a string unique to the
  // process and the toolbar.
  void SetName(const char* toolbarName);
  // Appends copies of the records; a tool tip whose command has a shortcut
  // gets it in parentheses.
  void AddItems(const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys, uint64_t keyCount);
  // Compares the item list with the stored one (a change resets the native
  // items), stores it and creates the native items; a toolbar stored as
  // hidden is hidden again.
  void CheckSavedLayout();
  // The names of the items, by single blanks (kind 2 and unnamed ones left out).
  void GetItemNameList(LString& list) const;
  void EnableItem(int command, bool enabled);
  void SetDropDownCommand(int command, int dropDownCommand);
  // Shows the text in the window's bubble tip at the item.
  void ShowItemBubbleTip(LWindow* window, int command, const char* text);
  // Shows or hides the toolbar and stores the state ("ToolBarState").
  void ShowToolBar(bool shown);
  // The item's rectangle in pixels of the window's content view (the
  // toolbar lies above it: negative y); false and all zero without a window.
  bool GetItemRect(int command, LPixelRect* rect);

  LWindow* pWindow = nullptr;
  LVector<const ToolBarItem*> items;  // the toolbar's copies of the records, in order
  char name[kShortTextSize] = {};
  char identifier[kShortTextSize] = {};  // unique native toolbar identifier
  std::unique_ptr<LCocoaToolbarImpl> impl;
  LPopupMenu dropDownMenu;  // the "Share" menu of the main toolbar
  LGuiJPG images[4];        // the pictures of the "Share" menu's items

 private:
  void Build(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys, uint64_t keyCount,
             const ToolBarItem* trailing, int trailingCount);

  std::vector<std::unique_ptr<ToolBarItem>> ownedItems;  // what the pointers of items point at
};

// The native toolbar of an LToolBar: a QToolBar above the window's content
// view, one item per table entry (a button with its label under it), clicks
// sent to the window as commands. The toolbar is fixed: the user cannot
// rearrange it. The header takes native objects as opaque handles only, so
// the portable LToolBar can hold one.
#pragma once
#include <memory>

#include "foundation/LContainers.h"
#include "foundation/LString.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/frame/LToolBar.h"

class QToolBar;
class LWindow;
class LCocoaToolbarItemImpl;
struct LCocoaToolbarParts;

class LCocoaToolbarImpl {
 public:
  // initWithWindow:toolbarID: an empty toolbar of the window.
  LCocoaToolbarImpl(LWindow* window, const char* toolbarID);
  ~LCocoaToolbarImpl();
  LCocoaToolbarImpl(const LCocoaToolbarImpl&) = delete;
  LCocoaToolbarImpl& operator=(const LCocoaToolbarImpl&) = delete;

  void setItems(LVector<const LToolBar::ToolBarItem*>* vector) { pItems = vector; }
  LVector<const LToolBar::ToolBarItem*>* items() const { return pItems; }
  // Puts the toolbar on the window and creates its items.
  void createItems();
  // Removes every item of the native toolbar.
  void resetItems();
  // Removes the items and takes the toolbar off the window.
  void destroyToolbar();
  // Shows or hides the toolbar; the window lays its content out again.
  void showToolbar(bool shown);
  bool isToolbarVisible() const;
  void enableItem(int command, bool enabled);
  bool isItemEnabled(int command) const;
  // Hides an item, or shows it again at its table position (right while the
  // items before it are shown).
  void showItem(int command, bool visible);
  bool isItemVisible(int command) const;
  void setItemLabel(int command, const char* label);
  void setItemIcon(int command, int iconId);
  void setItemTooltip(int command, const char* toolTip);
  void selectItem(int command, bool selected);
  bool isItemSelected(int command) const;
  void setDropDownCommand(int command, int dropDownCommand);
  // The item's rectangle in points of the window's content view (the
  // toolbar lies above it: negative y); empty when there is no such item.
  LPointRect getDropDownItemBounds(int command) const;
  // The identifier of table entry i ("<toolbar id>_<label>_<command>").
  void getItemIdentifier(int index, char identifier[kShortTextSize]) const;
  // A button or overflow entry was clicked: the command goes to the window.
  void handleItemClick(LCocoaToolbarItemImpl* item);
  // Shows the text in the window's bubble tip pointing at the item of the
  // command, on the side where it covers neither the item nor the other
  // buttons; nothing when the command has no item.
  void showTipAtItem(int command, const char* text) const;
  // The native toolbar; null once it is gone (with its window, too).
  QToolBar* toolbar() const;

 private:
  LCocoaToolbarItemImpl* createItem(int index);
  LCocoaToolbarItemImpl* findItem(int command) const;
  // The window lays out its header (menu bar and toolbar) and content again.
  void relayoutWindow();

  // The native toolbar and its items, watched: the window's header owns
  // them once shown and they go with the window.
  std::unique_ptr<LCocoaToolbarParts> parts;
  LWindow* pWindow = nullptr;
  LVector<const LToolBar::ToolBarItem*>* pItems = nullptr;  // the LToolBar's items (not owned)
  char szIdentifier[kShortTextSize] = {};
  int nSelectedCommand = 0;  // command of the selected item, 0 for none
};

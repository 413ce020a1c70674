// The toolbar part of a window: item copies with shortcuts in their tool
// tips, the three build forms, the stored item list and shown state, and
// the item geometry the window asks for.
#include "toolkit/frame/LToolBar.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LWindow.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LCocoaToolbarImpl.h"
#include "toolkit/frame/LMainWindow.h"

namespace {

// Builds a window's toolbar from static item tables and remembers its item list and shown state in
// the settings. The create forms differ only in their trailing items and all go through Build,
// which makes the native toolbar, copies the records into owned items and then compares the item
// names with the stored list. SetName has to come before them, because Build hands the identifier
// to the native toolbar and uses the name as the settings key. Later calls look items up by
// command number and pass through the native toolbar, when there is one.
const char kToolBarSection[] = "ToolBar";
// Holds "1" or "0" under the toolbar's name, written by ShowToolBar and read when the toolbar is
// built.
const char kToolBarStateSection[] = "ToolBarState";

// The Help button that ends the toolbars of frame windows; its shortcut is
// Command-Shift-/ (Command-?).
const LToolBar::ToolBarItem kHelpTrailing[] = {
    {kToolBarFlexibleSpace, 0, 0, nullptr, nullptr, nullptr},
    {kToolBarButton, kCmdHelp, 325, "Help", "Help", "Display the manual"},
};
// Kept apart from the window's own key table, so that the Help button's tip can show its shortcut
// even if that table does not list it.
const LKeyToCommandMap kHelpKeys[] = {{LKey(0x3002F, false), kCmdHelp}};

// The main window's trailing items.
const LToolBar::ToolBarItem kMainTrailing[] = {
    {kToolBarFlexibleSpace, 0, 0, nullptr, nullptr, nullptr},
    {kToolBarDropDown, kCmdToolbarShare, 316, "Share", "Share", "Share Pursewell"},
    {kToolBarButton, kCmdToolbarSuite, 300, "QXV Suite", "QXV Suite", "Browse the other products that QXV produces"},
    {kToolBarButton, kCmdHelp, 325, "Help", "Help", "Display the manual"},
};

// The "Share" menu: command, title, picture.
struct ShareItem {
  int command;
  const char* title;
  // Name of the picture resource; an item whose picture does not load stays in the menu without
  // one.
  const char* image;
};
// The position in this table is also the index into the toolbar's images array, so that array
// needs room for every entry added here.
constexpr ShareItem kShareItems[] = {
    {kCmdShareLike, "Like QXV Software on Facebook", "309"},
    {kCmdShareFacebook, "Share Pursewell on Facebook", "308"},
    {kCmdShareTwitter, "Share Pursewell on Twitter", "310"},
    {kCmdShareLinkedIn, "Share Pursewell on LinkedIn", "311"},
};

// The text must not be null. The caller owns the result and frees it with delete[], as the item's
// destructor does.
char* CopyText(const char* text) {
  size_t n = strlen(text) + 1;
  auto* copy = new char[n];
  memcpy(copy, text, n);
  return copy;
}

// A string unique to this toolbar in this run: the process, the start time
// and a counter.
void MakeUniqueString(char out[kShortTextSize]) {
  // The counter keeps two strings apart even when the clock gives the same time twice; being
  // atomic, it also holds across threads.
  static std::atomic<unsigned> counter{0};
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  snprintf(out, kShortTextSize, "%d-%llx%08lx-%u", static_cast<int>(getpid()),
           static_cast<unsigned long long>(now.tv_sec), static_cast<unsigned long>(now.tv_nsec), ++counter);
}

}  // namespace

// Only texts marked as owned are freed; the others point into static tables or at the caller's
// text.
LToolBar::ToolBarItem::~ToolBarItem() {
  if (labelOwned) delete[] label;
  if (toolTipOwned) delete[] toolTip;
}

LToolBar::LToolBar() {
  dropDownMenu.flag = true;
  dropDownMenu.Create(nullptr, nullptr);
}

LToolBar::~LToolBar() {
  // The native toolbar was given the address of the item list, so it goes first, while the items
  // and the menu still exist.
  if (impl) impl->destroyToolbar();
  impl.reset();
  dropDownMenu.Destroy();
}

// The plain name stays the same between runs and serves as settings key, while the identifier
// differs with each call.
void LToolBar::SetName(const char* toolbarName) {
  StrlcpyUTF8(name, toolbarName ? toolbarName : "", sizeof name);
  char unique[kShortTextSize];
  MakeUniqueString(unique);
  char full[2 * kShortTextSize + 32];
  snprintf(full, sizeof full, "com.qxvsoftware.pursewell.%s_%s", name, unique);
  StrlcpyUTF8(identifier, full, sizeof identifier);
}

void LToolBar::Build(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                     uint64_t keyCount, const ToolBarItem* trailing, int trailingCount) {
  if (itemCount <= 0 || !table) return;
  pWindow = window;
  if (impl) impl->destroyToolbar();
  impl = std::make_unique<LCocoaToolbarImpl>(window, identifier);
  AddItems(table, itemCount, keys, keyCount);
  // The Help table is recognised by its address, not its contents: a copy of it would be matched
  // against the window's keys instead.
  if (trailing == kHelpTrailing)
    AddItems(trailing, trailingCount, kHelpKeys, 1);
  else if (trailing)
    AddItems(trailing, trailingCount, keys, keyCount);
  // Runs after all items are in, because the stored list covers the trailing items too.
  CheckSavedLayout();
}

void LToolBar::Create(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                      uint64_t keyCount) {
  Build(window, table, itemCount, keys, keyCount, nullptr, 0);
}

void LToolBar::CreateWithHelp(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                              uint64_t keyCount) {
  // The 2 is the length of kHelpTrailing and has to follow any change to that table.
  Build(window, table, itemCount, keys, keyCount, kHelpTrailing, 2);
}

void LToolBar::CreateMainToolBar(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                                 uint64_t keyCount) {
  // The same test as in Build, so past this point Build does create the native toolbar that the
  // Share menu code uses.
  if (itemCount <= 0 || !table) return;
  // The Share menu holds only the items whose pages are configured, and the
  // Share button is there only when it holds any; the suite button only
  // while the main window offers the suite.
  const auto* main = dynamic_cast<const LMainWindow*>(this);
  bool shown[std::size(kShareItems)] = {};
  bool anyShare = false;
  for (size_t i = 0; i < std::size(kShareItems); ++i) {
    // A toolbar that is not part of a main window shows all the share items, but further down it
    // gets no suite button.
    shown[i] = !main || main->IsPageCommandAvailable(kShareItems[i].command);
    anyShare = anyShare || shown[i];
  }
  // A local array is enough, because AddItems copies the records and their texts are literals.
  // With no share item and no suite, only the flexible space and Help remain.
  ToolBarItem trailing[std::size(kMainTrailing)];
  int trailingCount = 0;
  for (const ToolBarItem& item : kMainTrailing) {
    if ((item.command == kCmdToolbarShare && !anyShare) ||
        (item.command == kCmdToolbarSuite && !(main && main->IsPageCommandAvailable(kCmdToolbarSuite))))
      continue;
    trailing[trailingCount++] = item;
  }
  Build(window, table, itemCount, keys, keyCount, trailing, trailingCount);
  if (!anyShare) return;
  impl->setDropDownCommand(kCmdToolbarShare, kCmdToolbarShare);
  for (size_t i = 0; i < std::size(kShareItems); ++i) {
    if (!shown[i]) continue;
    const ShareItem& share = kShareItems[i];
    LNativeMenuItem item = LCocoaMenuImpl::addItem(dropDownMenu.menu, share.command, share.title);
    if (images[i].image.LoadResourceAnyType(share.image))
      LCocoaMenuImpl::setItemImage(item, images[i].image.GetNativeImage());
  }
}

// Appends to the items already there, which lets Build add the main and the trailing table one
// after the other.
void LToolBar::AddItems(const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys, uint64_t keyCount) {
  if (!table || itemCount <= 0) return;
  const uint64_t first = items.Count();
  items.SetCount(first + static_cast<uint64_t>(itemCount));
  for (int i = 0; i < itemCount; ++i) {
    const ToolBarItem& record = table[i];
    auto copy = std::make_unique<ToolBarItem>();
    copy->kind = record.kind;
    copy->command = record.command;
    copy->iconId = record.iconId;
    copy->name = record.name;
    // An owned text is duplicated so that both records can free their own. A text not owned is
    // shared by pointer and must outlive the toolbar.
    copy->label = record.labelOwned && record.label ? CopyText(record.label) : record.label;
    copy->labelOwned = record.labelOwned && record.label;
    copy->toolTip = record.toolTipOwned && record.toolTip ? CopyText(record.toolTip) : record.toolTip;
    copy->toolTipOwned = record.toolTipOwned && record.toolTip;
    // Only items with a tool tip show a shortcut: with a key named K, "Display the manual" becomes
    // "Display the manual (K)".
    if (keys && keyCount > 0 && record.toolTip && record.toolTip[0]) {
      for (uint64_t k = 0; k < keyCount; ++k) {
        if (keys[k].nCommand != record.command) continue;
        char keyName[kShortTextSize];
        LCocoaMenuImpl::getShortcutText(keys[k].key, keyName);
        if (keyName[0]) {
          char full[2 * kShortTextSize + 8];
          snprintf(full, sizeof full, "%s (%s)", record.toolTip, keyName);
          char text[kShortTextSize];
          StrlcpyUTF8(text, full, sizeof text);
          if (copy->toolTipOwned) delete[] copy->toolTip;
          copy->toolTip = CopyText(text);
          copy->toolTipOwned = true;
        }
        // The first key bound to the command decides, even when it has no printable name.
        break;
      }
    }
    // The list holds plain pointers while ownedItems owns the objects; moving the unique_ptr
    // leaves the item at the same address.
    items[first + static_cast<uint64_t>(i)] = copy.get();
    ownedItems.push_back(std::move(copy));
  }
  if (impl) impl->setItems(&items);
}

// Joins the names with single spaces, passing over unlisted buttons and nameless items such as
// flexible spaces. The trailing items of a full main toolbar give "Share QXV Suite Help". Since
// names may contain spaces, the list can be compared as a whole but not split back into names.
void LToolBar::GetItemNameList(LString& list) const {
  list.Clear();
  for (uint64_t i = 0; i < items.Count(); ++i) {
    const ToolBarItem* item = items[i];
    if (!item || item->kind == kToolBarUnlistedButton || !item->name || !item->name[0]) continue;
    if (list.nLength) list.Append(" ");
    list.Append(item->name);
  }
}

void LToolBar::CheckSavedLayout() {
  LString list;
  GetItemNameList(list);
  char stored[kShortTextSize];
  GetCurrentUserProfileString(kToolBarSection, name, "", stored);
  // Written only when it changed: a window opened again with the same items
  // neither locks nor reads the settings file once more.
  const bool changed = strcmp(stored, list.c_str()) != 0;
  if (impl && changed) impl->resetItems();
  if (changed) SetProfileString(kToolBarSection, name, list.c_str());
  if (!impl) return;
  impl->createItems();
  // A toolbar the user hid stays hidden in the next run.
  char shown[kShortTextSize];
  // An empty stored value hides the toolbar just as "0" does; when the read reports no value, it
  // stays as created.
  if (GetCurrentUserProfileString(kToolBarStateSection, name, "", shown) && (!shown[0] || shown[0] == '0'))
    impl->showToolbar(false);
}

void LToolBar::EnableItem(int command, bool enabled) {
  // Command 0 belongs to items without a command, such as the flexible spaces, so it addresses no
  // single item.
  if (command != 0 && impl) impl->enableItem(command, enabled);
}

void LToolBar::SetDropDownCommand(int command, int dropDownCommand) {
  if (impl) impl->setDropDownCommand(command, dropDownCommand);
}

void LToolBar::ShowItemBubbleTip(LWindow* window, int command, const char* text) {
  if (!impl || !window) return;
  LPointRect bounds = impl->getDropDownItemBounds(command);
  if (bounds.IsEmpty()) return;
  // The tip points at the item from outside it, so that it hides neither
  // the item's label nor the buttons beside it.
  impl->showTipAtItem(command, text);
}

void LToolBar::ShowToolBar(bool shown) {
  if (!pWindow) return;
  if (impl) impl->showToolbar(shown);
  // The choice is stored even without a native toolbar, so that the next build follows it.
  SetProfileString(kToolBarStateSection, name, shown ? "1" : "0");
}

// False means only that no window is set. Without a native toolbar the result is true with an
// empty rectangle, so callers should look at the rectangle as well.
bool LToolBar::GetItemRect(int command, LPixelRect* rect) {
  *rect = LPixelRect{};
  if (!pWindow) return false;
  if (!impl) return true;
  LPointRect bounds = impl->getDropDownItemBounds(command);
  const double scale = pWindow->GetBackingScaleFactor();
  // Halves round upwards, and floor keeps this right for negative coordinates, where a plain cast
  // would cut towards zero.
  auto round = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
  rect->left = round(bounds.x * scale);
  rect->top = round(bounds.y * scale);
  // The far edge is rounded from the scaled sum, not from a rounded width, so that adjoining items
  // share an edge: at scale 1, x 10.3 and width 20.3 end at 31, not at 10 + 20.
  rect->right = round((bounds.x + bounds.width) * scale);
  rect->bottom = round((bounds.y + bounds.height) * scale);
  return true;
}

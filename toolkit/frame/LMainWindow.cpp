// The main-window shell: creating and showing the main window, key routing,
// the client layout, the placement, the title, the close sequence, quit
// requests, the desktop's requests, and the standard commands of the
// application and Window menus. The Help menu's pages and the product's work
// around the window are the program's main window's (app/shell).
#include "toolkit/frame/LMainWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/LClock.h"
#include "foundation/LPreferences.h"
#include "foundation/LQueuedNotify.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LCocoaMainWindowServices.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LCocoaToolbarImpl.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/frame/LPopupMenu.h"
#include "toolkit/frame/LUserNotificationManager.h"

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that same
// object, so destroying an older window does not drop a newer one.
LMainWindow* gMainWindow = nullptr;  // the process-wide main window

constexpr char kProductName[] = "Pursewell";
constexpr char kToolBarName[] = "Main";
constexpr char kPlacementName[] = "MainWindow";
constexpr int kThanksTimer = 1;
constexpr int kThanksTimerDelay = 30 * 60 * 1000;

// One row of a menu the shell builds itself: command 0 is a separator;
// shortcut an LKey value.
struct ShellMenuRow {
  int nCommand;
  const char* pszTitle;
  // 0 means the item has no shortcut; BuildMainMenu skips such rows when it looks for clashes.
  uint32_t nShortcut;
};

// The application menu. Hide becomes minimise; Hide Others, Show All and
// the Services menu have no meaning on this desktop and are left out.
const ShellMenuRow kApplicationMenuRows[] = {
    {kCmdAbout, "About Pursewell", 0},     {0, nullptr, 0}, {kCmdPreferences, "Settings...", 0x1002C}, {0, nullptr, 0},
    {kCmdHide, "Hide Pursewell", 0x10048}, {0, nullptr, 0}, {kCmdQuit, "Quit Pursewell", 0x10051},
};

// Appends in table order to a menu that must already be created. AddWindowAndHelpMenus also calls
// it with a count of 1 to add a single row.
void AddShellRows(LPopupMenu* menu, const ShellMenuRow* rows, int count) {
  for (int i = 0; i < count; ++i) {
    if (rows[i].nCommand == 0)
      menu->AddSeparator();
    else
      menu->AddItemWithShortcut(rows[i].nCommand, rows[i].pszTitle, LKey(rows[i].nShortcut, false));
  }
}

// The main menu's items can be changed only while the main window has it.
bool HasMainMenu(const LMainWindow* window) {
  // Both parts are needed: the native menu has to exist and the holder has to belong to this
  // window. When either fails, the menu operations below do nothing, so they can be called before
  // the menu is built or after Shutdown.
  return LCocoaMenuImpl::mainMenu() && GetMainMenuHolder().pWindow == window;
}

LMainWindowServices gOwnServices;  // read until a table is handed in
LMainWindowServices* gServices = &gOwnServices;

}  // namespace

LMainWindowServices& GetMainWindowServices() { return *gServices; }

// Only the address is kept, so the table must outlive its use through GetMainWindowServices.
void UseMainWindowServices(LMainWindowServices& table) { gServices = &table; }

LMainWindow* GetMainWindow() { return gMainWindow; }

// Percent-encodes byte by byte, so "a b&" becomes "a%20b%26" and a two-byte UTF-8 letter becomes
// two escapes. A null text gives an empty result, and a long one is cut so that the terminator
// still fits.
void EncodeQueryText(const char* text, char out[kShortTextSize]) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t n = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Unsigned, because a byte of 0x80 or more held in a signed char would give a negative index
    // into kHex below.
    auto c = static_cast<unsigned char>(*p);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-._~!", c);
    if (plain && c != 0) {
      if (n + 1 > kShortTextSize - 1) break;
      out[n++] = static_cast<char>(c);
    } else {
      if (n + 3 > kShortTextSize - 1) break;  // an escape that does not fit whole ends the text
      out[n++] = '%';
      // The high half of the byte comes first: '&' is 0x26, which gives kHex[2] and kHex[6], hence
      // "%26".
      out[n++] = kHex[c >> 4];
      out[n++] = kHex[c & 15];
    }
  }
  out[n] = '\0';
}

void BringApplicationToFront() { ActivateApplication(); }

// Index 1 and up names one screen, counted from 1; index 0 gives the rectangle around the whole
// desktop. An index out of range or an empty screen list leaves the rectangle zeroed, so callers
// can tell by its size.
void GetScreenRect(int index, LPixelRect* rect) {
  if (!rect) return;
  *rect = LPixelRect();
  LScreenList screens = GetScreenList();
  // An index equal to the number of screens is still valid because the count starts at 1.
  if (index < 0 || screens.empty() || index > static_cast<int>(screens.size())) return;
  auto pixels = [&](size_t i) { return ScreenRectToPixelRect(screens, static_cast<int>(i), screens[i].frame); };
  if (index >= 1 || screens.size() == 1) {
    *rect = pixels(static_cast<size_t>(std::max(index, 1) - 1));
    return;
  }
  // All screens: a screen that shows the same picture as an earlier one
  // (a mirror) adds nothing.
  *rect = pixels(0);
  // Grows the rectangle by each further screen: {0, 0, 1920, 1080} joined with {1920, 0, 3840,
  // 1080} gives {0, 0, 3840, 1080}. Gaps between screens of different height are included.
  for (size_t i = 1; i < screens.size(); ++i) {
    bool mirror = false;
    for (size_t j = 0; j < i; ++j) {
      // Mirrors are recognised by equal frames in points, before the conversion to pixels.
      const LPointRect &a = screens[j].frame, &b = screens[i].frame;
      mirror = mirror || (a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height);
    }
    if (mirror) continue;
    LPixelRect r = pixels(i);
    rect->left = std::min(rect->left, r.left);
    rect->top = std::min(rect->top, r.top);
    rect->right = std::max(rect->right, r.right);
    rect->bottom = std::max(rect->bottom, r.bottom);
  }
}

// Registers the object as the main window at once; the native window does not exist until
// CreateAndShow. The toolbar name set here is also the key under which Close saves whether the
// toolbar is visible.
LMainWindow::LMainWindow() {
  tStartTime = ClockNow();
  LToolBar::SetName(kToolBarName);
  likeImage.image.LoadResourceAnyType("328");
  followImage.image.LoadResourceAnyType("329");
  gMainWindow = this;
}

// Unhooks what may still call back into this object: the key monitor, the session-end watch, the
// menu, the notification manager and the resize handler. After Shutdown some of this is already
// done, hence the ownership checks.
LMainWindow::~LMainWindow() {
  if (gMainWindow == this) gMainWindow = nullptr;
  if (bKeyMonitor) RemoveMainKeyMonitor();
  WatchDesktopSessionEnd(nullptr);
  if (GetMainMenuHolder().pWindow == this) GetMainMenuHolder().Destroy();
  ReleaseUserNotificationManager(pNotificationManager);
  pNotificationManager = nullptr;
  if (hWindowManager) SetResizableHandler(nullptr);
}

// Builds the window in a fixed order: native window, menu, bars, minimum size, program content,
// input hooks, then the first showing. A second call returns at once while the view exists.
void LMainWindow::CreateAndShow() {
  if (hView) return;
  LPixelRect screen;
  GetScreenRect(1, &screen);
  // The size of the first screen is only a starting value; RestoreWindowPlacement sets the real
  // one further down.
  CreateNativeWindow(screen.Width(), screen.Height(),
                     kWindowStyleTitled | kWindowStyleClosable | kWindowStyleMiniaturizable | kWindowStyleResizable,
                     false, nullptr);
  SetNativeWindowLevel(hWindow, kNormalWindowLevel);
  AddNativeWindowCollectionBehavior(hWindow, kCollectionMoveToActiveSpace | kCollectionManaged);
  SetDocumentTitle("");
  // Must come before BuildMainMenu is called, since that does nothing until this window has the
  // main menu.
  BuildApplicationMenu();
  LStatusBar::Create(hView);
  infoBar.Create();
  OnFrameCreated();
  // Posted, so OnCommand may see it while this method is still working, for instance if
  // OnInitDialog runs events. It then only sets bWindowReadyPending, and the end of this method
  // posts the command again.
  PostCommand(kCmdMainWindowReady);
  // Sizes are given in character cells: at 8 pixels a character, 130 columns are 1040 pixels. The
  // character size is read at each call, so the second restore below uses the values current by
  // then.
  auto columns = [this](double cells) { return RoundPixels(cells * fCharWidthPixels); };
  auto rows = [this](double cells) { return RoundPixels(cells * fCharHeightPixels); };
  pResizeWindow = GetViewLWindow(hView);
  if (pResizeWindow) {
    SetResizableHandler(this);
    // Never larger than the screen holds, frame and all.
    LPixelRect area;
    GetScreenWorkArea(hView, &area);
    const LFrameMargins margins = GetNativeWindowFrameMargins(hWindow);
    const double s = GetBackingScaleFactor();
    // The smaller value wins: if 130 columns need 1040 pixels but the work area leaves 1000 beside
    // the frame, the minimum becomes 1000. The margins are scaled first because the work area is
    // in pixels.
    nMinWidth = std::min(columns(130), area.Width() - RoundPixels((margins.left + margins.right) * s));
    nMinHeight = std::min(rows(36), area.Height() - RoundPixels((margins.top + margins.bottom) * s));
    SetMinimumSize(nMinWidth, nMinHeight);
  }
  RestoreWindowPlacement(kPlacementName, columns(150), rows(40), nMinWidth, nMinHeight, false);
  OnInitDialog();
  if (!hView) return;  // OnInitDialog ended the window
  // Reached only when OnInitDialog left the window open, so a start that ended there does not
  // write the mark.
  SetProfileString("Settings", "FirstRun", "1");
  OnUpdateControls();
  LKeyHandler::Attach(this, hView);
  InstallMainKeyMonitor(this);
  // Tells the destructor that there is a monitor to remove.
  bKeyMonitor = true;
  WatchDesktopSessionEnd(this);
  SetNativeWindowEnabled(hWindow, true);
  // From here kCmdMainWindowReady is passed on as kCmdWindowReady instead of being held back. The
  // flag is set even when the stored setting below keeps the window hidden.
  bShown = true;
  LResizable::Relayout();
  bool toolbarVisible = IsToolBarShown();
  SetMenuItemTitle(kCmdToggleToolbar, toolbarVisible ? "Hide Toolbar" : "Show Toolbar");
  char shown[kShortTextSize];
  GetCurrentUserProfileString("Settings", "MainWindowShownAtStartup", "", shown);
  // Only a value starting with '0' keeps the window hidden; a missing entry reads as empty and
  // shows it.
  if (shown[0] != '0') Show(true);
  // The toolbar came with OnInitDialog and has its height once shown: the
  // saved size leaves it out, so the window grows by it now.
  RestoreWindowPlacement(kPlacementName, columns(150), rows(40), nMinWidth, nMinHeight, false);
  pNotificationManager = CreateUserNotificationManager(this);
  OnFrameShown();
  if (bWindowReadyPending) {
    bWindowReadyPending = false;
    PostCommand(kCmdMainWindowReady);
  }
}

// Shows only the part after the last slash or backslash, so "/data/home.dat" adds " - home.dat" to
// the product name. A null or empty path leaves the product name alone.
void LMainWindow::SetDocumentTitle(const char* path) {
  const char* name = path ? path : "";
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  char fileName[kShortTextSize];
  CopyStringBounded(fileName, name, sizeof(fileName));
  LString title(kProductName);
  title.Append(" by QXV Software");
  if (path && *path) {
    title.Append(" - ");
    title.Append(fileName);
  }
  SetTitle(title.c_str());
  // The native window is told of the file only when the path has more than the bare name shown in
  // the title.
  if (path && *path && std::strcmp(path, fileName) != 0) SetNativeWindowRepresentedFile(hWindow, path);
}

// Returns 0 when the request is done or ignored, and kUserCanceledErr when a quit was refused,
// which tells the desktop that the application stays open.
int LMainWindow::HandleAppleEvent(uint32_t eventId, uint32_t quitReason) {
  switch (eventId) {
    case kEventOpenApplication:
    case kEventReopen: {
      if (IsReopenHandled()) return 0;
      char shown[kShortTextSize];
      GetCurrentUserProfileString("Settings", "MainWindowShownAtStartup", "", shown);
      // A window the user chose to keep hidden at startup is not brought up by a reopen, unless it
      // is minimised, in which case it is restored.
      if (shown[0] == '0' && !(hWindow && IsNativeWindowMiniaturized(hWindow))) return 0;
      DeminiaturizeAllWindows();
      OrderNativeWindowFront(hWindow);
      BringApplicationToFront();
      return 0;
    }
    case kEventQuit: {
      // Has to be set before QueryQuit, because Shutdown reads it to decide whether the closing
      // prompts are skipped. A refused quit resets it below so that a later ordinary quit asks
      // again.
      bLoginEnding = quitReason == kQuitReasonQuitAll || quitReason == kQuitReasonRestart ||
                     quitReason == kQuitReasonLogOut || quitReason == kQuitReasonShutDown;
      DeminiaturizeAllWindows();
      OrderNativeWindowFront(hWindow);
      BringApplicationToFront();
      if (QueryQuit()) return 0;
      bLoginEnding = false;
      return kUserCanceledErr;
    }
    default:
      return 0;
  }
}

// Refuses while another window runs a modal loop or when OnCancel says no. True means that Close
// was called; Close itself may still put the work off until a modal loop has ended.
bool LMainWindow::QueryQuit() {
  if (HasForeignModalWindow(hWindow)) return false;
  if (!OnCancel()) return false;
  // A minimised or hidden window is brought back first, since the closing prompts run over it.
  if (hWindow && (IsNativeWindowMiniaturized(hWindow) || !IsNativeWindowVisible(hWindow))) {
    DeminiaturizeNativeWindow(hWindow);
    Show(true);
  }
  Close();
  return true;
}

// Can be called repeatedly: once the window is no longer live it returns. The toolbar state is
// saved before the modal check, so a close that is put off has stored it too.
void LMainWindow::Close() {
  if (!IsLive()) return;
  bool toolbarVisible = IsToolBarShown();
  SetProfileString("ToolBarState", kToolBarName, toolbarVisible ? "1" : "0");
  if (HasForeignModalWindow(hWindow)) {
    // Closing is tried again once the modal loop has unwound.
    CancelForeignModalWindow(hWindow);
    PostCommand(kCmdRetryClose);
    return;
  }
  DispatchPendingEvents();
  // Tested again because the events just dispatched may have ended the window.
  if (IsLive()) Shutdown();
}

// The order matters: prompts while the window is open, placement saved while the native window
// exists, then the hooks and menu released, the window destroyed, and OnFrameClosed last.
void LMainWindow::Shutdown() {
  // The about box may be running its own loop over this window, so it is ended first unless it is
  // already going away.
  if (aboutBox.hView && aboutBox.IsLive() && !aboutBox.bDestroying) aboutBox.EndDialog(kCmdOK);
  // The closing prompts run over the window while it is still open: once
  // the last window has gone, the application is ending and runs no modal
  // loop any more.
  if (bLoginEnding) bSkipClosingPrompts = true;
  OnClosing();
  infoBar.toolTip.id = 0;
  Show(false);
  // Removed before Destroy, so that resizing during the teardown no longer reaches this object;
  // the null pResizeWindow likewise stops the toolbar command from laying out.
  SetResizableHandler(nullptr);
  pResizeWindow = nullptr;
  SaveWindowPlacement(kPlacementName);
  LKeyHandler::Detach();
  // The menu bar goes with the native window.
  if (GetMainMenuHolder().pWindow == this) GetMainMenuHolder().Destroy();
  // Otherwise the menu just destroyed with the holder would stay registered and
  // AddWindowAndHelpMenus would reuse it.
  LCocoaMenuImpl::setHelpMenu(nullptr);
  Destroy();
  ReleaseUserNotificationManager(pNotificationManager);
  pNotificationManager = nullptr;
  OnFrameClosed();
}

// Returns true when the key was used. Keys typed into a text field or during a modal loop are left
// to their usual handling.
bool LMainWindow::OnKeyEvent(const LKey& key, bool keyUp, bool repeat, bool textFocus, bool modal) {
  if (modal || textFocus || !IsLive()) return false;
  if (!keyUp) {
    SetCurrentKey(key);
    // The key itself is offered first; only when it is declined does the character it produces go
    // to OnChar.
    if (repeat ? OnKeyRepeat(key) : OnKeyDown(key)) return true;
    if (key.nKey & kKeyCommand) return false;  // the menus have it
    uint16_t character = key.GetCharacter();
    // The window is checked again because the key handler may have closed it.
    return character != 0 && IsLive() && OnChar(LKey(character, false));
  }
  // Releasing a modifier on its own leaves nothing here and is not reported as a key.
  uint32_t rest = key.nKey & ~kKeyModifierMask;
  if (rest == 0) return false;
  // The key is up: the current key keeps only the modifiers held.
  LKey held = key;
  held.nKey &= kKeyModifierMask;
  SetCurrentKey(held);
  LKey plain = key;
  plain.nKey = rest;
  return repeat ? OnKeyRepeat(plain) : OnKeyUp(plain);
}

// Works inwards from the edges: each bar takes its height off bottom and the content gets the
// rest. With a height of 800, a status bar of 20, an info bar of 30 and a toolbar of 50, OnLayout
// receives 750 - 50 = 700.
void LMainWindow::Relayout(int width, int height) {
  // Heights count from the top of the toolbar, which lies above the view.
  int top = GetToolbarHeight(hView);
  int bottom = height;
  PositionStatusBar(hView, &width, &bottom);
  infoBar.Layout(0, top, width, &bottom);
  // A window too low for its bars would give a negative height, which is raised to 0.
  OnLayout(0, top, width, std::max(0, bottom - top));
}

// The form without sizes, which the info bar calls through RelayoutOwner; it does nothing before
// the view exists.
void LMainWindow::Relayout() {
  if (!hView) return;
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  Relayout(width, height);
}

void LMainWindow::OnZoomChanged(bool zoomed) { SetMenuItemTitle(kCmdMaximize, zoomed ? "Restore" : "Maximize"); }

void LMainWindow::OnLayout(int x, int y, int width, int height) {
  if (layoutRoot.HasRows()) layoutRoot.Arrange(this, x, y, width, height);
}

// Measures what the status bar takes as the difference of two client sizes: 800 in full and 780
// above it give 20. Either pointer may be null.
void LMainWindow::GetPlacementInsets(int* width, int* height) {
  int clientWidth = 0, clientHeight = 0, aboveWidth = 0, aboveHeight = 0;
  GetClientSize(&clientWidth, &clientHeight);
  GetClientSizeAboveStatusBar(&aboveWidth, &aboveHeight);
  if (width) *width = clientWidth - aboveWidth;
  if (height) *height = clientHeight - aboveHeight;
}

void LMainWindow::OnHelp() {
  // The entry may be empty in the table, and then Help does nothing.
  if (auto open = GetMainWindowServices().openHelpTopic) open("index");
}

// Further activations do not restart the half hour; the flag is cleared only after the timer has
// fired, and the next activation then arms it again.
void LMainWindow::OnActivate() {
  if (bThanksTimerArmed) return;
  bThanksTimerArmed = true;
  thanksTimer.Arm(kThanksTimerDelay);
}

void LThanksForTheWeekTimerHelper::Arm(int milliseconds) {
  LAutoLock guard(lock);
  // A delay below 2, zero and negative values included, becomes 2 milliseconds.
  SetTimer(kThanksTimer, std::max(milliseconds, 2));
}

void LThanksForTheWeekTimerHelper::OnTimer(int id) {
  if (id != kThanksTimer) return;
  if (pOwner) pOwner->OnThanksTimer();
  // The owner is tested again in case it was cleared during the call. Clearing the flag last keeps
  // an activation during OnThanksTimer from arming the timer anew.
  if (pOwner) pOwner->bThanksTimerArmed = false;
}

// Also false while there is no toolbar yet.
bool LMainWindow::IsToolBarShown() const { return impl && impl->isToolbarVisible(); }

void LMainWindow::Create(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                         uint64_t keyCount) {
  CreateToolBar(window, table, itemCount, keys, keyCount);
}

void LMainWindow::CreateToolBar(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                                uint64_t keyCount) {
  CreateMainToolBar(window, table, itemCount, keys, keyCount);
}

void LMainWindow::EnableMenuItem(int command, bool enable) {
  if (HasMainMenu(this)) EnableMainMenuItem(command, enable);
}

void LMainWindow::EnableMenuItems(const int* commands, bool enable) {
  if (HasMainMenu(this)) EnableMainMenuItems(commands, enable);
}

void LMainWindow::EnableMenuItemRange(int firstCommand, int lastCommand, bool enable) {
  if (HasMainMenu(this)) EnableMainMenuItemRange(firstCommand, lastCommand, enable);
}

void LMainWindow::CheckMenuItem(int command, bool check) {
  if (HasMainMenu(this)) GetMainMenuHolder().CheckItem(command, check);
}

void LMainWindow::CheckMenuItemRange(int firstCommand, int lastCommand, int commandToCheck) {
  if (HasMainMenu(this)) CheckMainMenuRadioItem(firstCommand, lastCommand, commandToCheck);
}

void LMainWindow::CheckMenuRadioItem(int firstCommand, int lastCommand, int command) {
  if (HasMainMenu(this)) CheckMainMenuRadioItem(firstCommand, lastCommand, command);
}

void LMainWindow::SetMenuItemTitle(int command, const char* title) {
  if (HasMainMenu(this)) LCocoaMenuImpl::setItemTitle(LCocoaMenuImpl::mainMenu(), command, title);
}

void LMainWindow::SetMenuItemText(int command, const char* text) {
  if (HasMainMenu(this)) SetMainMenuItemTitle(command, text);
}

// Key and modifiers are joined into one LKey value, so they must not share bits: 0x2C with 0x10000
// gives 0x1002C, the value in the Settings row above.
void LMainWindow::SetMenuItemTitleAndKey(int command, const char* title, int key, int modifiers) {
  if (!HasMainMenu(this)) return;
  const LKeyToCommandMap entry{LKey(static_cast<uint32_t>(key) | static_cast<uint32_t>(modifiers), false), command};
  SetMainMenuItemTitleAndShortcut(command, title, &entry, 1);
}

void LMainWindow::RemoveMenuItem(int command) {
  if (HasMainMenu(this)) RemoveMainMenuItem(command);
}

// Here the existing item comes first and the new one second; the call below takes them the other
// way round, as does InsertMenuItemAfter.
void LMainWindow::InsertMenuItem(int beforeCommand, int command, const char* title) {
  if (HasMainMenu(this)) InsertMainMenuItemBefore(command, beforeCommand, title);
}

void LMainWindow::InsertMenuItemAfter(int command, int afterCommand, const char* title) {
  if (HasMainMenu(this)) InsertMainMenuItemAfter(command, afterCommand, title);
}

void LMainWindow::InsertMenuSeparator(int command) {
  if (HasMainMenu(this)) InsertMainMenuSeparator(command, 0);
}

void LMainWindow::InsertMenuSeparatorBefore(int command, int separatorCommand) {
  if (HasMainMenu(this)) LCocoaMenuImpl::insertSeparatorBefore(LCocoaMenuImpl::mainMenu(), command, separatorCommand);
}

bool LMainWindow::IsMenuItemEnabled(int command) { return HasMainMenu(this) && IsMainMenuItemEnabled(command); }

void LMainWindow::SetMenuItemToolTip(int command, const char* text) {
  if (HasMainMenu(this)) SetMainMenuItemToolTip(command, text);
}

// Adds the program's menus after the application menu, then settles key clashes, then appends
// Window and Help. Needs BuildApplicationMenu to have run for this window.
void LMainWindow::BuildMainMenu(const LMenuTableRow* rows, int rowCount, const LKeyToCommandMap* keys,
                                uint64_t keyCount) {
  if (!HasMainMenu(this)) return;
  LPopupMenu& holder = GetMainMenuHolder();
  // The holder is given the table itself, not a copy of its entries, so the table must live as
  // long as the menu uses it.
  holder.keyMap = keys;
  holder.keyCount = keyCount;
  if (rows && rowCount > 0) AddMenuTable(&holder, rows, rowCount, keys, keyCount);
  // A key the program's table gives to its own item (Command-, for its
  // Settings) leaves the application menu's item: one key, one item, or the
  // key would reach neither.
  for (const ShellMenuRow& row : kApplicationMenuRows) {
    // Rows without a shortcut are skipped, and an entry that maps the key to the same command is
    // no clash.
    for (uint64_t i = 0; row.nShortcut && keys && i < keyCount; ++i)
      if (keys[i].key.nKey == row.nShortcut && keys[i].nCommand != row.nCommand)
        LCocoaMenuImpl::setItemShortcut(holder.menu, row.nCommand, LKey());
  }
  // The shell's own Help menu replaces any of the table's.
  LCocoaMenuImpl::removeSubmenu(holder.menu, "Help");
  if (LNativeMenu help = LCocoaMenuImpl::helpMenu()) LCocoaMenuImpl::clearMenu(help);
  // With none registered, AddWindowAndHelpMenus creates a fresh Help menu instead of adding to the
  // old one.
  LCocoaMenuImpl::setHelpMenu(nullptr);
  AddWindowAndHelpMenus();
  // Comes last so that the Window and Help menus are covered as well.
  LCocoaMenuImpl::assignMnemonics(holder.menu);
}

void LMainWindow::ShowShareMenu() {
  LPixelRect item;
  // The rectangle itself is not used; the call only checks that the share item is on the toolbar,
  // since the menu opens below it.
  if (!GetItemRect(kCmdToolbarShare, &item) || !hView) return;
  TrackPopupMenuBelowToolbarItem(this, this, kCmdToolbarShare, &dropDownMenu);
}

// Added before any other menu because macOS treats the first submenu of the menu bar as the
// application menu.
void LMainWindow::BuildApplicationMenu() {
  CreateMainMenu(this);
  if (!HasMainMenu(this)) return;
  LPopupMenu menu;
  menu.Create(this, "Pursewell");
  AddShellRows(&menu, kApplicationMenuRows, static_cast<int>(std::size(kApplicationMenuRows)));
  GetMainMenuHolder().AddSubmenu(&menu, "Pursewell", false);
}

void LMainWindow::AddWindowAndHelpMenus() {
  if (!HasMainMenu(this)) return;
  LPopupMenu& holder = GetMainMenuHolder();
  bool toolbarVisible = IsToolBarShown();
  // Built at each call because two titles depend on the current state of the window and the
  // toolbar.
  const ShellMenuRow windowRows[] = {
      {0, nullptr, 0},
      {kCmdMaximize, hWindow && IsNativeWindowZoomed(hWindow) ? "Restore" : "Maximize", 0},
      {kCmdMinimize, "Minimize", 0x1004D},
      {kCmdMinimizeAll, "Minimize All", 0x9004D},
      {0, nullptr, 0},
      {kCmdBringAllToFront, "Bring All to Front", 0},
      {kCmdArrangeInFront, "Arrange in Front", 0},
      {0, nullptr, 0},
      {kCmdToggleToolbar, toolbarVisible ? "Hide Toolbar" : "Show Toolbar", 0},
  };
  LPopupMenu windowMenu;
  windowMenu.Create(this, "Window");
  AddShellRows(&windowMenu, windowRows, static_cast<int>(std::size(windowRows)));
  // A "Window" menu of the program's table gives its items to the end.
  holder.AddSubmenu(&windowMenu, "Window", true);

  LNativeMenu help = LCocoaMenuImpl::helpMenu();
  if (!help) {
    help = LCocoaMenuImpl::createMenu("Help", this);
    LCocoaMenuImpl::addSubmenu(holder.menu, "Help", help);  // the main menu takes it over
    LCocoaMenuImpl::setHelpMenu(help);
  }
  LPopupMenu helpMenu;
  // The handle is only borrowed so that the row helpers can be used on it; it is taken out again
  // at the end, before helpMenu goes out of scope.
  helpMenu.menu = help;
  helpMenu.pWindow = this;
  const LKey helpKey(0x3002F, false);
  // A Help menu with one item has that item treated as the help contents and given the key; an
  // empty one gets a new contents item, and a longer one is left as it is.
  if (LCocoaMenuImpl::getItemCount(help) == 1)
    LCocoaMenuImpl::setItemShortcut(help, kCmdHelpContents, helpKey);
  else if (LCocoaMenuImpl::getItemCount(help) == 0)
    helpMenu.AddItemWithShortcut(kCmdHelpContents, "Pursewell Personal Finance Software Help", helpKey);
  static const ShellMenuRow kHelpRows[] = {
      {0, nullptr, 0},
      {kCmdProductPage, "Pursewell Home Page", 0},
      {kCmdSupportPage, "Technical Support Page", 0},
      {kCmdSendSuggestion, "Send Improvement Suggestion or Feedback", 0},
      {kCmdSendBugReport, "Send Bug Report", 0},
      {kCmdNewsletter, "Sign up to Newsletter", 0},
      {0, nullptr, 0},
      {kCmdLikeOnFacebook, "Like QXV Software on Facebook", 0},
      {kCmdFollowOnTwitter, "Follow QXV Software on Twitter", 0},
      {kCmdInstallRelatedTools, "Install Related Tools...", 0},
      {0, nullptr, 0},
      {kCmdCompanyHomePage, "QXV Software Home Page", 0},
      {0, nullptr, 0},
      {kCmdCheckForUpdates, "Check for New Version", 0},
  };
  // Only items that lead somewhere: a page whose host is not configured is
  // left out, and with it a separator that would stand next to another or
  // at the end.
  bool separatorDue = false;
  // A separator is only remembered and added with the next available item. If just the home page
  // and the update check are available, the menu reads contents, separator, home page, separator,
  // update check, although several separator rows lie between them.
  for (const ShellMenuRow& row : kHelpRows) {
    if (row.nCommand == 0) {
      // Stays false while the menu is empty, so it cannot begin with a separator.
      separatorDue = LCocoaMenuImpl::getItemCount(help) > 0;
      continue;
    }
    if (!IsPageCommandAvailable(row.nCommand)) continue;
    if (separatorDue) helpMenu.AddSeparator();
    separatorDue = false;
    AddShellRows(&helpMenu, &row, 1);
  }
  // The image is set only when the loop above added the item.
  if (IsPageCommandAvailable(kCmdLikeOnFacebook))
    LCocoaMenuImpl::setItemImage(help, kCmdLikeOnFacebook, likeImage.image.GetNativeImage());
  if (IsPageCommandAvailable(kCmdFollowOnTwitter))
    LCocoaMenuImpl::setItemImage(help, kCmdFollowOnTwitter, followImage.image.GetNativeImage());
  helpMenu.menu = nullptr;  // the main menu owns it
}

// Handles the shell's own commands first, then offers the rest to OnShareCommand, and passes what
// remains to LKeyDialog.
void LMainWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdMainWindowReady:
      if (bShown)
        SendCommand(kCmdWindowReady);
      else
        bWindowReadyPending = true;
      return;
    case kCmdHelpContents:
    case kCmdHelp:
      OnHelp();
      return;
    case kCmdToggleToolbar: {
      // This is the state before the switch, so the title set below is the opposite of the one
      // used elsewhere for the same value.
      bool visible = IsToolBarShown();
      ShowToolBar(!visible);
      SetMenuItemTitle(kCmdToggleToolbar, visible ? "Show Toolbar" : "Hide Toolbar");
      if (pResizeWindow) LResizable::Relayout();
      return;
    }
    case kCmdRetryClose:
      Close();
      return;
    case kCmdAbout:
      aboutBox.Run(hView);
      return;
    case kCmdCloseWindow:
      // Closing the window only hides it; the close sequence runs from the quit command.
      Show(false);
      return;
    case kCmdHide:
    case kCmdMinimizeAll:
      MiniaturizeAllWindows();
      return;
    case kCmdHideOthers:
    case kCmdShowAll:
      return;  // no meaning on this desktop
    case kCmdMaximize:
      // Takes one step at a time: a minimised window is only restored and a hidden one only
      // brought to the front. A visible window is zoomed, and OnZoomChanged then renames the item.
      if (hWindow && IsNativeWindowMiniaturized(hWindow))
        DeminiaturizeNativeWindow(hWindow);
      else if (hWindow && !IsNativeWindowVisible(hWindow))
        OrderNativeWindowFront(hWindow);
      else if (hWindow)
        ZoomNativeWindow(hWindow);
      return;
    case kCmdMinimize:
      if (hWindow && !IsNativeWindowMiniaturized(hWindow)) MiniaturizeNativeWindow(hWindow);
      return;
    case kCmdCancel:
      if (OnCancel()) QueryQuit();
      return;
    case kCmdQuit:
      QueryQuit();
      return;
    case kCmdPreferences:
      ShowSettings();
      return;
    default:
      break;
  }
  if (OnShareCommand(command)) return;
  LKeyDialog::OnCommand(command, extraDetail);
}

bool LMainWindow::OnShareCommand(int command) {
  switch (command) {
    case kCmdToolbarShare:
      ShowShareMenu();
      return true;
    case kCmdShareNothing:
      // Counts as handled although nothing happens, so the command does not travel on to
      // LKeyDialog.
      return true;
    default:
      return false;
  }
}

// With this answer AddWindowAndHelpMenus adds none of its page rows and no separator, so a freshly
// built Help menu holds just the contents item.
bool LMainWindow::IsPageCommandAvailable(int) const { return false; }

// The main-window shell: the window class the program's main window derives
// from. It creates and shows the native window at its saved placement with
// its menus, routes the program's keys to the window's key handler, lays the
// client area out between the toolbar, the status bar and the info bar,
// builds the application, Window and Help menus, answers the standard
// commands of the application and Window menus, and runs the close sequence
// and quit requests. What the product does around the window (its pages,
// the share links, the thanks pages, the run statistics, the closing
// prompts) the program's main window does in the virtual operations below
// (the product's part); the frame alone opens no page. Main thread only.
#pragma once
#include <cstdint>
#include <ctime>

#include "toolkit/LKeyDialog.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/frame/LAboutBox.h"
#include "toolkit/frame/LInfoBar.h"
#include "toolkit/frame/LStatusBar.h"
#include "toolkit/frame/LToolBar.h"
#include "toolkit/views/LGuiImage.h"

class LUserNotificationManager;
class LMainWindow;

// The thanks timer: a one-shot timer of its own that tells the window
// (OnThanksTimer: the thanks page for the first week) and clears the
// window's armed flag.
class LThanksForTheWeekTimerHelper : public LTimerOwner {
 public:
  explicit LThanksForTheWeekTimerHelper(LMainWindow* owner) : pOwner(owner) {}
  // Starts the timer (or moves its fire time) milliseconds from now, at
  // least 2 ms.
  void Arm(int milliseconds);
  void OnTimer(int id) override;

  LMainWindow* pOwner;  // the window whose armed flag the timer clears
};

// Four-character command codes.
constexpr int FourCharCode(const char (&code)[5]) {
  return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}
constexpr int kCmdAbout = FourCharCode("abou");
constexpr int kCmdPreferences = FourCharCode("pref");
constexpr int kCmdHide = FourCharCode("hide");
constexpr int kCmdHideOthers = FourCharCode("hido");
constexpr int kCmdShowAll = FourCharCode("shal");
constexpr int kCmdQuit = FourCharCode("quit");
constexpr int kCmdMaximize = FourCharCode("maxi");
constexpr int kCmdMinimize = FourCharCode("mini");
constexpr int kCmdMinimizeAll = FourCharCode("mina");
constexpr int kCmdBringAllToFront = FourCharCode("bfrt");
constexpr int kCmdArrangeInFront = FourCharCode("frnt");
constexpr int kCmdCloseWindow = FourCharCode("clos");
constexpr int kCmdRetryClose = FourCharCode("QtNc");
// The main window's own commands.
constexpr int kCmdMainWindowReady = 3332;
constexpr int kCmdHelpContents = 9020;
// The Help menu's items of the shell; the program's main window opens their
// pages.
constexpr int kCmdInstallRelatedTools = 9002;
constexpr int kCmdProductPage = 9005;
constexpr int kCmdSupportPage = 9006;
constexpr int kCmdSendSuggestion = 9007;
constexpr int kCmdSendBugReport = 9008;
constexpr int kCmdCompanyHomePage = 9009;
constexpr int kCmdNewsletter = 9010;
constexpr int kCmdBusinessPage = 9012;
constexpr int kCmdForumPage = 9014;
constexpr int kCmdLikeOnFacebook = 9030;  // as kCmdShareLike of the toolbar's Share menu
constexpr int kCmdFollowOnTwitter = 9031;
constexpr int kCmdShareNothing = 9322;  // handled, does nothing
constexpr int kCmdCheckForUpdates = 9405;

// The requests the desktop makes of the program (the stand-ins of the
// system's application events).
constexpr uint32_t kEventOpenApplication = 0x6F617070;  // 'oapp'
constexpr uint32_t kEventReopen = 0x72617070;           // 'rapp'
constexpr uint32_t kEventQuit = 0x71756974;             // 'quit'
// Quit reasons that mean the user's session is ending.
constexpr uint32_t kQuitReasonQuitAll = 0x71756961;   // 'quia'
constexpr uint32_t kQuitReasonRestart = 0x72657374;   // 'rest'
constexpr uint32_t kQuitReasonLogOut = 0x726C676F;    // 'rlgo'
constexpr uint32_t kQuitReasonShutDown = 0x73687574;  // 'shut'
// The answer to a refused quit.
constexpr int kUserCanceledErr = -128;
// The preference Settings/ReopenAtLogin: "1" when the program is to open
// again at the next login after the desktop session ended while it ran
// (off by default).
constexpr const char* kReopenAtLoginKey = "ReopenAtLogin";

class LMainWindow : public LKeyDialog, public LToolBar, public LStatusBar, public LResizable {
 public:
  LMainWindow();
  ~LMainWindow() override;

  // Creates the native window with its menu, status bar and info bar at the
  // placement "MainWindow", runs OnInitDialog and shows the window.
  void CreateAndShow();
  // The product name, " by QXV Software" and, for a path, " - " and its file
  // name.
  void SetDocumentTitle(const char* path);
  // A request of the desktop (kEvent...; reason: the quit reason or 0):
  // 0, or kUserCanceledErr for a quit the window refused.
  int HandleAppleEvent(uint32_t eventId, uint32_t quitReason);
  // Closes the window when no foreign modal window is up and OnCancel
  // agrees; true when the quit was accepted.
  bool QueryQuit();
  // The close box and 'QtNc': saves the toolbar state, then cancels a
  // foreign modal window and tries again later, or runs the close sequence.
  void Close() override;
  void Shutdown();
  // A key event of the program before it is dispatched: true swallows it.
  // (keyUp: a release; repeat: an auto-repeat; textFocus: a text control has
  // the focus; modal: a modal window is up.)
  bool OnKeyEvent(const LKey& key, bool keyUp, bool repeat, bool textFocus, bool modal);

  // The standard commands of the main window: the application and Window
  // menus, Help contents, the toolbar toggle, then OnShareCommand, then the
  // toolkit's default. The program's main window handles its own commands
  // (the Help menu's pages among them) first.
  void OnCommand(int command, int extraDetail) override;
  // The toolbar's Share drop-down (9303) and its empty item (9322); true
  // when handled. The share links themselves are the program's commands.
  bool OnShareCommand(int command);
  // Whether the Help or Share menu's command (or the toolbar's suite
  // button) leads somewhere: the program's main window answers from its
  // configured pages; the frame alone has none (false). The menus and the
  // toolbar show only such items.
  virtual bool IsPageCommandAvailable(int command) const;
  void OnHelp() override;
  void OnActivate() override;
  // The saved placement size is the client area above the status bar, under
  // the toolbar: those two are its insets.
  void GetPlacementInsets(int* width, int* height) override;
  void OnLayout(int x, int y, int width, int height) override;
  void OnResize(int width, int height) override { Relayout(width, height); }
  // The Window menu offers "Restore" on a maximized window, else "Maximize".
  void OnZoomChanged(bool zoomed) override;
  // The toolbar part builds the main toolbar (CreateToolBar).
  void Create(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
              uint64_t keyCount) override;

  // The menu operations act on the application's main menu by command id.
  void EnableMenuItem(int command, bool enable) override;
  void EnableMenuItems(const int* commands, bool enable) override;
  void EnableMenuItemRange(int firstCommand, int lastCommand, bool enable) override;
  void CheckMenuItem(int command, bool check) override;
  void CheckMenuItemRange(int firstCommand, int lastCommand, int commandToCheck) override;
  void SetMenuItemTitle(int command, const char* title) override;
  void SetMenuItemText(int command, const char* text) override;
  // key: an LKey value; modifiers: LKey modifier bits added to it.
  void SetMenuItemTitleAndKey(int command, const char* title, int key, int modifiers) override;
  void RemoveMenuItem(int command) override;
  void InsertMenuItem(int beforeCommand, int command, const char* title) override;
  void InsertMenuSeparator(int command) override;
  void InsertMenuSeparatorBefore(int command, int separatorCommand) override;
  virtual bool IsMenuItemEnabled(int command);
  virtual void CheckMenuRadioItem(int firstCommand, int lastCommand, int command);
  virtual void SetMenuItemToolTip(int command, const char* text);
  virtual void InsertMenuItemAfter(int command, int afterCommand, const char* title);
  // Builds the main toolbar from the table (LToolBar::CreateMainToolBar).
  virtual void CreateToolBar(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                             uint64_t keyCount);
  // Reads the program's menu table into the main menu, then adds the Window
  // and Help menus.
  void BuildMainMenu(const LMenuTableRow* rows, int rowCount, const LKeyToCommandMap* keys, uint64_t keyCount);
  // The toolbar's "Share" drop-down at its item.
  void ShowShareMenu();
  // The native toolbar is shown.
  bool IsToolBarShown() const;

  // Settings ('pref') and the tray menu: the program's main window supplies
  // them; here they do nothing.
  virtual void ShowSettings() {}
  virtual void ShowTrayMenu() {}
  virtual void OnClipboardChanged() {}
  virtual void OnNotificationClicked() {}
  virtual void OnNotificationDismissed() {}
  // Lays out the client area: below the toolbar, above the status bar and
  // the info bar.
  virtual void Relayout(int width, int height);
  // The same at the current client size.
  void Relayout();
  // True makes the open and reopen requests do nothing.
  virtual bool IsReopenHandled() { return false; }

  // ---- The product's part: what the program's main window does at these
  // points of the window's life; here nothing. ----
  // CreateAndShow: the status bar and info bar exist, OnInitDialog has not
  // run yet.
  virtual void OnFrameCreated() {}
  // CreateAndShow: the window has been shown and its notification manager
  // made.
  virtual void OnFrameShown() {}
  // The thanks timer fired (LMainWindow::OnActivate arms it).
  virtual void OnThanksTimer() {}
  // The close sequence, the window still open (the about box ended,
  // bSkipClosingPrompts set when the login is ending).
  virtual void OnClosing() {}
  // The close sequence's end: the native window and the notification
  // manager are gone.
  virtual void OnFrameClosed() {}

  // The menus of the shell: the application menu, then the Window and Help
  // menus after the program's own.
  void BuildApplicationMenu();
  void AddWindowAndHelpMenus();

  bool bSkipClosingPrompts = false;
  char szProductPage[kShortTextSize] = {};         // host and path of the product page; the program fills it
  char szEncodedProductPage[kShortTextSize] = {};  // the same percent-encoded
  time_t tStartTime = 0;                           // when the window object was built
  LInfoBar<LMainWindow> infoBar{this};             // the message strip above the status bar
  LStatusBar& statusBar{*this};                    // the status bar part, by name
  LAboutBox aboutBox;                              // run on 'abou'
  LThanksForTheWeekTimerHelper thanksTimer{this};
  bool bThanksTimerArmed = false;                            // the thanks timer runs and has not fired
  LGuiJPG likeImage;                                         // picture of the Help menu's Facebook item
  LGuiJPG followImage;                                       // picture of the Help menu's Twitter item
  LUserNotificationManager* pNotificationManager = nullptr;  // owned from CreateAndShow to Shutdown
  bool bLoginEnding = false;                                 // the last quit request came from the session's end
  bool bWindowReadyPending = false;                          // 3332 arrived before the window was shown
  bool bKeyMonitor = false;                                  // the key monitor is installed
};

// The main window of the program; null when there is none.
LMainWindow* GetMainWindow();
// Unhides and activates the program.
void BringApplicationToFront();
// The rectangle of screen index (1 the first; 0 all screens that mirror no
// other) in global pixels; all zero for a screen that does not exist.
struct LPixelRect;
void GetScreenRect(int index, LPixelRect* rect);
// Percent-encodes the text for a query: ASCII letters, digits and "-._~!"
// stay, every other byte becomes %XX; cut at 259 characters, never inside
// an escape.
void EncodeQueryText(const char* text, char out[kShortTextSize]);

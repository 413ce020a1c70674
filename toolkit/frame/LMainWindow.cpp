// The main-window shell: creating and showing the main window, key routing,
// the client layout, the placement, the title, the close sequence, quit
// requests, the desktop's requests, and the standard commands of the
// application, Window and Help menus.
#include "toolkit/frame/LMainWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/LPreferences.h"
#include "foundation/LQueuedNotify.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LCocoaMainWindowServices.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/frame/LStartupGate.h"
#include "toolkit/frame/LUserNotificationManager.h"

namespace {

LMainWindow* gMainWindow = nullptr;  // the process-wide main window

constexpr char kProductName[] = "Pursewell";
constexpr char kProductPagePath[] = "/personalfinance/index.html";
constexpr char kToolBarName[] = "Main";
constexpr char kPlacementName[] = "MainWindow";
constexpr int kThanksTimer = 1;
constexpr int kThanksTimerDelay = 30 * 60 * 1000;

// The host's page; false (and nothing built) when the host is not configured.
bool MakeHostPage(LShellHost host, const char* scheme, const char* path, char out[kShortTextSize]) {
  out[0] = '\0';
  char name[kShortTextSize] = {};
  const LMainWindowServices& services = GetMainWindowServices();
  if (!services.getHost || !services.getHost(host, name) || !name[0]) return false;
  FormatCut(out, kShortTextSize, "%s%s%s", scheme, name, path ? path : "");
  return true;
}

void OpenHostPage(LShellHost host, const char* scheme, const char* path) {
  char url[kShortTextSize];
  if (MakeHostPage(host, scheme, path, url)) OpenURL(url);
}

}  // namespace

LMainWindowServices& GetMainWindowServices() {
  static LMainWindowServices services;
  return services;
}

LMainWindow* GetMainWindow() { return gMainWindow; }

void EncodeQueryText(const char* text, char out[kShortTextSize]) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t n = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-._~!", c);
    if (plain && c != 0) {
      if (n + 1 > kShortTextSize - 1) break;
      out[n++] = static_cast<char>(c);
    } else {
      if (n + 3 > kShortTextSize - 1) break;  // an escape that does not fit whole ends the text
      out[n++] = '%';
      out[n++] = kHex[c >> 4];
      out[n++] = kHex[c & 15];
    }
  }
  out[n] = '\0';
}

void OpenSuggestionPage(const char* text) {
  LString path("/suggestions/index.html?software=Pursewell&version=7.00MAC");
  if (text && *text) {
    char encoded[kShortTextSize];
    EncodeQueryText(text, encoded);
    path.Append("&suggestion=");
    path.Append(encoded);
  }
  char name[kShortTextSize] = {};
  const LMainWindowServices& services = GetMainWindowServices();
  if (!services.getHost || !services.getHost(kShellHostCompany, name) || !name[0]) return;
  LString url("https://");
  url.Append(name);
  url.AppendString(path);
  OpenURL(url.c_str());
}

void BringApplicationToFront() { ActivateApplication(); }

void GetScreenRect(int index, LPixelRect* rect) {
  if (!rect) return;
  *rect = LPixelRect();
  LScreenList screens = GetScreenList();
  if (index < 0 || screens.empty() || index > static_cast<int>(screens.size())) return;
  auto pixels = [&](size_t i) { return ScreenRectToPixelRect(screens, static_cast<int>(i), screens[i].frame); };
  if (index >= 1 || screens.size() == 1) {
    *rect = pixels(static_cast<size_t>(std::max(index, 1) - 1));
    return;
  }
  // All screens: a screen that shows the same picture as an earlier one
  // (a mirror) adds nothing.
  *rect = pixels(0);
  for (size_t i = 1; i < screens.size(); ++i) {
    bool mirror = false;
    for (size_t j = 0; j < i; ++j) {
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

LMainWindow::LMainWindow() {
  char host[kShortTextSize] = {};
  const LMainWindowServices& services = GetMainWindowServices();
  if (services.getHost && services.getHost(kShellHostProduct, host) && host[0])
    FormatCut(szProductPage, sizeof(szProductPage), "%s%s", host, kProductPagePath);
  EncodeQueryText(szProductPage, szEncodedProductPage);
  tStartTime = StartupGateNow();
  gMainWindow = this;
  if (services.loadUsageCounts) services.loadUsageCounts();
}

LMainWindow::~LMainWindow() {
  if (gMainWindow == this) gMainWindow = nullptr;
  if (bKeyMonitor) RemoveMainKeyMonitor();
  WatchDesktopSessionEnd(nullptr);
  KillAllTimers();
  ReleaseUserNotificationManager(pNotificationManager);
  pNotificationManager = nullptr;
  if (hWindowManager) SetResizableHandler(nullptr);
}

void LMainWindow::CreateAndShow() {
  if (hView) return;
  const LMainWindowServices& services = GetMainWindowServices();
  LPixelRect screen;
  GetScreenRect(1, &screen);
  CreateNativeWindow(screen.Width(), screen.Height(),
                     kWindowStyleTitled | kWindowStyleClosable | kWindowStyleMiniaturizable | kWindowStyleResizable,
                     false, nullptr);
  SetNativeWindowLevel(hWindow, kNormalWindowLevel);
  AddNativeWindowCollectionBehavior(hWindow, kCollectionMoveToActiveSpace | kCollectionManaged);
  SetDocumentTitle("");
  BuildApplicationMenu();
  // The status bar and the info bar are controls of the window's view
  // (ids 800 and 9599), laid out by Relayout.
  if (services.startPushClient && GetProfileInt("Settings", "Runs", 0) > 1) services.startPushClient(this);
  if (services.startCrashDetection) services.startCrashDetection(this);
  PostCommand(kCmdMainWindowReady);
  auto columns = [this](double cells) { return RoundPixels(cells * fCharWidthPixels); };
  auto rows = [this](double cells) { return RoundPixels(cells * fCharHeightPixels); };
  pResizeWindow = GetViewLWindow(hView);
  if (pResizeWindow) {
    SetResizableHandler(this);
    nMinWidth = columns(130);
    nMinHeight = rows(36);
    SetMinimumSize(nMinWidth, nMinHeight);
  }
  RestoreWindowPlacement(kPlacementName, columns(150), rows(40), columns(130), rows(36), false);
  OnInitDialog();
  if (!hView) return;  // OnInitDialog ended the window
  SetProfileString("Settings", "FirstRun", "1");
  OnUpdateControls();
  LKeyHandler::Attach(this, hView);
  InstallMainKeyMonitor(this);
  bKeyMonitor = true;
  WatchDesktopSessionEnd(this);
  SetNativeWindowEnabled(hWindow, true);
  bShown = true;
  LResizable::Relayout();
  bool toolbarVisible = HasNativeWindowToolbar(hWindow) && IsNativeWindowToolbarVisible(hWindow);
  SetMenuItemTitle(kCmdToggleToolbar, toolbarVisible ? "Hide Toolbar" : "Show Toolbar");
  char shown[kShortTextSize];
  GetCurrentUserProfileString("Settings", "MainWindowShownAtStartup", "", shown);
  if (shown[0] != '0') Show(true);
  pNotificationManager = CreateUserNotificationManager(this);
  if (!IsProfileFlagSet("Settings", "Thanks")) {
    if (IsProfileFlagSet("Settings", "MacLaunchAtLogin")) {
      if (LaunchAtLoginAgentIsCurrent()) {
        ShowThanksPage();
        RemoveLaunchAtLoginAgent();
      }
      SetProfileString("Settings", "MacLaunchAtLogin", "0");
    }
    // The later thanks page for users of one particular web browser has no
    // counterpart here: the desktop's browser is not asked.
  }
  if (bWindowReadyPending) {
    bWindowReadyPending = false;
    PostCommand(kCmdMainWindowReady);
  }
}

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
  if (path && *path && std::strcmp(path, fileName) != 0) SetNativeWindowRepresentedFile(hWindow, path);
}

int LMainWindow::HandleAppleEvent(uint32_t eventId, uint32_t quitReason) {
  switch (eventId) {
    case kEventOpenApplication:
    case kEventReopen: {
      if (IsReopenHandled()) return 0;
      char shown[kShortTextSize];
      GetCurrentUserProfileString("Settings", "MainWindowShownAtStartup", "", shown);
      if (shown[0] == '0' && !(hWindow && IsNativeWindowMiniaturized(hWindow))) return 0;
      DeminiaturizeAllWindows();
      OrderNativeWindowFront(hWindow);
      BringApplicationToFront();
      return 0;
    }
    case kEventQuit: {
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

bool LMainWindow::QueryQuit() {
  if (HasForeignModalWindow(hWindow)) return false;
  if (!OnCancel()) return false;
  if (hWindow && (IsNativeWindowMiniaturized(hWindow) || !IsNativeWindowVisible(hWindow))) {
    DeminiaturizeNativeWindow(hWindow);
    Show(true);
  }
  Close();
  return true;
}

void LMainWindow::Close() {
  if (!IsLive()) return;
  bool toolbarVisible = HasNativeWindowToolbar(hWindow) && IsNativeWindowToolbarVisible(hWindow);
  SetProfileString("ToolBarState", kToolBarName, toolbarVisible ? "1" : "0");
  if (HasForeignModalWindow(hWindow)) {
    // Closing is tried again once the modal loop has unwound.
    CancelForeignModalWindow(hWindow);
    PostCommand(kCmdRetryClose);
    return;
  }
  DispatchPendingEvents();
  if (IsLive()) Shutdown();
}

void LMainWindow::Shutdown() {
  const LMainWindowServices& services = GetMainWindowServices();
  if (pAboutBox && pAboutBox->IsLive() && !pAboutBox->bDestroying) pAboutBox->EndDialog(kCmdOK);
  if (services.stopPushClient) services.stopPushClient();
  Show(false);
  SetResizableHandler(nullptr);
  pResizeWindow = nullptr;
  SaveWindowPlacement(kPlacementName);
  LKeyHandler::Detach();
  ReleaseShellMenu(this);
  Destroy();
  if (bLoginEnding) bSkipClosingPrompts = true;
  RecordRunStatistics(this);
  if (bLoginEnding && !IsProfileFlagSet("Settings", "Thanks") && !LaunchAtLoginAgentIsCurrent() &&
      InstallLaunchAtLoginAgent())
    SetProfileString("Settings", "MacLaunchAtLogin", "1");
  ReleaseUserNotificationManager(pNotificationManager);
  pNotificationManager = nullptr;
  RemoveCrashMarkers();
}

bool LMainWindow::OnKeyEvent(const LKey& key, bool keyUp, bool repeat, bool textFocus, bool modal) {
  if (modal || textFocus || !IsLive()) return false;
  if (!keyUp) {
    SetCurrentKey(key);
    if (repeat ? OnKeyRepeat(key) : OnKeyDown(key)) return true;
    if (key.nKey & kKeyCommand) return false;  // the menus have it
    uint16_t character = key.GetCharacter();
    return character != 0 && IsLive() && OnChar(LKey(character, false));
  }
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

void LMainWindow::Relayout(int width, int height) {
  int top = GetToolbarHeight(hView);
  // Client heights count from the top of the toolbar.
  int remaining = std::max(0, height - top);
  PositionStatusBarControl(this, 0, top, width, &remaining);
  PositionBottomControl(this, kIdInfoBar, 0, top, width, &remaining);
  OnLayout(0, top, width, remaining);
}

void LMainWindow::OnLayout(int x, int y, int width, int height) {
  if (layoutRoot.HasRows()) layoutRoot.Arrange(this, x, y, width, height);
}

void LMainWindow::SaveWindowPlacement(const char* sectionName) {
  if (!hView || !sectionName) return;
  bool maximized = hWindow && IsNativeWindowZoomable(hWindow) && IsNativeWindowZoomed(hWindow);
  int x = 0, y = 0, width = 0, height = 0;
  GetWindowPosition(&x, &y);
  GetClientSize(&width, &height);
  // The client height above the status bar.
  if (LNativeView bar = FindControlById(hView, kIdStatusBar); bar && !IsViewHidden(bar)) {
    int barWidth = 0, barHeight = 0;
    GetViewSize(bar, &barWidth, &barHeight);
    height -= RoundPixels(barHeight * GetBackingScaleFactor());
  }
  SetProfileString(sectionName, "Maximized", maximized ? "1" : "0");
  SetProfileInt(sectionName, "X", x);
  SetProfileInt(sectionName, "Y", y);
  SetProfileInt(sectionName, "Width", width);
  SetProfileInt(sectionName, "Height", height);
}

void LMainWindow::OnHelp() {
  if (auto open = GetMainWindowServices().openHelpTopic) open("index");
}

void LMainWindow::OnActivate() {
  if (bThanksTimerArmed) return;
  bThanksTimerArmed = true;
  SetTimer(kThanksTimer, kThanksTimerDelay);
}

void LMainWindow::OnTimer(int id) {
  if (id != kThanksTimer) return;
  OpenThanksForTheWeekPage();
  bThanksTimerArmed = false;
}

void LMainWindow::SetMenuItemTitle(int command, const char* title) { SetShellMenuItemTitle(command, title); }

void LMainWindow::SetMenuItemText(int command, const char* text) { SetShellMenuItemTitle(command, text); }

void LMainWindow::BuildApplicationMenu() {
  // Hide becomes minimise; Hide Others, Show All and the Services menu have
  // no meaning on this desktop and are left out.
  static const LShellMenuRow kRows[] = {
      {kCmdAbout, "About Pursewell", 0},
      {0, nullptr, 0},
      {kCmdPreferences, "Settings...", 0x1002C},
      {0, nullptr, 0},
      {kCmdHide, "Hide Pursewell", 0x10048},
      {0, nullptr, 0},
      {kCmdQuit, "Quit Pursewell", 0x10051},
  };
  AddShellMenu(this, "Pursewell", kRows, static_cast<int>(std::size(kRows)));
}

void LMainWindow::AddWindowAndHelpMenus() {
  bool toolbarVisible = hWindow && HasNativeWindowToolbar(hWindow) && IsNativeWindowToolbarVisible(hWindow);
  const LShellMenuRow windowRows[] = {
      {0, nullptr, 0},
      {kCmdMaximize, "Maximize", 0},
      {kCmdMinimize, "Minimize", 0x1004D},
      {kCmdMinimizeAll, "Minimize All", 0x9004D},
      {0, nullptr, 0},
      {kCmdBringAllToFront, "Bring All to Front", 0},
      {kCmdArrangeInFront, "Arrange in Front", 0},
      {0, nullptr, 0},
      {kCmdToggleToolbar, toolbarVisible ? "Hide Toolbar" : "Show Toolbar", 0},
  };
  AddShellMenu(this, "Window", windowRows, static_cast<int>(std::size(windowRows)));
  static const LShellMenuRow kHelpRows[] = {
      {kCmdHelpContents, "Pursewell Personal Finance Software Help", 0x3002F},
      {0, nullptr, 0},
      {9005, "Pursewell Home Page", 0},
      {9006, "Technical Support Page", 0},
      {9007, "Send Improvement Suggestion or Feedback", 0},
      {9008, "Send Bug Report", 0},
      {9010, "Sign up to Newsletter", 0},
      {0, nullptr, 0},
      {9030, "Like QXV Software on Facebook", 0},
      {9031, "Follow QXV Software on Twitter", 0},
      {9002, "Install Related Tools...", 0},
      {0, nullptr, 0},
      {9009, "QXV Software Home Page", 0},
      {0, nullptr, 0},
      {9405, "Check for New Version", 0},
  };
  AddShellMenu(this, "Help", kHelpRows, static_cast<int>(std::size(kHelpRows)));
}

void LMainWindow::OnCommand(int command, int extraDetail) {
  const LMainWindowServices& services = GetMainWindowServices();
  switch (command) {
    case 98:
      if (services.runSuiteDialog) services.runSuiteDialog(hView);
      return;
    case kCmdMainWindowReady:
      if (bShown)
        SendCommand(kCmdWindowReady);
      else
        bWindowReadyPending = true;
      return;
    case 9002:
      if (services.runRelatedToolsWizard) services.runRelatedToolsWizard(hView);
      return;
    case 9005:
      OpenHostPage(kShellHostProduct, "http://", kProductPagePath);
      return;
    case 9006:
      OpenHostPage(kShellHostProduct, "http://", "/personalfinance/support.html");
      return;
    case 9007:
      OpenSuggestionPage("");
      return;
    case 9008: {
      char iid[kShortTextSize] = {}, rdf[kShortTextSize] = {};
      std::string data(8192, '\0');
      if (services.getInstallationId) services.getInstallationId(iid);
      if (services.getSystemInfoQuery) services.getSystemInfoQuery(data.data());
      if (services.getBugReportThreadQuery) services.getBugReportThreadQuery(rdf);
      char host[kShortTextSize] = {};
      if (!services.getHost || !services.getHost(kShellHostCompany, host) || !host[0]) return;
      std::string url(8192, '\0');
      FormatCut(url.data(), url.size(),
                    "https://%s/software/bug.html?software=Pursewell&version=7.00MAC&iid=%s&data=%s&rdf=%s&appbits=64",
                    host, iid, data.c_str(), rdf);
      OpenURL(url.c_str());
      return;
    }
    case 9009: {
      char url[kShortTextSize] = {};
      if (services.makeWebPageURL && services.makeWebPageURL(url, "+index") && url[0]) OpenURL(url);
      return;
    }
    case 9010:
      if (services.openNewsletterPage) services.openNewsletterPage();
      return;
    case 9012:
      OpenHostPage(kShellHostProduct, "https://", "/software/business.html");
      return;
    case 9014:
      OpenHostPage(kShellHostForum, "https://", "/t/pursewell-167");
      return;
    case kCmdHelpContents:
    case kCmdHelp:
      OnHelp();
      return;
    case 9030:
    case 9320:
      OpenHostPage(kShellHostFacebook, "https://", "");
      return;
    case 9031:
      OpenHostPage(kShellHostTwitter, "https://", "");
      return;
    case 9405:
      if (services.checkForUpdates) services.checkForUpdates(hView);
      return;
    case kCmdToggleToolbar: {
      bool visible = hWindow && HasNativeWindowToolbar(hWindow) && IsNativeWindowToolbarVisible(hWindow);
      if (hWindow && HasNativeWindowToolbar(hWindow)) SetNativeWindowToolbarVisible(hWindow, !visible);
      SetProfileString("ToolBarState", kToolBarName, visible ? "0" : "1");
      SetMenuItemTitle(kCmdToggleToolbar, visible ? "Show Toolbar" : "Hide Toolbar");
      if (pResizeWindow) LResizable::Relayout();
      return;
    }
    case kCmdRetryClose:
      Close();
      return;
    case kCmdAbout:
      if (pAboutBox) pAboutBox->DoModalWithCharSize(hView, 42.5, 15);
      return;
    case kCmdCloseWindow:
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
  if (services.pushClientCommand && services.pushClientCommand(command)) return;
  LKeyDialog::OnCommand(command, extraDetail);
}

bool LMainWindow::OnShareCommand(int command) {
  const LMainWindowServices& services = GetMainWindowServices();
  char url[kShortTextSize] = {};
  switch (command) {
    case 9303:  // the Share drop-down comes with the toolbar
    case 9322:
      return true;
    case 9310: {
      char appId[kShortTextSize] = {};
      char host[kShortTextSize] = {};
      if (!services.getShareAppId || !services.getShareAppId(appId) || !services.getHost ||
          !services.getHost(kShellHostFacebook, host) || !host[0] || !szProductPage[0])
        return true;
      char redirect[kShortTextSize], home[kShortTextSize];
      FormatCut(home, sizeof(home), "https://%s", host);
      EncodeQueryText(home, redirect);
      FormatCut(url, sizeof(url), "https://%s/v4.0/dialog/share?app_id=%s&display=page&href=http%%3A%%2F%%2F%s&redirect_uri=%s",
                    host, appId, szEncodedProductPage, redirect);
      OpenURL(url);
      return true;
    }
    case 9311:
      if (services.shareByTweet && szProductPage[0]) services.shareByTweet(szProductPage);
      return true;
    case 9316: {
      char host[kShortTextSize] = {};
      if (!services.getHost || !services.getHost(kShellHostLinkedIn, host) || !host[0] || !szProductPage[0])
        return true;
      FormatCut(url, sizeof(url), "http://%s/shareArticle?url=%s&title=QXV+Software&mini=true", host,
                    szEncodedProductPage);
      OpenURL(url);
      return true;
    }
    default:
      return false;
  }
}

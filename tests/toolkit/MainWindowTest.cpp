// The main-window shell: its close sequence (also with a window that refuses
// to close and with a modal dialog up), quitting, key routing, the standard
// commands, the points where the program's main window does its product
// part, and desktop notifications through a notification service of the
// test's own on a private session bus.
#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMenu>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QKeySequence>
#include <QLineEdit>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LPreferences.h"
#include "foundation/LProcess.h"
#include "testsupport/TestHome.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScopedEnv.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LCocoaMainWindowServices.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LMainWindow.h"
#include "toolkit/frame/LUserNotificationManager.h"

namespace pwtest {
namespace {

// The product's part the shell called for (the program's main window does
// its product work there): "created", "shown", "closing" ("closing,
// prompts skipped" at a session's end), "closed".
std::vector<std::string> gServiceLog;

class TestMainWindow : public LMainWindow {
 public:
  std::vector<std::string> log;
  bool allowCancel = true;
  bool consumeKeys = false;  // the key handler uses every key it is offered

  void OnInitDialog() override {
    log.push_back("init");
    LInputFlags flags;
    CreateTextInput(kIdName, &flags);
    MoveControl(kIdName, 20, 20, 200, 24);
    // What the program's menu table would be followed by.
    AddWindowAndHelpMenus();
  }
  void OnWindowReady() override { log.push_back("ready"); }
  bool OnCancel() override {
    log.push_back("cancel");
    return allowCancel;
  }
  void ShowSettings() override { log.push_back("settings"); }
  bool OnKeyDown(const LKey& key) override {
    log.push_back("key " + std::to_string(key.nKey));
    return consumeKeys || LMainWindow::OnKeyDown(key);
  }
  bool OnChar(const LKey& key) override {
    log.push_back("char " + std::to_string(key.nKey));
    return false;
  }
  // The Help menu's pages that lead somewhere: none, or those of the
  // maker's product and company hosts.
  bool IsPageCommandAvailable(int command) const override {
    for (int page : configuredPages)
      if (page == command) return true;
    return false;
  }
  void OnFrameCreated() override { gServiceLog.push_back("created"); }
  void OnFrameShown() override { gServiceLog.push_back("shown"); }
  void OnClosing() override { gServiceLog.push_back(bSkipClosingPrompts ? "closing, prompts skipped" : "closing"); }
  void OnFrameClosed() override { gServiceLog.push_back("closed"); }
  void OnNotificationClicked() override { log.push_back("clicked"); }
  void OnNotificationDismissed() override { log.push_back("dismissed"); }
  size_t Count(const std::string& entry) const {
    size_t n = 0;
    for (const std::string& e : log) n += e == entry;
    return n;
  }

  static constexpr int kIdName = 120;
  std::vector<int> configuredPages;
};

// A key as the desktop delivers it: to the program's window first.
void PressWindowKey(LWindow* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  ASSERT_NE(w->hWindow->windowHandle(), nullptr);
  QTest::keyClick(w->hWindow->windowHandle(), key, modifiers);
}

bool Logged(const char* entry) {
  for (const std::string& e : gServiceLog)
    if (e == entry) return true;
  return false;
}

// The window shown; with pages, the Help menu's pages of the maker's
// product and company hosts lead somewhere (as when a configured program
// answers for them).
std::unique_ptr<TestMainWindow> MakeMainWindow(bool withPages = false) {
  gServiceLog.clear();
  auto w = std::make_unique<TestMainWindow>();
  if (withPages)
    w->configuredPages = {kCmdProductPage, kCmdSupportPage, kCmdSendSuggestion, kCmdSendBugReport, kCmdCompanyHomePage};
  w->CreateAndShow();
  ProcessEvents();
  return w;
}

// A flag preference is set: not empty and not beginning with "0".
bool FlagSet(const char* section, const char* key) {
  char text[kShortTextSize];
  GetCurrentUserProfileString(section, key, "", text);
  return text[0] != '\0' && text[0] != '0';
}

TEST(MainWindow, CreateAndShowRunsInitAndWritesFirstRun) {
  SetProfileString("Settings", "FirstRun", "0");
  auto w = MakeMainWindow();
  EXPECT_EQ(GetMainWindow(), w.get());
  EXPECT_EQ(w->log.front(), "init");
  EXPECT_EQ(w->Count("ready"), 1u);  // 3332, then 'wrdy'
  EXPECT_TRUE(w->IsVisible());
  EXPECT_TRUE(FlagSet("Settings", "FirstRun"));
  // The product's part at creation comes before OnInitDialog's work shows.
  EXPECT_EQ(gServiceLog, (std::vector<std::string>{"created", "shown"}));
  char title[kShortTextSize];
  LCocoaMenuImpl::getItemTitle(LCocoaMenuImpl::mainMenu(), kCmdToggleToolbar, title);
  EXPECT_STREQ(title, "Show Toolbar");
  w.reset();
  EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST(MainWindow, TitleNamesTheDocument) {
  auto w = MakeMainWindow();
  w->SetDocumentTitle("");
  EXPECT_EQ(w->hWindow->windowTitle().toStdString(), "Pursewell by QXV Software");
  w->SetDocumentTitle("/home/ann/Books/Household.vdb");
  EXPECT_EQ(w->hWindow->windowTitle().toStdString(), "Pursewell by QXV Software - Household.vdb");
  EXPECT_EQ(w->hWindow->windowFilePath().toStdString(), "/home/ann/Books/Household.vdb");
}

TEST(MainWindow, AWindowThatRefusesKeepsEverything) {
  auto w = MakeMainWindow();
  w->allowCancel = false;
  w->hWindow->close();  // the close box
  ProcessEvents();
  EXPECT_TRUE(w->IsLive());
  EXPECT_FALSE(w->QueryQuit());
  // A quit at the end of the session that is refused answers "cancelled"
  // and leaves the session-end flag clear.
  EXPECT_EQ(w->HandleAppleEvent(kEventQuit, kQuitReasonLogOut), kUserCanceledErr);
  EXPECT_FALSE(w->bLoginEnding);
  EXPECT_TRUE(w->IsLive());
  EXPECT_FALSE(Logged("closing"));
  EXPECT_GE(w->Count("cancel"), 3u);
}

TEST(MainWindow, QuitKeyRunsTheCloseSequence) {
  DeleteProfileValue(kPreferenceCurrentUser, "MainWindow", "X");
  auto w = MakeMainWindow();
  PressWindowKey(w.get(), Qt::Key_Q, Qt::ControlModifier);  // Command-Q
  ProcessEvents();
  EXPECT_FALSE(w->IsLive());
  EXPECT_EQ(w->Count("cancel"), 1u);
  EXPECT_TRUE(ProfileValueExists("MainWindow", "X"));
  EXPECT_TRUE(ProfileValueExists("ToolBarState", "Main"));
  EXPECT_EQ(w->pNotificationManager, nullptr);
  EXPECT_EQ(gServiceLog, (std::vector<std::string>{"created", "shown", "closing", "closed"}));
}

TEST(MainWindow, SessionEndSkipsTheClosingPrompts) {
  auto w = MakeMainWindow();
  EXPECT_EQ(w->HandleAppleEvent(kEventQuit, kQuitReasonShutDown), 0);
  EXPECT_FALSE(w->IsLive());
  EXPECT_TRUE(w->bSkipClosingPrompts);
  // The product's closing is told to skip its prompts.
  EXPECT_TRUE(Logged("closing, prompts skipped"));
  EXPECT_TRUE(Logged("closed"));
}

TEST(MainWindow, ClosingWithAModalDialogUpCancelsItFirst) {
  auto w = MakeMainWindow();
  LogDialog dialog;
  dialog.CreateNativeWindow(300, 150, kWindowStyleTitled | kWindowStyleClosable, false, nullptr);
  bool mainClosedDuringLoop = true;
  bool ok = RunModalWith([&] { return dialog.RunModal(w.get(), kPlacementCenterOnParent); }, {WhenModal(&dialog, [&] {
                           // No key reaches the main window's handler while
                           // the dialog runs: Command-Q quits nothing.
                           PressWindowKey(&dialog, Qt::Key_Q, Qt::ControlModifier);
                           PressWindowKey(w.get(), Qt::Key_Q, Qt::ControlModifier);
                           EXPECT_TRUE(w->IsLive());
                           EXPECT_EQ(w->Count("cancel"), 0u);
                           w->hWindow->close();
                           mainClosedDuringLoop = !w->IsLive();
                         })});
  EXPECT_FALSE(ok);
  EXPECT_EQ(dialog.Commands().back(), "not!");
  EXPECT_FALSE(mainClosedDuringLoop);
  // The close is tried again once the dialog's loop has unwound.
  for (int i = 0; i < 5 && w->IsLive(); ++i) ProcessEvents();
  EXPECT_FALSE(w->IsLive());
}

TEST(MainWindow, TextInputsKeepPlainKeys) {
  auto w = MakeMainWindow();
  auto* input = ControlAs<QLineEdit>(w.get(), TestMainWindow::kIdName);
  ASSERT_NE(input, nullptr);
  input->setFocus();
  w->log.clear();
  PressWindowKey(w.get(), Qt::Key_A);
  PressWindowKey(w.get(), Qt::Key_B);
  EXPECT_EQ(input->text().toStdString(), "ab");
  EXPECT_EQ(w->Count("char 97"), 0u);
  // Without a text input in focus the characters reach the key handler.
  w->hWindow->makeFirstResponder(nullptr);
  PressWindowKey(w.get(), Qt::Key_A);
  EXPECT_EQ(w->Count("char 97"), 1u);  // the typed character, as typed
}

TEST(MainWindow, AMenuKeyGoesToTheKeyHandlerFirst) {
  auto w = MakeMainWindow();
  // Command-, is the key of Settings...: the handler gets it first, and
  // only a key it leaves becomes the menu's command.
  PressWindowKey(w.get(), Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_EQ(w->Count("key " + std::to_string(0x1002C)), 1u);
  EXPECT_EQ(w->Count("settings"), 1u);
  w->consumeKeys = true;
  PressWindowKey(w.get(), Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_EQ(w->Count("key " + std::to_string(0x1002C)), 2u);
  EXPECT_EQ(w->Count("settings"), 1u);
  // A click on the item is no key: the command goes straight to the window.
  QAction* item = LCocoaMenuImpl::findFirstItem(LCocoaMenuImpl::mainMenu(), kCmdPreferences);
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_EQ(w->Count("settings"), 2u);
  EXPECT_EQ(w->Count("key " + std::to_string(0x1002C)), 2u);
}

TEST(MainWindow, MenuOperationsActOnTheMainMenu) {
  auto w = MakeMainWindow(true);
  LNativeMenu menu = LCocoaMenuImpl::mainMenu();
  char title[kShortTextSize];
  w->EnableMenuItem(9005, false);
  EXPECT_FALSE(w->IsMenuItemEnabled(9005));
  const int both[] = {9005, 9006, 0};
  w->EnableMenuItems(both, true);
  EXPECT_TRUE(w->IsMenuItemEnabled(9005));
  w->EnableMenuItemRange(9005, 9007, false);
  EXPECT_FALSE(w->IsMenuItemEnabled(9006));
  EXPECT_FALSE(w->IsMenuItemEnabled(9007));
  w->SetMenuItemText(9009, "Home");
  LCocoaMenuImpl::getItemTitle(menu, 9009, title);
  EXPECT_STREQ(title, "Home");
  w->SetMenuItemTitleAndKey(9009, "Maker", 'K', 0x10000);
  LCocoaMenuImpl::getItemTitle(menu, 9009, title);
  EXPECT_STREQ(title, "Maker");
  EXPECT_EQ(LCocoaMenuImpl::findFirstItem(menu, 9009)->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
  w->InsertMenuItem(9009, 9101, "Before");
  w->InsertMenuItemAfter(9102, 9009, "After");
  w->SetMenuItemToolTip(9101, "tip");
  EXPECT_EQ(LCocoaMenuImpl::findFirstItem(menu, 9101)->toolTip().toStdString(), "tip");
  QMenu* help = qobject_cast<QMenu*>(LCocoaMenuImpl::helpMenu());
  ASSERT_NE(help, nullptr);
  int at = static_cast<int>(help->actions().indexOf(LCocoaMenuImpl::findFirstItem(menu, 9009)));
  EXPECT_EQ(LCocoaMenuImpl::itemCommand(help->actions().value(at - 1)), 9101);
  EXPECT_EQ(LCocoaMenuImpl::itemCommand(help->actions().value(at + 1)), 9102);
  w->CheckMenuRadioItem(9101, 9102, 9102);
  EXPECT_TRUE(LCocoaMenuImpl::isItemChecked(menu, 9102));
  w->CheckMenuItem(9102, false);
  EXPECT_FALSE(LCocoaMenuImpl::isItemChecked(menu, 9102));
  w->RemoveMenuItem(9101);
  EXPECT_EQ(LCocoaMenuImpl::findFirstItem(menu, 9101), nullptr);
  // Once the window has gone the menu operations do nothing.
  ASSERT_TRUE(w->QueryQuit());
  w->EnableMenuItem(9005, true);
  EXPECT_FALSE(w->IsMenuItemEnabled(9005));
}

// The Help menu offers only pages whose hosts are configured, and no
// separator stands next to another or at an end.
TEST(MainWindow, HelpMenuOffersOnlyConfiguredPages) {
  auto items = [] {
    std::vector<std::string> titles;
    QMenu* help = qobject_cast<QMenu*>(LCocoaMenuImpl::helpMenu());
    for (QAction* action : help ? help->actions() : QList<QAction*>())
      titles.push_back(action->isSeparator() ? "-" : action->text().remove('&').toStdString());
    return titles;
  };
  {
    auto w = MakeMainWindow();
    EXPECT_EQ(items(), std::vector<std::string>{"Pursewell Personal Finance Software Help"});
  }
  auto w = MakeMainWindow(true);
  EXPECT_EQ(items(), (std::vector<std::string>{"Pursewell Personal Finance Software Help", "-", "Pursewell Home Page",
                                               "Technical Support Page", "Send Improvement Suggestion or Feedback",
                                               "Send Bug Report", "-", "QXV Software Home Page"}));
}

TEST(MainWindow, AboutRunsTheAboutBoxOverTheWindow) {
  auto w = MakeMainWindow();
  std::string title;
  bool ran = RunModalWith(
      [&] {
        w->SendCommand(kCmdAbout);
        return true;
      },
      {WhenModal(&w->aboutBox, [&] {
        title = w->aboutBox.hWindow->windowTitle().toStdString();
        SaveScreenshot(&w->aboutBox, "main-window-about");
        w->aboutBox.EndDialog(kCmdOK);
      })});
  EXPECT_TRUE(ran);
  EXPECT_NE(title.find("About"), std::string::npos) << title;
  EXPECT_FALSE(w->aboutBox.IsLive());
}

TEST(MainWindow, StandardCommands) {
  auto w = MakeMainWindow();
  w->SendCommand(kCmdPreferences);
  EXPECT_EQ(w->Count("settings"), 1u);
  // 'not!' whose OnCancel refuses does nothing.
  w->allowCancel = false;
  w->SendCommand(kCmdCancel);
  EXPECT_TRUE(w->IsLive());
  // 'maxi' on a hidden window brings it forward without zooming it.
  w->Show(false);
  w->SendCommand(kCmdMaximize);
  EXPECT_TRUE(w->hWindow->isVisible());
  EXPECT_FALSE(w->hWindow->isZoomed());
  // The toolbar toggle's title follows the state after the toggle.
  static const LToolBar::ToolBarItem kItems[] = {{0, 3004, 336, "Transaction", "Transaction", "Add"}};
  w->CreateToolBar(w.get(), kItems, 1, nullptr, 0);
  w->ShowToolBar(true);
  ASSERT_TRUE(w->IsToolBarShown());
  w->SendCommand(kCmdToggleToolbar);
  char title[kShortTextSize];
  LCocoaMenuImpl::getItemTitle(LCocoaMenuImpl::mainMenu(), kCmdToggleToolbar, title);
  EXPECT_STREQ(title, "Show Toolbar");
  EXPECT_FALSE(w->IsToolBarShown());
  char state[kShortTextSize];
  GetCurrentUserProfileString("ToolBarState", "Main", "", state);
  EXPECT_STREQ(state, "0");
  w->SendCommand(kCmdToggleToolbar);
  LCocoaMenuImpl::getItemTitle(LCocoaMenuImpl::mainMenu(), kCmdToggleToolbar, title);
  EXPECT_STREQ(title, "Hide Toolbar");
  EXPECT_TRUE(w->IsToolBarShown());
  SaveScreenshot(w.get(), "main-window");
}

TEST(MainWindow, WindowReadyBeforeShowingIsPostedAgain) {
  TestMainWindow w;
  w.OnCommand(kCmdMainWindowReady, 0);
  EXPECT_TRUE(w.bWindowReadyPending);
  w.CreateAndShow();
  EXPECT_FALSE(w.bWindowReadyPending);
  ProcessEvents();
  EXPECT_GE(w.Count("ready"), 1u);
}

TEST(MainWindow, QueryTextEncoding) {
  char out[kShortTextSize];
  EncodeQueryText("a b/é~!", out);
  EXPECT_STREQ(out, "a%20b%2F%C3%A9~!");
  // An escape that does not fit whole ends the text.
  std::string longText(258, 'x');
  longText += " y";
  EncodeQueryText(longText.c_str(), out);
  EXPECT_EQ(std::string(out), std::string(258, 'x'));
}

TEST(MainWindow, ReopenFollowsTheStartupSetting) {
  auto w = MakeMainWindow();
  SetProfileString("Settings", "MainWindowShownAtStartup", "0");
  w->Show(false);
  EXPECT_EQ(w->HandleAppleEvent(kEventReopen, 0), 0);
  EXPECT_FALSE(w->hWindow->isVisible());  // not minimised: nothing happens
  SetProfileString("Settings", "MainWindowShownAtStartup", "1");
  EXPECT_EQ(w->HandleAppleEvent(kEventReopen, 0), 0);
  EXPECT_TRUE(w->hWindow->isVisible());
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "MainWindowShownAtStartup");
}

// A main window with the main toolbar, as the program's has.
class ToolbarMainWindow : public TestMainWindow {
 public:
  void OnInitDialog() override {
    TestMainWindow::OnInitDialog();
    static const LToolBar::ToolBarItem kItems[] = {{0, 3004, 336, "Transaction", "Transaction", "Add"},
                                                   {0, 3002, 335, "Edit", "Edit", "Edit"}};
    CreateToolBar(this, kItems, 2, nullptr, 0);
  }
};

// Started and closed ten times, the main window comes back where and as
// large as it was left (the saved size leaves out the toolbar and the
// status bar, and the frame the window system draws around it); a saved
// size larger than the screen comes back inside the work area.
TEST(MainWindow, TenRestartsKeepThePlacementAndATooLargeOneFitsTheScreen) {
  for (const char* key : {"X", "Y", "Width", "Height", "Maximized"})
    DeleteProfileValue(kPreferenceCurrentUser, "MainWindow", key);
  struct Seen {
    QRect frame, client;
    int savedWidth, savedHeight;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> runs;
  for (int run = 0; run < 10; ++run) {
    auto w = std::make_unique<ToolbarMainWindow>();
    w->CreateAndShow();
    ProcessEvents();
    ASSERT_GT(GetToolbarHeight(w->hView), 0);
    const QRect frame = w->hWindow->frameGeometry(), client = w->hWindow->geometry();
    ASSERT_TRUE(w->QueryQuit());
    ProcessEvents();
    runs.push_back({frame, client, GetProfileInt("MainWindow", "Width", 0), GetProfileInt("MainWindow", "Height", 0)});
  }
  for (size_t run = 1; run < runs.size(); ++run)
    EXPECT_TRUE(runs[run] == runs[0]) << "start " << run << ": " << runs[run].client.height() << " high, saved "
                                      << runs[run].savedHeight << " against " << runs[0].savedHeight;
  SetProfileInt("MainWindow", "Width", 100000);
  SetProfileInt("MainWindow", "Height", 100000);
  auto w = std::make_unique<ToolbarMainWindow>();
  w->CreateAndShow();
  ProcessEvents();
  const QRect available = w->hWindow->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(w->hWindow->frameGeometry()))
      << w->hWindow->frameGeometry().width() << "x" << w->hWindow->frameGeometry().height();
  ASSERT_TRUE(w->QueryQuit());
  ProcessEvents();
}

TEST(MainWindow, ScreenRectangles) {
  LPixelRect first, all, none;
  GetScreenRect(1, &first);
  GetScreenRect(0, &all);
  GetScreenRect(2, &none);  // the test display has one screen
  EXPECT_GT(first.Width(), 0);
  EXPECT_EQ(all, first);
  EXPECT_EQ(none, LPixelRect());
  GetScreenRect(-1, &none);
  EXPECT_EQ(none, LPixelRect());
}

// A notification service of the test's own, answering on its own thread:
// it numbers the notifications it is given and logs every call.
class FakeNotificationService : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return QString(); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    QMutexLocker lock(&mutex);
    if (message.member() == QLatin1String("Notify")) {
      QList<QVariant> args = message.arguments();
      calls.push_back("notify " + args.value(3).toString().toStdString() + " | " +
                      args.value(4).toString().toStdString());
      connection.send(message.createReply(QVariant::fromValue(++lastId)));
      return true;
    }
    if (message.member() == QLatin1String("CloseNotification")) {
      calls.push_back("close " + std::to_string(message.arguments().value(0).toUInt()));
      return true;
    }
    return false;
  }
  std::vector<std::string> Calls() {
    QMutexLocker lock(&mutex);
    return calls;
  }

  QMutex mutex;
  std::vector<std::string> calls;  // guarded by mutex
  uint lastId = 0;                 // guarded by mutex
};

TEST(UserNotifications, ReportThroughTheDesktopService) {
  ChildProcess daemon;
  ASSERT_TRUE(daemon.Start({"dbus-daemon", "--session", "--print-address=1", "--nofork", "--nopidfile"}));
  std::string address = daemon.WaitForLine("unix:", 10000);
  ASSERT_FALSE(address.empty());
  while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
  ScopedEnv env;
  env.Set("DBUS_SESSION_BUS_ADDRESS", address.c_str());

  // The service answers on a thread of its own, which ends (before the
  // service goes) with the test.
  FakeNotificationService service;
  struct ServiceThread : QThread {
    ~ServiceThread() override {
      quit();
      wait();
    }
  } serviceThread;
  service.moveToThread(&serviceThread);
  serviceThread.start();
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), "fake-notification-service");
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/Notifications", &service));
    ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
    auto emitSignal = [&](const char* name, const QList<QVariant>& args) {
      QDBusMessage signal =
          QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", name);
      signal.setArguments(args);
      bus.send(signal);
    };

    auto w = MakeMainWindow();
    LUserNotificationManager* manager = w->pNotificationManager;
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(SendUserNotification(manager, "Your statement arrived.", "Pursewell", "Checking", 60));
    uint32_t first = GetCurrentNotificationId(manager);
    EXPECT_EQ(first, 1u);
    // A second notification takes the first away before it is shown.
    ASSERT_TRUE(SendUserNotification(manager, "Two bills are due.", "Pursewell", "", 60));
    EXPECT_EQ(GetCurrentNotificationId(manager), 2u);
    ASSERT_TRUE(WaitFor([&] { return service.Calls().size() >= 3; }, 2000, ProcessEvents));
    std::vector<std::string> calls = service.Calls();
    EXPECT_EQ(calls[0], "notify Pursewell | Checking\nYour statement arrived.");
    EXPECT_EQ(calls[1], "close 1");
    EXPECT_EQ(calls[2], "notify Pursewell | Two bills are due.");
    // A click on it reports once, on a later turn of the loop.
    emitSignal("ActionInvoked", {QVariant::fromValue(2u), QStringLiteral("default")});
    ASSERT_TRUE(WaitFor([&] { return w->Count("clicked") == 1; }, 2000, ProcessEvents));
    EXPECT_EQ(GetCurrentNotificationId(manager), 0u);
    // A dismissal (reason 2) reports the other way; a signal about another
    // notification reports nothing.
    ASSERT_TRUE(SendUserNotification(manager, "Backup done.", "Pursewell", "", 60));
    emitSignal("NotificationClosed", {QVariant::fromValue(99u), QVariant::fromValue(2u)});
    emitSignal("NotificationClosed", {QVariant::fromValue(3u), QVariant::fromValue(2u)});
    ASSERT_TRUE(WaitFor([&] { return w->Count("dismissed") == 1; }, 2000, ProcessEvents));
    EXPECT_EQ(w->Count("clicked"), 1u);
    // The time-out takes a notification away.
    ASSERT_TRUE(SendUserNotification(manager, "Soon gone.", "Pursewell", "", 0));
    uint32_t last = GetCurrentNotificationId(manager);
    ASSERT_TRUE(WaitFor(
        [&] {
          std::vector<std::string> c = service.Calls();
          return !c.empty() && c.back() == "close " + std::to_string(last);
        },
        2000, ProcessEvents));
    EXPECT_EQ(GetCurrentNotificationId(manager), 0u);
    EXPECT_EQ(GetNotificationCount(), 4u);
    w.reset();
    bus.unregisterObject("/org/freedesktop/Notifications");
  }
  QDBusConnection::disconnectFromBus("fake-notification-service");
}

TEST(UserNotifications, NothingWithoutAService) {
  ScopedEnv env;
  env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  auto w = MakeMainWindow();
  EXPECT_FALSE(SendUserNotification(w->pNotificationManager, "text", "title", "", 5));
  EXPECT_EQ(GetCurrentNotificationId(w->pNotificationManager), 0u);
}

}  // namespace
}  // namespace pwtest

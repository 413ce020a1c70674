// The built program itself under a virtual X server with a window manager:
// started on a generated book in a home of its own, its main window awaited,
// the whole screen saved as a picture, the window closed as its close box
// does (the window manager's delete request), and the data file checked
// afterwards. The pictures are read back: the window ends with its status
// bar, whole and with nothing below it, at its first size, maximized (also
// when it starts maximized again) and at its narrowest; restarted it comes
// back where and as large as it was; its window names its desktop entry; a
// whole date typed over the date field of a new transaction (keys and clicks
// through the X server) is the date saved, also after a click on any part
// of the date, month first and day first, and Tab after it leaves the date
// for the next box; a budget amount typed on a clicked cell of the New
// Budget wizard is kept, and Tab and Shift+Tab move between its amount
// cells; a month typed by its name is taken; dialogs open over the main
// window below its bars, the category journal whole on a short screen, a
// toolbar drop-down below its button, and Remove Password keeps the keys
// after a wrong try; its questions (Confirm Restore, Delete, Void) and the
// boxes of its start (a damaged data file, the login) answered with Escape
// or the close box change nothing. The program runs without the tests' leak
// suppressions and ends with status 0 all the same.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QImage>
#include <QLineEdit>
#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "datastore/LFinance.h"
#include "datastore/LPasswordStore.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "platform/PlatformFolders.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/BookGenerator.h"
#include "testsupport/TestHome.h"

// Xlib last: its macros (None, Status, Bool) would change the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace pwtest {
namespace {

// The top-level window whose name begins with the text, other than the
// excepted one; 0 when none is mapped yet.
Window FindMappedWindow(Display* display, Window parent, const char* prefix, Window except = 0) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::string(name).rfind(prefix, 0) == 0 && children[i] != except &&
          XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
      XFree(name);
    }
    if (!found) found = FindMappedWindow(display, children[i], prefix, except);
  }
  if (children) XFree(children);
  return found;
}

// The whole screen as a picture; a null picture when it cannot be read.
QImage CaptureScreen(Display* display) {
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  XImage* image = XGetImage(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return QImage();
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
  XDestroyImage(image);
  return picture;
}

// The processor time the process has used so far, in clock ticks; -1 when
// it cannot be read.
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command name in parentheses: state is the first,
  // utime and stime the 12th and 13th.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  long long ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::stoll(field);
  return fields ? ticks : -1;
}

// The screen once the program has done its work and painted it: the same
// picture in kSettledCaptures captures in a row while the program used no
// processor time (a caret that blinks every half second leaves such runs
// too). A null picture when that did not happen within the time-out.
QImage WaitForSettledScreen(Display* display, pid_t pid, int seconds) {
  constexpr int kSettledCaptures = 3;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  QImage last;
  long long lastTicks = -1;
  int same = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    QImage now = CaptureScreen(display);
    const long long ticks = CpuTicks(pid);
    same = !now.isNull() && ticks >= 0 && ticks == lastTicks && now == last ? same + 1 : 0;
    if (same == kSettledCaptures) return now;
    last = std::move(now);
    lastTicks = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return QImage();
}

// The window's own area (inside the window manager's frame) on the screen.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Area&) const = default;
};
Area AreaOf(Display* display, Window window) {
  XWindowAttributes attributes;
  Area area;
  Window child = 0;
  if (!XGetWindowAttributes(display, window, &attributes) ||
      !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &area.x, &area.y, &child))
    return Area();
  area.width = attributes.width;
  area.height = attributes.height;
  return area;
}

// Sends a client message of the type about the window to the target (the
// window itself, or the root window for the window manager) with up to four
// data words.
void SendClientMessage(Display* display, Window target, Window window, const char* type, long mask,
                       std::initializer_list<long> data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  int i = 0;
  for (long word : data) event.xclient.data.l[i++] = word;
  XSendEvent(display, target, False, mask, &event);
  XFlush(display);
}

// Where the Settings sheet's Security tab and its Remove Password button
// are in the sheet's client area, in points.
constexpr int kSecurityTabX = 100, kSecurityTabY = 20;
constexpr int kRemoveButtonX = 480, kRemoveButtonY = 112;

// Where the category report's first row is in its window's client area,
// in points.
constexpr int kReportRowX = 100, kReportRowY = 181;

// Where the main window's register has its third row's date, in points of
// the client area.
constexpr int kRegisterRowX = 400, kRegisterRowY = 185;

// What a window manager sends when the close box is clicked.
void SendDeleteRequest(Display* display, Window window) {
  SendClientMessage(display, window, window, "WM_PROTOCOLS", NoEventMask,
                    {static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime});
}

// The status bar's fill.
constexpr QRgb kStatusBarColor = 0xFFC8C8C8;

// The share of the row's pixels inside the area that have the status bar's
// fill.
double StatusBarShare(const QImage& screen, const Area& area, int row) {
  if (area.width <= 0 || row < 0 || row >= screen.height()) return 0;
  int hits = 0;
  for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, screen.width()); ++x)
    hits += screen.pixel(x, row) == kStatusBarColor;
  return static_cast<double>(hits) / area.width;
}

// The window lies on the screen and its last rows are the status bar's
// fill from edge to edge: the status bar is not cut off and no other
// control shows below it.
void ExpectEndsWithTheStatusBar(const QImage& screen, const Area& area, double scale, const char* when) {
  SCOPED_TRACE(when);
  ASSERT_FALSE(screen.isNull());
  ASSERT_GT(area.width, 0);
  EXPECT_GE(area.x, 0);
  EXPECT_GE(area.y, 0);
  EXPECT_LE(area.x + area.width, screen.width());
  EXPECT_LE(area.y + area.height, screen.height());
  const int bottom = std::min(area.y + area.height, screen.height()) - 1;
  // Below the status bar's text: the fill alone, in the last few points of
  // its 30-point height.
  for (int row = bottom; row > bottom - static_cast<int>(4 * scale); --row)
    EXPECT_GT(StatusBarShare(screen, area, row), 0.99) << "row " << row - area.y << " of " << area.height;
}

// What the maximize button of the window's title bar asks of the window
// manager.
void AskToMaximize(Display* display, Window window) {
  // Add (1) both maximized states, asked by an application (1).
  SendClientMessage(display, DefaultRootWindow(display), window, "_NET_WM_STATE",
                    SubstructureRedirectMask | SubstructureNotifyMask,
                    {1, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                     static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1});
}

// True once a window manager has announced itself on the display.
bool WindowManagerRuns(Display* display) {
  const Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), supporting, 0, 1, False, AnyPropertyType,
                                        &type, &format, &items, &after, &data) == Success &&
                     items > 0;
  if (data) XFree(data);
  return found;
}

// One run of the built program on the test's X server: started, its main
// window awaited; closed by its close box.
class ProgramRun {
 public:
  ProgramRun(Display* display, const std::string& program) : pDisplay(display) {
    int in = -1;
    pid = SpawnWithPipes({program}, &in, &out, true);
    if (in >= 0) close(in);
    if (pid > 0)
      WaitFor([&] { return (window = FindMappedWindow(display, DefaultRootWindow(display), "Pursewell")) != 0; },
              60000);
  }
  ~ProgramRun() { Close(); }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // The screen once the program has painted it and gone quiet.
  QImage Settled() const { return WaitForSettledScreen(pDisplay, pid, 60); }

  // Closes the window by its close box; the program's exit status.
  int Close() {
    if (pid <= 0) return status;
    if (window) SendDeleteRequest(pDisplay, window);
    status = WaitForExit(pid, 60);
    output.resize(65536);
    const ssize_t n = read(out, output.data(), output.size());
    output.resize(n > 0 ? static_cast<size_t>(n) : 0);
    close(out);
    pid = -1;
    return status;
  }

  Display* pDisplay;
  pid_t pid = -1;
  int out = -1;        // the program's output pipe
  Window window = 0;   // the main window; 0 when none appeared
  int status = -1;     // the exit status once closed
  std::string output;  // what the program wrote
};

// A home of its own with a generated book, past the first start, and a
// virtual X server of the size (pixels at scale 1, doubled at scale 2) with
// a window manager as on a desktop: frames, placement, maximizing.
class VirtualDesktop {
 public:
  VirtualDesktop(int width, int height) {
    env.Set("HOME", home.c_str());
    env.Set("XDG_DATA_HOME", (home + "/data").c_str());
    env.Set("XDG_CONFIG_HOME", (home + "/config").c_str());
    env.Set("XDG_CACHE_HOME", (home + "/cache").c_str());
    // The program reads its preferences from this home: past the first start.
    SetProfileString("Settings", "FirstRun", "1");
    LString problem;
    if (!InstallUserDataFile(&problem)) {
      failure = problem.c_str();
      return;
    }
    GetUserDatabasePath(dataFile);
    {
      LDataStore store("Pursewell");
      BookOptions options;
      options.transactions = 400;
      options.accounts = 6;
      GenerateBook(&store, options);
      LAccountsTable accounts(&store);
      if (!RebuildAllMonthlyBalances(&store) || !accounts.UpdateAllCurrentBalances()) {
        failure = "the book could not be generated";
        return;
      }
    }
    // The program runs at the scale of the test run, on a screen that size.
    const char* scaleText = std::getenv("QT_SCALE_FACTOR");
    scale2 = scaleText && std::string(scaleText) == "2";
    scale = scale2 ? 2 : 1;
    const std::string screen = std::to_string(width * static_cast<int>(scale)) + "x" +
                               std::to_string(height * static_cast<int>(scale)) + "x24";
    if (!server.Start({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"})) {
      failure = "Xvfb did not start";
      return;
    }
    // The server writes its display number on a line of its own once it
    // takes connections; its warnings come on the same pipe and are passed
    // over.
    std::string number;
    const auto serverDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.empty() && std::chrono::steady_clock::now() < serverDeadline) {
      std::string line = server.WaitForLine("", 1000);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) number = line;
    }
    if (number.empty()) {
      failure = "no display number: " + server.Output();
      return;
    }
    const std::string displayName = ":" + number;
    env.Set("DISPLAY", displayName.c_str());
    env.Set("QT_QPA_PLATFORM", "xcb");
    // The keyboard library of X reads its names with strndup over buffers
    // without an end mark, which is allowed: the strict string checks of the
    // other tests would stop the program there.
    env.Set("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1");
    // The program runs as a person starts it, without the leak suppressions
    // of the tests: its sanitizer build brings its own.
    env.Set("LSAN_OPTIONS", nullptr);
    WaitFor([&] { return (display = XOpenDisplay(displayName.c_str())) != nullptr; }, 10000);
    if (!display) {
      failure = "the display did not open: " + server.Output();
      return;
    }
    if (!manager.Start({"openbox", "--sm-disable"}) || !WaitFor([&] { return WindowManagerRuns(display); }, 20000)) {
      failure = "no window manager: " + manager.Output();
      return;
    }
    program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
    shots = std::string(std::getenv("PW_BUILD_DIR")) + "/screenshots";
    MakeDirectoryPath(shots.c_str());
  }
  ~VirtualDesktop() {
    if (display) XCloseDisplay(display);
  }
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  void Save(const QImage& screen, const char* name) const {
    EXPECT_TRUE(screen.save(QString::fromStdString(shots + "/" + name + (scale2 ? "@2x.png" : ".png")), "PNG"));
  }

  std::string home = MakeTempDir("xhome");
  ScopedEnv env;
  char dataFile[kShortTextSize] = {};
  bool scale2 = false;
  double scale = 1;
  ChildProcess server;
  ChildProcess manager;
  Display* display = nullptr;
  std::string program;  // bin/pursewell of the build
  std::string shots;    // where the pictures go
  std::string failure;  // why the desktop could not be made; empty when it was
};

TEST(ProgramWindow, TheBuiltProgramKeepsItsStatusBarAtEverySizeAndAfterARestartMaximized) {
  VirtualDesktop desktop(1280, 800);
  ASSERT_TRUE(desktop.failure.empty()) << desktop.failure;
  ASSERT_EQ(std::string(desktop.dataFile).rfind(desktop.home, 0), 0u) << desktop.dataFile;
  Display* display = desktop.display;
  const std::string& program = desktop.program;
  const double scale = desktop.scale;
  auto save = [&](const QImage& screen, const char* name) { desktop.Save(screen, name); };
  {
    // The first start, then the window maximized and closed so.
    ProgramRun run(display, program);
    ASSERT_NE(run.window, 0u) << "no window of the program appeared";
    QImage screen = run.Settled();
    ASSERT_FALSE(screen.isNull()) << "the program's window never stopped changing";
    save(screen, "program-under-xvfb");
    ExpectEndsWithTheStatusBar(screen, AreaOf(display, run.window), scale, "first start");
    AskToMaximize(display, run.window);
    EXPECT_TRUE(WaitFor([&] { return AreaOf(display, run.window).width == screen.width(); }, 20000));
    screen = run.Settled();
    save(screen, "program-maximized");
    ExpectEndsWithTheStatusBar(screen, AreaOf(display, run.window), scale, "maximized");
    EXPECT_EQ(run.Close(), 0) << run.output;
  }
  char maximized[kShortTextSize];
  GetCurrentUserProfileString("MainWindow", "Maximized", "", maximized);
  EXPECT_STREQ(maximized, "1");
  {
    // Started again it comes back maximized, status bar and all.
    ProgramRun run(display, program);
    ASSERT_NE(run.window, 0u) << "no window of the program appeared";
    const QImage screen = run.Settled();
    save(screen, "program-maximized-again");
    EXPECT_EQ(AreaOf(display, run.window).width, screen.width());
    ExpectEndsWithTheStatusBar(screen, AreaOf(display, run.window), scale, "maximized again");
    EXPECT_EQ(run.Close(), 0) << run.output;
  }
  {
    // Saved far too narrow it starts at its narrowest, and still ends with
    // the status bar.
    SetProfileString("MainWindow", "Maximized", "0");
    SetProfileInt("MainWindow", "Width", 10);
    ProgramRun run(display, program);
    ASSERT_NE(run.window, 0u) << "no window of the program appeared";
    const QImage screen = run.Settled();
    save(screen, "program-narrow");
    EXPECT_LT(AreaOf(display, run.window).width, screen.width() * 3 / 4);
    ExpectEndsWithTheStatusBar(screen, AreaOf(display, run.window), scale, "narrow");
    EXPECT_EQ(run.Close(), 0) << run.output;
  }
  EXPECT_EQ(Sql(desktop.dataFile, "PRAGMA integrity_check;"), "ok");
}

// A text property of the window; "" when it has none. WM_CLASS holds two
// texts, which come back joined by "|".
std::string WindowText(Display* display, Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, AnyPropertyType, &type,
                         &format, &items, &after, &data) == Success &&
      data && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), items);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    std::replace(text.begin(), text.end(), '\0', '|');
  }
  if (data) XFree(data);
  return text;
}

// The window manager's frame around the window: the outer rectangle.
Area FrameOf(Display* display, Window window) {
  Window root = 0, parent = window, up = 0, *children = nullptr;
  unsigned count = 0;
  // The child of the root window that holds the program's window.
  for (Window w = window; XQueryTree(display, w, &root, &up, &children, &count); w = up) {
    if (children) XFree(children);
    children = nullptr;
    parent = w;
    if (up == root) break;
  }
  return AreaOf(display, parent);
}

// At 1600 x 1000 under a window manager: restarted, the main window comes
// back where and as large as it was left; the window's class is the one its desktop
// entry names, so that a dock ties the two together.
TEST(ProgramWindow, TheBuiltProgramKeepsItsPlacementOverRestartsAndNamesItsDesktopEntry) {
  VirtualDesktop desktop(1600, 1000);
  ASSERT_TRUE(desktop.failure.empty()) << desktop.failure;
  Display* display = desktop.display;
  std::vector<Area> areas, frames;
  for (int start = 0; start < 3; ++start) {
    ProgramRun run(display, desktop.program);
    ASSERT_NE(run.window, 0u) << "no window of the program appeared";
    const QImage screen = run.Settled();
    ASSERT_FALSE(screen.isNull()) << "the program's window never stopped changing";
    if (start == 0) {
      desktop.Save(screen, "program-1600x1000");
      EXPECT_EQ(WindowText(display, run.window, "WM_CLASS"), "pursewell|pursewell");
      const std::string entry =
          ReadFileText(std::string(std::getenv("PW_SOURCE_DIR")) + "/desktop/com.qxvsoftware.pursewell.desktop");
      EXPECT_NE(entry.find("\nStartupWMClass=pursewell\n"), std::string::npos) << entry;
    }
    areas.push_back(AreaOf(display, run.window));
    frames.push_back(FrameOf(display, run.window));
    ExpectEndsWithTheStatusBar(screen, areas.back(), desktop.scale, "restarted");
    EXPECT_EQ(run.Close(), 0) << run.output;
  }
  for (size_t i = 1; i < areas.size(); ++i) {
    EXPECT_TRUE(areas[i] == areas[0]) << "start " << i << ": " << areas[i].x << "," << areas[i].y << " "
                                      << areas[i].width << "x" << areas[i].height;
    EXPECT_TRUE(frames[i] == frames[0]) << "start " << i;
  }
}

// The X server's test extension (libXtst, loaded when first used): keys and
// clicks that reach the program as the keyboard's and the mouse's do,
// through the server.
class FakeInput {
 public:
  explicit FakeInput(Display* display) : pDisplay(display) {
    void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    key = reinterpret_cast<ButtonOrKey>(dlsym(library, "XTestFakeKeyEvent"));
    button = reinterpret_cast<ButtonOrKey>(dlsym(library, "XTestFakeButtonEvent"));
    motion = reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent"));
  }
  bool Loaded() const { return key && button && motion; }

  // Presses and releases the key of the symbol, with Ctrl, Shift and Alt
  // held as asked.
  void Key(KeySym symbol, bool control = false, bool shift = false, bool alt = false) {
    std::vector<unsigned> held;
    if (control) held.push_back(XKeysymToKeycode(pDisplay, XK_Control_L));
    if (shift) held.push_back(XKeysymToKeycode(pDisplay, XK_Shift_L));
    if (alt) held.push_back(XKeysymToKeycode(pDisplay, XK_Alt_L));
    for (unsigned modifier : held) key(pDisplay, modifier, True, CurrentTime);
    const unsigned code = XKeysymToKeycode(pDisplay, symbol);
    key(pDisplay, code, True, CurrentTime);
    key(pDisplay, code, False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
      key(pDisplay, *modifier, False, CurrentTime);
    XFlush(pDisplay);
  }
  // Types digits, small letters, blanks, '/', '.' and '-'.
  void Type(const std::string& text) {
    for (char c : text)
      Key(c == '/'               ? XK_slash
          : c == '.'             ? XK_period
          : c == '-'             ? XK_minus
          : c == ' '             ? XK_space
          : c >= 'a' && c <= 'z' ? static_cast<KeySym>(XK_a + (c - 'a'))
                                 : static_cast<KeySym>(XK_0 + (c - '0')));
  }
  void Click(int x, int y) {
    motion(pDisplay, -1, x, y, CurrentTime);
    button(pDisplay, 1, True, CurrentTime);
    button(pDisplay, 1, False, CurrentTime);
    XFlush(pDisplay);
  }

 private:
  using ButtonOrKey = int (*)(Display*, unsigned, int, unsigned long);
  using Motion = int (*)(Display*, int, int, int, unsigned long);
  Display* pDisplay;
  ButtonOrKey key = nullptr, button = nullptr;
  Motion motion = nullptr;
};

// Whether the server's input focus is in the window or one of its children.
bool HasInputFocus(Display* display, Window window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  for (Window w = focus; w != 0 && w != PointerRoot && w != DefaultRootWindow(display);) {
    if (w == window) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    w = parent;
  }
  return false;
}

// While it lives, an error about a window that is gone is no failure of the
// program: a dialog's windows may go while the tree is read for it.
class XErrorsIgnored {
 public:
  XErrorsIgnored() : previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
  ~XErrorsIgnored() { XSetErrorHandler(previous); }
  XErrorsIgnored(const XErrorsIgnored&) = delete;
  XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;

 private:
  XErrorHandler previous;
};

// A virtual desktop of a given size whose X server takes the tests' keys
// and clicks.
struct InputDesktop : VirtualDesktop {
  InputDesktop(int width, int height) : VirtualDesktop(width, height), input(display) {}
  // Why keys and clicks cannot be sent; empty when they can.
  std::string Problem() const {
    if (!failure.empty()) return failure;
    return input.Loaded() ? "" : "libXtst.so.6 is missing";
  }
  FakeInput input;
  XErrorsIgnored ignored;
};

// The tests that drive the built program with keys and clicks on a virtual
// desktop.
class DrivenProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(driven.Problem(), ""); }

  InputDesktop driven{1280, 800};
  VirtualDesktop& desktop = driven;
  FakeInput& input = driven.input;
  Display* display = desktop.display;
};

// The top-level window whose name begins with the text, once it is mapped
// and the window manager has given it the keys (what is typed next goes
// there, in order), and the program has painted it or a few seconds went
// by (a caret that blinks while the screen is read slowly may never leave
// it still); 0 when it was not given the keys within the time-out.
Window AwaitKeyWindow(Display* display, const ProgramRun& run, const char* name) {
  Window window = 0;
  if (!WaitFor([&] { return (window = FindMappedWindow(display, DefaultRootWindow(display), name)) != 0; }, 30000) ||
      !WaitFor([&] { return HasInputFocus(display, window); }, 30000))
    return 0;
  WaitForSettledScreen(display, run.pid, 10);
  return window;
}

// The Budgets list opened with the toolbar's Budget button once the
// program has settled; 0 when it was not given the keys.
Window OpenBudgets(VirtualDesktop& desktop, FakeInput& input, const ProgramRun& run) {
  if (run.Settled().isNull()) return 0;
  const int scale = static_cast<int>(desktop.scale);
  const Area main = AreaOf(desktop.display, run.window);
  input.Click(main.x + 420 * scale, main.y + 50 * scale);
  return AwaitKeyWindow(desktop.display, run, "Budgets");
}

// The screen saved as the picture, then Return in the Add Transaction
// dialog, which saves the transaction: the dialog goes and the program
// settles.
void SaveTheScreenAndReturn(VirtualDesktop& desktop, FakeInput& input, ProgramRun& run, const char* screenshot) {
  Display* display = desktop.display;
  desktop.Save(CaptureScreen(display), screenshot);
  input.Key(XK_Return);
  EXPECT_TRUE(
      WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "Add Transaction") == 0; }, 30000));
  EXPECT_FALSE(run.Settled().isNull());
}

// On a real display, in the built program: Ctrl+Q with the Budgets list
// focused quits the program as Quit in the main window does: the list
// closes, the main window runs its close sequence and the program ends
// with status 0.
TEST_F(DrivenProgram, TheBuiltProgramQuitsWithTheQuitKeyInTheBudgetsList) {
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  ASSERT_NE(OpenBudgets(desktop, input, run), 0u);
  input.Key(XK_q, true);
  EXPECT_TRUE(WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "Pursewell") == 0; }, 30000));
  // Nothing left to close: the program's own end is awaited.
  if (FindMappedWindow(display, DefaultRootWindow(display), "Pursewell") == 0) run.window = 0;
  EXPECT_EQ(run.Close(), 0) << run.output;
}

// On a real display, in the built program: the date field of a new
// transaction clicked into and Ctrl+A, and a whole date typed over it in the
// order the field shows day, month and year; or a whole date with leading
// zeros typed into the clicked first part (the spin box took "07/03/2026"
// as 07/12/0000). Saved with Return, the book holds that date. Run by hand
// it quits without a leak report.
TEST(ProgramWindow, TheBuiltProgramTakesAWholeDateTypedOverTheSelectedDateField) {
  InputDesktop driven(1280, 800);
  ASSERT_EQ(driven.Problem(), "");
  VirtualDesktop& desktop = driven;
  FakeInput& input = driven.input;
  Display* display = desktop.display;
  // The numbers of 7 March 2026 in the order of the locale's date format.
  const std::string pattern = GetLocaleDatePattern();
  std::vector<std::pair<size_t, std::string>> fields = {
      {pattern.find('y'), "2026"}, {pattern.find('M'), "3"}, {pattern.find('d'), "7"}};
  std::sort(fields.begin(), fields.end());
  const std::string typed = fields[0].second + "/" + fields[1].second + "/" + fields[2].second;
  for (auto& field : fields)
    if (field.second.size() == 1) field.second = "0" + field.second;
  const std::string typedWithZeros = fields[0].second + "/" + fields[1].second + "/" + fields[2].second;
  const std::string lastKey = Sql(desktop.dataFile, "SELECT MAX(ID) FROM Transactions;");
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  ASSERT_FALSE(run.Settled().isNull());
  const int scale = static_cast<int>(desktop.scale);
  // Clicked past the end of the date (its last part) or into its first
  // part: the date field is at (302, 44), 160 points wide.
  struct Pass {
    int clickX;
    bool partOnly;  // the date typed into the clicked part, not over the whole date
    const char* screenshot;
  };
  for (const Pass& pass :
       {Pass{302 + 140, false, "program-typed-date"}, Pass{302 + 6, false, "program-typed-date-first"},
        Pass{302 + 6, true, "program-typed-date-part"}}) {
    SCOPED_TRACE(pass.screenshot);
    input.Key(XK_n, true);  // Add Transaction
    // Keys go where the server's focus is: the window manager gives it to
    // the dialog.
    const Window dialog = AwaitKeyWindow(display, run, "Add Transaction");
    ASSERT_NE(dialog, 0u);
    const Area area = AreaOf(display, dialog);
    input.Click(area.x + pass.clickX * scale, area.y + 52 * scale);
    // The keys wait until the program has taken the click.
    WaitForSettledScreen(display, run.pid, 5);
    if (pass.partOnly) {
      input.Type(typedWithZeros);
    } else {
      input.Key(XK_a, true);
      input.Type(typed);
    }
    WaitForSettledScreen(display, run.pid, 5);
    // Return saves (the amount stays 0.00).
    SaveTheScreenAndReturn(desktop, input, run, pass.screenshot);
  }
  EXPECT_EQ(run.Close(), 0) << run.output;
  EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
  EXPECT_EQ(Sql(desktop.dataFile, "SELECT TransactionDate FROM Transactions WHERE ID > " + lastKey + " ORDER BY ID;"),
            "2026-03-07\n2026-03-07\n2026-03-07");
}

// The middle of a part of the date field from the field's left edge, in
// points: where a field of the width shows today's date in the format.
int DatePartOffset(const char* format, int width, QDateTimeEdit::Section part) {
  QDateTimeEdit field(QDate::currentDate());
  field.setDisplayFormat(QString::fromUtf8(format));
  field.setGeometry(0, 0, width, 24);
  field.show();
  QCoreApplication::processEvents();
  auto* edit = field.findChild<QLineEdit*>();
  const int middle = DatePartMiddle(&field, part);
  return edit && middle >= 0 ? edit->x() + middle : -1;
}

// On a real display, in the built program, month first (en_US) and day
// first (en_GB): the date field of a new transaction clicked on its day,
// its month or its year and a whole date typed; or a date typed, then Tab,
// and a payee and an amount typed into the boxes Tab reaches. Saved with
// Return, the book holds the typed date (a click on the day of 12/17/2026
// and "12/05/2026" stored 2026-12-12; day first, a click on the month and
// "05/12/2026" gave 17/05/2026), and after Tab the payee and the amount too
// (Tab walked the date's parts and what followed was lost).
TEST_F(DrivenProgram, TheBuiltProgramTakesADateTypedAfterAClickOnAnyPart) {
  struct Pass {
    QDateTimeEdit::Section part;  // clicked
    const char* typed;
    bool tabOut;  // Tab, then the payee "cafe" and the amount 12.50
    const char* stored;
    const char* screenshot;
  };
  struct Locale {
    const char* name;
    const char* format;  // of the date field
    std::vector<Pass> passes;
  };
  const Locale locales[] = {
      {"en_US.UTF-8",
       "MM/dd/yyyy",
       {{QDateTimeEdit::DaySection, "12/05/2026", false, "2026-12-05||0", "program-date-after-day"},
        {QDateTimeEdit::MonthSection, "11/30/2026", false, "2026-11-30||0", "program-date-after-month"},
        {QDateTimeEdit::YearSection, "10/02/2026", false, "2026-10-02||0", "program-date-after-year"},
        {QDateTimeEdit::DaySection, "12/06/2026", true, "2026-12-06|cafe|-1250", "program-date-then-tab"}}},
      {"en_GB.UTF-8",
       "dd/MM/yyyy",
       {{QDateTimeEdit::MonthSection, "05/12/2026", false, "2026-12-05||0", "program-date-day-first-after-month"},
        {QDateTimeEdit::DaySection, "30/11/2026", false, "2026-11-30||0", "program-date-day-first-after-day"},
        {QDateTimeEdit::YearSection, "02/10/2026", false, "2026-10-02||0", "program-date-day-first-after-year"},
        {QDateTimeEdit::MonthSection, "07/12/2026", true, "2026-12-07|cafe|-1250",
         "program-date-day-first-then-tab"}}}};
  const int scale = static_cast<int>(desktop.scale);
  for (const Locale& locale : locales) {
    SCOPED_TRACE(locale.name);
    const std::string lastKey = Sql(desktop.dataFile, "SELECT MAX(ID) FROM Transactions;");
    ScopedEnv env;
    env.Locale(locale.name);
    ProgramRun run(display, desktop.program);
    ASSERT_NE(run.window, 0u) << "no window of the program appeared";
    ASSERT_FALSE(run.Settled().isNull());
    std::string expected;
    for (const Pass& pass : locale.passes) {
      SCOPED_TRACE(pass.screenshot);
      input.Key(XK_n, true);  // Add Transaction
      const Window dialog = AwaitKeyWindow(display, run, "Add Transaction");
      ASSERT_NE(dialog, 0u);
      // The date field is at (302, 44), 160 points wide.
      const int offset = DatePartOffset(locale.format, 160, pass.part);
      ASSERT_GE(offset, 0);
      const Area area = AreaOf(display, dialog);
      input.Click(area.x + (302 + offset) * scale, area.y + 56 * scale);
      WaitForSettledScreen(display, run.pid, 5);
      input.Type(pass.typed);
      if (pass.tabOut) {
        // Tab leaves the date for the type, Tab again reaches the payee;
        // four more pass the note, the category and the sub-category.
        for (int i = 0; i < 2; ++i) input.Key(XK_Tab);
        input.Type("cafe");
        for (int i = 0; i < 4; ++i) input.Key(XK_Tab);
        input.Type("12.50");
      }
      WaitForSettledScreen(display, run.pid, 5);
      SaveTheScreenAndReturn(desktop, input, run, pass.screenshot);
      expected += (expected.empty() ? "" : "\n") + std::string(pass.stored);
    }
    EXPECT_EQ(run.Close(), 0) << run.output;
    EXPECT_EQ(Sql(desktop.dataFile,
                  "SELECT t.TransactionDate, IFNULL(p.PayName, ''), t.Amount FROM Transactions t "
                  "LEFT JOIN PayAccounts p ON p.ID = t.PayAccount WHERE t.ID > " +
                      lastKey + " ORDER BY t.ID;"),
              expected);
  }
}

// On a real display, in the built program, with the date format of month
// names ("26 July 2000") stored in the book: a month's name typed into the
// clicked month part of a new transaction's date, Tab and Return, then a
// whole date typed with its month's name over the date (Ctrl+A) and
// Return: the book holds both dates (the letters were dropped and the date
// refused, and the month went back to the shown one at Tab).
TEST_F(DrivenProgram, TheBuiltProgramTakesAMonthTypedByItsName) {
  ScopedEnv env;
  env.Locale("en_US.UTF-8");
  Sql(desktop.dataFile,
      "UPDATE Misc SET PrintedDateFormat = 0, PrintedDateOrder = 1, PrintedDateSeparator = ' ' WHERE ID = 'Options';");
  const std::string lastKey = Sql(desktop.dataFile, "SELECT MAX(ID) FROM Transactions;");
  const int scale = static_cast<int>(desktop.scale);
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  ASSERT_FALSE(run.Settled().isNull());
  const QDate today = QDate::currentDate();
  struct Pass {
    QDateTimeEdit::Section part;  // clicked; NoSection: Ctrl+A over the whole date
    const char* typed;
    const char* screenshot;
  };
  for (const Pass& pass : {Pass{QDateTimeEdit::MonthSection, "jan", "program-date-month-part-named"},
                           Pass{QDateTimeEdit::NoSection, "24 december 2025", "program-date-month-named"}}) {
    SCOPED_TRACE(pass.screenshot);
    input.Key(XK_n, true);  // Add Transaction
    const Window dialog = AwaitKeyWindow(display, run, "Add Transaction");
    ASSERT_NE(dialog, 0u);
    // The date field is at (302, 44), 160 points wide.
    const int offset = pass.part == QDateTimeEdit::NoSection ? 140 : DatePartOffset("d MMMM yyyy", 160, pass.part);
    ASSERT_GE(offset, 0);
    const Area area = AreaOf(display, dialog);
    input.Click(area.x + (302 + offset) * scale, area.y + 56 * scale);
    WaitForSettledScreen(display, run.pid, 5);
    if (pass.part == QDateTimeEdit::NoSection) input.Key(XK_a, true);
    input.Type(pass.typed);
    if (pass.part != QDateTimeEdit::NoSection) input.Key(XK_Tab);
    WaitForSettledScreen(display, run.pid, 5);
    SaveTheScreenAndReturn(desktop, input, run, pass.screenshot);
  }
  EXPECT_EQ(run.Close(), 0) << run.output;
  EXPECT_EQ(Sql(desktop.dataFile, "SELECT TransactionDate FROM Transactions WHERE ID > " + lastKey + " ORDER BY ID;"),
            QDate(today.year(), 1, today.day()).toString(Qt::ISODate).toStdString() + "\n2025-12-24");
}

// On a real display, in the built program: the Budget button, Ctrl+N in
// the Budgets window, a name and Return, Return past the accounts, then on
// the income page one click on the second row's Amount cell, "300" typed
// and Return, and the wizard finished with Return: the book holds the budget
// with that amount (the figure went to the list's row search and the budget
// was written without it).
TEST_F(DrivenProgram, TheBuiltProgramKeepsABudgetAmountTypedOnAClickedCell) {
  ScopedEnv env;
  env.Locale("en_US.UTF-8");
  const int scale = static_cast<int>(desktop.scale);
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  const Window budgets = OpenBudgets(desktop, input, run);
  ASSERT_NE(budgets, 0u);
  input.Key(XK_n, true);
  const Window wizard = AwaitKeyWindow(display, run, "New Budget");
  ASSERT_NE(wizard, 0u);
  input.Type("home");
  desktop.Save(CaptureScreen(display), "program-budget-name");
  input.Key(XK_Return);
  WaitForSettledScreen(display, run.pid, 10);
  input.Key(XK_Return);
  WaitForSettledScreen(display, run.pid, 10);
  // The second row's Amount cell on the income page.
  const Area area = AreaOf(display, wizard);
  input.Click(area.x + 440 * scale, area.y + 181 * scale);
  WaitForSettledScreen(display, run.pid, 5);
  input.Type("300");
  WaitForSettledScreen(display, run.pid, 5);
  desktop.Save(CaptureScreen(display), "program-budget-amount-typed");
  input.Key(XK_Return);
  WaitForSettledScreen(display, run.pid, 10);
  desktop.Save(CaptureScreen(display), "program-budget-amount-entered");
  input.Key(XK_Return);
  WaitForSettledScreen(display, run.pid, 10);
  desktop.Save(CaptureScreen(display), "program-budget-expenses");
  input.Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "New Budget") == 0; }, 30000));
  WaitForSettledScreen(display, run.pid, 10);
  desktop.Save(CaptureScreen(display), "program-budget-finished");
  SendDeleteRequest(display, budgets);
  EXPECT_TRUE(WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "Budgets") == 0; }, 30000));
  EXPECT_EQ(run.Close(), 0) << run.output;
  EXPECT_EQ(Sql(desktop.dataFile,
                "SELECT b.BudgetName, c.Amount FROM BudgetCategories c JOIN Budgets b ON "
                "b.ID = c.BudgetID WHERE b.Deleted = 0;"),
            "home|30000");
}

// On a real display, in the built program: the New Budget wizard passed to
// its expenses page with Return (300.00 of income typed on the way), one
// click on the second row's Amount cell, then "100", Tab, "50", Shift+Tab,
// "70" and Return, and the wizard finished with Return: the book holds
// 70.00 and 50.00 for two categories (Tab reopened the same cell, so each
// figure replaced the one before).
TEST_F(DrivenProgram, TheBuiltProgramMovesFromAmountCellToAmountCellWithTab) {
  ScopedEnv env;
  env.Locale("en_US.UTF-8");
  const int scale = static_cast<int>(desktop.scale);
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  const Window budgets = OpenBudgets(desktop, input, run);
  ASSERT_NE(budgets, 0u);
  input.Key(XK_n, true);
  const Window wizard = AwaitKeyWindow(display, run, "New Budget");
  ASSERT_NE(wizard, 0u);
  input.Type("home");
  // Past the name and the accounts; on the income page (at the same place
  // as the expenses page) 300.00 in the second row's cell, so that no
  // warning of expenses above income comes at the end.
  const Area area = AreaOf(display, wizard);
  for (const char* figure : {"", "", "300", ""}) {
    if (*figure) {
      input.Click(area.x + 440 * scale, area.y + 181 * scale);
      WaitForSettledScreen(display, run.pid, 5);
      input.Type(figure);
    }
    input.Key(XK_Return);
    WaitForSettledScreen(display, run.pid, 10);
  }
  input.Click(area.x + 440 * scale, area.y + 181 * scale);
  WaitForSettledScreen(display, run.pid, 5);
  input.Type("100");
  input.Key(XK_Tab);
  input.Type("50");
  input.Key(XK_Tab, false, true);
  input.Type("70");
  WaitForSettledScreen(display, run.pid, 5);
  desktop.Save(CaptureScreen(display), "program-budget-amounts-tabbed");
  input.Key(XK_Return);
  WaitForSettledScreen(display, run.pid, 10);
  input.Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "New Budget") == 0; }, 30000));
  WaitForSettledScreen(display, run.pid, 10);
  SendDeleteRequest(display, budgets);
  EXPECT_TRUE(WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "Budgets") == 0; }, 30000));
  EXPECT_EQ(run.Close(), 0) << run.output;
  EXPECT_EQ(Sql(desktop.dataFile,
                "SELECT c.Amount FROM BudgetCategories c JOIN Budgets b ON b.ID = c.BudgetID WHERE b.Deleted = 0 "
                "ORDER BY c.Amount;"),
            "5000\n7000\n30000");
}

// On real displays of two sizes under the window manager, in the built
// program: Add Transaction (Ctrl+N) and Settings (Ctrl+,) open with no saved
// place centred across the main window's frame, below its menu bar and
// toolbar, and whole on the screen, as the X server has their frames.
TEST(ProgramWindow, TheBuiltProgramOpensItsDialogsOverItsWindowBelowItsBars) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{1600, 1000}}) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    InputDesktop desktop(size.width, size.height);
    ASSERT_EQ(desktop.Problem(), "");
    Display* display = desktop.display;
    ProgramRun run(display, desktop.program);
    ASSERT_NE(run.window, 0u) << "no window of the program appeared";
    const QImage screen = run.Settled();
    ASSERT_FALSE(screen.isNull());
    const int scale = static_cast<int>(desktop.scale);
    const Area main = FrameOf(display, run.window), client = AreaOf(display, run.window);
    // The menu bar and the toolbar together are at least this high.
    const int bars = 60 * scale;
    struct Dialog {
      KeySym key;
      const char* title;
      const char* screenshot;
    };
    for (const Dialog& d : {Dialog{XK_n, "Add Transaction", "program-placed-add-transaction"},
                            Dialog{XK_comma, "Pursewell Settings", "program-placed-settings"}}) {
      SCOPED_TRACE(d.title);
      desktop.input.Key(d.key, true);
      Window dialog = 0;
      ASSERT_TRUE(WaitFor(
          [&] { return (dialog = FindMappedWindow(display, DefaultRootWindow(display), d.title)) != 0; }, 30000));
      ASSERT_TRUE(WaitFor([&] { return HasInputFocus(display, dialog); }, 30000));
      const QImage shown = run.Settled();
      ASSERT_FALSE(shown.isNull());
      desktop.Save(shown, (d.screenshot + ("-" + name)).c_str());
      const Area frame = FrameOf(display, dialog);
      EXPECT_GE(frame.x, 0);
      EXPECT_GE(frame.y, 0);
      EXPECT_LE(frame.x + frame.width, shown.width());
      EXPECT_LE(frame.y + frame.height, shown.height());
      EXPECT_NEAR(frame.x + frame.width / 2.0, main.x + main.width / 2.0, 2.0 * scale)
          << "dialog " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height << ", main " << main.x
          << "," << main.y << " " << main.width << "x" << main.height;
      EXPECT_GE(frame.y, client.y + bars) << "main client area at " << client.y;
      desktop.input.Key(XK_Escape);
      EXPECT_TRUE(WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), d.title) == 0; }, 30000));
      ASSERT_FALSE(run.Settled().isNull());
    }
    EXPECT_EQ(run.Close(), 0) << run.output;
  }
}

// On real displays of two sizes under the window manager, in the built
// program (at the scale of the run): Add Transaction (Ctrl+N) and Settings
// (Ctrl+,) open whole on the screen and at the same place each time, the
// first time too (a frame, without the main window's grip, is known only
// once it is shown).
TEST(ProgramWindow, TheBuiltProgramOpensADialogAtTheSamePlaceEachTime) {
  struct Size {
    int width, height;
  };
  struct Dialog {
    KeySym key;
    const char* title;
  };
  for (const Size size : {Size{1280, 720}, Size{1600, 1000}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    InputDesktop desktop(size.width, size.height);
    ASSERT_EQ(desktop.Problem(), "");
    Display* display = desktop.display;
    ProgramRun run(display, desktop.program);
    ASSERT_NE(run.window, 0u) << "no window of the program appeared";
    ASSERT_FALSE(run.Settled().isNull());
    for (const Dialog& d : {Dialog{XK_n, "Add Transaction"}, Dialog{XK_comma, "Pursewell Settings"}}) {
      SCOPED_TRACE(d.title);
      std::vector<Area> frames;
      for (int i = 0; i < 3; ++i) {
        desktop.input.Key(d.key, true);
        Window dialog = 0;
        ASSERT_TRUE(WaitFor(
            [&] { return (dialog = FindMappedWindow(display, DefaultRootWindow(display), d.title)) != 0; }, 30000));
        ASSERT_TRUE(WaitFor([&] { return HasInputFocus(display, dialog); }, 30000));
        const QImage shown = run.Settled();
        ASSERT_FALSE(shown.isNull());
        frames.push_back(FrameOf(display, dialog));
        const Area& frame = frames.back();
        EXPECT_GE(frame.x, 0);
        EXPECT_GE(frame.y, 0);
        EXPECT_LE(frame.x + frame.width, shown.width());
        EXPECT_LE(frame.y + frame.height, shown.height());
        desktop.input.Key(XK_Escape);
        ASSERT_TRUE(
            WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), d.title) == 0; }, 30000));
        ASSERT_FALSE(run.Settled().isNull());
      }
      // At a scale above 1 the program places in whole points: a frame of
      // an odd number of pixels leaves the centre a pixel less exact.
      const double slack = desktop.scale - 1;
      for (size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE("opening " + std::to_string(i));
        EXPECT_NEAR(frames[i].x, frames[0].x, slack);
        EXPECT_NEAR(frames[i].y, frames[0].y, slack);
        EXPECT_EQ(frames[i].width, frames[0].width);
        EXPECT_EQ(frames[i].height, frames[0].height);
      }
    }
    EXPECT_EQ(run.Close(), 0) << run.output;
  }
}

// Whether the window says it is a tool tip.
bool IsToolTipWindow(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool tip = false;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 16, False, XA_ATOM,
                         &type, &format, &items, &after, &data) == Success &&
      data && format == 32) {
    const Atom toolTip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    const auto* types = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < items; ++i) tip |= types[i] == toolTip;
  }
  if (data) XFree(data);
  return tip;
}

// The menu mapped on the screen (a window the window manager does not
// frame, no tool tip, larger than a few pixels); 0 when none.
Window FindMappedMenu(Display* display) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.override_redirect && attributes.width > 20 && attributes.height > 20 &&
        !IsToolTipWindow(display, children[i]))
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// On a real display, in the built program: the toolbar's Account button
// clicked in the middle of its picture opens its menu below the button,
// not over the toolbar's pictures at the mouse.
TEST(ProgramWindow, TheBuiltProgramOpensAToolbarDropDownBelowItsButton) {
  InputDesktop desktop(1280, 800);
  ASSERT_EQ(desktop.Problem(), "");
  Display* display = desktop.display;
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  ASSERT_FALSE(run.Settled().isNull());
  const int scale = static_cast<int>(desktop.scale);
  const Area client = AreaOf(display, run.window);
  // The Account button's picture: the fifth button, 257 points from the
  // client area's left edge, below the menu bar.
  const int x = client.x + 257 * scale, y = client.y + 55 * scale;
  desktop.input.Click(x, y);
  Window menu = 0;
  ASSERT_TRUE(WaitFor([&] { return (menu = FindMappedMenu(display)) != 0; }, 30000));
  const QImage shown = run.Settled();
  ASSERT_FALSE(shown.isNull());
  desktop.Save(shown, "program-toolbar-drop-down");
  const Area area = AreaOf(display, menu);
  // Below the button's picture and label (the button ends some 24 points
  // below the picture's middle), its left edge at the button's.
  EXPECT_GE(area.y, y + 16 * scale) << "menu at " << area.x << "," << area.y << ", clicked at " << x << "," << y;
  EXPECT_LT(area.y, y + 60 * scale);
  EXPECT_LT(area.x, x);
  desktop.input.Key(XK_Escape);
  EXPECT_TRUE(WaitFor([&] { return FindMappedMenu(display) == 0; }, 30000));
  EXPECT_EQ(run.Close(), 0) << run.output;
}

// On a real display, in the built program of a book with a password:
// logged in, Settings (Ctrl+,) on its Security page, Remove Password; a
// wrong password typed and Return leave the keys in the password box, so
// that the right one typed next removes the password.
TEST(ProgramWindow, TheBuiltProgramKeepsTheKeysInRemovePasswordAfterAWrongTry) {
  InputDesktop desktop(1280, 800);
  ASSERT_EQ(desktop.Problem(), "");
  {
    LDataStore store("Pursewell");
    ASSERT_TRUE(WritePasswordSettings(&store, "246810", "", ""));
  }
  Display* display = desktop.display;
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  // The login: the password and Return.
  Window dialog = 0;
  // The dialog of the title up with the keys; a blinking caret may keep
  // the screen from settling, so that wait is short.
  auto awaitFocused = [&](const char* title) {
    const bool up =
        WaitFor([&] { return (dialog = FindMappedWindow(display, DefaultRootWindow(display), title)) != 0; }, 30000) &&
        WaitFor([&] { return HasInputFocus(display, dialog); }, 30000);
    WaitForSettledScreen(display, run.pid, 5);
    return up;
  };
  ASSERT_TRUE(awaitFocused("Accessing Pursewell"));
  desktop.input.Type("246810");
  desktop.input.Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "Accessing Pursewell") == 0; },
                      30000));
  WaitForSettledScreen(display, run.pid, 5);
  desktop.input.Key(XK_comma, true);
  ASSERT_TRUE(awaitFocused("Pursewell Settings"));
  const int scale = static_cast<int>(desktop.scale);
  const Area sheet = AreaOf(display, dialog);
  // The Security tab, the second one.
  desktop.input.Click(sheet.x + kSecurityTabX * scale, sheet.y + kSecurityTabY * scale);
  WaitForSettledScreen(display, run.pid, 5);
  desktop.Save(CaptureScreen(display), "program-security-page");
  desktop.input.Click(sheet.x + kRemoveButtonX * scale, sheet.y + kRemoveButtonY * scale);
  ASSERT_TRUE(awaitFocused("Remove Password"));
  desktop.input.Type("13579");
  desktop.input.Key(XK_Return);
  WaitForSettledScreen(display, run.pid, 5);
  desktop.Save(CaptureScreen(display), "program-remove-password-wrong");
  EXPECT_NE(FindMappedWindow(display, DefaultRootWindow(display), "Remove Password"), 0u);
  // The next password typed goes to the box and removes the password.
  desktop.input.Type("246810");
  desktop.input.Key(XK_Return);
  EXPECT_TRUE(
      WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "Remove Password") == 0; }, 30000));
  WaitForSettledScreen(display, run.pid, 5);
  desktop.Save(CaptureScreen(display), "program-remove-password-done");
  desktop.input.Key(XK_Escape);
  ASSERT_TRUE(
      WaitFor([&] { return FindMappedWindow(display, DefaultRootWindow(display), "Pursewell Settings") == 0; }, 30000));
  EXPECT_EQ(run.Close(), 0) << run.output;
  LDataStore store("Pursewell");
  EXPECT_FALSE(HasStoredPassword(&store));
}

// On a real display of 1280 x 720, in the built program: the category
// report from the side panel's link, its first category row opened; the
// category journal, taller by default than the screen, opens whole on it,
// status bar and all, as the X server has its frame.
TEST(ProgramWindow, TheBuiltProgramOpensTheCategoryJournalWholeOnAShortScreen) {
  InputDesktop desktop(1280, 720);
  ASSERT_EQ(desktop.Problem(), "");
  const int scale = static_cast<int>(desktop.scale);
  // The report's period (this month) holds the book's transactions.
  Sql(desktop.dataFile, "UPDATE Transactions SET TransactionDate = date('now', 'localtime', 'start of month');");
  Display* display = desktop.display;
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  ASSERT_FALSE(run.Settled().isNull());
  const Area client = AreaOf(display, run.window);
  auto await = [&](const char* title) {
    Window window = 0;
    WaitFor([&] { return (window = FindMappedWindow(display, DefaultRootWindow(display), title)) != 0; }, 30000);
    WaitForSettledScreen(display, run.pid, 5);
    return window;
  };
  // "Income/Expenses By Category" in the side panel's Reports.
  desktop.input.Click(client.x + 114 * scale, client.y + 449 * scale);
  ASSERT_NE(await("Report Period"), 0u);
  desktop.input.Key(XK_Return);
  const Window report = await("Report: ");
  ASSERT_NE(report, 0u);
  desktop.Save(CaptureScreen(display), "program-category-report-1280x720");
  // The report's first row, double-clicked.
  const Area reportArea = AreaOf(display, report);
  for (int i = 0; i < 2; ++i)
    desktop.input.Click(reportArea.x + kReportRowX * scale, reportArea.y + kReportRowY * scale);
  const Window journal = await("Journal - Category Transactions");
  ASSERT_NE(journal, 0u);
  const QImage shown = run.Settled();
  ASSERT_FALSE(shown.isNull());
  desktop.Save(shown, "program-category-journal-1280x720");
  const Area frame = FrameOf(display, journal);
  EXPECT_GE(frame.y, 0);
  EXPECT_LE(frame.y + frame.height, shown.height()) << "frame " << frame.y << "+" << frame.height;
  EXPECT_LE(frame.x + frame.width, shown.width());
  ExpectEndsWithTheStatusBar(shown, AreaOf(display, journal), desktop.scale, "category journal");
  for (Window w : {journal, report}) {
    SendDeleteRequest(display, w);
    WaitFor(
        [&] { return !FindMappedWindow(display, DefaultRootWindow(display), w == journal ? "Journal" : "Report: "); },
        30000);
  }
  EXPECT_EQ(run.Close(), 0) << run.output;
}

// The data file's folder and the settings, byte for byte (SQLite's shared
// memory and the settings' lock, which readers change, left out).
std::string BookAndSettingsOf(const VirtualDesktop& desktop) {
  char folder[kShortTextSize];
  PathGetFolder(folder, sizeof folder, desktop.dataFile);
  return FolderBytes(folder, {"-shm"}) + "--\n" + FolderBytes(PlatformConfigFolder(), {".lock"});
}

// The program's message box (a window named as the program other than the
// main window, which may be 0) up with the keys; 0 when none came.
Window AwaitBox(Display* display, const ProgramRun& run) {
  Window box = 0;
  if (!WaitFor([&] { return (box = FindMappedWindow(display, DefaultRootWindow(display), "Pursewell", run.window)); },
               30000) ||
      !WaitFor([&] { return HasInputFocus(display, box); }, 30000))
    return 0;
  WaitForSettledScreen(display, run.pid, 5);
  return box;
}

// Escape, or the close box (the window manager's delete request).
void AnswerWithoutAButton(InputDesktop& desktop, Window box, bool escape) {
  if (escape)
    desktop.input.Key(XK_Escape);
  else
    SendDeleteRequest(desktop.display, box);
}

// On a real display, in the built program: Confirm Restore (Tools > Restore
// Data), Delete Transactions (Ctrl+Backspace) and Void Transactions
// (Ctrl+Shift+V) answered with Escape or the close box go no further (no
// folder panel, no other box) and leave the book's bytes and the settings
// as they were.
TEST(ProgramWindow, TheBuiltProgramsQuestionsChangeNothingOnEscapeOrTheCloseBox) {
  InputDesktop desktop(1280, 800);
  ASSERT_EQ(desktop.Problem(), "");
  // The register shows this month's rows, each of which may be deleted and
  // voided.
  Sql(desktop.dataFile,
      "UPDATE Transactions SET Reconciled = 0, Void = 0, TransactionDate = date('now', 'localtime', 'start of "
      "month');");
  Display* display = desktop.display;
  ProgramRun run(display, desktop.program);
  ASSERT_NE(run.window, 0u) << "no window of the program appeared";
  ASSERT_FALSE(run.Settled().isNull());
  const int scale = static_cast<int>(desktop.scale);
  const Area client = AreaOf(display, run.window);
  // A row of the register clicked: the third, in its date.
  auto chooseRow = [&] {
    desktop.input.Click(client.x + kRegisterRowX * scale, client.y + kRegisterRowY * scale);
    WaitForSettledScreen(display, run.pid, 5);
  };
  struct Question {
    const char* name;
    std::function<void()> ask;
  } questions[] = {{"confirm-restore",
                    [&] {
                      // Alt+T opens Tools, R chooses Restore Data.
                      desktop.input.Key(XK_t, false, false, true);
                      WaitFor([&] { return FindMappedMenu(display) != 0; }, 30000);
                      desktop.input.Key(XK_r);
                    }},
                   {"delete",
                    [&] {
                      chooseRow();
                      desktop.input.Key(XK_BackSpace, true);
                    }},
                   {"void", [&] {
                      chooseRow();
                      desktop.input.Key(XK_v, true, true);
                    }}};
  for (const Question& q : questions) {
    for (bool escape : {true, false}) {
      SCOPED_TRACE(std::string(q.name) + (escape ? ", Escape" : ", close box"));
      const std::string before = BookAndSettingsOf(desktop);
      q.ask();
      const Window box = AwaitBox(display, run);
      ASSERT_NE(box, 0u);
      if (escape) desktop.Save(CaptureScreen(display), (std::string("program-question-") + q.name).c_str());
      AnswerWithoutAButton(desktop, box, escape);
      EXPECT_TRUE(WaitFor(
          [&] { return FindMappedWindow(display, DefaultRootWindow(display), "Pursewell", run.window) == 0; }, 30000));
      ASSERT_FALSE(run.Settled().isNull());
      EXPECT_EQ(FindMappedWindow(display, DefaultRootWindow(display), "Restore Folder Name"), 0u);
      EXPECT_EQ(FindMappedWindow(display, DefaultRootWindow(display), "Pursewell", run.window), 0u);
      EXPECT_TRUE(BookAndSettingsOf(desktop) == before);
    }
  }
  EXPECT_EQ(run.Close(), 0) << run.output;
}

// On a real display, in the built program: the damaged data file's box and
// the login of a book with a password, answered with Escape or the close
// box, end the program, the data file byte for byte as it was and no file
// added to its folder (nothing kept aside, no new data file).
TEST(ProgramWindow, TheBuiltProgramEndsUnchangedOnEscapeOrTheCloseBoxAtItsStart) {
  InputDesktop desktop(1280, 800);
  ASSERT_EQ(desktop.Problem(), "");
  Display* display = desktop.display;
  char folder[kShortTextSize];
  PathGetFolder(folder, sizeof folder, desktop.dataFile);
  const std::string book = ReadFileText(desktop.dataFile);
  {
    LDataStore store("Pursewell");
    ASSERT_TRUE(WritePasswordSettings(&store, "246810", "", ""));
  }
  const std::string protectedBook = ReadFileText(desktop.dataFile);
  struct Start {
    const char* name;
    std::string bytes;  // the data file's
    const char* title;  // of the window answered
  } starts[] = {{"damaged", book.substr(0, 8192), "Pursewell"}, {"login", protectedBook, "Accessing Pursewell"}};
  for (const Start& start : starts) {
    for (bool escape : {true, false}) {
      SCOPED_TRACE(std::string(start.name) + (escape ? ", Escape" : ", close box"));
      ASSERT_TRUE(WriteFileText(desktop.dataFile, start.bytes));
      ProgramRun run(display, desktop.program);
      Window asked = 0;
      ASSERT_TRUE(WaitFor(
          [&] { return (asked = FindMappedWindow(display, DefaultRootWindow(display), start.title)) != 0; }, 30000));
      ASSERT_TRUE(WaitFor([&] { return HasInputFocus(display, asked); }, 30000));
      WaitForSettledScreen(display, run.pid, 5);
      const std::set<std::string> files = FolderNames(folder);
      if (escape) desktop.Save(CaptureScreen(display), (std::string("program-start-") + start.name).c_str());
      AnswerWithoutAButton(desktop, asked, escape);
      run.window = 0;  // the program ends by itself
      EXPECT_EQ(run.Close(), 0) << run.output;
      EXPECT_TRUE(ReadFileText(desktop.dataFile) == start.bytes);
      EXPECT_EQ(FolderNames(folder), files);
    }
  }
}

}  // namespace
}  // namespace pwtest

// The native side's services for top-level windows, their managers, screens
// and the system font as the portable toolkit calls them: every operation
// takes the opaque handles of LNativeHandles.h, so this header (unlike
// LCocoaWindowImpl.h and LMacWindowManager.h) compiles without Qt. Sizes are
// in pixels (points times the backing scale) unless a comment says points.
// Main thread only.
#pragma once
#include <cstddef>

#include "toolkit/LNativeHandles.h"

class LResizable;
class LWindow;

// Style mask bits.
constexpr unsigned kWindowStyleBorderless = 0;
constexpr unsigned kWindowStyleTitled = 1;
constexpr unsigned kWindowStyleClosable = 2;
constexpr unsigned kWindowStyleMiniaturizable = 4;
constexpr unsigned kWindowStyleResizable = 8;
constexpr unsigned kWindowStyleFullScreen = 1u << 14;

// Window levels.
constexpr int kNormalWindowLevel = 0;
constexpr int kFloatingWindowLevel = 3;
constexpr int kModalPanelWindowLevel = 8;
constexpr int kPopUpMenuWindowLevel = 101;

// Collection behaviour bits (kept for the callers; window managers on this
// platform have no spaces to move windows between).
constexpr unsigned kCollectionMoveToActiveSpace = 1u << 1;
constexpr unsigned kCollectionManaged = 1u << 2;
constexpr unsigned kCollectionFullScreenPrimary = 1u << 7;
constexpr unsigned kCollectionFullScreenAuxiliary = 1u << 8;

// The 62-character sample "A..Za..z0..9" in the system font at the system
// font size: its width divided by 62 and its height, in points.
void MeasureSystemFontSample(float* width, float* height);
// The character cell of windows (average width and line height of the
// system font, in points): the sample's measure.
void GetSystemFontCharSize(float* width, float* height);
// Tests fix the sample's measure (and so the character cell) so that sizes
// do not follow the fonts installed; width 0 returns to measuring.
void SetSystemFontCharSizeForTesting(float width, float height);
// The size of the system font in points (0 when unknown).
float GetSystemFontPointSize();
// The backing scale of the primary screen; 0 when there is none (no
// application object yet, or no screen).
double GetPrimaryScreenScale();
// The view that has the keyboard focus in the program, null when none.
LNativeView GetApplicationFocusView();

// Guards against faults of native window ordering on particular versions of
// the desktop system. This platform has none of them: nothing is installed and
// child-window ordering is always allowed.
class LMacRemoteViewCrashGuard {
 public:
  static void install();
  static bool installGuardForSelector(const char* selector, const char* className);
  static bool shouldAvoidChildWindowOrdering();
};

// Document class of the application: accepts whatever data it is given.
class LMacDocument {
 public:
  bool readFromData(const void* data, size_t size, const char* type);
};

// A new top-level window of the LWindow: a window or a panel with the style
// mask, its content size in pixels (at least 1), centred on the visible part
// of the reference view's screen (else the main screen), enabled, with its
// manager as delegate and an empty content view.
struct LNativeWindowParts {
  LNativeWindow window = nullptr;
  LMacWindowManager* manager = nullptr;
  LNativeView contentView = nullptr;
};
LNativeWindowParts MakeNativeWindow(LWindow* owner, int width, int height, unsigned styleMask, bool asPanel,
                                    LNativeView referenceView);

// The window manager (LMacWindowManager).
// Measures the character cell and hands it to the LWindow and its embedded
// windows.
void UpdateWindowCharacterSize(LMacWindowManager* manager);
// The LWindow is going away: the manager forgets it.
void DetachWindowManager(LMacWindowManager* manager);
void RelayoutWindowControls(LMacWindowManager* manager);
void SetWindowResizableHandler(LMacWindowManager* manager, LResizable* handler);
void SetWindowClosesByEscape(LMacWindowManager* manager, bool flag);
bool IsWindowTogglingFullScreen(LMacWindowManager* manager);
void RedrawWindowOnExitingFullScreen(LMacWindowManager* manager);
// Detaches from the LWindow and closes the native window (later, when a
// full-screen exit is still to come).
void CloseManagedWindow(LMacWindowManager* manager);

// Top-level windows (LCocoaWindowBase).
// The top-level window that holds the view; null when it is none of ours.
LNativeWindow GetNativeWindowOfView(LNativeView view);
LNativeView GetNativeWindowContentView(LNativeWindow window);
unsigned GetNativeWindowStyleMask(LNativeWindow window);
void SetNativeWindowStyleMask(LNativeWindow window, unsigned mask);
void AddNativeWindowCollectionBehavior(LNativeWindow window, unsigned behavior);
void SetNativeWindowLevel(LNativeWindow window, int level);
void SetNativeWindowTitle(LNativeWindow window, const char* text);
void SetNativeWindowEnabled(LNativeWindow window, bool enabled);
// Enabled, and (while the program is active) the key window, or (while it
// is not) without child windows.
bool IsNativeWindowEnabled(LNativeWindow window);
bool IsNativeWindowVisible(LNativeWindow window);
bool IsNativeWindowMiniaturized(LNativeWindow window);
// Not exposed on any screen.
bool IsNativeWindowOccluded(LNativeWindow window);
// Shows the window, first giving it back to the parent it had when it was
// hidden, and makes it key.
void ShowNativeWindow(LNativeWindow window, LMacWindowManager* manager);
// Hides the window (after full screen ends, when it is leaving it), and
// remembers its parent for the next showing.
void HideNativeWindow(LNativeWindow window, LMacWindowManager* manager);
// The window closes for good: the parent remembered at hiding is dropped.
void ForgetRememberedParent(LNativeWindow window);
// A closing panel gives the activation back to its parent panel, unless it
// closes itself on losing focus.
void ActivateParentPanel(LNativeWindow window);
// Activates the window (a top-most panel first drops to the normal level).
void BringNativeWindowToFront(LNativeWindow window);
void MakeNativeWindowKey(LNativeWindow window);
// The focused view of the window; null takes the focus from the focused
// control (ends its editing). False, the focus left where it is, when the
// focused control refuses to end its editing (a date picker holding typed
// text that is no date shows its balloon tip).
LNativeView GetNativeWindowFirstResponder(LNativeWindow window);
bool SetNativeWindowFirstResponder(LNativeWindow window, LNativeView view);
void SelectNextKeyView(LNativeWindow window);
// Child windows stay above their parent.
void AttachChildWindow(LNativeWindow parent, LNativeWindow child);
void DetachChildWindow(LNativeWindow parent, LNativeWindow child);
// Runs the window's own modal loop; returns the code given to
// StopNativeWindowModal.
int RunNativeWindowModal(LNativeWindow window);
void StopNativeWindowModal(LNativeWindow window, int code);
bool HasNativeWindowToolbar(LNativeWindow window);
bool IsNativeWindowToolbarVisible(LNativeWindow window);
void SetNativeWindowToolbarVisible(LNativeWindow window, bool visible);
// The visible toolbar of the window whose content view this is; 0 else.
int GetContentViewToolbarHeight(LNativeView view);
// Frame minus content height.
int GetNativeWindowTitleBarHeight(LNativeWindow window);
// The frame (title bar included) in points.
void GetNativeWindowFrameSize(LNativeWindow window, int* width, int* height);
// The client area (toolbar and content) gets the size, the top-left corner
// stays; after full screen ends, when the window is leaving it.
void ResizeNativeWindow(LNativeWindow window, LMacWindowManager* manager, int width, int height);
// The top of the window's button row in its content view, in points: the
// controls at or below it stay in sight when the window's content scrolls
// because the screen has not the room for it.
void SetNativeWindowButtonRowTop(LNativeWindow window, double top);
void CenterNativeWindowOnScreen(LNativeWindow window);
// Centred on the parent, kept inside the visible part of the screen.
void CenterNativeWindowOnWindow(LNativeWindow window, LNativeWindow parent);

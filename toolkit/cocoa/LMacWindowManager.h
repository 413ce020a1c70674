// The controller of every top-level native window. It is the window's delegate:
// an event filter on the window (and on its platform window) turns the native
// events into the delegate calls below, which call the LWindow's virtual
// operations and send commands. It also keeps the window's character cell.
#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

#include "toolkit/cocoa/LMacWindowServices.h"

class LCocoaWindowBase;
class LResizable;
class LWindow;
class QKeyEvent;
class QWindow;

// Full-screen presentation: full screen, hide the Dock, auto-hide the menu bar.
constexpr unsigned kFullScreenPresentationOptions = 1030;

class LMacWindowManager : public QObject {
 public:
  LMacWindowManager(LCocoaWindowBase* window, LWindow* llibWindow);
  ~LMacWindowManager() override;

  LCocoaWindowBase* window() const;
  LWindow* llibWindow() const { return pWindow; }
  void setLlibWindow(LWindow* window) { pWindow = window; }
  LResizable* resizableHandler() const { return pResizableHandler; }
  void setResizableHandler(LResizable* handler) { pResizableHandler = handler; }
  float charWidthPixels() const { return fCharWidthPixels; }
  float charHeightPixels() const { return fCharHeightPixels; }
  float charWidthPoints() const { return fCharWidthPoints; }
  float charHeightPoints() const { return fCharHeightPoints; }
  bool closeWindowByEsc() const { return _closeWindowByEsc; }
  void setCloseWindowByEsc(bool flag) { _closeWindowByEsc = flag; }

  // Shows the window, makes it key and orders it front.
  void showWindow();
  // Detaches from the LWindow and closes the native window (later, when a
  // full-screen exit is still to come).
  void closeWindow();
  void relayoutControls();
  void updateCharacterSize();
  // Embedded windows of this window receive its character cell.
  void addEmbeddedWindow(LWindow* window);
  void removeEmbeddedWindow(LWindow* window);
  void applyTahoeMouseEventWorkaroundIfNeeded();
  // Posts the notification for every view under the view, recursively.
  static void notifySubviewsOfView(QObject* view, const char* notification);

  bool isWindowInFullScreen() const;
  bool isWindowTogglingFullScreen() const { return bTogglingFullScreenOut; }
  void hideWindowOnExitingFullScreen() { bHideOnExitingFromFullScreen = true; }
  void closeWindowOnExitingFullScreen() { bCloseOnExitingFromFullScreen = true; }
  void redrawWindowOnExitingFullScreen() { bRedrawOnExitingFromFullScreen = true; }
  void setWindowFrameOnExitingFullScreen(const QRect& frame) { rcFrameAfterFullScreenExiting = frame; }

  // Delegate calls.
  bool windowShouldClose();
  void windowWillClose();
  void windowDidBecomeKey();
  void windowDidResignKey();
  void windowWillMiniaturize();
  void windowDidDeminiaturize();
  bool windowShouldZoom();
  void windowWillResize(const QRect& currentFrame);
  void windowDidResize();
  // The edge a live resize drags, from the frames (points, y downwards)
  // before and after: 1 left, 2 right, 3 top, 4 top-left, 5 top-right,
  // 6 bottom, 7 bottom-left, 8 bottom-right, 0 none of them.
  static int resizeEdge(const QRect& before, const QRect& after);
  void windowDidChangeBackingProperties(double oldScaleFactor);
  void windowDidChangeOcclusionState();
  void windowWillEnterFullScreen() {}
  void windowWillExitFullScreen() { bTogglingFullScreenOut = true; }
  void windowDidEnterFullScreen();
  void windowDidExitFullScreen();
  unsigned willUseFullScreenPresentationOptions() const { return kFullScreenPresentationOptions; }
  // The Escape key when no control took it; the content view's key handler
  // is offered it first unless the key came up through the content view.
  void cancel(QKeyEvent* event, bool offerToContentView);

  // The command sent when the application becomes active (inactive); 0 sends
  // nothing.
  void handleAppActivation(int command);
  void handleAppDeactivation(int command);
  void handleAppDidBecomeActive();
  void handleAppDidResignActive();

  // Runs the pending full-screen exit action (what windowDidExitFullScreen
  // queues for the next turn of the event loop).
  void runFullScreenExitAction();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchPlatformWindow();
  void watchApplicationState();

  LWindow* pWindow;
  LResizable* pResizableHandler = nullptr;
  float fCharWidthPixels = 0;
  float fCharHeightPixels = 0;
  float fCharWidthPoints = 0;
  float fCharHeightPoints = 0;
  std::vector<LWindow*> arrEmbeddedWindows;
  QRect rcPreviousFrame;
  QPoint ptMoveOldPos;        // where the window was before its last move
  bool bMoveJustNow = false;  // that move came in this turn of the event loop
  bool bTogglingFullScreenOut = false;
  bool bCloseOnExitingFromFullScreen = false;
  bool bHideOnExitingFromFullScreen = false;
  bool bRedrawOnExitingFromFullScreen = false;
  QRect rcFrameAfterFullScreenExiting;
  bool _closeWindowByEsc = false;

  QPointer<LCocoaWindowBase> hWindow;
  QPointer<QWindow> hWatchedPlatformWindow;
  bool bPlatformWindowExposed = false;  // the watched window was in view at its last expose
  double dLastBackingScale = 1.0;
  QMetaObject::Connection appStateConnection;
};

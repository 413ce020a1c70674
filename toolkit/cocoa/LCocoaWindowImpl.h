// Native windows: the top-level Qt widgets that hold a window's content view.
// LCocoaWindowBase carries what every native window offers the toolkit (style
// mask, level, key state, child windows, content view, modal loop); its two
// kinds are LCocoaWindowImpl for windows and LCocoaPanelImpl for panels. Sizes
// and positions are in points (Qt's device-independent pixels); the window's
// delegate is an LMacWindowManager, which watches the window's events.
#pragma once
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include "toolkit/cocoa/LCocoaViewBase.h"
#include "toolkit/cocoa/LMacWindowManager.h"
#include "toolkit/cocoa/LMacWindowServices.h"

class LWindow;
class QEventLoop;

// The button row of a window whose content scrolls: a child of the content
// view that holds the controls at and below the row's top and keeps them at
// the bottom of the part in sight. It spans the whole content view, shifted
// up by what the scroll leaves below the visible part, so that its children
// keep the content view's coordinates; only the row (its mask) is painted and
// takes the mouse.
class LCocoaButtonStrip : public QWidget {
 public:
  explicit LCocoaButtonStrip(QWidget* contentView);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class LCocoaWindowBase : public QWidget {
 public:
  LCocoaWindowBase(const QRect& contentRect, unsigned styleMask, bool isPanel);
  ~LCocoaWindowBase() override;

  bool isPanel() const { return bPanel; }

  // The delegate sees the window's events through an event filter.
  LMacWindowManager* delegate() const { return pDelegate.data(); }
  void setDelegate(LMacWindowManager* manager);

  QWidget* contentView() const { return pContentView.data(); }
  // Makes the view the content view (below the toolbar, filling the window).
  // A null view takes the current one out of the window; it is deleted later.
  void setContentView(QWidget* view);
  // The toolbar shown above the content view, null when the window has none.
  QWidget* toolbar() const { return pToolbar.data(); }
  void setToolbar(QWidget* toolbar);
  bool isToolbarVisible() const;
  void setToolbarVisible(bool visible);
  int toolbarHeight() const;

  unsigned styleMask() const;
  void setStyleMask(unsigned mask);
  int level() const { return nLevel; }
  void setLevel(int level);
  unsigned collectionBehavior() const { return uCollectionBehavior; }
  void setCollectionBehavior(unsigned behavior) { uCollectionBehavior = behavior; }

  // A disabled window refuses to become key or main.
  bool enabled() const { return bEnabled; }
  void setWindowEnabled(bool enabled) { bEnabled = enabled; }
  virtual bool canBecomeKeyWindow() const;
  virtual bool canBecomeMainWindow() const;
  bool isOpaque() const { return true; }
  bool isKeyWindow() const { return isActiveWindow(); }

  void makeKeyAndOrderFront();
  void orderOut() { hide(); }
  // Closes the window without asking its delegate (windowShouldClose), tells
  // the delegate it will close, and releases it.
  void closeWindowNow();

  // Child windows stay above their parent; a window has at most one parent.
  void addChildWindow(LCocoaWindowBase* child);
  void removeChildWindow(LCocoaWindowBase* child);
  QList<LCocoaWindowBase*> childWindows() const;
  LCocoaWindowBase* parentWindow() const { return pParentWindow.data(); }

  double backingScaleFactor() const;
  // The content view takes the size (points); the window too, unless a
  // fitting has limited it to the screen's room, when the content scrolls
  // inside it.
  void setContentSize(const QSize& size);
  // Keeps the client area (toolbar and content, points) within the room: a
  // resizable window shrinks (its minimum size with it); a window of fixed
  // size keeps its content at its size and shows it in a scroller that fits,
  // the button row kept in sight.
  void fitClientInto(const QSize& room);
  // A window whose frame the window manager has not drawn yet, and no other
  // before it, is fitted into the screen again once it has (placeClient
  // does this too).
  void fitWhenFramed();
  // The top of the window's button row in the content view (points): the
  // controls at or below it stay in sight while the content scrolls.
  void setButtonRowTop(int top);
  // The scroller around the content view; null while the content fits.
  QScrollArea* scroller() const { return pScroller.data(); }
  // The window manager's frame around the window (title bar and borders), in
  // points: the window's own once the window manager has drawn it; before
  // that (a window not yet shown) the one last seen around any window of the
  // program, or none when no window has been shown yet.
  QMargins frameMargins() const;
  // The window (toolbar and content, inside the frame) at the rectangle, in
  // points. When the frame around it is not known yet, the window is pulled
  // into the screen's visible area, frame and all, once it is.
  void placeClient(const QRect& client);
  // The window was centred (over the parent, or on the screen when null)
  // before the window manager framed it, with the frame of the last window
  // framed: it is centred again with its own frame once that is known, so
  // that it opens at the same place each time (a dialog's frame may differ
  // from the main window's, as openbox draws no grip under a fixed size).
  void centreAgainWhenFramed(LCocoaWindowBase* parent);
  bool isMiniaturized() const { return isMinimized(); }
  bool isZoomed() const { return isMaximized(); }
  void zoom();
  void toggleFullScreen();
  // Occlusion: the window is exposed on a screen.
  bool isOccluded() const;

  QWidget* firstResponder() const { return focusWidget(); }
  // Null takes the focus from the focused control (ends its editing);
  // false when that control refuses (SetNativeWindowFirstResponder).
  bool makeFirstResponder(QWidget* view);
  void selectNextKeyView();

  // The modal loop of this window: runModal returns the code given to
  // stopModal; the loop of another window is not touched.
  int runModal();
  void stopModal(int code);
  static LCocoaWindowBase* currentModalWindow();

  // Key equivalents of the window's buttons (Return for the default button,
  // Escape for the cancel button); true when a button took the key.
  virtual bool performKeyEquivalent(QKeyEvent* event);
  virtual void keyDown(QKeyEvent* event);
  // Sizes the toolbar and the content view to the window.
  void layoutChildren();
  // The focus lies in the content view, which saw the key on its way up.
  bool keyReachedContentView() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Keeps the button row at the bottom of the scroller's viewport.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyFlags();
  // Puts the content view of the size into a scroller.
  void startScrolling(const QSize& content);
  // Moves the controls at and below the button row's top into the strip.
  void gatherButtonRow();
  // Shifts the strip to the bottom of the visible part.
  void placeButtonStrip();
  // Notes the frame the window manager drew, and does the fitting that
  // placeClient left for the moment it is known.
  void noteFrame();
  // The first step of a close, whichever way it comes: ends the window's
  // modal loop and tells the delegate. False when the window is already
  // closing.
  bool beginClosing();

  QPointer<LMacWindowManager> pDelegate;
  QPointer<QWidget> pContentView;
  QPointer<QWidget> pToolbar;
  QPointer<LCocoaWindowBase> pParentWindow;
  QList<QPointer<LCocoaWindowBase>> lstChildWindows;
  unsigned uStyleMask = 0;
  unsigned uCollectionBehavior = 0;
  int nLevel = kNormalWindowLevel;
  bool bPanel = false;
  bool bEnabled = false;
  bool bClosingNow = false;
  // placeClient did not know the frame: the window is fitted into the screen
  // once the window manager has drawn it.
  bool bFitWhenFramed = false;
  // centreAgainWhenFramed is waiting for the frame, which differs from the
  // one assumed in the centring when the window manager draws it.
  bool bCentreWhenFramed = false;
  QMargins assumedFrameMargins;
  QPointer<LCocoaWindowBase> pCentreParent;  // null: on the screen
  // The window manager frames a shown window a moment later and says so by
  // no event of its own: while the fitting waits, this looks again.
  QTimer frameWatch;
  int nFrameWatchTicks = 0;  // looks since the window was shown
  QEventLoop* pModalLoop = nullptr;
  // Set once the content did not fit: owned by the window (Qt's parent).
  QPointer<QScrollArea> pScroller;
  // The button row while the content scrolls; owned by the content view.
  QPointer<LCocoaButtonStrip> pButtonStrip;
  QSize contentWanted;     // the content view's size while it scrolls (points)
  QSize clientRoom;        // the largest client area of the last fitting (points); invalid before one
  int nButtonRowTop = -1;  // points in the content view; -1: the window has no button row
};

class LCocoaWindowImpl : public LCocoaWindowBase {
 public:
  LCocoaWindowImpl(const QRect& contentRect, unsigned styleMask);
};

class LCocoaPanelImpl : public LCocoaWindowBase {
 public:
  LCocoaPanelImpl(const QRect& contentRect, unsigned styleMask);
  ~LCocoaPanelImpl() override;

  bool canBecomeKeyWindow() const override;
  bool canBecomeMainWindow() const override;
  // True when the panel's parent is the window of the running modal loop, or
  // when the panel closes itself on losing focus.
  bool worksWhenModal() const;
  bool performKeyEquivalent(QKeyEvent* event) override;

  bool isAutoCloseOnFocusLost() const { return bAutoCloseOnFocusLost; }
  void setAutoCloseOnFocusLost(bool flag);
  // A floating panel stays above other windows while the application is
  // active; it drops to the normal order while another application is.
  bool isFloatingPanel() const { return bFloatingPanel; }
  void setFloatingPanel(bool flag);
  bool isTopMost() const { return bIsTopMost; }
  void setIsTopMost(bool flag) { bIsTopMost = flag; }

 private:
  void applyFloating(bool flag);

  bool wasVisible = false;
  QMetaObject::Connection appActivationObserver;
  bool bAutoCloseOnFocusLost = false;
  int iNonAutoCloseLevel = 0;
  bool bFloatingPanel = false;
  bool bIsTopMost = false;
};

// The content view of a top-level window (and the view of an embedded
// window): the parent of the window's controls. It paints the window's
// background (its background painter, else the window colour when opaque),
// and enables and disables all its controls at once, remembering those that
// were disabled already.
class LCocoaWindowContentView : public LCocoaViewBase {
 public:
  LCocoaWindowContentView(const QRect& rect, LWindow* window);

  // The content view of an embedded window is enabled only while the view
  // that holds it is.
  bool isViewEnabled() const override;
  void setViewEnabled(bool flag) override;
  bool isParentEmbeddedWindow() const { return _isParentEmbeddedWindow; }
  void setIsParentEmbeddedWindow(bool flag) { _isParentEmbeddedWindow = flag; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QPointer<QWidget>> arrDisabledChildren;  // subviews already disabled when the view was
  bool enabled = true;
  bool _isParentEmbeddedWindow = false;
};

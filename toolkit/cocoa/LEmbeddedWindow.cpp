// Embedded windows: content views inside another window's view, optionally
// scrolled, sharing that window's manager and character cell.
#include "toolkit/LEmbeddedWindow.h"

#include <QPointer>
#include <QScrollBar>
#include <algorithm>

#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LCommandRouting.h"
#include "toolkit/cocoa/LCocoaScrollView.h"
#include "toolkit/cocoa/LMacWindowManager.h"
#include "toolkit/views/LWindowBackground.h"

// Puts a content view inside a parent window's view, with a scroll view around it when either axis
// scrolls. Create builds the views, registers with the parent's window manager and copies its
// character cell; the destructor undoes that registration first. OnLayout arranges the layout
// table and, through SetClientSize, grows the document past the visible area, which is what gives
// the scroll bars something to scroll.
LEmbeddedWindow::LEmbeddedWindow(bool horizontalScroll, bool verticalScroll, bool flag)
    : bScrollH(horizontalScroll), bScrollV(verticalScroll), bFlag6(flag) {
  bHScroll = horizontalScroll;
  bVScroll = verticalScroll;
  pScrollView = &scrollView;
}

// The manager keeps a plain pointer to this window and writes character sizes through it, so the
// entry goes first. The outermost view is noted before Destroy and Release, and the QPointer turns
// null if either of them deletes it, so it is not deleted twice.
LEmbeddedWindow::~LEmbeddedWindow() {
  if (hWindowManager) hWindowManager->removeEmbeddedWindow(this);
  QWidget* outer = scrollView.hScrollView ? scrollView.hScrollView : hView;
  QPointer<QWidget> keep(outer);
  if (hView) Destroy();
  scrollView.Release();
  if (keep) keep->deleteLater();
}

void LEmbeddedWindow::Create(LWindow* parent) {
  if (!parent || !parent->hView) return;
  QWidget* parentView = parent->hView;
  QRect frame(QPoint(0, 0), parentView->size());
  auto* content = new LCocoaWindowContentView(frame, this);
  content->setIsParentEmbeddedWindow(true);
  hView = content;
  bool scrolling = bScrollH || bScrollV;
  if (scrolling) {
    auto* scroll = new LCustomCocoaScrollView(frame, 0);
    scroll->setHorizontalScrollBarPolicy(bScrollH ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(bScrollV ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setSubView(content);
    AddSubview(parentView, scroll);
    // If the scroll view did not take the content as its document, creation stops here: hView is
    // set, but the manager, the parent and the character cell are not.
    if (EnclosingScrollViewOfDocument(content) != scroll) return;
    scrollView.AttachExisting(parent, scroll, content);
  } else {
    AddSubview(parentView, content);
  }
  // On a transparent embedded parent that scrolls, or on a painted
  // background, the window lets what is behind it show.
  if (!parent->hWindowManager ||
      (!parent->bTopLevel && parent->pScrollView && parent->pScrollView->hScrollView &&
       dynamic_cast<LCocoaViewBase*>(parentView) && !dynamic_cast<LCocoaViewBase*>(parentView)->isOpaque()))
    bOpaque = false;
  if (GetViewWindowBackground(parentView)) bOpaque = false;
  content->setOpaque(bOpaque);
  hWindow = GetNativeWindowOfView(parentView);
  // Without a native window or its manager the view stays in place, but the window gets no
  // character cell and posts no kCmdWindowReady.
  if (!hWindow) return;
  auto* manager = hWindow->delegate();
  if (!manager) return;
  hWindowManager = manager;
  manager->addEmbeddedWindow(this);
  SetViewLWindow(hView, this);
  SetParentWindow(parent);
  pParent = parent;
  // The manager pushes the cell to embedded windows only when it measures again, so the current
  // values are copied here.
  fCharWidthPixels = manager->charWidthPixels();
  fCharHeightPixels = manager->charHeightPixels();
  fCharWidthPoints = manager->charWidthPoints();
  fCharHeightPoints = manager->charHeightPoints();
  PostCommand(kCmdWindowReady);
}

void LEmbeddedWindow::CreateAndInit(LWindow* parent) {
  Create(parent);
  OnInitDialog();
  bShown = true;
  OnUpdateControls();
}

void LEmbeddedWindow::OnHelp() { PostCommandToTarget(this, kCmdHelp); }

void LEmbeddedWindow::GetDocumentSize(int* width, int* height) {
  if (bScrollH || bScrollV) {
    *width = scrollView.nDocWidth;
    *height = scrollView.nDocHeight;
    return;
  }
  GetClientSize(width, height);
}

void LEmbeddedWindow::SetClientSize(int width, int height) {
  if (bScrollH || bScrollV) {
    scrollView.SetDocumentSize(width, height);
    return;
  }
  if (!hView) return;
  // Sizes come in pixels and the view takes points: 800 pixels at scale 2 become 400. The scrolled
  // branch above hands its pixels on undivided.
  double s = GetBackingScaleFactor();
  hView->resize(static_cast<int>(width / s), static_cast<int>(height / s));
}

void LEmbeddedWindow::EnableWindow(bool enable) {
  EnableView((bScrollH || bScrollV) && scrollView.hScrollView ? scrollView.hScrollView : hView, enable);
}

void LEmbeddedWindow::OnLayout(int x, int y, int w, int h) {
  if (!layoutRoot.HasRows()) return;
  int visibleW = w, visibleH = h;
  if (scrollView.hScrollView && scrollView.hDocumentView) {
    int fx = 0, fy = 0;
    scrollView.GetFrame(&fx, &fy, &visibleW, &visibleH);
  } else {
    GetClientSize(&visibleW, &visibleH);
  }
  layoutRoot.Arrange(this, x, y, w, h);
  // What the caller kept back as margin is added to the table's minimum: with 400 visible, w 380
  // and a minimum of 500, 520 are needed.
  int neededW = layoutRoot.minWidth + visibleW - w;
  int neededH = layoutRoot.minHeight + visibleH - h + y - x;
  int usableW = visibleW, usableH = visibleH;
  int scroller = scrollView.GetScrollerWidth();
  if (neededH > visibleH) usableW = visibleW - scroller;
  if (neededW > visibleW) {
    // A bar along one axis takes room from the other. With 400 by 300 visible, 520 by 220 needed
    // and a scroller of 15, the usable height is 285 and the document becomes 520 by 285.
    usableH = visibleH - scroller;
    layoutRoot.Arrange(this, x, y, usableW, usableH);
  } else if (neededH > visibleH) {
    layoutRoot.Arrange(this, x, y, usableW, visibleH);
  }
  int docW = std::max(neededW, usableW), docH = std::max(neededH, usableH);
  int curW = 0, curH = 0;
  GetDocumentSize(&curW, &curH);
  if (docW != curW || docH != curH) SetClientSize(docW, docH);
}

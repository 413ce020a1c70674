// A window's scroll view and its document: LScrollView ties a window to a
// scroll view (LCustomCocoaScrollView) and the view it scrolls, and converts
// between pixels and the scroll view's points. Embedded windows that scroll
// hold one; other windows use one to host a scrolled paint control. Sizes and
// positions are pixels. Main thread only.
#pragma once
#include "toolkit/LNativeHandles.h"

class LWindow;

class LScrollView {
 public:
  LScrollView() = default;
  virtual ~LScrollView();
  LScrollView(const LScrollView&) = delete;
  LScrollView& operator=(const LScrollView&) = delete;

  // Moves the scroll view; the document is at least as large as it.
  virtual void MoveWindow(int x, int y, int width, int height);
  // The visible part moved.
  virtual void OnScroll() {}

  // Adopts the scroll view with the id (when it scrolls a view of ours),
  // else makes a new one of the window view's size with that id; id 0 gives
  // it a 500 x 30 point paint view as its document.
  void Create(LWindow* target, int id);
  // The document: a new paint view for an id below 1, else the view of ours
  // with that id.
  void SetDocumentView(int id);
  // Adopts a scroll view of the window's view that scrolls the document.
  void AttachExisting(LWindow* target, LNativeView scroll, LNativeView document);
  void GetFrame(int* x, int* y, int* width, int* height);
  // The document gets the size, at least the visible size.
  void SetDocumentSize(int width, int height);
  void ScrollToY(int y);
  int GetVisibleWidth();
  int GetVisibleHeight();
  // The scroll position (the visible part's top-left corner in the document).
  int GetScrollX();
  int GetScrollY();
  // The scroller is shown and the document is larger than the visible part.
  bool IsVerticalScrollerVisible();
  bool IsHorizontalScrollerVisible();
  // The width of a scroller in pixels of the window.
  int GetScrollerWidth();
  // Drops the link to the views (the window's views own them).
  void Release();

  LWindow* pWindow = nullptr;
  int nDocWidth = 0;  // the document size last set
  int nDocHeight = 0;
  bool bFlags[3] = {true, true, true};  // kept for the classes that hold one
  LNativeView hScrollView = nullptr;    // the LCustomCocoaScrollView
  LNativeView hDocumentView = nullptr;  // the view it scrolls
};

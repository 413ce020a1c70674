// Embedded windows: dialogs that live inside a view of another window
// (property and wizard pages, panes) instead of a native window of their
// own. An embedded window shares its parent's native window and window
// manager, gets the parent's character cell, sends Help to its parent, and
// may scroll: its layout then decides the size of the scrolled document.
// Main thread only.
#pragma once
#include "toolkit/LDialog.h"
#include "toolkit/LScrollView.h"

class LEmbeddedWindow : public LDialog {
 public:
  LEmbeddedWindow(bool horizontalScroll, bool verticalScroll, bool flag);
  ~LEmbeddedWindow() override;

  void OnInitDialog() override = 0;
  // Help goes to the window that holds this one.
  void OnHelp() override;
  // Arranges the layout table and fits the scrolled document to it.
  void OnLayout(int x, int y, int width, int height) override;

  // Makes the content view inside the parent's view (in a scroll view when
  // the window scrolls) and joins the parent's window manager.
  void Create(LWindow* parent);
  // Create, then OnInitDialog and a first update.
  void CreateAndInit(LWindow* parent);
  // The scrolled document's size, else the client size.
  void GetDocumentSize(int* width, int* height);
  // The document size of a scrolling window, else the size of its view.
  void SetClientSize(int width, int height);
  // Enables or disables the scroll view of a scrolling window, else the
  // window's own view, with everything in it.
  void EnableWindow(bool enable);

  LWindow* pParent = nullptr;
  LScrollView scrollView;
  bool bScrollH;
  bool bScrollV;
  bool bFlag4 = false;  // kept for the classes that derive from this one
  bool bFlag5 = false;
  bool bFlag6;          // the constructor's third flag
  bool bOpaque = true;  // the view paints its background
  bool bFlag8 = false;
};

// The print preview: a resizable frame window that shows a printable
// document page by page before it is printed. When it opens, every page of
// the document is drawn once into a bitmap at screen resolution; the window
// then shows one page at a time, centred on grey, pages with its toolbar and
// keys, prints the document afresh through the print dialog, or closes.
// Main thread only; the window runs modally over the window that opened it.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>

#include "toolkit/LFrameWindow.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/views/LPrint.h"
#include "toolkit/views/LScrollPaintControl.h"

// The control id of the page panel.
constexpr int kIdPreviewPanel = 101;

// One rendered page.
struct LPreviewPage {
  // The bitmap surface while the page is being drawn; null afterwards.
  std::unique_ptr<LBitmapPaintTarget> surface;
  LGuiCocoaImage picture;  // the page as drawn; empty when its pixels could not be had
};
// The rendered pages in page order (the records never move once added).
using LPreviewPageList = std::deque<LPreviewPage>;

// The scrolling view of the current page.
class LPrintPreviewPanel : public LScrollPaintControl {
 public:
  // Paints the current page centred on grey (dark grey without one); the
  // document is the page's size, at least the panel's.
  void Paint(LPaintContext* context, int* height, int* width, bool measureOnly) override;
  // The document follows the page at the new size (moving the scroll view
  // alone makes it at least as large as the frame, scrollers included).
  void MoveWindow(int x, int y, int width, int height) override;
  // A left click makes the panel's window key and the panel its focus.
  void OnLButtonDown(int x, int y) override;
  // Keys typed into the panel go to its window.
  bool OnKeyDown(const LKey& key) override;
  // The record with the 0-based index becomes the current one (none when
  // there are fewer pages).
  void SetCurrentPage(int index);

  int32_t reserved = -1;                 // not read
  LPreviewPageList* pPages = nullptr;    // the window's pages; not owned
  LPreviewPage* pCurrentPage = nullptr;  // shown; null when none
  LPrintJob* pJob = nullptr;             // the document; not owned
  int32_t nPaperIndex = 0;               // page format of the document
};

// The drawing surface the document's pages are rendered on: each page a
// bitmap of the paper's size at the screen's resolution.
class LPreviewPrintTarget : public LPrintTarget {
 public:
  // Starts a page record with a white bitmap of the paper's size.
  void BeginPage() override;
  // Turns the last page's drawing into its picture.
  void EndPage() override;

  LNativeView hPanelView = nullptr;    // the panel's view, whose window gives the backing scale
  LPreviewPageList* pPages = nullptr;  // receives the pages; not owned
  int32_t nPaperIndex = 0;             // page format; an invalid one renders A4
};

class LPrintPreviewWindow : public LFrameWindow, public LTimerOwner {
 public:
  LPrintPreviewWindow(LPrintJob* job, int paperIndex, bool withoutPrint);

  void OnInitDialog() override;
  void OnDestroy() override;
  // Next and Previous follow the current page.
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  // The status bar in two parts and the page panel below the toolbar.
  void Relayout(int width, int height) override;
  // The preview's accelerators; Escape and Ctrl+W close the window.
  bool OnKeyDown(const LKey& key) override;
  // Shows the current page.
  void OnTimer(int id) override;
  // The current page in the panel, its number in the status bar.
  void ShowPage();

  // Draws every page of the document into the page list.
  void RenderPages();
  // Prints the document afresh through the print dialog.
  void Print();

  LPreviewPageList pages;
  LPrintPreviewPanel panel;
  LPrintJob* pJob;           // the document; not owned
  int32_t nPaperIndex;       // page format of the document
  bool bWithoutPrint;        // the Print button is left out
  int32_t nCurrentPage = 0;  // 0-based
};

// Opens the preview of the job over the owner's window and returns when the
// user closed it.
void ShowPrintPreview(LNativeView owner, LPrintJob* job, int paperIndex, bool withoutPrint);

// The print preview window: rendering the document's pages once into
// bitmaps, showing the current one in the page panel, paging, printing and
// closing.
#include "toolkit/views/LPrintPreviewWindow.h"

#include <algorithm>

#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/views/LPaperFormats.h"
#include "toolkit/views/LPrintPreviewKeys.h"

namespace {

using Item = LToolBar::ToolBarItem;

const Item kPreviewItems[] = {
    {kToolBarButton, kCmdPreviewPrint, 317, "Print", "Print", "Print this document"},
    {kToolBarButton, kCmdPreviewPreviousPage, 318, "Previous", "Previous", "Preview Previous Page"},
    {kToolBarButton, kCmdPreviewNextPage, 319, "Next", "Next", "Preview Next Page"},
    {kToolBarSeparator, 0, 0, nullptr, nullptr, nullptr},
    {kToolBarButton, kCmdFrameClose, 320, "Close", "Close", "Close the window"},
};
constexpr int kPreviewItemCount = 5;

constexpr int kTimerShowPage = 0;

LGuiSolidBrush Grey(int level) { return LGuiSolidBrush(MakeColorAlpha(level, level, level)); }

}  // namespace

// ---- The page panel ----

void LPrintPreviewPanel::Paint(LPaintContext* context, int* height, int* width, bool measureOnly) {
  const int cw = GetClientWidth(), ch = GetClientHeight();
  const LGuiCocoaImage* picture = pCurrentPage && !pCurrentPage->picture.IsEmpty() ? &pCurrentPage->picture : nullptr;
  const int iw = picture ? picture->GetWidth() : cw;
  const int ih = picture ? picture->GetHeight() : ch;
  if (measureOnly) {
    *width = iw;
    *height = ih;
    return;
  }
  const int margin = cw > iw ? (cw - iw) / 2 : 0;
  const float x = static_cast<float>(static_cast<int>(context->rect.x));
  const float y = static_cast<float>(static_cast<int>(context->rect.y));
  const float w = static_cast<float>(static_cast<int>(context->rect.width));
  const float h = static_cast<float>(static_cast<int>(context->rect.height));
  if (IsViewEnabled(PaintView()) && pCurrentPage) {
    context->FillRect(Grey(128), x, y, w, h);
    // The context is in document pixels: the page sits at the document's
    // top, centred when it is narrower than the panel (a page wider than
    // the panel has no margin and starts at the document's left edge).
    if (picture) context->DrawImage(*picture, margin, 0);
  } else {
    context->FillRect(Grey(100), x, y, w, h);
  }
  *width = iw + 2 * margin;
  *height = std::max(ch, ih);
}

void LPrintPreviewPanel::MoveWindow(int x, int y, int w, int h) {
  LScrollPaintControl::MoveWindow(x, y, w, h);
  UpdateDocumentSize();
}

void LPrintPreviewPanel::OnLButtonDown(int, int) {
  LNativeView view = PaintView();
  if (!view) return;
  LNativeWindow window = GetNativeWindowOfView(view);
  if (!window) return;
  MakeNativeWindowKey(window);
  SetNativeWindowFirstResponder(window, view);
}

bool LPrintPreviewPanel::OnKeyDown(const LKey& key) {
  // The window's keys, also while the panel has the focus.
  auto* keys = dynamic_cast<LKeyHandler*>(LPaintControl::pWindow);
  return keys && keys->OnKeyDown(key);
}

void LPrintPreviewPanel::SetCurrentPage(int index) {
  pCurrentPage = nullptr;
  if (!pPages || index < 0 || static_cast<size_t>(index) >= pPages->size()) return;
  pCurrentPage = &(*pPages)[static_cast<size_t>(index)];
}

// ---- The rendering surface ----

void LPreviewPrintTarget::BeginPage() {
  paintContext.view = hPanelView;
  const double backing = hPanelView ? GetBackingScaleFactor(hPanelView) : 1;
  if (backing > 1) {
    resolution = 72 * backing;
    scale = backing;
  }
  double mmWidth = 0, mmHeight = 0;
  if (!GetPaperSizeMM(nPaperIndex, &mmWidth, &mmHeight)) GetPaperSizeMM(kPaperIndexA4, &mmWidth, &mmHeight);
  width = static_cast<int32_t>(mmWidth / 25.4 * resolution);
  height = static_cast<int32_t>(mmHeight / 25.4 * resolution);
  LPreviewPage& page = pPages->emplace_back();
  page.surface = std::make_unique<LBitmapPaintTarget>(&page.picture);
  page.surface->CreateBitmap(width, height);
  // Without pixels the page stays empty and drawing on it does nothing.
  paintContext.context = page.surface->paintContext.context;
  paintContext.rect = page.surface->paintContext.rect;
  paintContext.baseTransform = paintContext.GetTransform();
  paintContext.FillRect(LGuiSolidBrush(MakeColorAlpha(255, 255, 255)), 0, 0, static_cast<float>(width),
                        static_cast<float>(height));
  ++openPages;
  ++pagesBegun;
}

void LPreviewPrintTarget::EndPage() {
  if (!pPages || pPages->empty() || !pPages->back().surface) return;
  paintContext.context = nullptr;
  pPages->back().surface.reset();  // delivers the drawing to the page's picture
  --openPages;
}

// ---- The window ----

LPrintPreviewWindow::LPrintPreviewWindow(LPrintJob* job, int paperIndex, bool withoutPrint)
    : pJob(job), nPaperIndex(paperIndex), bWithoutPrint(withoutPrint) {}

void LPrintPreviewWindow::OnInitDialog() {
  // 1. The status bar with the product line.
  LStatusBar::Create(hView);
  LStatusBar::ShowProgramBanner();
  // 2.-3. Title and toolbar; the window keeps its frame.
  SetTitle("Preview");
  SetName(bWithoutPrint ? "PrintPreviewWithoutPrint" : "PrintPreviewWithPrint");
  // The Print button comes first: without it the table starts one item on.
  const int skip = bWithoutPrint ? 1 : 0;
  PositionToolBar(this, kPreviewItems + skip, kPreviewItemCount - skip, g_printPreviewAccelerators,
                  kPrintPreviewAcceleratorCount);
  // 4.-5. The page panel: a paint view scrolling both ways, with the document.
  LPaintControlFlags scrolling;
  scrolling.bHorizontalScroller = true;
  scrolling.bVerticalScroller = true;
  AddPaintControl(kIdPreviewPanel, 0, 0, 0, 0, &scrolling);
  panel.pJob = pJob;
  panel.nPaperIndex = nPaperIndex;
  panel.pPages = &pages;
  panel.Attach(this, kIdPreviewPanel);
  // The panel has the focus from the start: its keys turn pages at once
  // (the scroll view around it would only scroll the page).
  if (LNativeView view = panel.PaintView(); view && hWindow) SetNativeWindowFirstResponder(hWindow, view);
  // 6.-8. Every page now; the first shown once the window has settled.
  RenderPages();
  SetTimer(kTimerShowPage, 100);
  OnUpdateControls();
}

void LPrintPreviewWindow::RenderPages() {
  LPreviewPrintTarget surface;
  SetPrintFont(&surface);
  surface.resolution = 72;
  surface.scale = 1;
  surface.hPanelView = panel.PaintView();
  surface.pPages = &pages;
  surface.nPaperIndex = nPaperIndex;
  if (pJob) pJob->PrintPages(&surface);
  // A page the job left open is finished as it stands.
  while (surface.openPages > 0) surface.EndPage();
}

void LPrintPreviewWindow::ShowPage() {
  panel.SetCurrentPage(nCurrentPage);
  panel.UpdateDocumentSize();
  const int count = static_cast<int>(pages.size());
  char text[kShortTextSize];
  SNPrintf(text, kShortTextSize, "Page %d of %d", count > 0 ? nCurrentPage + 1 : 0, count);
  LStatusBar::SetText(text, 1);
  OnUpdateControls();
  LResizable::Relayout();
}

void LPrintPreviewWindow::OnTimer(int) { ShowPage(); }

void LPrintPreviewWindow::OnUpdateControls() {
  const int count = static_cast<int>(pages.size());
  EnableItem(kCmdPreviewNextPage, nCurrentPage < count - 1);
  EnableItem(kCmdPreviewPreviousPage, nCurrentPage > 0);
}

void LPrintPreviewWindow::OnCommand(int command, int extraDetail) {
  const int count = static_cast<int>(pages.size());
  switch (command) {
    case kCmdPreviewPreviousPage:
      if (nCurrentPage > 0) {
        --nCurrentPage;
        ShowPage();
      }
      break;
    case kCmdPreviewNextPage:
      if (nCurrentPage < count - 1) {
        ++nCurrentPage;
        ShowPage();
      }
      break;
    case kCmdPreviewPrint:
      Print();
      break;
    default:
      LFrameWindow::OnCommand(command, extraDetail);
      break;
  }
}

void LPrintPreviewWindow::Print() {
  LPrintSetup setup;
  setup.printableWidth = 1;
  setup.printableHeight = 1;
  setup.paperWidth = 1;
  setup.paperHeight = 1;
  setup.orientation = IsLandscapePaperIndex(nPaperIndex) ? 1 : 0;
  // The format's own paper; A4 when the index names none.
  const int kind = GetPaperKind(nPaperIndex);
  setup.paperKind = kind != 0 ? kind : 5;
  setup.copies = 1;
  setup.firstPage = 1;
  setup.lastPage = 65535;
  PrintDocument(hView, &setup, pJob);
}

void LPrintPreviewWindow::OnHelp() {
  if (auto open = GetMainWindowServices().openHelpTopic) open("printpreview");
}

void LPrintPreviewWindow::Relayout(int width, int height) {
  int x = 0, y = 0, w = width, h = height;
  // The client area lies below the toolbar and above the status bar.
  GetClientRect(&x, &y, &w, &h);
  const int edges[2] = {static_cast<int>(w * 0.6), -1};
  SetParts(2, edges);
  panel.MoveWindow(x, y, w, h);
}

bool LPrintPreviewWindow::OnKeyDown(const LKey& key) {
  if (LWindow::TranslateAccelerator(this, key, g_printPreviewAccelerators, kPrintPreviewAcceleratorCount)) return true;
  if (key.nKey == KeyCodeValue(kKeyCodeEscape) || key.nKey == (kKeyCommand | 'W')) {
    EndDialog(kCmdCancel);
    return true;
  }
  return false;
}

void LPrintPreviewWindow::OnDestroy() {
  KillAllTimers();
  DetachWindow(this);
  LFrameWindow::OnDestroy();
}

void ShowPrintPreview(LNativeView owner, LPrintJob* job, int paperIndex, bool withoutPrint) {
  LPrintPreviewWindow window(job, paperIndex, withoutPrint);
  window.Run(owner, "PrintPreview", 130, 35, 60, 10);
}

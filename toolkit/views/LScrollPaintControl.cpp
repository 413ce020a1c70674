// Scrolled paint controls: measuring the document, following the scroll
// position and painting the part in view.
#include "toolkit/views/LScrollPaintControl.h"

#include <algorithm>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LCocoaPaintServices.h"

LScrollPaintControl::LScrollPaintControl() { scrollHosted = true; }

LScrollPaintControl::~LScrollPaintControl() { LPaintControl::Detach(); }

bool LScrollPaintControl::Measure(int* width, int* height) {
  LPaintContext context;
  context.view = PaintView();
  Paint(&context, height, width, true);
  return *width > 0 && *height > 0;
}

void LScrollPaintControl::Attach(LWindow* window, int id) {
  LNativeView scroll = window ? FindControlById(window->hView, id) : nullptr;
  LNativeView document = ScrollViewDocument(scroll);
  if (!document || !IsPaintControlView(document)) return;
  LScrollView::Create(window, id);
  scrollHosted = true;
  LPaintControl::Attach(window, id);
  int w = 0, h = 0;
  if (Measure(&w, &h)) SetDocumentSize(w, h);
}

void LScrollPaintControl::UpdateDocumentSize() {
  int w = nDocWidth, h = nDocHeight;
  LPaintContext context;
  context.view = PaintView();
  Paint(&context, &h, &w, true);
  if (w == 0 || h == 0) return;
  SetDocumentSize(w, h);
  if (hView) RedrawView(PaintView());
}

void LScrollPaintControl::MoveWindow(int x, int y, int w, int h) {
  LScrollView::MoveWindow(x, y, w, h);
  width = w;
  height = h;
  int mw = 0, mh = 0;
  Measure(&mw, &mh);
  int docW = std::max(mw, w), docH = std::max(mh, h);
  if (docW > 0 && docH > 0) SetDocumentSize(docW, docH);
}

void LScrollPaintControl::OnScroll() {
  originX = LScrollView::GetScrollX();
  originY = LScrollView::GetScrollY();
  if (hView) RedrawView(PaintView());
}

int LScrollPaintControl::GetClientWidth() {
  int w = width;
  if (IsVerticalScrollerVisible()) w -= GetScrollerWidth();
  return w;
}

int LScrollPaintControl::GetClientHeight() {
  int h = height;
  if (IsHorizontalScrollerVisible()) h -= GetScrollerWidth();
  return h;
}

void LScrollPaintControl::PaintScrolled(LPaintContext* context) {
  int w = static_cast<int>(context->rect.width);
  int h = static_cast<int>(context->rect.height);
  if (IsVerticalScrollerVisible()) w -= GetScrollerWidth();
  if (IsHorizontalScrollerVisible()) h -= GetScrollerWidth();
  // The paint view is the whole document and already moved by the scroll
  // view: the subclass paints in document pixels, and the context's
  // rectangle (given relative to the part in view) is taken back there.
  LRectF visible = context->rect;
  context->rect.x += GetOriginX();
  context->rect.y += GetOriginY();
  LAffineTransform saved = context->GetTransform();
  Paint(context, &h, &w, false);
  context->SetTransform(saved);
  context->rect = visible;
}

// Window background painters: the bitmap they keep and their painting.
#include <QColor>
#include <QPalette>
#include <QWidget>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/views/LWindowBackground.h"

namespace {

// Only the address matters: it is the key under which a view keeps its painter.
const char kWindowBackgroundKey = 0;

LGuiColorAlpha Opaque(const LGuiColor& color) {
  LGuiColorAlpha c;
  c.rgb = color.rgb;
  c.alpha = 255;
  return c;
}

}  // namespace

// The painter is kept as a plain integer, so the view does not own it. Attach must clear the entry
// before the painter goes away.
LWindowBackground* GetViewWindowBackground(QWidget* view) {
  return reinterpret_cast<LWindowBackground*>(
      static_cast<uintptr_t>(LAssociatedData::getDataForObject(view, &kWindowBackgroundKey)));
}

// Detaching first takes the pointer out of the view's data; otherwise GetViewWindowBackground
// would go on answering a destroyed painter.
LWindowBackground::~LWindowBackground() { Attach(nullptr); }

void LWindowBackground::Attach(LWindow* owner) {
  // Clears the old view's entry only while it still names this painter. If another painter was
  // attached to that view since, its entry stays.
  if (pOwner && pOwner->hView && GetViewWindowBackground(pOwner->hView) == this) {
    LAssociatedData::setData(0, pOwner->hView, &kWindowBackgroundKey);
    pOwner->hView->update();
  }
  pOwner = owner;
  if (!owner || !owner->hView) return;
  LAssociatedData::setData(reinterpret_cast<uintptr_t>(this), owner->hView, &kWindowBackgroundKey);
  bRebuild = true;
  owner->hView->update();
}

void LWindowBackground::Prepare() {
  if (!pOwner || !pOwner->hView) return;
  QWidget* view = pOwner->hView;
  double s = std::max(1.0, view->devicePixelRatioF());
  // Adding 0.5 rounds to the nearest pixel: 101 points at scale 1.5 are 151.5, which becomes 152.
  auto w = static_cast<int>(view->width() * s + 0.5);
  auto h = static_cast<int>(view->height() * s + 0.5);
  if (!bRebuild && w == width && h == height) return;
  width = w;
  height = h;
  Rebuild(w, h);
}

void LWindowBackground::Rebuild(int w, int h) {
  // Solid and brush kinds are filled directly by Paint and need no bitmap.
  if (w < 1 || h < 1 || nKind == kBackgroundSolid || nKind == kBackgroundBrush) return;
  // Declared outside the inner block so that it outlives the paint target, which is destroyed
  // before the bitmap is read.
  LGuiCocoaImage bitmap;
  {
    LBitmapPaintTarget target(&bitmap);
    target.CreateBitmap(w, h);
    LPaintContext* context = &target.paintContext;
    if (context->context) {
      if (nKind == kBackgroundImage && pSourceImage)
        pSourceImage->DrawRect(context->context, 1.0, 0, 0, w, h, 0, 0, 0, 0);
      else if (nKind == kBackgroundHorizontalGradient || nKind == kBackgroundVerticalGradient)
        context->FillGradientRect(Opaque(gradientFrom), Opaque(gradientTo), nKind == kBackgroundVerticalGradient, 0, 0,
                                  w, h);
    }
  }
  // SetCGImage copies the picture, so the local bitmap may go; a null one leaves the cached image
  // as it was.
  cachedImage.SetCGImage(bitmap.GetNativeImage(), nullptr);
}

void LWindowBackground::Paint(LPaintContext* context, const LRectF& rect) {
  auto x = static_cast<float>(rect.x), y = static_cast<float>(rect.y);
  auto w = static_cast<float>(rect.width), h = static_cast<float>(rect.height);
  switch (nKind) {
    case kBackgroundWindowColor: {
      if (!pOwner) return;
      // The colour is asked for at each paint, so a changed palette shows at the next one; an
      // owner without a view gives black.
      QColor native = pOwner->hView ? pOwner->hView->palette().color(QPalette::Window) : QColor(Qt::black);
      context->FillRect(LGuiSolidBrush(MakeColorAlpha(native.red(), native.green(), native.blue())), x, y, w, h);
      return;
    }
    case kBackgroundBrush:
      if (pBrush) context->FillRect(*pBrush, x, y, w, h);
      return;
    case kBackgroundSolid:
      context->FillRect(LGuiSolidBrush(Opaque(solidColor)), x, y, w, h);
      return;
    // Kinds drawn through the cached bitmap. Source and destination are the same rectangle, so a
    // repaint of 30 x 40 at (10, 20) takes exactly that part of the picture and joins what is
    // already on screen.
    default:
      Prepare();
      if (!cachedImage.IsEmpty())
        cachedImage.DrawPart(context->context, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                             static_cast<int>(h), static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                             static_cast<int>(h));
      return;
  }
}

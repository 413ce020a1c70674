// A window's background painter, kept on its content view: a solid colour, a
// brush, a stretched image, a horizontal or vertical two-colour gradient, or
// the native window's own background colour behind the window's controls.
// Images and gradients are painted once into a bitmap of the view's pixel
// size and drawn from it; the bitmap is made again when the view's size
// changes. An embedded window placed on a view with a painter is made
// transparent. Main thread only.
#pragma once
#include "toolkit/views/LPaintContext.h"

class LWindow;

constexpr int kBackgroundSolid = 1;
constexpr int kBackgroundBrush = 2;
constexpr int kBackgroundImage = 3;
constexpr int kBackgroundHorizontalGradient = 4;
constexpr int kBackgroundVerticalGradient = 5;
constexpr int kBackgroundWindowColor = 6;

class LWindowBackground : public LPaintTarget {
 public:
  LWindowBackground() = default;
  ~LWindowBackground() override;
  LWindowBackground(const LWindowBackground&) = delete;
  LWindowBackground& operator=(const LWindowBackground&) = delete;

  // Paints the view's bitmap again at the size (pixels) for the kinds that
  // keep one.
  virtual void Rebuild(int w, int h);
  // Paints the rectangle (pixels of the view) of the context.
  virtual void Paint(LPaintContext* context, const LRectF& rect);

  // Puts the painter behind the window's controls (null: takes it away).
  void Attach(LWindow* owner);
  // Makes the bitmap again when the view's pixel size changed or a rebuild
  // is due.
  void Prepare();

  LGuiCocoaImage cachedImage;                    // the view's bitmap (kinds 3 to 5)
  const LGuiCocoaImage* pSourceImage = nullptr;  // stretched over the view (kind 3); not owned
  const LGuiBrush* pBrush = nullptr;             // fills the view (kind 2); not owned
  LGuiColor solidColor;                          // kind 1
  int nKind = kBackgroundSolid;
  LGuiColor gradientFrom;  // kinds 4 and 5: left or top colour
  LGuiColor gradientTo;    // right or bottom colour
  LWindow* pOwner = nullptr;
  bool bRebuild = false;  // the bitmap is made again at the next Prepare
};

// The painter kept on a content view; null when none.
LWindowBackground* GetViewWindowBackground(LNativeView view);

// The drawing vocabulary of the toolkit and its drawing interface: colours,
// brushes (solid, linear and radial gradients of up to 20 stops, textures),
// the pen, text formats, the paint context over a native graphics context,
// the base of every drawing surface and the offscreen bitmap surface.
// Coordinates are pixels with y growing downwards.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/LNativeHandles.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LGuiImage.h"

// 16-bit components; the 8-bit value is the high byte (0xFF00 full).
struct LRGBColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};
struct LGuiColor {
  LRGBColor rgb;
};
struct LGuiColorAlpha {
  LRGBColor rgb;
  uint8_t alpha = 255;  // 255 opaque
};
// A colour from 8-bit components.
LGuiColorAlpha MakeColorAlpha(int red, int green, int blue, int alpha = 255);

template <class T>
struct LBoundingBox2T {
  T left = 0;
  T top = 0;
  T right = 0;
  T bottom = 0;
};

// An affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct LAffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

constexpr int kBrushSolid = 0;
constexpr int kBrushLinearGradient = 1;
constexpr int kBrushRadialGradient = 2;
constexpr int kBrushTexture = 3;
constexpr int kMaxGradientStops = 20;

class LGuiBrush {
 public:
  virtual ~LGuiBrush() = default;
  int32_t kind = kBrushSolid;  // kBrushSolid .. kBrushTexture; others fill nothing
  LGuiColorAlpha color;
};

class LGuiSolidBrush : public LGuiBrush {
 public:
  explicit LGuiSolidBrush(LGuiColorAlpha fill = {}) { color = fill; }
  // Sets the fill colour of the context to the brush colour.
  virtual void Apply(LNativeGraphicsContext context) const;
  virtual void Unapply(LNativeGraphicsContext context) const;
};

// The stops of a gradient brush.
struct LGradientStops {
  LGuiColorAlpha colors[kMaxGradientStops];
  float positions[kMaxGradientStops] = {};  // 0 to 1, ascending
  uint64_t count = 0;                       // 1 to 20
  // Appends a stop; false when 20 are there.
  bool Add(LGuiColorAlpha stopColor, float position);
};

class LGuiLinearGradientBrush : public LGuiBrush {
 public:
  LGuiLinearGradientBrush() { kind = kBrushLinearGradient; }
  float startX = 0, startY = 0, endX = 0, endY = 0;
  LGradientStops stops;
  LAffineTransform transform;  // applied while drawing
};

class LGuiRadialGradientBrush : public LGuiBrush {
 public:
  LGuiRadialGradientBrush() { kind = kBrushRadialGradient; }
  float centerX = 0, centerY = 0;
  float radius = 0;          // horizontal radius
  float verticalRadius = 0;  // stretches the circle into an ellipse
  LGradientStops stops;
};

class LGuiTextureBrush : public LGuiBrush {
 public:
  LGuiTextureBrush() { kind = kBrushTexture; }
  const LGuiCocoaImage* image = nullptr;  // repeated as the pattern; not owned
  LAffineTransform transform;             // the pattern matrix
};

// The colour function of a gradient: a table of exactly 20 stops, the ones
// past the brush's count repeating its last.
class LGradientStopTable {
 public:
  explicit LGradientStopTable(const LGradientStops& stops);
  // Colour at the parameter as red, green, blue, alpha from 0 to 1.
  void ColorAt(float t, float out[4]) const;

 private:
  struct Entry {
    float color[4];
    float position;
  };
  Entry entries[kMaxGradientStops];
};

struct LGuiSolidPen {
  bool dashed = false;  // 3 on, 2 off
  LGuiColor color;
  int32_t width = 1;
};

constexpr int kAlignLeft = 0;
constexpr int kAlignCenter = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignTop = 0;
constexpr int kAlignMiddle = 1;
constexpr int kAlignBottom = 2;
constexpr int kTrimNone = 0;
constexpr int kTrimCharacter = 1;
constexpr int kTrimWord = 2;
constexpr int kTrimEllipsis = 3;

struct LDrawTextFormat {
  int32_t horizontalAlignment = kAlignLeft;  // 0 left, 1 centre, 2 right, other natural
  int32_t verticalAlignment = kAlignTop;     // 0 top, 1 centre, 2 bottom
  int32_t lineMode = 0;                      // 0 one line per paragraph, else wrapped
  int32_t trimming = kTrimNone;              // 0 none, 1 character, 2 word, 3 ellipsis
  int32_t reserved = 0;
  bool reservedFlag = true;
  float reservedValue = 0;
};

struct LRectF {
  double x = 0, y = 0, width = 0, height = 0;
};

class LPaintContext {
 public:
  LPaintContext();
  virtual ~LPaintContext();
  LPaintContext(const LPaintContext&) = delete;
  LPaintContext& operator=(const LPaintContext&) = delete;

  // The size of the surface in pixels.
  virtual void GetPixelSize(int* width, int* height);

  // A one-pixel line between pixel centres unless the context is pixel aligned.
  void DrawLine(int x1, int y1, int x2, int y2);
  void FillRect(const LGuiBrush& brush, float x, float y, float width, float height);
  void FillEllipse(const LGuiBrush& brush, float x, float y, float width, float height);
  void FillGradientRect(LGuiColorAlpha from, LGuiColorAlpha to, bool vertical, int x, int y, int width, int height);
  void DrawImage(const LGuiCocoaImage& image, int x, int y);
  void DrawText(const char* text, int horizontalAlignment, int verticalAlignment, int lineMode, int trimming, float x,
                float y, float width, float height, bool transparent);
  void DrawTextInRect(const char* text, int x, int y, int width, int height, int horizontalAlignment,
                      int verticalAlignment, int lineMode, int trimming);
  void MeasureText(float* width, float* height, const char* text, const LBoundingBox2T<float>& box,
                   const LDrawTextFormat& format);

  // The font becomes the current one; the replaced one is kept as previous.
  void SetFont(const LGuiFont& newFont);
  // Stroke settings from the pen; ResetPen returns to black, width 1, no dash.
  void ApplyPen(const LGuiSolidPen& pen);
  void ResetPen();

  // The current transform of the graphics context.
  LAffineTransform GetTransform() const;
  void SetTransform(const LAffineTransform& transform);
  void Translate(double x, double y);
  void Scale(double x, double y);
  // Clipping to a rectangle, inside a saved graphics state.
  void SaveState();
  void RestoreState();
  void ClipToRect(float x, float y, float width, float height);

  LNativeGraphicsContext context = nullptr;  // where drawing goes; not owned
  LNativeView view = nullptr;                // the view being painted, null offscreen
  LRectF rect;                               // the area to paint
  LGuiFont font;                             // current text font
  LGuiColorAlpha textColor;
  LGuiColorAlpha textOutlineColor;
  LGuiColorAlpha thirdColor;  // kept for painters; nothing reads it
  float textOutlineWidth = 1.5f;
  bool textOutline = false;        // text is stroked in the outline colour as well as filled
  bool pixelAligned = false;       // lines are not moved onto pixel centres
  LGuiFont previousFont;           // the font the last SetFont replaced
  LAffineTransform baseTransform;  // the transform when painting began

 private:
  void FillGradient(const LGuiBrush& brush, bool ellipse, float x, float y, float width, float height);
};

// How FitToRect and ScaleToSize map a drawing: modes 0 and 2 turn y upwards,
// modes 2 and 3 scale uniformly.
class LPaintTarget {
 public:
  virtual ~LPaintTarget() = default;
  virtual int GetOriginX() { return originX; }
  virtual int GetOriginY() { return originY; }
  // A drawing of width x height maps onto one unit of the previous system.
  virtual void FitToRect(LPaintContext* context, float* unitX, float* unitY, int mode, float width, float height);
  // A drawing of width x height fills the surface.
  virtual void ScaleToSize(LPaintContext* context, float width, float height, float* unitX, float* unitY, int mode);
  virtual void GetScale(LPaintContext* context, float* scaleX, float* scaleY);

  int32_t width = 0;
  int32_t height = 0;
  int32_t originX = 0;  // pixel x of the visible area within the painted surface
  int32_t originY = 0;
};

// Offscreen drawing into a bitmap delivered to the destination image when
// the target is destroyed.
class LBitmapPaintTarget : public LPaintTarget {
 public:
  explicit LBitmapPaintTarget(LGuiCocoaImage* destination);
  ~LBitmapPaintTarget() override;
  LBitmapPaintTarget(const LBitmapPaintTarget&) = delete;
  LBitmapPaintTarget& operator=(const LBitmapPaintTarget&) = delete;

  // Allocates the bitmap (transparent) and sets up the context; the context
  // stays null when the pixels cannot be had.
  void CreateBitmap(int bitmapWidth, int bitmapHeight);

  LPaintContext paintContext;
  LGuiCocoaImage* destination;  // receives the picture; not owned

 private:
  std::unique_ptr<QImage, LNativeImageDeleter> pixels;
  struct PainterDeleter {
    void operator()(LNativeGraphicsContext painter) const;
  };
  std::unique_ptr<QPainter, PainterDeleter> painter;
};

// The paint context over QPainter: lines, fills with solid colours,
// gradients and textures, images, text through the text engine, the scaling
// operations of the drawing surfaces and the offscreen bitmap surface.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LCocoaTextManagerImpl.h"
#include "toolkit/views/LPaintContext.h"

namespace {

// Drawing goes through a QPainter held in the context, and the drawing methods return without
// effect when there is none. Solid rectangles and ellipses go straight to the painter; gradients
// pass from FillGradient or FillGradientRect through a stop table into ShadeArea, which computes
// an image of device pixels and draws it through a clip. Text goes to an engine chosen by the
// calling thread. The scaling operations change the painter's world transform, so their effect
// lasts until the state is restored. The bitmap target owns its pixels and painter, lends the
// painter to its context and passes the pixels to its destination when destroyed.
constexpr float kEpsilon = 1.1920929e-7f;

// QTransform takes its six values in this same order, so x' = a*x + c*y + tx and y' = b*x + d*y +
// ty. FromQTransform reads them back in that order and drops any projective part.
QTransform ToQTransform(const LAffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

LAffineTransform FromQTransform(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }

// The engine for a call: the shared one on the main thread, else one of the call's own.
template <class F>
auto WithTextEngine(LPaintContext* context, F&& use) {
  // Without an application object there is no main thread to compare with, and the shared engine
  // is used.
  bool mainThread = !qApp || QThread::currentThread() == qApp->thread();
  if (mainThread) return use(*LCocoaTextManagerImpl::sharedTextManager());
  // This engine dies with the call, so what use returns must not refer into it.
  LCocoaTextManagerImpl engine(context);
  return use(engine);
}

// Fills the clipped area of the painter pixel by pixel with the colour of the
// gradient at each device pixel centre; parameter maps a point in the
// gradient's own space to t.
// What the shading's parameter depends on: anything, or (in the shading's
// own space) only x or only y, which an unrotated transform keeps to one
// device axis, so that one row or one column of colours serves for all.
enum class LShadeVaries { kAnywhere, kAlongX, kAlongY };

// Works in three steps: find the device pixels that can show, colour each through the inverse
// transform, then draw the finished image clipped to the area. The painter's state is the same
// afterwards as before.
template <class Parameter>
void ShadeArea(QPainter* painter, const QPainterPath& area, const QTransform& toShading,
               const LGradientStopTable& table, Parameter parameter, LShadeVaries varies = LShadeVaries::kAnywhere) {
  // The device pixels of the painted surface itself: a child view's painter
  // also holds the view's offset in its window, which is left out here (it
  // is applied again when the shading is drawn).
  qreal surfaceRatio = painter->device() ? painter->device()->devicePixelRatio() : 1;
  // The ratio is applied last, after the painter's own transform. With a ratio of 2 and a painter
  // scaled by 1/2, coordinate 10 becomes 5 points and then device pixel 10.
  QTransform device = painter->combinedTransform() * QTransform::fromScale(surfaceRatio, surfaceRatio);
  // Rounds outwards, so that partly covered edge pixels get a colour too: an extent from 0.4 to
  // 2.6 becomes 0 to 3.
  QRect bounds = device.map(area).boundingRect().toAlignedRect();
  if (painter->device())
    bounds &= QRect(0, 0, painter->device()->width() * painter->device()->devicePixelRatio(),
                    painter->device()->height() * painter->device()->devicePixelRatio());
  // Pixels outside the painter's clip (a view's area being painted) are
  // never shown.
  if (painter->hasClipping()) bounds &= device.mapRect(painter->clipBoundingRect()).toAlignedRect();
  if (bounds.isEmpty()) return;
  bool invertible = false;
  // The product maps shading space to user space and then to the device; its inverse takes a pixel
  // back to the point the parameter is asked for.
  QTransform fromDevice = (toShading * device).inverted(&invertible);
  // A transform that flattens the area, such as a scale of 0, has no inverse, and nothing is
  // drawn.
  if (!invertible) return;
  // Under rotation or shear the parameter changes along both device axes, so sharing one row or
  // column of colours would give a wrong picture.
  if (fromDevice.type() > QTransform::TxScale) varies = LShadeVaries::kAnywhere;
  auto colorAt = [&](int column, int row) {
    QPointF point = fromDevice.map(QPointF(bounds.x() + column + 0.5, bounds.y() + row + 0.5));
    float color[4];
    table.ColorAt(parameter(point), color);
    // The image format is premultiplied, so each colour channel is multiplied by alpha: a full
    // channel at alpha 128/255 is stored as 128, not 255.
    auto channel = [&](float value) { return static_cast<int>(std::lround(value * color[3] * 255)); };
    return qRgba(channel(color[0]), channel(color[1]), channel(color[2]),
                 static_cast<int>(std::lround(color[3] * 255)));
  };
  QImage shade(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  for (int row = 0; row < bounds.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(shade.scanLine(row));
    if (varies == LShadeVaries::kAlongY) {
      std::fill(line, line + bounds.width(), colorAt(0, row));
    } else if (varies == LShadeVaries::kAlongX && row > 0) {
      // Row 0 was computed pixel by pixel in the first pass, and later rows copy it.
      std::copy_n(reinterpret_cast<const QRgb*>(shade.constScanLine(0)), bounds.width(), line);
    } else {
      for (int column = 0; column < bounds.width(); ++column) line[column] = colorAt(column, row);
    }
  }
  painter->save();
  // The clip path is read in the current coordinates, so it must be set before the world transform
  // is reset.
  painter->setClipPath(area, Qt::IntersectClip);
  painter->setWorldTransform(QTransform());
  // The device transform may hold the device pixel ratio of a view.
  qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1;
  // With the world transform cleared, one unit is one point. At a ratio of 2, bounds starting at
  // pixel 100 would land on pixel 200 without this scale.
  painter->scale(1 / ratio, 1 / ratio);
  painter->drawImage(bounds.topLeft(), shade);
  painter->restore();
}

}  // namespace

// Each colour channel keeps its low 8 bits and moves to the high byte of 16, so 255 becomes 0xFF00
// and 256 wraps to 0. Alpha stays an 8-bit value. Code reading the channels shifts them right by
// 8.
LGuiColorAlpha MakeColorAlpha(int red, int green, int blue, int alpha) {
  auto wide = [](int value) { return static_cast<uint16_t>((value & 0xFF) << 8); };
  return {{wide(red), wide(green), wide(blue)}, static_cast<uint8_t>(alpha)};
}

void LGuiSolidBrush::Apply(QPainter* context) const {
  if (context) context->setBrush(ToQColor(color));
}

// Nothing is undone here: the brush set by Apply stays on the painter until the caller restores
// its state, as FillEllipse does.
void LGuiSolidBrush::Unapply(QPainter*) const {}

// Stops are kept in the order they are added and are not sorted. ColorAt walks them in that order,
// so positions should rise. A full list is left unchanged and false is returned.
bool LGradientStops::Add(LGuiColorAlpha stopColor, float position) {
  if (count >= kMaxGradientStops) return false;
  colors[count] = stopColor;
  positions[count] = position;
  ++count;
  return true;
}

// Fills the whole table so that ColorAt needs no count. With two stops at 0 and 1, entry 0 holds
// the first and all later entries repeat the second. Without stops, every entry is transparent
// black at 0.
LGradientStopTable::LGradientStopTable(const LGradientStops& stops) {
  uint64_t count = std::min<uint64_t>(stops.count, kMaxGradientStops);
  for (int i = 0; i < kMaxGradientStops; ++i) {
    if (count == 0) {
      entries[i] = {{0, 0, 0, 0}, 0};
      continue;
    }
    const auto source = std::min<uint64_t>(static_cast<uint64_t>(i), count - 1);
    const LGuiColorAlpha& c = stops.colors[source];
    entries[i] = {
        {(c.rgb.red >> 8) / 255.0f, (c.rgb.green >> 8) / 255.0f, (c.rgb.blue >> 8) / 255.0f, c.alpha / 255.0f},
        stops.positions[source]};
  }
}

// Finds the two neighbouring entries around t and blends them linearly; t outside the stops takes
// the nearest end colour. From black at 0 to white at 1, t = 0.25 gives 0.25 in each colour
// channel. Colours here are not premultiplied; ShadeArea does that afterwards.
void LGradientStopTable::ColorAt(float t, float out[4]) const {
  // NaN fails every comparison, so it is turned into the first position and yields the first
  // colour.
  if (std::isnan(t)) t = entries[0].position;
  if (t <= entries[0].position) {
    std::copy(entries[0].color, entries[0].color + 4, out);
    return;
  }
  int hi = 1;
  while (hi < kMaxGradientStops - 1 && entries[hi].position < t) ++hi;
  const Entry& high = entries[hi];
  const Entry& low = entries[hi - 1];
  // Catches an exact hit on a stop as well as a t beyond the last one.
  if (t >= high.position) {
    std::copy(high.color, high.color + 4, out);
    return;
  }
  float span = high.position - low.position;
  // Two stops at nearly the same position make a hard edge; taking the lower colour avoids
  // dividing by a tiny span.
  float f = std::fabs(span) < kEpsilon ? 0 : (t - low.position) / span;
  for (int i = 0; i < 4; ++i) out[i] = low.color[i] + f * (high.color[i] - low.color[i]);
}

LPaintContext::LPaintContext() {
  float ratio = GetFontHeightScale();
  float size = qApp ? static_cast<float>(QApplication::font().pointSizeF()) : 13;
  // The size is rounded to a whole number of steps of 1/ratio: 13 at a ratio of 1.5 is 19.5,
  // rounds to 20 and becomes about 13.33.
  font.CreateNSFont(nullptr, false, false, 0, std::round(size * ratio) / ratio);
  previousFont.Assign(font);
}

LPaintContext::~LPaintContext() = default;

void LPaintContext::GetPixelSize(int* width, int* height) {
  if (view) {
    double scale = GetViewBackingScale(view);
    int w = 0, h = 0;
    GetViewSize(view, &w, &h);
    *width = scale > 1 ? static_cast<int>(w * scale) : w;
    *height = scale > 1 ? static_cast<int>(h * scale) : h;
    return;
  }
  *width = static_cast<int>(rect.width);
  *height = static_cast<int>(rect.height);
}

void LPaintContext::DrawLine(int x1, int y1, int x2, int y2) {
  if (!context) return;
  // Strokes are antialiased, so that a line between pixel centres covers
  // whole pixels and one on pixel edges shares two.
  double shift = pixelAligned ? 0 : 0.5;
  // Confines the antialiasing hint to this line. The stroke uses whatever pen the painter holds,
  // normally one set by ApplyPen.
  context->save();
  context->setRenderHint(QPainter::Antialiasing);
  QPainterPath path(QPointF(x1 + shift, y1 + shift));
  path.lineTo(x2 + shift, y2 + shift);
  context->strokePath(path, context->pen());
  context->restore();
}

// A solid fill leaves the painter's own brush and pen untouched. A brush of unknown kind draws
// nothing.
void LPaintContext::FillRect(const LGuiBrush& brush, float x, float y, float width, float height) {
  if (!context) return;
  QRectF area(x, y, width, height);
  switch (brush.kind) {
    case kBrushSolid:
      context->fillRect(area, ToQColor(brush.color));
      break;
    case kBrushLinearGradient:
    case kBrushRadialGradient:
    case kBrushTexture:
      FillGradient(brush, false, x, y, width, height);
      break;
    default:
      break;
  }
}

void LPaintContext::FillEllipse(const LGuiBrush& brush, float x, float y, float width, float height) {
  if (!context) return;
  if (brush.kind == kBrushSolid) {
    const auto& solid = static_cast<const LGuiSolidBrush&>(brush);
    context->save();
    context->setRenderHint(QPainter::Antialiasing);
    // drawEllipse would otherwise also outline the shape with the current pen.
    context->setPen(Qt::NoPen);
    solid.Apply(context);
    context->drawEllipse(QRectF(x, y, width, height));
    solid.Unapply(context);
    context->restore();
    return;
  }
  // The range test relies on the gradient and texture kinds being consecutive in the enumeration.
  if (brush.kind >= kBrushLinearGradient && brush.kind <= kBrushTexture) FillGradient(brush, true, x, y, width, height);
}

// Expects one of the three non-solid kinds and a painter: whatever is neither texture nor linear
// is cast to a radial brush, so callers must filter the kind first.
void LPaintContext::FillGradient(const LGuiBrush& brush, bool ellipse, float x, float y, float width, float height) {
  QPainterPath area;
  if (ellipse)
    area.addEllipse(QRectF(x, y, width, height));
  else
    area.addRect(QRectF(x, y, width, height));
  if (brush.kind == kBrushTexture) {
    const auto& texture = static_cast<const LGuiTextureBrush&>(brush);
    if (!texture.image || texture.image->IsEmpty()) return;
    const QImage& picture = *texture.image->GetNativeImage();
    // Cuts the tile to the image's stated size in picture pixels, so the pattern repeats at that
    // size. A width of 16 at a ratio of 2 copies 32 pixels.
    QImage cell = picture.copy(0, 0, texture.image->GetWidth() * picture.devicePixelRatio(),
                               texture.image->GetHeight() * picture.devicePixelRatio());
    QBrush pattern(cell);
    pattern.setTransform(ToQTransform(texture.transform));
    context->save();
    // Textures ignore the opacity set on the painter, such as the 0.5 of a dimmed control; the
    // restore brings it back.
    context->setOpacity(1);
    context->fillPath(area, pattern);
    context->restore();
    return;
  }
  if (brush.kind == kBrushLinearGradient) {
    const auto& linear = static_cast<const LGuiLinearGradientBrush&>(brush);
    LGradientStopTable table(linear.stops);
    double dx = linear.endX - linear.startX, dy = linear.endY - linear.startY;
    double length2 = dx * dx + dy * dy;
    ShadeArea(context, area, ToQTransform(linear.transform), table, [&](QPointF p) {
      if (length2 <= 0) return 0.0f;
      // Projects the point onto the line from start to end. From (0,0) to (100,0), the point
      // (25,40) gives 2500/10000 = 0.25. Points before the start or past the end are clamped to 0
      // or 1.
      double t = ((p.x() - linear.startX) * dx + (p.y() - linear.startY) * dy) / length2;
      return static_cast<float>(std::clamp(t, 0.0, 1.0));
    });
    return;
  }
  const auto& radial = static_cast<const LGuiRadialGradientBrush&>(brush);
  LGradientStopTable table(radial.stops);
  // Parameter 0 on the outer circle, 1 at the centre; the vertical radius
  // stretches the circle into an ellipse (the shading is drawn in a space
  // scaled by (1, s)).
  float r = radial.radius;
  if (std::fabs(r) < kEpsilon) return;
  float s = radial.verticalRadius / r;
  if (std::fabs(s) < kEpsilon) return;
  // The centre is given in user space, so its y is divided by s to enter the scaled space. With
  // radii 50 and 25, s is 0.5 and a centre y of 40 becomes 80. The user point 25 below the centre
  // is then 50 away, on the outer circle, with parameter 0.
  double cx = radial.centerX, cy = radial.centerY / s;
  ShadeArea(context, area, QTransform::fromScale(1, s), table, [&](QPointF p) {
    double distance = std::hypot(p.x() - cx, p.y() - cy);
    return static_cast<float>(std::clamp(1 - distance / std::fabs(r), 0.0, 1.0));
  });
}

void LPaintContext::FillGradientRect(LGuiColorAlpha from, LGuiColorAlpha to, bool vertical, int x, int y, int width,
                                     int height) {
  // Also keeps the divisions by width and height below from meeting 0.
  if (!context || width <= 0 || height <= 0) return;
  LGradientStops stops;
  stops.Add(from, 0);
  stops.Add(to, 1);
  LGradientStopTable table(stops);
  QPainterPath area;
  area.addRect(QRectF(x, y, width, height));
  ShadeArea(
      context, area, QTransform(), table,
      [&](QPointF p) {
        // Taken at pixel centres: a vertical gradient 4 pixels high at scale 1 uses 0.125, 0.375,
        // 0.625 and 0.875, so neither end colour appears pure.
        double t = vertical ? (p.y() - y) / height : (p.x() - x) / width;
        return static_cast<float>(std::clamp(t, 0.0, 1.0));
      },
      vertical ? LShadeVaries::kAlongY : LShadeVaries::kAlongX);
}

void LPaintContext::DrawImage(const LGuiCocoaImage& image, int x, int y) {
  if (!context) return;
  double scale = view ? GetViewBackingScale(view) : 1;
  // A view's context counts in device pixels, so an image with several representations is drawn
  // enlarged by the whole part of the scale: 20 by 20 becomes 40 by 40 at scale 2.
  if (view && image.GetRepresentationCount() >= 2 && scale > 1) {
    int s = static_cast<int>(scale);
    image.DrawScaled(context, x, y, image.GetWidth() * s, image.GetHeight() * s);
    return;
  }
  image.Draw(context, x, y);
}

void LPaintContext::DrawText(const char* text, int horizontalAlignment, int verticalAlignment, int lineMode,
                             int trimming, float x, float y, float width, float height, bool transparent) {
  if (!text || !*text || width <= 0 || height <= 0) return;
  LDrawTextFormat format;
  format.horizontalAlignment = horizontalAlignment;
  format.verticalAlignment = verticalAlignment;
  format.lineMode = lineMode;
  format.trimming = trimming;
  // The box holds edges, not a size: x 10 with width 30 ends at 40.
  LBoundingBox2T<float> box{x, y, x + width, y + height};
  QString string = QString::fromUtf8(text);
  WithTextEngine(this, [&](LCocoaTextManagerImpl& engine) {
    engine.drawText(string, this, format, box, transparent);
    return 0;
  });
}

// The rectangle comes first here but last in DrawText, so the arguments change order on the way.
void LPaintContext::DrawTextInRect(const char* text, int x, int y, int width, int height, int horizontalAlignment,
                                   int verticalAlignment, int lineMode, int trimming) {
  DrawText(text, horizontalAlignment, verticalAlignment, lineMode, trimming, static_cast<float>(x),
           static_cast<float>(y), static_cast<float>(width), static_cast<float>(height), false);
}

// Both outputs must be valid pointers. They are zeroed first, so null or empty text measures 0 by
// 0.
void LPaintContext::MeasureText(float* width, float* height, const char* text, const LBoundingBox2T<float>& box,
                                const LDrawTextFormat& format) {
  *width = 0;
  *height = 0;
  if (!text || !*text) return;
  QString string = QString::fromUtf8(text);
  QSizeF size = WithTextEngine(
      this, [&](LCocoaTextManagerImpl& engine) { return engine.measureText(string, this, format, box); });
  *width = static_cast<float>(size.width());
  *height = static_cast<float>(size.height());
}

// Remembers only one font back, and the current one must be saved before it is overwritten.
void LPaintContext::SetFont(const LGuiFont& newFont) {
  previousFont.Assign(font);
  font.Assign(newFont);
}

void LPaintContext::ApplyPen(const LGuiSolidPen& pen) {
  if (!context) return;
  QPen stroke(QColor(pen.color.rgb.red >> 8, pen.color.rgb.green >> 8, pen.color.rgb.blue >> 8));
  stroke.setWidthF(pen.width);
  stroke.setCapStyle(Qt::FlatCap);
  // Qt counts dashes in pen widths, so dividing by the width keeps them 3 units on and 2 off. At
  // width 2 the pattern is 1.5 and 1, which draws 3 and 2. The lower limit of 1 avoids dividing by
  // 0.
  if (pen.dashed) stroke.setDashPattern({3.0 / std::max(pen.width, 1), 2.0 / std::max(pen.width, 1)});
  context->setPen(stroke);
}

void LPaintContext::ResetPen() {
  LGuiSolidPen black;
  ApplyPen(black);
}

LAffineTransform LPaintContext::GetTransform() const {
  return context ? FromQTransform(context->worldTransform()) : LAffineTransform{};
}

// Replaces the world transform, whereas Translate and Scale act within the current one, in its
// local coordinates.
void LPaintContext::SetTransform(const LAffineTransform& transform) {
  if (context) context->setWorldTransform(ToQTransform(transform));
}

void LPaintContext::Translate(double x, double y) {
  if (context) context->translate(x, y);
}

void LPaintContext::Scale(double x, double y) {
  if (context) context->scale(x, y);
}

// Saves the painter's state, including transform, clip, pen, brush and opacity, and needs a
// matching RestoreState. The context's font and previousFont are not part of it.
void LPaintContext::SaveState() {
  if (context) context->save();
}

void LPaintContext::RestoreState() {
  if (context) context->restore();
}

// The clip can only shrink; a wider one comes back through RestoreState.
void LPaintContext::ClipToRect(float x, float y, float width, float height) {
  if (context) context->setClipRect(QRectF(x, y, width, height), Qt::IntersectClip);
}

namespace {

// The unit outputs and, for modes 0 and 2, the turn of the y axis upwards
// about the unit below the current origin.
void PrepareScaling(LPaintContext* context, float* unitX, float* unitY, int mode) {
  // Read before the flip, so the outputs are where the point (1,1) lands under the transform on
  // entry.
  LAffineTransform t = context->GetTransform();
  if (unitX) *unitX = static_cast<float>(t.a + t.c + t.tx);
  if (unitY) *unitY = static_cast<float>(t.b + t.d + t.ty);
  if (mode == 0 || mode == 2) {
    // Together these map y to 1 - y: 0 goes to 1 and 1 goes to 0.
    context->Translate(0, 1);
    context->Scale(1, -1);
  }
}

}  // namespace

// Scales so that w by h covers the unit square. Modes 2 and 3 use one factor from the shorter
// side: 200 by 100 is scaled by 0.01 both ways and spans 2 by 1. A zero size leaves transform and
// outputs untouched.
void LPaintTarget::FitToRect(LPaintContext* context, float* unitX, float* unitY, int mode, float w, float h) {
  if (!context || w == 0 || h == 0) return;
  PrepareScaling(context, unitX, unitY, mode);
  if (mode == 2 || mode == 3) {
    float unit = 1 / std::min(w, h);
    context->Scale(unit, unit);
  } else {
    context->Scale(1 / w, 1 / h);
  }
}

// Scales w by h up to the target's own width and height. Modes 2 and 3 keep proportions: for 100
// by 50 on a 300 by 200 target the factor is 200/100 = 2, while the other modes use 3 and 4.
void LPaintTarget::ScaleToSize(LPaintContext* context, float w, float h, float* unitX, float* unitY, int mode) {
  if (!context || w == 0 || h == 0) return;
  PrepareScaling(context, unitX, unitY, mode);
  if (mode == 2 || mode == 3) {
    float unit = static_cast<float>(std::min(width, height)) / std::max(w, h);
    context->Scale(unit, unit);
  } else {
    context->Scale(width / w, height / h);
  }
}

// Gives the user units per output unit, the inverse of the scale: an unrotated scale of 4 yields
// 0.25.
void LPaintTarget::GetScale(LPaintContext* context, float* scaleX, float* scaleY) {
  LAffineTransform t = context ? context->GetTransform() : LAffineTransform{};
  *scaleX = static_cast<float>(1 / (t.a + t.c));
  *scaleY = static_cast<float>(1 / (t.b + t.d));
}

void LBitmapPaintTarget::PainterDeleter::operator()(QPainter* painter) const {
  painter->end();
  delete painter;
}

LBitmapPaintTarget::LBitmapPaintTarget(LGuiCocoaImage* image) : destination(image) {}

// The painter must end before the pixels are handed over, and the context's pointer is cleared
// first so that it never refers to a deleted painter.
LBitmapPaintTarget::~LBitmapPaintTarget() {
  paintContext.context = nullptr;
  painter.reset();
  if (destination && pixels) destination->SetCGImage(pixels.get(), nullptr);
}

// Drops any earlier surface, painter before pixels because the painter draws on them, and its
// content does not reach the destination. If no bitmap can be made, the context stays without a
// painter and drawing does nothing.
void LBitmapPaintTarget::CreateBitmap(int bitmapWidth, int bitmapHeight) {
  paintContext.context = nullptr;
  painter.reset();
  pixels.reset();
  if (bitmapWidth < 1 || bitmapHeight < 1) return;
  auto image = std::make_unique<QImage>(bitmapWidth, bitmapHeight, QImage::Format_ARGB32_Premultiplied);
  if (image->isNull()) return;
  // A new QImage holds uninitialised memory, so it has to be cleared before anything is blended
  // onto it.
  image->fill(Qt::transparent);
  pixels.reset(image.release());
  painter.reset(new QPainter(pixels.get()));
  painter->setRenderHint(QPainter::Antialiasing, false);
  width = bitmapWidth;
  height = bitmapHeight;
  paintContext.context = painter.get();
  paintContext.rect = {0, 0, static_cast<double>(bitmapWidth), static_cast<double>(bitmapHeight)};
  paintContext.baseTransform = paintContext.GetTransform();
}

// Drawing: gradients, lines, clipping, images by id and text laid out by the
// paint context, checked pixel by pixel in bitmap targets, and a paint
// control painted in a window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/views/LCocoaTextManagerImpl.h"
#include "toolkit/cocoa/LCocoaMouseCaptureImpl.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LPaintControl.h"

namespace {

const LGuiColorAlpha kRed = MakeColorAlpha(255, 0, 0);
const LGuiColorAlpha kGreen = MakeColorAlpha(0, 255, 0);
const LGuiColorAlpha kBlue = MakeColorAlpha(0, 0, 255);
const LGuiColorAlpha kWhite = MakeColorAlpha(255, 255, 255);
const LGuiColorAlpha kBlack = MakeColorAlpha(0, 0, 0);

// Paints into a bitmap of the size and hands back the picture.
template <class F>
QImage Paint(int width, int height, F&& draw) {
  LGuiCocoaImage result;
  {
    // The inner block destroys the target before result is read, so nothing is still painting into
    // the picture when it is handed back.
    LBitmapPaintTarget target(&result);
    target.CreateBitmap(width, height);
    draw(target.paintContext, target);
  }
  // Without a picture the caller gets a null QImage. Otherwise the copy shares its pixels by
  // reference count and stays valid after result is gone.
  return result.IsEmpty() ? QImage() : *result.GetNativeImage();
}

QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y); }

// Colour components within a tolerance of the expected 8-bit values.
void ExpectColor(QRgb pixel, int red, int green, int blue, int alpha = 255, int tolerance = 3) {
  EXPECT_NEAR(qRed(pixel), red, tolerance);
  EXPECT_NEAR(qGreen(pixel), green, tolerance);
  EXPECT_NEAR(qBlue(pixel), blue, tolerance);
  EXPECT_NEAR(qAlpha(pixel), alpha, tolerance);
}

}  // namespace

TEST(Drawing, GradientStopTableFollowsItsRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<LGuiColorAlpha, float>> stops;
    float t;
    // Expected components run from 0 to 1, not to 255. Alpha has no column because the stops are
    // opaque, so it is checked against 1 for each case.
    float red, green, blue;
  };
  // Between two stops the colour is mixed by the share of the distance covered. For the last case,
  // 0.75 lies (0.75 - 0.5) / (1 - 0.5) = 0.5 of the way from green to blue, which gives 0, 0.5,
  // 0.5.
  const Case cases[] = {
      {"one stop paints its colour everywhere", {{kRed, 0.5f}}, 0.9f, 1, 0, 0},
      {"before the first stop", {{kRed, 0.2f}, {kBlue, 0.8f}}, 0.1f, 1, 0, 0},
      {"beyond the last stop", {{kRed, 0.2f}, {kBlue, 0.8f}}, 0.95f, 0, 0, 1},
      {"halfway between two stops", {{kRed, 0.0f}, {kBlue, 1.0f}}, 0.5f, 0.5f, 0, 0.5f},
      {"two stops at one place: the later colour from there on",
       {{kRed, 0}, {kGreen, 0.5f}, {kBlue, 0.5f}},
       0.51f,
       0,
       0,
       1},
      {"not a number is the first position", {{kRed, 0}, {kBlue, 1}}, std::nanf(""), 1, 0, 0},
      {"a middle stop", {{kRed, 0}, {kGreen, 0.5f}, {kBlue, 1}}, 0.75f, 0, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LGradientStops stops;
    for (const auto& [color, position] : c.stops) stops.Add(color, position);
    float out[4];
    LGradientStopTable(stops).ColorAt(c.t, out);
    EXPECT_NEAR(out[0], c.red, 1e-3);
    EXPECT_NEAR(out[1], c.green, 1e-3);
    EXPECT_NEAR(out[2], c.blue, 1e-3);
    EXPECT_NEAR(out[3], 1, 1e-3);
  }
  LGradientStops full;
  // Positions rise with i, and i / 19 reaches 1 at i = 19. Once the table is full, Add refuses a
  // further stop by returning false.
  for (int i = 0; i < kMaxGradientStops; ++i) EXPECT_TRUE(full.Add(kRed, i / 19.0f));
  EXPECT_FALSE(full.Add(kBlue, 1));
}

TEST(Drawing, LinearGradientPutsItsStopsInPlace) {
  LGuiLinearGradientBrush brush;
  brush.startX = 0;
  brush.endX = 100;
  brush.stops.Add(kRed, 0);
  brush.stops.Add(kGreen, 0.5f);
  brush.stops.Add(kBlue, 1);
  QImage image = Paint(100, 10, [&](LPaintContext& c, LPaintTarget&) { c.FillRect(brush, 0, 0, 100, 10); });
  // Colours are taken at pixel centres, so the first pixel lies at 0.5 / 100 = 0.005. That is 0.01
  // of the way from red to green: red 255 * 0.99 = 252 and green 2.
  ExpectColor(Pixel(image, 0, 5), 252, 2, 0, 255, 4);
  ExpectColor(Pixel(image, 50, 5), 3, 252, 0, 255, 4);  // the middle stop at 0.5
  // The centre 25.5 is 0.51 of the way to the middle stop, so red is about 125 and green about
  // 130, both within the tolerance of 4.
  ExpectColor(Pixel(image, 25, 5), 128, 127, 0, 255, 4);
  ExpectColor(Pixel(image, 99, 5), 0, 3, 252, 255, 4);
}

TEST(Drawing, RadialGradientRunsFromTheOuterCircleToTheCentre) {
  LGuiRadialGradientBrush brush;
  brush.centerX = 50;
  brush.centerY = 50;
  brush.radius = 40;
  // Distances are measured against each radius separately, so the same colour is reached 20 pixels
  // to the side and 10 pixels up or down.
  brush.verticalRadius = 20;  // an ellipse twice as wide as high
  // The parameter counts inwards: stop 0 belongs to the outer ellipse and stop 1 to the centre, so
  // white is outside and black inside.
  brush.stops.Add(kWhite, 0);
  brush.stops.Add(kBlack, 1);
  QImage image = Paint(100, 100, [&](LPaintContext& c, LPaintTarget&) { c.FillRect(brush, 0, 0, 100, 100); });
  ExpectColor(Pixel(image, 50, 50), 3, 3, 3, 255, 6);        // parameter 1 at the centre
  ExpectColor(Pixel(image, 95, 50), 255, 255, 255);          // beyond the outer circle: parameter 0
  ExpectColor(Pixel(image, 50, 75), 255, 255, 255);          // beyond the vertical radius
  // The pixel centre is 20.5 / 40 = 0.51 of the way out, so the grey is about 131; the wider
  // tolerance of 6 allows for this half pixel.
  ExpectColor(Pixel(image, 70, 50), 128, 128, 128, 255, 6);  // halfway out horizontally
  ExpectColor(Pixel(image, 50, 60), 128, 128, 128, 255, 6);  // halfway out vertically
}

TEST(Drawing, LinesCoverPixelCentresUnlessPixelAligned) {
  for (bool aligned : {false, true}) {
    SCOPED_TRACE(aligned ? "pixel aligned" : "on pixel centres");
    QImage image = Paint(40, 20, [&](LPaintContext& c, LPaintTarget&) {
      // The flag has to be set before the line is drawn, since it decides where the stroke falls.
      c.pixelAligned = aligned;
      c.DrawLine(5, 10, 35, 10);
    });
    if (!aligned) {
      // The line at y = 10 is laid through the middle of row 10, so that row is fully covered and
      // its neighbours stay empty.
      EXPECT_EQ(qAlpha(Pixel(image, 20, 10)), 255);
      EXPECT_EQ(qAlpha(Pixel(image, 20, 9)), 0);
      EXPECT_EQ(qAlpha(Pixel(image, 20, 11)), 0);
    } else {
      // Here y = 10 is the edge between rows 9 and 10. A stroke one pixel wide covers half of
      // each, giving an alpha of about 255 / 2 = 128.
      EXPECT_NEAR(qAlpha(Pixel(image, 20, 9)), 128, 8);
      EXPECT_NEAR(qAlpha(Pixel(image, 20, 10)), 128, 8);
    }
  }
}

TEST(Drawing, FillsStayInsideTheClipAndTheirRectangle) {
  LGuiLinearGradientBrush gradient;
  gradient.endY = 40;
  // A gradient with a single stop paints that colour throughout, so the fill can be checked as
  // plain blue.
  gradient.stops.Add(kBlue, 0);
  LGuiSolidBrush solid(kRed);
  LGuiSolidBrush unknown(kGreen);
  unknown.kind = 7;
  QImage image = Paint(40, 40, [&](LPaintContext& c, LPaintTarget&) {
    // The clip lasts until RestoreState. Without the saved state the fills that follow would be
    // cut off as well, as they lie outside the 10 by 10 square.
    c.SaveState();
    c.ClipToRect(10, 10, 10, 10);
    c.FillRect(solid, 0, 0, 40, 40);
    c.RestoreState();
    c.FillRect(gradient, 25, 25, 10, 5);
    c.FillRect(unknown, 0, 30, 10, 10);
    c.DrawText("", 0, 0, 0, 0, 0, 0, 40, 40, false);
    c.DrawText("hidden", 0, 0, 0, 0, 0, 0, 0, 40, false);
  });
  ExpectColor(Pixel(image, 10, 10), 255, 0, 0);
  ExpectColor(Pixel(image, 19, 19), 255, 0, 0);
  // Columns 9 and 20 are the first ones outside the clip on either side: a start of 10 and a width
  // of 10 cover 10 to 19.
  EXPECT_EQ(qAlpha(Pixel(image, 9, 10)), 0);
  EXPECT_EQ(qAlpha(Pixel(image, 20, 15)), 0);
  ExpectColor(Pixel(image, 25, 25), 0, 0, 255);
  ExpectColor(Pixel(image, 34, 29), 0, 0, 255);
  // The rectangle from 25, 25 with size 10 by 5 ends at column 34 and row 29, so row 30 and column
  // 24 must be untouched.
  EXPECT_EQ(qAlpha(Pixel(image, 34, 30)), 0);
  EXPECT_EQ(qAlpha(Pixel(image, 24, 27)), 0);
  EXPECT_EQ(qAlpha(Pixel(image, 5, 35)), 0);  // a brush of no known kind fills nothing
  EXPECT_EQ(qAlpha(Pixel(image, 2, 2)), 0);   // empty text and a zero-width box draw nothing
}

TEST(Drawing, FitAndScaleMapADrawingOntoTheSurface) {
  QImage image = Paint(80, 40, [&](LPaintContext& c, LPaintTarget& target) {
    float ux = 0, uy = 0;
    LAffineTransform before = c.GetTransform();
    // A scale to a width of zero has no usable factor, so the transform must stay as it was.
    target.ScaleToSize(&c, 0, 10, &ux, &uy, 1);  // a zero size changes nothing
    EXPECT_EQ(c.GetTransform().a, before.a);
    target.ScaleToSize(&c, 8, 4, &ux, &uy, 1);  // 8 x 4 units fill 80 x 40 pixels
    EXPECT_FLOAT_EQ(ux, 1);
    float sx = 0, sy = 0;
    target.GetScale(&c, &sx, &sy);
    // GetScale gives units per pixel, the inverse of the drawing factor: 8 units / 80 pixels =
    // 0.1.
    EXPECT_FLOAT_EQ(sx, 0.1f);
    EXPECT_FLOAT_EQ(sy, 0.1f);
    // At ten pixels a unit this covers columns 40 to 79 and rows 20 to 39, which is why pixel 39,
    // 19 below must stay empty.
    c.FillRect(LGuiSolidBrush(kRed), 4, 2, 4, 2);  // the bottom-right quarter
  });
  ExpectColor(Pixel(image, 79, 39), 255, 0, 0);
  ExpectColor(Pixel(image, 40, 20), 255, 0, 0);
  EXPECT_EQ(qAlpha(Pixel(image, 39, 19)), 0);
}

TEST(Drawing, ImagesByIdAreResizedAndDrawnWithAlpha) {
  LGuiCocoaImage image;
  ASSERT_TRUE(image.LoadResourceSized(334, 16, 16));
  EXPECT_EQ(image.GetWidth(), 16);
  // The stored picture itself is resized, not just the size that the image reports.
  EXPECT_EQ(image.GetNativeImage()->width(), 16);
  QImage painted = Paint(32, 32, [&](LPaintContext&, LPaintTarget&) {});
  painted = Paint(32, 32, [&](LPaintContext& c, LPaintTarget&) {
    c.FillRect(LGuiSolidBrush(kWhite), 0, 0, 32, 32);
    // The 16 by 16 picture at 8, 8 covers pixels 8 to 23, so 16, 16 is near its middle and 4, 4 is
    // outside it.
    image.DrawAlpha(c.context, 8, 8, 0.5f);
  });
  QRgb centre = Pixel(painted, 16, 16);  // the cross's middle, half over white
  EXPECT_EQ(qAlpha(centre), 255);
  // Half opacity over white averages the two: (200 + 255) / 2 = 227 for red and (60 + 255) / 2 =
  // 157 for green. The white below is opaque, so the result is too.
  EXPECT_NEAR(qRed(centre), (200 + 255) / 2, 6);
  EXPECT_NEAR(qGreen(centre), (60 + 255) / 2, 6);
  ExpectColor(Pixel(painted, 4, 4), 255, 255, 255);
}

TEST(Drawing, AMissingImageKeepsTheOldOne) {
  LGuiCocoaImage image;
  ASSERT_TRUE(image.LoadResource("336"));
  EXPECT_EQ(image.GetWidth(), 32);
  // A load by id that fails must leave the picture already held, so the width is checked again
  // after these three calls.
  EXPECT_FALSE(image.LoadResource("99999"));
  EXPECT_FALSE(image.LoadResourceAnyType("99999"));
  EXPECT_FALSE(image.LoadResourceSized(99999, 8, 8));
  EXPECT_EQ(image.GetWidth(), 32);
  // A size of zero is refused, and the refusal does not alter the picture either.
  EXPECT_FALSE(image.Resize(0, 8));
  EXPECT_EQ(image.GetWidth(), 32);
  EXPECT_EQ(LGuiIcon(99999).size, 0);
  LGuiImageList list;
  EXPECT_TRUE(list.AddResource(324, 16, 16));
  // A failed add leaves no empty place: the next picture takes index 1 and the count ends at 2. An
  // index past the end gives null.
  EXPECT_FALSE(list.AddResource(99999, 16, 16));  // left out
  EXPECT_TRUE(list.Add(image));
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.GetImage(1)->width(), 32);
  EXPECT_EQ(list.GetImage(2), nullptr);
  EXPECT_EQ(LGuiIcon(323).size, 64);
  image.SetCGImage(nullptr, nullptr);
  EXPECT_EQ(image.GetWidth(), 32);
  // Loading from a file behaves differently from loading by id: when it fails, the old picture is
  // dropped and the image is empty.
  EXPECT_FALSE(image.LoadFile("/nonexistent/picture.png"));
  EXPECT_TRUE(image.IsEmpty());
}

namespace {

// The text the engine keeps after laying out the text in a one-line box of the width.
QString Trimmed(LPaintContext& context, const QString& text, double width, int trimming) {
  LCocoaTextManagerImpl engine;
  // The context supplies the font for the layout, and text, box and format all have to be set
  // before the text is read back.
  engine.setPaintData(&context);
  engine.setText(text);
  float unused = 0, lineHeight = 0;
  LBoundingBox2T<float> unlimited;
  // Only the line height is wanted. The box built from it has room for exactly one line, so
  // whatever would wrap to a second is trimmed.
  context.MeasureText(&unused, &lineHeight, "Xy", unlimited, LDrawTextFormat{});
  engine.setBoundingRect(0, 0, width, lineHeight);
  LDrawTextFormat format;
  format.lineMode = 1;
  format.trimming = trimming;
  engine.setFormat(format);
  return engine.text();
}

float Width(LPaintContext& context, const QString& text) {
  float width = 0, height = 0;
  // The bytes need a named variable, because the pointer passed to MeasureText points into them
  // and must last through the call.
  QByteArray utf8 = text.toUtf8();
  context.MeasureText(&width, &height, utf8.constData(), LBoundingBox2T<float>{}, LDrawTextFormat{});
  return width;
}

}  // namespace

TEST(Drawing, TextIsTrimmedByCharacterWordOrEllipsis) {
  LPaintContext context;
  const QString text = QStringLiteral("Groceries and household supplies");
  float whole = Width(context, text);
  struct Case {
    double fraction;
    int trimming;
  };
  for (double fraction : {0.3, 0.55, 0.8}) {
    // The box is a share of the measured width, so the test does not depend on which font is
    // installed.
    double box = whole * fraction;
    SCOPED_TRACE(fraction);
    QString byCharacter = Trimmed(context, text, box, kTrimCharacter);
    EXPECT_TRUE(text.startsWith(byCharacter));
    EXPECT_LT(byCharacter.size(), text.size());
    // Spaces at the end are taken off before measuring, as a trailing space may hang over the edge
    // of the box.
    EXPECT_LE(Width(context, byCharacter.trimmed()), box) << byCharacter.toStdString();
    QString byWord = Trimmed(context, text, box, kTrimWord);
    EXPECT_TRUE(text.startsWith(byWord));
    // Going back to a word boundary can only shorten the text, so trimming by word keeps no more
    // than trimming by character.
    EXPECT_LE(byWord.size(), byCharacter.size());
    // The character at this index is the first one cut off. A letter on both sides of the cut
    // means that a word was split.
    EXPECT_FALSE(text.at(byWord.size()).isLetter() && !byWord.isEmpty() && byWord.back().isLetter())
        << byWord.toStdString() << " cuts a word";
    QString withEllipsis = Trimmed(context, text, box, kTrimEllipsis);
    EXPECT_TRUE(withEllipsis.endsWith(QStringLiteral("...")));
    // The dots take the place of characters that were cut, so the result does not grow longer than
    // the text. Without its last three characters it must be a plain prefix.
    EXPECT_LE(withEllipsis.size(), text.size());
    EXPECT_TRUE(text.startsWith(withEllipsis.chopped(3)));
  }
  // The two extra units keep rounding in the measured width from causing a trim.
  EXPECT_EQ(Trimmed(context, text, whole + 2, kTrimCharacter), text);  // fits: unchanged
  const QString word = QStringLiteral("Supercalifragilistic");
  // When even the first word does not fit, trimming by word leaves nothing instead of part of the
  // word.
  EXPECT_EQ(Trimmed(context, word, Width(context, word) / 2, kTrimWord), QString());
  // Starting from 1 shows that the zeros for empty text are really written by the call.
  float w = 1, h = 1;
  context.MeasureText(&w, &h, "", LBoundingBox2T<float>{}, LDrawTextFormat{});
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST(Drawing, WrappedTextTakesAsManyLinesAsItNeeds) {
  LPaintContext context;
  float lineWidth = 0, lineHeight = 0;
  context.MeasureText(&lineWidth, &lineHeight, "abcd", LBoundingBox2T<float>{}, LDrawTextFormat{});
  ASSERT_GT(lineHeight, 0);
  // This is the width of two words side by side, so each line in the cases below holds at most
  // two.
  float pairWidth = Width(context, QStringLiteral("abcd abcd"));
  LDrawTextFormat wrapped;
  wrapped.lineMode = 1;
  struct Case {
    const char* text;
    int lines;
  };
  // Three words take 2 + 1, hence two lines, and five take 2 + 2 + 1, hence three. In the last
  // case both words would fit on one line, but the line break forces a second.
  const Case cases[] = {
      {"abcd", 1}, {"abcd abcd", 1}, {"abcd abcd abcd", 2}, {"abcd abcd abcd abcd abcd", 3}, {"abcd\nabcd", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float width = 0, height = 0;
    // The height of 10000 is far more than the cases need, so only the width decides the wrapping.
    context.MeasureText(&width, &height, c.text, LBoundingBox2T<float>{0, 0, pairWidth + 2, 10000}, wrapped);
    EXPECT_NEAR(height, c.lines * lineHeight, 0.5);
    EXPECT_LE(width, pairWidth + 2);
  }
}

namespace {

// A paint control showing what the context draws: gradients, text in its
// modes and pictures.
class Showcase : public LPaintControl {
 public:
  void OnPaint(LPaintContext* c) override {
    ++paints;
    // Positions below are multiplied by this whole factor; a scale of 1.5 counts as 1.
    int s = static_cast<int>(backingScale);
    // width and height are already in pixels, so they are not multiplied by s.
    c->FillRect(LGuiSolidBrush(MakeColorAlpha(250, 250, 250)), 0, 0, static_cast<float>(width),
                static_cast<float>(height));
    LGuiLinearGradientBrush linear;
    linear.startX = 10.0f * s;
    linear.endX = 170.0f * s;
    linear.stops.Add(MakeColorAlpha(52, 120, 200), 0);
    linear.stops.Add(MakeColorAlpha(46, 139, 87), 0.5f);
    linear.stops.Add(MakeColorAlpha(232, 178, 48), 1);
    c->FillRect(linear, 10.0f * s, 10.0f * s, 160.0f * s, 40.0f * s);
    LGuiRadialGradientBrush radial;
    radial.centerX = 220.0f * s;
    radial.centerY = 30.0f * s;
    radial.radius = 35.0f * s;
    radial.verticalRadius = 20.0f * s;
    // Stop 0 is the outer rim, so the ellipse is white at its edge and red in the middle.
    radial.stops.Add(MakeColorAlpha(255, 255, 255), 0);
    radial.stops.Add(MakeColorAlpha(200, 60, 50), 1);
    c->FillEllipse(radial, 185.0f * s, 10.0f * s, 70.0f * s, 40.0f * s);
    c->FillGradientRect(MakeColorAlpha(230, 230, 236), MakeColorAlpha(180, 186, 200), true, 270 * s, 10 * s, 80 * s,
                        40 * s);
    LGuiFont font;
    font.InitSystemFont(hView, 0, false, false);
    c->SetFont(font);
    const char* sample = "Groceries and household supplies for the month";
    const struct {
      int line, trim;
      const char* label;
    } modes[] = {{0, 0, "plain"}, {0, 1, "by character"}, {1, 2, "by word"}, {0, 3, "ellipsis"}};
    // Rows start at 62, 86, 110 and 134. The last ends at 154, just above the outlined text at
    // 158.
    int y = 62;
    for (const auto& mode : modes) {
      c->DrawTextInRect(mode.label, 10 * s, y * s, 90 * s, 20 * s, kAlignRight, kAlignMiddle, 0, 0);
      c->DrawTextInRect(sample, 110 * s, y * s, 170 * s, 20 * s, kAlignLeft, kAlignMiddle, mode.line, mode.trim);
      y += 24;
    }
    // This constructor takes a size in pixels, so the scale has to be included here.
    LGuiFont bold(static_cast<int>(24 * s), true, true, false, nullptr, false);
    c->SetFont(bold);
    c->textOutline = true;
    c->textColor = MakeColorAlpha(255, 255, 255);
    c->textOutlineWidth = 1.0f * s;
    c->textOutlineColor = MakeColorAlpha(46, 139, 87);
    c->DrawTextInRect("Outlined and underlined", 10 * s, 158 * s, 340 * s, 30 * s, kAlignCenter, kAlignMiddle, 0, 0);
    // Text settings stay on the context until they are changed, so the outline and the white
    // colour are undone before anything else is drawn.
    c->textOutline = false;
    c->textColor = MakeColorAlpha(0, 0, 0);
    c->ResetPen();
    c->DrawLine(10 * s, 190 * s, 350 * s, 190 * s);
    int x = 10;
    for (int id : {323, 324, 334, 335, 336, 337, 345, 346, 347, 348}) {
      LGuiCocoaImage picture;
      int size = id == 323 ? 32 : 24;
      // A picture that does not load leaves a gap, because x moves on regardless. The first takes
      // 32 + 8 and the others 24 + 8, so the last starts at 306 and ends at 330, within the width
      // of 360.
      if (picture.LoadResourceSized(id, size * s, size * s)) picture.Draw(c->context, x * s, 198 * s);
      x += size + 8;
    }
  }
  void OnBackingScaleChanged(double) override { ++scaleChanges; }
  void OnMouseMove(int, int) override { ++moves; }
  int paints = 0;
  int scaleChanges = 0;
  int moves = 0;
};

}  // namespace

TEST(Drawing, PaintControlShowsGradientsTextAndImages) {
  auto window =
      pwtest::MakeShownWindow(static_cast<int>(360 * pwtest::Scale()), static_cast<int>(240 * pwtest::Scale()));
  // The view is given in unscaled units while the window is sized in pixels. The checks on width
  // and height below expect the scaled values.
  LNativeView view = AddPaintControlView(window.get(), 77, 0, 0, 360, 240);
  ASSERT_NE(view, nullptr);
  Showcase showcase;
  showcase.Attach(window.get(), 78);  // no such control: stays unattached
  EXPECT_EQ(showcase.hView, nullptr);
  // Both calls are made while no view is attached, and the control has to tolerate that.
  showcase.InvalidateRect(0, 0, 10, 10);
  showcase.Detach();
  showcase.Attach(window.get(), 77);
  ASSERT_EQ(showcase.hView, view);
  EXPECT_EQ(showcase.width, static_cast<int>(360 * pwtest::Scale()));
  EXPECT_EQ(showcase.height, static_cast<int>(240 * pwtest::Scale()));
  // repaint paints before it returns, so the counter can be checked at once; update would only
  // queue the painting.
  view->repaint();
  EXPECT_GT(showcase.paints, 0);
  EXPECT_EQ(showcase.scaleChanges, 0);
  // Moves outside the pixel size are dropped unless the capture is held.
  showcase.mouseHandler.OnMouseMove(showcase.width, 5);
  showcase.mouseHandler.OnMouseMove(-1, 5);
  EXPECT_EQ(showcase.moves, 0);
  // While the handler holds the capture, the position just refused is delivered and counts as the
  // first move. The second comes after the release, from the last column inside.
  LCocoaMouseCaptureImpl::sharedMouseCapture()->setCapture(&showcase.mouseHandler, view);
  showcase.mouseHandler.OnMouseMove(showcase.width, 5);
  LCocoaMouseCaptureImpl::sharedMouseCapture()->releaseCapture();
  showcase.mouseHandler.OnMouseMove(showcase.width - 1, 5);
  EXPECT_EQ(showcase.moves, 2);
  // A changed backing scale is noticed once.
  showcase.NoteBackingScale(showcase.backingScale + 1.2);
  // The argument is worked out from the scale as the previous call left it. A difference of 0.2
  // does not count as a change, while the earlier 1.2 did.
  showcase.NoteBackingScale(showcase.backingScale + 0.2);
  EXPECT_EQ(showcase.scaleChanges, 1);
  // The real scale is put back before the screenshot, as OnPaint takes its layout factor from this
  // field.
  showcase.backingScale = pwtest::Scale();
  view->repaint();
  EXPECT_FALSE(pwtest::SaveScreenshot(window.get(), "drawing-paint-control").empty());
  showcase.Detach();
  // Detaching twice must do no harm, and afterwards the view no longer leads to the control.
  showcase.Detach();
  EXPECT_EQ(GetPaintControlOfView(view), nullptr);
}

TEST(Drawing, TexturesRepeatAPictureMadeInABitmap) {
  LGuiCocoaImage cell;
  {
    // The block ends the target before the cell is used as a texture, so the two pixels, red then
    // blue, are complete by then.
    LBitmapPaintTarget target(&cell);
    target.CreateBitmap(2, 1);
    target.paintContext.FillRect(LGuiSolidBrush(kRed), 0, 0, 1, 1);
    target.paintContext.FillRect(LGuiSolidBrush(kBlue), 1, 0, 1, 1);
  }
  ASSERT_EQ(cell.GetWidth(), 2);
  LGuiTextureBrush texture;
  // The brush refers to the picture by pointer, so the cell has to outlive the painting.
  texture.image = &cell;
  QImage image = Paint(8, 4, [&](LPaintContext& c, LPaintTarget&) { c.FillRect(texture, 2, 1, 6, 2); });
  // Even columns are checked in row 1 and odd ones in row 2, so the repetition downwards of a cell
  // one pixel high is covered too.
  for (int x = 2; x < 8; ++x) {
    SCOPED_TRACE(x);
    // The pattern starts at the origin of the context, not at the rectangle.
    if (x % 2 == 0)
      ExpectColor(Pixel(image, x, 1), 255, 0, 0);
    else
      ExpectColor(Pixel(image, x, 2), 0, 0, 255);
  }
  EXPECT_EQ(qAlpha(Pixel(image, 1, 1)), 0);
  EXPECT_EQ(qAlpha(Pixel(image, 4, 0)), 0);
}

TEST(Drawing, FontsComeFromPixelSizesWithTheSystemFontAsFallback) {
  LGuiFont unknown(17, true, true, false, "No Such Family 12345", false);
  // Only the family falls back to the system font; bold, underline and size are kept as asked for.
  EXPECT_TRUE(unknown.system);
  EXPECT_TRUE(unknown.underline);
  EXPECT_TRUE(unknown.IsBold());
  // The scale is 17 over the system font's point size, so a font of 17 pixels comes out at exactly
  // that point size.
  EXPECT_NEAR(unknown.GetPointSize(), 17 / GetFontHeightScale(), 0.01);
  LFontDescription description{};
  std::snprintf(description.face, sizeof description.face, "%s", "No Such Family 12345");
  // The fraction is cut off, not rounded: 26.7 becomes 26 pixels, where rounding would give 27.
  description.size = 26.7f;
  description.flags = kFontItalic | kFontStrikeThrough;
  LGuiFont described;
  described.InitFromDescription(&description);
  EXPECT_TRUE(described.IsItalic());
  EXPECT_FALSE(described.IsBold());
  EXPECT_TRUE(described.strikeThrough);
  EXPECT_FALSE(described.underline);
  EXPECT_NEAR(described.GetPointSize(), 26 / GetFontHeightScale(), 0.01);  // whole pixels
  LGuiFont copy = described;
  EXPECT_EQ(copy.GetPointSize(), described.GetPointSize());
  EXPECT_TRUE(copy.strikeThrough);
  LGuiFont fromNothing;
  // With neither a control nor a font there is no style for kFontKeep to take over, so italic and
  // strike-through both come out off.
  fromNothing.InitFromControl(nullptr, nullptr, kFontOn, kFontKeep, kFontOn, 2.0f, kFontOff);
  EXPECT_TRUE(fromNothing.IsBold());
  EXPECT_FALSE(fromNothing.IsItalic());
  EXPECT_TRUE(fromNothing.underline);
  EXPECT_FALSE(fromNothing.strikeThrough);
}

// The sample is measured in the system font; the font height scale is its
// height over the system font's size.
TEST(Drawing, FontHeightScaleIsTheSampleHeightOverTheFontSize) {
  float width = 0, height = 0;
  MeasureSystemFontSample(&width, &height);  // the tests fix it at 8 by 17
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 17);
  EXPECT_FLOAT_EQ(GetFontHeightScale(), 17 / GetSystemFontPointSize());
  // Zeros switch off the fixed size, so the next call measures the real font. The fixed 8 by 17 is
  // restored before any check, so that a failure here does not disturb later tests.
  SetSystemFontCharSizeForTesting(0, 0);
  MeasureSystemFontSample(&width, &height);
  SetSystemFontCharSizeForTesting(8, 17);
  const QFontMetricsF metrics(QApplication::font());
  const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(sample.size(), 62);
  // The width is the average advance of one character: the whole sample of 26 + 26 + 10 = 62
  // characters divided by 62.
  EXPECT_FLOAT_EQ(width, static_cast<float>(metrics.horizontalAdvance(sample) / 62));
  EXPECT_FLOAT_EQ(height, static_cast<float>(metrics.height()));
}

// A control's font with its underline and strike-through; the label font
// without a control.
TEST(Drawing, ControlFontCarriesItsLines) {
  QLabel label;
  QFont f(QStringLiteral("DejaVu Serif"), 11);
  f.setBold(true);
  f.setUnderline(true);
  label.setFont(f);
  LGuiFont read;
  GetControlFont(&label, &read);
  ASSERT_NE(read.font, nullptr);
  EXPECT_EQ(read.font->family(), f.family());
  EXPECT_TRUE(read.IsBold());
  // Underline and strike-through are fields of their own beside the font, so reading a control
  // must fill them from the control's QFont.
  EXPECT_TRUE(read.underline);
  EXPECT_FALSE(read.strikeThrough);
  LGuiFont none;
  GetControlFont(nullptr, &none);
  ASSERT_NE(none.font, nullptr);
  // Without a control the font is the one the application sets for labels, which can differ from
  // its general font.
  EXPECT_EQ(*none.font, QApplication::font("QLabel"));
  LGuiFont fromLabel;
  // With kFontKeep throughout and a factor of 1 the label's own style and its 11 points come
  // through unchanged.
  fromLabel.InitFromControl(&label, nullptr, kFontKeep, kFontKeep, kFontKeep, 1.0f, kFontKeep);
  EXPECT_TRUE(fromLabel.IsBold());
  EXPECT_TRUE(fromLabel.underline);
  EXPECT_NEAR(fromLabel.GetPointSize(), 11, 0.01);
}

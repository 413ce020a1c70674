// Static texts (elision, value boxes, backgrounds, measuring) and image
// controls.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaImageControlImpl.h"
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"
#include "toolkit/views/LPaintContext.h"

namespace pwtest {
namespace {

TEST(StaticText, ElisionModes) {
  auto w = MakeShownWindow();
  const char* text = "Quarterly statement for the joint savings account";
  struct Row {
    int ellipsis;
    const char* expected;  // "whole", "tail" or "middle"
  } rows[] = {{0, "whole"}, {1, "middle"}, {2, "tail"}};
  int id = 10;
  for (const Row& row : rows) {
    LStaticStyle style;
    style.nEllipsis = row.ellipsis;
    auto* label = dynamic_cast<LCocoaTextStaticImpl*>(w->AddStaticText(id++, text, &style, 10, 10, 90, 20));
    QString line = label->elidedLine(90);
    const QString ellipsis(QChar(0x2026));
    // The text ends in "account", so a line cut in the middle still ends in "nt". The tail test
    // comes first because a line cut at the end contains the ellipsis too.
    std::string kind = line == QString::fromUtf8(text)                                  ? "whole"
                       : line.endsWith(ellipsis)                                        ? "tail"
                       : line.contains(ellipsis) && line.endsWith(QStringLiteral("nt")) ? "middle"
                                                                                        : "other";
    EXPECT_EQ(kind, row.expected) << line.toStdString();
    // Mode 0 returns the text uncut whatever its width, so the limit of 90 holds only for the
    // other two.
    if (row.ellipsis) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(line), 90);
    }
  }
  // A text that fits is never cut.
  LStaticStyle tail;
  tail.nEllipsis = 2;
  auto* shortLabel = dynamic_cast<LCocoaTextStaticImpl*>(w->AddStaticText(20, "Due", &tail, 10, 40, 90, 20));
  EXPECT_EQ(shortLabel->elidedLine(90), QStringLiteral("Due"));
}

// Stored names and a bank's texts that look like markup show as they stand.
TEST(StaticText, MarkupShowsAsPlainText) {
  auto w = MakeShownWindow();
  const char* text = "<b>Acme</b> &amp; <i>Sons</i>";
  LStaticStyle style;
  for (int id : {30, 31}) {
    auto* label = dynamic_cast<LCocoaTextStaticImpl*>(id == 30 ? w->AddStaticText(id, text, &style, 10, 10, 300, 20)
                                                               : w->CreateValueBox(id, text));
    ASSERT_NE(label, nullptr);
    // Qt's automatic text format would take the tags for rich text, so the format itself is
    // checked; the stored string alone would not show how it is drawn.
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << id;
    EXPECT_EQ(label->text(), QString::fromUtf8(text)) << id;
  }
}

TEST(StaticText, ValueBoxesBackgroundsAndWidths) {
  auto w = MakeShownWindow();
  auto* box = dynamic_cast<LCocoaTextStaticImpl*>(w->CreateValueBox(1, "1,250.00"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isBezeled());
  EXPECT_TRUE(dynamic_cast<LCocoaTextStaticImpl*>(w->CreateEmptyValueBox(2))->isBezeled());
  EXPECT_FALSE(dynamic_cast<LCocoaTextStaticImpl*>(w->CreateStaticText(3, "Label"))->isBezeled());

  LGuiSolidBrush yellow(MakeColorAlpha(255, 240, 0));
  // The channels have 16 bits each: 0xF0F0 is 240 * 257 and comes back as 240 in the QColor below.
  yellow.color.rgb = {0xFFFF, 0xF0F0, 0x0000};
  w->SetStaticTextBackground(1, &yellow);
  EXPECT_TRUE(box->drawsBackground());
  EXPECT_EQ(box->backgroundColor(), QColor(255, 240, 0));
  EXPECT_EQ(box->text(), QStringLiteral("1,250.00"));
  // An alpha of 0 turns background drawing off instead of painting the box black.
  LGuiSolidBrush clear(MakeColorAlpha(0, 0, 0, 0));
  w->SetStaticTextBackground(1, &clear);
  EXPECT_FALSE(box->drawsBackground());

  // Widths in pixels, in the control's font and in the label font.
  int width = w->GetStaticTextWidth(3);
  EXPECT_EQ(width, w->MeasureTextWidth(3, "Label"));
  EXPECT_GT(width, w->MeasureTextWidth(3, "L"));
  // No control here has id 0; measuring with it gives the width in the label font.
  EXPECT_EQ(w->MeasureLabelText("Label"), w->MeasureTextWidth(0, "Label"));
  EXPECT_GT(w->MeasureLabelText("Label"), 0);
  // An id without a control measures as 0.
  EXPECT_EQ(w->GetStaticTextWidth(99), 0);
}

TEST(ImageControl, TakesThePictureSizeOnlyWithoutOne) {
  auto w = MakeShownWindow();
  double s = Scale();
  // Without a size: the picture's (32 x 32 points).
  auto* sized = dynamic_cast<LCocoaImageControlImpl*>(w->AddImageControlAt(1, 0, 0, 0, 0));
  ASSERT_NE(sized, nullptr);
  w->SetImageResource(1, 334);
  EXPECT_EQ(sized->size(), QSize(32, 32));
  // With a size (pixels): it keeps it.
  int px = static_cast<int>(40 * s);
  // The call takes pixels while geometry() is in points: at scale 2, px is 80 and the control
  // still lies at 40. The picture keeps its own 128 x 128, since only the control's size is fixed.
  auto* fixed = dynamic_cast<LCocoaImageControlImpl*>(w->AddImageControl(2, 349, px, px, px, px));
  EXPECT_EQ(fixed->geometry(), QRect(40, 40, 40, 40));
  EXPECT_EQ(fixed->image().size(), QSize(128, 128));
  // A missing picture leaves it empty; a given one is shown.
  w->SetImageResource(2, 999999);
  EXPECT_TRUE(fixed->image().isNull());
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  w->SetImage(2, &red);
  // The grabbed image can have more than one pixel per point, so the middle is worked out from its
  // own size and not from the control's 40 x 40.
  QImage shown = fixed->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
  EXPECT_EQ(fixed->geometry().size(), QSize(40, 40));
  // The placeholder, and a missing id.
  w->CreateImageControl(3);
  // A control created without a place sits 300 pixels above the top of the view, out of sight; at
  // scale 2 that is a y of -150 points.
  EXPECT_EQ(Control(w.get(), 3)->geometry().y(), static_cast<int>(std::lround(-300 / s)));
  // No control has id 99, so the call has nothing to change and only has to return.
  w->SetImageResource(99, 334);
}

}  // namespace
}  // namespace pwtest

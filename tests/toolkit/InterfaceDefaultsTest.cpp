// The defaults every toolkit interface comes with: key handlers use no key,
// the solid grey painter, the registered notices of the about box, and the
// paint controls torn down whether they were attached or not.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/toolkit/TestWindows.h"
#include "toolkit/LKey.h"
#include "toolkit/LRegisteredNotices.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/views/LGuiImage.h"
#include "toolkit/views/LSolidFillPainter.h"

namespace pwtest {
namespace {

TEST(InterfaceDefaults, KeyHandlerUsesNoKey) {
  LKeyHandler handler;
  for (uint32_t value : {0x41u, 0x10057u, 0x35000000u}) {
    LKey key(value, false);
    EXPECT_FALSE(handler.OnChar(key));
    EXPECT_FALSE(handler.OnKeyDown(key));
    EXPECT_FALSE(handler.OnKeyRepeat(key));
    EXPECT_FALSE(handler.OnKeyUp(key));
  }
}

TEST(InterfaceDefaults, SolidFillPainterFillsItsRectangleGrey) {
  LGuiCocoaImage picture;
  {
    LBitmapPaintTarget target(&picture);
    target.CreateBitmap(10, 6);
    // The rectangle's fractions are dropped: columns 2 to 7, rows 1 to 4.
    target.paintContext.rect = {2.7, 1.2, 6.9, 4.8};
    SolidFillPainter painter;
    painter.OnPaint(&target.paintContext);
  }
  ASSERT_FALSE(picture.IsEmpty());
  const QImage& image = *picture.GetNativeImage();
  QRgb inside = image.pixel(2, 1);
  EXPECT_EQ(qRed(inside), 0x89);
  EXPECT_EQ(qGreen(inside), 0x8C);
  EXPECT_EQ(qBlue(inside), 0x95);
  EXPECT_EQ(qAlpha(inside), 255);
  EXPECT_EQ(image.pixel(7, 4), inside);
  EXPECT_EQ(qAlpha(image.pixel(8, 4)), 0);
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
  EXPECT_EQ(qAlpha(image.pixel(2, 5)), 0);
}

TEST(InterfaceDefaults, PaintersTornDownAttachedOrNot) {
  // Never attached: destroying it detaches nothing and harms nothing.
  { SolidFillPainter never; }
  auto w = MakeShownWindow();
  constexpr int kIdPainter = 120;
  {
    SolidFillPainter painter;
    AddPaintControlView(w.get(), kIdPainter, 0, 0, 50, 20);
    painter.Attach(w.get(), kIdPainter);
    EXPECT_EQ(GetPaintControlOfView(painter.hView), &painter);
    painter.Detach();
    painter.Detach();  // detaching a detached control does nothing
  }
  SolidFillPainter again;
  again.Attach(w.get(), kIdPainter);
  LNativeView view = again.hView;
  ASSERT_NE(view, nullptr);
  // The window goes first: the control lets go of its view.
  w->Destroy();
  EXPECT_EQ(again.hView, nullptr);
}

TEST(InterfaceDefaults, RegisteredNoticesAppendWithSeparators) {
  LString a, b;
  b.Assign("Earlier");
  AppendRegisteredNotices(&a, &b);  // nothing registered yet
  EXPECT_STREQ(a.c_str(), "");
  EXPECT_STREQ(b.c_str(), "Earlier");
  RegisterNotice("Licence one", "");
  RegisterNotice(nullptr, "Credit two");
  RegisterNotice("Licence three", "Credit three");
  AppendRegisteredNotices(&a, &b);
  EXPECT_STREQ(a.c_str(), "Licence one\r\n\r\n===================\r\n\r\nLicence three");
  EXPECT_STREQ(b.c_str(),
               "Earlier\r\n\r\n===================\r\n\r\nCredit two\r\n\r\n===================\r\n\r\nCredit three");
  AppendRegisteredNotices(nullptr, nullptr);
}

}  // namespace
}  // namespace pwtest

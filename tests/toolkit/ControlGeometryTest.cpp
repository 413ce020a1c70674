// Control frames in client pixels (with and without a toolbar), points of a
// window on the desktop in global pixels, the client area above a status bar,
// and the text colour, selection, fonts and ideal sizes of controls.
#include <gtest/gtest.h>

#include <QCommandLinkButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LPaintContext.h"

namespace pwtest {
namespace {

// A control of any Qt class, found by its id in the window.
template <class T>
T* AddTagged(LWindow* window, int id) {
  // The window's view is the Qt parent and deletes the control, so callers must not. The tag is
  // the id by which the window's methods find it, and show() is needed because a child added to a
  // visible parent stays hidden.
  auto* view = new T(window->hView);
  SetViewTag(view, id);
  view->show();
  return view;
}

// A toolbar 24 points high.
class FixedBar : public QWidget {
 public:
  // The height is what the tests rely on: at a scale of 2 the toolbar must measure 48 pixels.
  QSize sizeHint() const override { return {100, 24}; }
};

TEST(ControlGeometry, ControlRectRoundTripsTheFrameWithAndWithoutAToolbar) {
  double s = Scale();
  for (bool toolbar : {false, true}) {
    auto w = MakeShownWindow(400, 300);
    auto* native = static_cast<LCocoaWindowBase*>(w->hWindow);
    if (toolbar) {
      native->setToolbar(new FixedBar);
      native->setToolbarVisible(true);
      // Lets the window lay out the toolbar before its height is read.
      ProcessEvents();
    }
    int bar = GetToolbarHeight(w->hView);
    EXPECT_EQ(bar, toolbar ? static_cast<int>(24 * s) : 0);
    w->CreateStaticText(1, "Label");
    struct Case {
      int x, y, width, height;
    } cases[] = {{10, 60, 120, 30}, {0, 40, 8, 20}, {200, 100, 150, 50}};
    for (const Case& c : cases) {
      // Points are whole, so the pixels set are multiples of the scale.
      int x = static_cast<int>(c.x * s), y = static_cast<int>(c.y * s);
      int width = static_cast<int>(c.width * s), height = static_cast<int>(c.height * s);
      // The frame is set through the view but read back by id. The same y is expected with and
      // without a toolbar, so setting and reading must allow for its height in the same way.
      w->SetControlFrame(Control(w.get(), 1), x, y, width, height);
      // No case expects -1, so a value that isn't written shows up as a failure.
      int rx = -1, ry = -1, rw = -1, rh = -1;
      w->GetControlRect(1, &rx, &ry, &rw, &rh);
      EXPECT_EQ(rx, x);
      EXPECT_EQ(ry, y) << "toolbar " << toolbar;
      EXPECT_EQ(rw, width);
      EXPECT_EQ(rh, height);
      // A new height keeps the top left corner and the width: the control grows or shrinks at its
      // lower edge.
      w->SetControlHeight(1, static_cast<int>(12 * s));
      w->GetControlRect(1, &rx, &ry, &rw, &rh);
      EXPECT_EQ(rx, x);
      EXPECT_EQ(ry, y);
      EXPECT_EQ(rw, width);
      EXPECT_EQ(rh, static_cast<int>(12 * s));
    }
    // An unknown id must set all four values to 0. Left untouched they would add up to 28.
    int rx = 7, ry = 7, rw = 7, rh = 7;
    w->GetControlRect(99, &rx, &ry, &rw, &rh);
    EXPECT_EQ(rx + ry + rw + rh, 0);
  }
}

TEST(ControlGeometry, ClientPointsOnTheDesktopInGlobalPixels) {
  double s = Scale();
  auto w = MakeShownWindow(400, 300);
  w->MoveWindow(static_cast<int>(100 * s), static_cast<int>(80 * s), static_cast<int>(400 * s),
                static_cast<int>(300 * s), false);
  // The move has to be processed before the window's geometry is read for the expected values.
  ProcessEvents();
  w->CreateStaticText(1, "Label");
  w->MoveControl(1, static_cast<int>(20 * s), static_cast<int>(30 * s), static_cast<int>(50 * s),
                 static_cast<int>(20 * s));
  QPoint client = w->hWindow->geometry().topLeft();  // the area under the title bar
  // Qt gives the client corner in points, so the offset is added in points and the sum is scaled.
  // With the corner at (100, 110) and a scale of 2, the point (20, 30) is expected at (240, 280).
  LPixelPoint expected{static_cast<int>((client.x() + 20) * s), static_cast<int>((client.y() + 30) * s)};

  LPixelPoint p{static_cast<int>(20 * s), static_cast<int>(30 * s)};
  w->ClientToScreenPixels(w->hView, &p);
  EXPECT_EQ(p, expected);
  int x = 0, y = 0;
  w->GetViewScreenPosition(Control(w.get(), 1), &x, &y);
  EXPECT_EQ((LPixelPoint{x, y}), expected);
  // Takes client pixels like the calls above but answers in desktop points, so the scale is
  // divided out again and the expected values carry no factor.
  LScreenPoint point = w->ClientPointToScreen(static_cast<int>(20 * s), static_cast<int>(30 * s));
  EXPECT_DOUBLE_EQ(point.x, client.x() + 20);
  EXPECT_DOUBLE_EQ(point.y, client.y() + 30);

  // A window that is going away is left alone.
  w->bDestroying = true;
  LPixelPoint untouched{5, 6};
  w->ClientToScreenPixels(w->hView, &untouched);
  EXPECT_EQ(untouched, (LPixelPoint{5, 6}));
  w->bDestroying = false;
}

TEST(ControlGeometry, ClientSizeAboveTheStatusBarAndSetWindowSize) {
  double s = Scale();
  auto w = MakeShownWindow(400, 300);
  w->SetWindowSize(static_cast<int>(360 * s), static_cast<int>(240 * s));
  ProcessEvents();
  int width = 0, height = 0;
  w->GetClientSize(&width, &height);
  EXPECT_EQ(width, static_cast<int>(360 * s));
  EXPECT_EQ(height, static_cast<int>(240 * s));
  // With no status bar yet, the height is that of the whole client area.
  w->GetClientSizeAboveStatusBar(&width, &height);
  EXPECT_EQ(height, static_cast<int>(240 * s));
  w->CreateStaticText(kIdStatusBar, "Status");
  w->GetClientSizeAboveStatusBar(&width, &height);
  EXPECT_EQ(width, static_cast<int>(360 * s));
  // The status bar takes 30 points off the height and nothing off the width: at a scale of 2, 480
  // - 60 = 420 pixels.
  EXPECT_EQ(height, static_cast<int>(240 * s) - static_cast<int>(30 * s));
}

TEST(ControlGeometry, StaticTextColourFromTheHighBytes) {
  auto w = MakeShownWindow();
  w->CreateStaticText(1, "Red");
  w->CreateTextInput(2, nullptr);
  // Each channel has 16 bits and its low byte is cut off, not rounded: 0x10FF becomes 0x10 and
  // 0x0001 becomes 0.
  w->SetStaticTextColor(1, LRGBColor{0xC812, 0x10FF, 0x0001});
  EXPECT_EQ(ControlAs<LCocoaTextStaticImpl>(w.get(), 1)->textColor(), QColor(0xC8, 0x10, 0x00));
  w->SetStaticTextColor(2, LRGBColor{0xFF00, 0, 0});  // an input is no static text
  // There is no control 99. Nothing is checked after this call or the one before it; they only
  // have to return.
  w->SetStaticTextColor(99, LRGBColor{});
}

TEST(ControlGeometry, SelectAllTextInTheEditedFieldOrAnEditView) {
  auto w = MakeShownWindow();
  w->CreateTextInput(1, nullptr);
  w->SetControlText(1, "Groceries");
  auto* input = ControlAs<QLineEdit>(w.get(), 1);
  // Clears any selection left from before, so that what is checked below comes from SelectAllText
  // alone.
  input->deselect();
  // Not being edited: nothing is selected.
  w->hWindow->setFocus();
  ProcessEvents();
  w->SelectAllText(1);
  EXPECT_FALSE(input->hasSelectedText());
  w->FocusControl(1);
  ProcessEvents();
  input->deselect();
  w->SelectAllText(1);
  EXPECT_EQ(input->selectedText(), "Groceries");

  // Unlike the input field, the edit view is selected without being given the focus first.
  auto* edit = AddTagged<QPlainTextEdit>(w.get(), 2);
  edit->setPlainText("Two\nlines");
  w->SelectAllText(2);
  // The line break counts as one character: 3 + 1 + 5 = 9.
  EXPECT_EQ(edit->textCursor().selectedText().size(), 9);
  w->SelectAllText(99);
}

TEST(ControlGeometry, ScaledFontsAndCommandLinkSizes) {
  double s = Scale();
  auto w = MakeShownWindow();
  LGuiFont plain, scaled;
  // The unscaled default font, as the measure for the scaled one.
  plain.InitFromControl(nullptr, nullptr, kFontKeep, kFontKeep, kFontKeep, 1.0f, kFontKeep);
  w->InitFontScaled(&scaled, nullptr, kFontOn, kFontKeep, kFontOn, 1.5f, kFontKeep);
  // The window multiplies the asked factor by its own scale, so 1.5 gives three times the plain
  // size at a scale of 2. The small tolerance allows for rounding in the font size.
  EXPECT_NEAR(scaled.GetPointSize(), plain.GetPointSize() * 1.5 * s, 0.01);
  EXPECT_TRUE(scaled.IsBold());
  EXPECT_TRUE(scaled.underline);
  EXPECT_FALSE(scaled.strikeThrough);

  auto* link = AddTagged<QCommandLinkButton>(w.get(), 3);
  link->setText("Import a statement");
  link->setDescription("Reads an OFX or CSV file from your bank.");
  w->CreateStaticText(4, "Label");
  int width = -1, height = -1;
  w->GetCommandLinkIdealSize(3, &width, &height);
  EXPECT_EQ(width, static_cast<int>(link->sizeHint().width() * s));
  EXPECT_EQ(height, static_cast<int>(link->sizeHint().height() * s));
  // The variables still hold the link's size, so the zeros show that a control of another kind
  // gets both values overwritten.
  w->GetCommandLinkIdealSize(4, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

}  // namespace
}  // namespace pwtest

// Windows larger than their screen: a dialog of fixed size taller than the
// work area opens inside it with its content scrolling and its button row in
// sight and within reach; a resizable dialog put back at a saved place whose
// minimum size the screen cannot hold opens inside the work area too.
#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "foundation/LPreferences.h"
#include "tests/support/GuiTest.h"
#include "toolkit/LKeyDialog.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace pwtest {
namespace {

constexpr int kIdTopLabel = 301;
constexpr int kIdBottomLabel = 302;

// A label at the top, one far down above the button row, and the row.
void TallLayout(LWindow* w, int, int, bool withButtons) {
  w->AddStaticText(kIdTopLabel, "First line", nullptr, 20, 10, 200, 21);
  w->AddStaticText(kIdBottomLabel, "Last line", nullptr, 20, 2900, 200, 21);
  if (withButtons) w->CreateOkCancelHelpButtons();
}

// Once the window runs modally and is the active window.
Step WhenRoomWindowUp(LWindow& w, std::function<void()> action) {
  return When(
      [&w] { return w.hWindow && LCocoaWindowBase::currentModalWindow() == w.hWindow && w.hWindow->isActiveWindow(); },
      std::move(action));
}

// The scroller that shows the window's content; null when there is none.
QScrollArea* ContentScroller(LWindow& w) {
  for (QScrollArea* area : w.hWindow->findChildren<QScrollArea*>())
    if (area->widget() == w.hView) return area;
  return nullptr;
}

TEST(ScreenRoom, DialogTallerThanTheScreenScrollsWithItsButtonsInSight) {
  LDialog dialog;
  LDialogGenData data;
  data.Init("Tall", 320, 3000, TallLayout, true);
  QRect frame, area;
  bool scrolls = false, lastLineReached = false;
  const bool ok =
      RunModalWith([&] { return dialog.DoModalFromGenData(nullptr, &data); }, {WhenRoomWindowUp(dialog, [&] {
                     frame = dialog.hWindow->frameGeometry();
                     area = dialog.hWindow->screen()->availableGeometry();
                     QScrollArea* scroller = ContentScroller(dialog);
                     ASSERT_NE(scroller, nullptr);
                     scrolls = scroller->verticalScrollBar()->maximum() > 0;
                     const QRect shown(scroller->viewport()->mapToGlobal(QPoint(0, 0)), scroller->viewport()->size());
                     for (int id : {kCmdHelp, kCmdCancel, kCmdOK}) {
                       QWidget* button = Control(&dialog, id);
                       ASSERT_NE(button, nullptr) << id;
                       const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
                       EXPECT_TRUE(shown.contains(r)) << id;
                       EXPECT_EQ(dialog.hWindow->childAt(dialog.hWindow->mapFromGlobal(r.center())), button) << id;
                     }
                     // Scrolled to the end, the last line shows above the row.
                     scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
                     QWidget* last = Control(&dialog, kIdBottomLabel);
                     const QPoint centre = last->mapToGlobal(last->rect().center());
                     lastLineReached = dialog.hWindow->childAt(dialog.hWindow->mapFromGlobal(centre)) == last;
                     SaveScreenshot(&dialog, "screen-room-tall-dialog");
                     QWidget* okButton = Control(&dialog, kCmdOK);
                     QTest::mouseClick(okButton, Qt::LeftButton, {}, okButton->rect().center());
                   })});
  EXPECT_TRUE(ok);
  EXPECT_TRUE(area.contains(frame)) << frame.height() << " in " << area.height();
  EXPECT_TRUE(scrolls);
  EXPECT_TRUE(lastLineReached);
}

// The program has always shown a window (its main window) before another
// is put back at its place: the window system's frame is known from then on.
void ShowAWindowFirst() {
  LResizableDialog first;
  RunModalWith(
      [&] {
        first.Run(nullptr, "", 20, 5, 10, 1);
        return true;
      },
      {WhenRoomWindowUp(first, [&] { first.hWindow->close(); })});
}

TEST(ScreenRoom, SavedPlaceOnAScreenSmallerThanTheMinimumSizeOpensInsideIt) {
  ShowAWindowFirst();
  const char* section = "ScreenRoomResizable";
  SetProfileString(section, "Maximized", "0");
  SetProfileInt(section, "X", 0);
  SetProfileInt(section, "Y", 0);
  SetProfileInt(section, "Width", 100000);
  SetProfileInt(section, "Height", 100000);
  LResizableDialog dialog;
  QRect frame, area;
  RunModalWith(
      [&] {
        // A minimum of 400 x 300 character cells: larger than any screen.
        dialog.Run(nullptr, section, 500, 400, 400, 300);
        return true;
      },
      {WhenRoomWindowUp(dialog, [&] {
        frame = dialog.hWindow->frameGeometry();
        area = dialog.hWindow->screen()->availableGeometry();
        dialog.hWindow->close();
      })});
  EXPECT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height() << " in " << area.width() << "x"
                                    << area.height();
}

}  // namespace
}  // namespace pwtest

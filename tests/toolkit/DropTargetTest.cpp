// Drop targets: the accepted flavour found in dragged data, files dropped in
// path order, bytes of the program's own flavour, points in window pixels.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/views/LDropTarget.h"

namespace pwtest {
namespace {

// Writes down each callback as a line of text, so that a test compares the kind, order and
// position of the calls in one expectation. The drop also stores the flavour and the content it
// was handed.
class LogTarget : public LDropTarget {
 public:
  using LDropTarget::LDropTarget;
  void OnDragEnter(const LDropPoint* p) override { log.push_back("enter " + Point(p)); }
  void OnDragOver(const LDropPoint* p) override { log.push_back("over " + Point(p)); }
  void OnDragLeave() override { log.push_back("leave"); }
  void OnDrop(uint32_t flavor, LDropData** data, const LDropPoint* p) override {
    log.push_back("drop " + Point(p));
    dropFlavor = flavor;
    if (keep) {
      // Ownership moves here: kept now deletes the object, and nulling the caller's pointer leaves
      // the data with a single owner.
      kept.reset(*data);
      *data = nullptr;
    }
    // After a takeover *data is null, so the object is looked up in kept instead. The cast gives
    // null for another kind of data, and then paths stays empty.
    if (auto* files = dynamic_cast<LDropFileList*>(*data ? *data : kept.get()))
      for (LDroppedPath* n = files->paths.pHead; n; n = n->pNext) paths.push_back(n->szPath);
    if (auto* block = dynamic_cast<LDropDataBlock*>(*data ? *data : kept.get()))
      bytes.assign(reinterpret_cast<char*>(block->bytes.pData), block->bytes.nSize);
  }
  static std::string Point(const LDropPoint* p) { return std::to_string(p->x) + "," + std::to_string(p->y); }
  std::vector<std::string> log;
  std::vector<std::string> paths;
  std::string bytes;
  uint32_t dropFlavor = 0;
  bool keep = false;
  std::unique_ptr<LDropData> kept;
};

}  // namespace

TEST(DropTarget, FilesArriveInPathOrderAtWindowPixels) {
  auto w = MakeShownWindow(300, 200);
  QWidget* child = new QWidget(w->hView);  // the window's view owns it
  // The child sits 5 points in from the view's corner, so a position inside it differs from the
  // window's: 10,20 in the child must be reported as 15,25.
  child->setGeometry(5, 5, 100, 100);
  LogTarget target(w.get(), child, kFileFlavor);
  QMimeData drag;
  // The files are dragged in an order that is not the path order, so the sorting shows: b, A, c
  // must arrive as A, b, c.
  drag.setUrls(
      {QUrl::fromLocalFile("/data/b.qfx"), QUrl::fromLocalFile("/data/A.ofx"), QUrl::fromLocalFile("/data/c.csv")});
  ASSERT_TRUE(DropTargetDragEnter(&target, &drag, child, 10, 20));
  EXPECT_EQ(target.nFlavor, kFileFlavor);
  DropTargetDragOver(&target, child, 11, 21);
  ASSERT_TRUE(DropTargetDrop(&target, &drag, child, 12, 22));
  const double s = Scale();
  // Builds the expected text from points: multiply by the scale, then cut off the fraction. At a
  // scale of 1.5, 15,25 becomes 22,37.
  const auto at = [s](int x, int y) {
    return std::to_string(static_cast<int>(x * s)) + "," + std::to_string(static_cast<int>(y * s));
  };
  EXPECT_EQ(target.log, (std::vector<std::string>{"enter " + at(15, 25), "over " + at(16, 26), "drop " + at(17, 27)}));
  EXPECT_EQ(target.paths, (std::vector<std::string>{"/data/A.ofx", "/data/b.qfx", "/data/c.csv"}));
  DropTargetDragLeave(&target);
  EXPECT_EQ(target.log.back(), "leave");
  EXPECT_EQ(target.nFlavor, 0u);
  EXPECT_EQ(target.pPasteboard, nullptr);
}

TEST(DropTarget, TheProgramsOwnFlavourBringsItsBytesAndOthersAreRefused) {
  auto w = MakeShownWindow(300, 200);
  const uint32_t rows = GetDragFlavorId("application/x-pursewell-rows");
  LogTarget target(w.get(), w->hView, rows);
  QMimeData drag;
  drag.setData("text/plain", "ignored");
  // The data holds a zero byte, so its length of 3 is passed explicitly. The literal is split
  // because "\07" in one piece would be read as a single octal character.
  drag.setData("application/x-pursewell-rows", QByteArray("3\0"
                                                          "7",
                                                          3));
  ASSERT_TRUE(DropTargetDragEnter(&target, &drag, w->hView, 1, 1));
  target.keep = true;  // the target takes the data over
  ASSERT_TRUE(DropTargetDrop(&target, &drag, w->hView, 1, 1));
  EXPECT_EQ(target.dropFlavor, rows);
  EXPECT_EQ(target.bytes, std::string("3\0"
                                      "7",
                                      3));
  // The object outlives the drop because the target took it over; bytes was read from it through
  // kept.
  ASSERT_NE(target.kept, nullptr);

  LogTarget files(w.get(), w->hView, kFileFlavor);
  QMimeData text;
  text.setData("text/plain", "no files here");
  // A drag without the accepted flavour is refused before OnDragEnter runs, so the log stays
  // empty.
  EXPECT_FALSE(DropTargetDragEnter(&files, &text, w->hView, 1, 1));
  EXPECT_TRUE(files.log.empty());
}

}  // namespace pwtest

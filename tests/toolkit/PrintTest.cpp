// Printing through the print dialog's seam into a PDF printer: the set-up
// given to the dialog, the choices read back, the pages drawn in points.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPrinter>
#include <string>
#include <vector>

#include "testsupport/TestHome.h"
#include "toolkit/views/LPrint.h"

namespace {

// What the stand-in dialog saw and what it chooses.
struct Panel {
  // Counts the openings of the dialog, so a test can tell a set-up refused beforehand (0) from a
  // cancelled dialog (1).
  int shown = 0;
  QPageLayout::Orientation seenOrientation = QPageLayout::Portrait;
  QSizeF seenPoints;
  bool confirm = true;
  // chooseLast is read only when chooseFirst is above 0.
  int chooseFirst = 0, chooseLast = 0;  // 0: all pages
  bool choosePortrait = false;
  std::string file;
} g_panel;

// Takes the dialog's place through SetPrintPanelForTesting. It notes what the printer was set to
// before it changes anything, since choosePortrait overwrites the orientation. Returning false
// plays the user's Cancel.
bool StandInDialog(QPrinter* printer) {
  ++g_panel.shown;
  g_panel.seenOrientation = printer->pageLayout().orientation();
  g_panel.seenPoints = printer->pageLayout().pageSize().size(QPageSize::Point);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(g_panel.file));
  if (g_panel.choosePortrait) printer->setPageOrientation(QPageLayout::Portrait);
  if (g_panel.chooseFirst > 0) {
    // QPrinter keeps the range mode and the page numbers as separate settings, so both are set.
    printer->setPrintRange(QPrinter::PageRange);
    printer->setFromTo(g_panel.chooseFirst, g_panel.chooseLast);
  }
  return g_panel.confirm;
}

// Three pages of text, each with a frame around the printable area.
class ThreePages : public LPrintJob {
 public:
  void PrintPages(LPrintTarget* target) override {
    for (int page = 1; page <= 3; ++page) {
      target->BeginPage();
      // The size is noted for each page as it is drawn, so an empty list afterwards proves that no
      // page was started.
      sizes.push_back({target->width, target->height});
      const std::string text = "Printed page " + std::to_string(page);
      target->paintContext.DrawTextInRect(text.c_str(), 36, 36, target->width - 72, 40, 0, 0, 0, 0);
      target->paintContext.DrawLine(0, 0, target->width, 0);
      target->EndPage();
    }
  }
  // Keeps a copy of the set-up so the tests can look at it after PrintDocument has returned.
  // Returning false refuses the set-up, and no page may be drawn then.
  bool Prepare(LNativeView, LPrintSetup* chosen) override {
    prepared = *chosen;
    return accept;
  }
  bool accept = true;
  LPrintSetup prepared;
  std::vector<std::pair<int, int>> sizes;
};

std::string Info(const std::string& pdf) { return pwtest::RunProgram({"pdfinfo", pdf}); }

class Printing : public testing::Test {
 protected:
  // g_panel is global, so it starts afresh here; otherwise the choices and the count of one test
  // would reach the next.
  void SetUp() override {
    g_panel = Panel();
    g_panel.file = pwtest::MakeTempDir("print") + "/out.pdf";
    SetPrintPanelForTesting(StandInDialog);
  }
  void TearDown() override { SetPrintPanelForTesting(nullptr); }
};

}  // namespace

// Both cases write to the same file name, so the PDF has to be examined inside the loop, before
// the next case replaces it.
TEST_F(Printing, ThreePagesOfLetterAndA4IntoAPdf) {
  struct Case {
    int kind;
    const char* pageSize;
    double points[2];
  };
  for (const Case& c : {Case{18, "612 x 792 pts", {612, 792}}, Case{5, "595 x 842 pts", {595, 842}}}) {
    LPrintSetup setup;
    setup.paperKind = c.kind;
    setup.firstPage = 1;
    // Far beyond the job's three pages, so the requested range cuts none of them off.
    setup.lastPage = 65535;
    ThreePages job;
    ASSERT_TRUE(PrintDocument(nullptr, &setup, &job)) << c.kind;
    EXPECT_EQ(g_panel.seenPoints, QSizeF(c.points[0], c.points[1]));
    const std::string info = Info(g_panel.file);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find(c.pageSize), std::string::npos) << info;
    // Extracting one page at a time shows that the text is on its own page, not just somewhere in
    // the file.
    for (int page = 1; page <= 3; ++page) {
      const std::string n = std::to_string(page);
      const std::string text = pwtest::RunProgram({"pdftotext", "-f", n, "-l", n, g_panel.file, "-"});
      EXPECT_NE(text.find("Printed page " + n), std::string::npos) << text;
    }
    // The choices read back: the kind from the size, the sizes in millimetres.
    EXPECT_EQ(job.prepared.paperKind, c.kind);
    EXPECT_TRUE(job.prepared.paperValid);
    EXPECT_TRUE(job.prepared.printableValid);
    // Points to millimetres: 612 * 25.4 / 72 is 215.9 for the first case.
    EXPECT_NEAR(job.prepared.paperWidth, c.points[0] * 25.4 / 72, 0.01);
    EXPECT_LE(job.prepared.printableWidth, job.prepared.paperWidth);
    EXPECT_EQ(setup.copies, 1);
    ASSERT_EQ(job.sizes.size(), 3u);
    // The drawing width is a whole number of points, hence the tolerance of 1.
    EXPECT_NEAR(job.sizes[0].first, job.prepared.printableWidth * 72 / 25.4, 1);
  }
}

// Each end of the chosen range is moved into the requested one: 3-9 within 1-4 gives 3-4, and 1-3
// within 2-10 gives 2-3. A choice wholly outside, 7-9 within 4-6, shrinks to 6-6. With no choice
// (0, 0) the request stays as it was.
TEST_F(Printing, TheChosenRangeIsClampedIntoTheRequestedOne) {
  struct Case {
    int requestedFirst, requestedLast, chosenFirst, chosenLast, first, last;
  };
  const Case cases[] = {
      {1, 65535, 3, 5, 3, 5}, {1, 4, 3, 9, 3, 4}, {2, 10, 1, 3, 2, 3}, {1, 65535, 0, 0, 1, 65535}, {4, 6, 7, 9, 6, 6}};
  for (const Case& c : cases) {
    g_panel.chooseFirst = c.chosenFirst;
    g_panel.chooseLast = c.chosenLast;
    // A new set-up for each case, because PrintDocument writes the resulting range back into it.
    LPrintSetup setup;
    setup.paperKind = 18;
    setup.firstPage = c.requestedFirst;
    setup.lastPage = c.requestedLast;
    ThreePages job;
    ASSERT_TRUE(PrintDocument(nullptr, &setup, &job));
    EXPECT_EQ(setup.firstPage, c.first) << c.requestedFirst << "-" << c.requestedLast;
    EXPECT_EQ(setup.lastPage, c.last) << c.requestedFirst << "-" << c.requestedLast;
  }
}

TEST_F(Printing, OrientationGoesToTheDialogAndComesBack) {
  LPrintSetup setup;
  setup.paperKind = 18;
  setup.orientation = 1;
  ThreePages job;
  ASSERT_TRUE(PrintDocument(nullptr, &setup, &job));
  EXPECT_EQ(g_panel.seenOrientation, QPageLayout::Landscape);
  EXPECT_EQ(setup.orientation, 1);
  // Landscape swaps the sides of the 612 x 792 sheet.
  EXPECT_NE(Info(g_panel.file).find("792 x 612 pts"), std::string::npos);
  // The set-up still says landscape (1) when the second run starts, so the 0 afterwards can only
  // come from the dialog's choice.
  g_panel.choosePortrait = true;
  ASSERT_TRUE(PrintDocument(nullptr, &setup, &job));
  EXPECT_EQ(setup.orientation, 0);
}

// Printing can stop at three points: before the dialog, in the dialog, and in the job's Prepare.
// PrintDocument returns false for each.
TEST_F(Printing, RefusalsPrintNothing) {
  {
    LPrintSetup setup;  // kind 0 and no sizes: no dialog at all
    ThreePages job;
    EXPECT_FALSE(PrintDocument(nullptr, &setup, &job));
    EXPECT_EQ(g_panel.shown, 0);
  }
  {
    g_panel.confirm = false;  // the dialog cancelled
    LPrintSetup setup;
    setup.paperKind = 18;
    ThreePages job;
    EXPECT_FALSE(PrintDocument(nullptr, &setup, &job));
    // g_panel is not reset between the blocks, so this 1 counts only the dialog just cancelled.
    EXPECT_EQ(g_panel.shown, 1);
    EXPECT_TRUE(job.sizes.empty());
  }
  {
    // Has to be set back, or the run would end at the dialog and never reach the job's refusal.
    g_panel.confirm = true;  // the job refuses the chosen set-up
    LPrintSetup setup;
    setup.paperKind = 18;
    ThreePages job;
    job.accept = false;
    EXPECT_FALSE(PrintDocument(nullptr, &setup, &job));
    EXPECT_TRUE(job.sizes.empty());
  }
}

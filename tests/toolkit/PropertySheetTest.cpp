// Property sheets: pages built from descriptors and laid out by their
// callbacks, OK validating only the pages that were shown, the sheet fitted
// to its largest page and to its tabs, one size whichever tab is chosen.
// Screenshots of a sheet.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTabBar>
#include <QTabWidget>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/frame/LPropertySheet.h"

namespace pwtest {
namespace {

// All pages share these two ids, so a control has to be looked up through its page.
constexpr int kIdLabel = 301;
constexpr int kIdInput = 302;

// Uses the toolkit's own rounding, so the margin expected in the fit test is rounded by the same
// function as the page layouts.
int Round(double value) { return LayoutRound(value); }

// A label over an input across the page.
void PageLayout(LWindow* w, int, int, bool) {
  // The cast is unchecked: this callback may only be given to windows that are dialogs, as the
  // pages here are.
  auto* page = static_cast<LDialog*>(w);
  // Sizes are multiples of the character size, so the layout grows with the font.
  const float cw = w->fCharWidthPixels, ch = w->fCharHeightPixels;
  // The controls are created before the rows, which refer to them by id.
  w->CreateStaticText(kIdLabel, "Passwords are asked for when the file opens.");
  w->CreateTextInput(kIdInput, nullptr);
  auto* table = page->layoutRoot.AddMarginTable(w, Round(2 * cw), Round(0.94 * ch), Round(2 * cw), Round(0.94 * ch));
  // The measured text must be the same as the label's text above, or the row would not fit it.
  table->AddControlRow(kIdLabel, w->MeasureTextWidth(kIdLabel, "Passwords are asked for when the file opens."),
                       Round(1.23 * ch), 100, 0);
  table->AddSpacerRow();
  table->AddControlRow(kIdInput, Round(30 * cw), Round(1.23 * ch), 100, 0);
  table->EndBuild();
}

// A page that logs what reaches it and refuses OK while its input is empty
// (when asked to).
class LogPage : public LPropertyPage {
 public:
  // The log belongs to the test and is shared by its pages, so it shows the order of calls across
  // pages. It must outlive them.
  LogPage(std::vector<std::string>* log, const char* name, bool needsText)
      : log(log), name(name), needsText(needsText) {}
  void OnPageSelected() override { log->push_back(name + " active"); }
  void OnKillActive() override { log->push_back(name + " left"); }
  // Logs before it decides, so a refused OK appears in the log as well. False keeps the sheet
  // open.
  bool OnOK() override {
    log->push_back(name + " ok");
    char text[kShortTextSize];
    GetControlText(kIdInput, text, sizeof(text));
    // Text is only demanded when needsText is set; a first character of 0 means the input is
    // empty.
    return !needsText || text[0] != 0;
  }
  std::vector<std::string>* log;
  std::string name;
  bool needsText;
};

// Every page gets the same layout callback, so the pages differ only in title and in the size
// asked for here, in points.
LDialogGenData Descriptor(const char* title, int width, int height) {
  LDialogGenData data;
  data.Init(title, width, height, PageLayout, false);
  return data;
}

// The security page starts empty and would refuse OK. That the sheet closes when the page was
// never shown proves that it was not asked.
TEST(PropertySheet, OnlyVisitedPagesValidate) {
  for (bool visitSecond : {false, true}) {
    std::vector<std::string> log;
    LPropertySheet sheet;
    LogPage regional(&log, "regional", false), security(&log, "security", true);
    LDialogGenData regionalData = Descriptor("Regional", 200, 80), securityData = Descriptor("Security", 200, 80);
    sheet.AddPage(&regional, &regionalData, nullptr);
    sheet.AddPage(&security, &securityData, nullptr);
    // The empty step only waits until the sheet runs modally; the steps added below rely on that.
    std::vector<Step> steps = {WhenModal(&sheet, [] {})};
    if (visitSecond) {
      steps.push_back(Do([&] { sheet.SelectPage(1); }));
      steps.push_back(Do([&] { Click(Control(&sheet, kCmdOK)); }));
      // The second page refused: the sheet is still open, on that page.
      steps.push_back(Do([&] {
        EXPECT_TRUE(sheet.IsLive());
        EXPECT_EQ(sheet.GetSelectedPage(), &security);
        // With text in the input, the next OK passes both pages and ends the sheet.
        TypeText(Control(&security, kIdInput), "secret");
        Click(Control(&sheet, kCmdOK));
      }));
    } else {
      steps.push_back(Do([&] { Click(Control(&sheet, kCmdOK)); }));
    }
    EXPECT_TRUE(RunModalWith([&] { return sheet.Run(nullptr, "Pursewell Settings", 0); }, steps));
    // With the second page visited, OK is clicked twice: the first click logs both pages and
    // security refuses, the second logs both again and succeeds. The pages are asked in the order
    // they were added, not the selected one first. Closing the sheet logs no "left".
    std::vector<std::string> expected =
        visitSecond ? std::vector<std::string>{"regional active", "regional left", "security active", "regional ok",
                                               "security ok",     "regional ok",   "security ok"}
                    : std::vector<std::string>{"regional active", "regional ok"};
    EXPECT_EQ(log, expected) << "second page visited: " << visitSecond;
    // The pages' windows went with the sheet's.
    EXPECT_EQ(regional.hView, nullptr);
    EXPECT_EQ(security.hView, nullptr);
  }
}

TEST(PropertySheet, CancelValidatesNothingAndTheInitialPageIsClamped) {
  std::vector<std::string> log;
  LPropertySheet sheet;
  LogPage first(&log, "first", true), second(&log, "second", true);
  LDialogGenData a = Descriptor("First", 200, 80), b = Descriptor("Second", 200, 80);
  sheet.AddPage(&first, &a, nullptr);
  sheet.AddPage(&second, &b, "Other");
  // Start page 7 is past the last index, so the sheet opens on page 1, the second one.
  bool ended = RunModalWith([&] { return sheet.Run(nullptr, "Settings", 7); },
                            {WhenModal(&sheet, [&] { EXPECT_EQ(sheet.GetSelectedPage(), &second); }),
                             Do([&] { sheet.SelectPage(0); }), Do([&] { Click(Control(&sheet, kCmdCancel)); })});
  EXPECT_FALSE(ended);
  // The log starts with the second page, so the first is not activated on the way to it. Both
  // pages would refuse their empty inputs, yet no "ok" appears: Cancel asks neither.
  EXPECT_EQ(log, (std::vector<std::string>{"second active", "second left", "first active"}));
}

// Pairs a wide page with short labels and a narrow page with long ones, so that either the page or
// the tabs can set the sheet's width.
TEST(PropertySheet, SheetFitsThePageAndTheTabs) {
  double s = Scale();
  struct Case {
    const char* labels[3];
    int pageWidth;  // points
    const char* shot;
  } cases[] = {
      {{"Regional", "Security", "Other"}, 360, "property-sheet"},
      {{"Regional settings of the whole program", "Security and passwords", "Other things"},
       160,
       "property-sheet-long-tabs"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    LPropertySheet sheet;
    LogPage p0(&log, "0", false), p1(&log, "1", false), p2(&log, "2", false);
    LDialogGenData d0 = Descriptor("A", c.pageWidth, 120), d1 = Descriptor("B", c.pageWidth, 90),
                   d2 = Descriptor("C", c.pageWidth, 60);
    sheet.AddPage(&p0, &d0, c.labels[0]);
    sheet.AddPage(&p1, &d1, c.labels[1]);
    sheet.AddPage(&p2, &d2, c.labels[2]);
    // Filled in by the step while the sheet is open and compared after Run, when its window is
    // gone.
    int width = 0, height = 0, expectedWidth = 0;
    std::string path;
    RunModalWith(
        [&] { return sheet.Run(nullptr, "Pursewell Settings", 0); },
        {WhenModal(
             &sheet,
             [&] {
               auto* tabs = static_cast<QTabWidget*>(sheet.hTabView);
               int tabsWidth = 0;
               // Each tab counts its text width cut to whole points plus 24, scaled to pixels and
               // cut again. A text 50.7 points wide gives 50 + 24 = 74, or 148 pixels at a scale
               // of 2.
               for (int i = 0; i < 3; ++i)
                 tabsWidth += static_cast<int>(
                     s * (static_cast<int>(QFontMetricsF(tabs->tabBar()->font()).horizontalAdvance(tabs->tabText(i))) +
                          24));
               // The first page can stand for all three, since they share one width and one
               // layout.
               int content = std::max(static_cast<int>(s * p0.nMinWidth), tabsWidth);
               // The sheet adds a margin of two character widths on both sides of the content.
               expectedWidth = content + 2 * Round(2 * sheet.fCharWidthPixels);
               sheet.GetClientSize(&width, &height);
               path = SaveScreenshot(&sheet, c.shot);
             }),
         Do([&] { Click(Control(&sheet, kCmdCancel)); })});
    EXPECT_FALSE(path.empty());
    EXPECT_NEAR(width, expectedWidth, 1) << c.shot;
    // The page is at least as large as its descriptor and its layout.
    EXPECT_GE(p0.nMinWidth, c.pageWidth);
    // 120 is the height of the tallest page, the first.
    EXPECT_GE(height, static_cast<int>(120 * s));
  }
}

// Pages of different sizes: the sheet takes the largest page's size when it
// opens and keeps it whichever tab is chosen.
TEST(PropertySheet, SizeStaysWhenTheTabChanges) {
  std::vector<std::string> log;
  LPropertySheet sheet;
  // No page is the largest in both directions: Large is the tallest and Wide the widest. The sheet
  // opens on Small, so it has to take the other pages into account before they are shown.
  LogPage small(&log, "small", false), large(&log, "large", false), wide(&log, "wide", false);
  LDialogGenData d0 = Descriptor("Small", 200, 60), d1 = Descriptor("Large", 300, 220),
                 d2 = Descriptor("Wide", 380, 90);
  sheet.AddPage(&small, &d0, "Small");
  sheet.AddPage(&large, &d1, "Large");
  sheet.AddPage(&wide, &d2, "Wide");
  std::vector<std::pair<int, int>> sizes;
  auto record = [&] {
    int width = 0, height = 0;
    sheet.GetClientSize(&width, &height);
    sizes.emplace_back(width, height);
  };
  RunModalWith(
      [&] { return sheet.Run(nullptr, "Budget Properties", 0); },
      {WhenModal(&sheet, record), Do([&] { sheet.SelectPage(1); }), Do(record), Do([&] { sheet.SelectPage(2); }),
       Do(record), Do([&] { sheet.SelectPage(0); }), Do(record), Do([&] { Click(Control(&sheet, kCmdCancel)); })});
  // Four records: at opening, on each of the other two tabs and back on the first. Stopping here
  // on a wrong count also keeps front() from being called on an empty list.
  ASSERT_EQ(sizes.size(), 4u);
  for (const auto& size : sizes) EXPECT_EQ(size, sizes.front());
  const double s = Scale();
  // The width comes from Wide and the height from Large.
  EXPECT_GE(sizes.front().first, static_cast<int>(380 * s));
  EXPECT_GE(sizes.front().second, static_cast<int>(220 * s));
}

// No button of the sheet is clicked here: the page's own EndDialog or Close has to end the whole
// sheet. EndDialog with OK makes Run return true, while Close counts as Cancel.
TEST(PropertySheet, PageEndsTheSheet) {
  for (int code : {kCmdOK, kCmdCancel}) {
    std::vector<std::string> log;
    LPropertySheet sheet;
    LogPage page(&log, "page", false);
    LDialogGenData data = Descriptor("Page", 200, 80);
    sheet.AddPage(&page, &data, nullptr);
    bool ok = RunModalWith([&] { return sheet.Run(nullptr, "Settings", 0); }, {WhenModal(&sheet, [&] {
                             if (code == kCmdOK)
                               page.EndDialog(kCmdOK);
                             else
                               page.Close();
                           })});
    EXPECT_EQ(ok, code == kCmdOK);
  }
}

}  // namespace
}  // namespace pwtest

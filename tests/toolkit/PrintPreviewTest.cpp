// The print preview: pages rendered once at screen resolution, paging with
// the toolbar and keys, printing through the print dialog's seam into a PDF,
// the window without Print, an empty document and closing.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPrinter>
#include <functional>
#include <string>

#include "tests/support/GuiTest.h"
#include "testsupport/TestHome.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LCocoaToolbarImpl.h"
#include "toolkit/views/LPaperFormats.h"
#include "toolkit/views/LPrintPreviewKeys.h"
#include "toolkit/views/LPrintPreviewWindow.h"

using namespace pwtest;

namespace {

// A document of numbered pages, each with its number in large text and a
// band across the top.
class NumberedPages : public LPrintJob {
 public:
  explicit NumberedPages(int count) : pages(count) {}
  void PrintPages(LPrintTarget* target) override {
    ++runs;
    for (int page = 1; page <= pages; ++page) {
      target->BeginPage();
      const std::string text = "Preview page " + std::to_string(page);
      const int unit = static_cast<int>(target->scale);
      target->paintContext.FillRect(LGuiSolidBrush(MakeColorAlpha(40, 90, 160)), 0, 0,
                                    static_cast<float>(target->width), static_cast<float>(30 * unit));
      target->paintContext.DrawTextInRect(text.c_str(), 40 * unit, 60 * unit + page * 20 * unit,
                                          target->width - 80 * unit, 40 * unit, 0, 0, 0, 0);
      target->EndPage();
    }
  }
  bool Prepare(LNativeView, LPrintSetup*) override { return true; }
  int pages;
  int runs = 0;  // how often the pages were drawn
};

std::string g_pdf;
bool PrintToPdf(QPrinter* printer) {
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(g_pdf));
  return true;
}

class PrintPreview : public testing::Test {
 protected:
  void SetUp() override {
    FillPrintPreviewAccelerators();
    g_pdf = MakeTempDir("preview") + "/preview.pdf";
    SetPrintPanelForTesting(PrintToPdf);
  }
  void TearDown() override { SetPrintPanelForTesting(nullptr); }
};

// Runs the preview as ShowPrintPreview does, driven by the steps.
void RunPreview(LPrintPreviewWindow& window, std::vector<Step> steps) {
  RunModalWith(
      [&] {
        window.Run(nullptr, "PrintPreview", 130, 35, 60, 10);
        return true;
      },
      std::move(steps));
}

std::string StatusText(LPrintPreviewWindow& window) { return window.parts[1].szText; }

// Once the page is shown (its number in the status bar).
Step WhenOnPage(LPrintPreviewWindow& window, int page, std::function<void()> action) {
  return When(
      [&window, page] {
        return window.nCurrentPage == page && window.panel.pCurrentPage &&
               StatusText(window).rfind("Page " + std::to_string(page + 1), 0) == 0;
      },
      std::move(action));
}

bool Enabled(LPrintPreviewWindow& window, int command) { return window.LToolBar::impl->isItemEnabled(command); }

// The colour at a pixel of what the panel shows (pixels of the document).
QColor PanelPixel(LPrintPreviewWindow& window, int x, int y) {
  QWidget* view = static_cast<QWidget*>(window.panel.PaintView());
  return view->grab().toImage().pixelColor(x, y);
}

}  // namespace

TEST_F(PrintPreview, RendersEveryPageOncePagesThroughAndPrints) {
  NumberedPages job(3);
  LPrintPreviewWindow window(&job, kPaperIndexA4, false);
  const double s = Scale();
  RunPreview(window,
             {WhenOnPage(window, 0,
                         [&] {
                           // Every page was drawn once, at the screen's resolution.
                           EXPECT_EQ(job.runs, 1);
                           ASSERT_EQ(window.pages.size(), 3u);
                           for (const LPreviewPage& page : window.pages) {
                             EXPECT_EQ(page.surface, nullptr);
                             EXPECT_EQ(page.picture.GetWidth(), static_cast<int>(210 / 25.4 * 72 * s));
                             EXPECT_EQ(page.picture.GetHeight(), static_cast<int>(297 / 25.4 * 72 * s));
                           }
                           const QImage* first = static_cast<const QImage*>(window.pages[0].picture.GetNativeImage());
                           const QImage* second = static_cast<const QImage*>(window.pages[1].picture.GetNativeImage());
                           EXPECT_EQ(first->pixelColor(first->width() / 2, first->height() - 2), QColor(Qt::white));
                           EXPECT_EQ(first->pixelColor(5, 5), QColor(40, 90, 160));
                           EXPECT_NE(*first, *second);  // each page its own text
                           EXPECT_EQ(window.panel.pCurrentPage, &window.pages[0]);
                           EXPECT_EQ(StatusText(window), "Page 1 of 3");
                           EXPECT_FALSE(Enabled(window, kCmdPreviewPreviousPage));
                           EXPECT_TRUE(Enabled(window, kCmdPreviewNextPage));
                           EXPECT_TRUE(Enabled(window, kCmdPreviewPrint));
                           EXPECT_STREQ(window.LToolBar::name, "PrintPreviewWithPrint");
                           // The standard trailing items follow the preview's own.
                           EXPECT_EQ(window.LToolBar::items.Count(), 7u);
                           EXPECT_TRUE(window.LToolBar::impl->isItemVisible(kCmdHelp));
                           SaveScreenshot(&window, "PrintPreview");
                           // A click gives the panel the focus; its keys are the window's.
                           QWidget* panel = static_cast<QWidget*>(window.panel.PaintView());
                           Click(panel);
                           EXPECT_TRUE(panel->hasFocus());
                           PressKey(panel, Qt::Key_PageDown);
                         }),
              WhenOnPage(window, 1,
                         [&] {
                           EXPECT_TRUE(Enabled(window, kCmdPreviewPreviousPage));
                           window.SendCommand(kCmdPreviewNextPage);
                         }),
              WhenOnPage(window, 2,
                         [&] {
                           EXPECT_EQ(StatusText(window), "Page 3 of 3");
                           EXPECT_FALSE(Enabled(window, kCmdPreviewNextPage));
                           PressKey(window.hView, Qt::Key_PageDown);  // the last page: nothing
                           EXPECT_EQ(window.nCurrentPage, 2);
                           EXPECT_EQ(window.panel.pCurrentPage, &window.pages[2]);
                           PressKey(window.hView, Qt::Key_PageUp);
                         }),
              WhenOnPage(window, 1, [&] {
                // Ctrl+P prints the document afresh.
                PressKey(window.hView, Qt::Key_P, Qt::ControlModifier);
                EXPECT_EQ(job.runs, 2);
                PressKey(window.hView, Qt::Key_Escape);
              })});
  EXPECT_FALSE(window.IsLive());
  EXPECT_EQ(window.nCurrentPage, 1);
  const std::string info = RunProgram({"pdfinfo", g_pdf});
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
  for (int page = 1; page <= 3; ++page) {
    const std::string n = std::to_string(page);
    EXPECT_NE(RunProgram({"pdftotext", "-f", n, "-l", n, g_pdf, "-"}).find("Preview page " + n), std::string::npos);
  }
}

// Right after the window opens, before any click, the keys go to the page
// panel and turn pages (the scroll view around it would only scroll).
TEST_F(PrintPreview, KeysTurnPagesRightAfterOpening) {
  NumberedPages job(3);
  LPrintPreviewWindow window(&job, kPaperIndexA4, false);
  auto focus = [&] { return static_cast<QWidget*>(window.hWindow)->focusWidget(); };
  RunPreview(window, {WhenOnPage(window, 0,
                                 [&] {
                                   EXPECT_EQ(focus(), static_cast<QWidget*>(window.panel.PaintView()));
                                   PressKey(focus(), Qt::Key_PageDown);
                                 }),
                      WhenOnPage(window, 1,
                                 [&] {
                                   EXPECT_EQ(StatusText(window), "Page 2 of 3");
                                   PressKey(focus(), Qt::Key_PageUp);
                                 }),
                      WhenOnPage(window, 0, [&] {
                        EXPECT_EQ(StatusText(window), "Page 1 of 3");
                        PressKey(focus(), Qt::Key_Escape);
                      })});
  EXPECT_FALSE(window.IsLive());
}

TEST_F(PrintPreview, ThePageIsCentredOnGreyOrScrolledFromItsLeftEdge) {
  NumberedPages job(1);
  LPrintPreviewWindow window(&job, kPaperIndexLetter, false);
  RunPreview(window, {WhenOnPage(window, 0, [&] {
               const int iw = window.pages[0].picture.GetWidth();
               EXPECT_EQ(iw, static_cast<int>(612 * Scale()));
               const int cw = window.panel.GetClientWidth();
               int w = 0, h = 0;
               LPaintContext measure;
               window.panel.Paint(&measure, &h, &w, true);
               EXPECT_EQ(w, iw);
               const int margin = cw > iw ? (cw - iw) / 2 : 0;
               const int y = static_cast<int>(200 * Scale());  // below the band and the text
               if (margin > 0) {
                 // Grey on both sides, the page in the middle, no
                 // horizontal scrolling.
                 EXPECT_FALSE(window.panel.IsHorizontalScrollerVisible());
                 EXPECT_EQ(PanelPixel(window, margin / 2, y), QColor(128, 128, 128));
                 EXPECT_EQ(PanelPixel(window, cw - margin / 2, y), QColor(128, 128, 128));
                 EXPECT_EQ(PanelPixel(window, margin + 2, y), QColor(Qt::white));
               } else {
                 // Wider than the panel: scrolled, the page starts at the document's edge.
                 EXPECT_TRUE(window.panel.IsHorizontalScrollerVisible());
                 EXPECT_EQ(PanelPixel(window, 2, y), QColor(Qt::white));
               }
               window.SendCommand(kCmdFrameClose);
             })});
  EXPECT_FALSE(window.IsLive());
}

TEST_F(PrintPreview, WithoutPrintAndWithoutPages) {
  NumberedPages job(0);
  LPrintPreviewWindow window(&job, 24, true);  // 24 names no format
  RunPreview(window, {When([&] { return StatusText(window) == "Page 0 of 0"; },
                           [&] {
                             EXPECT_TRUE(window.pages.empty());
                             EXPECT_EQ(window.panel.pCurrentPage, nullptr);
                             EXPECT_STREQ(window.LToolBar::name, "PrintPreviewWithoutPrint");
                             EXPECT_FALSE(window.LToolBar::impl->isItemVisible(kCmdPreviewPrint));
                             EXPECT_FALSE(Enabled(window, kCmdPreviewNextPage));
                             EXPECT_FALSE(Enabled(window, kCmdPreviewPreviousPage));
                             EXPECT_EQ(PanelPixel(window, 10, 10), QColor(100, 100, 100));
                             SaveScreenshot(&window, "PrintPreviewEmpty");
                             PressKey(window.hView, Qt::Key_W, Qt::ControlModifier);
                           })});
  EXPECT_FALSE(window.IsLive());

  // An index that names no format renders A4 pages.
  NumberedPages one(1);
  LPrintPreviewWindow a4(&one, 24, true);
  RunPreview(a4, {WhenOnPage(a4, 0, [&] {
               EXPECT_EQ(a4.pages[0].picture.GetWidth(), static_cast<int>(210 / 25.4 * 72 * Scale()));
               a4.SendCommand(kCmdCancel);
             })});
}

// A report on paper: its rows laid out in pages (title and subtitle, column
// headings, rows wrapping inside their columns and continuing across pages,
// rules, the grid and the page footer), drawn on printed pages, on the print
// preview's pages and into PDF files; and the report view's Print and
// Preview commands.
//
// Not for the rows themselves (LReport.h) nor for what is done with a PDF
// file (LReportOutput.h).
#pragma once

#include <cstdint>

#include "app/reports/LReport.h"
#include "toolkit/views/LPDFPaintTarget.h"
#include "toolkit/views/LPrint.h"

// The most columns a report's pages lay out.
constexpr int kMostReportColumns = 32;

// The report as a printable document.
class LReportPrintJob : public LPrintJob {
 public:
  LReportPrintJob(LProfile* profile, LReport* report) : pProfile(profile), pReport(report) {}
  // Draws the report with DrawReport.
  void PrintPages(LPrintTarget* target) override;
  // Accepts the set-up as the print dialog left it.
  bool Prepare(LNativeView owner, LPrintSetup* setup) override;

  LProfile* pProfile;  // the book the report reads its page options from; not owned
  LReport* pReport;    // rows built; not owned
};

// The page's frame, in the target's pixels.
struct LReportPageFrame {
  int top = 0;           // margin above the content, below the printable origin
  int side = 0;          // margin left and right of the content
  int contentWidth = 0;  // page width less both side margins
  int halfWidth = 0;     // half the content width
  int bottomLimit = 0;   // y below which no row is drawn
  int contentHeight = 0;
  bool noFooter = false;  // pages without the footer (no report asks for it)
};

// One column's place on the page, in pixels.
struct LReportColumnRect {
  int left = 0;       // the column's left edge (a grid line)
  int textLeft = 0;   // where its text starts
  int right = 0;      // its right edge (the next column's left)
  int textRight = 0;  // where its text ends
};

// The page surface the layout draws on: a printer or preview page, or a PDF
// page. Width and height are valid once the first page has begun.
class LReportPageSurface {
 public:
  virtual ~LReportPageSurface() = default;
  virtual void BeginPage() = 0;
  virtual void EndPage() = 0;
  virtual LPaintContext& Context() = 0;
  virtual int PageWidth() = 0;
  virtual int PageHeight() = 0;
  double dpi = 72;   // pixels per inch
  double scale = 1;  // font and printable-origin scale
  int originX = 0;   // printable area's origin, points
  int originY = 0;
};

// Lays the columns out within the content width (measured in the context's
// current font, the 13.2 body font): each column's natural width from its
// character count, or its least text width (leastWidths[i], pixels; none
// when null) when that is wider, the spare width shared by the stretching
// columns, or, when the columns do not fit, narrower cell margins. Answers
// the count laid out (at most kMostReportColumns).
int LayoutReportColumns(LPaintContext& context, const LVColDynamicGlobal* columns, const LReportPageFrame& frame,
                        LReportColumnRect rects[kMostReportColumns], const int* leastWidths = nullptr);
// The longest leading part of the text that, wrapped within the width in the
// context's font, is no taller than the height (at least one character, so
// that a cell always moves on); a cut within a UTF-8 character never happens.
int SplitCellTextToFit(LPaintContext& context, const char* text, int width, int height);
// The footer of the page: the report's page header above the content and
// "<prefix> page <n>" in the bottom margin, both right-aligned.
void DrawReportPageFooter(LReportPageSurface& surface, const LReport& report, const LReportPageFrame& frame,
                          unsigned long page);
// The table from the current y to the last row, breaking pages as needed;
// begins and ends the pages after the first, ends the last one.
void DrawReportRows(LReportPageSurface& surface, const LReport& report, const LReportPageFrame& frame,
                    const LReportColumnRect* rects, int columnCount, int y);

// All pages of the report on a printer or preview target: it begins the
// first page and ends the last.
void DrawReport(LPrintTarget* target, LReportPrintJob* job);
// All pages of the report into the PDF target (pages of its paper).
void DrawReportPDF(LPDFPaintTarget* target, LReportPrintJob* job);

// The paper kind (a row of the paper-size table) the book's PaperSize asks
// for: Letter, Legal, else A4 (a value that names no paper prints on A4).
int GetReportPrintPaperKind(LProfile* profile);
// The page format of PDF files and the preview: 0 A4, 1 Letter, 2 Legal,
// 12 added for a landscape report.
int GetReportPaperCode(const LReportPrintJob& job);

// The report view's Print: the print dialog, then the pages.
void PrintReport(LReport* report, LNativeView owner);
// The report view's Preview window.
void PreviewReport(LReport* report, LNativeView owner);

// The report's page layout (LReportPrint.h): margins from the book's
// options, the title block, column fitting, rows with page breaks and split
// cells, rules, the grid and the footer; Print and Preview.
#include "app/reports/LReportPrint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "datastore/LAppTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPaperSizes.h"
#include "toolkit/views/LPaperFormats.h"
#include "toolkit/views/LPrintPreviewWindow.h"

namespace {

constexpr const char* kReportFontFamily = "Helvetica";
constexpr double kDefaultMarginInches = 0.75;
constexpr int kWeightRegular = 400;
constexpr int kWeightBold = 700;
// A cell's text never wraps inside this height when it is measured.
constexpr float kUnboundedHeight = 1.0e7f;

// The book's Options row: PaperSize and the margins (inches, stored as text).
struct LPageOptions {
  int paperSize = 0;
  double marginTopBottom = kDefaultMarginInches;
  double marginSides = kDefaultMarginInches;
};

// Reads the number at the start of the text and ignores whatever follows it, so "0.5 in" gives
// 0.5. Empty text, text that does not start with a number, a negative value, or 10 and above gives
// the fallback. 0 is accepted as a real margin.
double ParseInches(const char* text, double fallback) {
  double value = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  return error == std::errc() && rest != text && value >= 0 && value < 10 ? value : fallback;
}

// Without a document, a store or an "Options" row the defaults stand, so callers need no check of
// their own. Each margin falls back separately: an unreadable side margin leaves a good top margin
// in force.
LPageOptions ReadPageOptions(LProfile* profile) {
  LPageOptions options;
  if (!profile || !profile->pStore) return options;
  LAppTable misc(profile->pStore, "Misc");
  LTransaction row;
  if (!misc.table.FindByKey(row, "Options")) return options;
  options.paperSize = row.GetInt("PaperSize", 0);
  char text[kShortTextSize];
  row.GetString("MarginTopBottom", "", text);
  options.marginTopBottom = ParseInches(text, kDefaultMarginInches);
  row.GetString("MarginSides", "", text);
  options.marginSides = ParseInches(text, kDefaultMarginInches);
  return options;
}

// The fonts of the pages; sizes are whole pixels of the target.
struct LReportFonts {
  LGuiFont body;      // 13.2 regular: measures columns, activity rows, footer spacing
  LGuiFont cell;      // 12 regular
  LGuiFont heading;   // 12 bold
  LGuiFont title;     // 21.6 bold
  LGuiFont subtitle;  // 13.2 regular

  // The cast cuts the fraction off, so sizes do not grow evenly with the scale: at scale 1 the
  // body is 13 and the title 21, at scale 2 they are 26 and 43. Measuring and drawing must
  // therefore use fonts built with the same scale.
  explicit LReportFonts(double scale) {
    auto size = [scale](double base) { return static_cast<int>(base * scale); };
    body.InitPageFont(kReportFontFamily, size(13.2), kWeightRegular);
    cell.InitPageFont(kReportFontFamily, size(12), kWeightRegular);
    heading.InitPageFont(kReportFontFamily, size(12), kWeightBold);
    title.InitPageFont(kReportFontFamily, size(21.6), kWeightBold);
    subtitle.InitPageFont(kReportFontFamily, size(13.2), kWeightRegular);
  }
};

// Height and width of the text wrapped within the width, rounded up.
void Measure(LPaintContext& context, const char* text, int width, int* outWidth, int* outHeight) {
  float w = 0, h = 0;
  LDrawTextFormat format;
  // The same line mode that DrawWrapped passes, so a measured height matches the lines that are
  // later drawn.
  format.lineMode = 1;
  // A width below 1, possible when margins use up the page, is raised to 1 so that the text is
  // still measured in a real rectangle.
  context.MeasureText(&w, &h, text, {0, 0, static_cast<float>(std::max(width, 1)), kUnboundedHeight}, format);
  if (outWidth) *outWidth = static_cast<int>(std::ceil(w));
  if (outHeight) *outHeight = static_cast<int>(std::ceil(h));
}

int MeasureHeight(LPaintContext& context, const char* text, int width) {
  int height = 0;
  Measure(context, text, width, nullptr, &height);
  return height;
}

// Wrapped text, top-aligned, in the rectangle.
void DrawWrapped(LPaintContext& context, const char* text, int alignment, int x, int y, int width, int height) {
  context.DrawTextInRect(text, x, y, width, height, alignment, kAlignTop, 1, kTrimNone);
}

// A report column's alignment (0 left, 1 right, 2 centre) as a text
// alignment.
int TextAlignment(uint64_t columnAlignment) {
  if (columnAlignment == kColumnRight) return kAlignRight;
  if (columnAlignment == kColumnCentre) return kAlignCenter;
  return kAlignLeft;
}

void Rule(LPaintContext& context, int x1, int y, int x2) { context.DrawLine(x1, y, x2, y); }

// The list ends at the first null title; an empty title still counts as a column. The cap keeps
// column indexes inside the fixed arrays of kMostReportColumns entries, and a null list gives 0.
int CountColumns(const LVColDynamicGlobal* columns) {
  int n = 0;
  while (columns && columns[n].title && n < kMostReportColumns) ++n;
  return n;
}

// The printer's target as a page surface.
class PrintSurface : public LReportPageSurface {
 public:
  explicit PrintSurface(LPrintTarget* target) : target(target) {
    dpi = target->resolution;
    scale = target->scale;
    originX = target->imageableX;
    originY = target->imageableY;
  }
  void BeginPage() override {
    target->BeginPage();
    // The preview learns its resolution when its first page begins.
    dpi = target->resolution;
    // The scale is read again together with the resolution because the fonts are sized from it.
    // DrawReportOn therefore begins the page before it reads either value.
    scale = target->scale;
  }
  void EndPage() override { target->EndPage(); }
  LPaintContext& Context() override { return target->paintContext; }
  int PageWidth() override { return target->width; }
  int PageHeight() override { return target->height; }

 private:
  LPrintTarget* target;
};

// A PDF file as a page surface: no printable-area offset, scale 1.
class PDFSurface : public LReportPageSurface {
 public:
  // The scale and the origin are left at the base class's values; only the resolution comes from
  // the target.
  explicit PDFSurface(LPDFPaintTarget* target) : target(target) { dpi = target->resolution; }
  void BeginPage() override { target->BeginPage(); }
  void EndPage() override { target->EndPage(); }
  LPaintContext& Context() override { return target->paintContext; }
  int PageWidth() override { return static_cast<int>(target->pageWidth); }
  int PageHeight() override { return static_cast<int>(target->pageHeight); }

 private:
  LPDFPaintTarget* target;
};

// The text of a cell as printed (a date in the printed-date format): three
// blanks per indent level before the first column's text, three per pad
// level after the last column's.
std::string CellText(const LReport& report, const LReportRow& row, const LReportCell* cell, int column,
                     int columnCount) {
  // A row may hold fewer cells than the report has columns; the missing ones print as empty text.
  std::string text = cell ? cell->text.c_str() : "";
  if (cell && report.pProfile && IsReportDateColumn(report, column)) {
    char printed[kShortTextSize];
    FormatDocumentDate(*report.pProfile, text.c_str(), printed);
    // A cell that holds no date (a heading in the column) stays as it is.
    if (std::strcmp(printed, "INVALID DATE") != 0) text = printed;
  }
  // Indent 2 puts six blanks before the text; negative levels count as 0. In a report with one
  // column that column gets both the indent and the trailing pad. The blanks are part of the text,
  // so they count when the cell is measured and split.
  if (column == 0) text.insert(0, static_cast<size_t>(std::max(row.nIndent, 0)) * 3, ' ');
  if (column == columnCount - 1) text.append(static_cast<size_t>(std::max(row.nTrailingPad, 0)) * 3, ' ');
  return text;
}

// The font a row is drawn in.
const LGuiFont& RowFont(const LReportFonts& fonts, const LReportRow& row) {
  // Measuring and drawing both choose the font here; if they differed, row heights and date widths
  // would no longer fit the text.
  return row.nKind == kReportRowActivity ? fonts.body : row.nKind == kReportRowBold ? fonts.heading : fonts.cell;
}

// The least width of each column's text: the widest date it prints, in its
// row's font, so that a date is never wrapped over two lines; 0 for a
// column without dates.
std::vector<int> WidestDates(LPaintContext& context, const LReport& report, const LReportFonts& fonts) {
  const int columnCount = CountColumns(report.pColumns);
  std::vector<int> widths(static_cast<size_t>(columnCount), 0);
  for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext) {
    if (row->nKind == kReportRowHidden) continue;
    const LReportCell* cell = row->lstCells.pHead;
    for (int i = 0; i < columnCount && cell; ++i, cell = cell->pNext) {
      // The stored text is tested for a date, but the width below is taken from CellText, which
      // has the printed format and the blanks.
      if (LocaleDateSortKey(cell->text.c_str()) == 0) continue;
      context.SetFont(RowFont(fonts, *row));
      float w = 0, h = 0;
      context.MeasureText(&w, &h, CellText(report, *row, cell, i, columnCount).c_str(), {0, 0, 0, 0},
                          LDrawTextFormat{});
      // Rounded up and one pixel wider, so that a date whose width equals the column's does not
      // wrap through rounding.
      widths[static_cast<size_t>(i)] = std::max(widths[static_cast<size_t>(i)], static_cast<int>(std::ceil(w)) + 1);
    }
  }
  return widths;
}

// Draws one row (its cells given as texts) at y with the row's height.
void DrawRowCells(LPaintContext& context, const LReportRow& row, const LVColDynamicGlobal* columns,
                  const LReportColumnRect* rects, int columnCount, const std::vector<std::string>& texts, int y,
                  int height, bool complete) {
  // The cell list supplies only the styles; the texts come from the caller, because a split row
  // draws changed texts with the same cells. When the cells run out before the columns, the
  // remaining columns have style 0.
  const LReportCell* cell = row.lstCells.pHead;
  for (int i = 0; i < columnCount; ++i, cell = cell ? cell->pNext : nullptr) {
    const LReportColumnRect& r = rects[i];
    const int width = r.textRight - r.textLeft;
    DrawWrapped(context, texts[static_cast<size_t>(i)].c_str(), TextAlignment(columns[i].alignment), r.textLeft, y,
                width, height);
    const int style = cell ? cell->nStyle : 0;
    // The rules lie outside the row's own height, 2 and 4 below it and 2 above it. They fit in the
    // gap that DrawReportRows leaves between rows.
    if (style & kCellUnderline) Rule(context, r.textLeft, y + height + 2, r.textRight);
    if (style & kCellDoubleUnderline) {
      Rule(context, r.textLeft, y + height + 2, r.textRight);
      Rule(context, r.textLeft, y + height + 4, r.textRight);
    }
    if (style & kCellRuleAbove) Rule(context, r.textLeft, y - 2, r.textRight);
  }
  // The row's own rule goes under the last column only, and is held back while the row is drawn in
  // pieces.
  if (complete && row.bRule && columnCount > 0)
    Rule(context, rects[columnCount - 1].textLeft, y + height + 2, rects[columnCount - 1].textRight);
}

// Draws the title block, lays out the columns and draws the rows; the
// first page begins here and the last one ends in DrawReportRows.
void DrawReportOn(LReportPageSurface& surface, LReport& report, LProfile* profile) {
  const LPageOptions options = ReadPageOptions(profile);
  // Must come before dpi and scale are read, since a print surface may learn them only when its
  // page begins.
  surface.BeginPage();
  LPaintContext& context = surface.Context();
  context.ResetPen();
  const double dpi = surface.dpi;
  LReportPageFrame frame;
  // Margins count from the paper's edge while drawing starts at the printable area, so the
  // printer's offset is taken off. With no offset, 0.75 inch at 96 dpi gives top 72; on a page
  // 1056 high contentHeight is then 912 and bottomLimit 984.
  frame.top = static_cast<int>(options.marginTopBottom * dpi) - static_cast<int>(surface.originY * surface.scale);
  frame.side = static_cast<int>(options.marginSides * dpi) - static_cast<int>(surface.originX * surface.scale);
  frame.contentWidth = surface.PageWidth() - 2 * frame.side;
  frame.halfWidth = frame.contentWidth / 2;
  frame.contentHeight = surface.PageHeight() - 2 * frame.top;
  frame.bottomLimit = surface.PageHeight() - frame.top;

  const LReportFonts fonts(surface.scale);
  context.SetFont(fonts.title);
  const int titleHeight = MeasureHeight(context, report.szTitle, frame.contentWidth);
  DrawWrapped(context, report.szTitle, kAlignRight, frame.side, frame.top, frame.contentWidth, frame.contentHeight);
  // The subtitle starts 0.3 inch below the measured title, so a title that wraps over several
  // lines pushes it and the table down.
  int y = frame.top + titleHeight + static_cast<int>(dpi * 0.3);
  context.SetFont(fonts.subtitle);
  const int subtitleHeight = MeasureHeight(context, report.szSubtitle, frame.contentWidth);
  DrawWrapped(context, report.szSubtitle, kAlignRight, frame.side, y, frame.contentWidth, frame.contentHeight);
  // This y, half an inch below the subtitle, holds for the first page only; later pages start
  // their table at frame.top.
  y = std::max(y + subtitleHeight, frame.top) + static_cast<int>(dpi * 0.5);

  LReportColumnRect rects[kMostReportColumns];
  const std::vector<int> dateWidths = WidestDates(context, report, fonts);
  // LayoutReportColumns measures with the font that is set, and WidestDates has left a row's font
  // behind, so the body font must be set after that call.
  context.SetFont(fonts.body);
  const int columnCount = LayoutReportColumns(context, report.pColumns, frame, rects, dateWidths.data());
  DrawReportRows(surface, report, frame, rects, columnCount, y);
}

}  // namespace

// ---- Columns ----

int LayoutReportColumns(LPaintContext& context, const LVColDynamicGlobal* columns, const LReportPageFrame& frame,
                        LReportColumnRect rects[kMostReportColumns], const int* leastWidths) {
  const int n = CountColumns(columns);
  if (n == 0) return 0;
  int sampleWidth = 0;
  {
    float w = 0, h = 0;
    context.MeasureText(&w, &h, "12345678901234567890", {0, 0, 0, 0}, LDrawTextFormat{});
    sampleWidth = static_cast<int>(std::ceil(w));
  }
  // The average width of a digit in the current font; twenty digits are measured at once to lessen
  // rounding. A sample 140 wide gives cw 7 and unit 5, so a column of 10 characters gets 50, or
  // its widest date if that is more.
  const int cw = sampleWidth / 20;
  const int unit = static_cast<int>(cw * 0.8);
  int natural[kMostReportColumns];
  int naturalSum = 0, stretchChars = 0;
  for (int i = 0; i < n; ++i) {
    natural[i] = std::max(columns[i].width * unit, leastWidths ? leastWidths[i] : 0);
    naturalSum += natural[i];
    if (columns[i].stretch) stretchChars += columns[i].width;
  }
  // What is left of the content width after each column has a margin of cw on both sides. With cw
  // 7, three columns and natural widths of 300 in all, a width of 600 leaves 600 - 42 - 300 = 258.
  const int spare = frame.contentWidth - 2 * cw * n - naturalSum;
  int margin = cw;
  if (spare >= 0) {
    int remaining = spare;
    // Each stretch column takes its part of what is still left, by its character width, so no
    // pixel is lost to rounding. With 258 to spare and stretch widths 20 and 30, the first gets 20
    // * 258 / 50 = 103 and the second all of the remaining 155. Without stretch characters the
    // loop does not run, which also avoids dividing by zero.
    for (int i = 0; i < n && stretchChars > 0; ++i) {
      if (!columns[i].stretch) continue;
      const int share = columns[i].width * remaining / stretchChars;
      natural[i] += share;
      remaining -= share;
      stretchChars -= columns[i].width;
    }
  } else {
    // Too little room is taken from the margins, not from the text. The shortage is shared over
    // the 2 * n margins and rounded up: 20 missing in three columns gives (20 + 5) / 6 = 4, so a
    // margin of 7 becomes 3. The lower limit keeps neighbouring texts apart, and when it applies
    // the table can be wider than the content.
    const int over = (-spare + 2 * n - 1) / (2 * n);
    margin = std::max(cw - over, (unit + n - 1) / n);
  }
  int x = frame.side;
  for (int i = 0; i < n; ++i) {
    rects[i].left = x;
    rects[i].textLeft = x + margin;
    rects[i].textRight = rects[i].textLeft + natural[i];
    rects[i].right = rects[i].textRight + margin;
    // Each column starts where the one before ends, so one grid line serves both.
    x = rects[i].right;
  }
  return n;
}

// ---- Rows ----

int SplitCellTextToFit(LPaintContext& context, const char* text, int width, int height) {
  // Returns a length in bytes. For text that is not empty this is never 0: if not even the first
  // character fits, that character is returned, so a caller that cuts repeatedly moves on. The
  // text is UTF-8, and "é1" may be cut after byte 2 or 3 but not after 1. A cut can fall inside a
  // word.
  const int length = static_cast<int>(std::strlen(text));
  // Character starts: a cut is made only before one of them (or at the end).
  std::vector<int> cuts;
  for (int i = 1; i <= length; ++i)
    if (i == length || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  if (cuts.empty()) return 0;
  // The longest prefix that fits; heights grow with the prefix.
  int low = 0, high = static_cast<int>(cuts.size()) - 1, best = cuts.front();
  while (low <= high) {
    const int mid = (low + high) / 2;
    const std::string part(text, static_cast<size_t>(cuts[static_cast<size_t>(mid)]));
    if (MeasureHeight(context, part.c_str(), width) <= height) {
      best = cuts[static_cast<size_t>(mid)];
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return best;
}

void DrawReportPageFooter(LReportPageSurface& surface, const LReport& report, const LReportPageFrame& frame,
                          unsigned long page) {
  // Leaves out the header line at the top of the page as well as the page number.
  if (frame.noFooter) return;
  LPaintContext& context = surface.Context();
  const LReportFonts fonts(surface.scale);
  context.SetFont(fonts.body);
  // One line of the body font is the unit of spacing: the header begins two lines above the
  // content, and the page number one line below it. Both lie in the top and bottom margins, which
  // the rows leave free.
  const int f = MeasureHeight(context, "0", surface.PageWidth());
  context.SetFont(fonts.cell);
  context.DrawTextInRect(report.szPageHeader, frame.side, frame.top - 2 * f, frame.contentWidth, 2 * f, kAlignRight,
                         kAlignTop, 1, kTrimNone);
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "%s page %lu", report.szFooterPrefix, page);
  context.DrawTextInRect(text, frame.side, surface.PageHeight() - frame.top + f, frame.contentWidth, frame.top - f,
                         kAlignRight, kAlignTop, 1, kTrimNone);
}

void DrawReportRows(LReportPageSurface& surface, const LReport& report, const LReportPageFrame& frame,
                    const LReportColumnRect* rects, int columnCount, int y) {
  // The caller has already begun the first page and drawn what stands above y; this method begins
  // the later pages and ends every one, including the last.
  const LReportFonts fonts(surface.scale);
  const LVColDynamicGlobal* columns = report.pColumns;
  // A pointer rather than a reference, because breakPage must point it at the new page's context.
  LPaintContext* context = &surface.Context();
  context->SetFont(fonts.heading);
  const int lineHeight = MeasureHeight(*context, "0", surface.PageWidth());
  const int gap = lineHeight / 2;
  // Blank space of 0.2 inch kept at the bottom of the last page, 19 pixels at 96 dpi.
  const int reserve = static_cast<int>(surface.dpi * 0.2);
  const int tableRight = columnCount ? rects[columnCount - 1].right : frame.side;
  const int tableLeft = columnCount ? rects[0].left : frame.side;

  bool headings = false;
  int headingHeight = 0;
  for (int i = 0; i < columnCount; ++i) {
    // Columns with empty titles do not count; if every title is empty, no heading row is drawn.
    // The tallest wrapped title sets the height for all.
    if (!columns[i].title[0]) continue;
    headings = true;
    headingHeight =
        std::max(headingHeight, MeasureHeight(*context, columns[i].title, rects[i].textRight - rects[i].textLeft));
  }

  unsigned long page = 1;
  int tableTop = y;
  int rowsOnPage = 0;
  // Opens the table at the current y, on the first page and after each page break, so headings
  // repeat on every page. They appear only in a report with a grid. tableTop is kept for drawGrid,
  // which can draw the frame only once the bottom is known.
  auto startTable = [&] {
    tableTop = y;
    y += gap;
    rowsOnPage = 0;
    if (headings && report.bGrid) {
      context->SetFont(fonts.heading);
      for (int i = 0; i < columnCount; ++i)
        DrawWrapped(*context, columns[i].title, TextAlignment(columns[i].alignment), rects[i].textLeft, y,
                    rects[i].textRight - rects[i].textLeft, headingHeight);
      y += headingHeight + gap;
      Rule(*context, tableLeft, y, tableRight);
      y += gap;
    }
  };
  auto drawGrid = [&](int bottom) {
    if (!report.bGrid || columnCount == 0) return;
    Rule(*context, tableLeft, tableTop, tableRight);
    Rule(*context, tableLeft, bottom, tableRight);
    for (int i = 0; i < columnCount; ++i) context->DrawLine(rects[i].left, tableTop, rects[i].left, bottom);
    context->DrawLine(tableRight, tableTop, tableRight, bottom);
  };
  // The order matters: grid and footer belong to the page being finished and must be drawn before
  // EndPage. The context is then fetched again and its pen reset, and startTable sets rowsOnPage
  // to 0. A broken page's grid runs to the bottom limit, however far its rows reached.
  auto breakPage = [&] {
    drawGrid(frame.bottomLimit);
    DrawReportPageFooter(surface, report, frame, page++);
    surface.EndPage();
    surface.BeginPage();
    context = &surface.Context();
    context->ResetPen();
    y = frame.top;
    startTable();
  };

  startTable();
  int rowCount = 0;
  for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext) ++rowCount;
  std::vector<std::string> texts(static_cast<size_t>(columnCount));
  for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext) {
    if (row->nKind == kReportRowHidden) continue;
    const LGuiFont& font = RowFont(fonts, *row);
    const LReportCell* cell = row->lstCells.pHead;
    for (int i = 0; i < columnCount; ++i, cell = cell ? cell->pNext : nullptr)
      texts[static_cast<size_t>(i)] = CellText(report, *row, cell, i, columnCount);
    const bool last = row->pNext == nullptr;
    const int lastReserve = last ? reserve : 0;
    bool complete = true;  // the row is drawn whole (not the rest of a split cell)
    // Each pass measures the row against the space left and either draws it, splits it or breaks
    // the page and tries again. The texts are measured anew each time because a split changes
    // them.
    for (;;) {
      // Set on every pass, since breakPage draws the footer and headings in other fonts.
      context->SetFont(font);
      int rowHeight = 0, tallest = 0;
      for (int i = 0; i < columnCount; ++i) {
        const int h =
            MeasureHeight(*context, texts[static_cast<size_t>(i)].c_str(), rects[i].textRight - rects[i].textLeft);
        if (h > rowHeight) rowHeight = h, tallest = i;
      }
      const int space = frame.bottomLimit - y;
      // A last row that fits but would use up the reserve moves to a new page. With space 40, row
      // height 30 and reserve 19, 30 fits but 49 does not, so the page breaks. A last row too tall
      // for the space is left to the split below.
      const bool reserveBreak =
          last && rowCount > 1 && !report.bNoBottomReserve && rowHeight <= space && rowHeight + reserve > space;
      // A page that has no row yet takes the row whatever its size, so that
      // every row moves on.
      if (rowsOnPage > 0 && (space < gap + lineHeight || reserveBreak)) {
        breakPage();
        continue;
      }
      // A row may run slightly over before it is split: with lineHeight 14 and gap 7, a row that
      // is not the last is drawn whole up to 7 pixels beyond the space.
      if (rowHeight + gap + lastReserve > space + lineHeight) {
        const std::string whole = texts[static_cast<size_t>(tallest)];
        const int width = rects[tallest].textRight - rects[tallest].textLeft;
        const int room = space - lastReserve;
        const int cut = room > 0 ? SplitCellTextToFit(*context, whole.c_str(), width, room) : 0;
        // Breaks only if the page already has a row. On a page without rows another break would
        // give the same room again and never end.
        if (cut <= 0 && rowsOnPage > 0) {
          breakPage();
          continue;
        }
        const int taken = std::max(cut, 1);
        texts[static_cast<size_t>(tallest)] = whole.substr(0, static_cast<size_t>(taken));
        // The first piece is drawn with the other cells' full texts; clearing them afterwards
        // keeps them from being printed again on the next page.
        DrawRowCells(*context, *row, columns, rects, columnCount, texts, y, std::max(room, lineHeight), false);
        // The rest of that cell continues the row on the next page, alone.
        for (std::string& text : texts) text.clear();
        texts[static_cast<size_t>(tallest)] = whole.substr(static_cast<size_t>(taken));
        ++rowsOnPage;
        complete = false;
        // Only blanks are left, for example the pad after the last column's text, so the row ends
        // here instead of starting a page with an empty piece.
        if (texts[static_cast<size_t>(tallest)].find_first_not_of(' ') == std::string::npos) {
          y += std::max(room, lineHeight) + gap;
          break;
        }
        // The next pass measures the rest on the new page, where it may be split again; a long
        // cell can run over several pages.
        breakPage();
        continue;
      }
      DrawRowCells(*context, *row, columns, rects, columnCount, texts, y, rowHeight, complete);
      y += rowHeight + gap;
      ++rowsOnPage;
      break;
    }
  }
  // On the last page the grid runs down to the reserve when there is room, else it ends at the
  // last row. With bottomLimit 984 and reserve 19, y 500 gives 965, and y 970 stays 970. A report
  // without rows still gets its headings, grid and footer.
  const int bottom = frame.bottomLimit - y > reserve ? frame.bottomLimit - reserve : y;
  drawGrid(bottom);
  DrawReportPageFooter(surface, report, frame, page);
  surface.EndPage();
}

// ---- Targets ----

void DrawReport(LPrintTarget* target, LReportPrintJob* job) {
  // The surface only borrows the target and lives for this one call, in which the whole report is
  // drawn.
  PrintSurface surface(target);
  DrawReportOn(surface, *job->pReport, job->pProfile);
}

void DrawReportPDF(LPDFPaintTarget* target, LReportPrintJob* job) {
  PDFSurface surface(target);
  DrawReportOn(surface, *job->pReport, job->pProfile);
}

void LReportPrintJob::PrintPages(LPrintTarget* target) { DrawReport(target, this); }

// Nothing is worked out ahead: page breaks are found while drawing, so no page count exists before
// then.
bool LReportPrintJob::Prepare(LNativeView, LPrintSetup*) { return true; }

// ---- Paper ----

int GetReportPrintPaperKind(LProfile* profile) {
  switch (ReadPageOptions(profile).paperSize) {
    case kPaperIndexLetter:
      return kPaperLetter;
    case kPaperIndexLegal:
      return kPaperLegal;
    // A document without options, or with another paper size, prints on A4; GetReportPaperCode
    // makes the same choice for the preview, and the two must stay in step.
    default:
      return kPaperA4;
  }
}

int GetReportPaperCode(const LReportPrintJob& job) {
  const int paperSize = ReadPageOptions(job.pProfile).paperSize;
  int code = paperSize == kPaperIndexLetter || paperSize == kPaperIndexLegal ? paperSize : kPaperIndexA4;
  // A landscape code is the portrait code plus 12, for each of the three sizes.
  if (job.pReport && job.pReport->bLandscape) code += 12;
  return code;
}

// ---- Commands ----

void PrintReport(LReport* report, LNativeView owner) {
  // The report must not be null. The job and the setup live on this stack frame, so nothing may
  // keep a pointer to them after the call.
  LReportPrintJob job(report->pProfile, report);
  LPrintSetup setup;
  setup.orientation = report->bLandscape ? 1 : 0;
  setup.paperKind = GetReportPrintPaperKind(report->pProfile);
  setup.copies = 1;
  setup.firstPage = 1;
  // An upper bound, since the number of pages is known only once the rows are drawn.
  setup.lastPage = 65535;
  PrintDocument(owner, &setup, &job);
}

void PreviewReport(LReport* report, LNativeView owner) {
  LReportPrintJob job(report->pProfile, report);
  // Paper size and orientation go in together as one code here, where PrintReport sets them
  // separately.
  ShowPrintPreview(owner, &job, GetReportPaperCode(job), false);
}

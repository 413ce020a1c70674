// Printing over Qt's printer and print dialog (CUPS printers, or a PDF
// file): the set-up given to the dialog, the choices read back, and a
// painter session whose pages the job draws in points.
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "foundation/LPaperSizes.h"
#include "toolkit/views/LPrint.h"

namespace {

// One printer object, made on first use, serves the process, so settings a job does not overwrite
// carry over to the next dialog. PrintDocument makes the target, and RunPrintPanel takes the job
// through in a fixed order: set-up to printer, dialog, printer back to set-up, the job's Prepare,
// then a painter that lives as long as PrintPages runs. Only in that last stage are the target's
// sessionPainter and printer set, and BeginPage needs both. The set-up speaks millimetres, the
// pages points.
QPrinter* g_printer = nullptr;
// When set, it takes the dialog's place in RunDialog and its result counts as the user's answer.
bool (*g_panelForTesting)(QPrinter*) = nullptr;

// 210 mm divided by this gives 595.3 points, which RunPrintPanel rounds to 595.
constexpr double kMillimetresPerPoint = 25.4 / 72.0;

// The null lets a later GetSharedPrinter make a new printer and register this routine again.
void DeleteSharedPrinter() {
  delete g_printer;
  g_printer = nullptr;
}

// The paper of the set-up in millimetres; false for none.
bool SetupPaperSize(const LPrintSetup& setup, double* width, double* height) {
  *width = 0;
  *height = 0;
  // Sizes in millimetres win over the paper kind, but only with both flags set, as RunPrintPanel
  // leaves them after an accepted dialog.
  if (setup.printableValid && setup.paperValid) {
    *width = setup.paperWidth;
    *height = setup.paperHeight;
    return true;
  }
  // Neither sizes nor a kind: RunPrintPanel then gives up before it changes the printer.
  if (setup.paperKind == 0) return false;
  GetPaperKindSizeMM(setup.paperKind, width, height);
  return true;
}

bool RunDialog(QPrinter* printer, LNativeView owner) {
  if (g_panelForTesting) return g_panelForTesting(printer);
  QPrintDialog dialog(printer, owner);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

QPrinter* GetSharedPrinter() {
  if (!g_printer) {
    g_printer = new QPrinter(QPrinter::HighResolution);
    // The printer goes with the application object.
    if (QCoreApplication::instance()) qAddPostRoutine(DeleteSharedPrinter);
  }
  return g_printer;
}

void SetPrintPanelForTesting(bool (*panel)(QPrinter* printer)) { g_panelForTesting = panel; }

LPrintTarget::LPrintTarget() = default;

// The painter is a local of RunPrintPanel, so the target only lets go of it.
LPrintTarget::~LPrintTarget() { paintContext.context = nullptr; }

// The casts drop fractions of a point: a corner at 17.9 is kept as 17.
void LPrintTarget::GetImageableOrigin() {
  const QRectF area = GetSharedPrinter()->pageLayout().paintRectPoints();
  imageableX = static_cast<int32_t>(area.x());
  imageableY = static_cast<int32_t>(area.y());
}

void LPrintTarget::BeginPage() {
  if (!sessionPainter || !printer) return;
  // The first page exists once the session has begun.
  if (pagesBegun > 0 && !printer->newPage()) return;
  paintContext.context = sessionPainter;
  // Paired with the restore in EndPage; without the pair the scaling would multiply from page to
  // page.
  sessionPainter->save();
  // The painter's origin is the printable area's corner; one unit a point.
  const double unit = printer->resolution() / 72.0;
  // At 1200 dots per inch a point is 1200 / 72 = 16.67 device dots.
  sessionPainter->scale(unit, unit);
  paintContext.rect = {0, 0, static_cast<double>(width), static_cast<double>(height)};
  // Read after the scaling, so the stored transform already contains it.
  paintContext.baseTransform = paintContext.GetTransform();
  ++openPages;
  ++pagesBegun;
}

void LPrintTarget::EndPage() {
  // With no page open there is no saved state to restore, so an extra call changes nothing.
  if (!paintContext.context) return;
  sessionPainter->restore();
  paintContext.context = nullptr;
  --openPages;
}

// False means no paper, a cancelled dialog, a refusal by Prepare, or a painter that fails to begin
// or end. From Prepare on, the set-up already holds the new choices even when the result is false.
bool RunPrintPanel(LPrintTarget* target, LNativeView owner, LPrintJob* job, LPrintSetup* setup) {
  QPrinter* printer = GetSharedPrinter();
  double paperWidth = 0, paperHeight = 0;
  if (!SetupPaperSize(*setup, &paperWidth, &paperHeight)) return false;
  const QSizeF points(std::round(paperWidth / kMillimetresPerPoint), std::round(paperHeight / kMillimetresPerPoint));
  printer->setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
  printer->setPageOrientation(setup->orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  const int requestedFirst = setup->firstPage;
  const int requestedLast = setup->lastPage;
  printer->setPrintRange(QPrinter::AllPages);
  if (requestedFirst >= 1 && requestedLast >= requestedFirst) printer->setFromTo(requestedFirst, requestedLast);

  if (!RunDialog(printer, owner)) return false;

  const QPageLayout layout = printer->pageLayout();
  const QRectF paper = layout.fullRectPoints();
  const QRectF printable = layout.paintRectPoints();
  setup->paperWidth = static_cast<float>(paper.width() * kMillimetresPerPoint);
  setup->paperHeight = static_cast<float>(paper.height() * kMillimetresPerPoint);
  setup->paperValid = true;
  target->GetImageableOrigin();
  // With a scale of 1, an origin of 18 points gives 18 / 72 * 25.4 = 6.35 mm.
  setup->leftMargin = static_cast<float>(static_cast<int>(target->imageableX * target->scale) / 72.0 * 25.4);
  setup->topMargin = static_cast<float>(static_cast<int>(target->imageableY * target->scale) / 72.0 * 25.4);
  setup->printableWidth = static_cast<float>(printable.width() * kMillimetresPerPoint);
  setup->printableHeight = static_cast<float>(printable.height() * kMillimetresPerPoint);
  setup->printableValid = true;
  setup->orientation = layout.orientation() != QPageLayout::Portrait ? 1 : 0;
  // The kind from the size's identifier, never from its translated name.
  setup->paperKind = PaperNameToIndex(QPageSize::key(layout.pageSize().id()).toUtf8().constData());
  setup->copies = printer->copyCount();
  // The chosen range, clamped into the requested one.
  int chosenFirst = requestedFirst, chosenLast = requestedLast;
  if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
    chosenFirst = printer->fromPage();
    chosenLast = printer->toPage();
  }
  // Request 2 to 10, choice 5 to 20: first is 5, last is min(10, 20) = 10. Choice 1 to 1: both
  // become 2, so the range always keeps at least its first page.
  setup->firstPage = requestedFirst < chosenFirst ? std::min(requestedLast, chosenFirst) : requestedFirst;
  setup->lastPage = setup->firstPage < chosenLast ? std::min(requestedLast, chosenLast) : setup->firstPage;

  // Called after the read-back, so the job counts its pages with the final paper, margins and
  // range.
  if (!job->Prepare(owner, setup)) return false;

  target->width = static_cast<int32_t>(std::lround(printable.width()));
  target->height = static_cast<int32_t>(std::lround(printable.height()));
  target->paintContext.rect = {0, 0, static_cast<double>(target->width), static_cast<double>(target->height)};
  // BeginPage asks for a new sheet only when this is above 0; a count left from before would put a
  // blank page first.
  target->pagesBegun = 0;

  QPainter painter;
  if (!painter.begin(printer)) return false;
  target->printer = printer;
  // Points at a local, hence the reset below before the function returns.
  target->sessionPainter = &painter;
  job->PrintPages(target);
  while (target->openPages > 0) target->EndPage();
  target->sessionPainter = nullptr;
  target->printer = nullptr;
  return painter.end();
}

void SetPrintFont(LPrintTarget* target) {
  LGuiFont font;
  font.InitWithWeight(static_cast<int>(11 / GetFontHeightScale()), 400, 0, false, false, "Helvetica", false);
  target->paintContext.SetFont(font);
}

bool PrintDocument(LNativeView owner, LPrintSetup* setup, LPrintJob* job) {
  LPrintTarget target;
  SetPrintFont(&target);
  return RunPrintPanel(&target, owner, job, setup);
}

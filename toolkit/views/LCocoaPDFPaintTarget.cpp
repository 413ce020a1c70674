// PDF output over Qt's PDF writer: the page size and resolution of a paper
// index, pages begun and ended by the producer.
#include "toolkit/views/LPDFPaintTarget.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "toolkit/views/LPaperFormats.h"

void LPDFPaintTarget::WriterDeleter::operator()(QPdfWriter* pdf) const { delete pdf; }

void LPDFPaintTarget::PainterDeleter::operator()(QPainter* p) const {
  if (p->isActive()) p->end();
  delete p;
}

LPDFPaintTarget::LPDFPaintTarget(const char* path, int paperIndex, const char* title) {
  int deviceWidth = 0, deviceHeight = 0;
  if (IsValidPaperIndex(paperIndex)) {
    resolution = static_cast<float>(GetPaperResolution(paperIndex));
    GetPaperSizeDevice(paperIndex, &deviceWidth, &deviceHeight);
  } else {
    resolution = 0;
  }
  pageWidth = static_cast<float>(deviceWidth);
  pageHeight = static_cast<float>(deviceHeight);
  if (!path || !*path) return;

  const QString file = QFile::decodeName(path);
  auto pdf = std::make_unique<QPdfWriter>(file);
  pdf->setTitle(title ? QString::fromUtf8(title) : QStringLiteral("QXV PDF File"));
  pdf->setCreator(QStringLiteral("QXV Software"));
  const int dpi = resolution > 0 ? static_cast<int>(resolution) : 72;
  pdf->setResolution(dpi);
  // The page in points is the device size at the format's resolution, so
  // that one device unit is one dot of that resolution.
  const QSizeF points(deviceWidth * 72.0 / dpi, deviceHeight * 72.0 / dpi);
  pdf->setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                 QPageLayout::Portrait, QMarginsF()));
  auto p = std::make_unique<QPainter>();
  if (!p->begin(pdf.get())) return;  // the file cannot be created
  writer.reset(pdf.release());
  painter.reset(p.release());
  paintContext.context = painter.get();
  paintContext.rect = {0, 0, pageWidth, pageHeight};
  paintContext.baseTransform = paintContext.GetTransform();
}

LPDFPaintTarget::~LPDFPaintTarget() {
  paintContext.context = nullptr;
  painter.reset();
  writer.reset();
}

bool LPDFPaintTarget::BeginPage() {
  if (!painter) return false;
  if (pageOpen) EndPage();
  if (pageCount > 0 && !writer->newPage()) return false;
  painter->save();
  pageOpen = true;
  ++pageCount;
  return true;
}

void LPDFPaintTarget::EndPage() {
  if (!painter || !pageOpen) return;
  painter->restore();
  pageOpen = false;
}

bool LPDFPaintTarget::Close() {
  if (!painter) return false;
  EndPage();
  paintContext.context = nullptr;
  const bool written = painter->end();
  painter.reset();
  writer.reset();
  return written;
}

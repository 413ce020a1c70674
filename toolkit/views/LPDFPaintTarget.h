// The drawing surface of a PDF file: pages of one page format (paper index),
// drawn in device units of that format's resolution with y growing
// downwards. The producer (the report window when a report is saved or sent
// as PDF) begins, draws and ends each page and closes the file at the end.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/views/LPaintContext.h"

class QPdfWriter;

class LPDFPaintTarget : public LPaintTarget {
 public:
  // Creates the file at path for pages of the paper index, with the title
  // in its document information (null: the program's fixed title). The
  // paint context's graphics context stays null when the file cannot be
  // created; an invalid index gives an empty page.
  LPDFPaintTarget(const char* path, int paperIndex, const char* title = nullptr);
  ~LPDFPaintTarget() override;
  LPDFPaintTarget(const LPDFPaintTarget&) = delete;
  LPDFPaintTarget& operator=(const LPDFPaintTarget&) = delete;

  // Starts the next page (the first one at the first call) and saves the
  // graphics state; counts the page. False when there is no file.
  bool BeginPage();
  // Restores the state saved by BeginPage.
  void EndPage();
  // Finishes the file; true when it was written whole. Drawing ends here.
  bool Close();

  LPaintContext paintContext;
  float pageWidth = 0;    // device units
  float pageHeight = 0;   // device units
  float resolution = 72;  // dots per inch
  double scale = 1.0;
  int32_t pageCount = 0;  // pages begun

 private:
  struct WriterDeleter {
    void operator()(QPdfWriter* writer) const;
  };
  struct PainterDeleter {
    void operator()(QPainter* painter) const;
  };
  std::unique_ptr<QPdfWriter, WriterDeleter> writer;
  std::unique_ptr<QPainter, PainterDeleter> painter;  // declared after writer: ends first
  bool pageOpen = false;                              // between BeginPage and EndPage
};

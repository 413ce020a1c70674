// Printing: the page set-up shared with the print dialog, the printable
// document's interface, the drawing surface of a printer page, and the
// print run (dialog, choices read back, the job's pages).
//
// Pages are drawn in points (72 per inch) with the origin at the top-left
// corner of the printable area and y growing downwards.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/views/LPaintContext.h"

class QPrinter;

// The page set-up; lengths in millimetres.
struct LPrintSetup {
  float printableWidth = 0;  // the printable area of the page
  float printableHeight = 0;
  bool printableValid = false;  // the two fields above hold values
  float paperWidth = 0;
  float paperHeight = 0;
  bool paperValid = false;  // the two fields above hold values
  float leftMargin = 0;     // x of the printable area's origin
  float topMargin = 0;      // y of the printable area's origin
  int32_t orientation = 0;  // 1 landscape, 0 portrait
  int32_t paperKind = 0;    // row of the paper-size table
  int32_t copies = 1;
  int32_t firstPage = 1;  // 1-based
  int32_t lastPage = 1;   // 1-based
};

class LPrintTarget;

// A printable document.
class LPrintJob {
 public:
  virtual ~LPrintJob() = default;
  // Draws every page, each between the target's BeginPage and EndPage.
  virtual void PrintPages(LPrintTarget* target) = 0;
  // Called once the user confirmed the print dialog, with the chosen
  // set-up; false cancels printing.
  virtual bool Prepare(LNativeView owner, LPrintSetup* setup) = 0;
};

// The drawing surface of printer pages. Width and height are the printable
// area in points.
class LPrintTarget : public LPaintTarget {
 public:
  LPrintTarget();
  ~LPrintTarget() override;
  LPrintTarget(const LPrintTarget&) = delete;
  LPrintTarget& operator=(const LPrintTarget&) = delete;

  // Stores the printable area's origin on the paper, in points.
  void GetImageableOrigin();
  // Starts a page: the paint context draws on it until EndPage. A page
  // that cannot be begun gets no context; drawing on it does nothing.
  virtual void BeginPage();
  virtual void EndPage();

  LPaintContext paintContext;
  int32_t openPages = 0;    // pages begun and not yet ended
  uint64_t pagesBegun = 0;  // since the session started
  int32_t imageableX = 0;   // origin of the printable area, points
  int32_t imageableY = 0;
  double resolution = 72;  // dots per inch of the drawing units
  double scale = 1.0;

  // The printer of the running session; null outside one.
  QPrinter* printer = nullptr;
  // The session's painter; null outside one.
  QPainter* sessionPainter = nullptr;
};

// Gives the target's context the font printed text starts with.
void SetPrintFont(LPrintTarget* target);
// Runs the print dialog and, once confirmed, prints the job; true when the
// document was printed.
bool PrintDocument(LNativeView owner, LPrintSetup* setup, LPrintJob* job);
// The dialog and the session on the given target.
bool RunPrintPanel(LPrintTarget* target, LNativeView owner, LPrintJob* job, LPrintSetup* setup);

// The printer the print dialog shows; it keeps the last choices for the
// next print.
QPrinter* GetSharedPrinter();
// Tests: replaces the print dialog. The function gets the printer as the
// dialog would and answers whether the user confirmed; null restores the
// dialog.
void SetPrintPanelForTesting(bool (*panel)(QPrinter* printer));

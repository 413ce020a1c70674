// What the statement import shows while it works on a long statement, so
// that its window changes at least every second from the file's choice to
// the written rows: the file read under a progress window counting its
// bytes, the count of a long step in a progress window, and a step of SQL
// work that cannot be counted (the balances worked out after the rows are
// written) telling the seconds it has taken. Not the review's work itself
// (LStatementImport.h) nor its window (LImportDialog.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "toolkit/LNativeHandles.h"

class LProgressDialog;

// The title of the progress window over a long statement's reading (its
// bytes, then its transactions, then the review built of them).
constexpr const char kReadingStatementTitle[] = "Reading Statement";
// A file or a statement text at least this long is read under a progress
// window; a shorter one is read at once, without a window flashing by.
constexpr size_t kReadProgressBytes = 1 << 20;

// The file's bytes (ReadWholeFile), a file of kReadProgressBytes or more
// read under a progress window over parent that shows the megabytes read
// and the file's size, and whose Cancel stops the reading: false then, with
// errno ECANCELED. Otherwise as ReadWholeFile.
bool ReadStatementFileShowingProgress(LNativeView parent, const char* path, LString& out);
// The same, with the place of the file's first NUL byte put in firstNul
// (UINT64_MAX when it holds none): each piece is looked through as it is
// read, while the window counts. The first look through a long text just
// read can be slow (0.7 s for 130 MB on the machine it was measured on),
// and made after the last piece it would leave the screen unchanged
// meanwhile.
bool ReadStatementFileShowingProgress(LNativeView parent, const char* path, LString& out, uint64_t* firstNul);

// The progress of a long step shown in the window (the count of the step
// done and to do, and the bar) first, then at most every 50 ms, and at the
// end;
// false once the window's Cancel was pressed. The count is written with
// the format given ("%zu of %zu transactions read": done, then total).
class LReviewProgress {
 public:
  LReviewProgress(LProgressDialog& window, const char* countFormat) : progress(window), format(countFormat) {}
  // The count written by the function given (done, then total).
  LReviewProgress(LProgressDialog& window, std::function<LString(size_t done, size_t total)> countText)
      : progress(window), text(std::move(countText)) {}
  bool operator()(size_t done, size_t total);
  // A new step begins: its first count is shown at once.
  void NewStep() { shown = false; }

 private:
  LProgressDialog& progress;                               // the window that shows the counts; not owned
  const char* format = nullptr;                            // with two %zu: done and total; used without text
  std::function<LString(size_t done, size_t total)> text;  // writes the count when set
  bool shown = false;                                      // a count was shown already
  std::chrono::steady_clock::time_point last;              // when it was shown last
};

// While it lives, the statements of the store's connection tell the
// progress window, at most every 50 ms, the seconds the step under way
// has taken (its second line, by half seconds once half a second has
// passed: "1.5 seconds"), painted at once:
// the window changes while one long SQL statement runs. Such a step cannot
// be stopped; nothing the statements do changes. The check the connection
// had before comes back when this goes. While the data file is saved on
// another thread, the waiting thread calls the check in the same way
// (LStatementImport::fnWhileSaving).
class LImportStepSeconds : public LSimpleTaskContext {
 public:
  LImportStepSeconds(LProgressDialog& window, LDataStore* store);
  ~LImportStepSeconds();
  LImportStepSeconds(const LImportStepSeconds&) = delete;
  LImportStepSeconds& operator=(const LImportStepSeconds&) = delete;

  // A step begins: its seconds count from now (and the second line is
  // emptied).
  void BeginStep();
  // Called by the connection every few thousand steps of SQLite's engine:
  // shows the seconds; never asks to stop.
  bool IsStopRequested() override;

 private:
  LProgressDialog& progress;                    // not owned
  LDataStore* pStore;                           // not owned
  LTaskContext* pBefore;                        // the connection's check before; not owned
  std::chrono::steady_clock::time_point start;  // when the step began
  std::chrono::steady_clock::time_point last;   // when the window was last painted
  long nShownHalves = 0;                        // the half seconds the second line shows; 0 none
};

// Tests only: the shortest time between two paints of LImportStepSeconds,
// in milliseconds (-1: the usual 50 ms); with 0 every check of a long SQL
// statement paints the window.
void SetImportStepPaintIntervalForTesting(int ms);

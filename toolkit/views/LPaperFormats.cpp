// The table of page formats and the size of each.
#include "toolkit/views/LPaperFormats.h"

#include <cmath>

#include "foundation/LPaperSizes.h"

namespace {

// Maps a paper index to its paper kind, orientation and resolution through one constant table, and
// derives page sizes from that row. GetPaperSizeMM looks up the kind's size and applies the
// orientation; GetPaperSizeDevice converts its result to dots. Most lookups go through
// IsValidPaperIndex, which rejects rows of kind 0.
struct LPageFormat {
  int kind;        // row of the paper-size table; 0 for no format
  bool landscape;  // width and height exchanged
  int resolution;  // dots per inch
};

// The position in the table is the paper index, so rows must not be reordered. A row left out at
// the end would be zero-filled and count as no format.
constexpr LPageFormat kFormats[kPaperIndexCount] = {
    {5, false, 72},  {18, false, 72}, {19, false, 72}, {18, false, 150}, {18, true, 150}, {18, false, 600},
    {18, true, 600}, {15, false, 72}, {22, false, 72}, {5, false, 96},   {18, false, 96}, {19, false, 96},
    {5, true, 72},   {18, true, 72},  {19, true, 72},  {8, false, 72},   {1, false, 72},  {1, true, 72},
    {2, false, 72},  {2, true, 72},   {3, false, 72},  {3, true, 72},    {4, false, 72},  {4, true, 72},
    {0, false, 72},  {0, false, 72},  {23, false, 96}, {24, false, 96},  {25, false, 96}, {26, false, 96},
};

}  // namespace

bool IsValidPaperIndex(int paperIndex) {
  // The range is tested first, so the table is never read out of bounds.
  return paperIndex >= 0 && paperIndex < kPaperIndexCount && kFormats[paperIndex].kind != 0;
}

bool GetPaperSizeMM(int paperIndex, double* width, double* height) {
  *width = 0;
  *height = 0;
  if (!IsValidPaperIndex(paperIndex)) return false;
  const LPageFormat& format = kFormats[paperIndex];
  double w = 0, h = 0;
  GetPaperKindSizeMM(format.kind, &w, &h);
  *width = format.landscape ? h : w;
  *height = format.landscape ? w : h;
  return true;
}

int GetPaperResolution(int paperIndex) {
  // Checks the range only: indexes 24 and 25 answer from their own rows.
  if (paperIndex < 0 || paperIndex >= kPaperIndexCount) return 72;
  return kFormats[paperIndex].resolution;
}

int GetPaperKind(int paperIndex) { return IsValidPaperIndex(paperIndex) ? kFormats[paperIndex].kind : 0; }

bool IsLandscapePaperIndex(int paperIndex) { return IsValidPaperIndex(paperIndex) && kFormats[paperIndex].landscape; }

void GetPaperSizeDevice(int paperIndex, int* width, int* height) {
  double mmWidth = 0, mmHeight = 0;
  if (!GetPaperSizeMM(paperIndex, &mmWidth, &mmHeight)) {
    *width = 0;
    *height = 0;
    return;
  }
  const double dpi = GetPaperResolution(paperIndex);
  *width = static_cast<int>(std::lround(mmWidth / 25.4 * dpi));
  *height = static_cast<int>(std::lround(mmHeight / 25.4 * dpi));
}

// Paper indexes: the page formats 0 to 29 that PDF output, printing and the
// print preview share, each a paper kind (a row of foundation/LPaperSizes.h),
// an orientation and a resolution. The book's Options row stores its paper
// as such an index (0 A4, 1 Letter, 2 Legal).
#pragma once

constexpr int kPaperIndexCount = 30;
constexpr int kPaperIndexA4 = 0;
constexpr int kPaperIndexLetter = 1;
constexpr int kPaperIndexLegal = 2;

// Whether the index names a page format (0 to 29 except 24 and 25).
bool IsValidPaperIndex(int paperIndex);

// The paper's width and height in millimetres (GetPaperKindSizeMM: the
// North American papers by their exact inches), exchanged for a landscape
// format. False (0 x 0) for an index that is not a page format.
bool GetPaperSizeMM(int paperIndex, double* width, double* height);

// The format's resolution in dots per inch; 72 for indexes out of range.
int GetPaperResolution(int paperIndex);

// The format's paper kind (a row of the paper-size table); 0 when invalid.
int GetPaperKind(int paperIndex);

// Whether the format turns its paper sideways; false when invalid.
bool IsLandscapePaperIndex(int paperIndex);

// The page in device units of the format's resolution: each dimension is
// mm / 25.4 x dpi rounded half away from zero. 0 x 0 when invalid.
void GetPaperSizeDevice(int paperIndex, int* width, int* height);

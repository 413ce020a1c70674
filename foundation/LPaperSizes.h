// The paper-size table shared by printing, the print preview, PDF output and
// the reports: every paper kind the program knows with its size in
// millimetres, and the lookup of a paper name from the print settings.
//
// Two numberings meet here and must not be confused. A paper *kind* is a row
// of this table (5 is A4, 18 is Letter). A paper *index* (page format: kind,
// orientation and resolution in one number, see toolkit/views/LPaperFormats.h)
// is what the book's Options row stores as PaperSize: 0 A4, 1 Letter,
// 2 Legal.
#pragma once

#include <cstdint>

// Kinds of paper family.
constexpr int32_t kPaperFamilyNone = 0;
constexpr int32_t kPaperFamilyISOA = 1;
constexpr int32_t kPaperFamilyISOB = 2;
constexpr int32_t kPaperFamilyNorthAmerican = 3;
constexpr int32_t kPaperFamilyCustom = 4;
constexpr int32_t kPaperFamilyThermal = 5;

// Rows of the table that the code names.
constexpr int32_t kPaperInvalid = 0;
constexpr int32_t kPaperA4 = 5;
constexpr int32_t kPaperLetter = 18;
constexpr int32_t kPaperLegal = 19;
constexpr int32_t kPaperManual = 22;
constexpr int32_t kPaperMax = 27;
// The number of rows; also what PaperNameToIndex answers for an unknown name.
constexpr int32_t kPaperSizeCount = 28;

struct LPaperSize {
  int32_t id;        // equal to the row's index
  double width;      // millimetres, portrait
  double height;     // millimetres, portrait
  int32_t kind;      // kPaperFamilyNone .. kPaperFamilyThermal
  const char* key;   // lower-case key text
  const char* name;  // display name
};

// The table, kPaperSizeCount rows indexed by their id; never changed.
extern const LPaperSize g_paperSizes[kPaperSizeCount];

// The paper of a kind (a row of the table) in millimetres, portrait: the
// North American kinds by their exact inches (Letter 215.9 x 279.4, not the
// table's rounded 216 x 279), the others as the table has them. False and
// 0 x 0 for a kind outside 1 to 26.
bool GetPaperKindSizeMM(int32_t kind, double* width, double* height);

// The row of a paper name as the print settings give it ("A4", "US Letter",
// "B5"...; exact and case-sensitive); kPaperSizeCount for any other name.
int32_t PaperNameToIndex(const char* name);

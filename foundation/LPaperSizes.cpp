// The paper-size table and the lookup of paper names.
#include "foundation/LPaperSizes.h"

#include <cstring>

// Gives the size of a paper kind and the kind of a paper name. Rows are reached by position, so
// each id must equal its row's index, and both functions below as well as the header's constants
// repeat those numbers: a row inserted in the middle would shift them all. Rows 0 and 27 are
// markers without a size.
const LPaperSize g_paperSizes[kPaperSizeCount] = {
    {0, 0, 0, kPaperFamilyNone, "invalid", "Invalid"},
    {1, 841, 1189, kPaperFamilyISOA, "a0", "A0"},
    {2, 594, 841, kPaperFamilyISOA, "a1", "A1"},
    {3, 420, 594, kPaperFamilyISOA, "a2", "A2"},
    {4, 297, 420, kPaperFamilyISOA, "a3", "A3"},
    {5, 210, 297, kPaperFamilyISOA, "a4", "A4"},
    {6, 148, 210, kPaperFamilyISOA, "a5", "A5"},
    {7, 105, 148, kPaperFamilyISOA, "a6", "A6"},
    {8, 75, 105, kPaperFamilyISOA, "a7", "A7"},
    {9, 1000, 1414, kPaperFamilyISOB, "b0", "B0"},
    {10, 707, 1000, kPaperFamilyISOB, "b1", "B1"},
    {11, 500, 707, kPaperFamilyISOB, "b2", "B2"},
    {12, 353, 500, kPaperFamilyISOB, "b3", "B3"},
    {13, 250, 353, kPaperFamilyISOB, "b4", "B4"},
    {14, 176, 250, kPaperFamilyISOB, "b5", "B5"},
    {15, 125, 176, kPaperFamilyISOB, "b6", "B6"},
    {16, 88, 125, kPaperFamilyISOB, "b7", "B7"},
    {17, 140, 216, kPaperFamilyNorthAmerican, "usstatement", "Statement"},
    {18, 216, 279, kPaperFamilyNorthAmerican, "usletter", "Letter"},
    {19, 216, 356, kPaperFamilyNorthAmerican, "uslegal", "Legal"},
    {20, 279, 432, kPaperFamilyNorthAmerican, "usledger", "Ledger"},
    {21, 279, 432, kPaperFamilyNorthAmerican, "ustabloid", "Tabloid"},
    {22, 127.54, 178.54, kPaperFamilyCustom, "qxvmanual", "Manual"},
    {23, 56, 5000, kPaperFamilyThermal, "thermal56", "Thermal paper - 56mm"},
    {24, 57, 5000, kPaperFamilyThermal, "thermal57", "Thermal paper - 57mm"},
    {25, 58, 5000, kPaperFamilyThermal, "thermal58", "Thermal paper - 58mm"},
    {26, 80, 5000, kPaperFamilyThermal, "thermal80", "Thermal paper - 80mm"},
    {27, 0, 0, kPaperFamilyNone, "max", "Max"},
};

bool GetPaperKindSizeMM(int32_t kind, double* width, double* height) {
  *width = 0;
  *height = 0;
  // The range leaves out the two markers and also bounds the table access further down.
  if (kind < 1 || kind > 26) return false;
  struct Inches {
    int32_t kind;
    double width, height;
  };
  // Inches, because the table's whole millimetres are rounded: Legal is 14 x 25.4 = 355.6 mm high
  // here, 356 in the table.
  static constexpr Inches kNorthAmerican[] = {{17, 5.5, 8.5}, {18, 8.5, 11}, {19, 8.5, 14}, {20, 11, 17}, {21, 11, 17}};
  for (const Inches& paper : kNorthAmerican)
    if (paper.kind == kind) {
      *width = paper.width * 25.4;
      *height = paper.height * 25.4;
      return true;
    }
  *width = g_paperSizes[kind].width;
  *height = g_paperSizes[kind].height;
  return true;
}

int32_t PaperNameToIndex(const char* name) {
  // The answer for "unknown" is one past the last row, so a caller must test for it before using
  // it as an index.
  if (!name) return kPaperSizeCount;
  struct NorthAmerican {
    const char* name;
    int32_t index;
  };
  static constexpr NorthAmerican kNames[] = {
      {"Statement", 17}, {"Letter", 18}, {"Legal", 19}, {"Ledger", 20}, {"Tabloid", 21}};
  // "US Letter" becomes "Letter" and gives 18. The A and B test below looks at the whole name, so
  // "US A4" is unknown.
  const char* bare = std::strncmp(name, "US ", 3) == 0 ? name + 3 : name;
  for (const NorthAmerican& entry : kNames)
    if (std::strcmp(bare, entry.name) == 0) return entry.index;
  // "A0".."A7" and "B0".."B7".
  if ((name[0] == 'A' || name[0] == 'B') && name[1] >= '0' && name[1] <= '7' && name[2] == '\0')
    return (name[0] == 'A' ? 1 : 9) + (name[1] - '0');
  // "B5" has already returned 9 + 5 = 14; "a4", "A8" and "Manual" end up here.
  return kPaperSizeCount;
}

// The paper-size table and the lookup of paper names from print settings.
#include <gtest/gtest.h>

#include "foundation/LPaperSizes.h"

TEST(PaperSizes, NamesFindTheirRows) {
  struct Case {
    const char* name;
    int32_t index;
  };
  // A0 to A7 are rows 1 to 8 and B0 to B7 rows 9 to 16, so A4 is 1 + 4 = 5. Names must match
  // exactly, case and spaces included; "US " is accepted before the North American names but not
  // before A4, and 28 means not found.
  const Case cases[] = {{"A4", 5},          {"A0", 1},         {"A7", 8},
                        {"B0", 9},          {"B7", 16},        {"Letter", 18},
                        {"US Letter", 18},  {"Statement", 17}, {"US Statement", 17},
                        {"Legal", 19},      {"US Legal", 19},  {"Ledger", 20},
                        {"US Tabloid", 21}, {"a4", 28},        {"A8", 28},
                        {"US A4", 28},      {"Letter ", 28},   {"", 28},
                        {"A44", 28}};
  for (const Case& c : cases) EXPECT_EQ(PaperNameToIndex(c.name), c.index) << c.name;
  EXPECT_EQ(PaperNameToIndex(nullptr), kPaperSizeCount);
}

TEST(PaperSizes, RowsAreIndexedByTheirIdWithTheirSizes) {
  // Indexing the table straight by paper id, as the checks below do, works only while the position
  // of each row equals its id.
  for (int32_t i = 0; i < kPaperSizeCount; ++i) EXPECT_EQ(g_paperSizes[i].id, i);
  EXPECT_EQ(g_paperSizes[kPaperA4].width, 210);
  EXPECT_EQ(g_paperSizes[kPaperA4].height, 297);
  EXPECT_EQ(g_paperSizes[8].width, 75);  // A7 as the table has it
  EXPECT_EQ(g_paperSizes[kPaperLetter].height, 279);
  EXPECT_DOUBLE_EQ(g_paperSizes[kPaperManual].width, 127.54);
  EXPECT_STREQ(g_paperSizes[23].name, "Thermal paper - 56mm");
  EXPECT_EQ(g_paperSizes[26].height, 5000);
  EXPECT_EQ(g_paperSizes[kPaperMax].kind, kPaperFamilyNone);
}

// The size a page is made with: the North American papers by their exact
// inches, the others as the table has them.
TEST(PaperSizes, KindSizesAreExactInches) {
  // Inches times 25.4: Letter is 8.5 x 11, so 215.9 x 279.4, where the table has a height of 279.
  // Kind 17 is 5.5 x 8.5 inches and kind 20 is 11 x 17.
  const struct {
    int32_t kind;
    bool known;
    double width, height;
  } cases[] = {{kPaperLetter, true, 215.9, 279.4},
               {kPaperLegal, true, 215.9, 355.6},
               {17, true, 139.7, 215.9},
               {20, true, 279.4, 431.8},
               {kPaperA4, true, 210, 297},
               {kPaperManual, true, 127.54, 178.54},
               {0, false, 0, 0},
               {27, false, 0, 0},
               {28, false, 0, 0}};
  for (const auto& c : cases) {
    // Start values no paper has: for an unknown kind they must come back as 0, not stay as they
    // were.
    double w = -1, h = -1;
    EXPECT_EQ(GetPaperKindSizeMM(c.kind, &w, &h), c.known) << c.kind;
    EXPECT_NEAR(w, c.width, 1e-9) << c.kind;
    EXPECT_NEAR(h, c.height, 1e-9) << c.kind;
  }
}

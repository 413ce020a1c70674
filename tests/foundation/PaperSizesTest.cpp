// The paper-size table and the paper names of the print settings.
#include <gtest/gtest.h>

#include "foundation/LPaperSizes.h"

// Fills the paper-size table, then checks names against indexes and a few rows by value.
// FillPaperSizes must run first, since the rows are read directly from g_paperSizes. Index 28
// answers a name without a match: lower-case "a4", "A8", "Manual", the empty string and null all
// give it.
TEST(PaperSizes, NamesGiveTheirIndexes) {
  FillPaperSizes();
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"A4", 5},      {"a4", 28},        {"A0", 1},        {"A7", 8},      {"B0", 9},        {"B7", 16},
               {"A8", 28},     {"Statement", 17}, {"US Letter", 18}, {"Letter", 18}, {"US Legal", 19}, {"Ledger", 20},
               {"Tabloid", 21}, {"US Tabloid", 21}, {"Manual", 28},  {"", 28},       {nullptr, 28}};
  for (const Case& c : cases) EXPECT_EQ(PaperNameToIndex(c.name), c.index) << (c.name ? c.name : "null");
  // Code may use an index and a row's nId interchangeably, so a row inserted out of order fails
  // here.
  for (int i = 0; i < kPaperSizeCount; ++i) EXPECT_EQ(g_paperSizes[i].nId, i);
  EXPECT_EQ(g_paperSizes[5].fWidthMM, 210);
  EXPECT_EQ(g_paperSizes[5].fHeightMM, 297);
  EXPECT_EQ(g_paperSizes[8].fWidthMM, 75);  // A7 is 75 mm wide here
  EXPECT_EQ(g_paperSizes[8].fHeightMM, 105);
  EXPECT_EQ(g_paperSizes[20].fHeightMM, g_paperSizes[21].fHeightMM);
  EXPECT_DOUBLE_EQ(g_paperSizes[22].fWidthMM, 127.54);
  EXPECT_STREQ(g_paperSizes[26].szName, "Thermal paper - 80mm");
  EXPECT_EQ(g_paperSizes[27].nKind, kPaperKindNone);
}

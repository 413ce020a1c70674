// The paper-size table and the lookup of paper names from print settings.
#include <gtest/gtest.h>

#include "foundation/LPaperSizes.h"

TEST(PaperSizes, NamesFindTheirRows) {
  struct Case {
    const char* name;
    int32_t index;
  };
  const Case cases[] = {
      {"A4", 5},        {"A0", 1},         {"A7", 8},         {"B0", 9},           {"B7", 16},
      {"Letter", 18},   {"US Letter", 18}, {"Statement", 17}, {"US Statement", 17}, {"Legal", 19},
      {"US Legal", 19}, {"Ledger", 20},    {"US Tabloid", 21}, {"a4", 28},          {"A8", 28},
      {"US A4", 28},    {"Letter ", 28},   {"", 28},          {"A44", 28}};
  for (const Case& c : cases) EXPECT_EQ(PaperNameToIndex(c.name), c.index) << c.name;
  EXPECT_EQ(PaperNameToIndex(nullptr), kPaperSizeCount);
}

TEST(PaperSizes, RowsAreIndexedByTheirIdWithTheirSizes) {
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

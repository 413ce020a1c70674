// Page formats and PDF output: sizes of the paper indexes, and PDF files
// written page by page, read back with poppler's pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/TestHome.h"
#include "toolkit/views/LPDFPaintTarget.h"
#include "toolkit/views/LPaperFormats.h"

namespace {

// The value of a "Name: value" line of pdfinfo's report.
std::string InfoField(const std::string& pdf, const char* name) {
  int status = -1;
  const std::string info = pwtest::RunProgram({"pdfinfo", pdf}, &status);
  if (status != 0) return "pdfinfo failed";
  // The leading newline ties the name to the start of a line, so "Pages" cannot match inside a
  // longer name or in another field's value.
  const std::string key = std::string("\n") + name + ":";
  // The report gets a newline in front as well, so that its first line can match; positions found
  // here are therefore one higher than in info.
  const size_t at = ("\n" + info).find(key);
  if (at == std::string::npos) return "";
  // The minus one takes that extra newline off again: for "Title:" on the first line, at is 0 and
  // the key has 7 characters, so begin is 6, just past the colon in info.
  size_t begin = at + key.size() - 1;
  while (begin < info.size() && info[begin] == ' ') ++begin;
  return info.substr(begin, info.find('\n', begin) - begin);
}

// Passing the same number as first and last page limits the text to that page, and the final "-"
// sends it to standard output. No exit status is read, so a failed run shows up only as text that
// is not found.
std::string PageText(const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  return pwtest::RunProgram({"pdftotext", "-f", n, "-l", n, "-layout", pdf, "-"});
}

}  // namespace

TEST(PaperFormats, SizesOfTheIndexes) {
  struct Case {
    int index;
    double width, height;
    bool valid;
    // The millimetres at the index's own resolution, rounded to the nearest pixel: index 3 has 150
    // per inch, so 215.9 / 25.4 * 150 = 1275, and index 15 at 72 gives 212.6, hence 213.
    int deviceWidth, deviceHeight;
  };
  const Case cases[] = {// The North American papers by their exact inches: Letter is 8.5 x 11
                        // inches, 612 x 792 points, whatever the resolution.
                        {0, 210, 297, true, 595, 842},
                        {1, 215.9, 279.4, true, 612, 792},
                        {2, 215.9, 355.6, true, 612, 1008},
                        {3, 215.9, 279.4, true, 1275, 1650},
                        {5, 215.9, 279.4, true, 5100, 6600},
                        {12, 297, 210, true, 842, 595},
                        {13, 279.4, 215.9, true, 792, 612},
                        {15, 75, 105, true, 213, 298},
                        {26, 56, 5000, true, 212, 18898},
                        {29, 80, 5000, true, 302, 18898},
                        {24, 0, 0, false, 0, 0},
                        {25, 0, 0, false, 0, 0},
                        {30, 0, 0, false, 0, 0},
                        {-1, 0, 0, false, 0, 0}};
  for (const Case& c : cases) {
    // Starting at -1 proves that a refused index still writes zeros to both outputs.
    double w = -1, h = -1;
    EXPECT_EQ(GetPaperSizeMM(c.index, &w, &h), c.valid) << c.index;
    EXPECT_NEAR(w, c.width, 1e-9) << c.index;
    EXPECT_NEAR(h, c.height, 1e-9) << c.index;
    int dw = -1, dh = -1;
    GetPaperSizeDevice(c.index, &dw, &dh);
    EXPECT_EQ(dw, c.deviceWidth) << c.index;
    EXPECT_EQ(dh, c.deviceHeight) << c.index;
  }
  EXPECT_EQ(GetPaperResolution(3), 150);
  EXPECT_EQ(GetPaperResolution(5), 600);
  EXPECT_EQ(GetPaperResolution(9), 96);
  EXPECT_EQ(GetPaperKind(kPaperIndexLetter), 18);
  EXPECT_EQ(GetPaperKind(kPaperIndexA4), 5);
  EXPECT_EQ(GetPaperKind(24), 0);
}

TEST(PdfOutput, ThreePagesOfTextAtTheFormatsPageSize) {
  const std::string folder = pwtest::MakeTempDir("pdf");
  struct Case {
    int index;
    const char* size;
  };
  // Index 3 measures 1275 x 1650 in device pixels, yet its PDF page must still be 612 x 792
  // points.
  for (const Case& c :
       {Case{kPaperIndexA4, "595 x 842 pts"}, Case{kPaperIndexLetter, "612 x 792 pts"}, Case{3, "612 x 792 pts"}}) {
    const std::string pdf = folder + "/out" + std::to_string(c.index) + ".pdf";
    LPDFPaintTarget target(pdf.c_str(), c.index);
    ASSERT_NE(target.paintContext.context, nullptr);
    for (int page = 1; page <= 3; ++page) {
      ASSERT_TRUE(target.BeginPage());
      const std::string text = "Statement page " + std::to_string(page);
      target.paintContext.DrawTextInRect(text.c_str(), 40, 40, static_cast<int>(target.pageWidth) - 80, 100, 0, 0, 0,
                                         0);
      target.EndPage();
    }
    EXPECT_EQ(target.pageCount, 3);
    // The file is read back only after Close, which also clears the context.
    ASSERT_TRUE(target.Close());
    EXPECT_EQ(target.paintContext.context, nullptr);
    EXPECT_EQ(InfoField(pdf, "Pages"), "3") << pdf;
    // Only the start is compared, because pdfinfo may add a paper name after the size.
    EXPECT_EQ(InfoField(pdf, "Page size").substr(0, std::string(c.size).size()), c.size) << pdf;
    EXPECT_EQ(InfoField(pdf, "Title"), "QXV PDF File");
    for (int page = 1; page <= 3; ++page)
      EXPECT_NE(PageText(pdf, page).find("Statement page " + std::to_string(page)), std::string::npos)
          << pdf << " page " << page;
  }
}

TEST(PdfOutput, AFileThatCannotBeCreatedGivesNoContext) {
  LPDFPaintTarget target("/nonexistent-folder/out.pdf", kPaperIndexA4);
  EXPECT_EQ(target.paintContext.context, nullptr);
  EXPECT_FALSE(target.BeginPage());
  EXPECT_FALSE(target.Close());
  EXPECT_EQ(target.pageWidth, 595);  // the page size is known all the same
}

// A report saved as CSV, read back with Python's csv module: every field's
// text as the report shows it (commas, quotes and blanks kept), and text that
// a spreadsheet would run as a formula made harmless in the text columns
// only, never in the amounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reports/LAccountActivityReport.h"
#include "app/reports/LReportView.h"
#include "testsupport/TestHome.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The rows Python's csv module reads from the file, as JSON text.
std::string ReadWithPython(const std::string& path) {
  static const char kScript[] =
      "import csv, json, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    print(json.dumps(list(csv.reader(f, strict=True)), ensure_ascii=True))\n";
  int status = -1;
  const std::string out = pwtest::RunProgram({"/usr/bin/python3", "-c", kScript, path}, &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// The same rows written as Python's json writes them.
std::string AsJson(const Rows& rows) {
  std::string json = "[";
  for (size_t r = 0; r < rows.size(); ++r) {
    json += r ? ", [" : "[";
    for (size_t f = 0; f < rows[r].size(); ++f) {
      json += f ? ", \"" : "\"";
      for (char c : rows[r][f]) json += c == '"' ? std::string("\\\"") : std::string(1, c);
      json += "\"";
    }
    json += "]";
  }
  return json + "]\n";
}

struct Activity : LReport {
  explicit Activity(LProfile* profile) : LReport(profile, kAssetActivityColumns) {}
  bool GenerateRows() override { return true; }
};

TEST(ReportCSV, FieldsKeepTheirTextAndFormulasStayText) {
  LProfile profile;
  Activity report(&profile);
  // R, Date, Payee, Category, Payment, Deposit, Balance: the last three are
  // amounts.
  report.AddRow(7, kReportRowActivity, 0, 0, false,
                {"R", "2025-01-05", "=HYPERLINK(\"http://x.test\",\"Refund\")", "Food, Dining Out", "$1,500.00", "",
                 "-$1,500.00"});
  report.AddRow(7, kReportRowActivity, 0, 0, false, {"", "2025-01-06", "+1 Mobile", "-Misc", "", "+12.00", "=1+1"});
  report.AddRow(7, kReportRowActivity, 0, 0, false, {"", "2025-01-07", "@SUM(A1:A2)", "Rent ", "-5.00", "@", "$0.00"});
  report.AddRow(3, kReportRowPlain, 0, 0, false, {"Smith, \"Jr.\"", " leading blank", "a=b"});
  const std::string path = pwtest::MakeTempDir("csv") + "/Report.csv";
  ASSERT_TRUE(WriteReportCSV(report, path.c_str(), false));

  const Rows expected = {
      {"R", "Date", "Payee", "Category", "Payment", "Deposit", "Balance"},
      {"R", "2025-01-05", "'=HYPERLINK(\"http://x.test\",\"Refund\")", "Food, Dining Out", "$1,500.00", "",
       "-$1,500.00"},
      {"", "2025-01-06", "'+1 Mobile", "'-Misc", "", "+12.00", "=1+1"},
      {"", "2025-01-07", "'@SUM(A1:A2)", "Rent ", "-5.00", "@", "$0.00"},
      {"Smith, \"Jr.\"", " leading blank", "a=b"},
  };
  EXPECT_EQ(ReadWithPython(path), AsJson(expected));
  // Lines end with CR LF, every field in quotes.
  const std::string text = pwtest::ReadFileText(path);
  EXPECT_EQ(text.rfind("\"R\",\"Date\",\"Payee\",\"Category\",\"Payment\",\"Deposit\",\"Balance\"\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\"Smith, \"\"Jr.\"\"\",\" leading blank\",\"a=b\"\r\n"), std::string::npos) << text;
}

}  // namespace

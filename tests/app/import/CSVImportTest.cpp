// The CSV import without its windows: the field map, the date rule in both
// date orders, transaction and investment lines with what is skipped and
// reported, UTF-16 files, and the import as one write.
#include "app/import/LCSVImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/import/LStatementImport.h"
#include "datastore/LAppTables.h"
#include "foundation/LLocaleFormat.h"
#include "tests/support/FullDisk.h"
#include "tests/app/import/ImportTestUtil.h"
#include "tests/support/ChildProcess.h"

namespace {

std::string WriteCSV(const std::string& text, const char* name = "in.csv") {
  const std::string path = pwtest::MakeTempDir("csv") + "/" + name;
  EXPECT_TRUE(pwtest::WriteFileText(path, text));
  return path;
}

// The map for the headings with the given assignments (null: unassigned).
LCSVFieldMap MapOf(const std::vector<const char*>& headings, const std::vector<const char*>& assigned) {
  LStringList list;
  for (const char* h : headings) list.Add(h);
  std::vector<const char*> texts = assigned;
  for (const char*& t : texts)
    if (!t) t = kCSVUnassigned;
  LCSVFieldMap map;
  BuildCSVFieldMap(list, texts.data(), static_cast<int>(texts.size()), map);
  return map;
}

std::string Skipped(const LCSVImportResult& result) {
  std::string s;
  for (const LCSVSkippedLine& line : result.arrSkipped) s += std::to_string(line.nLine) + ": " + line.szReason + "\n";
  return s;
}

struct DateOrder {
  explicit DateOrder(int order) { SetLocaleDateOrderForTesting(order); }
  ~DateOrder() { SetLocaleDateOrderForTesting(-1); }
};

}  // namespace

TEST(CSVFieldMap, SendsEachFieldToTheFirstColumnOfItsHeading) {
  const struct {
    std::vector<const char*> assigned;
    std::vector<int> map;
  } cases[] = {
      {{"Amount", "Date", "Description"}, {1, 2, 0, -1}},
      // One column chosen for two fields keeps the later field.
      {{"Amount", "Date", "Description", "Description"}, {1, 3, 0, -1}},
      {{"Amount", "Date", nullptr, nullptr, nullptr, "Amount"}, {1, -1, 5, -1}},
      {{nullptr, "Nowhere"}, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    const LCSVFieldMap map = MapOf({"Date", "Description", "Amount", "Date"}, c.assigned);
    EXPECT_EQ(map.arrFieldOfColumn, c.map);
  }
  LStringList fields;
  EXPECT_TRUE(ReadCSVFirstRecord(WriteCSV("Date,\"Desc, long\",Amount\n1,2,3\n").c_str(), fields));
  ASSERT_EQ(fields.Count(), 3u);
  EXPECT_STREQ(fields[1], "Desc, long");
  EXPECT_FALSE(ReadCSVFirstRecord(WriteCSV("").c_str(), fields));
  EXPECT_FALSE(ReadCSVFirstRecord("/nonexistent/file.csv", fields));
}

TEST(CSVDate, IsAlwaysStoredPaddedInEitherDateOrder) {
  const struct {
    const char* text;
    const char* us;
    const char* european;
  } cases[] = {
      {"2024-1-5", "2024-01-05", "2024-01-05"},
      {"2024-01-05", "2024-01-05", "2024-01-05"},
      {"01/05/2024", "2024-01-05", "2024-05-01"},
      {"13/05/2024", "", "2024-05-13"},
      // Dashes are read in the order as slashes and dots are; a first
      // number of four digits is a year in every order.
      {"13-12-2026", "", "2026-12-13"},
      {"12-13-2026", "2026-12-13", ""},
      {"05-01-2024", "2024-05-01", "2024-01-05"},
      {"13-12-26", "", "2026-12-13"},
      {"2024.1.5", "2024-01-05", "2024-01-05"},
      {"2024/12/13", "2024-12-13", "2024-12-13"},
      {"5.1.24", "2024-05-01", "2024-01-05"},
      {"1\\2\\99", "1999-01-02", "1999-02-01"},
      {" 01/05/2024 10:30 ", "2024-01-05", "2024-05-01"},
      {"2024-02-30", "", ""},
      {"02/30/2024", "", ""},
      {"1969-12-31", "", ""},
      {"Date", "", ""},
      {"", "", ""},
      {"1/2", "", ""},
      {"01/05-2024", "", ""},
      {"01//2024", "", ""},
      {"1/2/3/4", "", ""},
      {"123456/1/1", "", ""},
  };
  for (int order : {kDateOrderMonthDayYear, kDateOrderDayMonthYear}) {
    DateOrder scoped(order);
    for (const auto& c : cases) {
      char out[kShortTextSize] = "x";
      const char* expected = order == kDateOrderMonthDayYear ? c.us : c.european;
      EXPECT_EQ(ConvertCSVDate(c.text, out), *expected != '\0') << c.text;
      EXPECT_STREQ(out, expected) << c.text << " order " << order;
    }
  }
}

// The dates of a file are read in one order for all its lines: the
// system's when every date reads in it, else the one order in which every
// date reads (a US bank's file under a day/month/year desktop); when
// another order would also read every date, the system's, and the message
// says which order was used. A text that is no date in any order is
// refused on its own line.
TEST(CSVImport, ReadsAllTheDatesOfAFileInOneOrder) {
  const struct {
    const char* name;
    int system;
    const char* dates;    // the Date column, one line each
    const char* stored;   // the dates stored, by line
    const char* skipped;  // the lines refused
    const char* order;    // the order the message names, or ""
  } cases[] = {
      {"a US file under day/month/year", kDateOrderDayMonthYear, "04/01/2024 04/13/2024 04/30/2024 05/02/2024",
       "2024-04-01 2024-04-13 2024-04-30 2024-05-02", "", "month/day/year"},
      {"US dates that read either way", kDateOrderDayMonthYear, "04/01/2024 05/02/2024", "2024-01-04 2024-02-05", "",
       "day/month/year"},
      {"the system's own order", kDateOrderDayMonthYear, "13/04/2024 01/04/2024", "2024-04-13 2024-04-01", "", ""},
      {"a European file under month/day/year", kDateOrderMonthDayYear, "13.04.2024 01.04.2024", "2024-04-13 2024-04-01",
       "", "day/month/year"},
      {"ISO dates need no order", kDateOrderDayMonthYear, "2024-04-01 2024-04-13", "2024-04-01 2024-04-13", "", ""},
      {"ISO dates under month/day/year", kDateOrderMonthDayYear, "2024-04-01 2024-04-13", "2024-04-01 2024-04-13", "",
       ""},
      {"a day-first file with dashes under month/day/year", kDateOrderMonthDayYear, "13-12-2026 01-12-2026 05-11-2026",
       "2026-12-13 2026-12-01 2026-11-05", "", "day/month/year"},
      {"day-first dashes in the system's order", kDateOrderDayMonthYear, "13-12-2026 01-12-2026",
       "2026-12-13 2026-12-01", "", ""},
      {"month-first dashes under day/month/year", kDateOrderDayMonthYear, "12-13-2026 12-01-2026",
       "2026-12-13 2026-12-01", "", "month/day/year"},
      // Two-digit years would read year first too: the message says so.
      {"dots and two-digit years", kDateOrderDayMonthYear, "13.12.26 01.12.26", "2026-12-13 2026-12-01", "",
       "day/month/year"},
      {"a text that is no date", kDateOrderDayMonthYear, "04/13/2024 yesterday 04/01/2024", "2024-04-13 2024-04-01",
       "3: the date \"yesterday\" cannot be read\n", "month/day/year"},
      {"orders mixed: the system's", kDateOrderDayMonthYear, "13/04/2024 04/13/2024 01/04/2024",
       "2024-04-13 2024-04-01", "3: the date \"04/13/2024\" cannot be read\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DateOrder order(c.system);
    pwtest::TestDocument doc;
    std::string text = "Date,Amount\n", date;
    int amount = 1;
    for (const char* p = c.dates;; ++p) {
      if (*p && *p != ' ') {
        date += *p;
        continue;
      }
      text += date + "," + std::to_string(amount++) + ".00\n";
      date.clear();
      if (!*p) break;
    }
    const std::string path = WriteCSV(text);
    LCSVImportResult result;
    ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", path.c_str(), MapOf({"Date", "Amount"}, {"Amount", "Date"}), 1,
                                      result))
        << result.szError;
    EXPECT_EQ(Skipped(result), c.skipped);
    EXPECT_EQ(doc.Query("SELECT GROUP_CONCAT(TransactionDate, ' ') FROM (SELECT TransactionDate FROM Transactions "
                        "ORDER BY ID)"),
              c.stored);
    const std::string told = DescribeCSVImport(result).c_str();
    const std::string named = std::string("\nThe dates of the file were read as ") + c.order + ".";
    EXPECT_EQ(told.find(named) != std::string::npos, *c.order != '\0') << told;
    EXPECT_EQ(told.find("were read as") != std::string::npos, *c.order != '\0') << told;
  }
}

TEST(CSVImport, WritesTransactionLinesAndReportsTheLinesItSkips) {
  DateOrder us(kDateOrderMonthDayYear);
  pwtest::TestDocument doc;
  const std::string path = WriteCSV(
      "Date,Description,Amount,Category,Memo,Number\r\n"
      "01/05/2024,\"Smith, \"\"Jr\"\"\",-25.00,Groceries,a note,101\r\n"
      "2024-1-6,Employer,100.00,Salary,,\r\n"
      "not a date,Nobody,1.00,,,\r\n"
      "01/08/2024,Shop,n/a,,,\r\n"
      "01/09/2024,Shop,\"1,234.50\",Groceries,,\r\n"
      "01/10/2024,,-0.50,,,\r\n");
  const LCSVFieldMap map = MapOf({"Date", "Description", "Amount", "Category", "Memo", "Number"},
                                 {"Amount", "Date", "Description", "Memo", "Category", "Number"});
  for (const char* account : {"1", "3"}) {
    LCSVImportResult result;
    ASSERT_TRUE(ImportCSVTransactions(&doc.profile, account, path.c_str(), map, 1, result)) << result.szError;
    EXPECT_EQ(result.nImported, 4);
    EXPECT_EQ(Skipped(result), "4: the date \"not a date\" cannot be read\n5: the amount \"n/a\" cannot be read\n");
  }
  // Asset account: money in is a Deposit, out a Purchase; the card the other
  // way round. Categories are made once and reused.
  EXPECT_EQ(doc.Query("SELECT t.Account, t.TransactionDate, t.Amount, t.TransactionType, p.PayName, "
                      "c.PayCategory, t.Note, t.TransactionNumber, t.Cleared, t.TaxDeductible "
                      "FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                      "LEFT JOIN Categories c ON c.ID = t.Category WHERE t.Account = 1 ORDER BY t.ID"),
            "1|2024-01-05|-2500|4|Smith, \"Jr\"|Groceries|a note|101|1|2\n"
            "1|2024-01-06|10000|0|Employer|Salary|||1|2\n"
            "1|2024-01-09|123450|0|Shop|Groceries|||1|2\n"
            "1|2024-01-10|-50|4|||||1|2");
  EXPECT_EQ(doc.Query("SELECT GROUP_CONCAT(TransactionType) FROM Transactions WHERE Account = 3"), "0,4,4,0");
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Categories WHERE PayCategory = 'Groceries'"), "1");
  EXPECT_EQ(doc.Query("SELECT Balance FROM MonthlyBalances WHERE Account = 1"), "130900");

  // With no line skipped, the heading line itself is read and reported.
  LCSVImportResult result;
  const std::string one = WriteCSV("Date,Amount\n01/05/2024,1.00\n");
  ASSERT_TRUE(
      ImportCSVTransactions(&doc.profile, "2", one.c_str(), MapOf({"Date", "Amount"}, {"Amount", "Date"}), 0, result));
  EXPECT_EQ(result.nImported, 1);
  EXPECT_EQ(Skipped(result), "1: the date \"Date\" cannot be read\n");
  // Without the required fields nothing is read.
  EXPECT_FALSE(ImportCSVTransactions(&doc.profile, "2", one.c_str(), MapOf({"Date", "Amount"}, {"Amount"}), 1, result));
  EXPECT_STREQ(result.szError, kCSVRequiredTransactionFieldsMessage);
}

// A category text no category has is made once, however many lines name
// it, also when it reads as "Parent | Child".
TEST(CSVImport, ACategoryMadeForOneLineServesTheNext) {
  pwtest::TestDocument doc;
  const std::string path = WriteCSV(
      "Date,Amount,Category\n2024-01-05,-1.00,Travel | Taxi\n2024-01-06,-2.00,Travel | Taxi\n"
      "2024-01-07,-3.00,Books\n2024-01-08,-4.00,Books\n");
  const LCSVFieldMap map = MapOf({"Date", "Amount", "Category"}, {"Amount", "Date", nullptr, nullptr, "Category"});
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result)) << result.szError;
  EXPECT_EQ(result.nImported, 4);
  EXPECT_EQ(doc.Query("SELECT PayCategory, COUNT(*) FROM Categories GROUP BY 1 ORDER BY 1"),
            "Books|1\nTravel | Taxi|1");
  EXPECT_EQ(doc.Query("SELECT COUNT(DISTINCT Category) FROM Transactions"), "2");
}

TEST(CSVImport, ReadsUTF16FilesAndEuropeanDates) {
  DateOrder european(kDateOrderDayMonthYear);
  pwtest::TestDocument doc;
  const std::u16string text = u"\uFEFFDatum,Empf\u00e4nger,Betrag\r\n05.01.2024,M\u00fcller,-12.50\r\n";
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  const std::string path = WriteCSV(bytes);
  LStringList headings;
  ASSERT_TRUE(ReadCSVFirstRecord(path.c_str(), headings));
  EXPECT_STREQ(headings[1], "Empf\xc3\xa4nger");
  const char* assigned[] = {"Betrag", "Datum", "Empf\xc3\xa4nger"};
  LCSVFieldMap map;
  BuildCSVFieldMap(headings, assigned, 3, map);
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result));
  EXPECT_EQ(doc.Query("SELECT t.TransactionDate, t.Amount, p.PayName FROM Transactions t JOIN PayAccounts p "
                      "ON p.ID = t.PayAccount"),
            "2024-01-05|-1250|M\xc3\xbcller");
}

// A disk with no room left: the import names the full disk and writes
// nothing; with room again the same file is imported.
TEST(CSVImport, AFullDiskIsNamed) {
  pwtest::FullDisk disk;
  pwtest::TestDocument doc;
  const std::string path = WriteCSV("Date,Amount,Payee\n2024-01-05,1.00,A\n2024-01-06,2.00,B\n");
  const LCSVFieldMap map = MapOf({"Date", "Amount", "Payee"}, {"Amount", "Date", "Payee"});
  LCSVImportResult result;
  pwtest::FullDisk::left = 0;
  const bool imported = ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result);
  pwtest::FullDisk::left = -1;
  EXPECT_FALSE(imported);
  EXPECT_STREQ(result.szError, "The data file could not be written: the disk is full.");
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions"), "0");
  EXPECT_TRUE(ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result)) << result.szError;
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions"), "2");
}

TEST(CSVImport, AFailedWriteLeavesNothing) {
  pwtest::TestDocument doc;
  const std::string path = WriteCSV("Date,Amount,Payee\n2024-01-05,1.00,A\n2024-01-06,2.00,B\n");
  const LCSVFieldMap map = MapOf({"Date", "Amount", "Payee"}, {"Amount", "Date", "Payee"});
  // A payee, or the field matching kept for the account's next file.
  for (const char* failure : {"CREATE TRIGGER fail BEFORE INSERT ON PayAccounts WHEN NEW.PayName = 'B' "
                              "BEGIN SELECT RAISE(ABORT, 'injected'); END;",
                              "CREATE TRIGGER fail BEFORE INSERT ON Variables BEGIN SELECT RAISE(ABORT, 'injected'); "
                              "END;"}) {
    doc.Query(failure);
    LCSVImportResult result;
    EXPECT_FALSE(ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result));
    doc.Query("DROP TRIGGER fail");
    EXPECT_STREQ(result.szError, "The data file could not be written.");
    EXPECT_EQ(result.nImported, 0);
    EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions; SELECT COUNT(*) FROM PayAccounts; "
                        "SELECT COUNT(*) FROM Variables WHERE ID LIKE 'CSVMAP%'"),
              "0\n0\n0");
  }
}

namespace {

// The parts of a program's output that each end in 0x1d, as many as asked
// for (missing ones empty, and a failure).
std::vector<std::string> SplitAtGroupSeparators(const std::string& out, size_t count) {
  std::vector<std::string> parts;
  for (size_t start = 0, end; (end = out.find('\x1d', start)) != std::string::npos; start = end + 1)
    parts.push_back(out.substr(start, end - start));
  EXPECT_EQ(parts.size(), count) << out;
  parts.resize(count);
  return parts;
}

// The records of each file as Python's csv module reads them (in its
// encoding, UTF-8 unless given), their fields joined by '|', one record a
// line: all files in one start of Python.
std::vector<std::string> PythonRecords(const std::vector<std::string>& paths,
                                       const std::vector<const char*>& encodings = {}) {
  std::vector<std::string> argv = {pwtest::kSystemPython, "-c",
                                   "import csv, sys\n"
                                   "args = sys.argv[1:]\n"
                                   "for path, encoding in zip(args[0::2], args[1::2]):\n"
                                   "  with open(path, newline='', encoding=encoding) as f:\n"
                                   "    for r in csv.reader(f):\n"
                                   "      sys.stdout.buffer.write(('|'.join(r) + '\\n').encode('utf-8'))\n"
                                   "  sys.stdout.buffer.write(b'\\x1d')\n"};
  for (size_t i = 0; i < paths.size(); ++i) {
    argv.push_back(paths[i]);
    argv.push_back(i < encodings.size() ? encodings[i] : "utf-8");
  }
  int status = -1;
  const std::string out = pwtest::RunProgram(argv, &status);
  EXPECT_EQ(status, 0) << out;
  return SplitAtGroupSeparators(out, paths.size());
}

// The texts of every table of the data file that are not UTF-8, as
// "table.column: bytes" lines (empty when every one is), and how many texts
// there are: Python's sqlite3 module reads the bytes, its codec judges them.
std::string TextsThatAreNotUTF8(const std::string& dataFile, int* texts) {
  int status = -1;
  const std::string out = pwtest::RunProgram(
      {pwtest::kSystemPython, "-c",
       "import sqlite3, sys\n"
       "db = sqlite3.connect(sys.argv[1])\n"
       "db.text_factory = bytes\n"
       "texts = 0\n"
       "for (table,) in db.execute(\"SELECT name FROM sqlite_master WHERE type = 'table'\").fetchall():\n"
       "  cursor = db.execute('SELECT * FROM \"%s\"' % table.decode())\n"
       "  names = [d[0] for d in cursor.description]\n"
       "  for row in cursor:\n"
       "    for name, value in zip(names, row):\n"
       "      if not isinstance(value, bytes): continue\n"
       "      texts += 1\n"
       "      try: value.decode('utf-8')\n"
       "      except UnicodeDecodeError: print(table.decode() + '.' + name + ': ' + repr(value))\n"
       "print(texts)\n",
       dataFile},
      &status);
  EXPECT_EQ(status, 0) << out;
  const size_t last = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
  const size_t start = last == std::string::npos ? 0 : last + 1;
  *texts = std::atoi(out.c_str() + start);
  return out.substr(0, start);
}

}  // namespace

// Bank files come in many layouts: with headings or without, quoted fields
// with commas and doubled quotes, either date order, grouped thousands,
// check numbers, a line twice. Every data record Python's csv module reads
// is imported once; a second import of the same file adds nothing and says
// how many lines it left out; a later statement that overlaps the first
// adds only its new lines.
TEST(CSVImport, ASecondImportAddsNothingWhateverTheFilesLayout) {
  const struct {
    const char* name;
    int order;
    std::string text;
    std::vector<const char*> columns;   // the first line's fields, by which the map is built
    std::vector<const char*> assigned;  // the columns of Amount, Date, Payee, Note, Category, Number
    int skip;
    const char* account;
    const char* rows;  // date|amount|payee|number of the account's rows
  } cases[] = {
      {"headings, ISO dates, a line twice",
       kDateOrderMonthDayYear,
       "Date,Description,Amount\r\n2024-03-01,\"Shop, Inc\",-25.00\r\n2024-03-02,Coffee,-3.50\r\n"
       "2024-03-02,Coffee,-3.50\r\n2024-03-04,\"Employer \"\"Big\"\" Co\",1500.00\r\n",
       {"Date", "Description", "Amount"},
       {"Amount", "Date", "Description"},
       1,
       "1",
       "2024-03-01|-2500|Shop, Inc|\n2024-03-02|-350|Coffee|\n2024-03-02|-350|Coffee|\n"
       "2024-03-04|150000|Employer \"Big\" Co|"},
      {"no headings, US dates, thousands",
       kDateOrderMonthDayYear,
       "03/01/2024,ATM WITHDRAWAL,-60.00\n03/05/2024,RENT,\"-1,250.00\"\n03/15/2024,PAYROLL,\"2,104.27\"\n",
       {"03/01/2024", "ATM WITHDRAWAL", "-60.00"},
       {"-60.00", "03/01/2024", "ATM WITHDRAWAL"},
       0,
       "1",
       "2024-03-01|-6000|ATM WITHDRAWAL|\n2024-03-05|-125000|RENT|\n2024-03-15|210427|PAYROLL|"},
      {"a card export: charges positive",
       kDateOrderMonthDayYear,
       "Transaction Date,Description,Amount\n01/05/2024,GROCERY,54.20\n01/09/2024,PAYMENT - THANK YOU,-200.00\n",
       {"Transaction Date", "Description", "Amount"},
       {"Amount", "Transaction Date", "Description"},
       1,
       "3",
       "2024-01-05|-5420|GROCERY|\n2024-01-09|20000|PAYMENT - THANK YOU|"},
      {"a Nordic bank's export under month/day/year: day-first dates with dashes",
       kDateOrderMonthDayYear,
       "Dato,Tekst,Bel\xc3\xb8p\n13-12-2026,\"Rema 1000, Oslo\",-51.15\n01-12-2026,L\xc3\xb8nn,\"2,500.00\"\n"
       "05-11-2026,Kiosk,-3.00\n",
       {"Dato", "Tekst", "Bel\xc3\xb8p"},
       {"Bel\xc3\xb8p", "Dato", "Tekst"},
       1,
       "1",
       "2026-12-13|-5115|Rema 1000, Oslo|\n2026-12-01|250000|L\xc3\xb8nn|\n2026-11-05|-300|Kiosk|"},
      {"check numbers",
       kDateOrderDayMonthYear,
       "Date,Payee,Amount,Check\n05.01.2024,Landlord,-800.00,101\n06.01.2024,,-12.00,102\n",
       {"Date", "Payee", "Amount", "Check"},
       {"Amount", "Date", "Payee", nullptr, nullptr, "Check"},
       1,
       "1",
       "2024-01-05|-80000|Landlord|101\n2024-01-06|-1200||102"},
  };
  std::vector<std::string> paths;
  for (const auto& c : cases) paths.push_back(WriteCSV(c.text));
  const std::vector<std::string> pythonRecords = PythonRecords(paths);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    DateOrder order(c.order);
    pwtest::TestDocument doc;
    const std::string& path = paths[i];
    const LCSVFieldMap map = MapOf(c.columns, c.assigned);
    const std::string rowsQuery =
        std::string(
            "SELECT t.TransactionDate, t.Amount, IFNULL(p.PayName, ''), t.TransactionNumber FROM Transactions t "
            "LEFT JOIN PayAccounts p ON p.ID = t.PayAccount WHERE t.Account = ") +
        c.account + " ORDER BY t.ID";
    // Python's csv module reads as many data records.
    const std::string& records = pythonRecords[i];
    const int dataRecords = static_cast<int>(std::count(records.begin(), records.end(), '\n')) - c.skip;
    LCSVImportResult result;
    ASSERT_TRUE(ImportCSVTransactions(&doc.profile, c.account, path.c_str(), map, c.skip, result)) << result.szError;
    EXPECT_EQ(result.nImported, dataRecords);
    EXPECT_EQ(Skipped(result), "");
    EXPECT_EQ(doc.Query(rowsQuery), c.rows);
    const std::string book = doc.Query("SELECT * FROM Transactions; SELECT * FROM PayAccounts");
    ASSERT_TRUE(ImportCSVTransactions(&doc.profile, c.account, path.c_str(), map, c.skip, result));
    EXPECT_EQ(result.nImported, 0);
    EXPECT_EQ(result.nAlreadyThere, dataRecords);
    EXPECT_EQ(doc.Query("SELECT * FROM Transactions; SELECT * FROM PayAccounts"), book);
    EXPECT_EQ(std::string(DescribeCSVImport(result).c_str()),
              "Every line of the file is already in the account: nothing was imported.");
  }
  // The next statement overlaps the last: only its new lines are added; a
  // check typed by hand is found by its number and amount.
  DateOrder us(kDateOrderMonthDayYear);
  pwtest::TestDocument doc;
  LTransactionsTable transactions(doc.profile.pStore);
  char key[kShortTextSize];
  ASSERT_TRUE(transactions.InsertTransaction(
      key,
      {.nAccount = 1, .nAmount = -5000, .szDate = "2024-03-03", .szNumber = "215", .nTaxDeductible = 2, .nType = 3}));
  const LCSVFieldMap map =
      MapOf({"Date", "Payee", "Amount", "Number"}, {"Amount", "Date", "Payee", nullptr, nullptr, "Number"});
  const std::string first =
      WriteCSV("Date,Payee,Amount,Number\n03/01/2024,Fuel,-40.00,\n03/02/2024,Fuel,-40.00,\n", "first.csv");
  const std::string next = WriteCSV(
      "Date,Payee,Amount,Number\n03/02/2024,Fuel,-40.00,\n03/06/2024,CHECK 215,-50.00,215\n"
      "03/07/2024,Fuel,-40.00,\n",
      "next.csv");
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", first.c_str(), map, 1, result));
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", next.c_str(), map, 1, result));
  EXPECT_EQ(result.nImported, 1);
  EXPECT_EQ(result.nAlreadyThere, 2);
  EXPECT_EQ(std::string(DescribeCSVImport(result).c_str()),
            std::string(kCSVSuccessMessage) +
                " One line was imported.\nThe dates of the file were read as month/day/year.\n"
                "2 lines were already in the account and were not imported again.");
  EXPECT_EQ(doc.Query("SELECT TransactionDate, Amount FROM Transactions ORDER BY TransactionDate"),
            "2024-03-01|-4000\n2024-03-02|-4000\n2024-03-03|-5000\n2024-03-07|-4000");
}

// A line refused is named by its line of the file and why: an amount that
// is no number or too large, a NUL byte, a date that cannot be read. The
// lines around it are imported.
TEST(CSVImport, RefusedLinesAreNamedWithTheirReason) {
  pwtest::TestDocument doc;
  const std::string text = std::string("Date,Payee,Amount\n2024-01-02,One,-1.00\n2024-01-03,Two,12abc\n") +
                           "2024-01-04,Three,NaN\n\n2024-01-05,Four,99999999999999.00\n2024-01-06,F" +
                           std::string(1, '\0') +
                           "ive,-5.00\n2024-13-01,Six,-6.00\n\"2024-01-07\",\"Seven\nlines\",-7.00\n";
  const std::string path = WriteCSV(text);
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", path.c_str(),
                                    MapOf({"Date", "Payee", "Amount"}, {"Amount", "Date", "Payee"}), 1, result))
      << result.szError;
  EXPECT_EQ(
      Skipped(result),
      "3: the amount \"12abc\" cannot be read\n4: the amount \"NaN\" cannot be read\n"
      "6: the amount \"99999999999999.00\" is too large\n"
      "7: the line holds a NUL byte (a zero byte), which no text has\n8: the date \"2024-13-01\" cannot be read\n");
  EXPECT_EQ(doc.Query("SELECT t.Amount, p.PayName FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                      "ORDER BY t.ID"),
            "-100|One\n-700|Seven lines");
  EXPECT_EQ(std::string(DescribeCSVImport(result).c_str()),
            "5 lines of the file were not imported:\nLine 3: the amount \"12abc\" cannot be read.\n"
            "Line 4: the amount \"NaN\" cannot be read.\nLine 6: the amount \"99999999999999.00\" is too large.\n"
            "Line 7: the line holds a NUL byte (a zero byte), which no text has.\n"
            "Line 8: the date \"2024-13-01\" cannot be read.\n2 lines were imported.");
}

// One account, one sign: a card's charge raises what is owed whether it
// came from a CSV export (charges positive) or an OFX statement (charges
// negative).
TEST(CSVImport, ACardChargeIsStoredAsAStatementStoresIt) {
  pwtest::TestDocument doc;
  const std::string path = WriteCSV("Date,Description,Amount\n2024-01-05,GROCERY,100.00\n");
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "3", path.c_str(),
                                    MapOf({"Date", "Description", "Amount"}, {"Amount", "Date", "Description"}), 1,
                                    result));
  LStatementImport review(&doc.profile, "3", "", "");
  GetStatementImportRange(doc.profile.pStore, "3", review.szStartDate, review.szEndDate);
  review.FillFromStatement(
      "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>20240106"
      "<TRNAMT>-100.00<NAME>FUEL</STMTTRN></BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS>"
      "</CREDITCARDMSGSRSV1></OFX>");
  review.FillExisting();
  review.MatchExisting();
  char error[kShortTextSize];
  ASSERT_TRUE(review.ImportCheckedRows(error)) << error;
  EXPECT_EQ(doc.Query("SELECT Amount, TransactionType FROM Transactions WHERE Account = 3 ORDER BY ID"),
            "-10000|4\n-10000|4");
  // What is owed: both charges.
  EXPECT_EQ(doc.Query("SELECT Balance FROM MonthlyBalances WHERE Account = 3"), "20000");
}

// A line without a category (an empty text, or no column chosen for it) is
// stored as a statement's line whose category names none: under the
// category "Not categorized" when the book has one, else with key 0, the
// key of no category, never -1.
TEST(CSVImport, ALineWithoutACategoryIsStoredAsAStatementStoresIt) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "a category \"Not categorized\"" : "no such category");
    pwtest::TestDocument doc;
    LCategoriesTable categories(doc.profile.pStore);
    if (named) {
      ASSERT_TRUE(categories.AddCategory("Not categorized", false, 0, false, "", true));
    }
    const std::string key = named ? std::to_string(categories.FindId("Not categorized", "")) : "0";
    LStatementImport review(&doc.profile, "2", "", "");
    GetStatementImportRange(doc.profile.pStore, "2", review.szStartDate, review.szEndDate);
    ASSERT_EQ(review.FillFromStatement("<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>"
                                       "20240102<TRNAMT>-1.00<NAME>Kiosk</STMTTRN></BANKTRANLIST></STMTRS>"
                                       "</STMTTRNRS></BANKMSGSRSV1></OFX>"),
              1);
    review.arrRows[0].strCategory = "No such category";
    char error[kShortTextSize];
    ASSERT_TRUE(review.ImportCheckedRows(error)) << error;
    // The category column chosen and empty on every line; then a file whose
    // category column is not chosen.
    const char* files[][2] = {{"Category", "2024-01-03,Kiosk,-2.00,\n2024-01-04,Shop,3.00,\n"},
                              {nullptr, "2024-01-05,Cafe,-4.00,Books\n"}};
    for (const auto& [column, lines] : files) {
      LCSVImportResult result;
      ASSERT_TRUE(ImportCSVTransactions(
          &doc.profile, "1", WriteCSV(std::string("Date,Payee,Amount,Category\n") + lines).c_str(),
          MapOf({"Date", "Payee", "Amount", "Category"}, {"Amount", "Date", "Payee", nullptr, column}), 1, result))
          << result.szError;
    }
    EXPECT_EQ(doc.Query("SELECT Account, Category FROM Transactions ORDER BY ID"),
              "2|" + key + "\n1|" + key + "\n1|" + key + "\n1|" + key);
  }
}

// The date field given a column of texts: a column no line of which holds
// a date, or one a later field takes, is named in the error, and nothing is
// written; for transactions and investments alike. A file of readable
// dates but one is imported (that line is refused on its own).
TEST(CSVImport, ADateFieldOnAColumnOfTextsNamesTheColumn) {
  pwtest::TestDocument doc;
  const std::string path = WriteCSV("Date,Memo,Amount,Type\n2024-01-05,Kiosk,-1.00,Buy\n2024-01-06,Cafe,-2.00,Buy\n");
  const std::vector<const char*> headings = {"Date", "Memo", "Amount", "Type"};
  const struct {
    bool investments;
    std::vector<const char*> assigned;
    const char* error;
  } cases[] = {
      {false,
       {"Amount", "Memo", nullptr, "Memo"},
       "The \"Memo\" column is chosen for Transaction Date and also for Note, which takes it: choose the column of the "
       "dates for Transaction Date."},
      {false,
       {"Amount", "Memo"},
       "No date in the \"Memo\" column can be read (line 2 holds \"Kiosk\"): choose the column of the dates for "
       "Transaction Date. Nothing was imported."},
      {false,
       {"Memo", "Date", nullptr, nullptr, nullptr, "Memo"},
       "The \"Memo\" column is chosen for Amount and also for Transaction Number, which takes it: choose the column "
       "of the amounts for Amount."},
      {false, {nullptr, "Date"}, kCSVRequiredTransactionFieldsMessage},
      {true,
       {"Amount", "Memo", "Type"},
       "No date in the \"Memo\" column can be read (line 2 holds \"Kiosk\"): choose the column of the dates for "
       "Investment Date. Nothing was imported."},
      {true,
       {"Amount", "Memo", "Type", "Memo"},
       "The \"Memo\" column is chosen for Investment Date and also for Security Name, which takes it: choose the "
       "column of the dates for Investment Date."},
  };
  const std::string before = doc.Query(".dump");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    LCSVImportResult result;
    const LCSVFieldMap map = MapOf(headings, c.assigned);
    EXPECT_FALSE(c.investments ? ImportCSVInvestments(&doc.profile, "2", path.c_str(), map, 1, result)
                               : ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result));
    EXPECT_STREQ(result.szError, c.error);
    EXPECT_EQ(doc.Query(".dump"), before);
  }
}

// The field matching of an import is kept for the account's next file.
TEST(CSVImport, KeepsTheFieldMatchingOfTheAccount) {
  pwtest::TestDocument doc;
  const std::string path = WriteCSV("Memo,Date,Amount,Payee\n,2024-01-05,1.00,A\n");
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "2", path.c_str(),
                                    MapOf({"Memo", "Date", "Amount", "Payee"}, {"Amount", "Date", "Payee", "Memo"}), 1,
                                    result));
  LCSVFieldChoice choice;
  ASSERT_TRUE(LoadCSVFieldChoice(doc.profile.pStore, "2", kCSVTransactionFieldCount, choice));
  EXPECT_EQ(choice.nSkipLines, 1);
  EXPECT_EQ(choice.nColumns, 4);
  EXPECT_EQ(choice.arrColumnOfField, (std::vector<int>{2, 1, 3, 0, -1, -1}));
  EXPECT_FALSE(LoadCSVFieldChoice(doc.profile.pStore, "1", kCSVTransactionFieldCount, choice));
  EXPECT_FALSE(LoadCSVFieldChoice(doc.profile.pStore, "2", kCSVInvestmentFieldCount, choice));
  for (const char* stored : {"x", "1;4;2,1,3,0,-1", "1;4;2,1,3,0,-1,9", "-1;4;2,1,3,0,-1,-1", "1;0;"}) {
    doc.Query(std::string("UPDATE Variables SET Value = '") + stored + "' WHERE ID = 'CSVMAP2'");
    EXPECT_FALSE(LoadCSVFieldChoice(doc.profile.pStore, "2", kCSVTransactionFieldCount, choice)) << stored;
  }
}

// Lines longer than the reader holds (7999 characters), as Python's csv
// module writes them: a note of a megabyte plain or quoted, a quoted note
// over thousands of lines, a quoted field that opens past the cut, and
// lines of exactly 7999 and 8000 characters. Each line too long is refused
// by its line of the file, with its length; every other line imports
// whole, with the fields Python wrote, and the lines after a long one are
// read from where it really ends.
TEST(CSVImport, ALineTooLongToHoldIsRefusedAndTheOthersImport) {
  static const char kWriter[] =
      "import csv, io, sys\n"
      "def row(date, amount, payee, note, number, extra=''):\n"
      "  return [date, amount, payee, note, 'Food', number, extra]\n"
      "def written(r):\n"
      "  s = io.StringIO(); csv.writer(s).writerow(r); return s.getvalue()[:-2]\n"
      "def sized(r, n):\n"
      "  r[6] = 'x' * (n - len(written(r))); return r\n"
      "rows = [['Date', 'Amount', 'Payee', 'Note', 'Category', 'Number', 'Extra'],\n"
      "  row('2024-01-02', '-1.00', 'One', 'short', '101'),\n"
      "  row('2024-01-03', '-2.00', 'Plain big', 'n' * 1000000, '102'),\n"
      "  row('2024-01-04', '-3.00', 'Quoted big', 'a, b ' + 'q' * 1000000, '103'),\n"
      "  row('2024-01-05', '-4.00', 'Many lines', 'line\\n' * 3000, '104'),\n"
      "  sized(row('2024-01-06', '-5.00', 'Fits', 'ok', '105'), 7999),\n"
      "  sized(row('2024-01-07', '-6.00', 'One over', 'ok', '106'), 8000),\n"
      "  row('2024-01-08', '-7.00', 'Late quote', 'p' * 9000, '107', 'two\\nlines, \"quoted\"'),\n"
      "  row('2024-01-09', '-8.00', 'Last', 'after', '108')]\n"
      "with open(sys.argv[1], 'w', newline='') as f: csv.writer(f).writerows(rows)\n"
      "text = open(sys.argv[1], newline='').read()\n"
      "line = 1\n"
      "for r in rows:\n"
      "  w = written(r)\n"
      "  if r is not rows[0]: print('%d|%d|%s|%s|%s' % (line, len(w), r[2], r[4], r[5]))\n"
      "  line += w.count('\\n') + 1\n";
  const std::string path = WriteCSV("", "long.csv");
  int status = -1;
  const std::string lines = pwtest::RunProgram({pwtest::kSystemPython, "-c", kWriter, path}, &status);
  ASSERT_EQ(status, 0) << lines;
  // What Python wrote: the lines refused and the rows imported.
  std::string refused, imported;
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    const std::string l = lines.substr(start, end - start);
    start = end + 1;
    const size_t a = l.find('|'), b = l.find('|', a + 1);
    const size_t length = std::stoul(l.substr(a + 1, b - a - 1));
    if (length > 7999)
      refused += l.substr(0, a) + ": the line is " + std::to_string(length) +
                 " characters long, more than the 7999 a line may hold\n";
    else
      imported += (imported.empty() ? "" : "\n") + l.substr(b + 1);
  }
  ASSERT_EQ(imported, "One|Food|101\nFits|Food|105\nLast|Food|108");
  pwtest::TestDocument doc;
  const LCSVFieldMap map = MapOf({"Date", "Amount", "Payee", "Note", "Category", "Number", "Extra"},
                                 {"Amount", "Date", "Payee", "Note", "Category", "Number"});
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result)) << result.szError;
  EXPECT_EQ(Skipped(result), refused);
  EXPECT_EQ(result.nImported, 3);
  EXPECT_EQ(doc.Query("SELECT p.PayName, c.PayCategory, t.TransactionNumber FROM Transactions t "
                      "JOIN PayAccounts p ON p.ID = t.PayAccount JOIN Categories c ON c.ID = t.Category ORDER BY t.ID"),
            imported);
  EXPECT_EQ(doc.Query("SELECT GROUP_CONCAT(Note, ',') FROM (SELECT Note FROM Transactions ORDER BY ID)"),
            "short,ok,after");
}

// A quoted field that is never closed would swallow every following line:
// the file cannot be split, and nothing of it is imported, with the line
// where the field opens named. Python's csv module (strict) is the
// reference for which files split and into how many records.
TEST(CSVImport, AQuotedFieldNeverClosedImportsNothing) {
  const struct {
    const char* text;
    int openLine;  // 0: the file splits
  } cases[] = {
      {"Date,Amount,Payee\n2024-01-02,-1.00,One\n2024-01-03,-2.00,\"Two\n2024-01-04,-3.00,Three\n"
       "2024-01-05,-4.00,Four\n2024-01-06,-5.00,Five\n2024-01-07,-6.00,Six\n",
       3},
      {"Date,Amount,Payee\r\n\r\n2024-01-02,-1.00,One\r\n2024-01-03,-2.00,\"Two \"\"B\"\"\r\n", 4},
      {"Date,Amount,Payee\n2024-01-02,-1.00,\"One\nand more\"\n2024-01-03,-2.00,\"Two, \"\"T\"\"\"\n", 0},
  };
  const LCSVFieldMap map = MapOf({"Date", "Amount", "Payee"}, {"Amount", "Date", "Payee"});
  // Python counts each file's records, or says "error" when it cannot split
  // it, all files in one start.
  std::vector<std::string> argv = {pwtest::kSystemPython, "-c",
                                   "import csv, sys\n"
                                   "for path in sys.argv[1:]:\n"
                                   "  try:\n"
                                   "    with open(path, newline='') as f:\n"
                                   "      print(sum(1 for r in csv.reader(f, strict=True) if r))\n"
                                   "  except Exception:\n"
                                   "    print('error')\n"
                                   "  print('\\x1d', end='')\n"};
  std::vector<std::string> paths;
  for (const auto& c : cases) paths.push_back(WriteCSV(c.text));
  argv.insert(argv.end(), paths.begin(), paths.end());
  int status = -1;
  const std::string out = pwtest::RunProgram(argv, &status);
  ASSERT_EQ(status, 0) << out;
  const std::vector<std::string> counts = SplitAtGroupSeparators(out, std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.text);
    const std::string& path = paths[i];
    const std::string& records = counts[i];
    EXPECT_EQ(records != "error\n", c.openLine == 0) << records;
    pwtest::TestDocument doc;
    LCSVImportResult result;
    const bool imported = ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result);
    EXPECT_EQ(imported, c.openLine == 0) << result.szError;
    if (c.openLine) {
      EXPECT_EQ(std::string(result.szError),
                "Line " + std::to_string(c.openLine) +
                    " of the file opens a quoted field that is never closed, so the file cannot be read. "
                    "Nothing was imported.");
      EXPECT_EQ(result.nImported, 0);
      EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions; SELECT COUNT(*) FROM PayAccounts"), "0\n0");
    } else {
      EXPECT_EQ(std::to_string(result.nImported + 1) + "\n", records);
    }
  }
  // An investment file the same way, whether or not its types are read
  // first.
  const std::string investments =
      WriteCSV("Type,Date,Total\nBuy,2024-01-02,-1.00\nBuy,2024-01-03,\"-2.00\nBuy,2024-01-04,-3.00\n");
  pwtest::TestDocument doc;
  for (const LCSVFieldMap& investmentMap : {MapOf({"Type", "Date", "Total"}, {"Total", "Date", "Type"}),
                                            MapOf({"Type", "Date", "Total"}, {"Total", "Date"})}) {
    LCSVImportResult result;
    EXPECT_FALSE(ImportCSVInvestments(&doc.profile, "1", investments.c_str(), investmentMap, 1, result));
    EXPECT_EQ(std::string(result.szError).rfind("Line 3 of the file opens a quoted field", 0), 0u) << result.szError;
    EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Investments"), "0");
  }
}

TEST(CSVImport, WritesInvestmentLinesWithTheirSigns) {
  pwtest::TestDocument doc;
  const std::vector<const char*> headings = {"Type", "Date", "Security", "Shares", "Price", "Fee", "Total", "Memo"};
  const LCSVFieldMap map = MapOf(headings, {"Total", "Date", "Type", "Security", "Shares", "Price", "Fee", "Memo"});
  const std::string path = WriteCSV(
      "Type,Date,Security,Shares,Price,Fee,Total,Memo\n"
      "Buy,2024-01-05,ACME,10,12.50,5.00,,first\n"
      "sell,2024-02-05,ACME,4,15.00,,60.00,\n"
      "DIVIDEND,2024-03-05,Other Fund,,,,7.25,\n"
      "Buy,2024-03-06,ACME,10.5,1.00,,,\n"
      "Buy,,ACME,1,1.00,,,\n"
      "Withdraw,2024-03-07,,,,,100.00,\n"
      "Buy,2024-03-08,ACME,10.000,1.00,,,\n");
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVInvestments(&doc.profile, "1", path.c_str(), map, 1, result)) << result.szError;
  EXPECT_EQ(result.nImported, 5);
  EXPECT_EQ(Skipped(result),
            "5: the number of shares \"10.5\" is not a whole number\n6: the date \"\" cannot be read\n");
  EXPECT_EQ(doc.Query("SELECT i.TransactionDate, i.InvestmentType, s.SecurityName, i.NumberOfShares, i.PricePaid, "
                      "i.Commission, i.TotalCost, i.Note, i.Cleared, i.Amount FROM Investments i "
                      "JOIN Securities s ON s.ID = i.Security ORDER BY i.ID"),
            "2024-01-05|0|ACME|10|-1250|500|-13000|first|0|0\n"
            "2024-02-05|1|ACME|-4|1500|0|6000||0|0\n"
            "2024-03-05|2|Other Fund|0|0|0|-725||0|0\n"
            "2024-03-07|6||0|0|0|-10000||0|0\n"
            "2024-03-08|0|ACME|10|-100|0|-1000||0|0");
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Securities"), "3");

  // A type that is none of the seven refuses the whole file.
  const std::string bad = WriteCSV(
      "Type,Date,Security,Shares,Price,Fee,Total,Memo\n"
      "Buy,2024-01-05,ACME,1,1.00,,,\nReinvest,2024-01-06,ACME,1,1.00,,,\n");
  EXPECT_FALSE(ImportCSVInvestments(&doc.profile, "1", bad.c_str(), map, 1, result));
  EXPECT_STREQ(result.szError, kCSVInvestmentTypeMessage);
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Investments"), "5");
  EXPECT_FALSE(ImportCSVInvestments(&doc.profile, "1", bad.c_str(), MapOf(headings, {"Total"}), 1, result));
  EXPECT_STREQ(result.szError, kCSVRequiredInvestmentFieldsMessage);

  const struct {
    const char* name;
    int code;
  } types[] = {{"Buy", 0},     {"sell", 1},     {"Dividend", 2}, {"INCOME", 3}, {"MiscExpense", 4},
               {"Deposit", 5}, {"withdraw", 6}, {"Reinvest", 0}, {"", 0}};
  for (const auto& t : types) EXPECT_EQ(InvestmentTypeFromName(t.name), t.code) << t.name;
}

// Bank files come in the encoding of the desktop that wrote them: CSV files
// in Windows-1252, with a UTF-8 mark or in UTF-16BE, statement files without
// a character set or with a mark. Every text the imports store is UTF-8 (as
// Python reads every table), the CSV lines as Python's csv module reads
// them in their encoding; a payee longer than a name holds is cut before a
// character, and the import says so.
TEST(CSVImport, EveryTextAnImportStoresIsUTF8WhateverTheFilesEncoding) {
  pwtest::TestDocument doc;
  const std::string heading = "Date,Payee,Amount,Note,Category\r\n";
  const std::u16string wide =
      u"\uFEFFDate,Payee,Amount,Note,Category\r\n2024-01-07,\u0141\u00f3d\u017a "
      u"\u20ac,-5.00,\U0001F600,Z\u00fcrich\r\n";
  std::string utf16be;
  for (char16_t c : wide) {
    utf16be += static_cast<char>(c >> 8);
    utf16be += static_cast<char>(c & 0xFF);
  }
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;  // Python's name of it
  } files[] = {
      {"cp1252.csv",
       heading + "2024-01-05,Caf\xe9Latin,-3.20,Fa\xe7"
                 "ade \x80,Caf\xe9s\r\n2024-01-06,\x93Quoted\x94 Stra\xdf"
                 "e,-1.00,,\r\n",
       "cp1252"},
      {"bom.csv",
       "\xEF\xBB\xBF" + heading +
           "2024-01-08,M\xc3\xbcller \xe2\x82\xac,-4.00,\xf0\x9f\x98\x80,B\xc3\xa4"
           "ckerei\r\n",
       "utf-8-sig"},
      {"utf16be.csv", utf16be, "utf-16"},
  };
  const LCSVFieldMap map =
      MapOf({"Date", "Payee", "Amount", "Note", "Category"}, {"Amount", "Date", "Payee", "Note", "Category"});
  std::vector<std::string> paths;
  std::vector<const char*> encodings;
  for (const auto& f : files) {
    paths.push_back(WriteCSV(f.bytes, f.name));
    encodings.push_back(f.encoding);
  }
  // The payee, note and category of each data line as Python reads them.
  std::string expected;
  for (const std::string& records : PythonRecords(paths, encodings)) {
    for (size_t start = records.find('\n') + 1, end; (end = records.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::vector<std::string> fields;
      for (size_t from = start, bar; from <= end; from = bar + 1) {
        bar = std::min(records.find('|', from), end);
        fields.push_back(records.substr(from, bar - from));
      }
      ASSERT_EQ(fields.size(), 5u) << records;
      expected += fields[1] + "|" + fields[3] + "|" + fields[4] + "\n";
    }
  }
  for (const std::string& path : paths) {
    LCSVImportResult result;
    ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", path.c_str(), map, 1, result)) << result.szError;
    EXPECT_EQ(Skipped(result), "") << path;
  }
  // Payees longer than a name holds: one cut inside a character of two
  // bytes, one of plain letters.
  const std::string longPath = WriteCSV(heading + "2024-01-09," + std::string(258, 'A') + "\xc3\xa9" +
                                            "tail,-6.00,,\r\n2024-01-10," + std::string(300, 'B') + ",-7.00,,\r\n",
                                        "long.csv");
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&doc.profile, "1", longPath.c_str(), map, 1, result)) << result.szError;
  EXPECT_EQ(std::string(DescribeCSVImport(result).c_str()),
            std::string(kCSVSuccessMessage) +
                " 2 lines were imported.\nThe payees of 2 lines are longer than the 259 characters a payee's name may "
                "hold: they were "
                "shortened to fit (lines 2, 3).");
  expected += std::string(258, 'A') + "||\n" + std::string(259, 'B') + "||\n";
  EXPECT_EQ(doc.Query("SELECT p.PayName || '|' || IFNULL(t.Note, '') || '|' || IFNULL(c.PayCategory, '') "
                      "FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                      "LEFT JOIN Categories c ON c.ID = t.Category ORDER BY t.ID") +
                "\n",
            expected);

  // An investment file in Windows-1252.
  const std::string investments =
      WriteCSV("Type,Date,Security,Total\nBuy,2024-01-05,Soci\xe9t\xe9 G\xe9n\xe9rale,100.00\n", "investments.csv");
  ASSERT_TRUE(ImportCSVInvestments(&doc.profile, "1", investments.c_str(),
                                   MapOf({"Type", "Date", "Security", "Total"}, {"Total", "Date", "Type", "Security"}),
                                   1, result))
      << result.szError;
  EXPECT_EQ(doc.Query("SELECT s.SecurityName FROM Investments i JOIN Securities s ON s.ID = i.Security"),
            "Soci\xc3\xa9t\xc3\xa9 G\xc3\xa9n\xc3\xa9rale");

  // Statements: Windows-1252 without a character set, UTF-8 after a mark,
  // and a name of 10,000 bytes of two-byte characters.
  // Each statement of another day, so that none is taken for another.
  int day = 0;
  const auto statement = [&day](const std::string& prolog, const std::string& name) {
    const std::string n = std::to_string(++day);
    return prolog + "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>2024020" + n +
           "<TRNAMT>-1.00<FITID>X" + n + "<NAME>" + name +
           "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
  };
  std::string twoByteName;
  for (int i = 0; i < 5000; ++i) twoByteName += "\xc3\xa9";
  const struct {
    std::string bytes;
    std::string payee;
  } statements[] = {
      {statement("OFXHEADER:100\r\n\r\n", "Caf\xe9 OFX"), "Caf\xc3\xa9 OFX"},
      {statement("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                 "Gr\xc3\xbc\xc3\x9f"
                 "e \xe2\x82\xac"),
       "Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac"},
      {statement("", twoByteName), twoByteName.substr(0, 258)},
  };
  int file = 0;
  for (const auto& s : statements) {
    const std::string path = WriteCSV(s.bytes, ("statement" + std::to_string(++file) + ".ofx").c_str());
    LString text;
    ASSERT_TRUE(ReadStatementFile(path.c_str(), text));
    char start[kShortTextSize], end[kShortTextSize], error[kShortTextSize];
    GetStatementImportRange(doc.profile.pStore, "2", start, end);
    LStatementImport review(&doc.profile, "2", start, end);
    ASSERT_EQ(review.FillFromStatementText(text), 1);
    review.FillExisting();
    review.MatchExisting();
    ASSERT_TRUE(review.ImportCheckedRows(error)) << error;
    EXPECT_EQ(doc.Query("SELECT p.PayName FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                        "WHERE t.Account = 2 ORDER BY t.ID DESC LIMIT 1"),
              s.payee);
  }

  int texts = 0;
  EXPECT_EQ(TextsThatAreNotUTF8(doc.path, &texts), "");
  EXPECT_GT(texts, 20);
}

// Each kind of file writes its account's current balance with its rows, as
// the sqlite3 tool sums them: the windows work out no balance afterwards.
TEST(CSVImport, EachKindWritesTheCurrentBalanceOfItsAccount) {
  pwtest::TestDocument doc;
  doc.Query(
      "UPDATE Accounts SET AcctStartingBal = 10000, AcctCurrentBal = 10000 WHERE ID IN (1, 2); "
      "UPDATE Accounts SET AcctType = 4 WHERE ID = 2");
  const struct {
    const char* account;
    bool investments;
    const char* text;
    const char* sum;  // the account's rows summed
  } cases[] = {
      {"1", false, "Date,Amount\n2024-01-05,-25.00\n2024-02-06,100.50\n",
       "SELECT SUM(Amount) FROM Transactions WHERE Account = 1"},
      {"2", true,
       "Type,Date,Security,Shares,Price,Total\nBuy,2024-01-05,ACME,10,12.50,\nSell,2024-02-05,ACME,4,,60.00\n",
       "SELECT SUM(TotalCost) FROM Investments WHERE Account = 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    const std::string path = WriteCSV(c.text);
    LCSVImportResult result;
    ASSERT_TRUE(c.investments ? ImportCSVInvestments(&doc.profile, c.account, path.c_str(),
                                                     MapOf({"Type", "Date", "Security", "Shares", "Price", "Total"},
                                                           {"Total", "Date", "Type", "Security", "Shares", "Price"}),
                                                     1, result)
                              : ImportCSVTransactions(&doc.profile, c.account, path.c_str(),
                                                      MapOf({"Date", "Amount"}, {"Amount", "Date"}), 1, result))
        << result.szError;
    EXPECT_EQ(result.nImported, 2);
    const std::string sum = doc.Query(c.sum);
    EXPECT_NE(sum, "0");
    EXPECT_EQ(doc.Query(std::string("SELECT AcctCurrentBal FROM Accounts WHERE ID = ") + c.account),
              std::to_string(10000 + std::stoll(sum)));
  }
}

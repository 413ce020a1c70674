// The OFX statement reader: exact amounts and dates, character sets, the
// cut at "<OFX>", the walk over bank and card message sets, the lines of
// our own statement files compared with libofx's ofxdump, and a long text
// given back as it is parsed.
#include "app/import/LOFXStatement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/import/LStatementImport.h"
#include "foundation/LDateTime.h"
#include "tests/app/import/ImportTestUtil.h"
#include "tests/support/ScopedEnv.h"

namespace {

// The local date and time of t as "YYYY-MM-DD HH:MM:SS".
std::string LocalText(time_t t) {
  struct tm local {};
  // Zero means "no date" here, so the rows of OFXDate that expect an empty text pass only when the
  // parser returns 0. The epoch instant itself would print as empty too.
  if (t == 0 || !localtime_r(&t, &local)) return "";
  char text[96];
  // The fields of tm count years from 1900 and months from 0, so 124 and 0 print as 2024-01.
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The statement's list has the line read last at its head; putting each one in front of those
// before it turns the order round, so index 0 is the first transaction of the text. The pointers
// still belong to the statement, which must outlive the vector.
std::vector<const LOFXStatementLine*> LinesInTextOrder(const LOFXStatement& statement) {
  std::vector<const LOFXStatementLine*> lines;
  for (const LOFXStatementLine* l = statement.lstLines.pHead; l; l = l->pNext) lines.insert(lines.begin(), l);
  return lines;
}

}  // namespace

// Amounts come back as whole numbers of the currency's smallest unit: "12" with no digits is 12,
// "0.125" with three is 125. Decimals beyond the currency's digits are accepted only when they are
// zeros, so "12.500" with two digits is 1250 while "12.505" is refused rather than rounded. The
// two rows around 99999999999.99 fix the upper limit.
TEST(OFXAmount, ReadsSignDigitsAndOneRadixExactly) {
  const struct {
    const char* text;
    int digits;
    bool ok;
    // Refused texts expect 0 here, as the parser must write the amount even when it fails.
    int64_t amount;
    // Rows that leave this out are read with "," as the thousands symbol.
    const char* thousands = ",";
  } cases[] = {
      {"-12.50", 2, true, -1250},
      {"-12,50", 2, true, -1250},
      {"-12.5", 2, true, -1250},
      {"+3", 2, true, 300},
      {" 7.00\t", 2, true, 700},
      {".5", 2, true, 50},
      {"5.", 2, true, 500},
      {"-0.01", 2, true, -1},
      {"12.500", 2, true, 1250},
      {"12", 0, true, 12},
      {"12.00", 0, true, 12},
      {"0.125", 3, true, 125},
      {"99999999999.99", 2, true, 9999999999999},
      {"100000000000.00", 2, false, 0},
      {"99999999999999999999999", 2, false, 0},
      // Grouped thousands: with both symbols the last is the decimal point;
      // one symbol written once groups only where the regional thousands
      // symbol stands before three digits.
      {"1,234.56", 2, true, 123456},
      {"1.234,56", 2, true, 123456},
      {"-1,234,567.8", 2, true, -123456780},
      {"1.234.567,89", 2, true, 123456789},
      {"1,234", 2, true, 123400},
      {"1,234", 2, false, 0, "."},
      {"1.234", 2, true, 123400, "."},
      {"1.234", 3, true, 1234},
      {"1,000,000", 0, true, 1000000},
      {"1 234.5", 2, true, 123450, " "},
      {"1'234.50", 2, true, 123450, "'"},
      {"1,23,456.00", 2, false, 0},
      {",123.45", 2, false, 0},
      {"1.234.56", 2, false, 0},
      {"1,234.567.8", 2, false, 0},
      {"12.5.0", 2, false, 0},
      {"12.505", 2, false, 0},
      {"12.5", 0, false, 0},
      {"", 2, false, 0},
      {"-", 2, false, 0},
      {".", 2, false, 0},
      {"abc", 2, false, 0},
      {"1 000", 2, false, 0},
      {"1e3", 2, false, 0},
      {"--1", 2, false, 0},
      {"$5", 2, false, 0},
      {"5-", 2, false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -7, so a parser that leaves the amount untouched when it refuses a text fails
    // the second check.
    int64_t amount = -7;
    // The thousands symbol decides how a lone separator is read. "1,234" with "," is 1234 units,
    // or 123400; with "." the comma becomes a decimal point followed by three decimals, too many
    // for two digits, and the text is refused.
    EXPECT_EQ(ParseOFXAmount(c.text, c.digits, &amount, c.thousands), c.ok) << c.text;
    EXPECT_EQ(amount, c.amount) << c.text;
  }
}

TEST(OFXDate, UsesThePostingInstantAndItsOwnOffset) {
  pwtest::ScopedEnv env;
  // The zone must be set before any text is parsed: a time without an offset is read as local
  // time, a bare date as 11:59 local, and LocalText prints in the same zone.
  env.Set("TZ", "America/New_York");
  const struct {
    const char* text;
    // The expected text is the instant shown in New York. For 23:00 at [+5.5] that is 17:30 UTC,
    // five hours later than the 12:30 expected; for 10:15 at [-5] in July it is 15:15 UTC, which
    // summer time at four hours behind shows as 11:15.
    const char* local;
  } cases[] = {
      {"20240103", "2024-01-03 11:59:00"},
      {"20240103101500", "2024-01-03 10:15:00"},
      {"202401031015", "2024-01-03 10:15:00"},
      {"20240103101500.000[-5:EST]", "2024-01-03 10:15:00"},
      // Without the fractional seconds, and without the zone's name.
      {"20240103101500[-5:EST]", "2024-01-03 10:15:00"},
      {"20240103101500.000[-5]", "2024-01-03 10:15:00"},
      // July is summer time here: the instant's own offset, not today's.
      {"20240703101500.000[-5:EST]", "2024-07-03 11:15:00"},
      {"20240103230000.000[+1:CET]", "2024-01-03 17:00:00"},
      {"20240103230000.123456[+5.5:IST]", "2024-01-03 12:30:00"},
      {"20240104010000[0:GMT]", "2024-01-03 20:00:00"},
      {"00050103", "2005-01-03 11:59:00"},
      {"00990103", "1999-01-03 11:59:00"},
      {"20240229", "2024-02-29 11:59:00"},
      // Not dates.
      {"", ""},
      {"2024", ""},
      {"20241301", ""},
      {"20230229", ""},
      {"20240103106000", ""},
      {"2024010310", ""},
      {"20240103x", ""},
      {"20240103101500.[-5:EST]", ""},
      {"20240103101500.000[-5:EST", ""},
      {"20240103101500.000[-25:X]", ""},
      {"20240103101500.000[:EST]", ""},
      {"20240103101500.000[-5:EASTERN STANDARD TIME]", ""},
      {"20240103101500.000[-5:ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOP]", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalText(ParseOFXDateTime(c.text)), c.local) << c.text;
}

// The declared character set changes what a byte means: 0x80 is the euro sign in Windows-1252 but
// the control U+0080 in ISO-8859-1. The byte 0x81 has no character in Windows-1252 and comes out
// as U+FFFD.
TEST(OFXText, IsMadeUTF8AndCutAtTheOFXTag) {
  const struct {
    // A std::string with its own size, because one row holds a zero byte that would end a plain C
    // string early; that byte is expected to come out as a space.
    std::string bytes;
    // Empty where no "<OFX>" is found; the tag is matched in capitals only, so "<ofx>" gives
    // nothing.
    std::string text;
  } cases[] = {
      {"OFXHEADER:100\r\nCHARSET:1252\r\n\r\n<OFX><NAME>Caf\xe9 \x80\x81",
       "<OFX><NAME>Caf\xc3\xa9 \xe2\x82\xac\xef\xbf\xbd"},
      {"OFXHEADER:100\nCHARSET:ISO-8859-1\n<OFX>\xe9\x80", "<OFX>\xc3\xa9\xc2\x80"},
      // UTF-8 declared or valid stays as it is; bytes that are not UTF-8 are
      // read as Windows-1252.
      {"ENCODING:UTF-8\nCHARSET:NONE\n<OFX>M\xc3\xbcller", "<OFX>M\xc3\xbcller"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><OFX>\xc3\xbc", "<OFX>\xc3\xbc"},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><OFX>\xfc", "<OFX>\xc3\xbc"},
      {"CHARSET:NONE\n<OFX>\xfc\xc3", "<OFX>\xc3\xbc\xc3\x83"},
      {std::string("<OFX>a\0b", 8), "<OFX>a b"},
      {"no statement here", ""},
      {"<ofx><STMTTRN>", ""},
  };
  for (const auto& c : cases) {
    LString out;
    PrepareStatementText(c.bytes.data(), c.bytes.size(), out);
    EXPECT_EQ(std::string(out.c_str()), c.text) << c.bytes;
    // The same in the text's own buffer.
    LString text;
    // The size is passed along so that the zero byte and what follows it are part of the text.
    text.AssignSubstring(c.bytes.data(), c.bytes.size(), 0, c.bytes.size());
    PrepareStatementTextInPlace(text);
    // Compared over nLength, not up to the first zero byte, so the length must have been brought
    // in line with the cut and with any bytes that grew in conversion.
    EXPECT_EQ(std::string(text.c_str(), text.nLength), c.text) << c.bytes;
  }
}

TEST(OFXStatement, WalksBankAndCardSetsAndKeepsBadRowsWithTheirError) {
  pwtest::TestDocument doc;
  // A comma-decimal user: statement amounts do not depend on it.
  CopyStringBounded(doc.profile.szDecimalSymbol, ",", kShortTextSize);
  // The user's symbols are now the reverse of those TestDocument sets, yet "-12.50" must still be
  // -1250.
  CopyStringBounded(doc.profile.szThousandsSymbol, ".", kShortTextSize);
  // Five transactions are written and four are expected. The last card set, which follows a bank
  // set whose STMTRS has no STMTTRNRS around it, must add no line.
  const char* text =
      "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>"
      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-12.50<FITID>1<NAME>ACME<MEMO>Ref 12</STMTTRN>"
      "<STMTTRN><DTPOSTED>20240106<TRNAMT>1.234,5<FITID>2<MEMO>Only memo</STMTTRN>"
      "<STMTTRN><DTPOSTED>2024-01-07<TRNAMT>3<FITID>3<NAME>Bad date</STMTTRN>"
      "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>"
      "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><BANKTRANLIST>"
      "<STMTTRN><DTPOSTED>20240108<TRNAMT>-1<NAME>Card</STMTTRN>"
      "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>"
      "<BANKMSGSRSV1><STMTRS></STMTRS></BANKMSGSRSV1>"
      "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><BANKTRANLIST>"
      "<STMTTRN><DTPOSTED>20240109<TRNAMT>-2<NAME>Never read</STMTTRN>"
      "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>";
  LOFXStatement statement;
  char error[kShortTextSize];
  ReadOFXStatement(doc.profile, text, statement, error);
  // The head is the line read last, which LinesInTextOrder relies on.
  ASSERT_STREQ(statement.lstLines.pHead->strText.c_str(), "Card");
  const std::vector<const LOFXStatementLine*> lines = LinesInTextOrder(statement);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_STREQ(lines[0]->szDate, "2024-01-05");
  EXPECT_EQ(lines[0]->nAmount, -1250);
  // Name and memo are joined with "; "; a memo without a name, as in the next line, stands alone
  // with no separator.
  EXPECT_STREQ(lines[0]->strText.c_str(), "ACME; Ref 12");
  EXPECT_STREQ(lines[0]->szFITID, "1");
  EXPECT_STREQ(lines[0]->szError, "");
  EXPECT_STREQ(lines[1]->strText.c_str(), "Only memo");
  // Grouped thousands read whatever the user's own symbols.
  EXPECT_EQ(lines[1]->nAmount, 123450);
  EXPECT_STREQ(lines[1]->szError, "");
  // A row that cannot be read stays in the list with its error, and the rows after it are still
  // read.
  EXPECT_STREQ(lines[2]->szError, "the date \"2024-01-07\" cannot be read");
  EXPECT_EQ(lines[3]->nAmount, -100);
  // Numbers run on from the bank set into the card set and count the row with the bad date, so the
  // card line is 4 and not 1.
  EXPECT_EQ(lines[3]->nNumber, 4);
}

// Some banks write one statement response holding a statement per account,
// the first without transactions; the check's number comes with its line;
// control characters in the texts (BEL, ESC, line breaks, C1 controls) are
// not kept; an amount that is no number is kept with its error.
TEST(OFXStatement, ReadsEveryStatementOfAResponseAndKeepsPlainTexts) {
  pwtest::TestDocument doc;
  const char* text =
      "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1"
      "<STMTRS><BANKACCTFROM><ACCTID>111</BANKACCTFROM><BANKTRANLIST></BANKTRANLIST></STMTRS>"
      "<STMTRS><BANKACCTFROM><ACCTID>222</BANKACCTFROM><BANKTRANLIST>"
      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-12.50<FITID>1<CHECKNUM> 1042 <NAME>ACME\x07 STORE\x1b"
      "<MEMO>Ref&#13;&#10;  12\xc2\x85</STMTTRN>"
      "<STMTTRN><DTPOSTED>20240106<TRNAMT>12abc<FITID>2<NAME>\tTabbed\t</STMTTRN>"
      "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
  // A null account reads the statements of both accounts, "222" only its own. Both must give the
  // same two lines, since 111 has none; a reader that stopped at the first statement would find
  // nothing.
  for (const char* account : {static_cast<const char*>(nullptr), "222"}) {
    LOFXStatement statement;
    char error[kShortTextSize];
    ReadOFXStatement(doc.profile, text, statement, error, account);
    const std::vector<const LOFXStatementLine*> lines = LinesInTextOrder(statement);
    ASSERT_EQ(lines.size(), 2u) << (account ? account : "no account");
    EXPECT_EQ(lines[0]->nAmount, -1250);
    EXPECT_STREQ(lines[0]->szCheckNum, "1042");
    // BEL, ESC and the C1 control vanish without a trace, while the line break and the two spaces
    // after it become one space.
    EXPECT_STREQ(lines[0]->strText.c_str(), "ACME STORE; Ref 12");
    EXPECT_STREQ(lines[1]->strText.c_str(), "Tabbed");
    // The check number of the line before must not carry over to a line without one.
    EXPECT_STREQ(lines[1]->szCheckNum, "");
    EXPECT_STREQ(lines[1]->szError, "the amount \"12abc\" cannot be read");
  }
  // The account's own statement is its, even without transactions.
  LOFXStatement statement;
  char error[kShortTextSize];
  ReadOFXStatement(doc.profile, text, statement, error, "111");
  // An account that is found but has no transactions gives no lines; those of 222 must not be
  // taken in its place.
  EXPECT_EQ(statement.nLines, 0);
}

// Line breaks turn into one space together with the spaces around them, and other controls inside
// a word are dropped with nothing in their place. Two plain spaces stay two, and of an escape
// sequence only the ESC byte goes, leaving "[31m".
TEST(OFXText, PlainTextKeepsWordsAndDropsControls) {
  const struct {
    const char* text;
    const char* plain;
  } cases[] = {
      {"ACME\x07STORE", "ACMESTORE"},
      {"A\r\nB", "A B"},
      {"A \r\n B", "A B"},
      {"\r\nA\t", "A"},
      {"Caf\xc3\xa9", "Caf\xc3\xa9"},
      {"x\xc2\x9by", "xy"},
      {"\x1b[31mRed", "[31mRed"},
      {"A  B", "A  B"},
      {"\x7f", ""},
  };
  for (const auto& c : cases) {
    // MakePlainText edits its argument in place, so each literal is first copied into a writable
    // buffer.
    char text[kShortTextSize];
    CopyStringBounded(text, c.text, sizeof text);
    MakePlainText(text);
    EXPECT_STREQ(text, c.plain) << c.text;
  }
}

// Payee texts are always whole UTF-8: character references and long texts.
TEST(OFXStatement, KeepsPayeeTextsValidUTF8) {
  pwtest::TestDocument doc;
  std::string longName;
  // Two bytes a character make 400 bytes, more than a line's text keeps.
  for (int i = 0; i < 200; ++i) longName += "\xc3\xa9";
  const std::string text =
      "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>"
      "<STMTTRN><DTPOSTED>20240105<TRNAMT>1<NAME>Caf&#233; \xe2\x82\xac<MEMO>&#252;ber &#233;</STMTTRN>"
      "<STMTTRN><DTPOSTED>20240105<TRNAMT>1<NAME>" +
      longName +
      "</STMTTRN>"
      "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
  LOFXStatement statement;
  char error[kShortTextSize];
  ReadOFXStatement(doc.profile, text.c_str(), statement, error);
  const std::vector<const LOFXStatementLine*> lines = LinesInTextOrder(statement);
  ASSERT_EQ(lines.size(), 2u);
  // The literal is split after \xbc because "b" and "e" are hexadecimal digits and would otherwise
  // be taken into the escape.
  EXPECT_STREQ(lines[0]->strText.c_str(),
               "Caf\xc3\xa9 \xe2\x82\xac; \xc3\xbc"
               "ber \xc3\xa9");
  // The 258 bytes kept are 129 whole characters; a cut at an odd count would leave half of one at
  // the end.
  EXPECT_EQ(lines[1]->strText.c_str(), longName.substr(0, 258));
}

// OFX 2.x written with indentation and closed leaves reads as the same lines.
TEST(OFXStatement, ReadsIndentedXMLStatements) {
  pwtest::TestDocument doc;
  // Values must end at their closing tag, and the line breaks and indentation between the elements
  // must not get into them.
  const char* text =
      "<OFX>\n  <CREDITCARDMSGSRSV1>\n    <CCSTMTTRNRS>\n      <CCSTMTRS>\n        <BANKTRANLIST>\n"
      "          <STMTTRN>\n            <DTPOSTED>20240105</DTPOSTED>\n            <TRNAMT>-7.5</TRNAMT>\n"
      "            <NAME>Caf&#233;</NAME>\n          </STMTTRN>\n"
      "          <STMTTRN>\n            <DTPOSTED>20240106</DTPOSTED>\n            <TRNAMT>2</TRNAMT>\n"
      "            <MEMO>Refund</MEMO>\n          </STMTTRN>\n"
      "        </BANKTRANLIST>\n      </CCSTMTRS>\n    </CCSTMTTRNRS>\n  </CREDITCARDMSGSRSV1>\n</OFX>\n";
  LOFXStatement statement;
  char error[kShortTextSize];
  ReadOFXStatement(doc.profile, text, statement, error);
  std::vector<std::string> lines;
  for (const LOFXStatementLine* l : LinesInTextOrder(statement))
    lines.push_back(std::string(l->szDate) + " " + std::to_string(l->nAmount) + " " + l->strText.c_str());
  EXPECT_EQ(lines, (std::vector<std::string>{"2024-01-05 -750 Caf\xc3\xa9", "2024-01-06 200 Refund"}));
}

TEST(OFXStatement, LinesAgreeWithOfxdump) {
  pwtest::ScopedEnv env;
  // OfxdumpTransactions runs the tool in UTC, so our dates must be local to UTC too. In another
  // zone the day could differ: 01:00 GMT on 4 January is still 3 January in New York.
  env.Set("TZ", "UTC");
  const char* const files[] = {"import-bank-1252.ofx", "import-card.qfx",  "import-savings-v2.ofx", "bank-crlf.ofx",
                               "card-lf.ofx",          "card-oneline.ofx", "bank-closed-leaves.ofx"};
  for (const char* name : files) {
    const std::string path = pwtest::OfxDataPath(name);
    pwtest::TestDocument doc;
    LString text;
    ASSERT_TRUE(ReadStatementFile(path.c_str(), text)) << path;
    LOFXStatement statement;
    char error[kShortTextSize];
    ReadOFXStatement(doc.profile, text.c_str(), statement, error);
    std::vector<std::string> ours;
    for (const LOFXStatementLine* l : LinesInTextOrder(statement)) {
      EXPECT_STREQ(l->szError, "") << name;
      // Built in the same form as the reference below: date, cents, text and FITID. The cents
      // match because the document has two currency digits and the dump's amounts merely lose
      // their point.
      ours.push_back(std::string(l->szDate) + " " + std::to_string(l->nAmount) + " " + l->strText.c_str() + " " +
                     l->szFITID);
    }
    // Without this, two empty lists would agree and the file would pass with nothing read.
    EXPECT_GE(ours.size(), 2u) << name;
    std::vector<std::string> reference;
    for (const pwtest::DumpedTransaction& t : pwtest::OfxdumpTransactions(path))
      reference.push_back(t.date + " " + std::to_string(t.amount) + " " + t.text + " " + t.fitid);
    // Comparing whole vectors checks the order of the lines as well as their contents.
    EXPECT_EQ(ours, reference) << name;
  }
}

// A long statement read over a text the reader may take: the text is given
// back as it is parsed (not only once it has been), and every line still
// reads as written, entities and CDATA across the places where the text is
// given back included; the text is empty afterwards.
TEST(OFXStatement, ALongTextGivenBackAsItIsParsedLosesNoLine) {
  pwtest::ScopedEnv env;
  env.Set("TZ", "UTC");
  pwtest::TestDocument doc;
  constexpr int kLines = 40000;  // some 4 MB: given back several times over
  std::string text = "<OFX>\r\n<BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\r\n";
  for (int i = 1; i <= kLines; ++i) {
    char line[256];
    // The fields follow from i, so the callback can work them out again from its own count. Months
    // stay within 1 to 12 and days within 1 to 28, which makes each date valid, and the amount is
    // -i in cents: 1234 is written as -12.34.
    std::snprintf(line, sizeof line,
                  "<STMTTRN>\r\n<DTPOSTED>2024%02d%02d\r\n<TRNAMT>-%d.%02d\r\n<FITID>F%d\r\n"
                  "<NAME>%s %d\r\n</STMTTRN>\r\n",
                  i % 12 + 1, i % 28 + 1, i / 100, i % 100, i,
                  i % 3 == 0   ? "A &amp; B"
                  : i % 3 == 1 ? "<![CDATA[C <D>]]>"
                               : "Shop",
                  i);
    text += line;
  }
  text += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
  // The reader empties the text it is given, so it gets a copy of its own.
  LString owned(text.c_str());
  int n = 0;
  // Holds the first mismatch only, so that one lost line, which shifts those after it, does not
  // give thousands of messages.
  std::string wrong;
  char error[kShortTextSize];
  const int lines = ReadOFXStatementLines(
      doc.profile, owned,
      [&](LOFXStatementLine& line) {
        // Raised before the comparison so that the first line is 1, as in the loop that wrote the
        // text and in nNumber.
        ++n;
        char date[16], name[64], fitid[16];
        std::snprintf(date, sizeof date, "2024-%02d-%02d", n % 12 + 1, n % 28 + 1);
        // The expected names are the decoded ones: "&amp;" reads as "&", and the angle brackets
        // inside CDATA are plain text rather than a tag.
        std::snprintf(name, sizeof name, "%s %d", n % 3 == 0 ? "A & B" : n % 3 == 1 ? "C <D>" : "Shop", n);
        std::snprintf(fitid, sizeof fitid, "F%d", n);
        if (wrong.empty() && (line.nNumber != n || std::strcmp(line.szDate, date) != 0 || line.nAmount != -n ||
                              line.strText.c_str() != std::string(name) || std::strcmp(line.szFITID, fitid) != 0))
          wrong = "line " + std::to_string(n) + ": " + line.szDate + " " + std::to_string(line.nAmount) + " " +
                  line.strText.c_str() + " " + line.szFITID;
      },
      error);
  EXPECT_EQ(lines, kLines);
  // The count returned and the number of calls are checked separately, as either could be wrong
  // alone.
  EXPECT_EQ(n, kLines);
  EXPECT_EQ(wrong, "");
  EXPECT_STREQ(error, "");
  EXPECT_EQ(owned.nLength, 0u);
}

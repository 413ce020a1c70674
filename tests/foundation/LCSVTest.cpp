// The CSV reader against Python's csv module, its cuts, conversions and
// unreadable files, and the field splitter.
#include "foundation/LCSV.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/LStandardFolders.h"
#include "testsupport/TestHome.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every record of a file split into fields by our reader and tokenizer.
Rows ReadWithReader(const std::string& path, int timeoutMs = 5000) {
  Rows rows;
  LCSVFileReader reader(path.c_str(), timeoutMs);
  for (; reader.HasRecord(); reader.ReadRecord()) {
    std::vector<std::string> fields;
    for (LCSVTokenizer t(reader.GetRecord()); !t.bEnd; t.NextField()) fields.push_back(t.strField.c_str());
    rows.push_back(fields);
  }
  return rows;
}

std::vector<std::string> Tokenize(const char* record) {
  std::vector<std::string> fields;
  for (LCSVTokenizer t(record); !t.bEnd; t.NextField()) fields.push_back(t.strField.c_str());
  return fields;
}

// The rows Python's csv module reads from each file in its encoding (empty
// lines left out), all files in one start of Python.
std::vector<Rows> ReadWithPython(const std::vector<std::pair<std::string, const char*>>& files) {
  // Fields end in 0x1f, rows in 0x1e, files in 0x1d.
  static const char kScript[] =
      "import csv, sys\n"
      "args = sys.argv[1:]\n"
      "for path, encoding in zip(args[0::2], args[1::2]):\n"
      "    with open(path, newline='', encoding=encoding, errors='replace') as f:\n"
      "        rows = [r for r in csv.reader(f) if r]\n"
      "    sys.stdout.buffer.write(''.join(''.join(x + '\\x1f' for x in r) + '\\x1e' for r in rows)\n"
      "                            .encode('utf-8') + b'\\x1d')\n";
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", kScript};
  for (const auto& [path, encoding] : files) {
    argv.push_back(path);
    argv.push_back(encoding);
  }
  int status = -1;
  const std::string out = pwtest::RunProgram(argv, &status);
  EXPECT_EQ(status, 0);
  std::vector<Rows> all(1);
  std::vector<std::string> fields;
  std::string field;
  for (char c : out) {
    if (c == '\x1f') {
      fields.push_back(field);
      field.clear();
    } else if (c == '\x1e') {
      all.back().push_back(fields);
      fields.clear();
    } else if (c == '\x1d') {
      all.emplace_back();
    } else {
      field += c;
    }
  }
  all.pop_back();  // after the last file's end
  EXPECT_EQ(all.size(), files.size()) << out;
  all.resize(files.size());
  return all;
}

Rows ReadWithPython(const std::string& path, const char* encoding) { return ReadWithPython({{path, encoding}})[0]; }

// UTF-16 with its byte-order mark, little-endian unless asked, from UTF-8
// text.
std::string ToUTF16LE(const std::string& utf8, bool bigEndian = false) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t code;
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    code = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(n);
    auto unit = [&out, bigEndian](uint32_t u) {
      if (bigEndian) out += static_cast<char>(u >> 8);
      out += static_cast<char>(u & 0xFF);
      if (!bigEndian) out += static_cast<char>(u >> 8);
    };
    if (code >= 0x10000) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out;
}

std::string Write(const std::string& name, const std::string& bytes) {
  static const std::string dir = pwtest::MakeTempDir("csv");
  const std::string path = dir + "/" + name;
  EXPECT_TRUE(pwtest::WriteFileText(path, bytes));
  return path;
}

int CountCachedCopies() {
  char folder[kShortTextSize];
  GetCachesFolder(folder);
  int n = 0;
  if (DIR* d = opendir(folder)) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] == '0') ++n;
    closedir(d);
  }
  return n;
}

}  // namespace

TEST(CSVReader, FieldsAgreeWithPythonsCsvModule) {
  const std::string memo = "\"2024-01-03\",\"Grocery\",\"Memo line one\nline two, with a comma\",-42.50\n";
  // Lines of ASCII up to the reader's first piece of its check that the
  // file is UTF-8 (32768 bytes), less `less` bytes.
  auto filler = [](size_t less) {
    std::string text;
    while (text.size() + 100 <= 32768 - less) text += std::string(99, 'a') + "\n";
    return text + std::string(32768 - less - text.size(), 'b');
  };
  const struct {
    const char* name;
    std::string text;
    const char* encoding = "utf-8-sig";  // Python's name of the file's encoding
  } cases[] = {
      // RFC 4180, section 2.
      {"rfc1", "aaa,bbb,ccc\r\nzzz,yyy,xxx\r\n"},
      {"rfc2", "aaa,bbb,ccc\r\nzzz,yyy,xxx"},
      {"rfc3", "field_name,field_name,field_name\r\naaa,bbb,ccc\r\nzzz,yyy,xxx\r\n"},
      {"rfc5", "\"aaa\",\"bbb\",\"ccc\"\r\nzzz,yyy,xxx\r\n"},
      {"rfc6", "\"aaa\",\"b\r\nbb\",\"ccc\"\r\nzzz,yyy,xxx\r\n"},
      {"rfc7", "\"aaa\",\"b\"\"bb\",\"ccc\"\r\n"},
      // A memo over two lines keeps its own line break; empty lines between
      // records are skipped; LF, CR and CR LF all end lines.
      {"memo", "Date,Payee,Memo,Amount\n" + memo + "\n\n2024-01-04,Cafe,,-3.20\n"},
      {"cr", "a,b\r\"c\rd\",e\rf,g\r"},
      {"quotes", "1,\"Smith, John\",\"say \"\"hi\"\"\",\"\"\r\n\"\"\"\",x\r\n"},
      {"utf8", "Caf\xC3\xA9,\xE2\x82\xAC 12,\"\xF0\x9F\x98\x80\"\n"},
      {"bom", "\xEF\xBB\xBF\"aaa\",\"b\r\nbb\",ccc\r\n"},
      // A character of UTF-8 across two pieces of the check stays one.
      {"utf8-pieces", filler(1) + "\xC3\xA9,x\n"},
      // Text that is not UTF-8 is Windows-1252, also when the first such
      // byte lies far into the file; a byte the code page leaves without a
      // character reads as U+FFFD.
      {"cp1252",
       "Date,Payee\r\n2024-01-05,Caf\xE9Latin\r\n\"\x93Quoted\x94\",\x80 12 Stra\xDF"
       "e\r\n",
       "cp1252"},
      {"cp1252-late", filler(0) + "\nM\xFCller,\x81\n", "cp1252"},
  };
  // Every file is written and read first, then Python reads them all at once.
  std::vector<std::pair<std::string, const char*>> files;
  std::vector<Rows> ours;
  std::vector<std::string> names;
  for (const auto& c : cases) {
    const std::string path = Write(std::string(c.name) + ".csv", c.text);
    ours.push_back(ReadWithReader(path));
    EXPECT_FALSE(ours.back().empty()) << c.name;
    files.emplace_back(path, c.encoding);
    names.push_back(c.name);
    // The same text in UTF-16, either byte order, gives the same records.
    if (c.text.rfind("\xEF\xBB\xBF", 0) == 0 || std::string(c.encoding) != "utf-8-sig") continue;
    const Rows records = ours.back();
    for (bool bigEndian : {false, true}) {
      const std::string wide =
          Write(std::string(c.name) + (bigEndian ? "-16be.csv" : "-16.csv"), ToUTF16LE(c.text, bigEndian));
      ours.push_back(ReadWithReader(wide));
      files.emplace_back(wide, "utf-16");
      names.push_back(std::string(c.name) + (bigEndian ? " in UTF-16BE" : " in UTF-16LE"));
    }
  }
  const std::vector<Rows> python = ReadWithPython(files);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(python[i], ours[i]) << names[i];
}

TEST(CSVReader, ConvertsUTF16InPiecesWithoutBreakingCharactersAndDeletesTheCopy) {
  // An emoji whose two UTF-16 units fall into two pieces of the conversion,
  // and an odd byte count at the end.
  std::string text = std::string(1023, 'a') + "\xF0\x9F\x98\x80," + std::string(3000, 'b') + "\n\xC3\xA9";
  const std::string path = Write("pieces.csv", ToUTF16LE(text) + "x");
  const int before = CountCachedCopies();
  {
    LCSVFileReader reader(path.c_str(), 1000);
    ASSERT_NE(reader.szTempPath[0], '\0');
    struct stat info;
    ASSERT_EQ(stat(reader.szTempPath, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(CountCachedCopies(), before + 1);
    std::vector<std::string> fields = Tokenize(reader.GetRecord());
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], std::string(1023, 'a') + "\xF0\x9F\x98\x80");
    EXPECT_EQ(fields[1], std::string(3000, 'b'));
    reader.ReadRecord();
    EXPECT_STREQ(reader.GetRecord(), "\xC3\xA9");
    reader.ReadRecord();
    EXPECT_TRUE(reader.IsEmpty());
  }
  EXPECT_EQ(CountCachedCopies(), before);
}

// A file that is not UTF-8 is read through a UTF-8 copy, made for its owner
// alone and deleted with the reader; a UTF-8 byte-order mark before such
// text is still no text, and a NUL byte still marks its record.
TEST(CSVReader, TextThatIsNotUTF8IsReadThroughAUTF8Copy) {
  const struct {
    const char* name;
    std::string bytes;
    bool copied;
    std::vector<std::pair<std::string, bool>> records;  // each with whether it held a NUL byte
  } cases[] = {
      {"utf8", "Caf\xC3\xA9,1\n", false, {{"Caf\xC3\xA9,1", false}}},
      {"cp1252", "Caf\xE9,1\n", true, {{"Caf\xC3\xA9,1", false}}},
      {"bom-then-cp1252",
       "\xEF\xBB\xBF"
       "Caf\xE9,1\n",
       true,
       {{"Caf\xC3\xA9,1", false}}},
      {"cp1252-nul",
       std::string("\xE9,\0b\nc,d\n", 8),
       true,
       {{"\xC3\xA9,\x1A"
         "b",
         true},
        {"c,d", false}}},
  };
  const int before = CountCachedCopies();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(std::string(c.name) + ".csv", c.bytes);
    {
      LCSVFileReader reader(path.c_str(), 1000);
      EXPECT_EQ(reader.szTempPath[0] != '\0', c.copied);
      struct stat info;
      if (c.copied && stat(reader.szTempPath, &info) == 0) {
        EXPECT_EQ(info.st_mode & 0777, 0600u);
      }
      std::vector<std::pair<std::string, bool>> records;
      for (; reader.HasRecord(); reader.ReadRecord()) records.emplace_back(reader.GetRecord(), reader.bNulInRecord);
      EXPECT_EQ(records, c.records);
    }
    EXPECT_EQ(CountCachedCopies(), before);
  }
}

TEST(CSVReader, RecordsAreCutAt7999CharactersAndOpenQuotesJoinLinesUpToThatLimit) {
  const std::string path = Write("long.csv", std::string(9000, 'x') + "\nnext\n");
  LCSVFileReader reader(path.c_str(), 1000);
  EXPECT_EQ(std::string(reader.GetRecord()), std::string(7999, 'x'));
  reader.ReadRecord();
  EXPECT_STREQ(reader.GetRecord(), "next");

  std::string lines = "a,\"never closed\n";
  for (int i = 0; i < 2000; ++i) lines += "line " + std::to_string(i) + "\n";
  const std::string open = Write("open.csv", lines);
  LCSVFileReader r2(open.c_str(), 1000);
  const std::string record = r2.GetRecord();
  EXPECT_GT(record.size(), 7990u);
  EXPECT_LE(record.size(), 7999u);
  EXPECT_EQ(record.rfind("a,\"never closed\nline 0\nline 1\n", 0), 0u);
  r2.ReadRecord();
  EXPECT_TRUE(r2.HasRecord());  // the reader goes on after the limit
}

// A record longer than the reader holds is cut and marked, and the reader
// goes on from where the record really ends, its quoted fields followed
// past the cut (a quote that opens past it, a quoted field over many
// lines): the records after it are those Python's csv module reads.
TEST(CSVReader, ARecordTooLongIsReadPastToItsOwnEnd) {
  const std::string text = "a,b\n" + ("c,\"" + std::string(9000, 'q') + "\nmore\",d\r\n") +
                           ("e," + std::string(9000, 'x') + ",\"f\ng\"\n") + "h,i\n" +
                           ("\"" + std::string(7000, 'y') + "\n" + std::string(2000, 'z') + "\",j\n") + "k,l\n";
  const std::string path = Write("too-long.csv", text);
  const Rows python = ReadWithPython(path, "utf-8");
  ASSERT_EQ(python.size(), 6u);
  struct Record {
    int line;
    bool tooLong;
    uint64_t length;
    std::vector<std::string> fields;
  };
  std::vector<Record> ours;
  LCSVFileReader reader(path.c_str(), 1000);
  for (; reader.HasRecord(); reader.ReadRecord()) {
    EXPECT_FALSE(reader.bOpenQuote);
    EXPECT_LT(std::string(reader.GetRecord()).size(), kCSVRecordSize);
    std::vector<std::string> fields;
    for (LCSVTokenizer t(reader.GetRecord()); !t.bEnd; t.NextField()) fields.push_back(t.strField.c_str());
    ours.push_back({reader.nRecordLine, reader.bTooLong, reader.nRecordLength, fields});
  }
  ASSERT_EQ(ours.size(), python.size());
  const int lines[] = {1, 2, 4, 6, 7, 9};
  const uint64_t lengths[] = {3, 9000 + 11, 9000 + 8, 3, 7000 + 2000 + 5, 3};
  for (size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ours[i].line, lines[i]);
    EXPECT_EQ(ours[i].length, lengths[i]);
    EXPECT_EQ(ours[i].tooLong, lengths[i] > 7999);
    if (!ours[i].tooLong) {
      EXPECT_EQ(ours[i].fields, python[i]);
    }
  }

  // A quoted field that opens past the cut and is never closed: the
  // record is cut, its quote reported open, and reading goes on after the
  // cut line as before.
  const std::string open = Write("too-long-open.csv", "a," + std::string(9000, 'x') + ",\"never\nb,c\nd,e\n");
  LCSVFileReader r2(open.c_str(), 1000);
  EXPECT_TRUE(r2.bOpenQuote);
  EXPECT_FALSE(r2.bTooLong);
  r2.ReadRecord();
  EXPECT_STREQ(r2.GetRecord(), "b,c");
  EXPECT_EQ(r2.nRecordLine, 2);
}

TEST(CSVReader, AFileThatCannotBeOpenedOrLockedReadsAsEmpty) {
  LCSVFileReader missing("/nonexistent/file.csv", 100);
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_EQ(missing.nFd, -1);

  const std::string path = Write("locked.csv", "a,b\n");
  int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  LCSVFileReader locked(path.c_str(), 100);
  EXPECT_TRUE(locked.IsEmpty());
  close(holder);
  LCSVFileReader unlocked(path.c_str(), 100);
  EXPECT_STREQ(unlocked.GetRecord(), "a,b");

  const std::string empty = Write("empty.csv", "");
  EXPECT_TRUE(ReadWithReader(empty).empty());
  const std::string marks = Write("marks.csv", "\xFF\xFE");
  EXPECT_TRUE(ReadWithReader(marks).empty());
}

TEST(CSVReader, ReadLineAndPreviousLineEnd) {
  const std::string path = Write("lines.csv", "ab\r\ncd\n\nef\rgh");
  LCSVFileReader reader(path.c_str(), 100);
  EXPECT_STREQ(reader.GetRecord(), "ab");
  char end[3];
  EXPECT_EQ(reader.GetPreviousLineEnd(end), 2);
  EXPECT_STREQ(end, "\r\n");
  char line[3];
  ASSERT_TRUE(reader.ReadLine(line, sizeof line));
  EXPECT_STREQ(line, "cd");
  EXPECT_STREQ((reader.GetPreviousLineEnd(end), end), "\n");
  ASSERT_TRUE(reader.ReadLine(line, sizeof line));
  EXPECT_STREQ(line, "");
  ASSERT_TRUE(reader.ReadLine(line, 2));
  EXPECT_STREQ(line, "e");  // cut to size - 1
  EXPECT_STREQ((reader.GetPreviousLineEnd(end), end), "\r");
  ASSERT_TRUE(reader.ReadLine(line, sizeof line));
  EXPECT_STREQ(line, "gh");
  EXPECT_EQ(reader.GetPreviousLineEnd(end), 0);
  EXPECT_FALSE(reader.ReadLine(line, sizeof line));
}

TEST(CSVTokenizer, SplitsFieldsAsDescribed) {
  const struct {
    const char* record;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,\"b \"\"c\"\"\",  d  ", {"a", "b \"c\"", "d"}},
      {"a,", {"a"}},
      {"a,,b", {"a", "", "b"}},
      {"  \t x , y", {"x", "y"}},
      {"\"q\" junk ,z", {"q", "z"}},
      {"\"open, to the end", {"open, to the end"}},
      {"\"\"", {""}},
      {"", {}},
      {",", {""}},
      {"\xC3\xA9\xC2\xA0,b", {"\xC3\xA9\xC2\xA0", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokenize(c.record), c.fields) << c.record;
  LCSVTokenizer t("x");
  t.NextField();
  EXPECT_TRUE(t.bEnd);
  EXPECT_TRUE(t.strField.IsEmpty());
}

TEST(CSVTokenizer, HasOpenQuoteFollowsQuotedFields) {
  EXPECT_TRUE(HasOpenQuote("a,\"b", false));
  EXPECT_FALSE(HasOpenQuote("a,\"b\"", false));
  EXPECT_TRUE(HasOpenQuote("a,\"b\"\"", false));
  EXPECT_FALSE(HasOpenQuote("a,b\"c", false));
  EXPECT_TRUE(HasOpenQuote("  \"x", false));
  EXPECT_FALSE(HasOpenQuote("\nend\",x", true));
  EXPECT_TRUE(HasOpenQuote("\nend\",\"x", true));
}

TEST(CSVWriter, QuotesEveryFieldAndReadsBackTheSame) {
  LCSVWriter line;
  line.AddField("x");
  line.AddField("say \"hi\"");
  line.AddField("");
  line.AddField("tab\there\r\nnew line");
  line.EndLine(-1);
  EXPECT_STREQ(line.strLine.c_str(), "\"x\",\"say \"\"hi\"\"\",\"\",\"tab here  new line\"\r\n");

  const Rows rows = {{"Date", "Payee", "Amount"},
                     {"2024-01-03", "Smith, John", "-42.50"},
                     {"2024-01-04", "\"Quoted\" & <odd>", ""},
                     {"2024-01-05", "Caf\xC3\xA9 \xE2\x82\xAC", "1,200.00"}};
  static const std::string dir = pwtest::MakeTempDir("writer");
  const std::string path = dir + "/out.csv";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  for (const auto& row : rows) {
    LCSVWriter w;
    for (const auto& f : row) w.AddField(f.c_str());
    w.EndLine(fd);
  }
  close(fd);
  EXPECT_EQ(ReadWithReader(path), rows);
  EXPECT_EQ(ReadWithPython(path, "utf-8"), rows);
}

// The CSV reader over a file of any bytes (UTF-8, UTF-16, broken quotes,
// long lines), the tokenizer over the raw bytes, and the writer: what it
// writes tokenizes back into the fields it was given, with the bytes 1 to
// 32 as blanks.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/LCSV.h"
#include "fuzz/FuzzSupport.h"
#include "testsupport/TestHome.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pwtest::TestHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteFuzzFile("input.csv", data, size);
  {
    LCSVFileReader reader(path.c_str(), 0);
    for (int records = 0; reader.HasRecord(); reader.ReadRecord(), ++records) {
      if (std::strlen(reader.GetRecord()) >= kCSVRecordSize) std::abort();
      for (LCSVTokenizer t(reader.GetRecord()); !t.bEnd; t.NextField()) {
      }
    }
    if (reader.szTempPath[0] && reader.nFd < 0) std::abort();
  }

  const std::string text = FuzzText(data, size);
  for (LCSVTokenizer t(text.c_str()); !t.bEnd; t.NextField()) {
  }
  HasOpenQuote(text.c_str(), false);
  HasOpenQuote(text.c_str(), true);

  // Fields are the lines of the text.
  std::vector<std::string> fields;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  LCSVWriter writer;
  for (const std::string& f : fields) writer.AddField(f.c_str());
  writer.EndLine(-1);
  size_t i = 0;
  for (LCSVTokenizer t(writer.strLine.c_str()); !t.bEnd; t.NextField(), ++i) {
    if (i >= fields.size()) std::abort();
    std::string expected = fields[i];
    for (char& c : expected)
      if (c != '\0' && static_cast<unsigned char>(c) <= 32) c = ' ';
    if (expected != t.strField.c_str()) std::abort();
  }
  if (i != fields.size()) std::abort();
  return 0;
}

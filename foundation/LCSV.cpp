// Comma-separated text: the file reader that joins quoted line breaks, the
// field splitter and the writer (LCSV.h).
#include "foundation/LCSV.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/LFile.h"
#include "foundation/LMarkup.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LUnicode.h"

namespace {

// Pieces of the UTF-16 conversion: 2048 bytes in, at most 6145 bytes out.
constexpr size_t kUTF16PieceBytes = 2048;
constexpr size_t kUTF8PieceBytes = 6145;
// Lock wait for the temporary copy.
constexpr int kTempLockTimeoutMs = 500;

bool IsHighSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

ssize_t ReadRetrying(int fd, void* buffer, size_t n) {
  ssize_t r;
  do r = ::read(fd, buffer, n);
  while (r < 0 && errno == EINTR);
  return r;
}

// Converts UTF-16 units to UTF-8 and appends them to the file. A zero unit
// (no character of a text file) is dropped rather than ending the text.
bool WriteUnitsAsUTF8(int fd, uint16_t* units, size_t count) {
  char utf8[kUTF8PieceBytes];
  size_t start = 0;
  while (start < count) {
    size_t end = start;
    while (end < count && units[end] != 0) ++end;
    if (end > start) {
      const uint16_t saved = units[end];
      units[end] = 0;
      UTF16ToUTF8(utf8, units + start, sizeof utf8);
      units[end] = saved;
      if (!WriteAllToFd(fd, utf8, std::strlen(utf8))) return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

// ---- Reader ----

LCSVFileReader::LCSVFileReader(const char* path, int lockTimeoutMs) {
  szRecord[0] = '\0';
  szTempPath[0] = '\0';
  Open(path, lockTimeoutMs);
}

LCSVFileReader::~LCSVFileReader() { Close(); }

void LCSVFileReader::Close() {
  if (nFd >= 0) ::close(nFd);
  nFd = -1;
  nPosition = nCount = 0;
  if (szTempPath[0] != '\0') ::unlink(szTempPath);
  szTempPath[0] = '\0';
}

void LCSVFileReader::Open(const char* path, int lockTimeoutMs) {
  Close();
  szRecord[0] = '\0';
  nLinesRead = nRecordLine = 0;
  bOpenQuote = bNulInRecord = false;
  nOpenError = 0;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    nOpenError = errno;
    return;
  }
  if (FlockWithRetry(fd, LOCK_SH | LOCK_NB, lockTimeoutMs) != 0) {
    nOpenError = errno;
    ::close(fd);
    return;
  }
  nFd = fd;
  HandleByteOrderMark();
  ReadRecord();
}

void LCSVFileReader::HandleByteOrderMark() {
  uint8_t mark[3] = {};
  const ssize_t n = ReadRetrying(nFd, mark, sizeof mark);
  if (n == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return;
  if (n >= 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
    if (::lseek(nFd, 2, SEEK_SET) != 2 || !ConvertUTF16ToTemporaryFile()) Close();
    return;
  }
  if (::lseek(nFd, 0, SEEK_SET) != 0) Close();
}

bool LCSVFileReader::ConvertUTF16ToTemporaryFile() {
  char folder[kShortTextSize];
  GetCachesFolder(folder);
  PathJoinInFolder(szTempPath, folder, "0XXXXXX");
  // mkostemps creates the file for its owner only (0600).
  int out = ::mkostemps(szTempPath, 0, O_CLOEXEC);
  if (out < 0) {
    szTempPath[0] = '\0';
    return false;
  }
  bool ok = FlockWithRetry(out, LOCK_EX | LOCK_NB, 0) == 0;

  // Bytes carried from one piece to the next: an odd byte, and a high
  // surrogate whose partner is in the next piece.
  uint8_t bytes[kUTF16PieceBytes + 4];
  uint16_t units[(kUTF16PieceBytes + 4) / 2 + 1];
  size_t carried = 0;
  while (ok) {
    const size_t n = Read(bytes + carried, kUTF16PieceBytes);
    const bool end = n == 0;
    const size_t total = carried + n;
    size_t count = total / 2;
    for (size_t i = 0; i < count; ++i)
      units[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (!end && count > 0 && IsHighSurrogate(units[count - 1])) --count;
    ok = WriteUnitsAsUTF8(out, units, count);
    if (end) break;
    carried = total - 2 * count;
    std::memmove(bytes, bytes + 2 * count, carried);
  }
  ::close(out);
  ::close(nFd);
  nFd = -1;
  nPosition = nCount = 0;
  if (!ok) return false;

  int fd = ::open(szTempPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (FlockWithRetry(fd, LOCK_SH | LOCK_NB, kTempLockTimeoutMs) != 0) {
    ::close(fd);
    return false;
  }
  nFd = fd;
  return true;
}

size_t LCSVFileReader::Read(void* buffer, size_t n) {
  if (nFd < 0 || n == 0) return 0;
  if (nPosition == nCount) {
    nPosition = nCount = 0;
    // Large requests on an empty buffer go straight to the file.
    if (n > 256) {
      const ssize_t r = ReadRetrying(nFd, buffer, n);
      return r > 0 ? static_cast<size_t>(r) : 0;
    }
    const ssize_t r = ReadRetrying(nFd, arrBuffer, sizeof arrBuffer);
    if (r <= 0) return 0;
    nCount = static_cast<uint64_t>(r);
  }
  const size_t take = std::min<size_t>(n, nCount - nPosition);
  std::memcpy(buffer, arrBuffer + nPosition, take);
  nPosition += take;
  return take;
}

bool LCSVFileReader::ReadLine(char* buffer, size_t size) {
  if (size == 0) return false;
  size_t stored = 0;
  bool any = false;
  for (;;) {
    char c;
    if (Read(&c, 1) != 1) break;
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      // CR LF is one line end, also when the LF is in the next buffer.
      char next;
      if (Read(&next, 1) == 1 && next != '\n') --nPosition;
      break;
    }
    if (c == '\0') {
      bNulInRecord = true;
      c = kCSVNulStandIn;
    }
    if (stored + 1 < size) buffer[stored++] = c;
  }
  buffer[stored] = '\0';
  if (any) ++nLinesRead;
  return any;
}

int LCSVFileReader::GetPreviousLineEnd(char out[3]) {
  out[0] = '\0';
  if (nFd < 0) return 0;
  const off_t end = ::lseek(nFd, 0, SEEK_CUR);
  if (end < 0) return 0;
  const off_t logical = end - static_cast<off_t>(nCount - nPosition);
  if (logical <= 0) return 0;
  char last[2] = {};
  const off_t from = logical >= 2 ? logical - 2 : logical - 1;
  const size_t want = static_cast<size_t>(logical - from);
  if (::pread(nFd, last, want, from) != static_cast<ssize_t>(want)) return 0;
  const char before = want == 2 ? last[0] : '\0';
  const char c = last[want - 1];
  int n = 0;
  if (c == '\n' && before == '\r') {
    out[n++] = '\r';
    out[n++] = '\n';
  } else if (c == '\n' || c == '\r') {
    out[n++] = c;
  }
  out[n] = '\0';
  return n;
}

void LCSVFileReader::ReadRecord() {
  szRecord[0] = '\0';
  bOpenQuote = bNulInRecord = false;
  if (nFd < 0) return;
  while (ReadLine(szRecord, sizeof szRecord) && szRecord[0] == '\0') {
  }
  nRecordLine = nLinesRead;
  if (std::strchr(szRecord, '"') && HasOpenQuote(szRecord, false)) {
    JoinQuotedLines();
    bOpenQuote = HasOpenQuote(szRecord, false);
  }
}

void LCSVFileReader::JoinQuotedLines() {
  for (;;) {
    const size_t length = std::strlen(szRecord);
    if (length + 3 >= sizeof szRecord) break;
    char lineEnd[3];
    const int n = GetPreviousLineEnd(lineEnd);
    if (n == 0) break;
    char* joined = szRecord + length;
    if (!ReadLine(joined + n, sizeof szRecord - length - static_cast<size_t>(n))) {
      *joined = '\0';
      break;
    }
    std::memcpy(joined, lineEnd, static_cast<size_t>(n));
    if (!HasOpenQuote(joined, true)) break;
  }
}

bool HasOpenQuote(const char* text, bool inside) {
  enum { kFieldStart, kUnquoted, kQuoted, kAfterQuote } state = inside ? kQuoted : kFieldStart;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    switch (state) {
      case kFieldStart:
        if (IsBlankOrControl(c)) break;
        state = c == '"' ? kQuoted : c == ',' ? kFieldStart : kUnquoted;
        break;
      case kUnquoted:
      case kAfterQuote:
        if (c == ',') state = kFieldStart;
        break;
      case kQuoted:
        if (c == '"') {
          if (p[1] == '"') {
            ++p;
          } else {
            state = kAfterQuote;
          }
        }
        break;
    }
  }
  return state == kQuoted;
}

// ---- Tokenizer ----

LCSVTokenizer::LCSVTokenizer(const char* record) : pCur(record ? record : "") {
  while (IsBlankOrControl(*pCur)) ++pCur;
  NextField();
}

void LCSVTokenizer::NextField() {
  strField.Clear();
  if (*pCur == '\0') {
    bEnd = true;
    return;
  }
  if (*pCur == '"') {
    ++pCur;
    for (;;) {
      const char* quote = std::strchr(pCur, '"');
      if (!quote) {
        // No closing quote: the field takes the rest of the record.
        strField.Append(pCur);
        pCur += std::strlen(pCur);
        break;
      }
      strField.Append(pCur, static_cast<uint64_t>(quote - pCur));
      if (quote[1] == '"') {
        strField.AppendChar('"');
        pCur = quote + 2;
        continue;
      }
      pCur = quote + 1;
      break;
    }
    while (*pCur != '\0' && *pCur != ',') ++pCur;
  } else {
    const char* start = pCur;
    while (*pCur != '\0' && *pCur != ',') ++pCur;
    const char* end = pCur;
    while (end > start && IsBlankOrControl(end[-1])) --end;
    strField.Append(start, static_cast<uint64_t>(end - start));
  }
  if (*pCur == ',') {
    ++pCur;
    while (IsBlankOrControl(*pCur)) ++pCur;
  }
}

// ---- Writer ----

LCSVWriter::LCSVWriter() : pLine(&strLine) { strLine.Reserve(kShortTextSize); }

void LCSVWriter::AddField(const char* text) {
  if (strLine.nLength) strLine.BoundedAppendByte(',');
  strLine.BoundedAppendByte('"');
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"') {
      strLine.BoundedAppend("\"\"", 2);
    } else {
      strLine.BoundedAppendByte(IsBlankOrControl(*p) ? ' ' : *p);
    }
  }
  strLine.BoundedAppendByte('"');
  strLine.BoundedEnd();
}

void LCSVWriter::EndLine(int fd) {
  strLine.BoundedAppend("\r\n", 2);
  strLine.BoundedEnd();
  if (fd != -1) WriteTextToFd(&fd, strLine.c_str());
}

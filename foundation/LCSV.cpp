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
// Pieces of the check that a file is UTF-8, and of the Windows-1252
// conversion.
constexpr size_t kCheckPieceBytes = 32768;
constexpr size_t kSingleBytePieceBytes = 2048;

bool IsHighSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Where a record stands, character by character (HasOpenQuote): at the
// start of a field, in an unquoted field, inside quotes, on a quote inside
// quotes (which the next character makes a literal quote or the close), or
// after the closing quote.
enum LQuoteState { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kAfterQuote };

LQuoteState NextQuoteState(LQuoteState state, char c) {
  switch (state) {
    case kFieldStart:
      if (IsBlankOrControl(c)) return kFieldStart;
      return c == '"' ? kQuoted : c == ',' ? kFieldStart : kUnquoted;
    case kUnquoted:
    case kAfterQuote:
      return c == ',' ? kFieldStart : state;
    case kQuoted:
      return c == '"' ? kQuoteInQuoted : kQuoted;
    case kQuoteInQuoted:
      return c == '"' ? kQuoted : NextQuoteState(kAfterQuote, c);
  }
  return state;
}

LQuoteState QuoteStateAfter(const char* text, LQuoteState state) {
  for (const char* p = text; *p; ++p) state = NextQuoteState(state, *p);
  return state;
}

ssize_t ReadRetrying(int fd, void* buffer, size_t n) {
  ssize_t r;
  do r = ::read(fd, buffer, n);
  while (r < 0 && errno == EINTR);
  return r;
}

// Whether the file's bytes from `from` on are UTF-8 from end to end (a NUL
// byte counts as a character). A file that cannot be read counts as UTF-8:
// the reader then meets the error as it reads.
bool IsUTF8From(int fd, off_t from) {
  char piece[kCheckPieceBytes + 3];
  size_t carried = 0;  // the start of a character the last piece cut off
  for (off_t at = from;;) {
    ssize_t r;
    do r = ::pread(fd, piece + carried, kCheckPieceBytes, at);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return r < 0 || carried == 0;
    at += r;
    const size_t total = carried + static_cast<size_t>(r);
    const size_t tail = CutUTF8TailLength(piece, total);
    if (!IsValidUTF8(piece, total - tail)) return false;
    std::memmove(piece, piece + total - tail, tail);
    carried = tail;
  }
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
  const bool bigEndian = n >= 2 && mark[0] == 0xFE && mark[1] == 0xFF;
  if (bigEndian || (n >= 2 && mark[0] == 0xFF && mark[1] == 0xFE)) {
    if (::lseek(nFd, 2, SEEK_SET) != 2 || !ConvertUTF16ToTemporaryFile(bigEndian)) Close();
    return;
  }
  const off_t start = n == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF ? 3 : 0;
  if (::lseek(nFd, start, SEEK_SET) != start) {
    Close();
    return;
  }
  // A file that is not UTF-8 was written in Windows-1252, the code page of
  // the desktops most bank exports are made for (a statement file without a
  // character set is read so too).
  if (!IsUTF8From(nFd, start) && !ConvertWindows1252ToTemporaryFile()) Close();
}

int LCSVFileReader::CreateTemporaryCopy() {
  char folder[kShortTextSize];
  GetCachesFolder(folder);
  PathJoinInFolder(szTempPath, folder, "0XXXXXX");
  // mkostemps creates the file for its owner only (0600).
  const int copy = ::mkostemps(szTempPath, 0, O_CLOEXEC);
  if (copy < 0) {
    szTempPath[0] = '\0';
    return -1;
  }
  if (FlockWithRetry(copy, LOCK_EX | LOCK_NB, 0) != 0) {
    ::close(copy);
    return -1;
  }
  return copy;
}

bool LCSVFileReader::ReadTemporaryCopy(int copy, bool written) {
  ::close(copy);
  ::close(nFd);
  nFd = -1;
  nPosition = nCount = 0;
  if (!written) return false;
  int fd = ::open(szTempPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (FlockWithRetry(fd, LOCK_SH | LOCK_NB, kTempLockTimeoutMs) != 0) {
    ::close(fd);
    return false;
  }
  nFd = fd;
  return true;
}

bool LCSVFileReader::ConvertUTF16ToTemporaryFile(bool bigEndian) {
  const int copy = CreateTemporaryCopy();
  if (copy < 0) return false;
  // Bytes carried from one piece to the next: an odd byte, and a high
  // surrogate whose partner is in the next piece.
  uint8_t bytes[kUTF16PieceBytes + 4];
  uint16_t units[(kUTF16PieceBytes + 4) / 2 + 1];
  size_t carried = 0;
  const int high = bigEndian ? 0 : 1;  // the byte of a unit's high half
  bool ok = true;
  while (ok) {
    const size_t n = Read(bytes + carried, kUTF16PieceBytes);
    const bool end = n == 0;
    const size_t total = carried + n;
    size_t count = total / 2;
    for (size_t i = 0; i < count; ++i)
      units[i] = static_cast<uint16_t>(bytes[2 * i + 1 - high] | bytes[2 * i + high] << 8);
    if (!end && count > 0 && IsHighSurrogate(units[count - 1])) --count;
    ok = WriteUnitsAsUTF8(copy, units, count);
    if (end) break;
    carried = total - 2 * count;
    std::memmove(bytes, bytes + 2 * count, carried);
  }
  return ReadTemporaryCopy(copy, ok);
}

bool LCSVFileReader::ConvertWindows1252ToTemporaryFile() {
  const int copy = CreateTemporaryCopy();
  if (copy < 0) return false;
  char bytes[kSingleBytePieceBytes];
  LString utf8;
  bool ok = true;
  for (size_t n; ok && (n = Read(bytes, sizeof bytes)) > 0;) {
    // The runs between NUL bytes are converted; a NUL byte is written as
    // it is.
    for (size_t start = 0; ok && start < n;) {
      const void* nul = std::memchr(bytes + start, 0, n - start);
      const size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : n;
      ConvertSingleByteToUTF8(bytes + start, end - start, false, utf8);
      ok = WriteAllToFd(copy, utf8.c_str(), utf8.nLength) && (!nul || WriteAllToFd(copy, "", 1));
      start = end + 1;
    }
  }
  return ReadTemporaryCopy(copy, ok);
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
  bool cut = false;
  const bool any = ReadLineKeepingRest(buffer, size, &cut);
  // The rest of a longer line is dropped.
  for (char c; cut && Read(&c, 1) == 1;) {
    if (c == '\n') break;
    if (c == '\r') {
      char next;
      if (Read(&next, 1) == 1 && next != '\n') --nPosition;
      break;
    }
  }
  return any;
}

bool LCSVFileReader::ReadLineKeepingRest(char* buffer, size_t size, bool* cut) {
  *cut = false;
  if (size == 0) return false;
  size_t stored = 0;
  bool any = false;
  for (;;) {
    char c;
    if (Read(&c, 1) != 1) break;
    if (stored + 1 >= size && c != '\n' && c != '\r') {
      // The buffer is full: the character stays for whoever reads on.
      --nPosition;
      *cut = true;
      any = true;
      break;
    }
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
    buffer[stored++] = c;
  }
  buffer[stored] = '\0';
  if (any) ++nLinesRead;
  return any;
}

int64_t LCSVFileReader::LogicalPosition() const {
  if (nFd < 0) return -1;
  const off_t end = ::lseek(nFd, 0, SEEK_CUR);
  return end < 0 ? -1 : static_cast<int64_t>(end) - static_cast<int64_t>(nCount - nPosition);
}

void LCSVFileReader::ReadPastRecordEnd(int state, bool atLineStart) {
  LQuoteState quote = static_cast<LQuoteState>(state);
  const bool midLine = !atLineStart;
  const int64_t from = LogicalPosition();
  const bool fromLineInQuotes = atLineStart && quote == kQuoted;
  const int linesBefore = nLinesRead;
  const uint64_t lengthBefore = nRecordLength;
  if (atLineStart) {
    // The line break before the next line is the record's too.
    char lineEnd[3];
    nRecordLength += static_cast<uint64_t>(GetPreviousLineEnd(lineEnd));
  }
  bool ended = false;
  if (!(fromLineInQuotes && nOpenToEndFrom >= 0 && from >= nOpenToEndFrom)) {
    for (char c; Read(&c, 1) == 1;) {
      if (atLineStart) {
        ++nLinesRead;
        atLineStart = false;
      }
      if ((c == '\n' || c == '\r') && quote != kQuoted) {
        if (c == '\r') {
          char next;
          if (Read(&next, 1) == 1 && next != '\n') --nPosition;
        }
        ended = true;
        break;
      }
      if (c == '\r') {
        // A CR LF inside quotes is one line break of the record.
        char next;
        if (Read(&next, 1) == 1) {
          if (next == '\n')
            ++nRecordLength;
          else
            --nPosition;
        }
      }
      if (c == '\n' || c == '\r') atLineStart = true;
      if (c == '\0') bNulInRecord = true;
      ++nRecordLength;
      quote = NextQuoteState(quote, c);
    }
    if (!ended && quote != kQuoted) ended = true;  // the file ends the record
  }
  if (ended) {
    bTooLong = true;
    return;
  }
  // A quoted field that is never closed: the record is what was cut, and
  // reading goes on after the cut, as if the record had ended there.
  bOpenQuote = true;
  if (fromLineInQuotes && (nOpenToEndFrom < 0 || from < nOpenToEndFrom)) nOpenToEndFrom = from;
  nLinesRead = linesBefore;
  nRecordLength = lengthBefore;
  if (from < 0 || ::lseek(nFd, static_cast<off_t>(from), SEEK_SET) != static_cast<off_t>(from)) {
    Close();
    return;
  }
  nPosition = nCount = 0;
  // A line cut in its middle loses its rest, as ReadLine drops it; the
  // line was counted when it began.
  char rest[1];
  if (midLine && ReadLine(rest, sizeof rest)) --nLinesRead;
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
  bOpenQuote = bNulInRecord = bTooLong = false;
  nRecordLength = 0;
  if (nFd < 0) return;
  bool cut = false;
  while (ReadLineKeepingRest(szRecord, sizeof szRecord, &cut) && szRecord[0] == '\0') {
  }
  nRecordLine = nLinesRead;
  nRecordLength = std::strlen(szRecord);
  if (cut) {
    // A line longer than the record: its fields go on past the cut.
    ReadPastRecordEnd(QuoteStateAfter(szRecord, kFieldStart), false);
    return;
  }
  if (std::strchr(szRecord, '"') && HasOpenQuote(szRecord, false)) {
    JoinQuotedLines();
    nRecordLength = std::strlen(szRecord);
    if (bJoinCutLine) {
      // The last line joined did not fit: the record goes on past the cut.
      ReadPastRecordEnd(QuoteStateAfter(szRecord, kFieldStart), false);
      return;
    }
    if (!HasOpenQuote(szRecord, false)) return;
    if (bJoinAtEnd) {
      bOpenQuote = true;
    } else {
      // The record is full and its quoted field still open.
      ReadPastRecordEnd(QuoteStateAfter(szRecord, kFieldStart), true);
    }
  }
}

void LCSVFileReader::JoinQuotedLines() {
  bJoinAtEnd = bJoinCutLine = false;
  for (;;) {
    const size_t length = std::strlen(szRecord);
    if (length + 3 >= sizeof szRecord) break;
    char lineEnd[3];
    const int n = GetPreviousLineEnd(lineEnd);
    if (n == 0) {
      bJoinAtEnd = true;
      break;
    }
    char* joined = szRecord + length;
    if (!ReadLineKeepingRest(joined + n, sizeof szRecord - length - static_cast<size_t>(n), &bJoinCutLine)) {
      *joined = '\0';
      bJoinAtEnd = true;
      break;
    }
    std::memcpy(joined, lineEnd, static_cast<size_t>(n));
    if (!HasOpenQuote(joined, true) || bJoinCutLine) break;
  }
}

bool HasOpenQuote(const char* text, bool inside) {
  // A quote at the very end closes its field.
  return QuoteStateAfter(text, inside ? kQuoted : kFieldStart) == kQuoted;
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

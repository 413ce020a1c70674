// Comma-separated text in and out.
//
// LCSVFileReader gives a file one record at a time: a line, joined with the
// following lines while a quoted field is still open, at most 7999
// characters (a longer record is cut and marked, and the next one is read
// from where it really ends). Records are always UTF-8: a UTF-8 byte-order
// mark is skipped; a UTF-16 file (mark FF FE or FE FF), and a file that is
// not UTF-8 from end to end, which is read as Windows-1252 (as statement
// files are), are first converted into a temporary UTF-8 copy in the
// caches folder.
// LCSVTokenizer splits a record into fields; LCSVWriter builds one line of
// quoted fields at a time:
//
//   LCSVFileReader reader(path, 5000);
//   for (; reader.HasRecord(); reader.ReadRecord())
//     for (LCSVTokenizer t(reader.GetRecord()); !t.bEnd; t.NextField())
//       use(t.strField.c_str());
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/LString.h"

// Bytes of a record with its NUL: records hold at most 7999 characters.
constexpr size_t kCSVRecordSize = 8000;
// Bytes of the read-ahead buffer.
constexpr size_t kCSVBufferSize = 8192;
// What a NUL byte of the file reads as (SUB, the substitute character).
constexpr char kCSVNulStandIn = '\x1A';

class LCSVFileReader {
 public:
  int nFd = -1;
  uint8_t arrBuffer[kCSVBufferSize];
  uint64_t nPosition = 0;  // the next unread byte of the buffer
  uint64_t nCount = 0;     // bytes in the buffer
  char szRecord[kCSVRecordSize];
  char szTempPath[kShortTextSize];  // the UTF-8 copy of a UTF-16 or Windows-1252 file, or ""
  int nLinesRead = 0;               // lines of the file read so far
  int nRecordLine = 0;              // the file's line (from 1) where the current record begins
  // The current record ends inside a quoted field that is never closed: the
  // end of the file (or the record's size) came first, so the file cannot
  // be split into records from here on.
  bool bOpenQuote = false;
  // The current record held NUL bytes, which no text has: each stands in it
  // as kCSVNulStandIn, so that the record keeps its fields and its place.
  bool bNulInRecord = false;
  // The current record is longer than a record holds: szRecord has its
  // first 7999 characters only, and the reader went on to the record's own
  // end (its quoted fields followed), where the next record begins.
  bool bTooLong = false;
  uint64_t nRecordLength = 0;  // characters of the whole current record, line breaks inside it counted
  // Why the file is not open: the errno of the failed open, or EWOULDBLOCK
  // when its lock was not had in time; 0 when it opened.
  int nOpenError = 0;

  // Opens the file (see Open).
  LCSVFileReader(const char* path, int lockTimeoutMs);
  ~LCSVFileReader();
  LCSVFileReader(const LCSVFileReader&) = delete;
  LCSVFileReader& operator=(const LCSVFileReader&) = delete;

  // Opens the file read-only under a shared lock taken within the time-out,
  // handles the byte-order mark and reads the first record. Without the file
  // or the lock the reader has no descriptor and its record is empty.
  void Open(const char* path, int lockTimeoutMs);
  // Reads the next record: the next non-empty line, joined with the lines
  // after it while a quoted field is open. Empty at the end of the file.
  // Sets nRecordLine, bOpenQuote, bTooLong and nRecordLength. A record
  // longer than the record holds is cut, and the rest of it is read past
  // (bTooLong); one whose quoted field is never closed up to the end of
  // the file is cut as well (bOpenQuote), and reading goes on after the
  // cut.
  void ReadRecord();
  const char* GetRecord() const { return szRecord; }
  bool HasRecord() const { return szRecord[0] != '\0'; }
  bool IsEmpty() const { return szRecord[0] == '\0'; }
  // Closes the file; a temporary UTF-8 copy is closed and deleted.
  void Close();

  // One line of at most size - 1 characters (the rest of a longer line is
  // dropped): LF, CR and CR LF end it. False at the end of the file when
  // nothing was read.
  bool ReadLine(char* buffer, size_t size);
  // Reads up to n bytes through the read-ahead buffer; returns the number
  // read (0 at the end or on an error).
  size_t Read(void* buffer, size_t n);
  // Joins the following lines to the record while its quoted field is open.
  void JoinQuotedLines();
  // The line ending that ended the last line read ("\r", "\n" or "\r\n")
  // into out; returns its length, 0 when the line had none.
  int GetPreviousLineEnd(char out[3]);

 private:
  // ReadLine that stops once the buffer is full and leaves the rest of the
  // line unread; *cut tells whether it did.
  bool ReadLineKeepingRest(char* buffer, size_t size, bool* cut);
  // The file's position as the reader stands: the next byte it gives.
  int64_t LogicalPosition() const;
  // Reads past the rest of a record cut at the record's size, from the
  // quote state (of HasOpenQuote) where it was cut; atLineStart tells that
  // the cut fell between two lines. Sets bTooLong, or bOpenQuote when a
  // quoted field runs to the end of the file (reading then goes back to
  // the cut, as if the record ended there).
  void ReadPastRecordEnd(int state, bool atLineStart);
  // Reads past a byte-order mark, and has the file read as UTF-8 from then
  // on (a UTF-16 file or one that is not UTF-8 through a temporary copy).
  void HandleByteOrderMark();
  // Converts the UTF-16 rest of the file (little-endian, or big-endian)
  // into a temporary UTF-8 copy and reads from that from now on. False when
  // the copy could not be made.
  bool ConvertUTF16ToTemporaryFile(bool bigEndian = false);
  // The same for the Windows-1252 rest of the file; a NUL byte stays one,
  // so that its record is still told as holding one.
  bool ConvertWindows1252ToTemporaryFile();
  // Creates the temporary copy (szTempPath), locked, for writing; -1 when
  // it cannot be made.
  int CreateTemporaryCopy();
  // Closes the file and the written copy and reads the copy from now on;
  // false (the reader closed) when written is false or it cannot be read.
  bool ReadTemporaryCopy(int copy, bool written);

  // Where the last join stopped: at the end of the file (or of a last line
  // without a line ending), and whether its last line was cut.
  bool bJoinAtEnd = false;
  bool bJoinCutLine = false;
  // A file position at the start of a line from which a quoted field runs
  // to the end of the file: no later record read from inside quotes can
  // close, so the file is not read to its end again; -1 when none.
  int64_t nOpenToEndFrom = -1;
};

// True when the text ends inside a quoted field; inside tells whether it
// starts inside one.
bool HasOpenQuote(const char* text, bool inside);

// Splits a record into fields. The constructor reads the first field;
// NextField reads the next one into strField. At the end of the record the
// field is empty and bEnd is set (a trailing empty field is not reported).
class LCSVTokenizer {
 public:
  const char* pCur;
  LString strField;
  bool bEnd = false;

  explicit LCSVTokenizer(const char* record);
  void NextField();
};

// Builds one line of fields: each in double quotes with inner double quotes
// doubled and the bytes 1 to 32 written as blanks, separated by commas.
// EndLine writes the line; the line is not emptied, so callers use one writer
// per line.
class LCSVWriter {
 public:
  LString strLine;
  LString* pLine;

  LCSVWriter();
  LCSVWriter(const LCSVWriter&) = delete;
  LCSVWriter& operator=(const LCSVWriter&) = delete;

  void AddField(const char* text);
  // Adds CR LF and writes the whole line to the descriptor (nothing for -1).
  void EndLine(int fd);
};

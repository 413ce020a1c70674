// Reading bank and credit-card statements from OFX text: OFX 1.x (SGML, as
// in OFX and QFX files and the replies of bank servers) and OFX 2.x (XML).
// The text is first made UTF-8 from the character set its header declares
// and cut at its first "<OFX>" (PrepareStatementText); ReadOFXStatement then
// turns it into statement lines (date, text, amount, the bank's id):
//
//   LString text;
//   PrepareStatementText(fileBytes, text);
//   LOFXStatement statement;
//   char error[kShortTextSize];
//   ReadOFXStatement(profile, text.c_str(), statement, error);
//
// Statement files come from outside: a line whose amount or date cannot be
// read exactly is kept with an error text naming it, never with a guessed
// value.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "foundation/LLocaleFormat.h"
#include "foundation/LString.h"
#include "foundation/LUnicode.h"

struct LSGMLNode;
struct LXMLNode;

// One transaction of a statement.
struct LOFXStatementLine {
  LOFXStatementLine* pNext = nullptr;
  char szDate[kShortTextSize] = {};  // posted date "YYYY-MM-DD" of the local calendar
  // NAME, or MEMO when NAME is empty, or NAME + "; " + MEMO when both are there.
  LString strText;
  // NAME or MEMO was longer than the 259 bytes read of each: strText holds
  // the start of it (cut before a character).
  bool bTextCut = false;
  int64_t nAmount = 0;                   // minor units; negative: money out
  char szFITID[kShortTextSize] = {};     // the bank's id of the transaction, or ""
  char szCheckNum[kShortTextSize] = {};  // CHECKNUM: the check's number, or ""
  int nNumber = 0;                       // 1 for the first transaction of the text, and so on
  // Why the amount or the date could not be read ("the amount \"12abc\"
  // cannot be read"), or why the date is not one the book takes (a year
  // outside 1970 to 2999: the date is kept, to be shown); empty for a
  // sound line.
  char szError[kShortTextSize] = {};
};

// The result of one reading: the lines in the reverse of their order in the
// text (each new line goes to the head).
struct LOFXStatement {
  LList<LOFXStatementLine> lstLines;
  int nLines = 0;  // lines read so far; numbers the next line
  // The text ends inside a transaction list: a file cut short, which gives
  // no lines.
  bool bCutShort = false;
};

// The error of a statement cut short.
extern const char kOFXCutShortMessage[];
// The error of a text whose elements are nested past the readers' depth
// limit; it is refused as a statement cut short is.
extern const char kOFXTooDeepMessage[];
// Whether a line's error is about its amount (else its date).
bool IsAmountError(const char* error);

// ---- Text ----

// The statement text as the readers take it: the bytes made UTF-8 (the
// character set of an OFX 1.x header "CHARSET:1252" or "CHARSET:ISO-8859-1",
// or of the XML declaration; text that is not valid UTF-8 is read as
// Windows-1252), then cut to start at the first "<OFX>" (case matters; a
// text without one becomes empty).
void PrepareStatementText(const char* bytes, uint64_t length, LString& out);
// The same in the text's own buffer, without a second copy of a text that
// needs no conversion (UTF-8 or plain ASCII).
void PrepareStatementTextInPlace(LString& text);
// Copies at most size - 1 bytes of UTF-8 text, cut before a character that
// would not fit whole.
void CopyUTF8Bounded(char* dest, const char* source, size_t size);
// Plain text in place: a line break or tab (with the blanks around it)
// becomes one blank, every other control character (C0, DEL and the C1
// controls U+0080 to U+009F) goes, and blanks at either end are cut.
void MakePlainText(char* text);
// Bytes of Windows-1252 (or ISO-8859-1) as UTF-8: ConvertSingleByteToUTF8
// of foundation/LUnicode.h, which the CSV reader shares.

// ---- Values ----

// An OFX amount: an optional sign and digits with '.' or ',' among them,
// blanks around it allowed. With both symbols the last one is the decimal
// point and the other groups thousands ("1,234.56", "1.234,56"); one
// symbol written several times groups thousands; written once it is the
// decimal point ("-12,50"), unless it is the regional thousands symbol
// followed by exactly three digits ("1,234" with the thousands symbol
// ","). Grouping stands three digits apart. Scaled to minor units of
// `digits` fraction digits exactly: extra fraction digits must be zeros.
// False (and *out 0) for any other text and for a magnitude at or above
// kMoneyLimit.
bool ParseOFXAmount(const char* text, int digits, int64_t* out, const char* thousands = ",");
// An OFX date and time "YYYYMMDD[HHMMSS[.XXX]][[offset[:zone]]]" as a time.
// With a zone bracket the time is that instant (written time less the
// offset in hours); without one the written time is local time, and a date
// alone is 11:59:00 local time. Years follow the two-digit rule of
// MakeTime. 0 for a text that is not such a date.
time_t ParseOFXDateTime(const char* text);

// ---- Statements ----

// Fills the statement from the text (cut at "<OFX>"): the SGML reader
// first; when that gives no line, the XML reader. The options give the
// currency digits of the amounts; the account number, when given, picks
// the statements of that account (see WalkOFXStatementTree). The error
// buffer gets the first parse error of the reader that was used last ("Ln
// %d, Col %d: %s"), else "". In OFX 1.x only leaf elements may go
// unclosed: a text that ends inside a transaction list (a STMTTRN or
// BANKTRANLIST left open), or inside a message set before its statement's
// list, was cut short, and gives no lines, bCutShort and
// kOFXCutShortMessage as the error; a text that leaves leaves or the
// aggregates after the list (such as </OFX>) unclosed reads as usual.
void ReadOFXStatement(const LRegionalOptions& options, const char* text, LOFXStatement& statement,
                      char error[kShortTextSize], const char* accountNumber = nullptr);
// The same, handing each line to `take` in the order of its number (the
// order of the text) instead of keeping a list of them, so that a long
// statement costs only what `take` keeps; `take` may take the line's texts.
// The number of lines read; a statement cut short hands on none, gives 0,
// kOFXCutShortMessage as the error and sets *cutShort (when given); so does
// a text nested past the readers' depth limit, with kOFXTooDeepMessage.
int ReadOFXStatementLines(const LRegionalOptions& options, const char* text,
                          const std::function<void(LOFXStatementLine&)>& take, char error[kShortTextSize],
                          const char* accountNumber = nullptr, bool* cutShort = nullptr);
// The same over a text it may take: once the SGML reader has read
// transactions from it, the text is freed (the lines keep their own copies)
// before the first line is handed on, so that a long statement's text and
// what `take` keeps are not held at once. While the SGML reader reads, it
// tells `read` (when given) how many transactions it has read so far;
// when `read` answers false the reading stops and hands on no line (the
// number read is then 0 and *stopped, when given, is set).
int ReadOFXStatementLines(const LRegionalOptions& options, LString& text,
                          const std::function<void(LOFXStatementLine&)>& take, char error[kShortTextSize],
                          const char* accountNumber = nullptr, bool* cutShort = nullptr,
                          const std::function<bool(size_t read)>& read = {}, bool* stopped = nullptr);
// The walk over the children of an "OFX" element: every bank and
// credit-card message set in document order, every statement of each
// transaction response in it (one response may hold a statement per
// account) and the STMTTRN elements of its BANKTRANLIST. A message
// set without such a statement ends the walk. A message set may hold one
// statement per account: when the account number is given and some
// statement's ACCTID equals it (letters and digits compared, case
// ignored), the lines are those of the matching statements only; else
// each message set gives the lines of its first statement that holds
// transactions.
void WalkOFXStatementTree(const LRegionalOptions& options, const LSGMLNode* ofx, LOFXStatement& statement,
                          const char* accountNumber = nullptr);
void WalkOFXStatementTree(const LRegionalOptions& options, const LXMLNode* ofx, LOFXStatement& statement,
                          const char* accountNumber = nullptr);

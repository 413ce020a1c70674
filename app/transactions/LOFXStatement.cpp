// The OFX statement reader: character sets, the cut at "<OFX>", the exact
// amount and date parsers, and the walk over the trees of the SGML and XML
// readers.
#include "app/transactions/LOFXStatement.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LMarkup.h"
#include "foundation/LSGML.h"
#include "foundation/LUnicode.h"
#include "foundation/LXML.h"

const char kOFXCutShortMessage[] =
    "The statement file ends in the middle of its transactions: it was cut short, as by a download "
    "or copy that did not finish. Nothing was imported; please get the statement again.";

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252; 0 where the code
// page has no character.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The widest zone offset there is, in seconds.
constexpr int kMaxZoneOffsetSeconds = 14 * 3600;
// Longest zone name read after the offset ("EST", "GMT+05:30" ...).
constexpr int kMaxZoneNameLength = 31;

enum class Charset { kUnknown, kUTF8, kWindows1252, kLatin1 };

// The value of an OFX 1.x header line "NAME:value" before the body, into out
// (blanks trimmed); false when the header has no such line.
bool HeaderValue(const char* header, uint64_t length, const char* name, char out[kShortTextSize]) {
  const size_t nameLength = std::strlen(name);
  for (uint64_t i = 0; i + nameLength < length; ++i) {
    if (i > 0 && header[i - 1] != '\n' && header[i - 1] != '\r') continue;
    if (std::strncmp(header + i, name, nameLength) != 0 || header[i + nameLength] != ':') continue;
    uint64_t j = i + nameLength + 1, n = 0;
    while (j < length && header[j] != '\r' && header[j] != '\n' && n + 1 < kShortTextSize)
      out[n++] = header[j++];
    out[n] = '\0';
    TrimBlanks(out);
    return true;
  }
  return false;
}

// The encoding="..." of an XML declaration in the header; false without one.
bool XMLDeclaredEncoding(const char* header, uint64_t length, char out[kShortTextSize]) {
  const char* const key = "encoding=";
  const size_t keyLength = std::strlen(key);
  for (uint64_t i = 0; i + keyLength + 1 < length; ++i) {
    if (std::strncmp(header + i, key, keyLength) != 0) continue;
    const char quote = header[i + keyLength];
    if (quote != '"' && quote != '\'') return false;
    uint64_t j = i + keyLength + 1, n = 0;
    while (j < length && header[j] != quote && n + 1 < kShortTextSize) out[n++] = header[j++];
    out[n] = '\0';
    return true;
  }
  return false;
}

Charset CharsetFromName(const char* name) {
  if (!strcasecmp(name, "UTF-8") || !strcasecmp(name, "UTF8")) return Charset::kUTF8;
  if (!strcasecmp(name, "1252") || !strcasecmp(name, "WINDOWS-1252") ||
      !strcasecmp(name, "CP1252"))
    return Charset::kWindows1252;
  if (!strcasecmp(name, "ISO-8859-1") || !strcasecmp(name, "8859-1") ||
      !strcasecmp(name, "ISO8859-1") || !strcasecmp(name, "LATIN1"))
    return Charset::kLatin1;
  return Charset::kUnknown;
}

// What the header before the body declares.
Charset DeclaredCharset(const char* header, uint64_t length) {
  char value[kShortTextSize];
  if (XMLDeclaredEncoding(header, length, value)) return CharsetFromName(value);
  if (HeaderValue(header, length, "ENCODING", value) && CharsetFromName(value) == Charset::kUTF8)
    return Charset::kUTF8;
  if (HeaderValue(header, length, "CHARSET", value)) return CharsetFromName(value);
  return Charset::kUnknown;
}

// Reads n decimal digits at p into *out; false when one is not a digit.
bool ReadDigits(const char* p, int n, int* out) {
  int value = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(p[i]))) return false;
    value = value * 10 + (p[i] - '0');
  }
  *out = value;
  return true;
}

// The zone offset of a bracket "[-5", "[+5.75", "[-3.5" in seconds, the
// cursor moved past it; false when it is not one.
bool ReadZoneOffset(const char** cursor, int* seconds) {
  const char* p = *cursor;
  int sign = 1;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int hours = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    hours = hours * 10 + (*p++ - '0');
    if (hours > 14) return false;
  }
  // The fraction of an hour, to the second: four digits are enough.
  int fraction = 0, scale = 1;
  if (*p == '.') {
    ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
      if (scale >= 10000) continue;
      fraction = fraction * 10 + (*p - '0');
      scale *= 10;
    }
  }
  const int total = hours * 3600 + fraction * 3600 / scale;
  if (total > kMaxZoneOffsetSeconds) return false;
  *seconds = sign * total;
  *cursor = p;
  return true;
}

// The text with every byte that does not start a well-formed UTF-8 sequence
// taken as the Latin-1 character of that code: the SGML reader gives a
// character reference such as "&#233;" as one byte of its code.
void MakeValidUTF8(char text[kShortTextSize]) {
  const size_t length = std::strlen(text);
  if (IsValidUTF8(text, length)) return;
  // A text of the readers' full length may end in a character cut off.
  const bool full = length == kShortTextSize - 1;
  LString out;
  char encoded[4];
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    const int bytes = *p < 0x80 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
    bool whole = true;
    for (int i = 1; i < bytes && whole; ++i) whole = p[i] != 0;
    if (!whole && full && *p >= 0xC2 && *p <= 0xF4) break;
    if (whole && IsLegalUTF8(p, bytes)) {
      out.Append(reinterpret_cast<const char*>(p), static_cast<uint64_t>(bytes));
      p += bytes;
    } else {
      out.Append(encoded, static_cast<uint64_t>(EncodeUTF8(*p++, encoded)));
    }
  }
  CopyUTF8Bounded(text, out.c_str(), kShortTextSize);
}

// The statement line's texts from one STMTTRN element of either tree.
template <class Node>
void ReadTransaction(const LRegionalOptions& options, const Node* transaction,
                     char* Node::*text, LOFXStatement& statement) {
  char posted[kShortTextSize], amount[kShortTextSize], name[kShortTextSize],
      memo[kShortTextSize];
  MarkupChildText(transaction, text, "DTPOSTED", "", posted);
  MarkupChildText(transaction, text, "TRNAMT", "", amount);
  MarkupChildText(transaction, text, "NAME", "", name);
  MarkupChildText(transaction, text, "MEMO", "", memo);
  MakeValidUTF8(name);
  MakeValidUTF8(memo);

  auto* line = new LOFXStatementLine;
  line->nNumber = ++statement.nLines;
  MarkupChildText(transaction, text, "FITID", "", line->szFITID);
  TrimBlanks(line->szFITID);
  MakeValidUTF8(line->szFITID);
  const time_t t = ParseOFXDateTime(posted);
  if (t != 0) FormatDate(t, line->szDate);
  const bool amountRead = ParseOFXAmount(amount, options.nCurrencyDigits, &line->nAmount);
  if (!amountRead) {
    SNPrintf(line->szError, sizeof line->szError,
             "Transaction %d of the statement: the amount \"%s\" cannot be read.", line->nNumber,
             amount);
  } else if (!line->szDate[0]) {
    SNPrintf(line->szError, sizeof line->szError,
             "Transaction %d of the statement: the date \"%s\" cannot be read.", line->nNumber,
             posted);
  }
  line->strText.Assign(name[0] ? name : memo);
  if (name[0] && memo[0]) {
    line->strText.Append("; ");
    line->strText.Append(memo);
  }
  statement.lstLines.AddHead(line);
}

// Whether the text ended inside the element (only the SGML reader, which
// reads every statement first, records it).
bool EndsInside(const LSGMLNode* node) { return node->bOpenAtEnd; }
bool EndsInside(const LXMLNode*) { return false; }

// An account id as it is compared: its letters (upper-cased) and digits,
// so that "1234-5678 " and "12345678" are one account.
std::string AccountIdKey(const char* text) {
  std::string key;
  for (const char* p = text ? text : ""; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p)))
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return key;
}

// One statement of a message set: its transaction list and the account it
// is for.
template <class Node>
struct StatementAggregate {
  const Node* pList = nullptr;  // BANKTRANLIST
  std::string strAccount;       // AccountIdKey of its ACCTID
  int nSet = 0;                 // the message set's place in the walk
  bool bHasTransactions = false;
};

// The walk shared by both trees: the statements of every bank and
// credit-card message set in document order; a message set without a
// statement that holds a transaction list ends it. The lines come from the
// statements for the account (its id equal to the account number) when
// there are any, else from the first statement of each message set that
// holds transactions. A text that ends inside a transaction list, or in a
// message set before its statement's list, was cut short: no lines.
template <class Node>
void WalkTree(const LRegionalOptions& options, const Node* ofx, char* Node::*text,
              LOFXStatement& statement, const char* accountNumber) {
  std::vector<StatementAggregate<Node>> found;
  int sets = 0;
  for (const Node* set = ofx->pFirstChild; set; set = set->pNext) {
    if (!set->szName) continue;
    const char* responseName;
    const char* statementName;
    const char* accountName;
    if (std::strncmp(set->szName, "BANKMSGSRSV", 11) == 0) {
      responseName = "STMTTRNRS";
      statementName = "STMTRS";
      accountName = "BANKACCTFROM";
    } else if (std::strncmp(set->szName, "CREDITCARDMSGSRSV", 17) == 0) {
      responseName = "CCSTMTTRNRS";
      statementName = "CCSTMTRS";
      accountName = "CCACCTFROM";
    } else {
      continue;
    }
    const size_t before = found.size();
    for (const Node* response = MarkupNextNamed(set->pFirstChild, responseName); response;
         response = MarkupNextNamed(response->pNext, responseName)) {
      const Node* stmt = MarkupFindChild(response, statementName);
      const Node* list = stmt ? MarkupFindChild(stmt, "BANKTRANLIST") : nullptr;
      if (!list) {
        if (EndsInside(response)) statement.bCutShort = true;
        continue;
      }
      StatementAggregate<Node>& s = found.emplace_back();
      s.pList = list;
      s.nSet = sets;
      char account[kShortTextSize] = "";
      if (const Node* from = MarkupFindChild(stmt, accountName)) MarkupChildText(from, text, "ACCTID", "", account);
      s.strAccount = AccountIdKey(account);
      s.bHasTransactions = MarkupNextNamed(list->pFirstChild, "STMTTRN") != nullptr;
      if (EndsInside(list)) statement.bCutShort = true;
    }
    if (found.size() == before) {
      if (EndsInside(set)) statement.bCutShort = true;
      break;
    }
    ++sets;
  }
  if (statement.bCutShort) return;

  const std::string wanted = AccountIdKey(accountNumber);
  bool matched = false;
  for (const StatementAggregate<Node>& s : found) matched = matched || (!wanted.empty() && s.strAccount == wanted);
  int lastSet = -1;
  for (const StatementAggregate<Node>& s : found) {
    if (matched ? s.strAccount != wanted : (!s.bHasTransactions || s.nSet == lastSet)) continue;
    lastSet = s.nSet;
    for (const Node* t = MarkupNextNamed(s.pList->pFirstChild, "STMTTRN"); t;
         t = MarkupNextNamed(t->pNext, "STMTTRN"))
      ReadTransaction(options, t, text, statement);
  }
}

}  // namespace

// ---- Text ----

void CopyUTF8Bounded(char* dest, const char* source, size_t size) {
  if (CopyStringBounded(dest, source, size) < size) return;
  size_t n = size - 1;
  while (n > 0 && (static_cast<unsigned char>(source[n]) & 0xC0) == 0x80) --n;
  dest[n] = '\0';
}

void ConvertSingleByteToUTF8(const char* bytes, uint64_t length, bool latin1, LString& out) {
  out.Clear();
  out.Reserve(length + length / 8 + 1);
  char encoded[4];
  for (uint64_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0) {
      out.AppendChar(' ');
      continue;
    }
    if (byte < 0x80) {
      out.AppendChar(static_cast<char>(byte));
      continue;
    }
    uint32_t code = byte;
    if (!latin1 && byte < 0xA0) {
      code = kWindows1252High[byte - 0x80];
      if (code == 0) code = kReplacementChar;
    }
    out.Append(encoded, static_cast<uint64_t>(EncodeUTF8(code, encoded)));
  }
}

void PrepareStatementText(const char* bytes, uint64_t length, LString& out) {
  out.Clear();
  const char* start = nullptr;
  for (uint64_t i = 0; i + 5 <= length; ++i) {
    if (std::memcmp(bytes + i, "<OFX>", 5) == 0) {
      start = bytes + i;
      break;
    }
  }
  if (!start) return;
  const uint64_t headerLength = static_cast<uint64_t>(start - bytes);
  const uint64_t bodyLength = length - headerLength;
  Charset charset = DeclaredCharset(bytes, headerLength);
  const bool hasNul = std::memchr(start, 0, bodyLength) != nullptr;
  if (charset == Charset::kUTF8 || charset == Charset::kUnknown)
    charset = !hasNul && IsValidUTF8(start, bodyLength) ? Charset::kUTF8 : Charset::kWindows1252;
  if (charset == Charset::kUTF8) {
    out.AssignSubstring(start, bodyLength, 0, bodyLength);
    return;
  }
  ConvertSingleByteToUTF8(start, bodyLength, charset == Charset::kLatin1, out);
}

// ---- Values ----

bool ParseOFXAmount(const char* text, int digits, int64_t* out) {
  *out = 0;
  if (!text || digits < 0 || digits > 9) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t magnitude = 0;
  int wholeDigits = 0, fractionDigits = 0;
  bool radix = false;
  for (; *p; ++p) {
    if (*p == '.' || *p == ',') {
      if (radix) return false;
      radix = true;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    const int d = *p - '0';
    if (!radix) {
      ++wholeDigits;
      if (magnitude >= kMoneyLimit) return false;
      magnitude = magnitude * 10 + d;
    } else if (fractionDigits < digits) {
      if (magnitude >= kMoneyLimit) return false;
      ++fractionDigits;
      magnitude = magnitude * 10 + d;
    } else if (d != 0) {
      return false;  // more precision than the currency holds
    }
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p || wholeDigits + fractionDigits == 0) return false;
  for (; fractionDigits < digits; ++fractionDigits) {
    if (magnitude >= kMoneyLimit) return false;
    magnitude *= 10;
  }
  if (magnitude >= kMoneyLimit) return false;
  *out = negative ? -magnitude : magnitude;
  return true;
}

time_t ParseOFXDateTime(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, 4, &year) || !ReadDigits(text + 4, 2, &month) ||
      !ReadDigits(text + 6, 2, &day))
    return 0;
  const char* p = text + 8;
  const bool hasTime = std::isdigit(static_cast<unsigned char>(*p));
  if (hasTime) {
    if (!ReadDigits(p, 2, &hour) || !ReadDigits(p + 2, 2, &minute)) return 0;
    p += 4;
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      if (!ReadDigits(p, 2, &second)) return 0;
      p += 2;
    }
    if (*p == '.') {
      ++p;
      if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
      for (int n = 0; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (++n > 6) return 0;
    }
  }
  bool zoned = false;
  int offset = 0;
  if (*p == '[') {
    ++p;
    if (!ReadZoneOffset(&p, &offset)) return 0;
    if (*p == ':') {
      ++p;
      for (int n = 0; *p && *p != ']'; ++p)
        if (++n > kMaxZoneNameLength || static_cast<unsigned char>(*p) <= ' ') return 0;
    }
    if (*p++ != ']') return 0;
    zoned = true;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;

  if (year <= 69) {
    year += 2000;
  } else if (year < 1900) {
    year += 1900;
  }
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 60)
    return 0;
  if (!hasTime && !zoned) {
    hour = 11;
    minute = 59;
  }
  if (!zoned) {
    time_t t = 0;
    return MakeTime(&t, year, month, day, hour, minute, second) == -1 ? 0 : t;
  }
  struct tm fields {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  const time_t utc = timegm(&fields);
  return utc == -1 ? 0 : utc - offset;
}

// ---- Statements ----

void WalkOFXStatementTree(const LRegionalOptions& options, const LSGMLNode* ofx,
                          LOFXStatement& statement, const char* accountNumber) {
  WalkTree(options, ofx, &LSGMLNode::szValue, statement, accountNumber);
}

void WalkOFXStatementTree(const LRegionalOptions& options, const LXMLNode* ofx,
                          LOFXStatement& statement, const char* accountNumber) {
  WalkTree(options, ofx, &LXMLNode::szText, statement, accountNumber);
}

void ReadOFXStatement(const LRegionalOptions& options, const char* text, LOFXStatement& statement,
                      char error[kShortTextSize], const char* accountNumber) {
  error[0] = '\0';
  statement.lstLines.RemoveAll();
  statement.nLines = 0;
  statement.bCutShort = false;
  if (!text || !*text) return;
  {
    LSGMLNode root;
    LSGMLParser parser(text);
    root.ParseContent(parser);
    CopyStringBounded(error, parser.szError, kShortTextSize);
    if (const LSGMLNode* ofx = root.FindChild("OFX")) WalkOFXStatementTree(options, ofx, statement, accountNumber);
    if (statement.bCutShort) {
      statement.lstLines.RemoveAll();
      statement.nLines = 0;
      CopyStringBounded(error, kOFXCutShortMessage, kShortTextSize);
      return;
    }
    if (statement.lstLines.pHead) return;
  }
  statement.nLines = 0;
  error[0] = '\0';
  LXMLNode root;
  ParseXMLString(&root, text, error);
  if (const LXMLNode* ofx = root.FindChild("OFX")) WalkOFXStatementTree(options, ofx, statement, accountNumber);
}

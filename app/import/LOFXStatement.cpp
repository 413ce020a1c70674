// The OFX statement reader: character sets, the cut at "<OFX>", the exact
// amount and date parsers, and the walk over the trees of the SGML and XML
// readers.
#include "app/import/LOFXStatement.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LMarkup.h"
#include "foundation/LSGML.h"
#include "foundation/LUnicode.h"
#include "foundation/LXML.h"
#include "platform/PlatformMemory.h"

const char kOFXCutShortMessage[] =
    "The statement file ends in the middle of its transactions: it was cut short, as by a download "
    "or copy that did not finish. Nothing was imported; please get the statement again.";

const char kOFXTooDeepMessage[] =
    "The statement file could not be read: its elements are nested more than 256 levels deep, far deeper "
    "than a statement's. The file is damaged or is no statement. Nothing was imported.";

namespace {

// Why a line's amount or date cannot be read, with the text as written.
constexpr char kAmountErrorFormat[] = "the amount \"%s\" cannot be read";
constexpr char kDateErrorFormat[] = "the date \"%s\" cannot be read";
// A date that reads but lies outside the years the book holds
// (IsValidDateString), which the import would refuse.
constexpr char kDateRangeErrorFormat[] = "the date \"%s\" is not between the years 1970 and 2999";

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
    while (j < length && header[j] != '\r' && header[j] != '\n' && n + 1 < kShortTextSize) out[n++] = header[j++];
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
  if (!strcasecmp(name, "1252") || !strcasecmp(name, "WINDOWS-1252") || !strcasecmp(name, "CP1252"))
    return Charset::kWindows1252;
  if (!strcasecmp(name, "ISO-8859-1") || !strcasecmp(name, "8859-1") || !strcasecmp(name, "ISO8859-1") ||
      !strcasecmp(name, "LATIN1"))
    return Charset::kLatin1;
  return Charset::kUnknown;
}

// What the header before the body declares.
Charset DeclaredCharset(const char* header, uint64_t length) {
  char value[kShortTextSize];
  if (XMLDeclaredEncoding(header, length, value)) return CharsetFromName(value);
  if (HeaderValue(header, length, "ENCODING", value) && CharsetFromName(value) == Charset::kUTF8) return Charset::kUTF8;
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
// character reference such as "&#233;" as one byte of its code. True when
// the text so made no longer fits and was cut (before a character).
bool MakeValidUTF8(char text[kShortTextSize]) {
  const size_t length = std::strlen(text);
  if (IsValidUTF8(text, length)) return false;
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
  return out.Length() >= kShortTextSize;
}

// The text of the node's first child of that name as MarkupChildText gives
// it, made valid UTF-8; true when the text was longer than the buffer holds
// and so was cut.
template <class Node>
bool ReadChildText(const Node* node, char* Node::*text, const char* name, char out[kShortTextSize]) {
  const Node* child = MarkupFindChild(node, name);
  const bool cut = CopyStringBounded(out, child ? MarkupNodeText(child, text) : "", kShortTextSize) >= kShortTextSize;
  return MakeValidUTF8(out) || cut;
}

// Texts kept in large blocks, so that many short texts cost their bytes
// rather than an allocation each; a text stays put until Reset.
class LTextArena {
 public:
  const char* Keep(const char* text) {
    const size_t length = std::strlen(text) + 1;
    if (blocks_.empty() || used_ + length > blocks_[current_].second) {
      if (current_ + 1 < blocks_.size() && length <= blocks_[current_ + 1].second) {
        ++current_;
      } else {
        const size_t size = std::max(kBlockSize, length);
        blocks_.emplace_back(std::make_unique<char[]>(size), size);
        current_ = blocks_.size() - 1;
      }
      used_ = 0;
    }
    char* kept = blocks_[current_].first.get() + used_;
    std::memcpy(kept, text, length);
    used_ += length;
    return kept;
  }
  // Forgets every text; the first blocks are used again.
  void Reset() {
    current_ = 0;
    used_ = 0;
  }

 private:
  static constexpr size_t kBlockSize = 65536;
  std::vector<std::pair<std::unique_ptr<char[]>, size_t>> blocks_;  // bytes and size
  size_t current_ = 0;                                              // the block being filled
  size_t used_ = 0;                                                 // bytes used in it
};

// What reading the lines of one text keeps: their texts, and the date of
// each posted text seen (a time conversion costs more than reading a
// line, and a statement has few dates).
struct LReadMemo {
  static constexpr size_t kMaxDates = 4096;  // dates kept at most: times of day vary
  LTextArena arena;
  std::unordered_map<std::string, std::array<char, kDateTextSize>> dates;  // "" when unreadable
};

// A statement line as its STMTTRN element gives it, before the walk
// numbers it; the texts live in an arena.
struct LReadLine {
  char szDate[kDateTextSize] = {};  // empty when the date could not be read
  bool bDateInRange = false;        // the date lies within the years the book holds
  bool bAmountRead = false;
  int64_t nAmount = 0;
  const char* szText = "";
  const char* szFITID = "";
  const char* szCheckNum = "";
  const char* szBadValue = "";  // the amount, else the date, text that could not be read
  bool bTextCut = false;        // NAME or MEMO was longer than the 259 bytes read
};

// The line's values from one STMTTRN element of either tree.
template <class Node>
void ReadTransaction(const LRegionalOptions& options, const Node* transaction, char* Node::*text, LReadMemo& memo,
                     LReadLine& line) {
  LTextArena& arena = memo.arena;
  char posted[kShortTextSize], amount[kShortTextSize], name[kShortTextSize], note[kShortTextSize],
      fitid[kShortTextSize], number[kShortTextSize];
  MarkupChildText(transaction, text, "DTPOSTED", "", posted);
  MarkupChildText(transaction, text, "TRNAMT", "", amount);
  line.bTextCut = ReadChildText(transaction, text, "NAME", name);
  line.bTextCut |= ReadChildText(transaction, text, "MEMO", note);
  MarkupChildText(transaction, text, "CHECKNUM", "", number);
  MakePlainText(name);
  MakePlainText(note);
  MakeValidUTF8(number);
  MakePlainText(number);
  if (number[0]) line.szCheckNum = arena.Keep(number);

  MarkupChildText(transaction, text, "FITID", "", fitid);
  TrimBlanks(fitid);
  MakeValidUTF8(fitid);
  if (fitid[0]) line.szFITID = arena.Keep(fitid);
  auto known = memo.dates.find(posted);
  if (known == memo.dates.end()) {
    std::array<char, kDateTextSize> date{};
    if (const time_t t = ParseOFXDateTime(posted); t != 0) {
      char formatted[kShortTextSize];
      FormatDate(t, formatted);
      CopyStringBounded(date.data(), formatted, date.size());
    }
    if (memo.dates.size() >= LReadMemo::kMaxDates) memo.dates.clear();
    known = memo.dates.emplace(posted, date).first;
  }
  CopyStringBounded(line.szDate, known->second.data(), sizeof line.szDate);
  // The import takes the same years as the review shows sound.
  line.bDateInRange = line.szDate[0] && IsValidDateString(line.szDate);
  line.bAmountRead = ParseOFXAmount(amount, options.nCurrencyDigits, &line.nAmount, options.szThousandsSymbol);
  if (!line.bAmountRead) {
    line.szBadValue = arena.Keep(amount);
  } else if (!line.bDateInRange) {
    line.szBadValue = arena.Keep(posted);
  }
  if (name[0] && note[0]) {
    LString both(name);
    both.Append("; ");
    both.Append(note);
    line.szText = arena.Keep(both.c_str());
  } else if (name[0] || note[0]) {
    line.szText = arena.Keep(name[0] ? name : note);
  }
}

// Numbers the line, names what could not be read, and hands it on.
template <class Sink>
void EmitLine(LReadLine& read, int* lines, Sink& take) {
  LOFXStatementLine line;
  line.nNumber = ++*lines;
  CopyStringBounded(line.szDate, read.szDate, sizeof line.szDate);
  line.nAmount = read.nAmount;
  CopyStringBounded(line.szFITID, read.szFITID, sizeof line.szFITID);
  CopyStringBounded(line.szCheckNum, read.szCheckNum, sizeof line.szCheckNum);
  if (!read.bAmountRead) {
    SNPrintf(line.szError, sizeof line.szError, kAmountErrorFormat, read.szBadValue);
  } else if (!line.szDate[0]) {
    SNPrintf(line.szError, sizeof line.szError, kDateErrorFormat, read.szBadValue);
  } else if (!read.bDateInRange) {
    SNPrintf(line.szError, sizeof line.szError, kDateRangeErrorFormat, read.szBadValue);
  }
  line.strText.Assign(read.szText);
  line.bTextCut = read.bTextCut;
  take(line);
}

// The lines of the SGML text read while it is parsed: each STMTTRN element
// of a BANKTRANLIST is read as soon as its content is complete and taken
// out of the tree, so that the tree of a long statement never holds its
// transactions. The walk then takes a list's lines from here. (A list the
// text ended in keeps its bOpenAtEnd mark: the walk still sees the cut.)
struct LPendingLines {
  // How far behind the parser the text is kept (it reads a few characters
  // again at most), and the least it gives back at a time.
  static constexpr uint64_t kKeptBehind = 64 * 1024;
  static constexpr uint64_t kReleaseStep = 1 << 20;

  const LRegionalOptions* pOptions = nullptr;
  std::vector<std::pair<const LSGMLNode*, std::deque<LReadLine>>> lists;  // by BANKTRANLIST
  LReadMemo memo;                                                         // the lines' texts
  // The text being parsed when the reader may give it up (null otherwise),
  // its parser, and the bytes from its start already given back.
  char* pOwnedText = nullptr;
  LSGMLParser* pParser = nullptr;
  uint64_t nReleased = 0;
  // Told the number of transactions read after each; answering false stops
  // the parser (bStopped). Null: not told.
  const std::function<bool(size_t)>* pRead = nullptr;
  size_t nRead = 0;       // transactions read so far
  bool bStopped = false;  // pRead asked to stop

  std::deque<LReadLine>* Of(const LSGMLNode* list) {
    for (auto& [node, lines] : lists)
      if (node == list) return &lines;
    return nullptr;
  }

  static bool Take(void* context, const LSGMLNode& parent, LSGMLNode& element) {
    if (!element.szName || std::strcmp(element.szName, "STMTTRN") != 0 || !parent.szName ||
        std::strcmp(parent.szName, "BANKTRANLIST") != 0)
      return false;
    auto* self = static_cast<LPendingLines*>(context);
    if (self->lists.empty() || self->lists.back().first != &parent)
      self->lists.emplace_back(&parent, std::deque<LReadLine>());
    ReadTransaction(*self->pOptions, &element, &LSGMLNode::szValue, self->memo,
                    self->lists.back().second.emplace_back());
    self->ReleaseParsedText();
    ++self->nRead;
    if (self->pRead && *self->pRead && !(*self->pRead)(self->nRead) && self->pParser) {
      // The parser ends as after elements nested too deeply.
      self->bStopped = true;
      self->pParser->bAborted = true;
    }
    return true;
  }

  // A line has been read, so the SGML reader gives the lines and the text
  // is not read again behind the parser: a long statement's text goes back
  // to the system as it is parsed, not only once it has been.
  void ReleaseParsedText() {
    if (!pOwnedText || !pParser || pParser->nPos < kKeptBehind) return;
    const uint64_t behind = pParser->nPos - kKeptBehind;
    if (behind < nReleased + kReleaseStep) return;
    PlatformReleasePages(pOwnedText + nReleased, static_cast<size_t>(behind - nReleased));
    nReleased = behind;
  }
};

// The lines of the list read while the text was parsed (SGML only); null
// when there are none.
template <class Node>
std::deque<LReadLine>* PendingOf(LPendingLines* pending, const Node* list) {
  if constexpr (std::is_same_v<Node, LSGMLNode>) {
    return pending ? pending->Of(list) : nullptr;
  } else {
    return nullptr;
  }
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
// holds transactions, each handed on in the order of its number. A text
// that ends inside a transaction list, or in a message set before its
// statement's list, was cut short: no lines, and false.
template <class Node, class Sink>
bool WalkTree(const LRegionalOptions& options, const Node* ofx, char* Node::*text, LPendingLines* pending,
              const char* accountNumber, int* lines, Sink& take) {
  std::vector<StatementAggregate<Node>> found;
  int sets = 0;
  bool cutShort = false;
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
    // Some banks write one statement response per account, others one
    // response holding a statement per account: every statement of every
    // response counts.
    for (const Node* response = MarkupNextNamed(set->pFirstChild, responseName); response;
         response = MarkupNextNamed(response->pNext, responseName)) {
      bool listed = false;
      for (const Node* stmt = MarkupNextNamed(response->pFirstChild, statementName); stmt;
           stmt = MarkupNextNamed(stmt->pNext, statementName)) {
        const Node* list = MarkupFindChild(stmt, "BANKTRANLIST");
        if (!list) continue;
        listed = true;
        StatementAggregate<Node>& s = found.emplace_back();
        s.pList = list;
        s.nSet = sets;
        char account[kShortTextSize] = "";
        if (const Node* from = MarkupFindChild(stmt, accountName)) MarkupChildText(from, text, "ACCTID", "", account);
        s.strAccount = AccountIdKey(account);
        const std::deque<LReadLine>* read = PendingOf(pending, list);
        s.bHasTransactions = (read && !read->empty()) || MarkupNextNamed(list->pFirstChild, "STMTTRN") != nullptr;
        if (EndsInside(list)) cutShort = true;
      }
      if (!listed && EndsInside(response)) cutShort = true;
    }
    if (found.size() == before) {
      if (EndsInside(set)) cutShort = true;
      break;
    }
    ++sets;
  }
  if (cutShort) return false;

  const std::string wanted = AccountIdKey(accountNumber);
  bool matched = false;
  for (const StatementAggregate<Node>& s : found) matched = matched || (!wanted.empty() && s.strAccount == wanted);
  int lastSet = -1;
  for (const StatementAggregate<Node>& s : found) {
    if (matched ? s.strAccount != wanted : (!s.bHasTransactions || s.nSet == lastSet)) continue;
    lastSet = s.nSet;
    // The STMTTRN elements read while the text was parsed come first: they
    // are the list's, in their order.
    if (std::deque<LReadLine>* read = PendingOf(pending, s.pList)) {
      for (; !read->empty(); read->pop_front()) EmitLine(read->front(), lines, take);
    }
    LReadMemo memo;
    for (const Node* t = MarkupNextNamed(s.pList->pFirstChild, "STMTTRN"); t;
         t = MarkupNextNamed(t->pNext, "STMTTRN")) {
      LReadLine line;
      ReadTransaction(options, t, text, memo, line);
      EmitLine(line, lines, take);
      memo.arena.Reset();
    }
  }
  return true;
}

// Keeps each line at the head of the statement's list.
struct LKeepLines {
  LOFXStatement& statement;
  void operator()(LOFXStatementLine& line) const {
    auto* kept = new LOFXStatementLine(line);
    kept->pNext = nullptr;
    statement.lstLines.AddHead(kept);
  }
};

}  // namespace

bool IsAmountError(const char* error) {
  const size_t prefix = static_cast<size_t>(std::strchr(kAmountErrorFormat, '"') - kAmountErrorFormat);
  return error && std::strncmp(error, kAmountErrorFormat, prefix) == 0;
}

// ---- Text ----

void CopyUTF8Bounded(char* dest, const char* source, size_t size) {
  if (CopyStringBounded(dest, source, size) < size) return;
  size_t n = size - 1;
  while (n > 0 && (static_cast<unsigned char>(source[n]) & 0xC0) == 0x80) --n;
  dest[n] = '\0';
}

void MakePlainText(char* text) {
  char* out = text;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char c = *p;
    const bool lineOrTab = c == '\r' || c == '\n' || c == '\t' || c == '\v' || c == '\f';
    if (lineOrTab) {
      // A line break or tab, with the blanks around it, is one blank.
      while (out > text && out[-1] == ' ') --out;
      if (out > text) *out++ = ' ';
      while (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t' || *p == '\v' || *p == '\f') ++p;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      ++p;
      continue;
    }
    // U+0080 to U+009F, the C1 controls, in UTF-8.
    if (c == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) {
      p += 2;
      continue;
    }
    *out++ = static_cast<char>(*p++);
  }
  while (out > text && out[-1] == ' ') --out;
  *out = '\0';
  char* start = text;
  while (*start == ' ') ++start;
  if (start != text) std::memmove(text, start, std::strlen(start) + 1);
}

namespace {

// Where the body of the statement text starts ("<OFX>"), and whether it is
// UTF-8 as it stands; null when the text has no body.
const char* FindStatementBody(const char* bytes, uint64_t length, Charset* charset) {
  const char* start = nullptr;
  for (uint64_t i = 0; i + 5 <= length; ++i) {
    if (std::memcmp(bytes + i, "<OFX>", 5) == 0) {
      start = bytes + i;
      break;
    }
  }
  if (!start) return nullptr;
  const uint64_t headerLength = static_cast<uint64_t>(start - bytes);
  const uint64_t bodyLength = length - headerLength;
  *charset = DeclaredCharset(bytes, headerLength);
  const bool hasNul = std::memchr(start, 0, bodyLength) != nullptr;
  if (*charset == Charset::kUTF8 || *charset == Charset::kUnknown)
    *charset = !hasNul && IsValidUTF8(start, bodyLength) ? Charset::kUTF8 : Charset::kWindows1252;
  // Plain ASCII reads the same in every character set there is.
  if (*charset != Charset::kUTF8 && !hasNul &&
      std::all_of(start, start + bodyLength, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    *charset = Charset::kUTF8;
  return start;
}

}  // namespace

void PrepareStatementText(const char* bytes, uint64_t length, LString& out) {
  out.Clear();
  Charset charset = Charset::kUnknown;
  const char* start = FindStatementBody(bytes, length, &charset);
  if (!start) return;
  const uint64_t bodyLength = length - static_cast<uint64_t>(start - bytes);
  if (charset == Charset::kUTF8) {
    out.AssignSubstring(start, bodyLength, 0, bodyLength);
    return;
  }
  ConvertSingleByteToUTF8(start, bodyLength, charset == Charset::kLatin1, out);
}

void PrepareStatementTextInPlace(LString& text) {
  Charset charset = Charset::kUnknown;
  const char* start = FindStatementBody(text.c_str(), text.nLength, &charset);
  if (!start) {
    text.Clear();
    return;
  }
  const uint64_t bodyLength = text.nLength - static_cast<uint64_t>(start - text.c_str());
  if (charset != Charset::kUTF8) {
    LString converted;
    ConvertSingleByteToUTF8(start, bodyLength, charset == Charset::kLatin1, converted);
    text = std::move(converted);
    return;
  }
  std::memmove(text.pBuffer, start, bodyLength);
  text.nLength = bodyLength;
  text.pBuffer[bodyLength] = '\0';
}

// ---- Values ----

bool ParseOFXAmount(const char* text, int digits, int64_t* out, const char* thousands) {
  *out = 0;
  if (!text || digits < 0 || digits > 9) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The digits and the '.' and ',' among them, up to the first other
  // character; a regional thousands symbol other than those two may stand
  // between digits and is passed over.
  const size_t thousandsLength = thousands ? std::strlen(thousands) : 0;
  const bool otherThousands =
      thousandsLength > 0 && std::strcmp(thousands, ".") != 0 && std::strcmp(thousands, ",") != 0;
  char digitsOnly[kShortTextSize];
  int symbolAt[kShortTextSize];  // for each '.' or ',': the number of digits before it
  char symbols[kShortTextSize];
  int count = 0, symbolCount = 0;
  for (; *p; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      if (count + 1 >= static_cast<int>(sizeof digitsOnly)) return false;
      digitsOnly[count++] = *p;
      continue;
    }
    if (*p == '.' || *p == ',') {
      if (symbolCount + 1 >= static_cast<int>(sizeof symbols)) return false;
      symbols[symbolCount] = *p;
      symbolAt[symbolCount++] = count;
      continue;
    }
    if (otherThousands && count > 0 && std::strncmp(p, thousands, thousandsLength) == 0 &&
        std::isdigit(static_cast<unsigned char>(p[thousandsLength]))) {
      p += thousandsLength - 1;
      continue;
    }
    break;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p || count == 0) return false;
  // Which symbol is the decimal point: with both '.' and ',' the last one,
  // the other grouping thousands; one symbol written several times groups
  // thousands; written once it is the decimal point, unless it is the
  // regional thousands symbol followed by exactly three digits ("1,234").
  int point = -1;  // index into symbols of the decimal point
  if (symbolCount > 0) {
    const char last = symbols[symbolCount - 1];
    bool mixed = false;
    int ofLast = 0;
    for (int i = 0; i < symbolCount; ++i) {
      mixed = mixed || symbols[i] != last;
      ofLast += symbols[i] == last;
    }
    if (mixed) {
      if (ofLast != 1) return false;
      point = symbolCount - 1;
    } else if (symbolCount == 1) {
      const bool grouping =
          thousands && thousands[0] == last && thousands[1] == '\0' && symbolAt[0] > 0 && count - symbolAt[0] == 3;
      if (!grouping) point = 0;
    }
    // Grouping symbols stand between digits, three digits apart.
    const int groupsEnd = point >= 0 ? point : symbolCount;
    for (int i = 0; i < groupsEnd; ++i) {
      const int next = i + 1 < symbolCount ? symbolAt[i + 1] : count;
      if (symbolAt[i] == 0 || next - symbolAt[i] != 3) return false;
    }
  }
  const int wholeDigits = point >= 0 ? symbolAt[point] : count;
  int64_t magnitude = 0;
  int fractionDigits = 0;
  for (int i = 0; i < count; ++i) {
    const int d = digitsOnly[i] - '0';
    if (i >= wholeDigits) {
      if (fractionDigits == digits) {
        if (d != 0) return false;  // more precision than the currency holds
        continue;
      }
      ++fractionDigits;
    }
    if (magnitude >= kMoneyLimit) return false;
    magnitude = magnitude * 10 + d;
  }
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
  if (!ReadDigits(text, 4, &year) || !ReadDigits(text + 4, 2, &month) || !ReadDigits(text + 6, 2, &day)) return 0;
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
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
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

void WalkOFXStatementTree(const LRegionalOptions& options, const LSGMLNode* ofx, LOFXStatement& statement,
                          const char* accountNumber) {
  LKeepLines keep{statement};
  if (!WalkTree(options, ofx, &LSGMLNode::szValue, nullptr, accountNumber, &statement.nLines, keep))
    statement.bCutShort = true;
}

void WalkOFXStatementTree(const LRegionalOptions& options, const LXMLNode* ofx, LOFXStatement& statement,
                          const char* accountNumber) {
  LKeepLines keep{statement};
  if (!WalkTree(options, ofx, &LXMLNode::szText, nullptr, accountNumber, &statement.nLines, keep))
    statement.bCutShort = true;
}

namespace {

// ReadOFXStatementLines, freeing the owned text (when given) once the SGML
// reader has read transactions from it: the XML reader is then not tried,
// and the lines live in the reader's own copies.
int ReadLines(const LRegionalOptions& options, const char* text, LString* owned,
              const std::function<void(LOFXStatementLine&)>& take, char error[kShortTextSize],
              const char* accountNumber, bool* cutShort, const std::function<bool(size_t)>* read = nullptr,
              bool* stopped = nullptr) {
  error[0] = '\0';
  if (cutShort) *cutShort = false;
  if (stopped) *stopped = false;
  if (!text || !*text) return 0;
  int lines = 0;
  bool released = false;
  // The SGML reader gave up at its depth limit.
  bool tooDeep = false;
  {
    LPendingLines pending;
    pending.pOptions = &options;
    LSGMLNode root;
    LSGMLParser parser(text);
    parser.pfnElementRead = &LPendingLines::Take;
    parser.pElementReadContext = &pending;
    pending.pParser = &parser;
    pending.pRead = read;
    if (owned && owned->pBuffer && owned->c_str() == text) pending.pOwnedText = owned->pBuffer;
    root.ParseContent(parser);
    if (pending.bStopped) {
      if (stopped) *stopped = true;
      if (owned) *owned = LString();
      return 0;
    }
    CopyStringBounded(error, parser.szError, kShortTextSize);
    tooDeep = parser.bAborted;
    const bool readLines =
        std::any_of(pending.lists.begin(), pending.lists.end(), [](const auto& list) { return !list.second.empty(); });
    if (owned && readLines) {
      *owned = LString();
      released = true;
    }
    const LSGMLNode* ofx = root.FindChild("OFX");
    if (ofx && !WalkTree(options, ofx, &LSGMLNode::szValue, &pending, accountNumber, &lines, take)) {
      if (cutShort) *cutShort = true;
      CopyStringBounded(error, kOFXCutShortMessage, kShortTextSize);
      return 0;
    }
    if (lines) return lines;
  }
  if (released) return 0;
  error[0] = '\0';
  LXMLNode root;
  ParseXMLString(&root, text, error);
  if (const LXMLNode* ofx = root.FindChild("OFX"))
    WalkTree(options, ofx, &LXMLNode::szText, nullptr, accountNumber, &lines, take);
  // Neither reader could follow the elements down: the file is refused with
  // its cause, not taken for a statement without transactions.
  if (!lines && tooDeep) {
    if (cutShort) *cutShort = true;
    CopyStringBounded(error, kOFXTooDeepMessage, kShortTextSize);
  }
  return lines;
}

}  // namespace

int ReadOFXStatementLines(const LRegionalOptions& options, const char* text,
                          const std::function<void(LOFXStatementLine&)>& take, char error[kShortTextSize],
                          const char* accountNumber, bool* cutShort) {
  return ReadLines(options, text, nullptr, take, error, accountNumber, cutShort);
}

int ReadOFXStatementLines(const LRegionalOptions& options, LString& text,
                          const std::function<void(LOFXStatementLine&)>& take, char error[kShortTextSize],
                          const char* accountNumber, bool* cutShort, const std::function<bool(size_t read)>& read,
                          bool* stopped) {
  return ReadLines(options, text.c_str(), &text, take, error, accountNumber, cutShort, &read, stopped);
}

void ReadOFXStatement(const LRegionalOptions& options, const char* text, LOFXStatement& statement,
                      char error[kShortTextSize], const char* accountNumber) {
  statement.lstLines.RemoveAll();
  statement.nLines = 0;
  statement.nLines =
      ReadOFXStatementLines(options, text, LKeepLines{statement}, error, accountNumber, &statement.bCutShort);
}

// The reader of OFX 1.x SGML statements and server replies (LSGML.h).
#include "foundation/LSGML.h"

#include <climits>
#include <cstdlib>

#include "foundation/LFormat.h"
#include "foundation/LMarkup.h"

namespace {

LSGMLNode* NewValueNode(const LString& text) {
  LSGMLNode* node = new LSGMLNode;
  node->szValue = MarkupDuplicate(text.c_str(), text.nLength);
  return node;
}

// True when the text at the parser's position is "/name>": the end tag of
// the leaf whose text just ended at '<'.
bool IsOwnEndTag(const LSGMLParser& parser, const char* name) {
  const char* p = parser.pText + parser.nPos;
  if (*p != '/') return false;
  const size_t n = std::strlen(name);
  return std::strncmp(p + 1, name, n) == 0 && p[1 + n] == '>';
}

constexpr char kCDATAStart[] = "![CDATA[";
constexpr char kCDATAEnd[] = "]]>";

// True when the text after a '<' opens a CDATA section.
bool AtCDATA(const LSGMLParser& parser) {
  return std::strncmp(parser.pText + parser.nPos, kCDATAStart, sizeof kCDATAStart - 1) == 0;
}

// Reads a CDATA section after its "<![CDATA[" into the text as it stands,
// up to its "]]>" (or the end of the text).
void ReadCDATA(LSGMLParser& parser, LString& text) {
  for (size_t i = 0; i < sizeof kCDATAStart - 1; ++i) parser.NextChar();
  for (;;) {
    if (std::strncmp(parser.pText + parser.nPos, kCDATAEnd, sizeof kCDATAEnd - 1) == 0) {
      for (size_t i = 0; i < sizeof kCDATAEnd - 1; ++i) parser.NextChar();
      return;
    }
    const char c = parser.NextChar();
    if (c == '\0') return;
    text.AppendChar(c);
  }
}

bool IsBlanksOnly(const LString& text) {
  for (uint64_t i = 0; i < text.nLength; ++i)
    if (text.pBuffer[i] != ' ') return false;
  return true;
}

}  // namespace

// ---- Parser ----

char LSGMLParser::NextChar() { return MarkupNextChar(pText, nPos, nLine, nColumn); }

void LSGMLParser::PutBack() {
  if (nPos == 0) return;
  --nPos;
  if (nColumn > 1) --nColumn;
}

void LSGMLParser::SetError(const char* message) { MarkupRecordError(szError, nLine, nColumn, message); }

char LSGMLParser::ReadEntity() {
  // A '&' that starts no known entity is text: what follows it is read
  // again from here.
  const uint64_t pos = nPos;
  const int line = nLine, column = nColumn;
  auto asText = [&](const char* message) {
    SetError(message);
    nPos = pos;
    nLine = line;
    nColumn = column;
    return '&';
  };
  char name[kMaxEntityName + 1];
  if (!MarkupReadEntityName([this] { return NextChar(); }, name)) return asText(kEntitySemicolonMessage);
  // Character references give the code cut to one byte.
  if (name[0] == '#') return static_cast<char>(CharacterReferenceCode(name) & 0xFF);
  const char c = PredefinedEntityChar(name);
  if (c) return c;
  return asText("Invalid escaped ampersand character. Make sure you use &amp; in place of any & characters!");
}

char LSGMLParser::ReadToken(char token[kShortTextSize]) {
  size_t n = 0;
  token[0] = '\0';
  return MarkupReadWord([this] { return NextChar(); },
                        [this, token, &n](char c) {
                          if (c == '&') c = ReadEntity();
                          if (n < kShortTextSize - 1) {
                            token[n++] = c;
                            token[n] = '\0';
                          }
                          return false;
                        });
}

// ---- Nodes ----

LSGMLNode::~LSGMLNode() {
  FreeSGMLNodeList(&pFirstChild);
  delete[] szName;
  delete[] szValue;
}

void FreeSGMLNodeList(LSGMLNode** head) { MarkupFreeList(head); }

void LSGMLNode::ParseTag(const char* name, char c, LSGMLParser& parser) {
  FreeSGMLNodeList(&pFirstChild);
  mapAttributes.Clear();
  delete[] szName;
  delete[] szValue;
  szValue = nullptr;
  szName = MarkupDuplicate(name);

  bool empty = false;
  while (c != '>') {
    if (c == '/') empty = true;
    if (c == '\0') {
      char message[kShortTextSize];
      SNPrintf(message, kShortTextSize, "Tag <%s> does not have a closing '>'", name);
      parser.SetError(message);
      bOpenAtEnd = true;
      return;
    }
    char attribute[kShortTextSize];
    char value[kShortTextSize] = "";
    c = parser.ReadToken(attribute);
    if (c == '=') c = parser.ReadToken(value);
    if (attribute[0] != '\0') mapAttributes.Set(attribute, new LString(value));
  }
  if (empty || name[0] == '!' || name[0] == '?') return;
  ParseContent(parser);
}

void LSGMLNode::ParseContent(LSGMLParser& parser) {
  FreeSGMLNodeList(&pFirstChild);
  bOpenAtEnd = false;
  if (parser.nDepth >= kMaxMarkupDepth) {
    parser.SetError(kMarkupTooDeepMessage);
    parser.bAborted = true;
    return;
  }
  const int depth = parser.nDepth++;
  parser.aOpenNames[depth] = szName;
  MarkupListTail<LSGMLNode> tail(&pFirstChild);
  LString pending;
  pending.Reserve(32);
  // The text ended before anything closed this element.
  bool textEnded = false;
  for (;;) {
    if (parser.bAborted) break;
    char c = parser.NextChar();
    if (c == '\0') {
      textEnded = true;
      break;
    }
    if (c == '\n') {
      // A text never goes on past a line break: skip to the next tag.
      do c = parser.NextChar();
      while (c != '\0' && c != '<');
      if (c == '\0') {
        textEnded = true;
        break;
      }
    }
    if (c == '\t') continue;
    if (c == '&') {
      pending.AppendChar(parser.ReadEntity());
      continue;
    }
    if (c != '<') {
      pending.AppendChar(c);
      continue;
    }
    if (AtCDATA(parser)) {
      ReadCDATA(parser, pending);
      continue;
    }
    // Blanks after a tag are no text.
    if (IsBlanksOnly(pending)) pending.Clear();
    if (pending.nLength) {
      // The next tag closes a leaf. Its own end tag right here is consumed
      // with it, so that "<NAME>x</NAME>" does not close the parent too.
      if (szName && IsOwnEndTag(parser, szName)) {
        while ((c = parser.NextChar()) != '>' && c != '\0') {
        }
      } else {
        parser.PutBack();
      }
      break;
    }
    char token[kShortTextSize];
    const char end = parser.ReadToken(token);
    if (token[0] != '\0') {
      LSGMLNode* child = new LSGMLNode;
      LSGMLNode** link = tail.ppLink;
      tail.Append(child);
      child->ParseTag(token, end, parser);
      // The element is the last child so far: taking it leaves the list
      // as it was before it.
      if (parser.pfnElementRead && parser.pfnElementRead(parser.pElementReadContext, *this, *child)) {
        *link = nullptr;
        tail.ppLink = link;
        delete child;
      }
      // An end tag inside it closed this element or one around it.
      if (parser.nClosingDepth >= 0) {
        if (parser.nClosingDepth == depth) parser.nClosingDepth = -1;
        break;
      }
      continue;
    }
    if (end != '/') {
      // A '<' without a name ends the element; at the very end of the text
      // it is a tag cut short.
      textEnded = end == '\0';
      break;
    }
    // An end tag closes the innermost open element of its name, and with
    // it the leaves still open inside; one that matches none is ignored.
    // One cut short by the end of the text closes nothing.
    c = parser.ReadToken(token);
    while (c != '>' && c != '\0') c = parser.NextChar();
    if (c == '\0') {
      textEnded = true;
      break;
    }
    int match = depth;
    while (match >= 0 && !(parser.aOpenNames[match] && std::strcmp(parser.aOpenNames[match], token) == 0)) --match;
    if (match < 0) continue;
    if (match < depth) parser.nClosingDepth = match;
    break;
  }
  if (pending.nLength && !IsBlanksOnly(pending)) tail.Append(NewValueNode(pending));
  bOpenAtEnd = textEnded && szName != nullptr;
  parser.aOpenNames[depth] = nullptr;
  --parser.nDepth;
}

LSGMLNode* LSGMLNode::FindChild(const char* name) const { return MarkupFindChild(this, name); }

void LSGMLNode::GetChildText(const char* name, const char* def, char out[kShortTextSize]) const {
  MarkupChildText(this, &LSGMLNode::szValue, name, def, out);
}

int LSGMLNode::GetChildInt(const char* name, int def) const {
  if (!FindChild(name)) return def;
  char text[kShortTextSize];
  GetChildText(name, "", text);
  const long value = std::strtol(text, nullptr, 10);
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

double LSGMLNode::GetChildDouble(const char* name, double def) const {
  char text[kShortTextSize];
  GetChildText(name, "", text);
  return MarkupTextToDouble(text, def);
}

// ---- Child iterator ----

bool LSGMLChildIterator::Start(const LSGMLNode* node, const char* name) {
  szName = name;
  pCur = MarkupNextNamed(node->pFirstChild, name);
  return pCur != nullptr;
}

bool LSGMLChildIterator::Next() {
  if (pCur) pCur = MarkupNextNamed(pCur->pNext, szName);
  return pCur != nullptr;
}

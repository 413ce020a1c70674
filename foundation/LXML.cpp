// The forgiving XML reader and the writer (LXML.h).
#include "foundation/LXML.h"

#include <strings.h>
#include <sys/stat.h>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LMarkup.h"
#include "foundation/LSystemUtils.h"
#include "foundation/LTaskContext.h"
#include "foundation/LUnicode.h"

namespace {

// Reading is recursive descent over one shared LXMLParseState: ParseXMLContent collects text and,
// at each tag, creates a child and calls ParseXMLElement, which reads the attributes and calls
// ParseXMLContent again. Characters are taken through XMLNextChar, which is handed the index, line
// and column together, so error positions stay right. The stop and abort flags live in that state
// too, so every open level sees them and unwinds, leaving a partial tree. Writing is the reverse
// walk, WriteXML calling itself for the children. The iterator at the end finds named children,
// and its Before forms allow unlinking during the walk.
const char kEOFMessage[] =
    "(EOF) Element <%s> should be terminated with </%s>. Check you have terminated your element "
    "properly.";

// The stop request is asked once per this many characters.
constexpr uint64_t kStopCheckInterval = 512;

void RecordError(LXMLParseState* state, const char* message) {
  MarkupRecordError(state->szError, state->nLine, state->nColumn, message);
}

void RecordErrorF(LXMLParseState* state, const char* format, const char* a, const char* b = "", const char* c = "") {
  MarkupRecordErrorF(state->szError, state->nLine, state->nColumn, format, a, b, c);
}

// Reads a name or an attribute value; entities are decoded. store(bytes, n)
// keeps the bytes and returns true when the word ends there.
template <class StoreFn>
char ReadMarkupWord(LXMLParseState* state, StoreFn store) {
  return MarkupReadWord([state] { return XMLNextChar(state); },
                        [state, &store](char c) {
                          char bytes[4] = {c};
                          // An entity takes its remaining characters from the same state, so
                          // reading goes on behind it. It may give 0 bytes, and store must cope
                          // with that count.
                          const int n = c == '&' ? XMLParseEntity(state, bytes) : 1;
                          return store(bytes, n);
                        });
}

// The name stays null, and that alone marks the node as text for ParseXMLContent's callers and for
// WriteXML.
LXMLNode* NewTextNode(const char* text, uint64_t length, bool preserveSpace) {
  LXMLNode* node = new LXMLNode;
  node->szText = MarkupDuplicate(text, length);
  node->bPreserveSpace = preserveSpace;
  return node;
}

// The content of a comment, CDATA section or document type declaration up to
// its end, as the node's only child.
void ParseSpecialContent(LXMLNode* node, LXMLParseState* state) {
  const char* name = node->szName;
  const bool comment = std::strcmp(name, "!--") == 0;
  const bool cdata = std::strcmp(name, "![CDATA[") == 0;
  const bool doctype = std::strcmp(name, "!DOCTYPE") == 0;
  // The content is gathered raw: entities are not decoded and nothing is trimmed, so "<!DOCTYPE
  // html>" keeps " html" with its blank and WriteXML can put it straight behind the name.
  LString content;
  content.BoundedBegin();
  bool inBrackets = false;
  for (;;) {
    const char c = XMLNextChar(state);
    if (c == '\0') {
      RecordErrorF(state, kEOFMessage, name, name);
      break;
    }
    if (doctype) {
      // An internal subset in brackets holds declarations with their own '>', so a '>' ends the
      // declaration only outside the brackets.
      if (c == '[') inBrackets = true;
      if (c == ']') inBrackets = false;
      if (c == '>' && !inBrackets) break;
      content.BoundedAppendByte(c);
      continue;
    }
    content.BoundedAppendByte(c);
    const uint64_t n = content.nLength;
    // The end mark is recognised after its last byte was stored, then cut off again. For
    // "<!--a-->" the buffer reaches "a-->" with n = 4, and the length drops to 1, leaving "a". The
    // test for n >= 3 keeps the comparison from starting before the buffer.
    if (c == '>' && n >= 3 &&
        ((comment && std::memcmp(content.pBuffer + n - 3, "-->", 3) == 0) ||
         (cdata && std::memcmp(content.pBuffer + n - 3, "]]>", 3) == 0))) {
      content.nLength -= 3;
      break;
    }
  }
  // The old child pointer is overwritten, so the list must be empty here; ParseXMLElement frees it
  // before calling.
  node->pFirstChild = NewTextNode(content.c_str(), content.nLength, node->bPreserveSpace);
}

// Stores pending text as a text child: trimmed of control characters unless
// the node preserves space; nothing when the result is empty.
void StorePendingText(LXMLNode* node, MarkupListTail<LXMLNode>& tail, LString& pending) {
  const char* p = pending.c_str();
  uint64_t begin = 0, end = pending.nLength;
  if (!node->bPreserveSpace) {
    while (begin < end && IsControlByte(p[begin])) ++begin;
    while (end > begin && IsControlByte(p[end - 1])) --end;
  }
  // With "\n\tabc\n" only "abc" is stored; text of nothing but line breaks and tabs makes no node
  // at all. Control characters between other characters stay.
  if (end > begin) tail.Append(NewTextNode(p + begin, end - begin, node->bPreserveSpace));
  pending.Clear();
}

// Skips to the next '>' unless c already is one (or the text ended).
void SkipToTagEnd(LXMLParseState* state, char c) {
  while (c != '>' && c != '\0') c = XMLNextChar(state);
}

// Attribute values pass lineBreaks as false and keep their CR and LF bytes; element text passes
// true. Then "a\r\nb" becomes "a\nb", while "\n\n" stays two breaks because only the opposite
// character is swallowed.
void AppendEscapedBytes(LString& out, const char* text, uint64_t n, bool lineBreaks) {
  for (uint64_t i = 0; i < n; ++i) {
    const char c = text[i];
    switch (c) {
      case '"':
        out.BoundedAppend("&quot;", 6);
        break;
      case '&':
        out.BoundedAppend("&amp;", 5);
        break;
      case '<':
        out.BoundedAppend("&lt;", 4);
        break;
      case '>':
        out.BoundedAppend("&gt;", 4);
        break;
      case '\r':
      case '\n':
        if (lineBreaks) {
          // CR LF and LF CR are one break, written as LF.
          const char other = c == '\r' ? '\n' : '\r';
          if (i + 1 < n && text[i + 1] == other) ++i;
          out.BoundedAppendByte('\n');
          break;
        }
        [[fallthrough]];
      default:
        out.BoundedAppendByte(c);
        break;
    }
  }
}

void AppendTabs(LString& out, int level) {
  // A negative level runs the loop zero times, which is how the form without indentation writes no
  // tabs.
  for (int i = 0; i < level; ++i) out.BoundedAppendByte('\t');
}

void AppendAttribute(LString& out, const char* name, const LString* value) {
  out.BoundedAppendByte(' ');
  out.BoundedAppend(name, std::strlen(name));
  out.BoundedAppend("=\"", 2);
  if (value) AppendXMLEscaped(out, value->c_str());
  out.BoundedAppendByte('"');
}

// An empty text counts as white space only, so WriteXML treats it as nothing to write.
bool IsWhiteSpaceOnly(const char* text) {
  for (const char* p = text; *p; ++p)
    if (*p != '\t' && *p != '\n' && *p != '\r' && *p != ' ') return false;
  return true;
}

}  // namespace

// ---- Nodes ----

LXMLNode::~LXMLNode() {
  // Siblings are left alone because pNext belongs to the list the node stands in; whoever deletes
  // a single node must unlink it first.
  FreeXMLNodeList(&pFirstChild);
  delete[] szName;
  delete[] szText;
}

LXMLNode* LXMLNode::FindChild(const char* name) const { return MarkupFindChild(this, name); }

const char* LXMLNode::GetText() const { return MarkupNodeText(this, &LXMLNode::szText); }

void LXMLNode::GetChildText(const char* name, const char* def, char out[kShortTextSize]) const {
  MarkupChildText(this, &LXMLNode::szText, name, def, out);
}

double LXMLNode::GetChildDouble(const char* name, double def) const {
  char text[kShortTextSize];
  // The empty default makes a missing child look like an empty text, so both end in def.
  GetChildText(name, "", text);
  return MarkupTextToDouble(text, def);
}

LXMLNode* LXMLNode::AppendElement(const char* name) {
  LXMLNode* child = new LXMLNode;
  child->szName = MarkupDuplicate(name);
  child->bPreserveSpace = bPreserveSpace;
  // Finding the end walks all children on each call, so building a long list this way takes
  // quadratic time. The reader uses MarkupListTail instead.
  LXMLNode** link = &pFirstChild;
  while (*link) link = &(*link)->pNext;
  *link = child;
  return child;
}

LXMLNode* LXMLNode::AppendText(const char* text) {
  LXMLNode* child = NewTextNode(text, std::strlen(text), bPreserveSpace);
  LXMLNode** link = &pFirstChild;
  while (*link) link = &(*link)->pNext;
  *link = child;
  return child;
}

void LXMLNode::SetAttribute(const char* name, const char* value) { mapAttributes.Set(name, new LString(value)); }

void FreeXMLNodeList(LXMLNode** head) { MarkupFreeList(head); }

const char* GetXMLAttributeText(const LStringMap& attributes, const char* name, const char* def) {
  const LStringMap::Node* node = attributes.Find(name);
  if (!node) return def;
  // A present attribute without a value object gives "", so callers can tell it from an absent one
  // by passing a default other than "".
  return node->value ? node->value->c_str() : "";
}

// ---- Reading ----

char XMLNextChar(LXMLParseState* state) {
  return MarkupNextChar(state->pText, state->nIndex, state->nLine, state->nColumn);
}

char XMLParseTagName(LXMLParseState* state, char name[kShortTextSize]) {
  size_t n = 0;
  name[0] = '\0';
  return ReadMarkupWord(state, [&](const char* bytes, int count) {
    // Bytes beyond 259 are dropped but still read, so an overlong name is cut and the position
    // nevertheless ends up behind it. The terminator is renewed after each step because the
    // comparisons below need a finished string.
    for (int i = 0; i < count && n < kShortTextSize - 1; ++i) name[n++] = bytes[i];
    name[n] = '\0';
    // Comments, CDATA sections and the document type declaration are named
    // by their opening characters alone.
    return (n == 3 && std::strcmp(name, "!--") == 0) ||
           (n == 8 && (std::strcmp(name, "!DOCTYPE") == 0 || std::strcmp(name, "![CDATA[") == 0));
  });
}

// Characters are consumed up to the end of the entity even when the result is 0 bytes, so after an
// error the caller simply goes on with the following text.
int XMLParseEntity(LXMLParseState* state, char out[4]) {
  char name[kMaxEntityName + 1];
  if (!MarkupReadEntityName([state] { return XMLNextChar(state); }, name)) {
    RecordError(state, kEntitySemicolonMessage);
    return 0;
  }
  if (name[0] == '#') {
    const uint32_t code = CharacterReferenceCode(name);
    // Code 0 is no character either: it would end the text where it stands.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      RecordError(state, "Invalid XML character reference");
      return 0;
    }
    return EncodeUTF8(code, out);
  }
  const char c = PredefinedEntityChar(name);
  out[0] = c ? c : '&';
  return 1;
}

char XMLParseAttributeValue(LXMLParseState* state, LString& value) {
  // Looks ahead without consuming, so that one blank between '=' and the value does not end the
  // value before it begins.
  if (state->pText[state->nIndex] == ' ') XMLNextChar(state);
  value.BoundedBegin();
  const char c = ReadMarkupWord(state, [&value](const char* bytes, int count) {
    value.BoundedAppend(bytes, static_cast<uint64_t>(count));
    return false;
  });
  value.BoundedEnd();
  return c;
}

// The node may have been used before: its old children, attributes, name and text are released
// first. The name argument must therefore not point at the node's own szName, which is deleted
// before the copy is made.
void ParseXMLElement(LXMLNode* node, const char* name, char c, LXMLParseState* state, bool preserveSpace) {
  FreeXMLNodeList(&node->pFirstChild);
  node->mapAttributes.Clear();
  delete[] node->szName;
  delete[] node->szText;
  node->szText = nullptr;
  node->szName = MarkupDuplicate(name);
  node->bPreserveSpace = preserveSpace;

  if (name[0] == '!') {
    ParseSpecialContent(node, state);
    return;
  }
  const bool instruction = name[0] == '?';
  bool empty = false;
  while (c != '>') {
    if (c == '\0') {
      RecordErrorF(state, "Tag <%s> does not have a closing '>'", name);
      // The attributes read so far stay in the node, but it gets no content.
      return;
    }
    // A '/' may have ended the tag name or an attribute; the loop still runs on to the '>', and
    // the flag then keeps the content from being parsed. In "<a/>" the next name read is empty and
    // is dropped below.
    if (c == '/') empty = true;
    char attribute[kShortTextSize];
    c = XMLParseTagName(state, attribute);
    // Accepts a blank before the equals sign: in "width = 5" the name ends at the blank, the '='
    // is taken here, and the blank after it is skipped by XMLParseAttributeValue.
    if (c == ' ' && state->pText[state->nIndex] == '=') c = XMLNextChar(state);
    LString* value = new LString;
    if (c == '=') {
      c = XMLParseAttributeValue(state, *value);
      // The question mark that closes the XML declaration.
      if (c == '>' && value->nLength && value->pBuffer[value->nLength - 1] == '?')
        value->pBuffer[--value->nLength] = '\0';
    } else if (instruction && c == '>') {
      // "?>" after a blank, or after a value-less attribute, closes the
      // instruction: the '?' is no attribute of its own.
      size_t n = std::strlen(attribute);
      if (n && attribute[n - 1] == '?') attribute[n - 1] = '\0';
    }
    // Set before the content is parsed, since ParseXMLContent hands the node's flag on to text
    // nodes and children.
    if (strcasecmp(attribute, "xml:space") == 0) node->bPreserveSpace = true;
    if (attribute[0] != '\0') {
      // The map keeps the value object from here on; a word without a name, as between two blanks,
      // has no entry, so its value is freed instead.
      node->mapAttributes.Set(attribute, value);
    } else {
      delete value;
    }
  }
  if (empty || instruction) return;
  ParseXMLContent(node, state);
}

void ParseXMLContent(LXMLNode* node, LXMLParseState* state) {
  FreeXMLNodeList(&node->pFirstChild);
  // Each nested element costs stack frames, so the depth is bounded. This return comes before the
  // increment, which keeps nDepth balanced with the decrement at the end.
  if (state->nDepth >= kMaxMarkupDepth) {
    RecordError(state, kMarkupTooDeepMessage);
    state->bAborted = true;
    return;
  }
  ++state->nDepth;
  MarkupListTail<LXMLNode> tail(&node->pFirstChild);
  LString pending;
  pending.Reserve(32);
  for (;;) {
    // A nested call may have set either flag; checking at the top of each turn makes all outer
    // levels leave without reading further.
    if (state->bStopped || state->bAborted) break;
    // The test runs between pieces of content, not inside a tag or comment, so the real distance
    // can exceed 512 characters. A difference is compared because the index may jump past any
    // exact multiple.
    if (state->pContext && state->nIndex - state->nLastStopCheck >= kStopCheckInterval) {
      state->nLastStopCheck = state->nIndex;
      if (state->pContext->IsStopRequested()) {
        state->bStopped = true;
        break;
      }
    }
    const char c = XMLNextChar(state);
    if (c == '\0') {
      // The root has no name, so for it the end of the text is the normal end; for a named element
      // the end tag is missing.
      if (node->szName) RecordErrorF(state, kEOFMessage, node->szName, node->szName);
      break;
    }
    if (c == '&') {
      char bytes[4];
      // The entity call is an argument and so finishes before Append runs; by then the bytes are
      // filled in. A count of 0 adds nothing.
      pending.Append(bytes, static_cast<uint64_t>(XMLParseEntity(state, bytes)));
      continue;
    }
    if (c != '<') {
      pending.AppendChar(c);
      continue;
    }
    char name[kShortTextSize];
    const char end = XMLParseTagName(state, name);
    if (name[0] != '\0') {
      // Text before the tag becomes a child first, so text and elements keep their order: "a<b/>c"
      // gives text, element, text.
      StorePendingText(node, tail, pending);
      LXMLNode* child = new LXMLNode;
      tail.Append(child);
      ParseXMLElement(child, name, end, state, node->bPreserveSpace);
      continue;
    }
    if (end == '/') {
      char closing[kShortTextSize];
      SkipToTagEnd(state, XMLParseTagName(state, closing));
      // Any end tag ends this level, matching or not. In "<a><b>x</a></a>" the first "</a>" closes
      // b with an error and the second closes a. At the root there is nothing to close, and
      // parsing ends there.
      if (!node->szName) {
        RecordErrorF(state, "Misplaced </%s> which does not match a <%s>.", closing, closing);
      } else if (std::strcmp(closing, node->szName) != 0) {
        RecordErrorF(state,
                     "Element <%s> should be terminated with </%s>, was with %s. Check you have "
                     "terminated your element properly.",
                     node->szName, node->szName, closing);
      }
      break;
    }
    RecordError(state, "Misplaced < without name. Use &lt; instead of < if appropriate.");
    break;
  }
  // Every way out of the loop passes here, so text collected before an error or a stop is kept.
  StorePendingText(node, tail, pending);
  --state->nDepth;
}

void ParseXMLString(LXMLNode* root, const char* text, char error[kShortTextSize]) {
  LSimpleTaskContext context;
  LXMLParseState state;
  state.pText = text ? text : "";
  // The caller's message is copied in and later copied back, so a parse without errors leaves the
  // buffer unchanged.
  CopyStringBounded(state.szError, error, kShortTextSize);
  state.pContext = &context;
  ParseXMLContent(root, &state);
  CopyStringBounded(error, state.szError, kShortTextSize);
}

namespace {

// A file whose tree would not fit the memory left is refused (true, with
// the message in the error buffer).
bool RefuseTooLargeFile(uint64_t size, char error[kShortTextSize]) {
  const uint64_t available = GetAvailableMemory();
  // The tree is reckoned at 20 times the file size: 100 MB needs more than 2000 MB available. The
  // division comes first so that the product cannot overflow.
  if (size <= UINT64_MAX / 20 && size * 20 < available) return false;
  SNPrintf(error, kShortTextSize, "%s", "Conversion failed. Low memory. The file is too large to convert.");
  return true;
}

LTaskResult ParseFileText(LXMLNode* root, LTaskContext* context, const LString& text, char error[kShortTextSize]) {
  LXMLParseState state;
  state.pText = text.c_str();
  CopyStringBounded(state.szError, error, kShortTextSize);
  state.pContext = context;
  ParseXMLContent(root, &state);
  CopyStringBounded(error, state.szError, kShortTextSize);
  // A short text may end before the first stop check, so the context is asked once more; the tree
  // can then be complete although the result is kTaskStopped.
  return state.bStopped || (context && context->IsStopRequested()) ? kTaskStopped : kTaskDone;
}

}  // namespace

LTaskResult LoadXMLFile(LXMLNode* root, LTaskContext* context, const char* path, char error[kShortTextSize]) {
  struct stat info;
  if (!FileExists(path) || stat(path, &info) != 0) {
    SNPrintf(error, kShortTextSize, "File does not exist: %s", path);
    return kTaskFailed;
  }
  // Size is checked before the file is read, so a refused file costs no memory.
  if (RefuseTooLargeFile(static_cast<uint64_t>(info.st_size), error)) return kTaskFailed;
  if (context && context->IsStopRequested()) return kTaskStopped;
  LString text;
  if (!ReadTextFile(path, text)) {
    SNPrintf(error, kShortTextSize, "Cannot open xml file: %s", path);
    return kTaskFailed;
  }
  return ParseFileText(root, context, text, error);
}

LTaskResult ParseXMLFileBytes(LXMLNode* root, LTaskContext* context, LString& bytes, char error[kShortTextSize]) {
  if (RefuseTooLargeFile(bytes.nLength, error)) return kTaskFailed;
  if (context && context->IsStopRequested()) return kTaskStopped;
  LString text;
  DecodeFileText(bytes, text);
  return ParseFileText(root, context, text, error);
}

// ---- Writing ----

void AppendXMLEscaped(LString& out, const char* text) {
  AppendEscapedBytes(out, text, std::strlen(text), false);
  out.BoundedEnd();
}

bool WriteXML(const LXMLNode* node, LString& out, int level) {
  // A nameless node is taken as text and its children are not visited. For a tree from
  // ParseXMLString, call this for each child of the root instead.
  if (!node->szName) {
    const char* text = node->szText ? node->szText : "";
    if (IsWhiteSpaceOnly(text)) return false;
    AppendEscapedBytes(out, text, std::strlen(text), true);
    out.BoundedEnd();
    return true;
  }
  const char* name = node->szName;
  const bool lineBreaks = level >= 0;
  AppendTabs(out, level);
  out.BoundedAppendByte('<');
  out.BoundedAppend(name, std::strlen(name));

  if (name[0] == '!') {
    // Written without escaping, because entities are not decoded in these sections and the reader
    // took the bytes raw.
    for (const LXMLNode* c = node->pFirstChild; c; c = c->pNext)
      if (c->szText) out.BoundedAppend(c->szText, std::strlen(c->szText));
    if (strcasecmp(name, "!--") == 0) {
      out.BoundedAppend("-->", 3);
    } else if (strcasecmp(name, "![CDATA[") == 0) {
      out.BoundedAppend("]]>", 3);
    } else {
      out.BoundedAppendByte('>');
    }
    if (lineBreaks) out.BoundedAppendByte('\n');
    out.BoundedEnd();
    return true;
  }

  // XML requires version to come first in the declaration, whatever order the map yields, so it is
  // written ahead and skipped in the loop. An empty version is left out.
  const bool declaration = std::strcmp(name, "?xml") == 0;
  if (declaration) {
    const char* version = GetXMLAttributeText(node->mapAttributes, "version", "");
    if (version[0] != '\0') AppendAttribute(out, "version", node->mapAttributes.Find("version")->value);
  }
  for (LStringMap::Node* a = node->mapAttributes.First(); a; a = LStringMap::Next(a)) {
    if (declaration && std::strcmp(a->key.c_str(), "version") == 0) continue;
    AppendAttribute(out, a->key.c_str(), a->value);
  }

  // Children decide the form before '>' is written: with only blank text the element is closed in
  // the short form. An element child takes precedence over text, and text alone stays on the tag's
  // line so that no indentation enters it.
  bool hasElement = false, hasText = false;
  for (const LXMLNode* c = node->pFirstChild; c; c = c->pNext) {
    if (c->szName)
      hasElement = true;
    else if (c->szText && !IsWhiteSpaceOnly(c->szText))
      hasText = true;
  }
  if (hasElement) {
    out.BoundedAppendByte('>');
    if (lineBreaks) out.BoundedAppendByte('\n');
    // A negative level is passed on unchanged; adding 1 to -1 would give 0 and switch line breaks
    // on for the children.
    for (const LXMLNode* c = node->pFirstChild; c; c = c->pNext) WriteXML(c, out, lineBreaks ? level + 1 : level);
    AppendTabs(out, level);
  } else if (hasText) {
    out.BoundedAppendByte('>');
    for (const LXMLNode* c = node->pFirstChild; c; c = c->pNext) WriteXML(c, out, level);
  } else {
    out.BoundedAppend(name[0] == '?' ? "?>" : "/>", 2);
    if (lineBreaks) out.BoundedAppendByte('\n');
    out.BoundedEnd();
    return true;
  }
  out.BoundedAppend("</", 2);
  out.BoundedAppend(name, std::strlen(name));
  out.BoundedAppend(">\n", 2);
  out.BoundedEnd();
  return true;
}

// ---- Child iterator ----

bool LXMLChildIterator::Start(const LXMLNode* node, const char* name) {
  // Only the pointer is kept, so the name must outlive the walk. Next also reads the current
  // node's pNext, so that node must not be deleted before the call.
  szName = name;
  pPosition = MarkupNextNamed(node->pFirstChild, name);
  return pPosition != nullptr;
}

bool LXMLChildIterator::Next() {
  if (pPosition) pPosition = MarkupNextNamed(pPosition->pNext, szName);
  return pPosition != nullptr;
}

// Meaningful after the Before forms only: there pPosition is the node ahead of the match, or null
// when the match is the first child. After Start it is the match itself.
LXMLNode** LXMLChildIterator::GetLink() const { return pPosition ? &pPosition->pNext : &pParent->pFirstChild; }

bool LXMLChildIterator::SeekBefore(LXMLNode** link) {
  // A text node compares as the empty name. Each node passed becomes the position, so the link
  // always belongs to a node that stays in the list.
  while (*link && std::strcmp((*link)->szName ? (*link)->szName : "", szName) != 0) {
    pPosition = *link;
    link = &pPosition->pNext;
  }
  pMatch = *link;
  return pMatch != nullptr;
}

bool LXMLChildIterator::StartBefore(LXMLNode* node, const char* name) {
  pParent = node;
  szName = name;
  pPosition = nullptr;
  return SeekBefore(&node->pFirstChild);
}

bool LXMLChildIterator::NextBefore() {
  if (!pParent) return false;
  LXMLNode** link = GetLink();
  // For children a1, a2: if a1 was unlinked, the link already points at a2 and the search starts
  // there. If a1 is still in place, the search must start behind it or it would be found again.
  // pMatch is dereferenced only when still linked, so the caller may have deleted it.
  if (pMatch && *link == pMatch) {
    // Still linked: go on after it.
    pPosition = pMatch;
    link = &pMatch->pNext;
  }
  return SeekBefore(link);
}

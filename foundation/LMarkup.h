// What the two markup readers (XML and the OFX SGML reader) have in common:
// reading characters with line and column counting, recording the first
// error, entity names and character references, and the walks over their
// node trees.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

#include "foundation/LString.h"

// Elements nested deeper than this end the parse with an error, so that a
// hostile file cannot exhaust the stack.
constexpr int kMaxMarkupDepth = 256;

// Longest entity name read between '&' and ';'.
constexpr int kMaxEntityName = 23;

extern const char kEntitySemicolonMessage[];
extern const char kMarkupTooDeepMessage[];

// The next character of a NUL-terminated text: CR, LF, CR LF and LF CR each
// give one '\n', which counts a line and sets the column to 1; any other
// character counts a column. At the end of the text 0, without moving.
inline char MarkupNextChar(const char* text, uint64_t& pos, int& line, int& column) {
  char c = text[pos];
  if (c == '\0') return '\0';
  ++pos;
  if (c == '\r' || c == '\n') {
    const char other = c == '\r' ? '\n' : '\r';
    if (text[pos] == other) ++pos;
    if (line < INT_MAX) ++line;
    column = 1;
    return '\n';
  }
  if (column < INT_MAX) ++column;
  return c;
}

// Records "Ln %d, Col %d: %s" in the 260-byte error buffer when it is still
// empty; later errors are dropped.
void MarkupRecordError(char error[kShortTextSize], int line, int column, const char* message);

// The same with a message that names one or two texts ("%s" directives).
void MarkupRecordErrorF(char error[kShortTextSize], int line, int column, const char* format, const char* a,
                        const char* b = "", const char* c = "");

// Reads an entity name after '&' up to its ';' with next() into name (at most
// 23 characters and the NUL). False when a NUL, TAB, line break or blank
// comes before the ';' or the name is longer: the characters read are gone.
template <class NextFn>
bool MarkupReadEntityName(NextFn next, char name[kMaxEntityName + 1]) {
  int n = 0;
  for (;;) {
    const char c = next();
    if (c == ';') break;
    if (c == '\0' || c == '\t' || c == '\n' || c == ' ' || n >= kMaxEntityName) {
      name[n] = '\0';
      return false;
    }
    name[n++] = c;
  }
  name[n] = '\0';
  return true;
}

// Reads a name or value with next(): quotes toggle and are not stored (a
// quote of the other kind inside quotes is stored); outside quotes TAB, line
// break, blank, '/', '=' and '>' end the word and are returned, and so does
// the end of the text (0). Every other character goes to take(c), which
// returns true when the word ends with it.
template <class NextFn, class TakeFn>
char MarkupReadWord(NextFn next, TakeFn take) {
  char quote = '\0';
  for (;;) {
    const char c = next();
    if (c == '\0') return c;
    if (quote) {
      if (c == quote) {
        quote = '\0';
        continue;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      continue;
    } else if (c == '\t' || c == '\n' || c == ' ' || c == '/' || c == '=' || c == '>') {
      return c;
    }
    if (take(c)) return c;
  }
}

// The character of one of the five predefined entities ("amp", "lt", "gt",
// "quot", "apos"), or 0 for any other name.
char PredefinedEntityChar(const char* name);

// The code of a character reference name ("#65", "#x41"): decimal digits
// after '#', hexadecimal after "#x"; other characters are skipped. Values
// beyond 0x10FFFF come back as 0x110000.
uint32_t CharacterReferenceCode(const char* name);

// True for the bytes 1 to 31: the control characters.
inline bool IsControlByte(char c) { return c != '\0' && static_cast<unsigned char>(c) < 32; }
// True for the blank and the control characters.
inline bool IsBlankOrControl(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; }

// A number with '.' as the decimal point: the default for the empty text, 0
// for a text that is not a number.
double MarkupTextToDouble(const char* text, double def);

// A heap copy of the text (new[]), or null for a null text.
char* MarkupDuplicate(const char* text);
char* MarkupDuplicate(const char* text, uint64_t length);

// ---- Walks over node trees ----
// Both node kinds have pNext, pFirstChild and szName; their text field is
// given as a member pointer.

template <class Node>
Node* MarkupFindChild(const Node* node, const char* name) {
  for (Node* c = node->pFirstChild; c; c = c->pNext)
    if (std::strcmp(c->szName ? c->szName : "", name) == 0) return c;
  return nullptr;
}

// The node's own text, else its first child's, else "".
template <class Node>
const char* MarkupNodeText(const Node* node, char* Node::*text) {
  if (node->*text) return node->*text;
  if (node->pFirstChild && node->pFirstChild->*text) return node->pFirstChild->*text;
  return "";
}

// The text of the first child with the name into a 260-byte buffer, or the
// default when there is none; cut at 259 bytes.
template <class Node>
void MarkupChildText(const Node* node, char* Node::*text, const char* name, const char* def, char out[kShortTextSize]) {
  const Node* child = MarkupFindChild(node, name);
  CopyStringBounded(out, child ? MarkupNodeText(child, text) : def, kShortTextSize);
}

// The next sibling from node on (node included) that bears the name.
template <class Node>
Node* MarkupNextNamed(Node* node, const char* name) {
  while (node && std::strcmp(node->szName ? node->szName : "", name) != 0) node = node->pNext;
  return node;
}

// Frees a sibling list; each node frees its own children.
template <class Node>
void MarkupFreeList(Node** head) {
  Node* node = *head;
  *head = nullptr;
  while (node) {
    Node* next = node->pNext;
    delete node;
    node = next;
  }
}

// Builds a sibling list in order.
template <class Node>
struct MarkupListTail {
  Node** ppLink;
  explicit MarkupListTail(Node** head) : ppLink(head) {}
  void Append(Node* node) {
    *ppLink = node;
    ppLink = &node->pNext;
  }
};

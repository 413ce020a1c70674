// The reader of OFX 1.x SGML: statement files and replies of bank servers.
// Leaf elements have no end tag there ("<CODE>0<SEVERITY>INFO"), aggregates
// do. The rules are simple and forgiving, as real bank files need:
//   - a leaf's text ends at the next '<', which closes the leaf (an end tag
//     of the leaf's own name right there is taken as the leaf's own);
//   - an end tag closes the innermost open element of its name, with the
//     unclosed leaves inside it; an end tag that matches no open element is
//     ignored, so leaves closed in any order lose nothing;
//   - a line break ends a text; TABs are skipped; a text of blanks only is
//     no text (it neither ends an element nor becomes a child);
//   - a '&' that does not start a known entity is text; a CDATA section is
//     text, taken as it stands;
//   - errors are only recorded (the first one, "Ln %d, Col %d: %s").
// Callers cut the text at the first "<OFX>" so the header lines are not
// parsed, then walk the tree by element name:
//
//   LSGMLNode root;
//   LSGMLParser parser(text);
//   root.ParseContent(parser);
//   if (LSGMLNode* ofx = root.FindChild("OFX")) ...
#pragma once

#include <cstdint>

#include "foundation/LContainers.h"
#include "foundation/LMarkup.h"
#include "foundation/LString.h"

struct LSGMLParser;

// One node: an element has a name, a text node a value. Deleting a node
// frees its name, value, attributes and children (not its siblings).
struct LSGMLNode {
  LSGMLNode* pNext = nullptr;
  LStringMap mapAttributes;  // OFX tags carry none, but they are read
  LSGMLNode* pFirstChild = nullptr;
  char* szName = nullptr;   // heap; null for a text node
  char* szValue = nullptr;  // heap; null for an element
  // The text ended inside the element, before anything closed it (a leaf
  // at the very end of the text, or an aggregate cut short).
  bool bOpenAtEnd = false;

  LSGMLNode() = default;
  ~LSGMLNode();
  LSGMLNode(const LSGMLNode&) = delete;
  LSGMLNode& operator=(const LSGMLNode&) = delete;

  // Parses the content of this node (for a document: a root without name)
  // into its children; the old children are freed first.
  void ParseContent(LSGMLParser& parser);
  // Parses the attributes and content of an element whose name was read; c
  // is the character that ended the name.
  void ParseTag(const char* name, char c, LSGMLParser& parser);

  // The first child whose name equals the name (a text node counts as the
  // empty name); null when none.
  LSGMLNode* FindChild(const char* name) const;
  // The first child with the name: its value, else its first child's value,
  // else ""; the default when there is no such child; cut at 259 bytes.
  void GetChildText(const char* name, const char* def, char out[kShortTextSize]) const;
  // GetChildText read as a decimal integer ("" gives 0); the default when
  // there is no such child.
  int GetChildInt(const char* name, int def) const;
  // GetChildText read as a number with '.' as the decimal point; the default
  // for an empty text.
  double GetChildDouble(const char* name, double def) const;
};

// The reader's state over a NUL-terminated text.
struct LSGMLParser {
  const char* pText = nullptr;
  uint64_t nPos = 0;
  char szError[kShortTextSize] = {};  // the first error only
  int nLine = 1;
  int nColumn = 1;

  int nDepth = 0;
  bool bAborted = false;  // the elements nested too deeply
  // Names of the open elements by depth (the document's root at 0 has none).
  const char* aOpenNames[kMaxMarkupDepth] = {};
  // Depth of the element an end tag closed while the elements inside it
  // still return; -1 when none.
  int nClosingDepth = -1;

  LSGMLParser() = default;
  explicit LSGMLParser(const char* text) : pText(text ? text : "") {}

  // The next character: CR, LF, CR LF and LF CR each give one '\n'; 0 at the
  // end (the position stays).
  char NextChar();
  // Reads a name or value into a 260-byte buffer (at most 259 characters
  // kept); returns the character that ended it.
  char ReadToken(char token[kShortTextSize]);
  // Decodes an entity after '&' into one character. A '&' that starts no
  // known entity is the character '&' itself: the error is recorded and the
  // characters after it are read again as text.
  char ReadEntity();
  // Records "Ln %d, Col %d: %s" when no error is recorded yet.
  void SetError(const char* message);
  // Moves back over the character just read (not a line break).
  void PutBack();
};

// Frees a sibling list and everything it owns; the head becomes null.
void FreeSGMLNodeList(LSGMLNode** head);

// Walks the children of a node that bear a name:
//
//   for (LSGMLChildIterator it(list, "STMTTRN"); it.pCur; it.Next()) use(it.pCur);
struct LSGMLChildIterator {
  LSGMLNode* pCur = nullptr;
  const char* szName = nullptr;

  LSGMLChildIterator() = default;
  LSGMLChildIterator(const LSGMLNode* node, const char* name) { Start(node, name); }
  // Positions on the first child with the name; false when there is none.
  bool Start(const LSGMLNode* node, const char* name);
  // Moves to the next sibling with the name; false at the end.
  bool Next();
};

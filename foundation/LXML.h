// The XML reader and writer. The reader is small and forgiving: it turns text
// into a tree of LXMLNode records, keeps going after errors, records only the
// first one as "Ln %d, Col %d: %s" and returns the tree as far as it could
// build it. Comments, CDATA sections and the document type declaration become
// nodes of their own (names "!--", "![CDATA[", "!DOCTYPE" with one text
// child); processing instructions are elements whose names begin with '?'.
// Entities are the five predefined ones and character references.
//
//   LXMLNode root;
//   char error[kShortTextSize] = "";
//   ParseXMLString(&root, text, error);
//   if (LXMLNode* list = root.FindChild("institutions")) ...
//
// The writer turns a tree back into text indented with TABs.
#pragma once

#include <cstdint>

#include "foundation/LContainers.h"
#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

// One node of a tree. An element has a name and no text; a text node has a
// text and no name. The tree owns everything: deleting a node frees its
// name, text, attributes and children (not its siblings).
struct LXMLNode {
  LXMLNode* pNext = nullptr;
  // Set for a whole subtree by an xml:space attribute and inherited by new
  // children; when clear, text nodes are trimmed of control characters.
  bool bPreserveSpace = false;
  LStringMap mapAttributes;
  LXMLNode* pFirstChild = nullptr;
  char* szName = nullptr;  // heap; null for a text node
  char* szText = nullptr;  // heap; null for an element

  LXMLNode() = default;
  ~LXMLNode();
  LXMLNode(const LXMLNode&) = delete;
  LXMLNode& operator=(const LXMLNode&) = delete;

  // The first child whose name equals the name (a text node counts as the
  // empty name); null when none.
  LXMLNode* FindChild(const char* name) const;
  // The node's text, else its first child's text, else "".
  const char* GetText() const;
  // The text of the first child with the name (its text, else its first
  // child's), or the default when there is none; cut at 259 bytes.
  void GetChildText(const char* name, const char* def, char out[kShortTextSize]) const;
  // GetChildText read as a number with '.' as the decimal point: the default
  // for an empty text, 0 for one that is not a number.
  double GetChildDouble(const char* name, double def) const;

  // Helpers for building trees in code: a new element or text child appended
  // after the existing children; it takes this node's preserve flag.
  LXMLNode* AppendElement(const char* name);
  LXMLNode* AppendText(const char* text);
  // Sets (or replaces) an attribute.
  void SetAttribute(const char* name, const char* value);
};

// The reader's state.
struct LXMLParseState {
  const char* pText = nullptr;
  char szError[kShortTextSize] = {};  // the first error only
  uint64_t nIndex = 0;                // the next character
  int nLine = 1;
  int nColumn = 1;
  LTaskContext* pContext = nullptr;  // asked whether to stop; may be null

  // Where the stop request was last asked (every 512 characters).
  uint64_t nLastStopCheck = 0;
  bool bStopped = false;  // the task context asked to stop
  bool bAborted = false;  // the elements nested too deeply
  int nDepth = 0;
};

// Reads a file into the root's children. kTaskDone parsed (a parse error is
// in the error buffer), kTaskStopped the task context asked to stop,
// kTaskFailed the file could not be read (the message is in the error
// buffer).
LTaskResult LoadXMLFile(LXMLNode* root, LTaskContext* context, const char* path, char error[kShortTextSize]);
// The same for a file's bytes read elsewhere (for example under a lock);
// the bytes are taken over. kTaskFailed when the tree would not fit the
// memory left.
LTaskResult ParseXMLFileBytes(LXMLNode* root, LTaskContext* context, LString& bytes, char error[kShortTextSize]);
// Parses text from memory into the root's children; the error buffer gets
// the first error or stays as it was (callers empty it first).
void ParseXMLString(LXMLNode* root, const char* text, char error[kShortTextSize]);
// Parses the content of a node up to its end tag; the node's old children
// are freed first.
void ParseXMLContent(LXMLNode* node, LXMLParseState* state);
// Parses an element whose name was read: its attributes and its content. c is
// the character that ended the name.
void ParseXMLElement(LXMLNode* node, const char* name, char c, LXMLParseState* state, bool preserveSpace);

// Steps of the reader.
char XMLNextChar(LXMLParseState* state);
// Reads a tag or attribute name into a 260-byte buffer; returns the character
// that ended it (0 at the end of the text).
char XMLParseTagName(LXMLParseState* state, char name[kShortTextSize]);
// Decodes an entity after '&' into out; returns the number of bytes (0 when
// it gives nothing).
int XMLParseEntity(LXMLParseState* state, char out[4]);
// Reads an attribute value after '='; returns the character that ended it.
char XMLParseAttributeValue(LXMLParseState* state, LString& value);

// Appends the node and its subtree as text. Level is the indentation in TABs;
// a negative level writes no indentation and no line breaks between
// elements. False for a text node that is empty or only white space (nothing
// written).
bool WriteXML(const LXMLNode* node, LString& out, int level);
// Appends the text with '"', '&', '<' and '>' written as entities.
void AppendXMLEscaped(LString& out, const char* text);
// Frees a sibling list and everything it owns; the head becomes null.
void FreeXMLNodeList(LXMLNode** head);
// The attribute's text ("" for a value without text), or the default when
// the attribute is absent.
const char* GetXMLAttributeText(const LStringMap& attributes, const char* name, const char* def);

// Walks the children of a node that bear a name:
//
//   LXMLChildIterator it;
//   for (bool more = it.Start(list, "institution"); more; more = it.Next())
//     use(it.pPosition);
//
// The Before forms stop on the link before each match, so that the caller
// can unlink it: *it.GetLink() is the match.
struct LXMLChildIterator {
  LXMLNode* pPosition = nullptr;
  const char* szName = nullptr;

  // Positions on the first child with the name; false when there is none.
  bool Start(const LXMLNode* node, const char* name);
  // Moves to the next sibling with the name; false at the end.
  bool Next();

  // Positions on the link before the first child with the name; false when
  // there is none (the position is then the last child).
  bool StartBefore(LXMLNode* node, const char* name);
  // Moves to the link before the next child with the name; a match that the
  // caller unlinked is not counted twice. False at the end.
  bool NextBefore();
  // The link that points at the current match: the first-child field of the
  // parent or the next field of the position.
  LXMLNode** GetLink() const;

 private:
  LXMLNode* pParent = nullptr;
  LXMLNode* pMatch = nullptr;
  bool SeekBefore(LXMLNode** link);
};

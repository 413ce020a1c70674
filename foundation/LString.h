// Text containers of the whole program: the growable heap string, the fixed
// 260-byte text, the list of owned C strings, the intrusive singly linked
// list, and a few in-place helpers on C strings. Everything is narrow text
// (UTF-8 or ASCII bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

// Size of the fixed text buffers used for paths, names and short messages.
constexpr size_t kShortTextSize = 260;
// Size of the buffers of paths into the program's data folder: a whole path
// as the system takes one (PATH_MAX), its NUL included. Such a path is never
// cut: what cannot be held whole is refused.
constexpr size_t kPathSize = 4096;

// The hash of texts for maps keyed by std::string that are looked up by a
// view or a C string without making a std::string first:
//   std::unordered_map<std::string, int, LTextHash, std::equal_to<>> map;
//   map.find(std::string_view(name));
struct LTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Heap strings written by the bounded growth rule stop growing once their
// capacity exceeds this many bytes.
constexpr uint64_t kBoundedGrowthLimit = 0x20000000;

template <class T>
class LStringLongTemplate;
template <class T>
class LStringShortTemplate;
template <class T>
class LStringListTemplate;

// Growable heap string. A null buffer is the empty text; when the buffer is
// set, pBuffer[nLength] is NUL and nLength < nCapacity.
template <>
class LStringLongTemplate<char> {
 public:
  char* pBuffer = nullptr;
  uint64_t nLength = 0;
  uint64_t nCapacity = 0;

  LStringLongTemplate() = default;
  LStringLongTemplate(const char* text);  // NOLINT: implicit from C strings
  LStringLongTemplate(const LStringLongTemplate& other) { InitCopy(other); }
  LStringLongTemplate(LStringLongTemplate&& other) noexcept;
  ~LStringLongTemplate() { delete[] pBuffer; }

  LStringLongTemplate& operator=(const LStringLongTemplate& other) {
    AssignString(other);
    return *this;
  }
  LStringLongTemplate& operator=(LStringLongTemplate&& other) noexcept;
  LStringLongTemplate& operator=(const char* text) {
    Assign(text);
    return *this;
  }

  // Copy of another string: the empty state when its buffer is null, else
  // a buffer of exactly length + 1 bytes.
  void InitCopy(const LStringLongTemplate& other);
  // New buffer of exactly strlen + 1 bytes holding the text (a null text
  // counts as empty); assigning the string's own text is safe.
  void Assign(const char* text);
  void Set(const char* text) { Assign(text); }
  // Exact copy; an empty source leaves the empty state {null, 0, 0}.
  void AssignString(const LStringLongTemplate& other);
  // The min(textLength - offset, count) bytes from offset, or the empty state.
  void AssignSubstring(const char* text, uint64_t textLength, uint64_t offset, uint64_t count);
  // Grows the buffer to exactly n bytes when the capacity is below n; never
  // shrinks. False only when memory could not be had.
  bool Reserve(uint64_t n);
  // Appends with the class's growth rule; returns the new length.
  uint64_t Append(const char* text);
  uint64_t Append(const char* text, uint64_t count);
  uint64_t AppendString(const LStringLongTemplate& other);
  // Appends one character; returns the buffer.
  char* AppendChar(char c);
  // Replaces the string by text followed by its old contents.
  void Prepend(const char* text);
  // Replaces every occurrence of pattern, left to right; a replacement that
  // contains the pattern is not replaced again.
  void ReplaceAll(const char* pattern, const char* replacement);
  // Drops the text but keeps the buffer.
  void Clear() {
    nLength = 0;
    if (pBuffer) pBuffer[0] = '\0';
  }

  // The bounded growth rule of writers that append into a heap string they
  // were handed: BoundedBegin reserves 260 bytes; the appends then grow to four
  // times the capacity and then by doubling, and add nothing once the
  // capacity exceeds kBoundedGrowthLimit. Returns false when the data was
  // dropped. BoundedEnd writes the NUL.
  void BoundedBegin() { Reserve(kShortTextSize); }
  bool BoundedAppendByte(char c);
  bool BoundedAppend(const char* data, uint64_t count);
  void BoundedEnd() {
    if (pBuffer) pBuffer[nLength] = '\0';
  }

  const char* c_str() const { return pBuffer ? pBuffer : ""; }
  uint64_t Length() const { return nLength; }
  bool IsEmpty() const { return nLength == 0; }
};

// Fixed text of 260 bytes. Every copy into it is bounded: a longer text is
// cut to its first 259 bytes.
template <>
class LStringShortTemplate<char> {
 public:
  char szBuffer[kShortTextSize];

  LStringShortTemplate() { szBuffer[0] = '\0'; }
  LStringShortTemplate(const char* text) { Set(text); }  // NOLINT
  LStringShortTemplate& operator=(const char* text) {
    Set(text);
    return *this;
  }
  void Set(const char* text);
  const char* c_str() const { return szBuffer; }
  operator const char*() const { return szBuffer; }  // NOLINT
  operator char*() { return szBuffer; }              // NOLINT
  size_t Length() const { return std::strlen(szBuffer); }
  bool IsEmpty() const { return szBuffer[0] == '\0'; }
};

// List of owned C strings, always null-terminated so it can be walked
// without the count. The array has one slot more than the capacity.
template <>
class LStringListTemplate<char> {
 public:
  char** ppItems = nullptr;
  uint64_t nCount = 0;
  uint64_t nCapacity = 0;

  LStringListTemplate();
  ~LStringListTemplate();
  LStringListTemplate(const LStringListTemplate&) = delete;
  LStringListTemplate& operator=(const LStringListTemplate&) = delete;

  // Appends a buffer of n bytes whose first byte is NUL, for the caller to
  // fill.
  char* AddBuffer(uint64_t n);
  // Appends a copy of the text.
  char* Add(const char* text);
  // Frees every string; the count becomes 0 and the pointer array is kept.
  void RemoveAll();

  uint64_t Count() const { return nCount; }
  const char* operator[](uint64_t i) const { return ppItems[i]; }
};

using LString = LStringLongTemplate<char>;
using LShortString = LStringShortTemplate<char>;
using LStringList = LStringListTemplate<char>;

// Name of a list node, for sorting by name: nodes supply a GetListName()
// member; a null name counts as the empty text.
template <class T>
inline const char* ListNodeName(const T* node) {
  const char* name = node->GetListName();
  return name ? name : "";
}

// Intrusive singly linked list. A node's pNext field links it; the list owns
// its nodes and deletes them (through their virtual destructor for
// polymorphic nodes) when emptied.
template <class T>
class LList {
 public:
  T* pHead = nullptr;

  LList() = default;
  ~LList() { RemoveAll(); }
  LList(const LList&) = delete;
  LList& operator=(const LList&) = delete;

  void RemoveAll() {
    while (pHead) {
      T* node = pHead;
      pHead = static_cast<T*>(node->pNext);
      delete node;
    }
  }

  void AddHead(T* node) {
    node->pNext = pHead;
    pHead = node;
  }

  void AddTail(T* node) {
    node->pNext = nullptr;
    if (!pHead) {
      pHead = node;
      return;
    }
    T* last = pHead;
    while (last->pNext) last = static_cast<T*>(last->pNext);
    last->pNext = node;
  }

  uint64_t Count() const {
    uint64_t n = 0;
    for (const T* p = pHead; p; p = static_cast<const T*>(p->pNext)) ++n;
    return n;
  }

  // Sorts by name, ascending and without regard to case. False when the list
  // has fewer than two nodes (it is left as it is).
  bool SortByName() {
    std::vector<T*> nodes;
    for (T* p = pHead; p; p = static_cast<T*>(p->pNext)) nodes.push_back(p);
    if (nodes.size() < 2) return false;
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const T* a, const T* b) { return strcasecmp(ListNodeName(a), ListNodeName(b)) < 0; });
    for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->pNext = nodes[i + 1];
    nodes.back()->pNext = nullptr;
    pHead = nodes.front();
    return true;
  }

  // Inserts a node into a list kept in name order: before the first node
  // whose name sorts strictly after the new one. A null node is ignored.
  void InsertSortedByName(T* node) {
    if (!node) return;
    const char* name = ListNodeName(node);
    if (!pHead || strcasecmp(name, ListNodeName(pHead)) < 0) {
      node->pNext = pHead;
      pHead = node;
      return;
    }
    T* prev = pHead;
    while (prev->pNext && strcasecmp(ListNodeName(static_cast<T*>(prev->pNext)), name) <= 0)
      prev = static_cast<T*>(prev->pNext);
    node->pNext = prev->pNext;
    prev->pNext = node;
  }
};

// A list node that carries nothing but a 260-byte name.
struct LNamedItem {
  LNamedItem* pNext = nullptr;
  char szName[kShortTextSize] = {};
  virtual ~LNamedItem() = default;
  const char* GetListName() const { return szName; }
};

template <class T>
inline bool SortNamedItemList(LList<T>& list) {
  return list.SortByName();
}

// Helpers on C strings.
inline size_t StringLength(const char* text) { return text ? std::strlen(text) : 0; }
// strlcpy: copies at most size - 1 bytes and always writes the NUL (size > 0);
// returns the length of the source.
size_t CopyStringBounded(char* dest, const char* source, size_t size);
char* MakeLowerInPlace(char* text);
// Removes trailing and then leading blanks (the space character only).
char* TrimBlanks(char* text);
// Natural order, as a person reads a list of names: letter case ignored,
// digit runs compared by value (of any length), so that "Account 2" comes
// before "Account 19". Negative, 0 or positive.
int CompareNatural(const char* a, const char* b);
char* RemoveChar(char* text, char c);
char* ReplaceChar(char* text, char c, char d);
// Copies the text before the pattern into out (cut to 259 bytes) and moves
// the cursor past the pattern; without the pattern takes the rest.
void TakeUntilPattern(const char** cursor, const char* pattern, char out[kShortTextSize]);
// Copies the characters before the first delimiter (at most 259 kept);
// returns the index of the delimiter, or the text length.
size_t CopyUntilDelimiter(const char* text, const char* delimiters, char out[kShortTextSize]);
// Copies the leading run of characters above the space character; returns
// the index of the next character above the space after that run.
size_t CopyWord(const char* text, char out[kShortTextSize]);
// Value of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);
// Hexadecimal digits from the start of the text (overflow wraps).
uint32_t ParseHex(const char* text);
// Copies up to the delimiter into a heap string; returns the number of
// characters taken.
size_t CopyUntilCharToString(const char* text, char delimiter, LString& out);

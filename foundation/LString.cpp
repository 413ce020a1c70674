// The text containers and the helpers on C strings, among them natural
// order (LString.h).
#include "foundation/LString.h"

#include <cctype>
#include <new>

namespace {

// A new buffer holding count bytes of text and a NUL.
char* NewCopy(const char* text, uint64_t count) {
  // A null text is accepted when count is 0; the check below keeps memcpy from being given a null
  // pointer.
  char* buf = new char[count + 1];
  if (count) std::memcpy(buf, text, count);
  buf[count] = '\0';
  return buf;
}

}  // namespace

// ---- LStringLongTemplate<char> ----

LStringLongTemplate<char>::LStringLongTemplate(const char* text) {
  // A null text leaves the empty state with no buffer, whereas "" gets a buffer of one byte
  // holding the NUL.
  if (!text) return;
  nLength = std::strlen(text);
  nCapacity = nLength + 1;
  pBuffer = NewCopy(text, nLength);
}

LStringLongTemplate<char>::LStringLongTemplate(LStringLongTemplate&& other) noexcept
    : pBuffer(other.pBuffer), nLength(other.nLength), nCapacity(other.nCapacity) {
  // The buffer now has one owner; the source falls back to the empty state, so its destructor
  // frees nothing and it can be used again.
  other.pBuffer = nullptr;
  other.nLength = other.nCapacity = 0;
}

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(LStringLongTemplate&& other) noexcept {
  // Moving a string onto itself would otherwise free the very buffer it is about to take.
  if (this != &other) {
    delete[] pBuffer;
    pBuffer = other.pBuffer;
    nLength = other.nLength;
    nCapacity = other.nCapacity;
    other.pBuffer = nullptr;
    other.nLength = other.nCapacity = 0;
  }
  return *this;
}

// Overwrites the fields without freeing the old buffer, so it is meant for an object that owns
// none yet, as in the copy constructor; AssignString is the one for a string already in use.
void LStringLongTemplate<char>::InitCopy(const LStringLongTemplate& other) {
  if (!other.pBuffer) {
    pBuffer = nullptr;
    nLength = nCapacity = 0;
    return;
  }
  pBuffer = NewCopy(other.pBuffer, other.nLength);
  nLength = other.nLength;
  nCapacity = other.nLength + 1;
}

void LStringLongTemplate<char>::Assign(const char* text) {
  if (!text) text = "";
  uint64_t len = std::strlen(text);
  // The copy is made before the old buffer is freed, since text may point into that buffer.
  char* buf = NewCopy(text, len);
  delete[] pBuffer;
  pBuffer = buf;
  nLength = len;
  nCapacity = len + 1;
}

void LStringLongTemplate<char>::AssignString(const LStringLongTemplate& other) {
  if (&other == this) return;
  if (!other.pBuffer || other.nLength == 0) {
    delete[] pBuffer;
    pBuffer = nullptr;
    nLength = nCapacity = 0;
    return;
  }
  char* buf = NewCopy(other.pBuffer, other.nLength);
  delete[] pBuffer;
  pBuffer = buf;
  nLength = other.nLength;
  nCapacity = nLength + 1;
}

void LStringLongTemplate<char>::AssignSubstring(const char* text, uint64_t textLength, uint64_t offset,
                                                uint64_t count) {
  char* buf = nullptr;
  uint64_t len = 0;
  // An offset at or past the end gives the empty state, and the test also keeps the subtraction
  // below from wrapping. With textLength 10, offset 7 and count 5, the result is the last 3 bytes.
  if (text && offset < textLength && count > 0) {
    len = std::min(textLength - offset, count);
    buf = NewCopy(text + offset, len);
  }
  delete[] pBuffer;
  pBuffer = buf;
  nLength = len;
  nCapacity = buf ? len + 1 : 0;
}

// The size n counts the NUL too, so room for a text of k bytes takes k + 1. Memory failure is
// reported by the result, and the string is then unchanged.
bool LStringLongTemplate<char>::Reserve(uint64_t n) {
  if (nCapacity >= n) return true;
  char* buf = new (std::nothrow) char[n];
  if (!buf) return false;
  if (pBuffer) {
    // The bounded writers may have filled the old buffer up to its end, so
    // the NUL is written rather than copied.
    std::memcpy(buf, pBuffer, nLength);
  } else {
    nLength = 0;
  }
  buf[nLength] = '\0';
  delete[] pBuffer;
  pBuffer = buf;
  nCapacity = n;
  return true;
}

uint64_t LStringLongTemplate<char>::Append(const char* text) { return Append(text, text ? std::strlen(text) : 0); }

uint64_t LStringLongTemplate<char>::Append(const char* text, uint64_t count) {
  // The new size adds the old capacity to what is needed, so repeated appends do not reallocate
  // each time. With capacity 260, length 250 and 20 more bytes, 271 are needed and 260 + 250 + 20
  // + 1 = 531 are allocated.
  if (nCapacity < nLength + count + 1) {
    // The text may point into our own buffer: keep the old one until copied.
    uint64_t want = std::max<uint64_t>(nCapacity + nLength + count + 1, kShortTextSize);
    char* buf = new char[want];
    if (pBuffer) std::memcpy(buf, pBuffer, nLength);
    if (count) std::memcpy(buf + nLength, text, count);
    delete[] pBuffer;
    pBuffer = buf;
    nCapacity = want;
  } else if (count) {
    // No new buffer was needed, so a text from this same string may overlap the target; memmove
    // allows that.
    std::memmove(pBuffer + nLength, text, count);
  }
  nLength += count;
  // The buffer is set even after appending nothing: an empty string has capacity 0, which is below
  // the 1 byte needed, so it went through the allocation above.
  pBuffer[nLength] = '\0';
  return nLength;
}

uint64_t LStringLongTemplate<char>::AppendString(const LStringLongTemplate& other) {
  if (other.nLength == 0) return nLength;
  return Append(other.pBuffer, other.nLength);
}

char* LStringLongTemplate<char>::AppendChar(char c) {
  if (nCapacity < nLength + 2) Reserve(std::max<uint64_t>(nCapacity + nLength + 2, kShortTextSize));
  pBuffer[nLength++] = c;
  pBuffer[nLength] = '\0';
  return pBuffer;
}

void LStringLongTemplate<char>::Prepend(const char* text) {
  uint64_t add = text ? std::strlen(text) : 0;
  uint64_t len = add + nLength;
  // Building the result in a separate buffer lets text be part of this string's own contents.
  char* buf = new char[len + 1];
  if (add) std::memcpy(buf, text, add);
  if (nLength) std::memcpy(buf + add, pBuffer, nLength);
  buf[len] = '\0';
  delete[] pBuffer;
  pBuffer = buf;
  nLength = len;
  nCapacity = len + 1;
}

void LStringLongTemplate<char>::ReplaceAll(const char* pattern, const char* replacement) {
  if (!pBuffer || nLength == 0 || !pattern || !*pattern) return;
  if (!replacement) replacement = "";
  const uint64_t patLen = std::strlen(pattern);
  const uint64_t repLen = std::strlen(replacement);
  uint64_t from = 0;
  for (;;) {
    const char* hit = std::strstr(pBuffer + from, pattern);
    if (!hit) break;
    uint64_t at = static_cast<uint64_t>(hit - pBuffer);
    // Every hit rebuilds the whole string in a buffer of the exact new size, so the cost grows
    // with hits times length.
    uint64_t len = nLength - patLen + repLen;
    char* buf = new char[len + 1];
    std::memcpy(buf, pBuffer, at);
    std::memcpy(buf + at, replacement, repLen);
    // The + 1 carries the old NUL along, which the next strstr relies on.
    std::memcpy(buf + at + repLen, pBuffer + at + patLen, nLength - at - patLen + 1);
    delete[] pBuffer;
    pBuffer = buf;
    nLength = len;
    nCapacity = len + 1;
    // The search goes on after the inserted text. Replacing "a" by "aa" in "ab" gives "aab" and
    // resumes at "b"; resuming at the hit itself would never end.
    from = at + repLen;
  }
}

// Leaves no NUL behind unless the buffer had to grow; call BoundedEnd before reading the text as a
// C string.
bool LStringLongTemplate<char>::BoundedAppendByte(char c) {
  if (!pBuffer && !Reserve(kShortTextSize)) return false;
  pBuffer[nLength++] = c;
  // Growing as soon as the buffer is full keeps one byte free for the NUL. At capacity 260 the
  // 260th byte triggers growth to 1040; if that is refused, the byte is taken back and its place
  // serves the NUL.
  if (nLength >= nCapacity) {
    if (nCapacity > kBoundedGrowthLimit || !Reserve(nCapacity * 4)) {
      --nLength;
      return false;
    }
  }
  return true;
}

// Takes the data whole or not at all. The data must not lie in this string's own buffer, because
// Reserve frees that buffer before the copy. The NUL is left to BoundedEnd.
bool LStringLongTemplate<char>::BoundedAppend(const char* data, uint64_t count) {
  if (count == 0) return true;
  if (!pBuffer && !Reserve(kShortTextSize)) return false;
  if (nLength + count + 1 >= nCapacity) {
    if (nCapacity > kBoundedGrowthLimit) return false;
    // With capacity 260, length 100 and 3000 bytes to add, 3101 are needed: 1040 is doubled to
    // 2080 and then to 4160.
    uint64_t want = nCapacity * 4;
    while (want < nLength + count + 1) want *= 2;
    if (!Reserve(want)) return false;
  }
  std::memcpy(pBuffer + nLength, data, count);
  nLength += count;
  return true;
}

// ---- LStringShortTemplate<char> ----

void LStringShortTemplate<char>::Set(const char* text) {
  CopyStringBounded(szBuffer, text ? text : "", kShortTextSize);
}

// ---- LStringListTemplate<char> ----

LStringListTemplate<char>::LStringListTemplate() : ppItems(new char*[256]), nCount(0), nCapacity(255) {
  ppItems[0] = nullptr;
}

LStringListTemplate<char>::~LStringListTemplate() {
  for (uint64_t i = 0; i < nCount; ++i) delete[] ppItems[i];
  delete[] ppItems;
}

char* LStringListTemplate<char>::AddBuffer(uint64_t n) {
  if (nCount == nCapacity) {
    // A full list of 255 gets 8 * 255 + 8 = 2048 slots, hence capacity 2047. Only the array moves;
    // the strings stay where they are, so pointers returned earlier stay valid.
    uint64_t slots = 8 * nCount + 8;
    char** items = new char*[slots];
    std::memcpy(items, ppItems, nCount * sizeof(char*));
    delete[] ppItems;
    ppItems = items;
    nCapacity = slots - 1;
  }
  // A request for 0 bytes still gets one, as the NUL written next needs room.
  char* buf = new char[n ? n : 1];
  buf[0] = '\0';
  ppItems[nCount++] = buf;
  ppItems[nCount] = nullptr;
  return buf;
}

char* LStringListTemplate<char>::Add(const char* text) {
  if (!text) text = "";
  size_t len = std::strlen(text);
  char* buf = AddBuffer(len + 1);
  std::memcpy(buf, text, len + 1);
  return buf;
}

void LStringListTemplate<char>::RemoveAll() {
  for (uint64_t i = 0; i < nCount; ++i) delete[] ppItems[i];
  nCount = 0;
  ppItems[0] = nullptr;
}

// ---- C-string helpers ----

size_t CopyStringBounded(char* dest, const char* source, size_t size) {
  if (!source) source = "";
  size_t len = std::strlen(source);
  if (size > 0) {
    size_t n = std::min(len, size - 1);
    // The source may overlap the destination, for instance when a text is shortened from the front
    // within its own buffer.
    std::memmove(dest, source, n);
    dest[n] = '\0';
  }
  // A result of size or more tells the caller that the text was cut: "hello" into 4 bytes stores
  // "hel" and returns 5.
  return len;
}

char* MakeLowerInPlace(char* text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which bytes from 0x80 up can be as plain char.
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return text;
}

char* TrimBlanks(char* text) {
  size_t len = std::strlen(text);
  while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
  size_t lead = 0;
  while (text[lead] == ' ') ++lead;
  // The length moved includes the NUL. A text of blanks only was already emptied by the trailing
  // pass, so lead is 0 then.
  if (lead) std::memmove(text, text + lead, len - lead + 1);
  return text;
}

namespace {

// Whether the byte is a decimal digit (the same in every locale).
bool IsDigitByte(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Length of the digit run at p.
size_t DigitRun(const char* p) {
  size_t n = 0;
  while (IsDigitByte(p[n])) ++n;
  return n;
}

}  // namespace

// Walks both texts in step, one byte at a time outside digits and one whole run at a time where
// both have digits. A text that ends first sorts first.
int CompareNatural(const char* a, const char* b) {
  for (;;) {
    if (!*a) return *b ? -1 : 0;
    if (!*b) return 1;
    // Equal bytes other than digits have equal upper cases: a sort over
    // names that share their beginnings spends most of its time here.
    if (*a == *b && !IsDigitByte(*a)) {
      ++a;
      ++b;
      continue;
    }
    size_t runA = DigitRun(a), runB = DigitRun(b);
    if (runA == 0 || runB == 0) {
      // Compared as signed bytes after toupper, as the list always sorted.
      signed char ca = static_cast<signed char>(std::toupper(static_cast<unsigned char>(*a)));
      signed char cb = static_cast<signed char>(std::toupper(static_cast<unsigned char>(*b)));
      // Only two bytes that are both no digits can get past this test, since toupper leaves digits
      // alone; stepping one byte therefore never splits a digit run. As signed values, bytes from
      // 0x80 up sort before ASCII.
      if (ca != cb) return ca > cb ? 1 : -1;
      ++a;
      ++b;
      continue;
    }
    // Digit runs compare by value however long they are: leading zeros
    // skipped, then the longer run is the greater, then digit by digit.
    size_t zerosA = 0, zerosB = 0;
    while (zerosA + 1 < runA && a[zerosA] == '0') ++zerosA;
    while (zerosB + 1 < runB && b[zerosB] == '0') ++zerosB;
    // The last digit is never skipped, so "000" still has length 1. For "007" against "12" the
    // lengths are 1 and 2, and "007" sorts first; "007" against "7" ties here and is settled by
    // the run lengths when both texts end.
    size_t lenA = runA - zerosA, lenB = runB - zerosB;
    if (lenA != lenB) return lenA > lenB ? 1 : -1;
    int c = std::memcmp(a + zerosA, b + zerosB, lenA);
    if (c != 0) return c > 0 ? 1 : -1;
    // Equal values: at the end of both texts more leading zeros are greater.
    if (!a[runA] && !b[runB]) return runA == runB ? 0 : (runA > runB ? 1 : -1);
    a += runA;
    b += runB;
  }
}

char* RemoveChar(char* text, char c) {
  // The write position never passes the read position, so the text can be compacted in place.
  char* out = text;
  for (const char* p = text; *p; ++p)
    if (*p != c) *out++ = *p;
  *out = '\0';
  return text;
}

char* ReplaceChar(char* text, char c, char d) {
  for (char* p = text; *p; ++p)
    if (*p == c) *p = d;
  return text;
}

void TakeUntilPattern(const char** cursor, const char* pattern, char out[kShortTextSize]) {
  const char* text = *cursor;
  const char* hit = (pattern && *pattern) ? std::strstr(text, pattern) : nullptr;
  size_t len = hit ? static_cast<size_t>(hit - text) : std::strlen(text);
  // Only the copy is cut; the cursor moves by the full length, so the next call starts after the
  // pattern however long this piece was.
  size_t keep = std::min(len, kShortTextSize - 1);
  std::memcpy(out, text, keep);
  out[keep] = '\0';
  *cursor = hit ? hit + std::strlen(pattern) : text + len;
}

size_t CopyUntilDelimiter(const char* text, const char* delimiters, char out[kShortTextSize]) {
  size_t i = 0;
  while (text[i] && !std::strchr(delimiters, text[i])) ++i;
  // The index returned counts the characters dropped from the copy too, so the caller can go on
  // from the delimiter.
  size_t keep = std::min(i, kShortTextSize - 1);
  std::memcpy(out, text, keep);
  out[keep] = '\0';
  return i;
}

size_t CopyWord(const char* text, char out[kShortTextSize]) {
  // Compared unsigned, so UTF-8 bytes belong to words, while tabs and line breaks separate them as
  // spaces do. "ab  cd" gives "ab" and returns 4; a text starting with a blank gives an empty
  // word.
  auto above = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  size_t i = 0;
  while (above(text[i])) ++i;
  size_t keep = std::min(i, kShortTextSize - 1);
  std::memcpy(out, text, keep);
  out[keep] = '\0';
  while (text[i] && !above(text[i])) ++i;
  return i;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint32_t ParseHex(const char* text) {
  uint32_t v = 0;
  for (const char* p = text; *p; ++p) {
    int d = HexDigitValue(*p);
    // The first other character ends the number: "1Fg" gives 31, and "0x10" gives 0 because of the
    // x. A text without digits also gives 0.
    if (d < 0) break;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

size_t CopyUntilCharToString(const char* text, char delimiter, LString& out) {
  // The text must not lie in out's own buffer, which is reallocated or cleared before the copy.
  out.Reserve(kShortTextSize);
  out.Clear();
  size_t i = 0;
  while (text[i] && text[i] != delimiter) ++i;
  out.BoundedAppend(text, i);
  // BoundedAppend writes no NUL of its own, so the text is closed here.
  out.BoundedEnd();
  return i;
}

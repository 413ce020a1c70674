// Reference-counted values of the kinds a property list holds (texts,
// numbers, booleans, bytes, dates, arrays and dictionaries) plus URLs: the
// stand-in for the desktop system's own value objects. Texts are kept as
// UTF-16, as the system keeps them; a value is created with one reference
// and deleted when the last one is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PlatformValue {
 public:
  enum Kind { kString, kURL, kInteger, kReal, kBoolean, kData, kDate, kArray, kDictionary };

  explicit PlatformValue(Kind kind) : nKind(kind) {}
  PlatformValue(const PlatformValue&) = delete;
  PlatformValue& operator=(const PlatformValue&) = delete;

  // A new text or URL value holding the UTF-16 units.
  static PlatformValue* NewText(Kind kind, std::u16string text);

  // Drops one reference; the value is deleted with the last one.
  void Release();
  // A new, independent copy of the whole tree (one reference).
  PlatformValue* DeepCopy() const;
  // The value of a dictionary's key, or null (also for other kinds).
  PlatformValue* Find(const std::u16string& key) const;

  Kind nKind;
  std::u16string text;                // string, URL, date (ISO 8601 as written in the file)
  int64_t nInteger = 0;               // integer
  double dReal = 0;                   // real
  bool bValue = false;                // boolean
  std::vector<uint8_t> data;          // data
  std::vector<PlatformValue*> items;  // array: one reference each
  std::vector<std::pair<std::u16string, PlatformValue*>> entries;  // dictionary, in file order

 private:
  ~PlatformValue();
  int nReferences = 1;
};

// Parses the bytes of an XML property list. True and the root value (one
// reference, for the caller to release) when the text is well-formed and
// holds one value inside a "plist" element.
bool PlatformParsePropertyList(const char* data, size_t size, PlatformValue** out);

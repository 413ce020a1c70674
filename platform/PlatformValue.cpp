// Reference-counted property-list values (PlatformValue.h).
#include "platform/PlatformValue.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

// Builds, copies, searches and frees trees of property-list values, and parses them from XML. Each
// container owns one reference to each child, so releasing the root frees the whole tree unless a
// child has other references. The parser descends recursively with a single stream reader, and
// each call must leave the reader at the end of its element for the enclosing loop to find the
// next sibling. A failure at any depth releases the partly built containers on the way out.
PlatformValue* PlatformValue::NewText(Kind kind, std::u16string text) {
  auto* v = new PlatformValue(kind);
  v->text = std::move(text);
  return v;
}

PlatformValue::~PlatformValue() {
  // Runs only through Release, as the destructor is private. It recurses as deep as the tree is
  // nested.
  for (PlatformValue* item : items) item->Release();
  for (auto& entry : entries) entry.second->Release();
}

void PlatformValue::Release() {
  if (--nReferences == 0) delete this;
}

PlatformValue* PlatformValue::DeepCopy() const {
  auto* copy = new PlatformValue(nKind);
  copy->text = text;
  copy->nInteger = nInteger;
  copy->dReal = dReal;
  copy->bValue = bValue;
  copy->data = data;
  // Children are copied rather than shared, and each copy's single reference passes to the new
  // container.
  for (const PlatformValue* item : items) copy->items.push_back(item->DeepCopy());
  for (const auto& entry : entries) copy->entries.emplace_back(entry.first, entry.second->DeepCopy());
  return copy;
}

PlatformValue* PlatformValue::Find(const std::u16string& key) const {
  if (nKind != kDictionary) return nullptr;
  // Keys are not checked for duplicates when parsing, so the first entry in file order wins. The
  // result is still owned by the dictionary; the caller must not release it on its own account.
  for (const auto& entry : entries)
    if (entry.first == key) return entry.second;
  return nullptr;
}

namespace {

// Nesting deeper than this is refused, so a hostile file cannot exhaust the
// stack.
constexpr int kMaxDepth = 256;

std::u16string ToU16(const QString& s) { return s.toStdU16String(); }

// Reads the element the reader stands on (its start tag just read) as one
// value; null when it is not a value of a property list or is malformed.
PlatformValue* ReadValue(QXmlStreamReader& r, int depth) {
  // The root is at depth 0, so 257 nested levels are accepted and the next is refused.
  if (depth > kMaxDepth) return nullptr;
  // Copied, because the reader's own view of the name does not outlast its next move, and the
  // boolean branch compares the name after moving on.
  const QString name = r.name().toString();
  PlatformValue* v = nullptr;
  if (name == u"dict") {
    v = new PlatformValue(PlatformValue::kDictionary);
    while (r.readNextStartElement()) {
      if (r.name() != u"key") {
        v->Release();
        return nullptr;
      }
      std::u16string key = ToU16(r.readElementText());
      // A key with no element after it makes readNextStartElement stop at the dictionary's end
      // tag, and the whole list is refused.
      PlatformValue* value = r.readNextStartElement() ? ReadValue(r, depth + 1) : nullptr;
      if (!value) {
        v->Release();
        return nullptr;
      }
      v->entries.emplace_back(std::move(key), value);
    }
  } else if (name == u"array") {
    v = new PlatformValue(PlatformValue::kArray);
    while (r.readNextStartElement()) {
      PlatformValue* item = ReadValue(r, depth + 1);
      if (!item) {
        v->Release();
        return nullptr;
      }
      v->items.push_back(item);
    }
  } else if (name == u"string") {
    v = PlatformValue::NewText(PlatformValue::kString, ToU16(r.readElementText()));
  } else if (name == u"date") {
    v = PlatformValue::NewText(PlatformValue::kDate, ToU16(r.readElementText()));
  } else if (name == u"integer") {
    bool ok = false;
    const qlonglong n = r.readElementText().trimmed().toLongLong(&ok);
    // Nothing has been allocated yet, so there is nothing to release. Surrounding blanks are
    // accepted, but the number is decimal: " 42 " gives 42 and "0x2A" fails.
    if (!ok) return nullptr;
    v = new PlatformValue(PlatformValue::kInteger);
    v->nInteger = n;
  } else if (name == u"real") {
    bool ok = false;
    const double d = r.readElementText().trimmed().toDouble(&ok);
    if (!ok) return nullptr;
    v = new PlatformValue(PlatformValue::kReal);
    v->dReal = d;
  } else if (name == u"true" || name == u"false") {
    // Moves past the end tag, which the other branches do by reading the element's text or
    // children.
    r.skipCurrentElement();
    v = new PlatformValue(PlatformValue::kBoolean);
    v->bValue = name == u"true";
  } else if (name == u"data") {
    const QByteArray bytes = QByteArray::fromBase64(r.readElementText().toLatin1());
    v = new PlatformValue(PlatformValue::kData);
    v->data.assign(bytes.begin(), bytes.end());
  }
  // The loops above end in the same way on an end tag and on a syntax error, so only this check
  // tells a complete container from a truncated one.
  if (v && r.hasError()) {
    v->Release();
    return nullptr;
  }
  return v;
}

}  // namespace

bool PlatformParsePropertyList(const char* data, size_t size, PlatformValue** out) {
  *out = nullptr;
  if (!data) return false;
  // The bytes are wrapped without copying, so they must stay valid until parsing ends; they need
  // no terminating zero.
  QXmlStreamReader r(QByteArray::fromRawData(data, static_cast<qsizetype>(size)));
  if (!r.readNextStartElement() || r.name() != u"plist" || !r.readNextStartElement()) return false;
  PlatformValue* root = ReadValue(r, 0);
  if (!root) return false;
  while (!r.atEnd()) r.readNext();  // the rest must be well-formed too
  if (r.hasError()) {
    root->Release();
    return false;
  }
  *out = root;
  return true;
}

// Values and objects attached to native objects under keys
// (LAssociatedData.h).
#include "toolkit/cocoa/LAssociatedData.h"

#include <QObject>
#include <QPointer>
#include <unordered_map>

// The header declares these extern, which gives the constants external linkage and so one address
// per key across the program. Each needs a variable of its own, as two keys at one address would
// share an entry.
const char kAssocDefaultKey = 0;
const char kAssocViewToWindowKey = 0;
const char kAssocParentWindowKey = 0;
const char kAssocParentViewKey = 0;
const char kAssocModalSessionKey = 0;
const char kAssocRememberedParentKey = 0;
const char kAssocTabItemKey = 0;
const char kAssocColumnKindKey[2] = {0, 0};
const char kAssocPaintControlKey = 0;
const char kAssocViewTagKey = 0;
const char kAssocOnScreenSeenKey = 0;

namespace {

// Holds either a value or an object: storing one resets the other. QPointer turns null by itself
// when its object is destroyed.
struct Entry {
  uint64_t data = 0;
  QPointer<QObject> object;
};

using Entries = std::unordered_map<const void*, Entry>;

// One table of entries per native object; the table is dropped when the
// object is destroyed. All callers are on the main thread.
std::unordered_map<const QObject*, Entries>& Table() {
  // Allocated once and not freed, so native objects destroyed while the program exits can still
  // reach it from their destroyed handler.
  static auto* table = new std::unordered_map<const QObject*, Entries>;
  return *table;
}

Entries& EntriesOf(QObject* object) {
  auto& table = Table();
  auto it = table.find(object);
  if (it != table.end()) return it->second;
  // Connected just once, when the object gets its table. Without the erase, a new object at the
  // same address would inherit the old entries. The handler uses the pointer as a key and does not
  // dereference it.
  QObject::connect(object, &QObject::destroyed, [object] { Table().erase(object); });
  return table[object];
}

// Looks up without creating a table or an entry. The returned pointer holds until that entry or
// its table is erased.
const Entry* Find(QObject* object, const void* key) {
  if (!object) return nullptr;
  auto& table = Table();
  auto it = table.find(object);
  if (it == table.end()) return nullptr;
  auto e = it->second.find(key);
  return e == it->second.end() ? nullptr : &e->second;
}

}  // namespace

void LAssociatedData::setData(uint64_t value, LNativeObject object, const void* key) {
  if (!object) return;
  Entry& e = EntriesOf(object)[key];
  e.data = value;
  e.object = nullptr;
}

uint64_t LAssociatedData::getDataForObject(LNativeObject object, const void* key) {
  const Entry* e = Find(object, key);
  return e ? e->data : 0;
}

void LAssociatedData::setDataDirect(LNativeObject value, LNativeObject object, const void* key) {
  if (!object) return;
  // Clearing removes the entry itself, so hasData turns false. An object without a table does not
  // get one for this.
  if (!value) {
    auto it = Table().find(object);
    if (it != Table().end()) it->second.erase(key);
    return;
  }
  Entry& e = EntriesOf(object)[key];
  e.data = 0;
  e.object = value;
}

LNativeObject LAssociatedData::getDataDirect(LNativeObject object, const void* key) {
  const Entry* e = Find(object, key);
  return e ? e->object.data() : nullptr;
}

void LAssociatedData::setData(uint64_t value, LNativeObject object) { setData(value, object, &kAssocDefaultKey); }

uint64_t LAssociatedData::getDataForObject(LNativeObject object) { return getDataForObject(object, &kAssocDefaultKey); }

// Tests for the entry, not its content: it stays true when the attached object has been destroyed
// and getDataDirect already gives null.
bool LAssociatedData::hasData(LNativeObject object, const void* key) { return Find(object, key) != nullptr; }

// Associated data: plain values and objects attached to native objects under
// keys. The portable layer uses it to link its own objects to views and
// windows without subclassing them: a view knows its LWindow, a window its
// parent, and so on. An association lives until it is replaced or cleared, or
// until the native object it is attached to is destroyed.
//
// Keys are the addresses of distinct static bytes; their contents are never
// read. Main thread only.
#pragma once
#include <cstdint>

#include "toolkit/LNativeHandles.h"

class LAssociatedData {
 public:
  // A plain value under a key; nothing when the object is null. Storing 0
  // keeps an association holding 0.
  static void setData(uint64_t value, LNativeObject object, const void* key);
  // The value under the key; 0 when the object is null or nothing is held.
  static uint64_t getDataForObject(LNativeObject object, const void* key);
  // A native object under a key (null removes the association); nothing when
  // the object is null. The value is not owned: native objects have their
  // owners, and a value that is destroyed reads back as null.
  static void setDataDirect(LNativeObject value, LNativeObject object, const void* key);
  // The object under the key; null when none or when it was destroyed.
  static LNativeObject getDataDirect(LNativeObject object, const void* key);
  // The same under the default key.
  static void setData(uint64_t value, LNativeObject object);
  static uint64_t getDataForObject(LNativeObject object);
  // True when anything is associated with the object under the key.
  static bool hasData(LNativeObject object, const void* key);
};

// The toolkit's keys, by role.
extern const char kAssocDefaultKey;           // plain value of setData(value, object)
extern const char kAssocViewToWindowKey;      // view -> owning LWindow*
extern const char kAssocParentWindowKey;      // window view -> parent LWindow*
extern const char kAssocParentViewKey;        // window view -> parent window's view
extern const char kAssocModalSessionKey;      // window view -> running modal session
extern const char kAssocRememberedParentKey;  // native window -> parent at hide
extern const char kAssocTabItemKey;           // item view of a tab page -> tab item
extern const char kAssocColumnKindKey[2];     // list column -> cell kind; [1]: pull-down
extern const char kAssocPaintControlKey;      // paint view -> LPaintControl*
extern const char kAssocViewTagKey;           // view -> control id (the view tag)
extern const char kAssocOnScreenSeenKey;      // content view -> has been seen visible

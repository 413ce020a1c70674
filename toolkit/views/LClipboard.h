// Reading plain text from the desktop clipboard, putting plain text on it,
// and the two reads of typed data ("flavours") that the drop code shares
// for any pasteboard.
//
// A pasteboard is the clipboard's or a drop's data; its items are numbered
// from 1 and each offers its data in several types. Types are MIME types; a
// flavour conforms to a type when their names are equal, case ignored.
#pragma once

#include <cstdint>

#include "foundation/LContainers.h"
#include "foundation/LString.h"

class QMimeData;
// A pasteboard as the native side holds it; not owned by its readers.
using LPasteboardRef = const QMimeData*;

// The text types, in the clipboard's terms: UTF-8 text, the legacy 8-bit
// plain text (read byte for byte) and UTF-16 text.
constexpr const char* kUTF8PlainTextType = "text/plain;charset=utf-8";
constexpr const char* kTraditionalPlainTextType = "text/plain";
constexpr const char* kUTF16PlainTextType = "text/plain;charset=utf-16";

// The clipboard of the process: made on first use, kept until exit.
struct LClipboardRecord {
  LPasteboardRef pasteboard = nullptr;  // the clipboard's data when last synchronised
  bool bCreated = false;
  uint64_t nItemCount = 0;  // items when created
};

// The two pasteboard services the reads below stand on.
// Takes the desktop clipboard's current data into the record (the
// clipboard's data object changes with every copy) and its item count; true
// when it is another data object than at the last synchronisation.
bool PasteboardSynchronize(LClipboardRecord* record);
// The bytes of the flavour (an exact flavour name of the pasteboard) of item
// (from 1) into *data (emptied first); for a drop of several addresses item
// n is the n-th address. False when the item or the flavour is missing or
// the bytes could not be copied.
bool PasteboardCopyItemFlavorData(LPasteboardRef pasteboard, uint32_t item, const char* flavor, LDataBuffer* data);

// The clipboard's pasteboard, synchronised with the desktop clipboard; null
// when there is none (no application object, or no clipboard).
LPasteboardRef GetClipboard();
// Takes the desktop clipboard into the record and reads its item count;
// false when there is no clipboard.
bool CreateClipboardRecord(LClipboardRecord* record);
// Whether some clipboard item has a flavour conforming to the type.
bool ClipboardHasType(const char* type);
// Whether the clipboard has any of the three text types.
bool ClipboardHasText();
// The clipboard text in UTF-8: UTF-8 text first, then legacy text byte for
// byte, then UTF-16 converted; the string is emptied first and stays empty
// when there is no clipboard or no text.
void GetClipboardText(LStringLongTemplate<char>& text);
// Puts the UTF-8 text on the desktop clipboard in place of what it held;
// false when there is no clipboard.
bool SetClipboardText(const char* text);

// Whether an item of the pasteboard has a flavour conforming to the type;
// with a buffer, that flavour's bytes are copied into it (exactly their
// length).
bool FindPasteboardFlavorData(LPasteboardRef pasteboard, const char* type, LDataBuffer* buffer);
// Whether item (from 1) has a flavour conforming to the type and, unless
// only testing, its bytes could be copied into *data (emptied first).
bool CopyPasteboardItemFlavorData(LPasteboardRef pasteboard, uint32_t item, const char* type, LDataBuffer* data,
                                  bool testOnly);

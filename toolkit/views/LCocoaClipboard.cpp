// The clipboard over Qt's clipboard: the desktop clipboard's data is the
// pasteboard, its formats are the flavours; plain text is put on it whole.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <vector>

#include "foundation/LUnicode.h"
#include "toolkit/views/LClipboard.h"

namespace {

// Reads and replaces the desktop clipboard's plain text and looks up typed data in a given
// pasteboard. GetClipboard refreshes the one process-wide record and returns its pointer. The text
// reads hand that pointer to FindPasteboardFlavorData, which goes through the items with
// CopyPasteboardItemFlavorData; that one matches the type against the formats and leaves fetching
// the bytes to PasteboardCopyItemFlavorData. The data object belongs to Qt and can be replaced by
// the next copy, so each read fetches the pointer anew.
LClipboardRecord g_clipboard;

// The number of items of a pasteboard: a drop of several files carries one
// item per address; any other data is one item.
uint64_t ItemCount(LPasteboardRef pasteboard) {
  if (!pasteboard || pasteboard->formats().isEmpty()) return 0;
  // Only two or more addresses make several items: three files count 3, a single file counts 1.
  if (pasteboard->hasUrls() && pasteboard->urls().size() > 1) return static_cast<uint64_t>(pasteboard->urls().size());
  return 1;
}

bool CopyInto(LDataBuffer* buffer, const QByteArray& bytes) {
  const uint64_t n = static_cast<uint64_t>(bytes.size());
  // At least one byte is requested, so empty data succeeds too; nSize then gets the true length, 0
  // in that case.
  if (!buffer->Allocate(n ? n : 1)) return false;
  if (n) std::memcpy(buffer->pData, bytes.constData(), n);
  buffer->nSize = n;
  return true;
}

}  // namespace

bool PasteboardSynchronize(LClipboardRecord* record) {
  if (!QGuiApplication::instance() || !QGuiApplication::clipboard()) return false;
  LPasteboardRef now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  // Compared before the record takes the new pointer; afterwards the two would always be equal.
  const bool changed = now != record->pasteboard;
  record->pasteboard = now;
  record->nItemCount = ItemCount(now);
  return changed;
}

bool PasteboardCopyItemFlavorData(LPasteboardRef pasteboard, uint32_t item, const char* flavor, LDataBuffer* data) {
  if (!data) return false;
  data->nSize = 0;
  if (!pasteboard || !flavor || item < 1 || item > ItemCount(pasteboard)) return false;
  const QString name = QString::fromUtf8(flavor);
  if (!pasteboard->hasFormat(name)) return false;
  // The whole format's bytes, kept for every type but an address list of two or more: there item 2
  // of 3 yields the second address alone, in encoded form.
  QByteArray bytes = pasteboard->data(name);
  // Several addresses are several items: item n is the n-th one.
  if (ItemCount(pasteboard) > 1 && name.compare(QStringLiteral("text/uri-list"), Qt::CaseInsensitive) == 0)
    bytes = pasteboard->urls()[static_cast<int>(item) - 1].toEncoded();
  return CopyInto(data, bytes);
}

bool CreateClipboardRecord(LClipboardRecord* record) {
  record->pasteboard = nullptr;
  record->bCreated = false;
  record->nItemCount = 0;
  if (!QGuiApplication::instance() || !QGuiApplication::clipboard()) return false;
  // Set even when the clipboard holds no data, so later calls only synchronise; after a failure it
  // stays false and GetClipboard tries again.
  record->bCreated = true;
  PasteboardSynchronize(record);
  return true;
}

bool SetClipboardText(const char* text) {
  if (!QGuiApplication::instance() || !QGuiApplication::clipboard()) return false;
  // A null text is put as an empty one. The record is not touched here and catches up at the next
  // GetClipboard.
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text ? text : ""), QClipboard::Clipboard);
  return true;
}

LPasteboardRef GetClipboard() {
  if (!g_clipboard.bCreated && !CreateClipboardRecord(&g_clipboard)) return nullptr;
  PasteboardSynchronize(&g_clipboard);
  return g_clipboard.pasteboard;
}

bool CopyPasteboardItemFlavorData(LPasteboardRef pasteboard, uint32_t item, const char* type, LDataBuffer* data,
                                  bool testOnly) {
  if (data) data->nSize = 0;
  if (!pasteboard || !type || !*type || item < 1 || item > ItemCount(pasteboard)) return false;
  const QString wanted = QString::fromUtf8(type);
  for (const QString& flavor : pasteboard->formats()) {
    if (flavor.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    if (testOnly) return true;
    // The pasteboard's own spelling is passed on, since the match ignored case and the fetch asks
    // for an exact name.
    return PasteboardCopyItemFlavorData(pasteboard, item, flavor.toUtf8().constData(), data);
  }
  return false;
}

bool FindPasteboardFlavorData(LPasteboardRef pasteboard, const char* type, LDataBuffer* buffer) {
  const uint64_t count = ItemCount(pasteboard);
  for (uint64_t item = 1; item <= count; ++item) {
    // A fresh buffer for each item keeps the caller's buffer untouched until an item has really
    // delivered its bytes.
    LDataBuffer bytes;
    if (!CopyPasteboardItemFlavorData(pasteboard, static_cast<uint32_t>(item), type, buffer ? &bytes : nullptr,
                                      buffer == nullptr))
      continue;
    if (!buffer) return true;
    if (!buffer->Allocate(bytes.nSize ? bytes.nSize : 1)) return false;
    if (bytes.nSize) std::memcpy(buffer->pData, bytes.pData, bytes.nSize);
    buffer->nSize = bytes.nSize;
    return true;
  }
  return false;
}

bool ClipboardHasType(const char* type) { return FindPasteboardFlavorData(GetClipboard(), type, nullptr); }

bool ClipboardHasText() {
  return ClipboardHasType(kTraditionalPlainTextType) || ClipboardHasType(kUTF8PlainTextType) ||
         ClipboardHasType(kUTF16PlainTextType);
}

void GetClipboardText(LStringLongTemplate<char>& text) {
  text.Assign("");
  LPasteboardRef clipboard = GetClipboard();
  if (!clipboard) return;
  LDataBuffer bytes;
  // A flavour that is found but empty ends the search as well: the text stays empty and the later
  // types are not tried.
  if (FindPasteboardFlavorData(clipboard, kUTF8PlainTextType, &bytes) ||
      FindPasteboardFlavorData(clipboard, kTraditionalPlainTextType, &bytes)) {
    // Up to the data's length or an earlier NUL.
    const char* begin = reinterpret_cast<const char*>(bytes.pData);
    // With the bytes "ab", NUL, "cd" the length becomes 2.
    const void* nul = bytes.nSize ? std::memchr(begin, 0, bytes.nSize) : nullptr;
    const uint64_t n = nul ? static_cast<uint64_t>(static_cast<const char*>(nul) - begin) : bytes.nSize;
    text.AssignSubstring(begin, n, 0, n);
    return;
  }
  if (!FindPasteboardFlavorData(clipboard, kUTF16PlainTextType, &bytes)) return;
  // Every code unit, in the byte order its mark gives (this machine's without one).
  const size_t units = bytes.nSize / 2;
  // The extra zero unit terminates the text for the converter; an odd last byte is dropped, so 7
  // bytes give 3 units.
  std::vector<uint16_t> in(units + 1, 0);
  if (units) std::memcpy(in.data(), bytes.pData, units * 2);
  size_t first = 0;
  if (units && (in[0] == 0xFEFF || in[0] == 0xFFFE)) {
    // The mark read as 0xFFFE means the other byte order, so every unit is swapped: 0x4100 becomes
    // 0x0041.
    if (in[0] == 0xFFFE)
      for (size_t i = 0; i < units; ++i) in[i] = static_cast<uint16_t>((in[i] << 8) | (in[i] >> 8));
    first = 1;
  }
  // One unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two units;
  // one more byte holds the terminator.
  std::vector<char> out(units * 3 + 1, 0);
  UTF16ToUTF8(out.data(), in.data() + first, out.size());
  text.Assign(out.data());
}

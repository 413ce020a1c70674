// Clipboard text in its three types, and the flavour reads the drop code
// shares, over the desktop clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/views/LClipboard.h"

namespace {

using Flavors = std::vector<std::pair<const char*, QByteArray>>;

// Replaces the whole clipboard content with exactly these flavours, so nothing from an earlier
// case remains. An empty list leaves data that offers no type at all, which the tests use as the
// empty clipboard.
void SetClipboard(const Flavors& flavors) {
  auto* data = new QMimeData;  // the clipboard takes it
  for (const auto& [type, bytes] : flavors) data->setData(QString::fromUtf8(type), bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

// The raw bytes of the text in the machine's own byte order, without a terminator: u"abc" gives 3
// units, so 6 bytes. The cast makes QByteArray copy the bytes, so the result doesn't depend on the
// literal.
QByteArray UTF16(const char16_t* text) {
  return QByteArray(reinterpret_cast<const char*>(text),
                    static_cast<int>(std::char_traits<char16_t>::length(text) * 2));
}

}  // namespace

TEST(Clipboard, TextInEachTypeComesBackAsUTF8) {
  struct Case {
    const char* what;
    Flavors flavors;
    bool hasText;
    std::string text;
  };
  // The UTF-8 case lists UTF-16 first, so UTF-8 must win by its type and not by its place in the
  // list. In the legacy case the lone byte 0xe9 is no valid UTF-8 and must still come back
  // unconverted.
  const std::vector<Case> cases = {
      {"UTF-16 only", {{kUTF16PlainTextType, UTF16(u"abc")}}, true, "abc"},
      {"UTF-16 with a byte-order mark",
       {{kUTF16PlainTextType, UTF16(u"\uFEFF\u00e9t\u00e9")}},
       true,
       "\xc3\xa9t\xc3\xa9"},
      {"UTF-8 before UTF-16",
       {{kUTF16PlainTextType, UTF16(u"sixteen")}, {kUTF8PlainTextType, "eight \xe2\x82\xac"}},
       true,
       "eight \xe2\x82\xac"},
      {"legacy text byte for byte", {{kTraditionalPlainTextType, "caf\xe9"}}, true, "caf\xe9"},
      {"UTF-8 up to an embedded NUL", {{kUTF8PlainTextType, QByteArray("ab\0cd", 5)}}, true, "ab"},
      {"no text", {{"image/png", "\x89PNG"}}, false, ""},
      {"empty clipboard", {}, false, ""},
  };
  for (const Case& c : cases) {
    SetClipboard(c.flavors);
    EXPECT_EQ(ClipboardHasText(), c.hasText) << c.what;
    // Filled beforehand, so the cases without text show that the call empties the string and
    // doesn't just leave it alone.
    LStringLongTemplate<char> text("left over");
    GetClipboardText(text);
    // Built from the reported length, so a wrong length fails too: for the five bytes "ab\0cd" it
    // has to be 2.
    EXPECT_EQ(std::string(text.c_str(), text.Length()), c.text) << c.what;
  }
}

TEST(Clipboard, FlavourReadsOfAPasteboard) {
  SetClipboard({{kUTF8PlainTextType, "hello"}, {"application/x-pursewell-rows", "1,2,3"}});
  LPasteboardRef clipboard = GetClipboard();
  ASSERT_NE(clipboard, nullptr);
  EXPECT_TRUE(ClipboardHasType("APPLICATION/X-PURSEWELL-ROWS"));  // case ignored
  EXPECT_FALSE(ClipboardHasType("text/html"));

  LDataBuffer data;
  EXPECT_TRUE(CopyPasteboardItemFlavorData(clipboard, 1, "application/x-pursewell-rows", &data, false));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.pData), data.nSize), "1,2,3");
  // Without a buffer the call still answers whether the item has the flavour.
  EXPECT_TRUE(CopyPasteboardItemFlavorData(clipboard, 1, kUTF8PlainTextType, nullptr, true));
  // No such item, an empty or missing type, no pasteboard.
  EXPECT_FALSE(CopyPasteboardItemFlavorData(clipboard, 2, kUTF8PlainTextType, &data, false));
  // Items count from 1, so with a single item on the clipboard both 0 and 2 are out of range.
  EXPECT_FALSE(CopyPasteboardItemFlavorData(clipboard, 0, kUTF8PlainTextType, &data, false));
  EXPECT_FALSE(CopyPasteboardItemFlavorData(clipboard, 1, "", &data, false));
  EXPECT_FALSE(CopyPasteboardItemFlavorData(clipboard, 1, nullptr, &data, false));
  EXPECT_FALSE(CopyPasteboardItemFlavorData(nullptr, 1, kUTF8PlainTextType, &data, false));

  // A fresh buffer, because "1,2,3" above is five bytes long just like "hello": in a reused one
  // the size check could pass on old data.
  LDataBuffer found;
  EXPECT_TRUE(FindPasteboardFlavorData(clipboard, kUTF8PlainTextType, &found));
  EXPECT_EQ(found.nSize, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(found.pData), found.nSize), "hello");
  EXPECT_TRUE(FindPasteboardFlavorData(clipboard, kUTF8PlainTextType, nullptr));
  EXPECT_FALSE(FindPasteboardFlavorData(clipboard, "text/html", &found));
}

TEST(Clipboard, EveryAddressOfADropIsAnItem) {
  QMimeData drop;
  // Qt offers both addresses under the one type text/uri-list, so the item number has to pick the
  // address: item 2 is the second alone, with no line end, and item 3 is past the last.
  drop.setUrls({QUrl::fromLocalFile("/tmp/one.ofx"), QUrl::fromLocalFile("/tmp/two.qfx")});
  LDataBuffer data;
  ASSERT_TRUE(CopyPasteboardItemFlavorData(&drop, 2, "text/uri-list", &data, false));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.pData), data.nSize), "file:///tmp/two.qfx");
  EXPECT_FALSE(CopyPasteboardItemFlavorData(&drop, 3, "text/uri-list", &data, false));
}

// Synchronising takes each new copy once; the flavour copy reads exact
// flavour names of an item.
TEST(Clipboard, SynchroniseAndCopyAFlavour) {
  SetClipboard({{kUTF8PlainTextType, "first"}});
  LClipboardRecord record;
  EXPECT_TRUE(PasteboardSynchronize(&record));
  EXPECT_FALSE(PasteboardSynchronize(&record));  // nothing copied since
  EXPECT_EQ(record.nItemCount, 1u);
  LDataBuffer data;
  ASSERT_TRUE(PasteboardCopyItemFlavorData(record.pasteboard, 1, kUTF8PlainTextType, &data));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.pData), data.nSize), "first");
  EXPECT_FALSE(PasteboardCopyItemFlavorData(record.pasteboard, 1, "text/html", &data));
  // A failed copy empties the buffer: the read before it left five bytes there.
  EXPECT_EQ(data.nSize, 0u);
  EXPECT_FALSE(PasteboardCopyItemFlavorData(record.pasteboard, 2, kUTF8PlainTextType, &data));

  // Emptying the clipboard counts as a change too. The same record is used again, so its item
  // count must fall from 1 to 0.
  SetClipboard({});
  EXPECT_TRUE(PasteboardSynchronize(&record));
  EXPECT_EQ(record.nItemCount, 0u);
  EXPECT_FALSE(PasteboardCopyItemFlavorData(record.pasteboard, 1, kUTF8PlainTextType, &data));
}

// Property-list values read from XML files, and broken or foreign files
// refused.
#include "platform/PlatformValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Folds the parser's result and its out parameter into one pointer: null when the text is refused,
// else a tree that the caller must Release.
PlatformValue* Parse(const std::string& text) {
  PlatformValue* v = nullptr;
  return PlatformParsePropertyList(text.data(), text.size(), &v) ? v : nullptr;
}

TEST(PlatformValue, ReadsEveryKindOfAnXmlPropertyList) {
  PlatformValue* root = Parse(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\"><dict>\n"
      "  <key>ProductVersion</key><string>14.0 &amp; \xC3\xA9</string>\n"
      "  <key>Count</key><integer>-42</integer>\n"
      "  <key>Ratio</key><real>2.5</real>\n"
      "  <key>On</key><true/><key>Off</key><false/>\n"
      "  <key>Bytes</key><data>YWJj\n</data>\n"
      "  <key>When</key><date>2024-01-02T03:04:05Z</date>\n"
      "  <key>List</key><array><string>a</string><dict/></array>\n"
      "</dict></plist>\n");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->nKind, PlatformValue::kDictionary);
  ASSERT_EQ(root->entries.size(), 8u);
  // The entity becomes a plain ampersand, and the two UTF-8 bytes C3 A9 become the single UTF-16
  // unit 00E9.
  EXPECT_EQ(root->Find(u"ProductVersion")->text, u"14.0 & \u00e9");
  EXPECT_EQ(root->Find(u"Count")->nInteger, -42);
  EXPECT_EQ(root->Find(u"Ratio")->dReal, 2.5);
  EXPECT_TRUE(root->Find(u"On")->bValue);
  EXPECT_FALSE(root->Find(u"Off")->bValue);
  // YWJj is base64 for abc; the line break inside the element must not count as data.
  EXPECT_EQ(std::string(root->Find(u"Bytes")->data.begin(), root->Find(u"Bytes")->data.end()), "abc");
  EXPECT_EQ(root->Find(u"When")->nKind, PlatformValue::kDate);
  const PlatformValue* list = root->Find(u"List");
  ASSERT_EQ(list->items.size(), 2u);
  EXPECT_EQ(list->items[1]->nKind, PlatformValue::kDictionary);
  // Find gives null for an absent key, so a key lost above would crash its line instead of failing
  // the check.
  EXPECT_EQ(root->Find(u"Missing"), nullptr);

  PlatformValue* copy = root->DeepCopy();
  // Released before the copy is read, so that a nested array or string still shared with the
  // original would show.
  root->Release();  // the copy is independent
  EXPECT_EQ(copy->Find(u"List")->items[0]->text, u"a");
  copy->Release();
}

TEST(PlatformValue, RefusesBrokenOrForeignFiles) {
  // In order: empty text, no XML, a key without a value, a value without a key, trailing
  // characters in a number, a foreign root element, an unclosed plist and an unknown element.
  for (const char* text :
       {"", "not xml", "<plist><dict><key>a</key></dict></plist>", "<plist><dict><string>x</string></dict></plist>",
        "<plist><integer>12x</integer></plist>", "<other><string/></other>",
        "<plist><dict><key>a</key><string>b</string></dict>", "<plist><unknown/></plist>"}) {
    PlatformValue* v = Parse(text);
    EXPECT_EQ(v, nullptr) << text;
    if (v) v->Release();
  }
  // A thousand arrays opened and none closed: the parser must return with a refusal, however deep
  // the nesting.
  std::string deep = "<plist>";
  for (int i = 0; i < 1000; ++i) deep += "<array>";
  EXPECT_EQ(Parse(deep), nullptr);
}

}  // namespace

// The text containers: the heap string's growth, copies and replacements,
// the fixed text and the lists.
#include "foundation/LString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A string can be empty in two ways, with no buffer or with a buffer holding just the NUL. c_str()
// gives "" for both, so these checks look at pBuffer and nCapacity.
TEST(LStringLong, AssignAndCopyKeepExactSizesAndEmptyStates) {
  LString s;
  EXPECT_EQ(s.pBuffer, nullptr);
  EXPECT_STREQ(s.c_str(), "");

  s.Assign("");
  ASSERT_NE(s.pBuffer, nullptr);  // empty C string: a 1-byte buffer
  EXPECT_EQ(s.nCapacity, 1u);
  EXPECT_EQ(s.nLength, 0u);

  LString other;
  other.Assign("");
  // Text is put in first so that the next line has a buffer to give up.
  s.Assign("abc");
  s.AssignString(other);  // empty source: the empty state
  EXPECT_EQ(s.pBuffer, nullptr);
  EXPECT_EQ(s.nCapacity, 0u);

  LString c("hello");
  EXPECT_EQ(c.nCapacity, 6u);
  LString copy(c);
  EXPECT_NE(copy.pBuffer, c.pBuffer);
  EXPECT_STREQ(copy.c_str(), "hello");
  EXPECT_EQ(copy.nCapacity, 6u);

  LString withBuffer;
  // The copy is sized by the length and not by the reserved room: zero bytes and the NUL give
  // capacity 1.
  withBuffer.Reserve(10);
  LString copy2(withBuffer);  // buffer of length 0: still a copy with a buffer
  ASSERT_NE(copy2.pBuffer, nullptr);
  EXPECT_EQ(copy2.nCapacity, 1u);

  // The source lies inside the buffer being replaced, so Assign must not release or overwrite that
  // buffer before the text has been taken.
  c.Assign(c.pBuffer + 1);  // own text
  EXPECT_STREQ(c.c_str(), "ello");
}

TEST(LStringLong, AssignSubstringCases) {
  // The source has 6 bytes. Offset 2 with count 100 is clipped to the 4 bytes left, while an
  // offset at or past the end, or a count of 0, gives the state without a buffer.
  struct Case {
    uint64_t offset, count;
    const char* expect;  // null: the empty state
  } cases[] = {{0, 3, "abc"}, {2, 100, "cdef"}, {6, 1, nullptr}, {9, 1, nullptr}, {1, 0, nullptr}};
  for (const auto& c : cases) {
    LString s("old");
    s.AssignSubstring("abcdef", 6, c.offset, c.count);
    if (c.expect) {
      EXPECT_STREQ(s.c_str(), c.expect);
      EXPECT_EQ(s.nCapacity, s.nLength + 1);
    } else {
      EXPECT_EQ(s.pBuffer, nullptr) << c.offset << "," << c.count;
      EXPECT_EQ(s.nLength, 0u);
    }
  }
}

TEST(LStringLong, GrowthRuleOfTheClassAppends) {
  LString s;
  s.AppendChar('x');
  EXPECT_EQ(s.nCapacity, 260u);

  LString e;
  e.Append("");  // an empty text still reserves
  EXPECT_EQ(e.nCapacity, 260u);

  LString t;
  t.Reserve(300);
  // 299 bytes and the NUL fill the reserved 300 exactly, so this append must not grow the buffer.
  // The next byte needs 301, and the capacity then jumps to 601 to leave room for later appends.
  std::string text(299, 'a');
  t.Append(text.c_str());
  EXPECT_EQ(t.nCapacity, 300u);
  t.Append("b");
  EXPECT_EQ(t.nCapacity, 601u);
  EXPECT_EQ(t.nLength, 300u);

  LString r("abc");
  r.Reserve(2);  // smaller: no change
  EXPECT_EQ(r.nCapacity, 4u);
  EXPECT_EQ(r.nLength, 3u);

  LString self("abc");
  // The result needs 7 bytes and the buffer has 4, so it must grow while the source still points
  // into it. The old text has to stay readable until it has been copied.
  self.Append(self.pBuffer);  // appending its own text
  EXPECT_STREQ(self.c_str(), "abcabc");
}

TEST(LStringLong, BoundedGrowthQuadruplesThenDoubles) {
  LString s;
  s.BoundedBegin();
  EXPECT_EQ(s.nCapacity, 260u);
  // 259 bytes and the NUL use up the first 260.
  for (int i = 0; i < 259; ++i) s.BoundedAppendByte('a');
  EXPECT_EQ(s.nCapacity, 260u);
  s.BoundedAppendByte('a');  // the 260th byte leaves no room for the NUL
  EXPECT_EQ(s.nCapacity, 260u * 4);
  std::string block(5000, 'b');
  s.BoundedAppend(block.data(), block.size());
  // 1040 * 4 = 4160 is too small for 5261 bytes: doubled once.
  EXPECT_EQ(s.nCapacity, 8320u);
  s.BoundedEnd();
  EXPECT_EQ(std::strlen(s.c_str()), 5260u);
}

TEST(LStringLong, BoundedGrowthStopsAboveTheLimit) {
  LString s;
  ASSERT_TRUE(s.Reserve(kBoundedGrowthLimit + 8));
  // The length is set by hand to get near the limit without appending that much text. With the
  // NUL, limit + 7 of the limit + 8 bytes are in use, which leaves one free.
  s.nLength = kBoundedGrowthLimit + 6;
  s.pBuffer[s.nLength] = '\0';
  // Three more bytes would need limit + 10 in all, and a buffer already above the limit is not
  // grown. The refused append leaves the length alone, as the single byte that still fits shows.
  EXPECT_FALSE(s.BoundedAppend("xyz", 3));
  EXPECT_TRUE(s.BoundedAppendByte('a'));   // still room for one byte
  EXPECT_FALSE(s.BoundedAppendByte('b'));  // taken back
  EXPECT_EQ(s.nLength, kBoundedGrowthLimit + 7);
  EXPECT_EQ(s.nCapacity, kBoundedGrowthLimit + 8);
}

TEST(LStringLong, ReplaceAllAndPrepend) {
  LString s("1,234,567");
  s.ReplaceAll(",", ".");
  EXPECT_STREQ(s.c_str(), "1.234.567");
  LString t("aXa");
  // The search has to go on behind the inserted text; starting again inside it would find "a"
  // without end.
  t.ReplaceAll("a", "aa");  // the replacement is not replaced again
  EXPECT_STREQ(t.c_str(), "aaXaa");
  t.Prepend("<");
  EXPECT_STREQ(t.c_str(), "<aaXaa");
  LString e;
  e.ReplaceAll("a", "b");
  EXPECT_EQ(e.pBuffer, nullptr);
}

TEST(LStringShort, CopiesAreCutAt259Bytes) {
  std::string longText(400, 'z');
  LShortString s(longText.c_str());
  EXPECT_EQ(s.Length(), 259u);
  s = "abc";
  EXPECT_STREQ(s.c_str(), "abc");
}

TEST(LStringList, GrowsAndStaysNullTerminated) {
  LStringList list;
  EXPECT_EQ(list.nCapacity, 255u);
  EXPECT_EQ(list.ppItems[0], nullptr);
  for (int i = 0; i < 255; ++i) {
    list.Add(std::to_string(i).c_str());
    // After the 255th item this reads index 255, so the array must have one slot more than
    // nCapacity for the closing null.
    ASSERT_EQ(list.ppItems[list.nCount], nullptr);
  }
  EXPECT_EQ(list.nCapacity, 255u);
  list.Add("256th");
  EXPECT_EQ(list.nCapacity, 2047u);
  EXPECT_EQ(list.ppItems[256], nullptr);
  EXPECT_STREQ(list[255], "256th");
  EXPECT_STREQ(list[3], "3");
  char* buf = list.AddBuffer(16);
  EXPECT_EQ(buf[0], '\0');
  list.RemoveAll();
  EXPECT_EQ(list.nCount, 0u);
  EXPECT_EQ(list.ppItems[0], nullptr);
  // Emptying the list keeps the grown capacity, so filling it again need not start from 255.
  EXPECT_EQ(list.nCapacity, 2047u);
}

struct Named {
  Named* pNext = nullptr;
  LString name;
  // This returns pBuffer and not c_str(), so a name without a buffer reaches the sort as a null
  // pointer, which the list has to accept.
  const char* GetListName() const { return name.pBuffer; }
  explicit Named(const char* n) : name(n) {}
};

std::string Names(const LList<Named>& list) {
  std::string out;
  for (const Named* n = list.pHead; n; n = n->pNext) {
    if (n != list.pHead) out += ",";
    out += n->name.c_str();
  }
  return out;
}

TEST(LList, SortByNameIgnoresCase) {
  LList<Named> list;
  list.AddTail(new Named("b"));
  // With a single item there is nothing to order, and the result is false.
  EXPECT_FALSE(list.SortByName());
  list.AddTail(new Named("A"));
  list.AddTail(new Named("c"));
  list.AddTail(new Named(nullptr));  // a null name sorts as empty
  EXPECT_TRUE(list.SortByName());
  // The leading comma comes from the null name, which Names writes as empty text in first place.
  EXPECT_EQ(Names(list), ",A,b,c");
}

TEST(LList, InsertSortedByNameGoesAfterEqualNames) {
  LList<Named> list;
  list.AddTail(new Named("apple"));
  list.AddTail(new Named("bank"));
  list.AddTail(new Named("cash"));
  Named* bank = new Named("Bank");
  list.InsertSortedByName(bank);
  // "Bank" and "bank" are equal when case is ignored, so the new item goes behind the old one,
  // third after apple and bank.
  EXPECT_EQ(list.pHead->pNext->pNext, bank);
  list.InsertSortedByName(new Named("Aardvark"));
  list.InsertSortedByName(new Named("zoo"));
  list.InsertSortedByName(nullptr);
  EXPECT_EQ(Names(list), "Aardvark,apple,bank,Bank,cash,zoo");
}

TEST(LList, NamedItemsSortThroughSortNamedItemList) {
  LList<LNamedItem> list;
  for (const char* n : {"Gas", "food", "Bills"}) {
    auto* item = new LNamedItem;
    CopyStringBounded(item->szName, n, sizeof item->szName);
    // Adding at the head reverses the order, so the list already reads Bills, food, Gas before the
    // sort. The true result below therefore does not mean that an item moved.
    list.AddHead(item);
  }
  EXPECT_TRUE(SortNamedItemList(list));
  EXPECT_STREQ(list.pHead->szName, "Bills");
  EXPECT_STREQ(list.pHead->pNext->szName, "food");
}

TEST(CStringHelpers, TrimRemoveReplaceLower) {
  // The helpers change the text in place, so the inputs are arrays and not string literals, which
  // must not be written to.
  char a[] = "  a b  ";
  EXPECT_STREQ(TrimBlanks(a), "a b");
  char tab[] = " x\t";
  // The tab stays: only spaces are trimmed.
  EXPECT_STREQ(TrimBlanks(tab), "x\t");
  char r[] = "a-b-c";
  EXPECT_STREQ(RemoveChar(r, '-'), "abc");
  char p[] = "a/b/c";
  EXPECT_STREQ(ReplaceChar(p, '/', ':'), "a:b:c");
  char l[] = "MiXeD";
  EXPECT_STREQ(MakeLowerInPlace(l), "mixed");
  EXPECT_EQ(StringLength("abcd"), 4u);
}

TEST(CStringHelpers, WordsDelimitersAndPatterns) {
  char out[kShortTextSize];
  EXPECT_EQ(CopyWord("  abc", out), 2u);
  EXPECT_STREQ(out, "");
  // The count covers the word and the blanks after it, here 3 + 2, so adding it to the source
  // pointer lands on the next word. A leading blank gives an empty word and only the blanks are
  // counted.
  EXPECT_EQ(CopyWord("abc  def", out), 5u);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(CopyWord("abc", out), 3u);

  EXPECT_EQ(CopyUntilDelimiter("key=value;x", "=;", out), 3u);
  EXPECT_STREQ(out, "key");
  std::string longWord(300, 'w');
  // The count is that of the source, 300, although only 259 bytes and the NUL fit in the buffer. A
  // caller can thus step over the whole word even when its copy was cut.
  EXPECT_EQ(CopyUntilDelimiter((longWord + ";").c_str(), ";", out), 300u);
  EXPECT_EQ(std::strlen(out), 259u);

  const char* cursor = "one::two::three";
  // Each call moves the cursor past the pattern as well as the text. When no pattern is left, it
  // takes the rest and stops on the NUL.
  TakeUntilPattern(&cursor, "::", out);
  EXPECT_STREQ(out, "one");
  TakeUntilPattern(&cursor, "::", out);
  EXPECT_STREQ(out, "two");
  TakeUntilPattern(&cursor, "::", out);
  EXPECT_STREQ(out, "three");
  EXPECT_EQ(*cursor, '\0');

  LString s;
  // The comma is not counted, so a caller going on to the next field has to step over it.
  EXPECT_EQ(CopyUntilCharToString("name,rest", ',', s), 4u);
  EXPECT_STREQ(s.c_str(), "name");
  EXPECT_EQ(CopyUntilCharToString("all", ',', s), 3u);
  EXPECT_STREQ(s.c_str(), "all");
}

TEST(CStringHelpers, ParseHex) {
  // Reading stops at the first character that is not a hex digit: 1f is 1 * 16 + 15 = 31.
  EXPECT_EQ(ParseHex("1fZ"), 31u);
  EXPECT_EQ(ParseHex("Z1"), 0u);
  EXPECT_EQ(ParseHex(""), 0u);
  EXPECT_EQ(ParseHex("DEADbeef"), 0xDEADBEEFu);
  EXPECT_EQ(ParseHex("123456789"), 0x23456789u);  // overflow wraps
}

}  // namespace

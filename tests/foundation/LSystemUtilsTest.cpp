#include "foundation/LSystemUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "foundation/LCodecs.h"
#include "tests/support/TestHome.h"

namespace {

TEST(SystemVersion, OneFixedModernVersionAboveEveryGate) {
  uint8_t major = 0, minor = 0, patch = 0;
  GetOSVersion(&major, &minor, &patch);
  EXPECT_GE(major, 26);  // later code compares with versions up to 26
  uint8_t again[3];
  GetOSVersion(&again[0], &again[1], &again[2]);
  EXPECT_EQ(again[0], major);
  EXPECT_EQ(again[1], minor);
  EXPECT_EQ(again[2], patch);
  EXPECT_TRUE(IsAccessibilityTrusted());
  EXPECT_TRUE(PromptAccessibilityTrust());
}

// A stand-in for xdg-open first on PATH that records each address it gets.
class OpenURLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = pwtest::MakeTempDir("open");
    log_ = dir_ + "/opened";
    const std::string script = dir_ + "/xdg-open";
    ASSERT_TRUE(pwtest::WriteFileText(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log_ + "'\n"));
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

  // Opens the text and returns what the opener was given.
  std::string Open(const char* text) {
    const size_t before = pwtest::ReadFileText(log_).size();
    EXPECT_TRUE(OpenURL(text));
    for (int i = 0; i < 1000; ++i) {  // the opener runs in the background
      std::string all = pwtest::ReadFileText(log_);
      if (all.size() > before && all.back() == '\n') return all.substr(before, all.size() - before - 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(not opened)";
  }

  std::string dir_, log_, oldPath_;
};

TEST_F(OpenURLTest, AddressesAndFilesReachTheOpenerAsOneArgument) {
  EXPECT_EQ(Open("example.com/a b"), "http://example.com/a%20b");
  EXPECT_EQ(Open("/tmp/report 1.pdf"), "file:///tmp/report%201.pdf");
  EXPECT_EQ(Open("file:///tmp/x"), "file:///tmp/x");
  EXPECT_EQ(Open("https://host/p?q=1&r=2#top"), "https://host/p?q=1&r=2#top");
  // No shell sees the text: a command substitution stays text.
  const std::string canary = dir_ + "/canary";
  const std::string hostile = "https://host/$(touch " + canary + ")";
  EXPECT_EQ(Open(hostile.c_str()).substr(0, 16), "https://host/$(t");
  EXPECT_FALSE(::access(canary.c_str(), F_OK) == 0);
  EXPECT_FALSE(OpenURL(""));
}

TEST(SystemTexts, StrlcpyUTF8CutsBeforeIncompleteCharacters) {
  const struct {
    const char* text;
    uint64_t size;
    const char* expect;
  } cases[] = {
      {"abc", 3, "ab"},
      {"a\xC3\xA9", 3, "a"},
      {"a\xC3\xA9", 4, "a\xC3\xA9"},
      {"\xC3\xA9x", 3, "\xC3\xA9"},
      {"a\xE2\x82\xAC", 4, "a"},             // three-byte euro sign cut
      {"\xF0\x9F\x98\x80z", 5, "\xF0\x9F\x98\x80"},  // four-byte character kept whole
      {"\xA9\xA9\xA9", 3, ""},               // only continuation bytes
      {"abc", 1, ""},
  };
  for (const auto& c : cases) {
    char buffer[16];
    EXPECT_EQ(StrlcpyUTF8(buffer, c.text, c.size), std::strlen(c.text));
    EXPECT_STREQ(buffer, c.expect) << c.text << " into " << c.size;
  }
}

TEST(SystemTexts, SplitURLAndSkipPastPattern) {
  const struct {
    const char *url, *host, *path;
  } cases[] = {{"http://www.example.com/a/b", "www.example.com", "/a/b"},
               {"https://host:8443/x?y=1", "host:8443", "/x?y=1"},
               {"https://host", "host", ""},
               {"host/p", "host", "/p"}};
  for (const auto& c : cases) {
    char host[kShortTextSize], path[64];
    EXPECT_EQ(SplitURL(c.url, host, path, sizeof path), std::strlen(c.path));
    EXPECT_STREQ(host, c.host);
    EXPECT_STREQ(path, c.path);
  }
  char host[kShortTextSize], path[4];
  EXPECT_EQ(SplitURL("http://h/abcdef", host, path, sizeof path), 7u);
  EXPECT_STREQ(path, "/ab");

  const char* text = "key=value;next";
  const char* cursor = text;
  EXPECT_TRUE(SkipPastPattern(&cursor, "="));
  EXPECT_STREQ(cursor, "value;next");
  EXPECT_FALSE(SkipPastPattern(&cursor, "#"));
  EXPECT_EQ(*cursor, '\0');
}

TEST(SystemTexts, StripMenuMnemonics) {
  char out[kShortTextSize];
  StripMenuMnemonics(out, "Save && &Close\tCtrl+W");
  EXPECT_STREQ(out, "Save & Close");
  StripMenuMnemonics(out, std::string(300, 'x').c_str());
  EXPECT_EQ(std::strlen(out), kShortTextSize - 1);
}

TEST(SystemTexts, JoinTextListsAndNamedValues) {
  LList<LTextPair> list;
  for (const char* t : {"one", "", "three"}) {
    auto* node = new LTextPair;
    node->strText = t;
    node->strSecondText = *t ? "b" : "";
    list.AddTail(node);
  }
  LString a, b;
  JoinTextLists(list, a, b);
  EXPECT_STREQ(a.c_str(), "one\r\n\r\n===================\r\n\r\nthree");
  EXPECT_STREQ(b.c_str(), "b\r\n\r\n===================\r\n\r\nb");

  LList<LNamedValue> values;
  SetNamedValue(values, "first", 1);
  SetNamedValue(values, "second", 2);
  SetNamedValue(values, "first", 3);
  SetNamedValue(values, "First", 4);  // case counts: a new node
  ASSERT_EQ(values.Count(), 3u);
  EXPECT_STREQ(values.pHead->szName, "First");
  EXPECT_EQ(values.pHead->pNext->pNext->nValue, 3);
}

TEST(SystemTexts, RandomLetters) {
  char letters[33];
  MakeRandomLetters(letters, 32);
  EXPECT_EQ(std::strlen(letters), 32u);
  for (char c : std::string(letters)) EXPECT_TRUE(c >= 'a' && c <= 'z');
  EXPECT_TRUE(g_bRandomSeeded);
}

TEST(SystemHardware, DisplayAdaptersListIsRefilled) {
  LStringList list;
  list.Add("stale");
  ListDisplayAdapters(list);
  for (uint64_t i = 0; i < list.Count(); ++i) EXPECT_STRNE(list[i], "stale");
  EXPECT_EQ(list.ppItems[list.Count()], nullptr);
}

}  // namespace

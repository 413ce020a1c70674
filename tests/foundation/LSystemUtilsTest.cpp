// The system version, what may be opened with the desktop's opener, and
// the UTF-8 and URL helpers.
#include "foundation/LSystemUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "foundation/LCodecs.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace {

// Calls the system helpers through their public functions and compares their answers, largely with
// small tables of inputs and expected results. The opener tests share a fixture that puts a
// recording script first on PATH and reads each address back from its log, so they check what
// would really be started. The bundle tests need PW_BUILD_DIR in the environment and build small
// folder trees for the lookups. The value tests follow one pattern: a pointer starts as null, is
// filled and refilled by the helpers, and is released at the end.
TEST(SystemVersion, OneFixedModernVersionAboveEveryGate) {
  uint8_t major = 0, minor = 0, patch = 0;
  GetOSVersion(&major, &minor, &patch);
  EXPECT_GE(major, 26);  // later code compares with versions up to 26
  // A second call into separate storage shows that the answer stays the same from call to call.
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
    // The script appends one line per call, so earlier addresses stay in the log and a reader must
    // skip them. The log path stands inside single quotes, so the folder name must not contain
    // one.
    ASSERT_TRUE(pwtest::WriteFileText(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log_ + "'\n"));
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    // The old PATH stays behind the new folder so that ordinary programs are still found. The
    // fallback matters when PATH is unset, because a null pointer must not be added to a string.
    env_.Set("PATH", (dir_ + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  }

  // Opens the text and returns what the opener was given.
  std::string Open(const char* text) {
    // The log's size before the call marks where the new record begins.
    const size_t before = pwtest::ReadFileText(log_).size();
    EXPECT_TRUE(OpenURL(text));
    // At most 1000 rounds of 10 ms, so an opener that never runs costs about ten seconds instead
    // of hanging the test.
    for (int i = 0; i < 1000; ++i) {  // the opener runs in the background
      std::string all = pwtest::ReadFileText(log_);
      if (all.size() > before && all.back() == '\n') return all.substr(before, all.size() - before - 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This text equals no expected address, so the caller's comparison fails with a readable
    // message.
    return "(not opened)";
  }

  // The same through the web-address opener.
  std::string OpenWeb(const char* text) {
    const size_t before = pwtest::ReadFileText(log_).size();
    // A refused address would fail here and then wait out the whole loop, so the tests call
    // OpenWebAddress directly for those.
    EXPECT_TRUE(OpenWebAddress(text));
    for (int i = 0; i < 1000; ++i) {
      std::string all = pwtest::ReadFileText(log_);
      if (all.size() > before && all.back() == '\n') return all.substr(before, all.size() - before - 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(not opened)";
  }

  std::string dir_, log_;
  pwtest::ScopedEnv env_;
};

TEST_F(OpenURLTest, AddressesAndFilesReachTheOpenerAsOneArgument) {
  EXPECT_EQ(Open("example.com/a b"), "http://example.com/a%20b");
  EXPECT_EQ(Open("/tmp/report 1.pdf"), "file:///tmp/report%201.pdf");
  EXPECT_EQ(Open("file:///tmp/x"), "file:///tmp/x");
  EXPECT_EQ(Open("https://host/p?q=1&r=2#top"), "https://host/p?q=1&r=2#top");
  // No shell sees the text: a command substitution stays text.
  const std::string canary = dir_ + "/canary";
  const std::string hostile = "https://host/$(touch " + canary + ")";
  // Only the first 16 characters are compared, up to the "t" of "touch", because the rest contains
  // the escaped space and a temporary folder name that varies.
  EXPECT_EQ(Open(hostile.c_str()).substr(0, 16), "https://host/$(t");
  // This check must follow Open, which returns only after the opener has written its line;
  // earlier, a missing file would prove nothing.
  EXPECT_FALSE(::access(canary.c_str(), F_OK) == 0);
  EXPECT_FALSE(OpenURL(""));
}

TEST_F(OpenURLTest, OnlyWebMailAndFileAddressesAreOpened) {
  EXPECT_EQ(Open("mailto:help@example.com"), "mailto:help@example.com");
  // The colon here comes before a port, so "localhost" must not be taken for a scheme and refused.
  EXPECT_EQ(Open("localhost:8080/a"), "http://localhost:8080/a");
  // Only the scheme at the start decides; "file:" inside the query changes nothing.
  EXPECT_EQ(Open("http://host/?next=file:///etc/passwd"), "http://host/?next=file:///etc/passwd");
  const char* const refused[] = {"javascript:alert(1)", "smb://host/share", "ftp://host/f", "data:text/html,x"};
  for (const char* text : refused) EXPECT_FALSE(OpenURL(text)) << text;
}

// Addresses from downloaded data: only web and mail addresses reach the
// opener; files and scripts do nothing.
TEST_F(OpenURLTest, WebAddressesOnly) {
  // The rule is stricter than OpenURL's: a bare host or path is not completed but refused, and
  // "https:" without the two slashes does not count. The case of the scheme does not matter.
  const struct {
    const char* text;
    bool web;
  } cases[] = {{"https://example.com/a", true}, {"HTTP://example.com", true},   {"mailto:a@b.c", true},
               {"file:///etc/passwd", false},   {"javascript:alert(1)", false}, {"/etc/passwd", false},
               {"example.com", false},          {"https:example.com", false},   {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsWebAddress(c.text), c.web) << c.text;
    // Only the refused rows reach the opener function, so the loop starts no program.
    if (!c.web) {
      EXPECT_FALSE(OpenWebAddress(c.text)) << c.text;
    }
  }
  EXPECT_FALSE(IsWebAddress(nullptr));
  // The opener gets the address escaped, as one argument.
  EXPECT_EQ(OpenWeb("https://example.com/a b"), "https://example.com/a%20b");
}

// The size counts the terminator, and the result is the full length of the source, as with
// strlcpy. For "a\xC3\xA9" into 3 bytes there is room for two; the second would be the lone lead
// byte C3, so only "a" is stored while 3 is returned.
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
      {"a\xE2\x82\xAC", 4, "a"},                     // three-byte euro sign cut
      {"\xF0\x9F\x98\x80z", 5, "\xF0\x9F\x98\x80"},  // four-byte character kept whole
      {"\xA9\xA9\xA9", 3, ""},                       // only continuation bytes
      {"abc", 1, ""},
  };
  for (const auto& c : cases) {
    // Larger than every size in the table, so no row can write past it.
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
    // The result is the length of the path part, which keeps its leading slash and query; the host
    // keeps its port but loses the scheme.
    EXPECT_EQ(SplitURL(c.url, host, path, sizeof path), std::strlen(c.path));
    EXPECT_STREQ(host, c.host);
    EXPECT_STREQ(path, c.path);
  }
  char host[kShortTextSize], path[4];
  // Four bytes hold three characters and the terminator, so "/abcdef" is cut to "/ab". The result
  // is still 7, which lets a caller notice the cut.
  EXPECT_EQ(SplitURL("http://h/abcdef", host, path, sizeof path), 7u);
  EXPECT_STREQ(path, "/ab");

  const char* text = "key=value;next";
  const char* cursor = text;
  EXPECT_TRUE(SkipPastPattern(&cursor, "="));
  EXPECT_STREQ(cursor, "value;next");
  // A failed search moves the cursor to the end of the text, so a caller who wants to try another
  // pattern must keep its own copy of the position.
  EXPECT_FALSE(SkipPastPattern(&cursor, "#"));
  EXPECT_EQ(*cursor, '\0');
}

TEST(SystemTexts, StripMenuMnemonics) {
  char out[kShortTextSize];
  // A doubled ampersand becomes one, a single one disappears, and the tab ends the text together
  // with the shortcut after it.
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
    // The middle node is empty in both texts, so the expected results show that it adds neither a
    // line nor a second separator.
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
  // An existing name is updated in place, while a new one goes to the head. After the four calls
  // the order is First (4), second (2), first (3), which is why the updated node is third.
  SetNamedValue(values, "first", 3);
  SetNamedValue(values, "First", 4);  // case counts: a new node
  ASSERT_EQ(values.Count(), 3u);
  EXPECT_STREQ(values.pHead->szName, "First");
  EXPECT_EQ(values.pHead->pNext->pNext->nValue, 3);
}

TEST(SystemTexts, RandomLetters) {
  char letters[33];
  // The count is of letters without the terminator, so the buffer needs one byte more.
  MakeRandomLetters(letters, 32);
  EXPECT_EQ(std::strlen(letters), 32u);
  for (char c : std::string(letters)) EXPECT_TRUE(c >= 'a' && c <= 'z');
  EXPECT_TRUE(g_bRandomSeeded);
}

TEST(SystemHardware, DisplayAdaptersListIsRefilled) {
  LStringList list;
  // An entry from before the call must be gone afterwards. The loop below may run zero times,
  // since a machine may have no adapter to list.
  list.Add("stale");
  ListDisplayAdapters(list);
  for (uint64_t i = 0; i < list.Count(); ++i) EXPECT_STRNE(list[i], "stale");
  // The item array carries a null pointer after its last entry, also when the list is empty.
  EXPECT_EQ(list.ppItems[list.Count()], nullptr);
}

}  // namespace

namespace {

// ---- Bundle ----

TEST(Bundle, TheBuildTreeIsTheBundle) {
  const LBundle* bundle = GetMainBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle, GetMainBundle());
  const char* build = std::getenv("PW_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  char real[PATH_MAX];
  // The bundle path is compared with the resolved form, so a build folder reached through a
  // symbolic link still matches.
  ASSERT_NE(::realpath(build, real), nullptr);
  EXPECT_EQ(std::string(bundle->strBundlePath.c_str()), real);
  EXPECT_EQ(std::string(bundle->strResourcesPath.c_str()), std::string(real) + "/share/pursewell");
  char folder[kShortTextSize];
  GetResourcesFolder(folder, sizeof folder);
  EXPECT_STREQ(folder, bundle->strResourcesPath.c_str());
  EXPECT_STREQ(bundle->strIdentifier.c_str(), "com.qxvsoftware.pursewell");
  // Neither start value is an expected answer, so both numbers must really have been written.
  int major = 0, minor = -1;
  ASSERT_TRUE(GetBundleVersion(bundle, &major, &minor));
  EXPECT_EQ(major, 7);
  EXPECT_EQ(minor, 0);

  PlatformValue* url = nullptr;
  // The pointer is both read and written: a value already in it is released first, so it has to
  // start as null.
  CopyResourcesURL(url);
  ASSERT_NE(url, nullptr);
  char text[kShortTextSize];
  CFStringToUTF8(url, text, sizeof text);
  EXPECT_EQ(std::string(text), "file://" + std::string(real) + "/share/pursewell/");
  CopyExecutableURL(url);  // releases the old value
  CFStringToUTF8(url, text, sizeof text);
  EXPECT_EQ(std::string(text).substr(0, 8), "file:///");
  EXPECT_EQ(std::string(text).back(), 's');  // .../foundation_tests
  ReleaseValue(url);
  EXPECT_EQ(url, nullptr);
}

TEST(Bundle, EnvironmentNamesAnotherTree) {
  const std::string tree = pwtest::MakeTempDir("tree");
  pwtest::ScopedEnv env;
  env.Set("PW_BUNDLE_DIR", tree.c_str());
  // The variable takes effect at the call, even if the bundle was asked for before. Nothing
  // creates share/pursewell in the new tree, so the path is built without needing the folder.
  EXPECT_STREQ(GetMainBundle()->strResourcesPath.c_str(), (tree + "/share/pursewell").c_str());
}

// Words before the number are skipped and a missing minor part counts as 0, so "3" gives 3 and 0.
// An empty text fails, and the numbers are then left unchecked.
TEST(Bundle, VersionTextsAndApplicationLookup) {
  const struct {
    const char* text;
    bool ok;
    int major, minor;
  } cases[] = {
      {"7.00", true, 7, 0}, {"Version 7.00", true, 7, 0}, {"12.5", true, 12, 5}, {"3", true, 3, 0}, {"", false, 0, 0}};
  for (const auto& c : cases) {
    LBundle b;
    b.strVersion = c.text;
    int major = -1, minor = -1;
    EXPECT_EQ(GetBundleVersion(&b, &major, &minor), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(major, c.major) << c.text;
      EXPECT_EQ(minor, c.minor) << c.text;
    }
  }

  // An application tree in the user's applications folder, with its program.
  const std::string apps = pwtest::TestHome() + "/.local/share/applications";
  const std::string tree = apps + "/Ledger.app";
  pwtest::RunProgram({"mkdir", "-p", tree + "/bin"});
  ASSERT_TRUE(pwtest::WriteFileText(tree + "/bin/ledger", "#!/bin/sh\n"));
  char path[kShortTextSize];
  EXPECT_TRUE(FindApplicationBundle(path, "Ledger.app"));
  EXPECT_EQ(std::string(path), tree);
  GetFirstExecutableInBundle(path, tree.c_str());
  EXPECT_EQ(std::string(path), tree + "/bin/ledger");
  // The buffer still holds the ledger path from the call before, so the empty text shows that a
  // failed lookup clears it.
  GetFirstExecutableInBundle(path, apps.c_str());
  EXPECT_STREQ(path, "");

  // Only the system-wide folder holds it: that path, and true.
  const std::string shared = pwtest::MakeTempDir("share");
  pwtest::ScopedEnv env;
  env.Set("XDG_DATA_DIRS", (shared + ":/usr/share").c_str());
  pwtest::RunProgram({"mkdir", "-p", shared + "/applications/Other.app"});
  EXPECT_TRUE(FindApplicationBundle(path, "Other.app"));
  EXPECT_EQ(std::string(path), shared + "/applications/Other.app");
  // A failed lookup still fills the path, with the place in the shared folder where the bundle
  // would be. Callers must go by the result, not by the text.
  EXPECT_FALSE(FindApplicationBundle(path, "Missing.app"));
  EXPECT_EQ(std::string(path), shared + "/applications/Missing.app");
  // Without the variable the first standard data folder, /usr/local/share, is used.
  env.Set("XDG_DATA_DIRS", nullptr);
  GetApplicationsFolder(path);
  EXPECT_STREQ(path, "/usr/local/share/applications");
}

// ---- Property lists and strings ----

TEST(SystemValues, PlistFilesAndDictionaryLookups) {
  const std::string file = pwtest::MakeTempDir("plist") + "/Version.plist";
  ASSERT_TRUE(pwtest::WriteFileText(file,
                                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                    "<key>ProductVersion</key><string>14.0</string><key>Build</key><integer>7</integer>"
                                    "</dict></plist>"));
  PlatformValue* dict = nullptr;
  ASSERT_TRUE(LoadPlistAsMutable(dict, file.c_str()));
  EXPECT_TRUE(DictionaryHasKey(dict, "ProductVersion"));
  EXPECT_FALSE(DictionaryHasKey(dict, "productversion"));
  PlatformValue* value = nullptr;
  ASSERT_TRUE(GetDictionaryValue(dict, "ProductVersion", &value));
  char text[kShortTextSize];
  EXPECT_TRUE(CFStringValueToCString(text, value));
  EXPECT_STREQ(text, "14.0");
  ASSERT_TRUE(GetDictionaryValue(dict, "Build", &value));
  EXPECT_FALSE(CFStringValueToCString(text, value));  // a number is not a text
  EXPECT_STREQ(text, "");
  LString heap("kept");
  // The two conversions differ on failure: the fixed buffer is emptied, while the heap string
  // keeps its old text.
  EXPECT_FALSE(CFStringValueToHeapString(heap, value));
  EXPECT_STREQ(heap.c_str(), "kept");

  PlatformValue* list = nullptr;
  ASSERT_TRUE(LoadPlistFile(list, file.c_str()));
  // This failure releases the old value and leaves null, so list needs no release later.
  // LoadPlistAsMutable below does the opposite and keeps what it had.
  EXPECT_FALSE(LoadPlistFile(list, (file + ".missing").c_str()));
  EXPECT_EQ(list, nullptr);  // the old value was released
  ASSERT_TRUE(pwtest::WriteFileText(file, "<plist><array/></plist>"));
  EXPECT_FALSE(LoadPlistAsMutable(dict, file.c_str()));  // not a dictionary: dict kept
  EXPECT_TRUE(DictionaryHasKey(dict, "Build"));
  ReleaseValue(dict);
}

TEST(SystemValues, StringsConvertBetweenUtf8AndTheSystemForm) {
  PlatformValue* s = nullptr;
  CFStringFromUTF8(s, "caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(s->text.size(), 7u);  // UTF-16 units: the emoji is a pair
  LString heap;
  CFStringToHeapString(s, heap);
  EXPECT_STREQ(heap.c_str(), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  char small[5];
  // The result is the full UTF-8 length, 3 + 2 + 1 + 4 = 10 bytes, whatever fits. Five bytes leave
  // room for four, and "caf" plus a two-byte character would need five.
  EXPECT_EQ(CFStringToUTF8(s, small, sizeof small), 10u);
  EXPECT_STREQ(small, "caf");  // the two-byte character does not fit

  CFStringFromUTF8(s, "ok\xFFrest");  // damaged: up to the invalid byte
  CFStringToHeapString(s, heap);
  EXPECT_STREQ(heap.c_str(), "ok");
  ReleaseValue(s);

  // CreateCFString refuses damaged text as a whole, whereas CFStringFromUTF8 above keeps the part
  // before the damage.
  EXPECT_FALSE(CreateCFString("bad\xC3", &s));
  ASSERT_TRUE(CreateCFString("good", &s));
  char text[kShortTextSize];
  EXPECT_TRUE(CFStringValueToCString(text, s));
  EXPECT_STREQ(text, "good");
  ReleaseValue(s);

  // A null value empties the heap string, which still held "ok"; a value of the wrong type, by
  // contrast, leaves it alone.
  CFStringToHeapString(nullptr, heap);
  EXPECT_STREQ(heap.c_str(), "");
  EXPECT_EQ(CFStringToUTF8(nullptr, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");

  CFStringFromUTF8(s, std::string(300, 'x').c_str());
  // A text that is too long is cut and still answers true, so the result does not tell a caller
  // about the loss.
  EXPECT_TRUE(CFStringValueToCString(text, s));
  EXPECT_EQ(std::strlen(text), kShortTextSize - 1);
  ReleaseValue(s);
}

}  // namespace

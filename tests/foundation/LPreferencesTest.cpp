// The program's settings: keys, texts, numbers, protected values and the
// walks over sections.
#include "foundation/LPreferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "foundation/LPreferenceDomain.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformFiles.h"
#include "testsupport/TestHome.h"

namespace {

const char kDomain[] = "com.qxvsoftware.pursewell";

std::string DomainFile(const char* domain = kDomain) {
  LString path;
  EXPECT_TRUE(GetPreferenceDomainFile(domain, path));
  return path.c_str();
}

// The default "(none)" tells an absent value from one stored as empty text. The buffer holds 259
// bytes and the NUL, so longer values come back cut; GetProfileLongString gives them whole.
std::string Get(const char* section, const char* key, const char* def = "(none)") {
  char out[kShortTextSize];
  GetCurrentUserProfileString(section, key, def, out);
  return out;
}

// Each test starts with an empty domain of its own.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = pwtest::MakeTempDir("config");
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  std::string config_;
};

TEST_F(Preferences, KeyNamesJoinSectionAndKey) {
  char name[kProfileKeyNameSize];
  MakeProfileKeyName(name, "Email", "SMTPUserName");
  EXPECT_STREQ(name, "Email/SMTPUserName");
  // A section that already ends in a slash gets no second one. Names too long for the buffer are
  // cut to fit, leaving room for the NUL.
  MakeProfileKeyName(name, "PushNotifications/5/", "Shown");
  EXPECT_STREQ(name, "PushNotifications/5/Shown");
  MakeProfileKeyName(name, std::string(400, 's').c_str(), std::string(400, 'k').c_str());
  EXPECT_EQ(std::strlen(name), kProfileKeyNameSize - 1);

  // One slash at the end is dropped, then the text after the last slash is taken: "A//" becomes
  // "A/", after whose slash nothing is left.
  const struct {
    const char *path, *last;
  } cases[] = {{"A/B/", "B"}, {"AB", "AB"}, {"A/B", "B"}, {"A//", ""}, {"", ""}};
  for (const auto& c : cases) {
    char out[kShortTextSize];
    GetLastKeyComponent(out, c.path);
    EXPECT_STREQ(out, c.last) << c.path;
  }
}

TEST_F(Preferences, TextsRoundTripThroughAPrivateFileWithExactKeys) {
  char out[kShortTextSize];
  EXPECT_FALSE(GetCurrentUserProfileString("Email", "SMTPUserName", "dflt", out));
  EXPECT_EQ(Get("Email", "SMTPUserName", "dflt"), "dflt");
  ASSERT_TRUE(SetProfileString("Email", "SMTPUserName", "anne@example.com"));
  EXPECT_EQ(Get("Email", "SMTPUserName"), "anne@example.com");
  // Keys keep slashes, commas, '=' and '#'; values keep line breaks.
  const std::string odd = "line one\r\nline two\\ with = and # signs";
  ASSERT_TRUE(SetProfileString("Win/Main, Report", "Col=1#x", odd.c_str()));
  LString value;
  EXPECT_TRUE(GetProfileLongString(kPreferenceCurrentUser, "Win/Main, Report", "Col=1#x", "", value));
  EXPECT_EQ(std::string(value.c_str()), odd);
  EXPECT_TRUE(ProfileValueExists("Email", "SMTPUserName"));
  EXPECT_TRUE(ProfileKeyExists(kPreferenceCurrentUser, "Email/SMTPUserName"));
  EXPECT_FALSE(ProfileValueExists("Email", "Other"));

  const std::string file = DomainFile();
  EXPECT_EQ(file, config_ + "/com.qxvsoftware.pursewell.conf");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string text = pwtest::ReadFileText(file);
  EXPECT_NE(text.find("Email/SMTPUserName=anne@example.com\n"), std::string::npos) << text;

  // Another process's change (a new file) is seen at the next read.
  ASSERT_TRUE(pwtest::WriteFileText(file, text + "Email/SMTPServer=mail.example.com\n"));
  EXPECT_EQ(Get("Email", "SMTPServer"), "mail.example.com");
  EXPECT_EQ(Get("Email", "SMTPUserName"), "anne@example.com");

  ASSERT_TRUE(DeleteProfileValue(kPreferenceCurrentUser, "Email", "SMTPUserName"));
  EXPECT_EQ(Get("Email", "SMTPUserName"), "(none)");
  EXPECT_EQ(Get("Email", "SMTPServer"), "mail.example.com");
}

TEST_F(Preferences, LongValuesAreCutWholeInFixedBuffers) {
  std::string longValue(258, 'x');
  longValue += "\xC3\xA9tail";  // the two-byte character would straddle byte 259
  // The short buffer has room for 259 bytes and the NUL. After 258 x the two bytes of the accented
  // letter would be numbers 259 and 260, so the whole letter is left out and 258 bytes remain.
  ASSERT_TRUE(SetProfileString("S", "K", longValue.c_str()));
  EXPECT_EQ(Get("S", "K"), std::string(258, 'x'));
  LString whole;
  GetProfileLongString(kPreferenceCurrentUser, "S", "K", "", whole);
  EXPECT_EQ(std::string(whole.c_str()), longValue);
  EXPECT_EQ(Get("S", "Missing", std::string(300, 'd').c_str()), std::string(259, 'd'));
}

TEST_F(Preferences, Numbers) {
  SetProfileInt("N", "Count", -42);
  EXPECT_EQ(Get("N", "Count"), "-42");
  // Numbers are read from the front up to the first character that does not fit, so "12abc" gives
  // 12, and a comma is not a decimal point. Absent and empty both give the default. The last row
  // is too large: the 64-bit reader stops at INT64_MAX, and the int is the strtol result cut down
  // to int, which with a 64-bit long is -1.
  const struct {
    const char* text;  // null: absent
    int asInt;
    int64_t asInt64;
    double asDouble;
  } cases[] = {
      {nullptr, 7, 7, 7.5},
      {"", 7, 7, 7.5},
      {"12abc", 12, 12, 12},
      {"  -3", -3, -3, -3},
      {"2.5", 2, 2, 2.5},
      {"2,5", 2, 2, 2.5},
      {"99999999999999999999", static_cast<int>(std::strtol("99999999999999999999", nullptr, 10)), INT64_MAX, 1e20},
  };
  for (const auto& c : cases) {
    if (c.text)
      SetProfileString("N", "V", c.text);
    else
      DeleteProfileValue(kPreferenceCurrentUser, "N", "V");
    EXPECT_EQ(GetProfileInt("N", "V", 7), c.asInt) << (c.text ? c.text : "absent");
    EXPECT_EQ(GetProfileInt64("N", "V", 7), c.asInt64) << (c.text ? c.text : "absent");
    EXPECT_DOUBLE_EQ(GetProfileDouble("N", "V", 7.5), c.asDouble) << (c.text ? c.text : "absent");
  }
}

TEST_F(Preferences, ProtectedValuesAreEncipheredAndRoundTrip) {
  ASSERT_TRUE(WriteProfileSecret("Email", "SMTPPassword", "secret7"));
  const std::string file = pwtest::ReadFileText(DomainFile());
  EXPECT_EQ(file.find("secret7"), std::string::npos) << file;
  LString stored;
  // The enciphered text is stored under the key name with "__" in front; WriteProfileSecret and
  // GetProfileSecret take the name without it.
  ASSERT_TRUE(GetProfileLongString(kPreferenceCurrentUser, "Email", "__SMTPPassword", "", stored));
  EXPECT_EQ(stored.nLength, 12u);  // 7 characters and the NUL: one block, 12 base64 characters
  char out[kShortTextSize];
  GetProfileSecret("Email", "SMTPPassword", out);
  EXPECT_STREQ(out, "secret7");

  LString protectedText;
  EncryptProfileSecret(protectedText, "eight ch");  // 8 characters: two blocks
  // With the NUL these are 9 bytes, padded to 16; base64 turns each started group of 3 bytes into
  // 4 characters, so 6 groups make 24.
  EXPECT_EQ(protectedText.nLength, 24u);
  const std::string longSecret(100, 'p');  // base64 over 76 characters: a line break
  EncryptProfileSecret(protectedText, longSecret.c_str());
  EXPECT_NE(std::string(protectedText.c_str()).find("\r\n"), std::string::npos);
  ASSERT_TRUE(WriteProfileSecret("Email", "Long", longSecret.c_str()));
  GetProfileSecret("Email", "Long", out);
  EXPECT_EQ(std::string(out), longSecret);

  // An empty text is stored as the empty text and read back as one.
  ASSERT_TRUE(WriteProfileSecret("Email", "Empty", ""));
  // Reading gives an empty text for an empty and for an absent secret alike; this check is what
  // tells them apart.
  EXPECT_TRUE(ProfileValueExists("Email", "__Empty"));
  GetProfileSecret("Email", "Empty", out);
  EXPECT_STREQ(out, "");
  GetProfileSecret("Email", "Absent", out);
  EXPECT_STREQ(out, "");

  // Damaged text deciphers to something, never past the buffer.
  char damaged[kShortTextSize] = "!!not base64 at all!!";
  DecryptProfileSecret(damaged);
  EXPECT_LT(std::strlen(damaged), kShortTextSize);
}

TEST_F(Preferences, KeyPathsAndSubKeyWalksIgnoreCaseAndFileOrder) {
  // Written by hand in an order that is neither sorted nor case-sorted.
  ASSERT_TRUE(pwtest::WriteFileText(DomainFile(),
                                    "# written by hand\n"
                                    "Win/c=3\n"
                                    "Win/b/x=1\n"
                                    "Other/z=0\n"
                                    "Win/A/y=2\n"
                                    "damaged line without a separator\n"));
  char key[kShortTextSize] = "";
  std::string walk;
  // The last name found is passed back in to get the next one. It goes in as a copy because key is
  // also the buffer written to; the temporary string lives until the call is done.
  for (bool more = GetNextProfileSubKey(kPreferenceCurrentUser, "Win/", "", key); more;
       more = GetNextProfileSubKey(kPreferenceCurrentUser, "Win/", std::string(key).c_str(), key))
    walk += std::string(key) + ",";
  // Only the part after "Win/" up to the next slash is given. c is a plain value with nothing
  // below it and counts too, while Other/z and the damaged line do not show up.
  EXPECT_EQ(walk, "A,b,c,");
  EXPECT_FALSE(GetNextProfileSubKey(kPreferenceCurrentUser, "None/", "", key));

  // Makes an entry for each part that ends in a slash, with the part's own name as its value: "A/"
  // holds "A" and "A/B/" holds "B". C has no slash after it and gets no such entry.
  EXPECT_TRUE(CreateProfileKeyPath(kPreferenceCurrentUser, "A/B/C"));
  EXPECT_EQ(Get("A", ""), "A");  // the entry "A/"
  EXPECT_EQ(Get("A/B/", ""), "B");
  EXPECT_FALSE(ProfileKeyExists(kPreferenceCurrentUser, "A/B/C/"));
  SetProfileString("A/B/", "", "kept");
  EXPECT_TRUE(CreateProfileKeyPath(kPreferenceCurrentUser, "//A//B/"));
  EXPECT_EQ(Get("A/B/", ""), "kept");
  EXPECT_TRUE(ProfileKeyExists(kPreferenceCurrentUser, "A//"));
}

TEST_F(Preferences, EnumerationAndKeyHandles) {
  for (const char* k : {"Sec/Sub/a", "Sec/Sub/b/", "Sec/Sub/c/d", "sec/SUB/E", "Sec/Subx/f", "Sec/g"})
    ASSERT_TRUE(PreferenceSetValue(kDomain, k, "v"));
  std::string seen;
  char out[kShortTextSize];
  for (uint64_t i = 0; EnumProfileValue(kPreferenceCurrentUser, out, &i, "Sec", "Sub"); ++i)
    seen += std::string(out) + ",";
  // Only direct values under Sec/Sub count: c/d lies one level deeper and Subx is another section.
  // Case is ignored, so sec/SUB/E belongs here, and b/ is given without its slash.
  EXPECT_EQ(seen, "a,b,E,");
  uint64_t index = 0;
  EXPECT_TRUE(EnumProfileValue(kPreferenceCurrentUser, out, &index, "Sec", ""));
  EXPECT_STREQ(out, "g");
  index = 0;
  EXPECT_FALSE(EnumProfileValue(kPreferenceCurrentUser, out, &index, "", ""));

  LProfileKey root;
  CopyStringBounded(root.szPath, "Sec", sizeof root.szPath);
  LProfileKey sub;
  root.OpenSubKey("Sub", &sub);
  EXPECT_STREQ(sub.szName, "Sub");
  // The path of an opened key ends in a slash, so a deeper key can be opened from it by adding its
  // name; the root path above has none and gets one.
  EXPECT_STREQ(sub.szPath, "Sec/Sub/");
  LProfileKey deeper;
  sub.OpenSubKey("c", &deeper);
  EXPECT_STREQ(deeper.szPath, "Sec/Sub/c/");
  EXPECT_TRUE(root.HasSubKey("Sub"));
  EXPECT_TRUE(sub.HasSubKey("c"));
  EXPECT_FALSE(sub.HasSubKey("a"));
}

TEST_F(Preferences, OtherProgramsHaveTheirOwnDomain) {
  ASSERT_TRUE(WriteProfileStringForApp(kPreferenceCurrentUser, "LedgerPro", "Settings", "Ref", "x"));
  const std::string text = pwtest::ReadFileText(config_ + "/com.qxvsoftware.ledgerpro.conf");
  EXPECT_EQ(text, "Settings/Ref=x\n");
  EXPECT_EQ(Get("Settings", "Ref"), "(none)");
  // This name would lead out of the configuration folder, and the write is refused.
  EXPECT_FALSE(WriteProfileStringForApp(kPreferenceCurrentUser, "../escape", "S", "K", "v"));
}

TEST_F(Preferences, WritersInTwoProcessesLoseNothing) {
  constexpr int kKeys = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      bool ok = true;
      // The call stands before "&& ok", so after a failure the remaining writes are still made.
      // Each write puts a new file in place of the old one, so the two processes must take turns,
      // or one would drop keys the other had just added.
      for (int i = 0; i < kKeys; ++i)
        ok = SetProfileString(("P" + std::to_string(c)).c_str(), std::to_string(i).c_str(), "v") && ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  LStringList keys;
  ASSERT_TRUE(PreferenceGetKeyList(kDomain, keys));
  EXPECT_EQ(keys.Count(), 2u * kKeys);
}

// Global because the hook is a plain function without arguments; only the child sets it.
int g_writtenFd = -1;

// Tells the parent that the new file is written, then waits to be killed.
void SignalWrittenAndWait() {
  char c = 'w';
  (void)!::write(g_writtenFd, &c, 1);
  for (;;) ::pause();
}

TEST_F(Preferences, AKilledWriteKeepsTheOldFileAndTheNextWriteRemovesItsLeftover) {
  ASSERT_TRUE(SetProfileString("S", "K", "old"));
  int written[2];
  ASSERT_EQ(::pipe(written), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(written[0]);
    g_writtenFd = written[1];
    // Set after the fork, so the hook exists in the child only and the parent's later write runs
    // through.
    PlatformSetCopyStepHookForTesting(SignalWrittenAndWait);
    SetProfileString("S", "K", std::string(100000, 'n').c_str());
    ::_exit(0);
  }
  ::close(written[1]);
  // The read blocks until the hook has run. With the parent's own write end closed, a child that
  // ended early gives a read of 0 and a failed test instead of an endless wait.
  char c = 0;
  ASSERT_EQ(::read(written[0], &c, 1), 1);  // the new file is written, not yet renamed
  ::close(written[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  const std::string file = DomainFile();
  const std::string name = file.substr(file.rfind('/') + 1);
  EXPECT_EQ(pwtest::ReadFileText(file), "S/K=old\n");
  EXPECT_EQ(pwtest::FolderNames(config_).size(), 3u);  // the file, its lock file and the leftover
  // The lock file the killed process left on disk does not hold up this write; it stays afterwards
  // too, while the leftover goes.
  EXPECT_TRUE(SetProfileString("S", "K", "newer"));
  EXPECT_EQ(pwtest::ReadFileText(file), "S/K=newer\n");
  EXPECT_EQ(pwtest::FolderNames(config_), (std::set<std::string>{name, name + ".lock"}));
}

TEST_F(Preferences, AWriteThatCannotBeStoredSaysSoAndChangesNothing) {
  ASSERT_TRUE(SetProfileString("S", "K", "old"));
  // The configuration folder becomes a path below a plain file.
  const std::string blocker = config_ + "/file";
  // No folder can be made below a plain file, so the write has nowhere to go, whatever rights the
  // test runs with.
  ASSERT_TRUE(pwtest::WriteFileText(blocker, "x"));
  ::setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
  EXPECT_FALSE(SetProfileString("S", "K", "new"));
  // The old value is not served from memory: the read follows the folder set at that moment.
  EXPECT_EQ(Get("S", "K"), "(none)");
  ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  EXPECT_EQ(Get("S", "K"), "old");
}

}  // namespace

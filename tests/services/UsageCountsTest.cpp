// The usage counts file, the usage sample and the split tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "foundation/LPreferences.h"
#include "services/LUsageCounts.h"
#include "testsupport/TestHome.h"

namespace {

// Tests the counts file, the sample text made from the counts, and the split-test answers kept in
// the SVar setting. The counts tests share the one object behind GetUsageCounts(): SetCounts fills
// it, setting nLength as well as the entries because the two are separate fields. A save, a reset
// to capacity 0 and a load then make sure that what is compared came from the disk. The split
// tests write SVar directly or let a draw append to it, then read the text back.
void SetCounts(std::initializer_list<LUsageCount> entries) {
  LUsageCounts& counts = GetUsageCounts();
  counts.entries.assign(entries.begin(), entries.end());
  counts.nLength = static_cast<uint32_t>(entries.size());
}

std::string CountsPath() {
  char path[kShortTextSize];
  GetUsageCountsPath(path);
  return path;
}

// Shifts give the low byte first whatever the machine's own order: 0x1234 becomes the bytes 34 12
// 00 00.
std::string LE32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

TEST(UsageCounts, FileRoundTripsLittleEndianAndPrivate) {
  SetCounts({{0x1234, 7}, {-2, 300}});
  ASSERT_TRUE(SaveUsageCounts());
  // The file is the number of entries, then a code and a count for each, all 32 bits wide: 4 + 2 *
  // 8 = 20 bytes here. The code -2 is stored as 0xFFFFFFFE.
  EXPECT_EQ(pwtest::ReadFileText(CountsPath()), LE32(2) + LE32(0x1234) + LE32(7) + LE32(0xFFFFFFFE) + LE32(300));
  EXPECT_EQ(pwtest::PathMode(CountsPath()) & 0777, 0600u);
  ResetUsageCountsCapacity(0);
  LoadUsageCounts();
  const LUsageCounts& counts = GetUsageCounts();
  ASSERT_EQ(counts.nLength, 2u);
  EXPECT_EQ(counts.entries[1].nCode, -2);
  EXPECT_EQ(counts.entries[1].nCount, 300);
  DeleteUsageCounts();
  DeleteUsageCounts();  // a missing file is no error
}

TEST(UsageCounts, DeclaredLengthsAreBounded) {
  struct Case {
    std::string file;
    uint32_t loaded;
  };
  std::string many = LE32(1000);
  for (int i = 0; i < 1000; ++i) many += LE32(i + 1) + LE32(1);
  // The declared length is only an upper limit. 1000 is cut to 256; 0 ignores the pair behind it;
  // 3 followed by three words holds one whole pair and a lone code, so 1 is loaded; 0xFFFFFFFF
  // with one pair behind it also loads 1.
  const Case kCases[] = {{many, 256},
                         {LE32(0) + LE32(5) + LE32(5), 0},
                         {LE32(3) + LE32(5) + LE32(6) + LE32(7), 1},  // cut short
                         {LE32(0xFFFFFFFF) + LE32(9) + LE32(9), 1}};
  for (const Case& c : kCases) {
    ResetUsageCountsCapacity(0);
    ASSERT_TRUE(pwtest::WriteFileText(CountsPath(), c.file));
    LoadUsageCounts();
    EXPECT_EQ(GetUsageCounts().nLength, c.loaded);
  }
  DeleteUsageCounts();
  ResetUsageCountsCapacity(0);
  LoadUsageCounts();
  EXPECT_EQ(GetUsageCounts().nLength, 0u);
  LString sample("stale");
  MakeUsageSample(sample);
  EXPECT_STREQ(sample.c_str(), "");
}

TEST(UsageCounts, Sample) {
  struct Case {
    std::initializer_list<LUsageCount> entries;
    const char* sample;
  };
  // A code keeps its low 16 bits, so 0x12345 gives 2345, and a count stops at FF, so 300 gives FF.
  // The repeated 0x00AB appears once. With code 0 in front, the 7 behind it gives no sample at
  // all.
  const Case kCases[] = {{{{0x12345, 300}}, "&usage=2345FF"},
                         {{{0x00AB, 3}, {0, 1}, {0x00AB, 3}}, "&usage=00AB03"},
                         {{{0, 5}, {7, 5}}, ""}};
  for (const Case& c : kCases) {
    SetCounts(c.entries);
    LString sample;
    MakeUsageSample(sample);
    EXPECT_STREQ(sample.c_str(), c.sample);
  }
}

// A copy of the program killed while saving leaves a file that loads whole:
// the old counts or the new ones, never a mix or a cut file.
TEST(UsageCounts, SurvivesAKillMidWrite) {
  for (int round = 0; round < 4; ++round) {
    SetCounts({});
    ResetUsageCountsCapacity(200);
    GetUsageCounts().nLength = 200;
    // Each save holds one number in all its codes and counts, so two different numbers in a loaded
    // file would prove a mix of two saves.
    for (auto& e : GetUsageCounts().entries) e = LUsageCount{1, 1};
    ASSERT_TRUE(SaveUsageCounts());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never returns into the test framework: it saves until it is killed, or leaves
      // through _exit. Its changes to the counts stay in its own copy of the memory.
      for (int32_t n = 2;; ++n) {
        for (auto& e : GetUsageCounts().entries) e = LUsageCount{n, n};
        SaveUsageCounts();
        // The byte is sent only after the first save has returned, so the parent cannot kill the
        // child before saving has begun.
        if (n == 2 && write(ready[1], "r", 1) != 1) _exit(1);
      }
    }
    // Once the saves are going on, killed a little later each round.
    close(ready[1]);
    char byte;
    // With the parent's write end closed, a child that dies early makes this read return 0 instead
    // of blocking.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // The rounds wait 0, 15, 30 and 45 ms, so that the kill falls at different points of a save.
    usleep(round * 15000);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child's end makes sure it no longer touches the file while it is loaded.
    waitpid(child, &status, 0);
    ResetUsageCountsCapacity(0);
    LoadUsageCounts();
    const LUsageCounts& counts = GetUsageCounts();
    ASSERT_EQ(counts.nLength, 200u);
    for (uint32_t i = 1; i < counts.nLength; ++i) {
      ASSERT_EQ(counts.entries[i].nCode, counts.entries[0].nCode);
      ASSERT_EQ(counts.entries[i].nCount, counts.entries[0].nCode);
    }
  }
}

TEST(SplitTests, CodesInTheStoredText) {
  struct Case {
    const char* code;
    const char* svar;
    bool found;
    bool on;
  };
  // In a four-character code the last character is the answer: YZwa is found in "YZwm" because YZw
  // matches, but it is off because m is not a. A longer code is stored whole, with "on" or "off"
  // behind it.
  const Case kCases[] = {
      {"FG5h", "FG5hYZwm", true, true},         {"YZwa", "FG5hYZwm", true, false},
      {"AB1c", "FG5hYZwm", false, false},       {"Longcode", "XYoffLongcodeon", true, true},
      {"Longcode", "Longcodeoff", true, false}, {"FG5h", "", false, false},
  };
  for (const Case& c : kCases) {
    // Starts as the opposite of the expected answer, so a call that leaves it unset fails.
    bool on = !c.on;
    EXPECT_EQ(FindSplitTestCode(c.code, c.svar, &on), c.found) << c.code << " in " << c.svar;
    if (c.found) {
      EXPECT_EQ(on, c.on) << c.code << " in " << c.svar;
    }
  }
}

TEST(SplitTests, DrawnOnceAndKept) {
  SetProfileString("Software", "SVar", "FG5hYZwm");
  EXPECT_TRUE(IsSplitTestOn("FG5h"));
  EXPECT_FALSE(IsSplitTestOn("YZwa"));
  const bool first = IsSplitTestOn("AB1c");
  char svar[kShortTextSize];
  GetCurrentUserProfileString("Software", "SVar", "", svar);
  // An "on" answer appends the code itself; an "off" answer appends it with the last character
  // replaced by o.
  EXPECT_STREQ(svar, first ? "FG5hYZwmAB1c" : "FG5hYZwmAB1o");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(IsSplitTestOn("AB1c"), first);
  const bool longCode = IsSplitTestOn("Longcode");
  EXPECT_EQ(IsSplitTestOn("Longcode"), longCode);
  // A choice between two variants is stored as the chosen name alone, and true means the first
  // one.
  const bool variant = ChooseSplitTestVariant("PageA", "PageB");
  EXPECT_EQ(ChooseSplitTestVariant("PageA", "PageB"), variant);
  GetCurrentUserProfileString("Software", "SVar", "", svar);
  EXPECT_EQ(std::string(svar), std::string("FG5hYZwm") + (first ? "AB1c" : "AB1o") + "Longcode" +
                                   (longCode ? "on" : "off") + (variant ? "PageA" : "PageB"));

  // A new installation draws again; over many draws both answers come.
  int on = 0;
  // Deleting SVar removes the stored answer, so each pass has to draw afresh. With even odds, 64
  // equal answers would come about once in 2^63 runs.
  for (int i = 0; i < 64; ++i) {
    DeleteProfileValue(kPreferenceCurrentUser, "Software", "SVar");
    on += IsSplitTestOn("QR7k");
  }
  EXPECT_GT(on, 0);
  EXPECT_LT(on, 64);
}

}  // namespace

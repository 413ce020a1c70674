// Usage counters and split tests.
//
// The usage counters are (code, count) pairs kept in the binary file
// "PursewellCounts.txt" of the user's caches folder (little-endian: the
// entry count, then each entry's code and count, 32 bits each; at most 256
// entries are read). They pass from the file into the process, into the
// "&usage=" sample of the web queries and back into the file.
//
// A split test is a named A/B choice drawn once per installation and kept
// in the preference Software/SVar: a four-character code stands as itself
// when its test is on and with its fourth character raised by 12 when off
// ("FG5h" on, "FG5t" off); another code is followed by "on" or "off".
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/LString.h"

// One counter.
struct LUsageCount {
  int32_t nCode = 0;
  int32_t nCount = 0;
};

// The process-wide counters: entries[0, nLength) are in use; the vector's
// size is the capacity.
struct LUsageCounts {
  std::vector<LUsageCount> entries;
  uint32_t nLength = 0;
};

// At most this many entries are read from the file.
constexpr uint32_t kMaxUsageCounts = 256;

LUsageCounts& GetUsageCounts();
// The counts file's path (the caches folder is created when missing).
void GetUsageCountsPath(char out[kShortTextSize]);
// Fills the counters from the file under a shared lock (given up after
// 1000 ms); nothing when the file is missing or locked.
void LoadUsageCounts();
// Replaces the file whole with the counters (private to the user), under an
// exclusive lock taken without waiting: a copy of the program that holds it
// makes this one skip the save. A kill during the save leaves the old file.
// False when nothing was written.
bool SaveUsageCounts();
void DeleteUsageCounts();
// A new buffer of that many zeroed entries and length 0; nothing when the
// capacity is unchanged.
void ResetUsageCountsCapacity(uint32_t capacity);
// "&usage=%04X%02X" of one entry picked at random among those before the
// first with code 0 (its code as 16 bits, its count at most 255); empty
// when there is none.
void MakeUsageSample(LString& out);

// ---- Split tests ----

// The test's state from the SVar text: true when it decided, with *on.
bool FindSplitTestCode(const char* code, const char* svar, bool* on);
// The state of the test, drawn and stored on first use.
bool IsSplitTestOn(const char* code);
// True for the first variant, false for the second; drawn and stored on
// first use.
bool ChooseSplitTestVariant(const char* first, const char* second);
// One bit of the random pool, refilled every 31 bits.
int DrawRandomBit();
// The bytes of the host name XORed, each shifted 6 bits further (modulo 25).
uint32_t HashHostName(const char* name);

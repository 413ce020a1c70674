// Usage counters in the caches folder and split tests in the preferences
// (see LUsageCounts.h).
#include "services/LUsageCounts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"

namespace {

constexpr const char* kSoftware = "Software";
constexpr const char* kSVar = "SVar";
constexpr int kLoadLockMs = 1000;

// The random bit pool.
int32_t g_nRandomPool = -1;
// Counts the bits used since the pool was last filled. A refill supplies 31 usable bits, and the
// pool's starting value of -1 forces the first fill.
int g_nRandomBitsTaken = 0;

// The bytes are widened to unsigned before shifting, so a high byte of 0x80 or more does not shift
// into the sign bit of an int.
int32_t ReadLE32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void AppendLE32(std::vector<unsigned char>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// Reads up to size bytes; the number read.
size_t ReadAll(int fd, void* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, static_cast<char*>(buffer) + got, size - got);
    // A read interrupted by a signal is retried. End of file or another error ends the loop, so
    // callers must compare the result with the size they asked for.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

void EnsureSeeded() {
  if (!g_bRandomSeeded) SeedRandom();
}

// Software/SVar with the token appended.
void AppendSVar(const char* token) {
  LString svar;
  GetProfileLongString(kPreferenceCurrentUser, kSoftware, kSVar, "", svar);
  svar.Append(token);
  WriteProfileString(kPreferenceCurrentUser, kSoftware, kSVar, svar.c_str());
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool EndsWith(const char* text, size_t length, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return length >= n && std::strncmp(text + length - n, suffix, n) == 0;
}

// Decides the code from one token; true when it did.
bool TokenDecides(const char* code, const char* token, size_t length, bool* on) {
  const size_t codeLength = std::strlen(code);
  // In the four-character form the last character holds the state: for the code "Taba", "Taba"
  // means on and "Tabm" ('a' + 12) means off.
  if (length == 4 && codeLength >= 4 && std::strncmp(token, code, 3) == 0) {
    if (token[3] == code[3]) {
      *on = true;
      return true;
    }
    if (static_cast<unsigned char>(token[3]) == static_cast<unsigned char>(code[3] + 12)) {
      *on = false;
      return true;
    }
    return false;
  }
  if (length <= 4) return false;
  for (const auto& [suffix, state] : {std::pair{"off", false}, std::pair{"on", true}}) {
    if (!EndsWith(token, length, suffix)) continue;
    // Longer tokens spell the state out: "Newpaneloff" has 11 characters, leaving the stem
    // "Newpanel" of 8. The stem need only be a beginning of the code, not all of it.
    const size_t stem = length - std::strlen(suffix);
    if (stem <= codeLength && std::strncmp(token, code, stem) == 0) {
      *on = state;
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace

LUsageCounts& GetUsageCounts() {
  static LUsageCounts counts;
  return counts;
}

void GetUsageCountsPath(char out[kShortTextSize]) {
  char folder[kShortTextSize];
  GetCachesFolder(folder);
  PathJoinInFolder(out, folder, "PursewellCounts", ".txt");
}

// A change of size discards the old entries and sets the length to zero; the same size leaves
// everything as it was. Callers that resize must refill the entries and the length themselves.
void ResetUsageCountsCapacity(uint32_t capacity) {
  LUsageCounts& counts = GetUsageCounts();
  if (counts.entries.size() == capacity) return;
  counts.entries.assign(capacity, LUsageCount{});
  counts.nLength = 0;
}

void LoadUsageCounts() {
  char path[kShortTextSize];
  GetUsageCountsPath(path);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  unsigned char header[4];
  // The header is read only once the shared lock is held. A failure here leaves the counts in
  // memory unchanged. Closing the descriptor also releases the lock.
  if (FlockWithRetry(fd, LOCK_SH | LOCK_NB, kLoadLockMs) != 0 || ReadAll(fd, header, sizeof header) != sizeof header) {
    ::close(fd);
    return;
  }
  uint32_t n = static_cast<uint32_t>(ReadLE32(header));
  // Bounds the allocation below, whatever count the header holds.
  if (n >= kMaxUsageCounts) n = kMaxUsageCounts;
  std::vector<unsigned char> bytes(static_cast<size_t>(n) * 8);
  // A file shorter than it says gives the whole entries it holds.
  n = static_cast<uint32_t>(ReadAll(fd, bytes.data(), bytes.size()) / 8);
  ::close(fd);
  if (n == 0) return;
  LUsageCounts& counts = GetUsageCounts();
  if (counts.nLength < n) {
    const auto capacity = static_cast<uint32_t>(counts.entries.size());
    // Grows to the larger of n and twice the capacity: from 100, 120 entries give 200 and 250 give
    // 250. The reset loses nothing needed, since the loop below fills all n entries, but nLength
    // must be set after it.
    if (capacity < n) ResetUsageCountsCapacity(n > 2 * capacity ? n : 2 * capacity);
    counts.nLength = n;
  }
  // When memory already holds more than n entries, those past n stay as they are.
  for (uint32_t i = 0; i < n; ++i)
    counts.entries[i] = LUsageCount{ReadLE32(&bytes[i * 8]), ReadLE32(&bytes[i * 8 + 4])};
}

// Writes the layout LoadUsageCounts reads: a four-byte count, then eight bytes per entry, code
// first, all little-endian.
bool SaveUsageCounts() {
  const LUsageCounts& counts = GetUsageCounts();
  std::vector<unsigned char> bytes;
  AppendLE32(bytes, static_cast<int32_t>(counts.nLength));
  for (uint32_t i = 0; i < counts.nLength; ++i) {
    AppendLE32(bytes, counts.entries[i].nCode);
    AppendLE32(bytes, counts.entries[i].nCount);
  }
  char path[kShortTextSize];
  GetUsageCountsPath(path);
  return ReplaceFileLocked(path, bytes.data(), bytes.size(), 0);
}

// Removes just the file. The counts in memory stay, and a later save writes them out again.
void DeleteUsageCounts() {
  char path[kShortTextSize];
  GetUsageCountsPath(path);
  ::unlink(path);
}

void MakeUsageSample(LString& out) {
  out.Clear();
  const LUsageCounts& counts = GetUsageCounts();
  uint32_t n = 0;
  while (n < counts.nLength && counts.entries[n].nCode != 0) ++n;
  // Leaves the text empty when there is no usable entry, and keeps the modulo below from dividing
  // by zero.
  if (n == 0) return;
  EnsureSeeded();
  const LUsageCount& entry = counts.entries[static_cast<uint32_t>(std::rand()) % n];
  // Clamped to fit two hex digits: code 0x12 with a count of 300 gives "&usage=0012FF".
  const int count = entry.nCount < 0 ? 0 : (entry.nCount > 255 ? 255 : entry.nCount);
  FormatString(out, "&usage=%04X%02X", static_cast<unsigned>(static_cast<uint16_t>(entry.nCode)),
               static_cast<unsigned>(count));
}

// ---- Split tests ----

uint32_t HashHostName(const char* name) {
  uint32_t hash = 0;
  int shift = 0;
  for (const char* p = name; *p; ++p) {
    // The signed cast makes bytes from 0x80 up hash alike whether or not plain char is signed.
    hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p))) << shift;
    // The shift runs 0, 6, 12, 18, 24, 5, 11 and so on, staying below 32. "ab" gives 97 ^ (98 <<
    // 6) = 6369.
    shift = (shift + 6) % 25;
  }
  return hash;
}

int DrawRandomBit() {
  if (g_nRandomPool < 0 || g_nRandomBitsTaken >= 31) {
    EnsureSeeded();
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const auto now = static_cast<uint32_t>(time(nullptr));
    char host[kShortTextSize] = "";
    // One byte less than the zero-filled buffer, so a truncated name still ends in a zero.
    gethostname(host, sizeof host - 1);
    const uint32_t seed =
        now + (now >> 5) + static_cast<uint32_t>(tv.tv_usec / 1000) * 513u + static_cast<uint32_t>(tv.tv_sec) * 513000u;
    g_nRandomPool =
        static_cast<int32_t>((seed ^ HashHostName(host) ^ static_cast<uint32_t>(std::rand())) & 0x7FFFFFFFu);
    g_nRandomBitsTaken = 0;
  }
  const int bit = g_nRandomPool & 1;
  g_nRandomPool >>= 1;
  ++g_nRandomBitsTaken;
  return bit;
}

// The first token that decides wins: "TabaNewon" is tried as "Taba", then "Newon". When none does,
// the value behind the pointer is left untouched.
bool FindSplitTestCode(const char* code, const char* svar, bool* on) {
  const char* start = svar;
  for (const char* p = svar;; ++p) {
    // A token ends where a character that is no capital letter is followed
    // by one that is, or at the end.
    const bool end = !*p || (p > svar && !IsUpper(p[-1]) && IsUpper(*p));
    if (end && p > start) {
      if (TokenDecides(code, start, static_cast<size_t>(p - start), on)) return true;
      start = p;
    }
    if (!*p) return false;
  }
}

bool IsSplitTestOn(const char* code) {
  LString svar;
  GetProfileLongString(kPreferenceCurrentUser, kSoftware, kSVar, "", svar);
  bool on = false;
  if (FindSplitTestCode(code, svar.c_str(), &on)) return on;
  // No stored answer yet: draw one and store it, so later calls find the same state.
  on = DrawRandomBit() != 0;
  LString token(code);
  if (std::strlen(code) == 4) {
    if (!on) token.pBuffer[3] = static_cast<char>(token.pBuffer[3] + 12);
  } else {
    token.Append(on ? "on" : "off");
  }
  AppendSVar(token.c_str());
  return on;
}

bool ChooseSplitTestVariant(const char* first, const char* second) {
  LString svar;
  GetProfileLongString(kPreferenceCurrentUser, kSoftware, kSVar, "", svar);
  // Variants are matched as substrings anywhere in the stored text, and the first wins if both
  // occur. Neither should therefore appear inside another stored token.
  if (std::strstr(svar.c_str(), first)) return true;
  if (std::strstr(svar.c_str(), second)) return false;
  const bool chooseFirst = DrawRandomBit() != 0;
  AppendSVar(chooseFirst ? first : second);
  return chooseFirst;
}

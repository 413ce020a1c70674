// Giving back the memory of bytes a buffer will not read again: the whole
// pages within the range read as zeros and leave the resident set, the
// bytes around them stay as they were.
#include "platform/PlatformMemory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

namespace {

TEST(PlatformMemory, WholePagesWithinTheRangeAreGivenBack) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t size = 32u << 20;
  auto buffer = std::make_unique<char[]>(size);
  for (size_t i = 0; i < size; ++i) buffer[i] = 'x';
  const uint64_t before = PlatformProcKilobytes("/proc/self/status", "VmRSS");
  // From inside the first page to inside a later one.
  char* begin = buffer.get() + page / 2 + 3;
  const size_t length = size - 2 * page;
  PlatformReleasePages(begin, length);
  const uint64_t after = PlatformProcKilobytes("/proc/self/status", "VmRSS");
  EXPECT_GT(before, after + size / 2) << before << " " << after;
  const char* end = begin + length;
  for (const char* p = buffer.get(); p < buffer.get() + size; ++p) {
    // A byte is given back when its whole page lies in the range.
    const uintptr_t pageStart = reinterpret_cast<uintptr_t>(p) / page * page;
    const bool whole =
        pageStart >= reinterpret_cast<uintptr_t>(begin) && pageStart + page <= reinterpret_cast<uintptr_t>(end);
    if (*p != (whole ? '\0' : 'x')) {
      ADD_FAILURE() << "byte " << (p - buffer.get()) << " is " << static_cast<int>(*p);
      break;
    }
  }
  // Nothing to give back: no whole page, or no buffer.
  buffer[0] = 'y';
  PlatformReleasePages(buffer.get(), page - 1);
  PlatformReleasePages(nullptr, size);
  EXPECT_EQ(buffer[0], 'y');
}

}  // namespace

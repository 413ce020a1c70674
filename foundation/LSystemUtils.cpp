#include "foundation/LSystemUtils.h"

#include <atomic>

#include "platform/PlatformMemory.h"

namespace {
std::atomic<uint64_t> g_availableOverride{0};
}

uint64_t GetFreeMemory() { return PlatformFreeMemory(); }

uint64_t GetAvailableMemory() {
  if (uint64_t forced = g_availableOverride.load()) return forced;
  uint64_t limit = PlatformDataLimit();
  uint64_t used = PlatformVirtualSize();
  uint64_t left = limit == UINT64_MAX ? limit : (limit > used ? limit - used : 0);
  uint64_t free = GetFreeMemory();
  return left < free ? left : free;
}

void SetAvailableMemoryForTesting(uint64_t bytes) { g_availableOverride.store(bytes); }

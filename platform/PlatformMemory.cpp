// Memory figures of the machine and the process (PlatformMemory.h).
#include "platform/PlatformMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Reads memory figures from /proc and the resource limits, and hands unused memory back to the
// kernel. The free-memory and data-size queries share one line reader, which stops at the first
// line with the wanted name and turns its kilobytes into bytes. No state is kept, so each call
// asks the system afresh.
uint64_t PlatformProcKilobytes(const char* path, const char* name) {
  FILE* f = std::fopen(path, "re");
  if (!f) return 0;
  char line[256];
  uint64_t value = 0;
  const size_t nameLen = std::strlen(name);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, name, nameLen) == 0 && line[nameLen] == ':') {
      unsigned long long kb = 0;
      if (std::sscanf(line + nameLen + 1, "%llu", &kb) == 1) value = kb * 1024;
      break;
    }
  }
  std::fclose(f);
  return value;
}

uint64_t PlatformFreeMemory() { return PlatformProcKilobytes("/proc/meminfo", "MemAvailable"); }

uint64_t PlatformDataLimit() {
  struct rlimit rl;
  if (getrlimit(RLIMIT_DATA, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return rl.rlim_cur;
}

uint64_t PlatformVirtualSize() { return PlatformProcKilobytes("/proc/self/status", "VmData"); }

void PlatformReleasePages(char* begin, size_t length) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (!begin || pageSize <= 0) return;
  const uintptr_t page = static_cast<uintptr_t>(pageSize);
  // The start is rounded up and the end down, so that bytes sharing a page with the range survive:
  // with 4096-byte pages, begin 5000 and length 10000 release only 8192 up to 12288.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
  const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + length) / page * page;
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void PlatformReleaseFreeHeap() { malloc_trim(0); }

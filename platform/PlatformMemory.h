// Memory figures of the machine and the process, and giving back the
// memory of bytes a buffer will not read again.
#pragma once

#include <cstddef>
#include <cstdint>

// The value of a "Name:   1234 kB" line of a /proc file (such as
// "/proc/meminfo"), in bytes; 0 when it cannot be read.
uint64_t PlatformProcKilobytes(const char* path, const char* name);
// Bytes the kernel reports as available to new allocations (MemAvailable),
// or 0 when they cannot be read.
uint64_t PlatformFreeMemory();
// The process's data-size limit in bytes; UINT64_MAX when unlimited or unknown.
uint64_t PlatformDataLimit();
// The process's data size in bytes (what the data-size limit counts), or 0 when it cannot be read.
uint64_t PlatformVirtualSize();
// Gives the memory of the whole pages within the bytes [begin, begin +
// length) back to the system, for a buffer whose owner will not read those
// bytes again (a long text already parsed): the buffer stays allocated and
// whole, the bytes given back read as zeros, and the pages partly outside
// the range are kept. Nothing happens where the system cannot do it.
void PlatformReleasePages(char* begin, size_t length);
// Gives the memory the allocator holds free (in the heaps of every thread)
// back to the system: after a large result built on a worker thread, whose
// heap keeps the room its growing buffers left behind.
void PlatformReleaseFreeHeap();

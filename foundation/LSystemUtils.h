// The program's questions to the system that are not about files.
#pragma once

#include <cstdint>

// Bytes of memory the machine has free (0 when it cannot be read).
uint64_t GetFreeMemory();
// Bytes of memory the process may still take: the smaller of the free memory
// and what the process's data-size limit leaves.
uint64_t GetAvailableMemory();

// Tests only: makes GetAvailableMemory answer bytes (0 restores the real
// answer).
void SetAvailableMemoryForTesting(uint64_t bytes);

// Thread facts the program asks of the system.
#pragma once

#include <pthread.h>

// The system's id of the calling thread (what debuggers and /proc show).
int PlatformCurrentThreadId();

// Real-time scheduling of a thread is remembered, not applied: it needs
// privileges a desktop program does not have. A thread's mark is cleared
// with on = false (the thread does so before it ends).
void PlatformSetRealTimeScheduling(pthread_t thread, bool on);
bool PlatformHasRealTimeScheduling(pthread_t thread);

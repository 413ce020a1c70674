// Whether this build runs under ThreadSanitizer, and the sanitizer's two
// notes of a hand-off the program makes through means it cannot see (a
// signal pipe's poll(), Qt's own locking). A thread releases an address
// after its work; a thread that acquires the same address later sees that
// work as done before its own. Only for builds with PW_THREAD_SANITIZER.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define PW_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PW_THREAD_SANITIZER 1
#endif
#endif

#if defined(PW_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

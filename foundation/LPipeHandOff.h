// Hand-offs through signal pipes, told to ThreadSanitizer. A thread that
// writes a pipe's byte hands over everything it did before to the thread
// that then finds the pipe readable. The sanitizer learns such a hand-off
// from read(), but the program's waits learn it from poll() and often never
// read the byte, so without these notes every hand-off through a signal
// pipe (a worker's start, finish and stop, a command's end) would be
// reported as a race, and a report would no longer mean a race. In a build
// without ThreadSanitizer every note compiles to nothing.
#pragma once

#include <poll.h>

#include <cstddef>

#include "platform/PlatformThreadSanitizer.h"

#if defined(PW_THREAD_SANITIZER)
// A pipe made for signals: its two ends (read, write) hand off as one.
void NoteSignalPipeMade(const int ends[2]);
// The pipe's ends are about to be closed (their numbers may be reused).
void NoteSignalPipeClosing(const int ends[2]);
// Before a byte is written to the pipe's write end.
void NoteSignalPipeWriting(int writeFd);
// After poll(): every signal pipe it found readable hands over to this
// thread what its writer did before writing.
void NotePollResults(const pollfd* fds, size_t count);
// Around a thread's last write to a pipe whose owner may close it as soon as
// the byte arrives, while write() is still returning: that close is not a
// race with the write (the byte was delivered), so the write's use of the
// descriptor is left out.
void NoteFinalSignalBegin();
void NoteFinalSignalEnd();
#else
inline void NoteSignalPipeMade(const int[2]) {}
inline void NoteSignalPipeClosing(const int[2]) {}
inline void NoteSignalPipeWriting(int) {}
inline void NotePollResults(const pollfd*, size_t) {}
inline void NoteFinalSignalBegin() {}
inline void NoteFinalSignalEnd() {}
#endif

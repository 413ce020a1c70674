// File services the program takes from the desktop system: an open that takes
// its lock in the same step, the test whether anything is at a path, and the
// atomic copy and rewrite of a file.
#pragma once

#include <cstddef>

// Opens like open(2) and takes a whole-file flock before the descriptor is
// handed out: exclusive or shared, without waiting when flags hold
// O_NONBLOCK (a refused lock gives -1 with errno EWOULDBLOCK). O_TRUNC takes
// effect only once the lock is held, so a writer that is refused never
// empties another writer's file. Returns the descriptor or -1.
int PlatformOpenLocked(const char* path, int flags, unsigned mode, bool exclusive);

// True when there is an entry at the path, even one that access(2) does not
// report (a link whose target is missing).
bool PlatformPathReachable(const char* path);

// Copies the source over the target so that the target is, at every moment,
// either its old self or the complete copy: the data goes into a new file
// beside the target, is flushed to disk, and is renamed into place. Links are
// not followed on either side: a source link is copied as a link, a target
// link is replaced, not written through. The copy keeps the source's
// modification and access times and its owner permission bits (nobody else
// gets access). Only regular files and links are copied.
bool PlatformCopyFileAtomic(const char* source, const char* target);

// Replaces the target's content with the bytes, atomically as above; the file
// is readable and writable by its owner only.
bool PlatformWriteFileAtomic(const char* target, const void* data, size_t size);

// Tests only: a function called after each piece of data a copy has written
// (null: none).
void PlatformSetCopyStepHookForTesting(void (*hook)());

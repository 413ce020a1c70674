// File services the program takes from the desktop system: an open that takes
// its lock in the same step, the test whether anything is at a path, and the
// atomic copy and rewrite of a file.
#pragma once

#include <cstddef>
#include <string>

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
// beside the target, is flushed to disk, and is renamed into place. The new
// files of a target are hidden (".<name>.XXXXXX.tmp") and locked by their
// writer until the rename; the next writer of the same target removes those
// that writers killed before their rename left behind. Links are
// not followed on either side: a source link is copied as a link, a target
// link is replaced, not written through. The copy keeps the source's
// modification and access times and its owner permission bits (nobody else
// gets access). Only regular files and links are copied. On failure errno
// tells why (ENOSPC when the disk is full).
bool PlatformCopyFileAtomic(const char* source, const char* target);

// Replaces the target's content with the bytes, atomically as above; the file
// is readable and writable by its owner only.
bool PlatformWriteFileAtomic(const char* target, const void* data, size_t size);

// The new file that is to replace the target, created beside it (mode
// 0600) and locked: its descriptor, and its path in *tempPath; -1 when it
// cannot be created. The caller writes it and then commits or discards it.
int PlatformCreateReplacement(const char* target, std::string* tempPath);
// Flushes the new file, renames it over the target and closes it; on
// failure it is removed. True when the target is the new file.
bool PlatformCommitReplacement(int fd, const std::string& tempPath, const char* target);
// Removes and closes a new file that is not to replace its target.
void PlatformDiscardReplacement(int fd, const std::string& tempPath);

// True for a name the new files of a replacement have (".<name>.XXXXXX.tmp",
// the X letters or digits): what a writer killed before its rename leaves.
bool PlatformIsReplacementFileName(const char* name);
// Removes from the folder (never through a link) every new file of a
// replacement, whatever its target, whose writer is gone: a regular file
// of the process's own user, of such a name, that no writer holds locked.
// What a copy killed before its rename left; the files of writers still at
// work stay.
void PlatformRemoveLeftoverReplacements(const char* folder);

// Tests only: a function called after each piece of data a copy has written,
// and after a rewrite's data is written (null: none).
void PlatformSetCopyStepHookForTesting(void (*hook)());

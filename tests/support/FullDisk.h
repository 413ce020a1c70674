// A disk that fills up, for the tests of writes that fail on it.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

namespace pwtest {

// A disk that fills up: an SQLite file system over the system's own whose
// writes fail with SQLITE_FULL once the new room allowed is used up. As on
// a disk, only room a file did not hold yet is new: bytes written over
// what a file already held take none (a size the file was only stretched
// to, unwritten, is no room it holds). While it is registered it is the
// default, so every connection opened meanwhile writes through it.
class FullDisk {
 public:
  FullDisk() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "pw_full_disk";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FullDisk() { sqlite3_vfs_unregister(&vfs_); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Bytes that may still be written; negative: no limit.
  static inline std::atomic<long long> left{-1};

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;       // the system's file, right behind this record
    sqlite3_int64 nHeld = 0;  // the bytes the file holds room for
  };

  static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<FullDisk*>(vfs->pAppData);
    auto* own = reinterpret_cast<File*>(file);
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    own->base.pMethods = nullptr;
    own->nHeld = 0;
    const int rc = self->base_->xOpen(self->base_, name, own->real, flags, outFlags);
    if (own->real->pMethods) {
      own->real->pMethods->xFileSize(own->real, &own->nHeld);
      // Filled once: files may be opened on several threads.
      std::call_once(self->filled_, [self, own] { self->Fill(*own->real->pMethods); });
      own->base.pMethods = &self->methods_;
    }
    return rc;
  }

  // The methods of this file system's files: the system's, with the writes
  // counted.
  void Fill(const sqlite3_io_methods& real) {
    methods_ = real;
    methods_.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
      sqlite3_int64& held = reinterpret_cast<File*>(f)->nHeld;
      const sqlite3_int64 room = std::max<sqlite3_int64>(0, offset + amount - held);
      for (long long budget = left.load(); budget >= 0 && room > 0;) {
        if (budget < room) return SQLITE_FULL;
        if (left.compare_exchange_weak(budget, budget - room)) break;
      }
      held = std::max(held, offset + amount);
      return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      sqlite3_int64& held = reinterpret_cast<File*>(f)->nHeld;
      held = std::min(held, size);
      return Real(f)->pMethods->xTruncate(Real(f), size);
    };
    methods_.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return Real(f)->pMethods->xFileSize(Real(f), size);
    };
    methods_.xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); };
    methods_.xUnlock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
      return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
    };
    methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    };
    methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
      return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
    };
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  std::once_flag filled_;
};

// The size of the file; -1 when there is none.
inline long long FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace pwtest

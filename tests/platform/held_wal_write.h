// held_wal_write.h - A disk whose next write-ahead-log write the test holds open.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "platform/key_value_store.h"

namespace pelkor::test {

// Stands in for the store's SQLite file system (and is the process's default) while it lives,
// so every store opened after it writes through it. Once armed, the next write into a
// write-ahead log, from whichever thread, stops inside its transaction until the test releases
// it: a save held mid-write, as a slow or loaded disk holds it, without betting on the
// machine's speed. A held write goes on by itself after `guard`, so a test that fails never
// leaves its writer stuck. It can also make those writes fail. Make it before any store and
// let it go after the last one closes.
class HeldWalWrite {
  public:
    explicit HeldWalWrite(std::chrono::seconds guard = std::chrono::seconds(30)) : guard_(guard) {
        real_ = sqlite3_vfs_find(KeyValueStore::kFileSystem);
        if (real_ == nullptr) {
            throw std::runtime_error("no SQLite file system");
        }
        vfs_.iVersion = 2;
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.mxPathname = real_->mxPathname;
        vfs_.zName = KeyValueStore::kFileSystem;  // found first by that name
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int sync) {
            return realOf(v)->xDelete(realOf(v), name, sync);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return realOf(v)->xAccess(realOf(v), name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
            return realOf(v)->xFullPathname(realOf(v), name, size, out);
        };
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* name) {
            return realOf(v)->xDlOpen(realOf(v), name);
        };
        vfs_.xDlError = [](sqlite3_vfs* v, int size, char* out) {
            realOf(v)->xDlError(realOf(v), size, out);
        };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* handle, const char* symbol) {
            return realOf(v)->xDlSym(realOf(v), handle, symbol);
        };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* handle) {
            realOf(v)->xDlClose(realOf(v), handle);
        };
        vfs_.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
            return realOf(v)->xRandomness(realOf(v), size, out);
        };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return realOf(v)->xSleep(realOf(v), us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
            return realOf(v)->xCurrentTime(realOf(v), out);
        };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
            return realOf(v)->xGetLastError(realOf(v), size, out);
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
            return realOf(v)->xCurrentTimeInt64(realOf(v), out);
        };
        if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) {
            throw std::runtime_error("cannot register the held-write file system");
        }
    }
    ~HeldWalWrite() {
        release();
        sqlite3_vfs_unregister(&vfs_);
    }
    HeldWalWrite(const HeldWalWrite&) = delete;
    HeldWalWrite& operator=(const HeldWalWrite&) = delete;

    // The next write into a write-ahead log stops until release().
    void arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
        released_ = false;
    }
    // Waits until an armed write has stopped; false when none came within the guard.
    bool waitUntilHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, guard_, [this] { return held_; });
    }
    // Whether the held write is still stopped: neither released nor gone on by its guard.
    bool holding() const {
        std::lock_guard lock(mutex_);
        return held_ && !released_;
    }
    // While on, every write into a write-ahead log fails as a full or failing disk fails it.
    void failWrites(bool fail) {
        std::lock_guard lock(mutex_);
        failing_ = fail;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            armed_ = false;
            released_ = true;
        }
        changed_.notify_all();
    }

  private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        HeldWalWrite* owner;
        bool wal;
    };

    static sqlite3_vfs* realOf(sqlite3_vfs* v) {
        return static_cast<HeldWalWrite*>(v->pAppData)->real_;
    }
    static sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // False when the write is to fail.
    bool pass() {
        std::unique_lock lock(mutex_);
        if (failing_) {
            return false;
        }
        if (!armed_) {
            return true;
        }
        armed_ = false;
        held_ = true;
        changed_.notify_all();
        if (!changed_.wait_for(lock, guard_, [this] { return released_; })) {
            released_ = true;  // the guard let it go: the test has failed already
        }
        return true;
    }

    static int open(sqlite3_vfs* v, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* own = reinterpret_cast<File*>(file);
        own->base.pMethods = nullptr;
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        own->owner = static_cast<HeldWalWrite*>(v->pAppData);
        own->wal = (flags & SQLITE_OPEN_WAL) != 0;
        const int rc = realOf(v)->xOpen(realOf(v), name, own->real, flags, outFlags);
        if (own->real->pMethods != nullptr) {
            own->base.pMethods = &kMethods;
        }
        return rc;
    }

    static constexpr sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); },
        [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
            return realOf(f)->pMethods->xRead(realOf(f), out, amount, offset);
        },
        [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            auto* own = reinterpret_cast<File*>(f);
            if (own->wal && !own->owner->pass()) {
                return SQLITE_IOERR_WRITE;
            }
            return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
        },
        [](sqlite3_file* f, sqlite3_int64 size) {
            return realOf(f)->pMethods->xTruncate(realOf(f), size);
        },
        [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) {
            return realOf(f)->pMethods->xFileSize(realOf(f), size);
        },
        [](sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); },
        [](sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); },
        [](sqlite3_file* f, int* out) {
            return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
        },
        [](sqlite3_file* f, int op, void* arg) {
            return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
        },
        [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
        [](sqlite3_file* f, int remove) {
            return realOf(f)->pMethods->xShmUnmap(realOf(f), remove);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
        },
    };

    const std::chrono::seconds guard_;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool held_ = false;
    bool released_ = false;
    bool failing_ = false;
};

}  // namespace pelkor::test

// store_read_copy.cpp - A private copy of a SQLite store and its log, to read while the store
// itself cannot be opened as it lies.
#include "platform/store_read_copy.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

[[noreturn]] void failCopy(const fs::path& file, const std::string& why) {
    throw Error(errc::kStorageFailed,
                "Key-value store: cannot copy " + file.string() + " to read it: " + why);
}

// What tells a file changed: its identity, size and last write.
struct Stamp {
    // False for a missing file, so a log that appears or vanishes during a copy makes the stamps
    // differ, while two absences compare equal.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
};

// Any stat failure, not just a missing file, gives the default stamp with `exists` false.
Stamp stampOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return {};
    }
    return Stamp{true,         info.st_dev,         info.st_ino,
                 info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// One file opened through SQLite's file system, closed as it goes.
class SqliteFile {
  public:
    // The file system states in `szOsFile` how large its file object is, so the object is built in
    // raw storage of that size. `name` must outlive this object, as SQLite lets a file system keep
    // the pointer until xClose.
    SqliteFile(sqlite3_vfs* vfs, const fs::path& name, int kind) {
        storage_.resize(static_cast<std::size_t>(vfs->szOsFile));
        file_ = reinterpret_cast<sqlite3_file*>(storage_.data());
        int flags = kind | SQLITE_OPEN_READONLY;
        if (vfs->xOpen(vfs, name.c_str(), file_, flags, &flags) != SQLITE_OK) {
            // xOpen can fail and still set `pMethods`, and SQLite's contract then asks for xClose.
            // It is done here because the destructor does not run when a constructor throws.
            if (file_->pMethods != nullptr) {
                file_->pMethods->xClose(file_);
            }
            failCopy(name, "it cannot be opened");
        }
    }
    // SQLite keeps the descriptor open while this process holds locks on the file.
    ~SqliteFile() { file_->pMethods->xClose(file_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void copyTo(const fs::path& target, const fs::path& name) {
        sqlite3_int64 size = 0;
        if (file_->pMethods->xFileSize(file_, &size) != SQLITE_OK) {
            failCopy(name, "its size cannot be read");
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        std::vector<char> piece(std::size_t{1} << 20);
        // Pieces of at most 1 MiB, the last one cut to what remains: a file of 2.5 MiB takes reads
        // of 1, 1 and 0.5 MiB. A failed write ends the loop early.
        for (sqlite3_int64 offset = 0; offset < size && out;) {
            const int length = static_cast<int>(
                std::min<sqlite3_int64>(size - offset, static_cast<sqlite3_int64>(piece.size())));
            if (file_->pMethods->xRead(file_, piece.data(), length, offset) != SQLITE_OK) {
                failCopy(name, "it cannot be read");
            }
            out.write(piece.data(), length);
            offset += length;
        }
        // Closing first flushes the buffer, so the check below also catches a disk that fills at
        // the last moment, as well as a target that never opened.
        out.close();
        if (!out) {
            failCopy(name, "the copy cannot be written");
        }
    }

  private:
    // `file_` points into this buffer, so it must not be resized after the constructor.
    std::vector<char> storage_;
    sqlite3_file* file_ = nullptr;
};

// Copies the files once; false when they changed meanwhile.
bool copyOnce(sqlite3_vfs* vfs, const fs::path& file, const fs::path& folder) {
    const fs::path log = file.string() + "-wal";
    // Both stamps are taken before either file is read, so a change to the log while the main file
    // is being copied also counts.
    const Stamp fileBefore = stampOf(file);
    const Stamp logBefore = stampOf(log);
    SqliteFile(vfs, file, SQLITE_OPEN_MAIN_DB).copyTo(folder / file.filename(), file);
    if (logBefore.exists) {
        SqliteFile(vfs, log, SQLITE_OPEN_WAL).copyTo(folder / log.filename(), log);
    }
    return stampOf(file) == fileBefore && stampOf(log) == logBefore;
}

}  // namespace

fs::path copyStoreForReading(const fs::path& file, const char* fileSystem) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(fileSystem);
    if (vfs == nullptr) {
        failCopy(file, "no SQLite file system");
    }
    // mkdtemp writes the final name over the X's in `pattern`, which is why the string is not
    // const and `folder` is set only afterwards.
    std::string pattern = (privateTempDir() / "store-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        failCopy(file, "no folder for it");
    }
    const fs::path folder = pattern;
    try {
        constexpr int kTries = 3;
        // Each try truncates and rewrites the copies in the same folder.
        for (int i = 0; i < kTries; ++i) {
            if (copyOnce(vfs, file, folder)) {
                return folder;
            }
        }
        failCopy(file, "another program kept changing it");
    } catch (...) {
        removeStoreCopy(folder);
        throw;
    }
}

void removeStoreCopy(const fs::path& folder) {
    if (!folder.empty()) {
        // With an error code a failed removal is ignored, so the exception that
        // copyStoreForReading is handling still reaches its caller.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
}

}  // namespace pelkor

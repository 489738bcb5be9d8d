// store_file_guard.h - Keeps the rest of the process off the key-value store's own files.
#pragma once

#include <filesystem>

namespace pelkor {

// Closing any descriptor of a file ends every POSIX lock the process holds on it, SQLite's
// included: a reader that opened and closed the store's file would let another program take
// the store from under this one. So an open store claims its files, and the readers and
// writers of the files a user names ask before they open one.

// Claims `file` and SQLite's files beside it ("-wal", "-shm", "-journal") for its life.
class StoreFileClaim {
  public:
    explicit StoreFileClaim(const std::filesystem::path& file);
    ~StoreFileClaim();
    StoreFileClaim(const StoreFileClaim&) = delete;
    StoreFileClaim& operator=(const StoreFileClaim&) = delete;

  private:
    std::filesystem::path file_;
};

// Whether `path` is a claimed file: the same file as one (device and inode, links followed),
// or, while there is no such file, the same place. Opens nothing. Any thread.
bool isStoreFile(const std::filesystem::path& path);
// Throws Error (errc::kStorageFailed) naming the file when it is a claimed one.
void refuseStoreFile(const std::filesystem::path& path);

}  // namespace pelkor

// data_folder_lock.h - One running program per data folder: an advisory lock on a file in it.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace pelkor {

// Held for the life of the program. The lock belongs to the open file, so the system lets go
// of it when the process ends in any way, a crash included: a lock left by a dead process is
// never in the way.
class DataFolderLock {
  public:
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock on "<folder>/pelkor.lock". Null when another process holds it. In a
    // folder that cannot be written the lock falls back to an existing lock file, else to the
    // folder itself. Throws Error when the folder cannot be opened at all.
    static std::unique_ptr<DataFolderLock> acquire(const std::filesystem::path& folder);
    // The same, trying again until the holder lets go or `patience` has passed.
    static std::unique_ptr<DataFolderLock> acquireWithin(const std::filesystem::path& folder,
                                                         std::chrono::milliseconds patience);

    static constexpr const char* kFileName = "pelkor.lock";

  private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace pelkor

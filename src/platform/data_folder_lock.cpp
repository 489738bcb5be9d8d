// data_folder_lock.cpp - One running program per data folder: an advisory lock on a file in it.
#include "platform/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/error.h"

namespace pelkor {

namespace {

// Falls back step by step, from creating or opening the lock file for writing, to opening an
// existing one for reading, to the folder itself. flock asks for no write access, so any of these
// descriptors can carry the lock. The error thrown at the end gives the reason of the last
// attempt.
int openLockTarget(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / DataFolderLock::kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder
    }
    if (fd < 0) {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        throw Error(errc::kStorageFailed,
                    "Cannot open the data folder " + folder.string() + ": " + std::strerror(errno));
    }
    return fd;
}

}  // namespace

// Closing the descriptor is what releases the lock. The lock file stays on disk, so its presence
// alone does not mean that a program is running.
DataFolderLock::~DataFolderLock() {
    ::close(fd_);
}

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::filesystem::path& folder) {
    const int fd = openLockTarget(folder);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because close() below may overwrite errno before it is examined.
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return nullptr;
        }
        throw Error(errc::kStorageFailed,
                    "Cannot lock the data folder " + folder.string() + ": " + std::strerror(error));
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

// Tries at least once, even with zero patience. With 120 ms the attempts come at about 0, 50, 100
// and 150 ms, and the last one gives null. An Error from acquire() ends the wait at once.
std::unique_ptr<DataFolderLock> DataFolderLock::acquireWithin(const std::filesystem::path& folder,
                                                              std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (auto lock = acquire(folder)) {
            return lock;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace pelkor

// mapped_file.cpp - A whole file read through a read-only memory map.
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/store_file_guard.h"

namespace pelkor {

namespace {

// Maps a whole regular file in the constructor and unmaps it in the destructor. The path goes
// through refuseStoreFile before anything is opened. Failures after the open close the descriptor
// before they throw, because the destructor does not run for an object whose constructor threw.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file, int error) {
    throw Error(errc::kStorageFailed, what + " " + file.string() + ": " + std::strerror(error));
}

}  // namespace

MappedFile::MappedFile(const std::filesystem::path& file) {
    refuseStoreFile(file);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail("cannot open", file, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        fail("cannot read", file, error);
    }
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file keeps data_ null and size_ 0: text() is then
    // an empty view and the destructor unmaps nothing.
    if (size_ > 0) {
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            // Kept before close, which may overwrite errno.
            const int error = errno;
            ::close(fd);
            fail("cannot map", file, error);
        }
        data_ = mapped;
    }
    ::close(fd);  // the map stays valid without the descriptor
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
    }
}

}  // namespace pelkor

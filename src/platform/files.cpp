// files.cpp - Whole-file reads with a size limit and atomic whole-file writes.
#include "platform/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/memory_tuning.h"
#include "platform/store_file_guard.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& file, int error) {
    throw Error(errc::kStorageFailed, what + " " + file.string() + ": " + std::strerror(error));
}

// A mark of this program's own: a user's "photo.png.tmp-backup" is never taken for one.
constexpr std::string_view kTempMark = ".pelkor-tmp-";
constexpr std::size_t kTempSuffixLength = 6;  // mkostemp's XXXXXX

bool isLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Removes the temporary file unless a write holds its lock (TempFile), in this process or
// another (a program on another data folder keeps its states in the same fallback folders),
// or it is not this user's own.
bool removeUnlessWritten(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    // The lock is held while the name goes, and the name must still be the file it locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        opened.st_uid == ::geteuid() && ::lstat(file.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        removed = ::unlink(file.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

// Removes the stale temporary files directly in `folder` (of targets ending in
// `targetExtension`); gives how many went.
std::size_t removeStaleTempsIn(const fs::path& folder, fs::file_time_type writtenBefore,
                               std::string_view targetExtension = {}) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code entryError;
        const std::string name = entry.path().filename().string();
        if (!isAtomicWriteTempName(name) ||
            !std::string_view(name)
                 .substr(0, name.size() - kTempSuffixLength - kTempMark.size())
                 .ends_with(targetExtension) ||
            !entry.is_regular_file(entryError) || entry.is_symlink(entryError)) {
            continue;
        }
        const fs::file_time_type written = entry.last_write_time(entryError);
        if (!entryError && written <= writtenBefore && removeUnlessWritten(entry.path())) {
            ++removed;
        }
    }
    return removed;
}

// Closes the descriptor and removes the temporary file unless it was committed.
class TempFile {
  public:
    explicit TempFile(const fs::path& target) {
        path_ = target.string() + std::string(kTempMark) + std::string(kTempSuffixLength, 'X');
        fd_ = mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            fail("Cannot create a temporary file next to", target, errno);
        }
        // Tells a sweep of stale temporaries that this one is being written. A folder whose
        // files take no such lock still has the sweep's age to keep the write.
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
    }
    ~TempFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (!committed_) {
            unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void append(std::string_view content, const fs::path& target) {
        const char* data = content.data();
        std::size_t left = content.size();
        while (left > 0) {
            ssize_t written = ::write(fd_, data, left);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("Cannot write", target, errno);
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }

    void sync(const fs::path& target) {
        if (fdatasync(fd_) != 0) {
            fail("Cannot flush", target, errno);
        }
    }

    void commit(const fs::path& target, FileReaders readers) {
        // Keep the permissions of the file being replaced, unless it is its owner's alone.
        mode_t mode = 0600;
        if (readers == FileReaders::AsBefore) {
            struct stat old {};
            mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
        }
        fchmod(fd_, mode);
        if (close(std::exchange(fd_, -1)) != 0) {
            fail("Cannot close", target, errno);
        }
        if (rename(path_.c_str(), target.c_str()) != 0) {
            fail("Cannot replace", target, errno);
        }
        committed_ = true;
        // Make the rename itself durable.
        int dir = open(target.has_parent_path() ? target.parent_path().c_str() : ".",
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

std::string readFileLimited(const fs::path& file, std::uintmax_t maxBytes) {
    refuseStoreFile(file);
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) {
        throw Error(errc::kStorageFailed, "Not a readable file: " + file.string());
    }
    auto size = fs::file_size(file, ec);
    if (ec) {
        fail("Cannot read", file, ec.value());
    }
    if (size > maxBytes) {
        throw Error(errc::kStorageFailed, "File too large: " + file.string() + " (" +
                                              std::to_string(size) + " bytes, at most " +
                                              std::to_string(maxBytes) + ")");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail("Cannot open", file, errno);
    }
    // Read through a small buffer and appended, so that a large file's memory is written once
    // rather than cleared first and then overwritten.
    std::string content;
    content.reserve(static_cast<std::size_t>(size));
    adviseHugePages(content.data(), content.capacity());
    std::vector<char> piece(static_cast<std::size_t>(std::min<std::uintmax_t>(size, 256 * 1024)));
    while (content.size() < size) {
        const auto want = static_cast<std::streamsize>(
            std::min<std::uintmax_t>(piece.size(), size - content.size()));
        in.read(piece.data(), want);
        if (in.gcount() != want) {
            throw Error(errc::kStorageFailed, "File changed while being read: " + file.string());
        }
        content.append(piece.data(), static_cast<std::size_t>(want));
    }
    return content;
}

void writeFileAtomically(const fs::path& file, std::string_view content) {
    writeFileAtomically(file, [content](const FilePieceWriter& write) { write(content); });
}

void writeFileAtomically(const fs::path& file,
                         const std::function<void(const FilePieceWriter&)>& produce,
                         FileReaders readers) {
    refuseStoreFile(file);  // renamed over, the store would go on writing a file nobody finds
    TempFile temp(file);
    produce([&temp, &file](std::string_view piece) { temp.append(piece, file); });
    temp.sync(file);
    temp.commit(file, readers);
}

bool isAtomicWriteTempName(std::string_view name) {
    if (name.size() <= kTempMark.size() + kTempSuffixLength) {
        return false;  // the target's own name may not be empty
    }
    const std::size_t mark = name.size() - kTempSuffixLength - kTempMark.size();
    return name.substr(mark, kTempMark.size()) == kTempMark &&
           std::all_of(name.end() - kTempSuffixLength, name.end(), isLetterOrDigit);
}

std::size_t removeStaleWriteTempsBeside(const fs::path& file, std::string_view targetExtension,
                                        std::chrono::seconds minAge) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return removeStaleTempsIn(folder, fs::file_time_type::clock::now() - minAge, targetExtension);
}

std::size_t removeStaleWriteTemps(const fs::path& folder, std::chrono::seconds minAge) {
    const fs::file_time_type writtenBefore = fs::file_time_type::clock::now() - minAge;
    std::size_t removed = removeStaleTempsIn(folder, writtenBefore);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (it->is_directory(entryError) && !it->is_symlink(entryError)) {
            removed += removeStaleTempsIn(it->path(), writtenBefore);
        }
    }
    return removed;
}

}  // namespace pelkor

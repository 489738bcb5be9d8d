// store_file_guard.cpp - Keeps the rest of the process off the key-value store's own files.
#include "platform/store_file_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/error.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// The suffixes of the files SQLite keeps beside a database.
constexpr std::array<const char*, 4> kSuffixes = {"", "-wal", "-shm", "-journal"};

struct Claims {
    std::mutex mutex;
    std::vector<fs::path> files;  // one entry per claim, the same file possibly twice
};

Claims& claims() {
    static Claims instance;
    return instance;
}

std::vector<fs::path> claimedFiles() {
    Claims& all = claims();
    std::lock_guard lock(all.mutex);
    return all.files;
}

// The place a path names, whether or not something is there.
fs::path placeOf(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return path.lexically_normal();
    }
    fs::path place = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : place;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

StoreFileClaim::StoreFileClaim(const fs::path& file) : file_(placeOf(file)) {
    Claims& all = claims();
    std::lock_guard lock(all.mutex);
    all.files.push_back(file_);
}

StoreFileClaim::~StoreFileClaim() {
    Claims& all = claims();
    std::lock_guard lock(all.mutex);
    if (auto found = std::find(all.files.begin(), all.files.end(), file_);
        found != all.files.end()) {
        all.files.erase(found);
    }
}

bool isStoreFile(const fs::path& path) {
    const std::vector<fs::path> files = claimedFiles();
    if (files.empty() || path.empty()) {
        return false;
    }
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0) {
        for (const fs::path& file : files) {
            for (const char* suffix : kSuffixes) {
                struct stat claimed {};
                const std::string name = file.string() + suffix;
                if (::stat(name.c_str(), &claimed) == 0 && sameFile(claimed, target)) {
                    return true;
                }
            }
        }
        return false;
    }
    // Nothing there yet: what would be made there must not take a claimed file's place.
    const fs::path place = placeOf(path);
    for (const fs::path& file : files) {
        for (const char* suffix : kSuffixes) {
            if (place == fs::path(file.string() + suffix)) {
                return true;
            }
        }
    }
    return false;
}

void refuseStoreFile(const fs::path& path) {
    if (isStoreFile(path)) {
        throw Error(errc::kStorageFailed,
                    path.string() +
                        " holds PELKOR Studio's own settings and library while it runs: it is "
                        "neither opened nor replaced");
    }
}

}  // namespace pelkor

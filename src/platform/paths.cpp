// paths.cpp - The program's folders, from the XDG base-directory variables.
#include "platform/paths.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/error.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// Works out the program's folders from environment variables, with fallbacks under the home
// folder, and creates the ones it hands out as ready. A second group of functions deals with
// folders in shared places: ownFolderMode is the one test of ownership and write access, and
// isOwnFolder, closeOwnFolder, makeOwnFolder and privateTempDir build on it. keepAsideFolders only
// lists candidates, so makeOwnFolder has to succeed on one before it is used.
constexpr const char* kAppFolder = "pelkor";

// An environment variable that holds an absolute path; XDG says relative ones are ignored.
fs::path absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return fs::path(value);
}

// HOME goes before the password database, so a changed HOME moves every folder that falls back to
// it.
fs::path homeDir() {
    if (fs::path home = absoluteFromEnv("HOME"); !home.empty()) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return fs::path(entry->pw_dir);
    }
    throw Error(errc::kStorageFailed, "Cannot find the home folder");
}

fs::path ensureDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        throw Error(errc::kStorageFailed,
                    "Cannot create the folder " + dir.string() + ": " + ec.message());
    }
    return dir;
}

fs::path xdgBase(const char* variable, const char* fallbackUnderHome) {
    if (fs::path base = absoluteFromEnv(variable); !base.empty()) {
        return base;
    }
    return homeDir() / fallbackUnderHome;
}

// Reads XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs.
fs::path documentsFromUserDirs() {
    std::ifstream in(xdgBase("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            // For "$HOME/Documents" the rest after five characters is "/Documents".
            // relative_path() takes off the leading slash, since joining an absolute path would
            // replace the home folder instead of extending it.
            return homeDir() / fs::path(value.substr(5)).relative_path();
        }
        if (!value.empty() && value.front() == '/') {
            return fs::path(value);
        }
    }
    return {};
}

// The mode of `dir` when it is a real folder (no symbolic link) owned by this user that nobody
// else may write; none otherwise.
std::optional<mode_t> ownFolderMode(const fs::path& dir) {
    struct stat info {};
    // lstat looks at a link itself, so a link to a folder fails S_ISDIR. The mask 022 is write
    // access for group and others: 0755 passes, 0775 leaves 020 and fails.
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 022) != 0) {
        return std::nullopt;
    }
    return info.st_mode & 07777;
}

}  // namespace

fs::path appDataDir() {
    return ensureDir(xdgBase("XDG_DATA_HOME", ".local/share") / kAppFolder);
}

fs::path configDir() {
    return ensureDir(xdgBase("XDG_CONFIG_HOME", ".config") / kAppFolder);
}

fs::path cacheDir() {
    return ensureDir(xdgBase("XDG_CACHE_HOME", ".cache") / kAppFolder);
}

fs::path documentsDir() {
    fs::path dir = absoluteFromEnv("XDG_DOCUMENTS_DIR");
    if (dir.empty()) {
        dir = documentsFromUserDirs();
    }
    if (dir.empty()) {
        dir = homeDir() / "Documents";
    }
    return ensureDir(dir);
}

fs::path privateTempDir() {
    static std::mutex mutex;
    static fs::path made;
    std::lock_guard lock(mutex);
    // The folder is tested again on each call, so one that was removed or opened to other writers
    // in the meantime is replaced by a new one. The lock keeps two first callers from making two.
    if (!made.empty() && ownFolderMode(made)) {
        return made;
    }
    fs::path base = absoluteFromEnv("TMPDIR");
    if (base.empty()) {
        base = "/tmp";
    }
    // mkdtemp writes the name it chose over the six X, in place, so the string must be writable
    // and afterwards holds the real path.
    std::string pattern = (base / "pelkor-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {  // mkdtemp makes it with mode 0700
        throw Error(errc::kStorageFailed,
                    "Cannot create a temporary folder under " + base.string());
    }
    made = pattern;
    return made;
}

std::vector<fs::path> keepAsideFolders() {
    std::vector<fs::path> folders;
    auto add = [&folders](fs::path folder) {
        // Keeps the first of equal paths: with TMPDIR=/tmp and user 1000, /tmp/pelkor-1000 is
        // listed once, ahead of the one in /var/tmp.
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    };
    try {
        add(xdgBase("XDG_STATE_HOME", ".local/state") / kAppFolder);
        add(xdgBase("XDG_CACHE_HOME", ".cache") / kAppFolder);
    } catch (const Error&) {
        // No home folder: the temporary folders still take it.
    }
    const std::string own = "pelkor-" + std::to_string(geteuid());
    if (fs::path tmp = absoluteFromEnv("TMPDIR"); !tmp.empty()) {
        add(tmp / own);
    }
    add(fs::path("/var/tmp") / own);
    add(fs::path("/tmp") / own);
    return folders;
}

bool isOwnFolder(const fs::path& dir) {
    return ownFolderMode(dir).has_value();
}

bool closeOwnFolder(const fs::path& dir) {
    const std::optional<mode_t> mode = ownFolderMode(dir);
    // A folder that fails the test gives false; one already closed, such as 0700, gives true
    // untouched. 0755 leaves 055 here and goes on to be changed.
    if (!mode || (*mode & 077) == 0) {
        return mode.has_value();
    }
    // Changed through the folder opened, never through a link put in its place since.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // Owner and mode are tested again on the opened descriptor, as the path may have come to name
    // another folder after the first test.
    const bool closed = fstat(fd, &info) == 0 && info.st_uid == geteuid() &&
                        (info.st_mode & 022) == 0 && fchmod(fd, 0700) == 0;
    ::close(fd);
    return closed;
}

bool makeOwnFolder(const fs::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) {
        fs::create_directories(dir.parent_path(), ec);
    }
    // A folder that already exists is no failure here; closeOwnFolder decides whether it will do.
    // An error from making the parents shows up here too, as mkdir then fails.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return closeOwnFolder(dir);
}

bool emptiedAtRestart(const fs::path& folder) {
    const fs::path absolute = folder.lexically_normal();
    const fs::path tmp("/tmp");
    // Compares whole path elements, so /tmp/a matches and /tmpfiles does not. The normal form
    // taken before turns /tmp/../var into /var, by text alone and without following links.
    if (std::mismatch(tmp.begin(), tmp.end(), absolute.begin(), absolute.end()).first ==
        tmp.end()) {
        return true;
    }
    fs::path existing = absolute;
    std::error_code ec;
    // Climbs to the nearest existing folder, because statfs needs one; the loop ends at the root
    // at the latest, which has no relative part.
    while (!fs::exists(existing, ec) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    struct statfs info {};
    if (statfs(existing.c_str(), &info) != 0) {
        return false;
    }
    return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

}  // namespace pelkor

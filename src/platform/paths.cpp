// paths.cpp - The program's folders, from the XDG base-directory variables.
#include "platform/paths.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/error.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

constexpr const char* kAppFolder = "pelkor";

// An environment variable that holds an absolute path; XDG says relative ones are ignored.
fs::path absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return fs::path(value);
}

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
            return homeDir() / fs::path(value.substr(5)).relative_path();
        }
        if (!value.empty() && value.front() == '/') {
            return fs::path(value);
        }
    }
    return {};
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
    if (!made.empty() && fs::is_directory(made)) {
        return made;
    }
    fs::path base = absoluteFromEnv("TMPDIR");
    if (base.empty()) {
        base = "/tmp";
    }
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
    struct stat info {};
    if (lstat(dir.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 022) == 0;
}

bool makeOwnFolder(const fs::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) {
        fs::create_directories(dir.parent_path(), ec);
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return isOwnFolder(dir);
}

}  // namespace pelkor

// store_holder.cpp - Which other program holds a SQLite file locked.
#include "platform/store_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelkor {

namespace {

struct FileId {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long inode = 0;
};

std::optional<FileId> idOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileId{::major(info.st_dev), ::minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino)};
}

// "maj:min:inode" as /proc/locks writes it: the device numbers in hexadecimal.
bool sameFile(const std::string& field, const FileId& id) {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long inode = 0;
    return std::sscanf(field.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 &&
           major == id.major && minor == id.minor && inode == id.inode;
}

std::string nameOf(long pid) {
    if (pid <= 0) {
        return "";  // an open file description's lock, or a process of another namespace
    }
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    const std::string number = "process " + std::to_string(pid);
    return name.empty() ? number : name + ", " + number;
}

}  // namespace

std::optional<std::string> storeHolder(const std::filesystem::path& file) {
    std::vector<FileId> ids;
    for (const char* suffix : {"", "-shm"}) {
        if (auto id = idOf(file.string() + suffix)) {
            ids.push_back(*id);
        }
    }
    if (ids.empty()) {
        return std::nullopt;
    }
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234 1073741826 1073742335"; a blocked request
    // follows its holder's line behind "->".
    std::ifstream locks("/proc/locks");
    const long own = static_cast<long>(::getpid());
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number;
        std::string kind;
        std::string mode;
        std::string access;
        long pid = 0;
        std::string where;
        if (!(fields >> number) || number == "->" ||
            !(fields >> kind >> mode >> access >> pid >> where)) {
            continue;
        }
        if (kind == "FLOCK" || pid == own) {
            continue;  // SQLite takes record locks only
        }
        for (const FileId& id : ids) {
            if (sameFile(where, id)) {
                return nameOf(pid);
            }
        }
    }
    return std::nullopt;
}

}  // namespace pelkor

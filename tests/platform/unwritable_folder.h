// unwritable_folder.h - Runs a check in a process of its own over a folder it cannot write:
// as another user over a folder of mode 0555 whose files are 0444, or under a read-only bind
// mount of the folder, as a disk remounted read only after errors is.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "as_other_user.h"

namespace pelkor::test {

enum class Unwritable { ForAnotherUser, ReadOnlyMount };

inline const char* nameOf(Unwritable how) {
    return how == Unwritable::ForAnotherUser ? "for another user" : "a read-only mount";
}

// The complaints `check` gave, empty when all held. The folder's parent must be one the other
// user may enter; the folder is left as writable as before.
inline std::string checkWhereUnwritable(Unwritable how, const std::filesystem::path& folder,
                                        const std::function<std::string()>& check) {
    namespace fs = std::filesystem;
    if (how == Unwritable::ForAnotherUser) {
        ::chmod(folder.parent_path().c_str(), 0755);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            ::chmod(entry.path().c_str(), 0444);
        }
        ::chmod(folder.c_str(), 0555);
        std::string problems = checkAsOtherUser(check);
        ::chmod(folder.c_str(), 0755);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            ::chmod(entry.path().c_str(), 0644);
        }
        return problems;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return "no child process";
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        // A mount namespace of the child's own: nothing outside it sees the mount.
        std::string problems;
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                0) {
            problems = "cannot mount the folder read only (needs root)";
        } else {
            problems = check();
        }
        [[maybe_unused]] auto written = ::write(pipeFds[1], problems.data(), problems.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string problems;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        problems.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problems += "the child process failed";
    }
    return problems;
}

}  // namespace pelkor::test

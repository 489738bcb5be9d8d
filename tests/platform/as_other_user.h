// as_other_user.h - Runs a check in a child process to which file permissions apply: under
// root the child first becomes the user "nobody", whom a read-only folder does stop.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace pelkor::test {

// The complaints `check` gave in the child, empty when all held.
inline std::string checkAsOtherUser(const std::function<std::string()>& check) {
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
        std::string problems;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            problems = "cannot become nobody";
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

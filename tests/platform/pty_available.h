// pty_available.h - Whether pseudo-terminals can be opened here; containers and chroots
// without /dev/pts cannot, and the serial tests then skip and say why.
#pragma once

#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pelkor::test {

// Empty when a pseudo-terminal opens, else the reason it does not.
inline const std::string& noPseudoTerminalReason() {
    static const std::string reason = [] {
        int master = -1;
        int slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
            ::close(master);
            ::close(slave);
            return std::string();
        }
        return "no pseudo-terminal can be opened here (" + std::string(std::strerror(errno)) + ")";
    }();
    return reason;
}

}  // namespace pelkor::test

// Skips the running test where no pseudo-terminal can be opened.
#define PELKOR_SKIP_WITHOUT_PTY()                                                              \
    do {                                                                                       \
        if (const std::string& why = ::pelkor::test::noPseudoTerminalReason(); !why.empty()) { \
            GTEST_SKIP() << why;                                                               \
        }                                                                                      \
    } while (false)

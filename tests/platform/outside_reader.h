// outside_reader.h - Runs the outside store reader in a process of its own and tells how it
// went.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

namespace pelkor::test {

enum class OutsideRead { Read, Locked, Failed, Crashed };

inline const char* nameOf(OutsideRead read) {
    switch (read) {
        case OutsideRead::Read:
            return "read";
        case OutsideRead::Locked:
            return "locked";
        case OutsideRead::Failed:
            return "failed";
        case OutsideRead::Crashed:
            return "crashed";
    }
    return "?";
}

// How a failing check names the outcome.
inline void PrintTo(OutsideRead read, std::ostream* out) {
    *out << nameOf(read);
}

// The reader, started at once; finish() waits for it to end.
class OutsideReader {
  public:
    explicit OutsideReader(const std::filesystem::path& store) {
        std::string program = PELKOR_OUTSIDE_STORE_READER;
        std::string file = store.string();
        char* argv[] = {program.data(), file.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
    }
    ~OutsideReader() {
        if (pid_ > 0) {
            finish();
        }
    }
    OutsideReader(const OutsideReader&) = delete;
    OutsideReader& operator=(const OutsideReader&) = delete;

    OutsideRead finish() {
        if (pid_ <= 0) {
            return OutsideRead::Failed;
        }
        int status = 0;
        pid_t ended = -1;
        do {
            ended = ::waitpid(pid_, &status, 0);
        } while (ended < 0 && errno == EINTR);
        pid_ = -1;
        if (ended < 0 || !WIFEXITED(status)) {
            return OutsideRead::Crashed;
        }
        switch (WEXITSTATUS(status)) {
            case 0:
                return OutsideRead::Read;
            case 3:
                return OutsideRead::Locked;
            default:
                return OutsideRead::Failed;
        }
    }

  private:
    pid_t pid_ = -1;
};

// Reads the store from another process and waits for it.
inline OutsideRead readFromOutside(const std::filesystem::path& store) {
    return OutsideReader(store).finish();
}

}  // namespace pelkor::test

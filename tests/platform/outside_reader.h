// outside_reader.h - Runs the outside store reader in a process of its own and tells how it
// went.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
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

// Writes `bytes` bytes under `key` from another process, the log written back into the store
// file, and waits for it; whether it wrote.
inline bool writeFromOutside(const std::filesystem::path& store, const std::string& key,
                             std::size_t bytes) {
    std::string program = PELKOR_OUTSIDE_STORE_READER;
    std::string mode = "--write";
    std::string file = store.string();
    std::string name = key;
    std::string size = std::to_string(bytes);
    char* argv[] = {program.data(), mode.data(), file.data(), name.data(), size.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another program holding the store open inside a read, from when held() says so until
// release() or its end.
class OutsideHolder {
  public:
    explicit OutsideHolder(const std::filesystem::path& store) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = PELKOR_OUTSIDE_STORE_READER;
        std::string mode = "--hold";
        std::string file = store.string();
        char* argv[] = {program.data(), mode.data(), file.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~OutsideHolder() { release(); }
    OutsideHolder(const OutsideHolder&) = delete;
    OutsideHolder& operator=(const OutsideHolder&) = delete;

    // Waits until it holds the store; false when it failed first.
    bool held() {
        std::string said;
        char c = 0;
        while (said.find("held\n") == std::string::npos && ::read(output_, &c, 1) == 1) {
            said += c;
        }
        return said.find("held\n") != std::string::npos;
    }
    pid_t pid() const { return pid_; }
    // Lets go of the store and waits for the program to end.
    void release() {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        if (output_ >= 0) {
            ::close(output_);
            output_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

}  // namespace pelkor::test

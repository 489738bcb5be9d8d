// connections_at_once.h - How many connections of the process a store file had at once.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pelkor::test {

// While it lives, each SQLite connection opened counts the descriptors the process then holds
// on `file`, its own included: SQLite keeps one per connection to a database file, so the most
// seen is the most connections to the file at once. Make it before any other hook on SQLite's
// new connections (a hook that fails an open stops those after it). One at a time.
class ConnectionsAtOnce {
  public:
    explicit ConnectionsAtOnce(const std::filesystem::path& file) {
        if (!watched().empty()) {
            throw std::runtime_error("one watched file at a time");
        }
        watched() = std::filesystem::weakly_canonical(file).string();
        most() = 0;
        if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(&count)) != SQLITE_OK) {
            watched().clear();
            throw std::runtime_error("cannot hook SQLite's new connections");
        }
    }
    ~ConnectionsAtOnce() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&count));
        watched().clear();
    }
    ConnectionsAtOnce(const ConnectionsAtOnce&) = delete;
    ConnectionsAtOnce& operator=(const ConnectionsAtOnce&) = delete;

    int mostSeen() const { return most(); }

  private:
    static std::string& watched() {
        static std::string file;
        return file;
    }
    static int& most() {
        static int seen = 0;
        return seen;
    }
    static int count(sqlite3*, const char**, const void*) {
        int open = 0;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code linkError;
            open += std::filesystem::read_symlink(fd.path(), linkError).string() == watched();
        }
        most() = std::max(most(), open);
        return SQLITE_OK;
    }
};

}  // namespace pelkor::test

// no_room_to_open.h - A disk too full for SQLite to open a store for writing.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

namespace pelkor::test {

// While it lives, and until makeRoom(), every SQLite connection opened for writing fails to
// open with SQLite's own "database or disk is full", as on a disk with no room left for the
// write-ahead log's files; read-only connections open. It goes through SQLite's hook for new
// connections, so the store's own code meets a real failed open. One at a time; make it before
// the store and let it go after the store closes.
class NoRoomToOpen {
  public:
    NoRoomToOpen() {
        if (full().exchange(true)) {
            throw std::runtime_error("one full disk at a time");
        }
        if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(&refuse)) != SQLITE_OK) {
            full() = false;
            throw std::runtime_error("cannot hook SQLite's new connections");
        }
    }
    ~NoRoomToOpen() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&refuse));
        full() = false;
    }
    NoRoomToOpen(const NoRoomToOpen&) = delete;
    NoRoomToOpen& operator=(const NoRoomToOpen&) = delete;

    void makeRoom() { full() = false; }

  private:
    static std::atomic<bool>& full() {
        static std::atomic<bool> isFull{false};
        return isFull;
    }
    // The main database is open when the hook runs: its read-only flag is known.
    static int refuse(sqlite3* db, const char** message, const void*) {
        if (!full() || sqlite3_db_readonly(db, "main") == 1) {
            return SQLITE_OK;
        }
        *message = sqlite3_mprintf("database or disk is full");
        return SQLITE_FULL;
    }
};

}  // namespace pelkor::test

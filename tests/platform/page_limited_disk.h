// page_limited_disk.h - A store whose file SQLite itself finds full: "database or disk is full".
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace pelkor::test {

// Catches the connection of the next store opened while it lives, through SQLite's own hook
// for new connections, and then sets that connection's page limit: fill() holds the file at the
// pages it has, so that a write needing one more page fails as on a full disk; makeRoom() lifts
// the limit again. The store's own code meets SQLite's real SQLITE_FULL. Make it before the
// store and let it go after the store closes.
class PageLimitedDisk {
  public:
    PageLimitedDisk() {
        std::lock_guard lock(mutex());
        if (waiting() != nullptr) {
            throw std::runtime_error("one page-limited disk at a time");
        }
        waiting() = this;
        if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(&catchConnection)) != SQLITE_OK) {
            waiting() = nullptr;
            throw std::runtime_error("cannot hook SQLite's new connections");
        }
    }
    ~PageLimitedDisk() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&catchConnection));
        std::lock_guard lock(mutex());
        if (waiting() == this) {
            waiting() = nullptr;
        }
    }
    PageLimitedDisk(const PageLimitedDisk&) = delete;
    PageLimitedDisk& operator=(const PageLimitedDisk&) = delete;

    bool caught() const { return db_ != nullptr; }
    // No page more than the file has now.
    void fill() { limit(1); }  // SQLite raises a limit below the pages in use to their count
    void makeRoom() { limit(1'073'741'823); }

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static PageLimitedDisk*& waiting() {
        static PageLimitedDisk* disk = nullptr;
        return disk;
    }
    static int catchConnection(sqlite3* db, const char**, const void*) {
        std::lock_guard lock(mutex());
        if (PageLimitedDisk* disk = waiting()) {
            disk->db_ = db;
            waiting() = nullptr;  // the store's connection only, not a reader opened later
        }
        return SQLITE_OK;
    }
    void limit(long long pages) {
        if (db_ == nullptr) {
            throw std::runtime_error("no store was opened over the page-limited disk");
        }
        const std::string sql = "PRAGMA max_page_count = " + std::to_string(pages);
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("page limit: ") + sqlite3_errmsg(db_));
        }
    }

    sqlite3* db_ = nullptr;
};

}  // namespace pelkor::test

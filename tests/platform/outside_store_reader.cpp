// outside_store_reader.cpp - Another program using the store, as the sqlite3 tool or a backup
// script does, through SQLite's usual file system.
//   outside_store_reader <store>            opens it read only and counts its rows. Exits 0
//                                           having read, 3 when the store was locked against
//                                           it, 2 on any other failure.
//   outside_store_reader --hold <store>     the same inside a read that stays open: writes
//                                           "held" once it holds the store, and lets go when
//                                           its standard input ends.
//   outside_store_reader --write <store> <key> <bytes>
//                                           stores <bytes> bytes under <key> and writes the
//                                           log back into the store file.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int exitFor(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "outside_store_reader: %s\n", sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    if ((rc & 0xff) == SQLITE_BUSY) {
        return 3;
    }
    return rc == SQLITE_OK ? 0 : 2;
}

int countRows(sqlite3* db) {
    return sqlite3_exec(
        db, "SELECT count(*) FROM kv",
        [](void*, int, char** values, char**) {
            std::printf("%s rows\n", values[0] != nullptr ? values[0] : "no");
            std::fflush(stdout);
            return 0;
        },
        nullptr, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool hold = argc == 3 && std::strcmp(argv[1], "--hold") == 0;
    const bool write = argc == 5 && std::strcmp(argv[1], "--write") == 0;
    if (argc != 2 && !hold && !write) {
        std::fprintf(stderr,
                     "usage: outside_store_reader [--hold] <store file>\n"
                     "       outside_store_reader --write <store file> <key> <bytes>\n");
        return 2;
    }
    const char* file = argv[argc == 2 ? 1 : 2];
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file, &db, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        return exitFor(db, rc);
    }
    if (write) {
        const std::string sql = "INSERT OR REPLACE INTO kv (key, kind, value) VALUES ('" +
                                std::string(argv[3]) + "', 0, zeroblob(" +
                                std::to_string(std::atoll(argv[4])) +
                                ")); PRAGMA wal_checkpoint(TRUNCATE)";
        return exitFor(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    }
    if (hold) {
        rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = countRows(db);
    }
    if (hold && rc == SQLITE_OK) {
        std::printf("held\n");
        std::fflush(stdout);
        char ignored = 0;
        while (::read(STDIN_FILENO, &ignored, 1) > 0) {
        }
    }
    return exitFor(db, rc);
}

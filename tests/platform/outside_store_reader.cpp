// outside_store_reader.cpp - Another program reading the store, as the sqlite3 tool or a backup
// script does: opens it read only and counts its rows. Exits 0 having read, 3 when the store
// was locked against it, 2 on any other failure.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: outside_store_reader <store file>\n");
        return 2;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(
            db, "SELECT count(*) FROM kv",
            [](void*, int, char** values, char**) {
                std::printf("%s rows\n", values[0] != nullptr ? values[0] : "no");
                return 0;
            },
            nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "outside_store_reader: %s\n", sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    if ((rc & 0xff) == SQLITE_BUSY) {
        return 3;
    }
    return rc == SQLITE_OK ? 0 : 2;
}

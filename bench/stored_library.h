// stored_library.h - A large library written once to a key-value store in a temporary folder,
// for the benchmarks of the start and the saves.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/large_state.h"
#include "app/store/stored_state.h"
#include "model/text/json_record.h"
#include "platform/key_value_store.h"

namespace pelkor::bench {

// The two libraries of 200 projects: 68 polylines of 40 points and a 37.5 KB picture each
// (about 22.5 MB), or 545 polylines and a 300 KB picture each (about 177 MB).
inline test::LargeStateShape libraryShape(std::int64_t large) {
    return large != 0 ? test::LargeStateShape{.projects = 200,
                                              .polylines = 545,
                                              .points = 40,
                                              .pictureBytes = 300'000}
                      : test::LargeStateShape{
                            .projects = 200, .polylines = 68, .points = 40, .pictureBytes = 37'500};
}

// The library's text is kept for the benchmarks that decode it; `dropText` lets it go.
struct StoredLargeState {
    explicit StoredLargeState(const test::LargeStateShape& shape) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelkor-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        text = *encodeJsonText(test::largeState(shape));
        bytes = text.size();
        KeyValueStore kv(folder / "store.sqlite3");
        kv.setBytes(kAppStateKey, KvBytes(text.begin(), text.end()));
    }
    ~StoredLargeState() { std::filesystem::remove_all(folder); }
    StoredLargeState(const StoredLargeState&) = delete;
    StoredLargeState& operator=(const StoredLargeState&) = delete;

    void dropText() { std::string().swap(text); }

    std::filesystem::path folder;
    std::string text;
    std::size_t bytes = 0;
};

}  // namespace pelkor::bench

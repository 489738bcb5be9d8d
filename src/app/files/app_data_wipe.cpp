// app_data_wipe.cpp - Emptying the application's own folders when it is reset.
#include "app/files/app_data_wipe.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace pelkor {

namespace {

bool isKept(const fs::path& item, const std::vector<fs::path>& keep) {
    return std::any_of(keep.begin(), keep.end(), [&item](const fs::path& kept) {
        if (kept.filename() != item.filename()) {
            return false;
        }
        std::error_code ec;
        return fs::equivalent(kept.parent_path(), item.parent_path(), ec) && !ec;
    });
}

}  // namespace

void clearFolder(const fs::path& folder, const std::vector<fs::path>& keep) {
    std::error_code ec;
    std::vector<fs::path> items;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        items.push_back(it->path());
    }
    for (const fs::path& item : items) {
        if (isKept(item, keep)) {
            continue;
        }
        std::error_code removal;
        // remove_all looks at the item itself (symlink_status): a link is unlinked, and links
        // inside a removed folder are unlinked too, never followed.
        fs::remove_all(item, removal);
    }
}

}  // namespace pelkor

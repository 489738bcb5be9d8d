// app_data_wipe.h - Emptying the application's own folders when it is reset.
#pragma once

#include <filesystem>
#include <vector>

namespace pelkor {

// Removes every item inside `folder`, hidden ones too, except the items named in `keep`
// (full paths; those outside `folder` are ignored). A folder item goes with all it holds; a
// symbolic link is removed itself, never followed. Items that cannot be listed or removed are
// skipped. `folder` itself stays.
void clearFolder(const std::filesystem::path& folder,
                 const std::vector<std::filesystem::path>& keep = {});

}  // namespace pelkor

// paths.h - The program's folders, from the XDG base-directory variables.
#pragma once

#include <filesystem>

namespace pelkor {

// Each folder is created (with its parents) when it does not exist yet; failures throw Error.

// $XDG_DATA_HOME/pelkor (default ~/.local/share/pelkor): the key-value store, imports, autosaves.
std::filesystem::path appDataDir();
// $XDG_CONFIG_HOME/pelkor (default ~/.config/pelkor).
std::filesystem::path configDir();
// $XDG_CACHE_HOME/pelkor (default ~/.cache/pelkor).
std::filesystem::path cacheDir();
// The user's documents folder: XDG_DOCUMENTS_DIR from the environment or from
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents.
std::filesystem::path documentsDir();
// A folder of this process alone (mode 0700) under $TMPDIR or /tmp, made on first use.
std::filesystem::path privateTempDir();

}  // namespace pelkor

// paths.h - The program's folders, from the XDG base-directory variables.
#pragma once

#include <filesystem>
#include <vector>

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

// Where a state the data folder cannot take is kept instead, in order: the user's state folder
// ($XDG_STATE_HOME/pelkor, default ~/.local/state/pelkor), the cache folder, then a folder of
// this user's in the temporary folders ($TMPDIR, /var/tmp, which outlives a restart, and /tmp,
// each "pelkor-<uid>"). None is made here.
std::vector<std::filesystem::path> keepAsideFolders();

// Makes `dir` (its parents too) as a folder of this user alone (mode 0700) when missing; true
// when it is then a real folder (no symbolic link) owned by this user that nobody else may
// write, as a folder in a shared temporary folder must be before anything goes into it. One
// that others may still read or enter is made this user's alone (closeOwnFolder).
bool makeOwnFolder(const std::filesystem::path& dir);
// The same test without making anything.
bool isOwnFolder(const std::filesystem::path& dir);
// The same test, and a folder that passes it but that others may read or enter (an earlier
// version made them 0755) is closed to them (mode 0700) first; false when that fails.
bool closeOwnFolder(const std::filesystem::path& dir);

// Whether the computer empties `folder` when it restarts: it lies under /tmp (cleared at boot,
// often a tmpfs) or on a file system held in memory (tmpfs, ramfs). A folder not yet made is
// judged by the nearest one above it that exists.
bool emptiedAtRestart(const std::filesystem::path& folder);

}  // namespace pelkor

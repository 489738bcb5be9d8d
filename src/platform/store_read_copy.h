// store_read_copy.h - A private copy of a SQLite store and its log, to read while the store
// itself cannot be opened as it lies.
#pragma once

#include <filesystem>

namespace pelkor {

// Copies `file` and its write-ahead log ("-wal") as they stand into a new folder of this
// process alone (privateTempDir()), under the same name, and gives the folder. A log that a
// killed writer left without its index is then read whole from the copy, where SQLite can
// make the index, and a program writing the store later changes nothing the copy holds. Both
// files are read through SQLite's own file system, which keeps this process's locks on them
// as it closes them; a copy that the files changed under (their size or last write) is made
// again. Throws Error (errc::kStorageFailed) when no whole copy can be made, and leaves
// nothing behind then.
std::filesystem::path copyStoreForReading(const std::filesystem::path& file,
                                          const char* fileSystem);

// Removes a folder copyStoreForReading made; nothing when `folder` is empty.
void removeStoreCopy(const std::filesystem::path& folder);

}  // namespace pelkor

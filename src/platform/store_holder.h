// store_holder.h - Which other program holds a SQLite file locked.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pelkor {

// The other process holding a lock on `file` or on the log index beside it ("-shm"), as the
// system lists its locks: "sqlite3, process 4242", or "process 4242" when its name cannot be
// read, "" when not even its number can; none when no other process holds one. Opens no
// descriptor of the file: closing one would end this process's own locks on it.
std::optional<std::string> storeHolder(const std::filesystem::path& file);

}  // namespace pelkor

// job_files.h - The folder of program copies and the writer every copy goes through.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// "gcode" under the data folder, made with its parents when missing; a failure to make it is
// not reported (the write that follows fails instead).
std::filesystem::path jobFileFolder(const std::filesystem::path& dataDir);

// Writes the lines, each followed by "\n", as UTF-8 under jobFileName(name), atomically: a
// reader sees the old file or the whole new one. The file's location, or none when the write
// failed (an older file of that name is then untouched). Never throws.
std::optional<std::filesystem::path> writeJobFile(const std::filesystem::path& dataDir,
                                                  std::string_view name,
                                                  const std::vector<std::string>& lines);

// Removes the file named by safeJobFileName(name, "") from the folder; nothing for a name
// that cleans to nothing. Never reports an error, a missing file included.
void deleteJobFile(const std::filesystem::path& dataDir, std::string_view name);

}  // namespace pelkor

// sd_file_name.h - Names of job files on the machine's SD card, and the room a file needs there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// A new card file name from a project name: letters, numbers, ".", "_" and "-" kept, anything
// else "_" (so is a "." right after a "." and any character `cleanSdFileName` refuses), outer
// "_" dropped, at most 20 characters ("job" when
// nothing is left), then "_", the time's milliseconds modulo 100000 and ".nc". "Coaster #2" gives
// "Coaster__2_12345.nc".
std::string sanitizeSdFileName(std::string_view projectName, double nowMs);

// The bare file name that may go into a machine command, from a name or a path ("SD:/jobs/a.nc",
// "C:\cam\x.nc"); nothing when it is empty, longer than 64 characters, "." or "..", holds "..",
// or holds a character that would change the command: a line end or other control character,
// ";" or "$", one of GRBL's real-time characters "?", "!" and "~", or a character whose UTF-8
// holds one of GRBL's real-time bytes 0x80 to 0xA1 ("Ä" does, "é" does not).
std::optional<std::string> cleanSdFileName(std::string_view name);

// Bytes the program needs on the card: each line in UTF-8 with its line end, plus 8192 to spare.
std::int64_t sdJobBytes(const std::vector<std::string>& lines);

}  // namespace pelkor

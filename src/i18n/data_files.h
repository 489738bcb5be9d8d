// data_files.h - The text data compiled into the program (internal to the i18n library).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/text_table.h"

namespace pelkor {

// The bytes of a data file by its path under src/i18n/data, such as "phone/en.json".
std::optional<std::string_view> i18nDataFile(std::string_view name);

// The paths of all compiled-in data files.
std::vector<std::string_view> i18nDataFileNames();

// A table file read as a TextTable; empty when the file is missing. A file that cannot be read
// also gives an empty table, so that lookups fall back as for a missing language; the tests read
// every file strictly.
TextTable loadTextTable(std::string_view name);

// The lines of a text file split at "\n"; a final line break ends the last line rather than
// starting an empty one. Empty when the file is missing.
std::vector<std::string> loadLines(std::string_view name);

}  // namespace pelkor

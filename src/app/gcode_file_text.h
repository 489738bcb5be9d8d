// gcode_file_text.h - The text of an imported G-code file: whether it is G-code, and its lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

inline constexpr std::size_t kMaxImportedGcodeLines = 8000;
inline constexpr std::size_t kMaxImportedGcodeLineLength = 1024;  // characters
// Significant lines looked at before a text is taken not to be G-code.
inline constexpr std::size_t kGcodeSniffLines = 41;

// True when one of the first 41 lines that are neither blank nor comments (";", "(") begins,
// after spaces and tabs, with G, M or T in either case.
bool looksLikeGcode(std::string_view text);

// The lines worth keeping (any line break): trailing white space removed, blank lines
// skipped, leading white space kept, each cut to 1024 characters, at most 8000 lines.
std::vector<std::string> importedGcodeLines(std::string_view text);

}  // namespace pelkor

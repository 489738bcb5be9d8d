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

// The lines of a G-code file kept for its project, and what was cut to keep them.
struct ImportedGcode {
    std::vector<std::string> lines;
    std::size_t fileLines = 0;       // lines of the file that are not blank
    std::size_t shortenedLines = 0;  // kept lines cut to 1024 characters

    bool cut() const { return fileLines > lines.size() || shortenedLines > 0; }
};

// The lines worth keeping (any line break): trailing white space removed, blank lines
// skipped, leading white space kept, each cut to 1024 characters, at most 8000 lines; the
// rest of the file is only counted.
ImportedGcode importedGcodeLines(std::string_view text);

}  // namespace pelkor

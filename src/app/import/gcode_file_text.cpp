// gcode_file_text.cpp - The text of an imported G-code file: whether it is G-code, and its lines.
#include "app/import/gcode_file_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "app/store/name_text.h"
#include "model/text/text_lines.h"

namespace pelkor {

namespace {

// Room for 1024 characters of up to 64 bytes each.
constexpr std::size_t kLongLinePrefixBytes = kMaxImportedGcodeLineLength * 64;

bool isWhitespace(UChar32 c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) {
        return true;
    }
    const int8_t type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// `line` without white space of any kind at its end.
std::string_view withoutTrailingWhitespace(std::string_view line) {
    auto length = static_cast<int32_t>(line.size());
    while (length > 0) {
        int32_t at = length;
        UChar32 c = 0;
        U8_PREV(reinterpret_cast<const std::uint8_t*>(line.data()), 0, at, c);
        if (c < 0 || !isWhitespace(c)) {
            break;
        }
        length = at;
    }
    return line.substr(0, static_cast<std::size_t>(length));
}

}  // namespace

bool looksLikeGcode(std::string_view text) {
    std::size_t counted = 0;
    bool found = false;
    forEachLine(text, [&](std::string_view raw) {
        const std::string_view line = trimSpacesAndTabs(raw);
        if (line.empty() || line.front() == ';' || line.front() == '(') {
            return true;
        }
        const char first = line.front();
        found = first == 'G' || first == 'g' || first == 'M' || first == 'm' || first == 'T' ||
                first == 't';
        return !found && ++counted < kGcodeSniffLines;
    });
    return found;
}

ImportedGcode importedGcodeLines(std::string_view text) {
    ImportedGcode imported;
    std::vector<std::string>& lines = imported.lines;
    forEachLine(text, [&imported, &lines](std::string_view raw) {
        const std::string_view line = withoutTrailingWhitespace(raw);
        if (trimSpacesAndTabs(line).empty()) {
            return true;
        }
        ++imported.fileLines;
        if (lines.size() == kMaxImportedGcodeLines) {
            return true;  // counted only, so that the user can be told how much was cut
        }
        // A line of at most 1024 bytes has at most 1024 characters: no need to count them.
        // A longer one is cut from a prefix, so that a huge line is not split into
        // characters as a whole.
        if (line.size() <= kMaxImportedGcodeLineLength) {
            lines.emplace_back(line);
            return true;
        }
        lines.push_back(
            firstCharacters(line.substr(0, kLongLinePrefixBytes), kMaxImportedGcodeLineLength));
        imported.shortenedLines += lines.back().size() < line.size() ? 1 : 0;
        return true;
    });
    return imported;
}

}  // namespace pelkor

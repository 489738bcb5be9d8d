// program_text.cpp - Trimming and case helpers for G-code program lines.
#include "gcode/check/program_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace pelkor::Gcode {

namespace {

// Trims program lines by whole Unicode characters and upper-cases ASCII text. The three trim
// functions differ just in the predicate they hand to trimWhere, which walks in from both ends and
// returns a view into the caller's text, so that text must outlive the result. Blanks and line
// breaks are disjoint sets, so trimBlanks stops at a line break and trimLineBreaks stops at a
// blank.
bool isLineBreak(UChar32 c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isBlank(UChar32 c) {
    return c == '\t' || c == ' ' || (c >= 0x80 && u_charType(c) == U_SPACE_SEPARATOR);
}

template <class Predicate>
std::string_view trimWhere(std::string_view text, Predicate drop) {
    const char* data = text.data();
    const auto size = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < size) {
        std::int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(data, next, size, c);
        // A negative code point means malformed UTF-8, which ends the trimming and stays in the
        // result.
        if (c < 0 || !drop(c)) {
            break;
        }
        begin = next;
    }
    std::int32_t end = size;
    // Stopping at begin makes text that is dropped entirely come out as an empty view.
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(data, begin, previous, c);
        if (c < 0 || !drop(c)) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string_view trimBlanks(std::string_view line) {
    return trimWhere(line, isBlank);
}

std::string_view trimLineBreaks(std::string_view line) {
    return trimWhere(line, isLineBreak);
}

std::string_view trimWhiteSpace(std::string_view line) {
    return trimWhere(line, [](UChar32 c) { return isBlank(c) || isLineBreak(c); });
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

}  // namespace pelkor::Gcode

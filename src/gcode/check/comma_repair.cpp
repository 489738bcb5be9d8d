// comma_repair.cpp - Decimal commas turned into points and repeated laser-off lines dropped.
#include "gcode/check/comma_repair.h"

#include <string_view>

#include "gcode/check/program_text.h"

namespace pelkor::Gcode {

namespace {

// Cleans a program in one pass over its lines. fixCommaDecimals trims each line, sends all but
// comment lines through repairCommas and tests the result for laser-off. The only state carried
// from line to line is whether the last kept line was laser-off.
bool isWordLetter(char c) {
    switch (c) {
        case 'X':
        case 'Y':
        case 'Z':
        case 'I':
        case 'J':
        case 'K':
        case 'F':
        case 'S':
        case 'x':
        case 'y':
        case 'z':
        case 'i':
        case 'j':
        case 'k':
        case 'f':
        case 's':
            return true;
        default:
            return false;
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at;
}

// A scanner in place of a regular expression: letter, optional "-", digits, ",", digits,
// matched leftmost and without overlap, like a global replace.
std::string repairCommas(std::string_view line) {
    if (line.find(',') == std::string_view::npos) {
        return std::string(line);
    }
    std::string out;
    out.reserve(line.size());
    std::size_t at = 0;
    while (at < line.size()) {
        if (isWordLetter(line[at])) {
            std::size_t digits = at + 1;
            if (digits < line.size() && line[digits] == '-') {
                ++digits;
            }
            // For "X-12,5" `digits` is 2, `comma` is 4 and `end` becomes 6, which gives "X-12" +
            // "." + "5".
            std::size_t comma = skipDigits(line, digits);
            // At least one digit must stand on both sides, so "X,5" and "X12," stay as they are.
            if (comma > digits && comma + 1 < line.size() && line[comma] == ',' &&
                isDigit(line[comma + 1])) {
                std::size_t end = skipDigits(line, comma + 1);
                out.append(line.substr(at, comma - at));
                out += '.';
                out.append(line.substr(comma + 1, end - comma - 1));
                at = end;
                continue;
            }
        }
        // Only one character is copied after a failed match, so in "XY1,5" the scan still finds
        // the match that starts at Y.
        out += line[at];
        ++at;
    }
    return out;
}

bool isLaserOffLine(std::string_view line) {
    return line.size() >= 2 && (line[0] == 'M' || line[0] == 'm') && line[1] == '5';
}

}  // namespace

std::vector<std::string> fixCommaDecimals(std::span<const std::string> lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    bool lastWasLaserOff = false;
    for (const std::string& raw : lines) {
        std::string_view line = trimBlanks(raw);
        if (line.empty()) {
            continue;
        }
        std::string fixed = line.starts_with(';') ? std::string(line) : repairCommas(line);
        bool laserOff = isLaserOffLine(fixed);
        if (laserOff && lastWasLaserOff) {
            continue;
        }
        out.push_back(std::move(fixed));
        // Skipped lines never get here, so an empty line between two laser-off lines does not save
        // the second one, while a kept comment between them does.
        lastWasLaserOff = laserOff;
    }
    return out;
}

}  // namespace pelkor::Gcode

// sanitize_imported.cpp - An imported G-code program made safe and complete before it is sent.
#include "gcode/sanitize_imported.h"

#include <algorithm>
#include <string_view>

#include "gcode/comma_repair.h"
#include "gcode/program_text.h"

namespace pelkor::Gcode {

namespace {

// Filters an imported program line by line and completes it. Empty lines and machine commands go
// first, and what remains decides whether unit and distance mode lines are put in front. The comma
// repair then runs on the kept lines, program ends are dropped, and a laser-off line is added when
// the tail has none.
bool isSpaceChar(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// "$" digits, optional white space, "=": a numbered machine setting being assigned.
bool isSettingAssignment(std::string_view upper) {
    if (!upper.starts_with('$')) {
        return false;
    }
    std::size_t at = 1;
    while (at < upper.size() && upper[at] >= '0' && upper[at] <= '9') {
        ++at;
    }
    // At least one digit is required, so "$$" and "$=1" are no assignments. For "$110 =500" the
    // digits end at index 4, the blank is skipped and "=" is found at index 5.
    if (at == 1) {
        return false;
    }
    while (at < upper.size() && isSpaceChar(upper[at])) {
        ++at;
    }
    return at < upper.size() && upper[at] == '=';
}

bool isMachineCommand(std::string_view line) {
    std::string upper = asciiUpper(trimBlanks(line));
    for (std::string_view prefix : {"$RST", "$N", "$SLP", "$I="}) {
        if (upper.starts_with(prefix)) {
            return true;
        }
    }
    return isSettingAssignment(upper);
}

bool isProgramEnd(std::string_view line) {
    std::string upper = asciiUpper(trimBlanks(line));
    // The blank after the number keeps longer codes apart: "M20" neither equals "M2" nor starts
    // with "M2 ".
    return upper == "M2" || upper == "M30" || upper.starts_with("M2 ") || upper.starts_with("M30 ");
}

bool mentions(const std::vector<std::string>& lines, std::string_view word) {
    return std::any_of(lines.begin(), lines.end(), [word](const std::string& line) {
        return asciiUpper(line).find(word) != std::string::npos;
    });
}

}  // namespace

std::vector<std::string> sanitizeImported(std::span<const std::string> lines) {
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (const std::string& raw : lines) {
        std::string_view line = trimLineBreaks(raw);
        if (line.empty() || isMachineCommand(line)) {
            continue;
        }
        kept.emplace_back(line);
    }
    // Without this exit, an input with nothing left would still become a program of "G21", "G90"
    // and "M5".
    if (kept.empty()) {
        return {};
    }
    std::vector<std::string> program;
    if (!mentions(kept, "G21")) {
        program.emplace_back("G21");
    }
    if (!mentions(kept, "G90")) {
        program.emplace_back("G90");
    }
    for (std::string& line : fixCommaDecimals(kept)) {
        // M2 and M30 end a program, so one left in place would stop the run ahead of the lines
        // that follow, including an appended M5.
        if (!isProgramEnd(line)) {
            program.push_back(std::move(line));
        }
    }
    // The limit keeps the iterator arithmetic below inside programs shorter than five lines.
    std::size_t tail = std::min<std::size_t>(program.size(), 5);
    bool endsLaserOff = std::any_of(
        program.end() - static_cast<std::ptrdiff_t>(tail), program.end(),
        [](const std::string& line) { return asciiUpper(line).find("M5") != std::string::npos; });
    if (!endsLaserOff) {
        program.emplace_back("M5");
    }
    return program;
}

}  // namespace pelkor::Gcode

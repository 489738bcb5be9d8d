// sanitize_imported.cpp - An imported G-code program made safe and complete before it is sent.
#include "gcode/check/sanitize_imported.h"

#include <algorithm>
#include <string_view>

#include "gcode/check/comma_repair.h"
#include "gcode/check/program_text.h"
#include "model/text/text_lines.h"

namespace pelkor::Gcode {

namespace {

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
    return upper == "M2" || upper == "M30" || upper.starts_with("M2 ") || upper.starts_with("M30 ");
}

// C0 controls but tab, DEL, C1 controls and the Unicode line and paragraph separators: bytes a
// machine must not be sent (line breaks are split at before this is asked).
bool isControlAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(text[at]);
    length = 1;
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
        return true;
    }
    const auto next = [&](std::size_t k) {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0;
    };
    if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
        length = 2;
        return true;
    }
    if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
        length = 3;
        return true;
    }
    return false;
}

// `line` without control characters; `changed` tells whether any was there.
std::string withoutControls(std::string_view line, bool& changed) {
    std::string out;
    out.reserve(line.size());
    changed = false;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t length = 1;
        if (isControlAt(line, at, length)) {
            changed = true;
        } else {
            out.append(line.substr(at, length));
        }
        at += length;
    }
    return out;
}

bool mentions(const std::vector<std::string>& lines, std::string_view word) {
    return std::any_of(lines.begin(), lines.end(), [word](const std::string& line) {
        return asciiUpper(line).find(word) != std::string::npos;
    });
}

}  // namespace

std::vector<std::string> sanitizeImported(std::span<const std::string> lines,
                                          std::size_t* changedLines) {
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    std::size_t changed = 0;
    for (const std::string& raw : lines) {
        // A stored line may hold a line break (a project file can): it is split there as the
        // text importer splits a file, never joined into one command.
        for (std::string_view piece : splitAtLineBreaks(raw)) {
            bool hadControls = false;
            const std::string clean = withoutControls(piece, hadControls);
            changed += hadControls ? 1 : 0;
            const std::string_view line = clean;
            if (line.empty() || isMachineCommand(line)) {
                continue;
            }
            kept.emplace_back(line);
        }
    }
    if (changedLines != nullptr) {
        *changedLines = changed;
    }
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
        if (!isProgramEnd(line)) {
            program.push_back(std::move(line));
        }
    }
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

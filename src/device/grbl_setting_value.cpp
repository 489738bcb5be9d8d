// grbl_setting_value.cpp - Finds one numbered setting in a GRBL settings reply.
#include "device/grbl_setting_value.h"

namespace pelkor {

namespace {

// Reads one setting's value from a reply of many lines: each line is cut out, trimmed and compared
// with the wanted prefix, and the first match is returned. The trimming works on views into the
// reply, so only the final value is copied.
std::string_view spacesAndTabsTrimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> grblSettingValue(std::string_view reply, int n) {
    // The "=" belongs to the prefix, which keeps setting 1 from matching setting 10.
    const std::string prefix = "$" + std::to_string(n) + "=";
    std::size_t start = 0;
    while (start < reply.size()) {
        std::size_t end = reply.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = reply.size();
        }
        std::string_view line = spacesAndTabsTrimmed(reply.substr(start, end - start));
        // With "\r\n" the next line starts at the "\n" and is empty, so it is skipped.
        start = end + 1;
        if (line.substr(0, prefix.size()) != prefix) {
            continue;
        }
        std::string_view value = line.substr(prefix.size());
        // "$30=1000 (note)" gives "1000".
        if (const auto note = value.find(" ("); note != std::string_view::npos) {
            value = value.substr(0, note);
        }
        return std::string(spacesAndTabsTrimmed(value));
    }
    return std::nullopt;
}

}  // namespace pelkor

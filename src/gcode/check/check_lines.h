// check_lines.h - The "PASS " / "FAIL " lines of the built-in self-tests.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelkor {

// Appends "PASS " or "FAIL " followed by `text`.
inline void appendCheckLine(bool passed, std::string_view text, std::vector<std::string>& lines) {
    std::string line = passed ? "PASS " : "FAIL ";
    line += text;
    lines.push_back(std::move(line));
}

}  // namespace pelkor

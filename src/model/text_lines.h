// text_lines.h - Multi-line settings text and CSV split into lines, and blanks trimmed.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace pelkor {

// The pieces of `text` between line breaks (LF, CR, CR LF, VT, FF, NEL, LS, PS), empty ones
// included; a text without a break is one piece.
std::vector<std::string_view> splitAtLineBreaks(std::string_view text);

// The same pieces handed to `visit` one at a time, without a list of them, until it returns
// false: for long texts of which only the start matters.
void forEachLine(std::string_view text, const std::function<bool(std::string_view)>& visit);

// `text` without spaces and tabs at either end.
std::string_view trimSpacesAndTabs(std::string_view text);

}  // namespace pelkor

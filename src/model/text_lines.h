// text_lines.h - Multi-line settings text and CSV split into lines, and blanks trimmed.
#pragma once

#include <string_view>
#include <vector>

namespace pelkor {

// The pieces of `text` between line breaks (LF, CR, CR LF, VT, FF, NEL, LS, PS), empty ones
// included; a text without a break is one piece.
std::vector<std::string_view> splitAtLineBreaks(std::string_view text);

// `text` without spaces and tabs at either end.
std::string_view trimSpacesAndTabs(std::string_view text);

}  // namespace pelkor

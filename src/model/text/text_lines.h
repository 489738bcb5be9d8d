// text_lines.h - Text split into lines or at a separator, and blanks trimmed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// The pieces of `text` between line breaks (LF, CR, CR LF, VT, FF, NEL, LS, PS), empty ones
// included; a text without a break is one piece.
std::vector<std::string_view> splitAtLineBreaks(std::string_view text);

// The same pieces handed to `visit` one at a time, without a list of them, until it returns
// false: for long texts of which only the start matters.
void forEachLine(std::string_view text, const std::function<bool(std::string_view)>& visit);

// Whether `text` holds one of those line breaks.
bool holdsLineBreak(std::string_view text);

// `text` with each of those line breaks (CR LF as one) turned into a space: a value written
// into one line of a program or a file can then never begin another line.
std::string lineBreaksAsSpaces(std::string_view text);

// `text` cut at `separator`, empty pieces left out: "/sd//jobs/a.nc" at '/' gives "sd", "jobs",
// "a.nc".
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator);

// The last of those pieces; empty when there is none.
std::string_view lastNonEmptyPiece(std::string_view text, char separator);

// `text` without spaces and tabs at either end.
std::string_view trimSpacesAndTabs(std::string_view text);

}  // namespace pelkor

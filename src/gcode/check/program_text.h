// program_text.h - Trimming and case helpers for G-code program lines.
#pragma once

#include <string>
#include <string_view>

namespace pelkor::Gcode {

// `line` without blanks at either end: tabs and every Unicode space separator (U+0020, U+00A0,
// U+2000 … and the rest), not line breaks.
std::string_view trimBlanks(std::string_view line);

// `line` without line breaks at either end: LF, VT, FF, CR, NEL, LS and PS.
std::string_view trimLineBreaks(std::string_view line);

// `line` without white space (blanks and line breaks) at either end.
std::string_view trimWhiteSpace(std::string_view line);

// ASCII letters upper-cased, everything else unchanged: program words are ASCII.
std::string asciiUpper(std::string_view text);

}  // namespace pelkor::Gcode

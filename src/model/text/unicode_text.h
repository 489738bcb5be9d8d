// unicode_text.h - User-perceived characters and canonically equivalent search in UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// The user-perceived characters (grapheme clusters) of `text`, as byte ranges into it: a
// carriage return and line feed pair is one, so is a letter with its combining marks.
std::vector<std::string_view> graphemeClusters(std::string_view text);

// `text` in lower case by the Unicode default mapping ("V75" gives "v75").
std::string toLowerCase(std::string_view text);
// `text` in upper case by the Unicode default mapping ("ß" gives "SS").
std::string toUpperCase(std::string_view text);

// `text` without white space and line breaks (Unicode separators, tab to carriage return,
// next line) at either end.
std::string trimWhitespace(std::string_view text);

// The first `count` user-perceived characters of `text`; all of it when it is shorter.
std::string firstCharacters(std::string_view text, std::size_t count);

// The words of `text`: the runs between white space and line breaks (as for trimWhitespace),
// empty ones dropped.
std::vector<std::string> splitAtWhitespace(std::string_view text);

// `text` in Unicode normalization form C.
std::string toNfc(std::string_view text);

// Text search as people expect it: canonically equivalent forms count as the same text ("é"
// precomposed or as "e" and a combining accent), and a match begins and ends on boundaries of
// user-perceived characters, so "%n" is not found in "%ñ". Case-sensitive. An empty needle is
// never found.
bool containsText(std::string_view text, std::string_view needle);
// Every such occurrence, left to right, replaced by `replacement`; the result is in form C.
// Text without an occurrence comes back byte for byte.
std::string replaceText(std::string_view text, std::string_view needle,
                        std::string_view replacement);

}  // namespace pelkor

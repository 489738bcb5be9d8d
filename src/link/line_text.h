// line_text.h - The text terms of the line protocol: trimming, case, UTF-8 checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelkor {

// Newline characters: LF, VT, FF, CR, U+0085, U+2028, U+2029.
bool isNewlineChar(char32_t c) noexcept;
// White space: space, tab and the other Unicode space separators.
bool isWhiteSpaceChar(char32_t c) noexcept;

// Views into the argument with the named characters removed at both ends; inner ones stay.
std::string_view newlineTrimmed(std::string_view text) noexcept;
std::string_view spaceTrimmed(std::string_view text) noexcept;
std::string_view trimmed(std::string_view text) noexcept;
// White space and newline characters removed at the front only.
std::string_view trimmedFront(std::string_view text) noexcept;

// Case mapping of the ASCII letters only: every word the protocol is compared with is ASCII,
// and other bytes (UTF-8 sequences included) pass unchanged.
std::string lowerCased(std::string_view text);
std::string upperCased(std::string_view text);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) noexcept;
bool containsIgnoringCase(std::string_view text, std::string_view part) noexcept;

bool isValidUtf8(std::string_view bytes) noexcept;
// The text of a received line: the bytes when they are valid UTF-8, else the empty text.
std::string_view decodedLine(std::string_view bytes) noexcept;
// The first code point of a text; a byte that does not start valid UTF-8 stands for itself,
// so that a command given as the single byte 0x85 reads as U+0085. 0 for the empty text.
char32_t firstCodePoint(std::string_view text) noexcept;

}  // namespace pelkor

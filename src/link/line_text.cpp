// line_text.cpp - The text terms of the line protocol: trimming, case, UTF-8 checks.
#include "link/line_text.h"

#include <algorithm>

namespace pelkor {

namespace {

// Lies above 0x10FFFF, the highest value decodeAt lets through, so it can never be mistaken for a
// decoded character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the well-formed UTF-8 sequence at `pos`; kInvalid and length 1 otherwise.
char32_t decodeAt(std::string_view s, std::size_t pos, std::size_t& length) noexcept {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t count = 0;
    char32_t c = 0;
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        // The lead byte gives the number of continuation bytes, the top bits of the value, and the
        // smallest value that needs a sequence this long.
        count = 1, c = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 2, c = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 3, c = lead & 0x07, lowest = 0x10000;
    } else {
        return kInvalid;
    }
    // pos + count is the index of the last byte needed. A lead 0xE2 at 0 in a two-byte text gives
    // 0 + 2 >= 2 and is refused before the loop reads past the end.
    if (pos + count >= s.size()) {
        return kInvalid;
    }
    for (std::size_t i = 1; i <= count; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            return kInvalid;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Well-placed bits can still be ill-formed: C0 80 yields 0, below its lowest 0x80; ED A0 80
    // yields the surrogate 0xD800; F4 90 80 80 yields 0x110000.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return kInvalid;
    }
    length = count + 1;
    return c;
}

// Start of the code point that ends just before `end`, or `end - 1` when that is no
// well-formed sequence.
std::size_t previousStart(std::string_view s, std::size_t end) noexcept {
    // Needs end >= 1, or the subtraction wraps; trimWith calls only while end > begin.
    std::size_t start = end - 1;
    std::size_t back = 0;
    // Three steps back are enough, as the longest sequence has three continuation bytes.
    while (start > 0 && back < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
        --start;
        ++back;
    }
    std::size_t length = 0;
    // The sequence must also reach exactly to `end`. For "A" followed by a stray 0x80, the walk
    // stops at "A", whose length 1 does not reach 2, so the stray byte itself is returned.
    if (decodeAt(s, start, length) != kInvalid && start + length == end) {
        return start;
    }
    return end - 1;
}

bool isSpaceOrNewline(char32_t c) noexcept;

template <class Pred>
std::size_t frontLength(std::string_view s, Pred strip) noexcept {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t length = 0;
        char32_t c = decodeAt(s, begin, length);
        // A malformed byte ends the trimming just as ordinary text does, so undecodable bytes are
        // never stripped.
        if (c == kInvalid || !strip(c)) {
            break;
        }
        begin += length;
    }
    return begin;
}

template <class Pred>
std::string_view trimWith(std::string_view s, Pred strip) noexcept {
    // The front goes first and bounds the loop below: a text made up wholly of stripped characters
    // gives begin == size and an empty view.
    std::size_t begin = frontLength(s, strip);
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = previousStart(s, end);
        std::size_t length = 0;
        char32_t c = decodeAt(s, start, length);
        if (c == kInvalid || start + length != end || !strip(c)) {
            break;
        }
        end = start;
    }
    return s.substr(begin, end - begin);
}

// Bytes from 0x80 up fall outside the range whether char is signed or not, so multi-byte sequences
// survive byte-by-byte mapping.
char asciiLower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
    // With both ends given, std::equal returns false for unequal lengths instead of reading past
    // the shorter text.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool isSpaceOrNewline(char32_t c) noexcept {
    return isWhiteSpaceChar(c) || isNewlineChar(c);
}

}  // namespace

bool isNewlineChar(char32_t c) noexcept {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhiteSpaceChar(char32_t c) noexcept {
    // Tab and the Unicode category Zs.
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view newlineTrimmed(std::string_view text) noexcept {
    return trimWith(text, isNewlineChar);
}

std::string_view spaceTrimmed(std::string_view text) noexcept {
    // The two character sets do not overlap, so a trailing line end stays and also shields the
    // spaces before it: "ok \n" comes back unchanged.
    return trimWith(text, isWhiteSpaceChar);
}

std::string_view trimmed(std::string_view text) noexcept {
    return trimWith(text, isSpaceOrNewline);
}

std::string_view trimmedFront(std::string_view text) noexcept {
    // The front length is at most the text's size, where substr still returns an empty view rather
    // than throwing out of a noexcept function.
    return text.substr(frontLength(text, isSpaceOrNewline));
}

std::string lowerCased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

std::string upperCased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiUpper);
    return out;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && equalIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) noexcept {
    if (part.empty()) {
        return true;
    }
    // Adding on the left avoids size() - part.size(), which would wrap around for a part longer
    // than the text.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (equalIgnoringCase(text.substr(i, part.size()), part)) {
            return true;
        }
    }
    return false;
}

bool isValidUtf8(std::string_view bytes) noexcept {
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        std::size_t length = 0;
        if (decodeAt(bytes, pos, length) == kInvalid) {
            return false;
        }
        pos += length;
    }
    return true;
}

std::string_view decodedLine(std::string_view bytes) noexcept {
    // One malformed byte empties the whole line, so callers cannot tell such a line from an empty
    // one by the result alone.
    return isValidUtf8(bytes) ? bytes : std::string_view();
}

// A text that begins with a NUL byte also gives 0, so 0 does not prove that the text was empty.
char32_t firstCodePoint(std::string_view text) noexcept {
    if (text.empty()) {
        return 0;
    }
    std::size_t length = 0;
    char32_t c = decodeAt(text, 0, length);
    // Without the cast, a signed char 0x85 would be sign-extended to 0xFFFFFF85 instead of reading
    // as 0x85.
    return c != kInvalid ? c : static_cast<unsigned char>(text[0]);
}

}  // namespace pelkor

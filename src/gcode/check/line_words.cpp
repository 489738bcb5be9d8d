// line_words.cpp - The letter-number words of one G-code line, read by a hand-written scanner.
#include "gcode/check/line_words.h"

#include <cmath>
#include <limits>

#include "model/text/number_text.h"
#include "platform/checked_cast.h"

namespace pelkor::Gcode {

namespace {

// Turns one line of G-code text into letter-number words. nextLineWord finds a letter, skips
// blanks, lets numberLength measure the number and parseDecimal convert it; scanLineWords repeats
// this until the text ends and stores the words in a LineWords table, whose accessors then answer
// questions about the line. A number that cannot be read travels through as not-a-number.
// hasCommaDecimal scans the raw text by itself, since a number here ends at a comma.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The length of the number at the start of `s`, or 0 when none starts there.
std::size_t numberLength(std::string_view s) {
    std::size_t i = 0;
    std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t intStart = i;
    while (i < n && isDigit(s[i])) {
        ++i;
    }
    bool intDigits = i > intStart;
    if (i < n && s[i] == '.') {
        std::size_t fracStart = i + 1;
        std::size_t j = fracStart;
        while (j < n && isDigit(s[j])) {
            ++j;
        }
        if (j > fracStart) {
            i = j;
        } else if (!intDigits) {
            return 0;
        }
        // "12." reads as "12": the point stays outside the number.
    } else if (!intDigits) {
        return 0;
    }
    // An exponent counts only with digits behind it, so "5E3" is one number of length 3 while "5E"
    // ends after the 5. An E word directly after a number is therefore swallowed: "X5E3" gives X
    // 5000.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) {
            ++j;
        }
        std::size_t expStart = j;
        while (j < n && isDigit(s[j])) {
            ++j;
        }
        if (j > expStart) {
            i = j;
        }
    }
    return i;
}

}  // namespace

double LineWords::get(char letter) const {
    // scanLineWords clears only the bits, so a slot without its bit may still hold a value from an
    // earlier line; has must be asked first. `letter` must be an upper-case A to Z, as it indexes
    // the table unchecked.
    if (!has(letter)) {
        return 0;
    }
    double v = value[letter - 'A'];
    return std::isnan(v) ? 0 : v;
}

std::optional<double> LineWords::read(char letter) const {
    if (!has(letter) || std::isnan(value[letter - 'A'])) {
        return std::nullopt;
    }
    return value[letter - 'A'];
}

void LineWords::dropUnreadable() {
    for (int k = 0; k < 26; ++k) {
        if (std::isnan(value[k])) {
            present &= ~(1U << k);
        }
    }
}

std::optional<std::int64_t> LineWords::code(char letter) const {
    if (!has(letter)) {
        return std::nullopt;
    }
    // get turns an unreadable number into 0, so an unreadable G reads as code 0; "G92.1" gives 92.
    return truncatedInteger<std::int64_t>(get(letter));
}

std::optional<LineWord> nextLineWord(std::string_view text, std::size_t& pos) {
    const std::size_t n = text.size();
    while (pos < n) {
        const char c = text[pos];
        if (!isAsciiLetter(c)) {
            ++pos;
            continue;
        }
        std::size_t j = pos + 1;
        while (j < n && isSpace(text[j])) {
            ++j;
        }
        const std::size_t len = numberLength(text.substr(j));
        if (len == 0) {
            // Passes only the letter, so that the next one gets its own try: in "GX5" the G has no
            // number and X 5 is still found.
            ++pos;
            continue;
        }
        const std::optional<double> v = parseDecimal(text.substr(j, len));
        pos = j + len;
        return LineWord{upper(c), v ? *v : std::numeric_limits<double>::quiet_NaN()};
    }
    return std::nullopt;
}

void scanLineWords(std::string_view text, LineWords& words) {
    words.present = 0;
    std::size_t pos = 0;
    while (std::optional<LineWord> word = nextLineWord(text, pos)) {
        const int slot = word->letter - 'A';
        words.value[slot] = word->value;
        words.present |= 1U << slot;
    }
}

bool hasCommaDecimal(std::string_view text) {
    std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        switch (upper(text[i])) {
            case 'X':
            case 'Y':
            case 'Z':
            case 'I':
            case 'J':
            case 'K':
            case 'F':
            case 'S':
                break;
            default:
                continue;
        }
        std::size_t j = i + 1;
        if (j < n && text[j] == '-') {
            ++j;
        }
        std::size_t digits = j;
        while (j < n && isDigit(text[j])) {
            ++j;
        }
        // A digit is needed on both sides of the comma, so "X1, Y2" is no match.
        if (j > digits && j + 1 < n && text[j] == ',' && isDigit(text[j + 1])) {
            return true;
        }
    }
    return false;
}

}  // namespace pelkor::Gcode

// device_profile_adapt.cpp - A generated program adapted to one machine's device profile.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "model/device/device_profile.h"
#include "model/text/number_text.h"
#include "model/text/text_lines.h"

namespace pelkor {

namespace {

// Adapts a generated program to one machine. adaptProgram first settles the closing move, then
// sends the lines in order through adaptLine when a setting calls for it, and inserts the user's
// scripts last, so that they stay as typed. adaptLine splits a line into words, works on the
// numbers in millimetres and builds a new line from them; lines it does not recognise as a G0 to
// G3 move mostly pass through as they are. The last S value is carried from line to line, so the
// lines must be adapted in program order.
constexpr double kAdaptLimit = 100000;
constexpr double kMmPerInch = 25.4;

// A letter (upper case) and the value text that follows it.
struct Word {
    UChar32 letter = 0;
    // A view into the text given to splitWords, which must outlive the word. Empty when no value
    // directly follows the letter, as in "X 10".
    std::string_view value;
};

// Accepts every Unicode number, not just ASCII digits. The value is only collected here;
// parseIntegerText and parseDecimal decide later whether it can be used.
bool isNumeric(UChar32 c) {
    auto type = static_cast<UCharCategory>(u_charType(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool isValueChar(UChar32 c) {
    return c == '-' || c == '.' || c == '+' || isNumeric(c);
}

// A letter begins a word, the run of signs, points and digits after it is its value, and
// anything else between words is skipped.
std::vector<Word> splitWords(std::string_view line) {
    std::vector<Word> words;
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    const auto length = static_cast<int32_t>(line.size());
    int32_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // U8_NEXT moves `at` past the character and gives a negative value for malformed UTF-8,
        // which is skipped like spaces and stray digits.
        if (c < 0 || !u_isalpha(c)) {
            continue;
        }
        const int32_t valueStart = at;
        int32_t valueEnd = at;
        while (at < length) {
            // Reads ahead on a copy of the position, so the character that ends a value is left
            // for the outer loop: "X10Y5" gives X with "10" and Y with "5".
            int32_t next = at;
            UChar32 v = 0;
            U8_NEXT(bytes, next, length, v);
            if (v < 0 || !isValueChar(v)) {
                break;
            }
            at = next;
            valueEnd = next;
        }
        words.push_back(
            {u_toupper(c), line.substr(static_cast<std::size_t>(valueStart),
                                       static_cast<std::size_t>(valueEnd - valueStart))});
    }
    return words;
}

// An optional sign and ASCII digits only: "1", "01", "-0"; not "1.0".
std::optional<std::int64_t> parseIntegerText(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // std::from_chars takes a "-" but no "+".
    const char* begin = text.front() == '+' ? text.data() + 1 : text.data();
    std::int64_t value = 0;
    auto result = std::from_chars(begin, text.data() + text.size(), value);
    // The text holds only digits here, so the failure left is a number too large for 64 bits.
    if (result.ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

// The first of repeated letters wins. The pointer is into `words` and is valid only while that
// vector is unchanged.
const Word* firstWord(const std::vector<Word>& words, UChar32 letter) {
    auto found = std::find_if(words.begin(), words.end(),
                              [letter](const Word& w) { return w.letter == letter; });
    return found == words.end() ? nullptr : &*found;
}

std::optional<double> numberOf(const std::vector<Word>& words, UChar32 letter) {
    const Word* word = firstWord(words, letter);
    return word != nullptr ? parseDecimal(word->value) : std::nullopt;
}

std::int64_t otherArc(std::int64_t g) {
    if (g == 2) {
        return 3;
    }
    return g == 3 ? 2 : g;
}

// "G0 X0 Y0 S0" with optional ".0…" decimals: the generator's return to the origin.
bool isReturnToOrigin(std::string_view line) {
    // Each helper removes what it matched from the front of `line`. "0" and "0.000" pass; "0."
    // does not, because at least one zero must follow the point.
    auto zeroNumber = [&line]() {
        if (line.empty() || line.front() != '0') {
            return false;
        }
        line.remove_prefix(1);
        if (!line.empty() && line.front() == '.') {
            std::size_t zeros = line.find_first_not_of('0', 1);
            zeros = zeros == std::string_view::npos ? line.size() : zeros;
            if (zeros < 2) {
                return false;
            }
            line.remove_prefix(zeros);
        }
        return true;
    };
    auto literal = [&line](std::string_view text) {
        if (!line.starts_with(text)) {
            return false;
        }
        line.remove_prefix(text.size());
        return true;
    };
    // The order of the calls is the pattern itself, since each one continues where the one before
    // stopped.
    return literal("G0 X") && zeroNumber() && literal(" Y") && zeroNumber() && literal(" S0") &&
           line.empty();
}

std::optional<std::size_t> lastEndMarker(const std::vector<std::string>& lines) {
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i] == "; end") {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string DeviceProfile::formatNumber(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    std::string text = formatFixed(std::clamp(value, -kAdaptLimit, kAdaptLimit), 3);
    // The test for a point protects whole numbers: "100.000" shrinks to "100" and stops there,
    // while "2.500" becomes "2.5".
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
        text.pop_back();
    }
    // A small negative such as -0.0004 rounds to "-0.000" and is trimmed to "-0".
    return text == "-0" ? "0" : text;
}

std::string DeviceProfile::adaptLine(std::string_view line, bool mirrorX, bool mirrorY,
                                     std::optional<std::string>& lastS, double width,
                                     double height) const {
    const std::string_view trimmed = trimSpacesAndTabs(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '$') {
        return std::string(line);
    }
    // Must come before the words are examined, because 21 is outside the G0 to G3 range and the
    // line would be returned unchanged.
    if (imperial && trimmed == "G21") {
        return "G20";
    }
    // Lines with comments are never rewritten.
    if (trimmed.find_first_of(";(") != std::string_view::npos) {
        return std::string(line);
    }
    const std::vector<Word> words = splitWords(trimmed);
    const Word* s = firstWord(words, 'S');

    const Word* g = firstWord(words, 'G');
    std::optional<std::int64_t> n = g != nullptr ? parseIntegerText(g->value) : std::nullopt;
    if (!n || *n < 0 || *n > 3) {
        // An S outside a move counts as well: with `sEvery` off, "M4 S0" lets a following "G1 X5
        // S0" drop its S.
        if (s != nullptr) {
            lastS = std::string(s->value);
        }
        // A feed alone on its line needs converting too: "F1000" becomes "F39.37".
        if (imperial && words.size() == 1 && words.front().letter == 'F') {
            if (auto feed = parseDecimal(words.front().value)) {
                return "F" + formatNumber(*feed / kMmPerInch);
            }
        }
        return std::string(line);
    }

    // From here the line is rebuilt from G, X, Y, I, J, Z, S and F; other words are not carried
    // over.
    std::int64_t motion = *n;
    std::optional<double> x = numberOf(words, 'X');
    std::optional<double> y = numberOf(words, 'Y');
    std::optional<double> i = numberOf(words, 'I');
    std::optional<double> j = numberOf(words, 'J');
    std::optional<double> z = numberOf(words, 'Z');
    std::optional<double> f = numberOf(words, 'F');
    std::optional<std::string> sText;
    if (s != nullptr) {
        // S stays text, so it is written back exactly as it came, and "500" and "500.0" count as
        // different values.
        sText = std::string(s->value);
    }

    if (mirrorX) {
        if (x) {
            x = width - *x;
        }
        if (i) {
            i = -*i;
        }
    }
    if (mirrorY) {
        if (y) {
            y = height - *y;
        }
        if (j) {
            j = -*j;
        }
    }
    // Mirroring one axis reverses the direction of arcs; so does exchanging the axes.
    if (mirrorX != mirrorY) {
        motion = otherArc(motion);
    }
    // Exchanging comes after mirroring, so that width still belongs to X and height to Y. With
    // mirrored X and a width of 400, X100 Y50 becomes X50 Y300, and a G2 is turned twice and stays
    // G2.
    if (swapXY) {
        std::swap(x, y);
        std::swap(i, j);
        motion = otherArc(motion);
    }
    // Has to precede the S filter: once the move is a G0, its S0 is always written. The feed is
    // dropped because G0 runs at the machine's rapid rate.
    if (g0Overscan && motion == 1 && sText) {
        std::optional<double> power = parseDecimal(*sText);
        if (power && *power == 0) {
            motion = 0;
            f.reset();
        }
    }
    if (sText) {
        // With `sEvery` off, G1 moves with S500, S500 and S600 are sent with S500, no S, and S600.
        // G0 keeps its S in either mode.
        if (sEvery || motion == 0) {
            lastS = sText;
        } else if (lastS && *lastS == *sText) {
            sText.reset();
        } else {
            lastS = sText;
        }
    }

    // Applied only on output, because the mirroring above uses width and height in millimetres. S
    // is not a length and is never scaled.
    const double factor = imperial ? 1 / kMmPerInch : 1;
    std::string out = "G" + std::to_string(motion);
    // A word that was absent or unreadable stays out of the new line.
    auto put = [&](const char* letter, const std::optional<double>& value) {
        if (value) {
            out += letter;
            out += formatNumber(*value * factor);
        }
    };
    put(" X", x);
    put(" Y", y);
    put(" I", i);
    put(" J", j);
    put(" Z", z);
    if (sText) {
        out += " S";
        out += *sText;
    }
    put(" F", f);
    return out;
}

std::vector<std::string> DeviceProfile::adaptProgram(std::vector<std::string> lines, double width,
                                                     double height, bool full) const {
    if (full) {
        std::optional<std::size_t> end = lastEndMarker(lines);
        // Done before the adaptation, so the finish position is mirrored, exchanged and converted
        // like other moves. The test for `*end > 0` keeps the index of the line before the marker
        // valid.
        if (end && *end > 0 && isReturnToOrigin(lines[*end - 1])) {
            auto home = lines.begin() + static_cast<std::ptrdiff_t>(*end - 1);
            if (retFinish) {
                *home = "G0 X" + formatNumber(finX) + " Y" + formatNumber(finY) + " S0";
            } else {
                lines.erase(home);
            }
        }
    }

    // Programs are made for a bottom-left origin (2), which needs no mirroring. Top left (0)
    // mirrors Y, bottom right (3) mirrors X, top right (1) both.
    const bool mirrorX = origin == 1 || origin == 3;
    const bool mirrorY = origin == 0 || origin == 1;
    // When no setting asks for a change the lines keep their exact text; the rebuild would
    // otherwise turn "X10.000" into "X10".
    if (mirrorX || mirrorY || swapXY || imperial || g0Overscan || !sEvery) {
        // Starts empty for each program, so the first S is always sent.
        std::optional<std::string> lastS;
        for (std::string& line : lines) {
            line = adaptLine(line, mirrorX, mirrorY, lastS, width, height);
        }
    }
    if (!full) {
        return lines;
    }

    // Scripts go in after the adaptation: they are never mirrored, exchanged or converted.
    std::vector<std::string> start = scriptLines(startG);
    if (!start.empty()) {
        // The script goes after the leading comment lines, or at the end when there are only
        // comments.
        auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return !l.starts_with(';'); });
        start.insert(start.begin(), "; start gcode");
        lines.insert(first, start.begin(), start.end());
    }
    std::vector<std::string> finish = scriptLines(endG);
    if (!finish.empty()) {
        // Searched again because the start script may have moved the marker. Without a marker the
        // end script is appended.
        std::optional<std::size_t> end = lastEndMarker(lines);
        auto at = end ? lines.begin() + static_cast<std::ptrdiff_t>(*end) : lines.end();
        finish.insert(finish.begin(), "; end gcode");
        lines.insert(at, finish.begin(), finish.end());
    }
    return lines;
}

std::vector<std::string> DeviceProfile::scriptLines(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string& line : splitLines(text)) {
        // GRBL acts on "?", "!" and "~" wherever they appear, and on control and high bytes;
        // inside a job line they would query, hold or resume the machine.
        std::string kept;
        for (char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (c != '?' && c != '!' && c != '~' && byte >= 0x20 && byte < 0x7f) {
                kept += c;
            }
        }
        // Removing characters can expose spaces, as in "! G0", or leave nothing, as in "?", hence
        // the second trim and test. The line is copied because `kept` is gone after each round.
        std::string_view trimmed = trimSpacesAndTabs(kept);
        if (!trimmed.empty()) {
            lines.emplace_back(trimmed);
        }
    }
    return lines;
}

std::vector<std::string> DeviceProfile::splitLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view piece : splitAtLineBreaks(text)) {
        std::string_view trimmed = trimSpacesAndTabs(piece);
        if (!trimmed.empty()) {
            lines.emplace_back(trimmed);
        }
    }
    return lines;
}

}  // namespace pelkor

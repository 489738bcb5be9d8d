// text_template.cpp - Parsing, matching and filling numbered-placeholder templates.
#include "i18n/text_template.h"

#include <algorithm>
#include <charconv>

namespace pelkor::MacI18n {
namespace {

// Placeholder numbers beyond this never match: a text cannot fill a thousand placeholders,
// and the bound keeps the captured values small whatever a template says.
constexpr int kLargestPlaceholder = 999;

// "5", "+5" and "-5" read as numbers; "", "+", " 5" and numbers beyond int do not.
std::optional<int> readInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Checked before from_chars, which accepts a minus sign itself and would otherwise let "--5"
    // through.
    if (s.empty() ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    // The value is not negative here, so changing its sign cannot overflow.
    return negative ? -value : value;
}

std::size_t countCharacters(std::string_view utf8) {
    // Counts code points: every byte that does not continue a UTF-8 sequence.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the searched text is
        // not replaced again and the loop ends.
        pos += to.size();
    }
}

}  // namespace

std::optional<Template> parseTemplate(std::string_view text) {
    Template tmpl;
    std::string piece;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            // Braces that hold no integer give up only their opening brace as literal text, and
            // the scan goes on right behind it. So "{a{0}}" still yields placeholder 0, between
            // the parts "{a" and "}".
            std::size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                if (auto number = readInteger(text.substr(i + 1, close - i - 1))) {
                    tmpl.parts.push_back(std::move(piece));
                    piece.clear();
                    tmpl.order.push_back(*number);
                    i = close + 1;
                    continue;
                }
            }
        }
        piece.push_back(text[i]);
        ++i;
    }
    if (tmpl.order.empty()) {
        return std::nullopt;
    }
    // The text after the last placeholder is added even when empty, which keeps parts one longer
    // than order, as matchTemplate requires.
    tmpl.parts.push_back(std::move(piece));
    tmpl.key = std::string(text);
    return tmpl;
}

// Walks the text from left to right, using each literal piece as the end of the value before it.
// For "Copied {0} of {1}" and "Copied 3 of 12", the search for " of " yields "3" and the remainder
// yields "12".
std::optional<std::vector<std::string>> matchTemplate(const Template& tmpl, std::string_view text) {
    if (tmpl.order.empty() || tmpl.parts.size() != tmpl.order.size() + 1) {
        return std::nullopt;
    }
    int largest = *std::max_element(tmpl.order.begin(), tmpl.order.end());
    int smallest = *std::min_element(tmpl.order.begin(), tmpl.order.end());
    // The numbers become indexes into values, so a negative one must be turned away before the
    // vector is sized and written.
    if (smallest < 0 || largest > kLargestPlaceholder) {
        return std::nullopt;
    }
    if (!text.starts_with(tmpl.parts.front())) {
        return std::nullopt;
    }
    std::size_t pos = tmpl.parts.front().size();
    std::vector<std::string> values(static_cast<std::size_t>(largest) + 1);
    for (std::size_t i = 0; i < tmpl.order.size(); ++i) {
        std::string_view next = tmpl.parts[i + 1];
        std::string_view value;
        // The last value is anchored at the end of the text, while earlier ones stop at the first
        // occurrence of their literal, without backtracking. Thus "{0} - {1}" splits "a - b - c"
        // into "a" and "b - c".
        if (i + 1 == tmpl.order.size()) {
            std::string_view rest = text.substr(pos);
            if (!rest.ends_with(next)) {
                return std::nullopt;
            }
            value = rest.substr(0, rest.size() - next.size());
        } else {
            if (next.empty()) {
                return std::nullopt;
            }
            std::size_t found = text.find(next, pos);
            if (found == std::string_view::npos) {
                return std::nullopt;
            }
            value = text.substr(pos, found - pos);
            pos = found + next.size();
        }
        if (value.empty()) {
            return std::nullopt;
        }
        // When a number occurs more than once, the value found last is kept.
        values[static_cast<std::size_t>(tmpl.order[i])] = std::string(value);
    }
    return values;
}

// translateText takes the first template that matches, so order matters: "Saved {0} files" must
// come before "Saved {0}", which would also match "Saved 3 files" and capture "3 files".
void sortLongestFirst(std::vector<Template>& templates) {
    std::stable_sort(templates.begin(), templates.end(), [](const Template& a, const Template& b) {
        return countCharacters(a.key) > countCharacters(b.key);
    });
}

// Tries the templates in the order given and does not sort them; callers that want the longest
// first run sortLongestFirst beforehand.
std::optional<std::string> translateText(const TextMap& map, std::span<const Template> templates,
                                         std::string_view text) {
    if (const std::string* whole = findText(map, text)) {
        return *whole;
    }
    for (const Template& tmpl : templates) {
        const std::string* translated = findText(map, tmpl.key);
        // A template without an entry in the map is skipped, so a later one can still translate
        // the text.
        if (!translated) {
            continue;
        }
        auto values = matchTemplate(tmpl, text);
        if (!values) {
            continue;
        }
        std::string result = *translated;
        for (std::size_t i = 0; i < values->size(); ++i) {
            const std::string& value = (*values)[i];
            const std::string* valueTranslated = findText(map, value);
            // Looks for the plain form of the number, so a translation has to write "{1}" even
            // where the source text has "{+1}". Each occurrence is filled, and a translation may
            // put its placeholders in another order than the source.
            replaceAll(result, "{" + std::to_string(i) + "}",
                       valueTranslated ? *valueTranslated : value);
        }
        return result;
    }
    return std::nullopt;
}

}  // namespace pelkor::MacI18n

// text_template.h - Texts with numbered placeholders ("Saved {0}") and translation through them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/text_table.h"

namespace pelkor::MacI18n {

// A source text split at its placeholders: "Saved {0}" has parts {"Saved ", ""} and order {0}.
struct Template {
    std::string key;                 // the source text itself
    std::vector<std::string> parts;  // literal pieces, one more than the placeholders
    std::vector<int> order;          // placeholder numbers as they appear

    friend bool operator==(const Template&, const Template&) = default;
};

// The template of a text, or nothing when the text has no placeholder. A placeholder is a
// decimal integer in braces, with an optional sign ("{0}", "{+1}"); other braces are literal.
std::optional<Template> parseTemplate(std::string_view text);

// The values a text gives the placeholders of a template, indexed by placeholder number (numbers
// that do not occur stay empty), or nothing when the text does not match. Each value must be
// non-empty; two adjacent placeholders never match.
std::optional<std::vector<std::string>> matchTemplate(const Template& tmpl, std::string_view text);

// Sorts templates by the length of their key in characters, longest first, equal lengths
// keeping their order.
void sortLongestFirst(std::vector<Template>& templates);

// The translation of text: the map's entry for the whole text, else the first template whose key
// the map translates and that the text matches, with each placeholder of the translated template
// replaced by its value (itself translated when the map holds it whole). Nothing when neither.
std::optional<std::string> translateText(const TextMap& map, std::span<const Template> templates,
                                         std::string_view text);

}  // namespace pelkor::MacI18n

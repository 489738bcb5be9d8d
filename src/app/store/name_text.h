// name_text.h - Names typed by the user: compared as people expect, placeholders filled.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "model/text/unicode_text.h"  // trimWhitespace, firstCharacters

namespace pelkor {

// Equal when case is ignored by Unicode case folding, without locale rules; canonically
// equivalent forms ("é" precomposed or with a combining accent) count as the same.
bool sameTextIgnoringCase(std::string_view a, std::string_view b);

// Negative, zero or positive as `a` sorts before, with or after `b` in the user's locale,
// ignoring case (accents still count).
int compareIgnoringCaseInLocale(std::string_view a, std::string_view b);

// `text` with every occurrence of `placeholder` replaced by `value`; the replaced text is not
// searched again.
std::string replacePlaceholder(std::string_view text, std::string_view placeholder,
                               std::string_view value);

// `text` with every placeholder of `values` replaced in one left-to-right pass: a value that
// holds a placeholder ("{n}" inside a name) stays as it is. At a position where several
// placeholders begin, the first listed wins.
std::string fillPlaceholders(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace pelkor

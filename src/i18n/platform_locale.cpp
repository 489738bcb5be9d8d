// platform_locale.cpp - Reads the locale variables of the environment.
#include "i18n/platform_locale.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace pelkor {
namespace {

// Turns a locale name into language, script and region codes. currentPlatformLocale picks one
// environment variable and passes its value to parseLocaleName, which cuts off the codeset and
// modifier, splits the remainder into subtags and sorts them by length and kind of character. The
// character helpers compare ASCII ranges directly, so the C library's locale has no influence on
// the result.
bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// An empty view is refused explicitly, because std::all_of is true for an empty range.
bool allOf(std::string_view s, bool (*pred)(char)) {
    return !s.empty() && std::all_of(s.begin(), s.end(), pred);
}

// The parts are views into the text behind name and must not outlive it. There is at least one
// part, even for an empty name, so the caller may take front().
std::vector<std::string_view> splitSubtags(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("_-", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

PlatformLocale parseLocaleName(std::string_view name) {
    // The codeset (".UTF-8") and modifier ("@euro") say nothing about the language.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        return {};
    }
    std::vector<std::string_view> parts = splitSubtags(name);
    std::string_view language = parts.front();
    if (language.size() < 2 || language.size() > 3 || !allOf(language, isAsciiAlpha)) {
        return {};
    }
    PlatformLocale locale;
    std::transform(language.begin(), language.end(), std::back_inserter(locale.language),
                   asciiLower);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        // A script counts only before the region, and the first fit wins: "zh-hant-tw" gives
        // "Hant" and "TW". Subtags that fit neither form are skipped.
        if (part.size() == 4 && allOf(part, isAsciiAlpha) && locale.script.empty() &&
            locale.region.empty()) {
            locale.script.push_back(asciiUpper(part[0]));
            std::transform(part.begin() + 1, part.end(), std::back_inserter(locale.script),
                           asciiLower);
        } else if (locale.region.empty() && ((part.size() == 2 && allOf(part, isAsciiAlpha)) ||
                                             (part.size() == 3 && allOf(part, isAsciiDigit)))) {
            std::transform(part.begin(), part.end(), std::back_inserter(locale.region), asciiUpper);
        }
    }
    return locale;
}

PlatformLocale currentPlatformLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable is passed over, but the first non-empty one decides even when it names
        // no language: LC_ALL=C gives an empty locale although LANG is "de_DE.UTF-8".
        if (value != nullptr && *value != '\0') {
            return parseLocaleName(value);
        }
    }
    return {};
}

}  // namespace pelkor

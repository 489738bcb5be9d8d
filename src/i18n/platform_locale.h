// platform_locale.h - The user's locale as the desktop session sets it (LC_ALL, LC_MESSAGES, LANG).
#pragma once

#include <string>
#include <string_view>

namespace pelkor {

// Language, script and region codes of a locale; each empty when the locale does not name it.
struct PlatformLocale {
    std::string language;  // lower case, such as "zh"
    std::string script;    // title case, such as "Hant"
    std::string region;    // upper case, such as "TW"

    friend bool operator==(const PlatformLocale&, const PlatformLocale&) = default;
};

// Reads a locale name: POSIX "zh_TW.UTF-8@modifier" or a tag "zh-Hant-TW". "C", "POSIX" and
// names that do not begin with a language code give an empty locale.
PlatformLocale parseLocaleName(std::string_view name);

// The locale that decides message texts: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty, read anew at every call.
PlatformLocale currentPlatformLocale();

}  // namespace pelkor

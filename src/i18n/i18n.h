// i18n.h - Interface languages and the phone-style screens' texts by key.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/platform_locale.h"

namespace pelkor {

namespace I18n {

// One entry of the language list. Views identify an entry by `code`; equality and the hash
// take all three members.
struct Lang {
    std::string_view code;     // the value stored in Settings.language
    std::string_view native;   // the language's name in itself
    std::string_view english;  // its English name

    friend constexpr bool operator==(const Lang&, const Lang&) = default;
};

// The language picker's list, in its order: "system" first, then the 18 interface languages.
inline constexpr std::array<Lang, 19> languages{{
    {"system", "System", "System"},
    {"ar", "العربية", "Arabic"},
    {"zh", "汉语", "Chinese"},
    {"zh-Hant", "漢語", "Chinese Traditional"},
    {"de", "Deutsch", "German"},
    {"el", "Ελληνικά", "Greek"},
    {"en", "English", "English"},
    {"es", "Español", "Spanish"},
    {"fr", "Français", "French"},
    {"it", "Italiano", "Italian"},
    {"ja", "日本語", "Japanese"},
    {"ko", "한국어", "Korean"},
    {"ms", "Bahasa Melayu", "Malay"},
    {"pt", "Português", "Portuguese"},
    {"pt-BR", "Português", "Portuguese BR"},
    {"ru", "Русский", "Russian"},
    {"th", "ไทย", "Thai"},
    {"tr", "Türkçe", "Turkish"},
    {"uk", "Українська", "Ukrainian"},
}};

// True when code is the code of an entry of `languages` ("system" included), exactly and with case.
bool isListedCode(std::string_view code);

// The phone-style text of key in the language of setting ("system" or a code, as stored). The
// chain ends in English and then in the key itself, so every lookup gives a text; placeholders
// such as "{name}" are returned untouched for the caller to fill in.
std::string text(std::string_view key, std::string_view setting);

// The same for an already resolved language code.
std::string textIn(std::string_view key, std::string_view code);

// The key of a text that carries a count of n: the key's singular form (the key and "One")
// when n is 1 and the tables carry one, else the key itself.
std::string countKey(std::string_view key, std::size_t n);

// The keys of the table of a language code in table order; empty when the program carries no
// table for it (its texts then come from English).
const std::vector<std::string>& tableKeys(std::string_view code);

}  // namespace I18n

// The effective language code of a setting: the setting itself, trimmed of spaces and tabs, when
// it is a listed code other than "system"; otherwise the platform locale's language (Chinese by
// script or region, Portuguese by region), "en" when that is not an interface language. Never
// "system".
std::string resolveLanguage(std::string_view setting);
std::string resolveLanguage(std::string_view setting, const PlatformLocale& locale);

// The language picker's label of a code ("system" or a listed code; anything else counts as
// "system") under the current setting.
std::string languageDisplayName(std::string_view code, std::string_view setting);

}  // namespace pelkor

template <>
struct std::hash<pelkor::I18n::Lang> {
    std::size_t operator()(const pelkor::I18n::Lang& lang) const noexcept;
};

// i18n.cpp - Language resolution, the picker's labels and the phone-style lookup chain.
#include "i18n/i18n.h"

#include <algorithm>
#include <optional>

#include "i18n/phone_tables.h"

namespace pelkor {
namespace {

// For "  de " first is 2 and the last kept position is 3, so the length is 3 - 2 + 1 = 2. Text
// made only of blanks gives an empty view. The result points into s and must not outlive it.
std::string_view trim(std::string_view s, std::string_view blanks) {
    std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Bytes outside A to Z are compared exactly, so accented or non-Latin letters match only
// themselves.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The trimmed setting when it names an interface language by itself.
std::optional<std::string> listedSetting(std::string_view setting) {
    std::string_view trimmed = trim(setting, " \t");
    // "system" is itself a listed code, so it must be turned away before the isListedCode test or
    // it would be returned as a language.
    if (trimmed.empty() || trimmed == "system") {
        return std::nullopt;
    }
    return I18n::isListedCode(trimmed) ? std::optional<std::string>(trimmed) : std::nullopt;
}

// The pointer refers to the constant language list and so never dangles.
const I18n::Lang* findLang(std::string_view code) {
    auto it = std::find_if(I18n::languages.begin(), I18n::languages.end(),
                           [code](const I18n::Lang& lang) { return lang.code == code; });
    return it == I18n::languages.end() ? nullptr : &*it;
}

}  // namespace

namespace I18n {

bool isListedCode(std::string_view code) {
    return findLang(code) != nullptr;
}

// Expects a resolved code: "system" has no branch of its own and is treated like any other code.
std::string textIn(std::string_view key, std::string_view code) {
    const std::string* found = nullptr;
    if (code == "en") {
        found = phone_tables::english().find(key);
    } else if (code == "zh") {
        found = phone_tables::chinese().find(key);
        if (!found) {
            found = phone_tables::english().find(key);
        }
    } else {
        // A code without a table gives null here and goes on to the fallbacks below.
        if (const TextTable* own = phone_tables::other(code)) {
            found = own->find(key);
        }
        // Traditional Chinese tries the simplified text before English, so a reader gets Chinese
        // wherever either table has the key.
        if (!found && code == "zh-Hant") {
            found = phone_tables::chinese().find(key);
        }
        if (!found) {
            found = phone_tables::english().find(key);
        }
    }
    return found ? *found : std::string(key);
}

std::string text(std::string_view key, std::string_view setting) {
    return textIn(key, resolveLanguage(setting));
}

std::string countKey(std::string_view key, std::size_t n) {
    std::string one = std::string(key) + "One";
    // Only the English table is asked, as it ends every lookup chain. A language that lacks the
    // singular key then shows a fallback text for it, not its own plural.
    if (n == 1 && phone_tables::english().find(one) != nullptr) {
        return one;
    }
    return std::string(key);
}

const std::vector<std::string>& tableKeys(std::string_view code) {
    // Returned by reference when there is no table, so it has to outlive the call.
    static const std::vector<std::string> none;
    if (code == "en") {
        return phone_tables::english().keys();
    }
    if (code == "zh") {
        return phone_tables::chinese().keys();
    }
    const TextTable* table = phone_tables::other(code);
    return table ? table->keys() : none;
}

}  // namespace I18n

std::string resolveLanguage(std::string_view setting) {
    if (auto code = listedSetting(setting)) {
        return *code;
    }
    // The environment is read only when the setting does not decide.
    return resolveLanguage(setting, currentPlatformLocale());
}

std::string resolveLanguage(std::string_view setting, const PlatformLocale& locale) {
    // Checked again because callers may use this overload directly with a locale of their own.
    if (auto code = listedSetting(setting)) {
        return *code;
    }
    // Both arms views: a std::string arm would make the result a temporary copy.
    std::string_view language =
        locale.language.empty() ? std::string_view("en") : std::string_view(locale.language);
    if (language == "zh") {
        if (locale.script == "Hant") {
            return "zh-Hant";
        }
        // A locale may name no script, and then the region decides: zh with TW gives "zh-Hant", zh
        // with CN gives "zh".
        if (locale.region == "TW" || locale.region == "HK" || locale.region == "MO") {
            return "zh-Hant";
        }
        return "zh";
    }
    if (language == "pt") {
        return locale.region == "BR" ? "pt-BR" : "pt";
    }
    // A locale language spelled "system" must not pass as a listed code, since the result is never
    // "system". An unlisted one such as "nl" ends in "en".
    if (language != "system" && I18n::isListedCode(language)) {
        return std::string(language);
    }
    return "en";
}

std::string languageDisplayName(std::string_view code, std::string_view setting) {
    const I18n::Lang* lang = findLang(code);
    if (lang == nullptr || lang->code == "system") {
        std::string label = I18n::text("langSystem", setting);
        std::string_view t = trim(label, " \t\n\r\v\f");
        // The suffix lets a reader of any language recognise the entry. A label that already reads
        // "System" skips it, which avoids "System(System)".
        if (!t.empty() && !equalsIgnoringAsciiCase(t, "System") &&
            !equalsIgnoringAsciiCase(t, "System default")) {
            return std::string(t) + "(System)";
        }
        return "System";
    }
    std::string label(lang->native);
    // "de" becomes "Deutsch(German)", while "en" stays "English" because both names are equal.
    if (!lang->english.empty() && !equalsIgnoringAsciiCase(lang->english, lang->native)) {
        label += "(" + std::string(lang->english) + ")";
    }
    // Left-to-right mark and isolate, so that the name reads left to right in Arabic too.
    return "\u200E\u2066" + label + "\u2069";
}

}  // namespace pelkor

std::size_t std::hash<pelkor::I18n::Lang>::operator()(
    const pelkor::I18n::Lang& lang) const noexcept {
    std::size_t seed = 0;
    for (std::string_view part : {lang.code, lang.native, lang.english}) {
        // The running seed is shifted into each round, so the order of the three parts affects the
        // result, not just their values.
        seed ^=
            std::hash<std::string_view>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

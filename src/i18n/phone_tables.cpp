// phone_tables.cpp - Builds the phone-style text tables from the compiled-in data files.
#include "i18n/phone_tables.h"

#include <string>

#include "i18n/data_files.h"

namespace pelkor::phone_tables {
namespace {

// The languages whose tables are built together on the first lookup in any of them.
constexpr std::string_view kOtherCodes[] = {"ar", "zh-Hant", "de", "el",    "es", "fr", "it", "ja",
                                            "ko", "ms",      "pt", "pt-BR", "ru", "th", "tr", "uk"};

TextTable load(std::string_view code) {
    return loadTextTable("phone/" + std::string(code) + ".json");
}

}  // namespace

// Function-local statics: built once, thread-safe, read-only afterwards.
const TextTable& english() {
    static const TextTable table = load("en");
    return table;
}

const TextTable& chinese() {
    static const TextTable table = load("zh");
    return table;
}

const TextTable* other(std::string_view code) {
    static const TextMapOf<TextTable> tables = [] {
        TextMapOf<TextTable> built;
        built.reserve(std::size(kOtherCodes));
        for (std::string_view c : kOtherCodes) {
            TextTable table = load(c);
            if (!table.empty()) {
                built.emplace(std::string(c), std::move(table));
            }
        }
        return built;
    }();
    auto it = tables.find(code);
    return it == tables.end() ? nullptr : &it->second;
}

}  // namespace pelkor::phone_tables

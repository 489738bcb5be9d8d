// desktop_tables.cpp - Builds the desktop text tables from the compiled-in data files.
#include "i18n/desktop_tables.h"

#include <algorithm>
#include <iterator>

#include "i18n/data_files.h"

namespace pelkor::desktop_tables {
namespace {

// The languages with translation files, built together on the first lookup in any of them.
constexpr std::string_view kCodes[] = {"ar", "de", "el",    "es", "fr", "it", "ja", "ko",
                                       "ms", "pt", "pt-BR", "ru", "th", "tr", "uk"};

// Pairs the two files by line index, so an inserted or removed line in either one shifts every
// later translation. The lines after the English ones belong to kExtraChineseKeys, in that array's
// order.
Language buildLanguage(const std::vector<std::string>& english,
                       const std::vector<std::string>& lines) {
    Language lang;
    // A translation file shorter than the English one leaves the remaining lines without an entry
    // instead of reading past its end.
    std::size_t count = std::min(english.size(), lines.size());
    lang.translations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // An empty line means no translation. It is not stored, so that a lookup misses and the
        // caller can fall back to English instead of showing a blank.
        if (!lines[i].empty()) {
            lang.translations.insert_or_assign(english[i], lines[i]);
        }
    }
    lang.extras.reserve(std::size(kExtraChineseKeys));
    for (std::size_t k = 0; k < std::size(kExtraChineseKeys); ++k) {
        // With 100 English lines, the third extra key (k = 2) reads index 102.
        std::size_t index = english.size() + k;
        if (index < lines.size() && !lines[index].empty()) {
            lang.extras.insert_or_assign(std::string(kExtraChineseKeys[k]), lines[index]);
        }
    }
    return lang;
}

}  // namespace

// Function-local statics: built once, thread-safe, read-only afterwards.
const std::vector<std::string>& englishLines() {
    static const std::vector<std::string> lines = loadLines("desktop/en.txt");
    return lines;
}

const Phrases& phrases() {
    static const Phrases built = [] {
        Phrases p;
        TextTable table = loadTextTable("desktop/zh-Hant.json");
        p.map.reserve(table.size());
        for (const std::string& key : table.keys()) {
            // The key comes from the table's own list, so the result of find is used without a
            // null check.
            p.map.emplace(key, *table.find(key));
            // A key that parses as a template is held twice: in the map for exact matches and in
            // the template list.
            if (auto tmpl = MacI18n::parseTemplate(key)) {
                p.templates.push_back(std::move(*tmpl));
            }
        }
        MacI18n::sortLongestFirst(p.templates);
        return p;
    }();
    return built;
}

const Language* language(std::string_view code) {
    // The first call for any code builds every language, and also triggers the static in
    // englishLines().
    static const TextMapOf<Language> languages = [] {
        TextMapOf<Language> built;
        built.reserve(std::size(kCodes));
        for (std::string_view c : kCodes) {
            auto name = "desktop/" + std::string(c) + ".txt";
            // A code without a file gets no entry, so the caller sees nullptr and not a Language
            // with empty maps.
            if (i18nDataFile(name)) {
                built.emplace(std::string(c), buildLanguage(englishLines(), loadLines(name)));
            }
        }
        return built;
    }();
    // The returned pointer stays valid until the program ends, because the map never changes after
    // it is built.
    auto it = languages.find(code);
    return it == languages.end() ? nullptr : &it->second;
}

// One list serves all languages of the translation files, since their maps are keyed by the same
// English lines.
const std::vector<MacI18n::Template>& englishTemplates() {
    static const std::vector<MacI18n::Template> templates = [] {
        std::vector<MacI18n::Template> built;
        for (const std::string& line : englishLines()) {
            if (auto tmpl = MacI18n::parseTemplate(line)) {
                built.push_back(std::move(*tmpl));
            }
        }
        MacI18n::sortLongestFirst(built);
        return built;
    }();
    return templates;
}

const TextTable& workspaceEnglish() {
    static const TextTable table = loadTextTable("desktop/workspace.en.json");
    return table;
}

const TextTable& workspaceChinese() {
    static const TextTable table = loadTextTable("desktop/workspace.zh.json");
    return table;
}

// The English table also decides where a key belongs: macMovePanelText sends keys missing here to
// the workspace tables.
const TextTable& movePanelEnglish() {
    static const TextTable table = loadTextTable("desktop/move.en.json");
    return table;
}

const TextTable& movePanelChinese() {
    static const TextTable table = loadTextTable("desktop/move.zh.json");
    return table;
}

const TextTable& simPanelEnglish() {
    static const TextTable table = loadTextTable("desktop/sim.en.json");
    return table;
}

const TextTable& simPanelChinese() {
    static const TextTable table = loadTextTable("desktop/sim.zh.json");
    return table;
}

}  // namespace pelkor::desktop_tables

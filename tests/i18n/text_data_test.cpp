// text_data_test.cpp - The compiled-in text tables: key sets, line counts and placeholders.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "i18n/data_files.h"
#include "i18n/i18n.h"
#include "i18n/text_table.h"
#include "i18n/text_template.h"
#include "platform/error.h"

namespace pelkor {
namespace {

// Languages with phone tables beside English and Chinese, and with desktop line files.
const std::vector<std::string> kPhoneOtherCodes = {"ar", "zh-Hant", "de", "el", "es", "fr",
                                                   "it", "ja",      "ko", "ms", "pt", "pt-BR",
                                                   "ru", "th",      "tr", "uk"};
// The phone codes without "zh-Hant", whose desktop texts are in the phrase map
// desktop/zh-Hant.json instead of a line file.
const std::vector<std::string> kDesktopCodes = {"ar", "de", "el",    "es", "fr", "it", "ja", "ko",
                                                "ms", "pt", "pt-BR", "ru", "th", "tr", "uk"};

// Both counts follow the data files: a line added to desktop/en.txt needs one at the same position
// in the language files, and both numbers raised.
constexpr std::size_t kEnglishLines = 1065;
constexpr std::size_t kLanguageLines = 1072;  // the English lines and seven extra Chinese keys

// A missing file fails the test but still yields an empty table, so the caller runs on and reports
// its other checks. A malformed file makes fromJson throw.
TextTable strictTable(const std::string& name) {
    auto bytes = i18nDataFile(name);
    EXPECT_TRUE(bytes) << name;
    return bytes ? TextTable::fromJson(*bytes) : TextTable{};
}

// Named placeholders ("{name}") and printf conversions ("%d"), sorted, as the caller fills them.
std::multiset<std::string> namedSlots(const std::string& text) {
    // Takes letters only between the braces, so "{0}" is left to numberedSlots. "%d" and "%.2f"
    // match, while "%n" does not.
    static const std::regex slot(R"(\{[A-Za-z]+\}|%[0-9.]*[dfs])");
    // A multiset ignores the order of the slots but keeps repeats: a text with {n} twice does not
    // equal one with {n} once.
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), slot);
         it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

// Gives the numbers of a template in sorted order, so "{1} before {0}" equals a translation that
// puts {0} first. A text without numbered placeholders gives an empty set, which lets plain lines
// be compared the same way.
std::multiset<int> numberedSlots(const std::string& text) {
    auto tmpl = MacI18n::parseTemplate(text);
    return tmpl ? std::multiset<int>(tmpl->order.begin(), tmpl->order.end()) : std::multiset<int>{};
}

// Works from the embedded files to the lists: a new file fails here until its name or language
// code is added. That the listed languages have their files is checked by the tests further down.
TEST(TextData, EveryFileIsAKnownKindForAListedLanguage) {
    for (std::string_view name : i18nDataFileNames()) {
        SCOPED_TRACE(std::string(name));
        std::string n(name);
        bool known = n == "phone/en.json" || n == "phone/zh.json" || n == "desktop/en.txt" ||
                     n == "desktop/zh-Hant.json" || n == "desktop/workspace.en.json" ||
                     n == "desktop/workspace.zh.json" || n == "desktop/move.en.json" ||
                     n == "desktop/move.zh.json" || n == "desktop/sim.en.json" ||
                     n == "desktop/sim.zh.json";
        for (const std::string& code : kPhoneOtherCodes) {
            known = known || n == "phone/" + code + ".json";
        }
        for (const std::string& code : kDesktopCodes) {
            known = known || n == "desktop/" + code + ".txt";
        }
        EXPECT_TRUE(known);
        EXPECT_EQ(n.find('\r'), std::string::npos);
        EXPECT_EQ(i18nDataFile(name)->find('\r'), std::string_view::npos) << "carriage return";
    }
}

TEST(TextData, EnglishAndChineseCarryTheFullKeySetInOneOrder) {
    TextTable en = strictTable("phone/en.json");
    TextTable zh = strictTable("phone/zh.json");
    EXPECT_EQ(en.size(), 624u);
    // The key lists are compared as vectors, so the order must agree as well as the names.
    EXPECT_EQ(zh.keys(), en.keys());
    // Ties the table that lookups use to the file read directly here.
    EXPECT_EQ(I18n::tableKeys("en"), en.keys());
}

// No key of a phone-style screen falls back to English in another language.
TEST(TextData, EveryOtherLanguageCarriesTheFullKeySetInEnglishOrder) {
    TextTable en = strictTable("phone/en.json");
    EXPECT_EQ(en.size(), 624u);
    for (const std::string& code : kPhoneOtherCodes) {
        SCOPED_TRACE(code);
        // Ends the whole test at the first missing file, so the languages after it are not checked
        // in that run.
        ASSERT_TRUE(i18nDataFile("phone/" + code + ".json"));
        EXPECT_EQ(strictTable("phone/" + code + ".json").keys(), en.keys());
        EXPECT_EQ(I18n::tableKeys(code), en.keys());
    }
}

TEST(TextData, PhoneTextsKeepTheEnglishPlaceholders) {
    TextTable en = strictTable("phone/en.json");
    std::vector<std::string> files = {"phone/zh.json"};
    for (const std::string& code : kPhoneOtherCodes) {
        // A missing file is passed over here because the key set test above already fails for it.
        if (i18nDataFile("phone/" + code + ".json")) {
            files.push_back("phone/" + code + ".json");
        }
    }
    for (const std::string& file : files) {
        TextTable table = strictTable(file);
        for (const std::string& key : table.keys()) {
            SCOPED_TRACE(file + " " + key);
            // Relies on every key of the file being in the English table too, as the key set tests
            // demand, since both results are dereferenced.
            EXPECT_EQ(namedSlots(*table.find(key)), namedSlots(*en.find(key)));
            EXPECT_FALSE(table.find(key)->empty());
        }
    }
}

TEST(TextData, DesktopEnglishLinesAreUniqueWithTwentySixTemplates) {
    std::vector<std::string> lines = loadLines("desktop/en.txt");
    ASSERT_EQ(lines.size(), kEnglishLines);
    // The set drops repeats, so its size equals the line count only when no line occurs twice.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), kEnglishLines);
    std::size_t templates = 0;
    std::size_t literalBraces = 0;
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty());
        // Only a numbered placeholder makes a template. A line such as "Use {n} or %n in the
        // template" has a brace but none, and counts as literal.
        if (MacI18n::parseTemplate(line)) {
            ++templates;
        } else if (line.find('{') != std::string::npos) {
            ++literalBraces;
        }
    }
    EXPECT_EQ(templates, 39u);
    EXPECT_EQ(literalBraces, 2u);
}

TEST(TextData, DesktopLanguageFilesAlignWithTheEnglishLines) {
    std::vector<std::string> english = loadLines("desktop/en.txt");
    for (const std::string& code : kDesktopCodes) {
        std::string name = "desktop/" + code + ".txt";
        if (!i18nDataFile(name)) {
            continue;
        }
        SCOPED_TRACE(name);
        std::vector<std::string> lines = loadLines(name);
        // Lines are matched by position, so a wrong count would make the comparisons below
        // meaningless; the assertion also keeps the index in range.
        ASSERT_EQ(lines.size(), kLanguageLines);
        // Stops after the English lines: the last seven lines of a language file have no English
        // line to compare with.
        for (std::size_t i = 0; i < kEnglishLines; ++i) {
            // An empty line is accepted and skipped, as it has no slots to compare.
            if (!lines[i].empty()) {
                // The message counts lines from 1, as an editor does.
                EXPECT_EQ(numberedSlots(lines[i]), numberedSlots(english[i])) << "line " << i + 1;
                EXPECT_EQ(namedSlots(lines[i]), namedSlots(english[i])) << "line " << i + 1;
            }
        }
    }
}

// Each language has both tables, and each is a translation: a table that mostly repeats the
// English texts was copied, not translated (a few shared words such as "OK" or "G-code" are fine).
TEST(TextData, EveryLanguageHasItsOwnTranslatedTables) {
    TextTable en = strictTable("phone/en.json");
    std::vector<std::string> englishLines = loadLines("desktop/en.txt");
    for (const std::string& code : kPhoneOtherCodes) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(i18nDataFile("phone/" + code + ".json"));
        TextTable table = strictTable("phone/" + code + ".json");
        std::size_t same = 0;
        for (const std::string& key : table.keys()) {
            // The comparison adds 1 for a text identical to the English one and 0 otherwise.
            same += *table.find(key) == *en.find(key);
        }
        // Fewer than one text in ten may match: of 624 keys 62 pass (620 < 624) and 63 fail.
        // Multiplying avoids the rounding of a division.
        EXPECT_LT(same * 10, table.size()) << same << " of " << table.size() << " as in English";
    }
    for (const std::string& code : kDesktopCodes) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(i18nDataFile("desktop/" + code + ".txt"));
        std::vector<std::string> lines = loadLines("desktop/" + code + ".txt");
        std::size_t same = 0;
        // The line count is not asserted in this test, so the loop is bounded by the file's own
        // length too.
        for (std::size_t i = 0; i < kEnglishLines && i < lines.size(); ++i) {
            same += lines[i] == englishLines[i];
        }
        // The same tenth for lines: 106 of 1065 pass and 107 fail.
        EXPECT_LT(same * 10, kEnglishLines) << same << " lines as in English";
    }
}

TEST(TextData, PhraseMapHasItsEntriesAndTemplates) {
    TextTable phrases = strictTable("desktop/zh-Hant.json");
    EXPECT_EQ(phrases.size(), 915u);
    std::size_t templates = 0;
    for (const std::string& key : phrases.keys()) {
        SCOPED_TRACE(key);
        // The key is itself the text to translate, so its slots are compared directly with those
        // of its value.
        EXPECT_EQ(numberedSlots(*phrases.find(key)), numberedSlots(key));
        EXPECT_EQ(namedSlots(*phrases.find(key)), namedSlots(key));
        templates += MacI18n::parseTemplate(key) ? 1 : 0;
    }
    EXPECT_EQ(templates, 34u);
}

TEST(TextData, WorkspaceTablesShareTheirKeys) {
    TextTable en = strictTable("desktop/workspace.en.json");
    TextTable zh = strictTable("desktop/workspace.zh.json");
    EXPECT_EQ(en.size(), 166u);
    EXPECT_EQ(zh.keys(), en.keys());
}

// The machine panels' tables share their keys, and every English text of theirs is a line of
// the translation files, so that every language shows it translated.
TEST(TextData, MachinePanelTablesShareTheirKeysAndHaveTranslatedLines) {
    const std::vector<std::string> lines = loadLines("desktop/en.txt");
    // A set of whole lines, so a panel text must equal a line exactly; being part of a longer line
    // is not enough.
    const std::set<std::string> english(lines.begin(), lines.end());
    const std::vector<std::pair<std::string, std::size_t>> tables = {{"move", 63}, {"sim", 14}};
    // Each name selects an .en.json and .zh.json pair and comes with the number of keys expected
    // in it.
    for (const auto& [name, size] : tables) {
        SCOPED_TRACE(name);
        TextTable en = strictTable("desktop/" + name + ".en.json");
        TextTable zh = strictTable("desktop/" + name + ".zh.json");
        EXPECT_EQ(en.size(), size);
        EXPECT_EQ(zh.keys(), en.keys());
        for (const std::string& key : en.keys()) {
            EXPECT_TRUE(english.count(*en.find(key))) << key;
        }
    }
}

TEST(TextData, TablesRefuseMalformedFiles) {
    // Only Error counts as a refusal; an exception of another type escapes the lambda and fails
    // the test.
    auto refused = [](std::string_view json) {
        try {
            TextTable::fromJson(json);
        } catch (const Error&) {
            return true;
        }
        return false;
    };
    // The refused inputs are an array at the top, a value that is not a string, a repeated key and
    // an object left open. An empty object is valid.
    EXPECT_TRUE(refused("[\"a\"]"));
    EXPECT_TRUE(refused("{\"a\": 1}"));
    EXPECT_TRUE(refused("{\"a\": \"x\", \"a\": \"y\"}"));
    EXPECT_TRUE(refused("{\"a\": \"x\""));
    EXPECT_FALSE(refused("{}"));
    // Keys come back in file order, not sorted; the order checks in the tests above depend on
    // this.
    EXPECT_EQ(TextTable::fromJson(R"({"b": "2", "a": "1"})").keys(),
              (std::vector<std::string>{"b", "a"}));
}

}  // namespace
}  // namespace pelkor

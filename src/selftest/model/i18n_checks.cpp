// i18n_checks.cpp - The checks of the desktop text tables.
#include "selftest/model/i18n_checks.h"

#include <algorithm>
#include <cctype>

#include "gcode/check/check_lines.h"
#include "i18n/desktop_tables.h"
#include "i18n/i18n.h"
#include "i18n/mac_i18n.h"
#include "selftest/model/check_format.h"

namespace pelkor {

namespace {

// The languages that show Chinese or English without a translation file.
bool isSourceLanguage(std::string_view code) {
    // These codes skip the coverage checks but still take part in the lookups and the placeholder
    // comparison.
    return code == "en" || code == "zh" || code == "zh-Hant";
}

// Left out of the coverage: the phrase stays English everywhere.
constexpr std::string_view kKeptEnglish = "Job Monitor";
// The required number of extras in each translated language. Adding or removing one means changing
// all those tables and this number together.
constexpr std::size_t kTranslationsFromChinese = 7;

void coverageChecks(std::string_view code, std::vector<std::string>& lines) {
    const desktop_tables::Language* table = desktop_tables::language(code);
    const std::vector<std::string>& phrases = desktop_tables::englishLines();
    std::vector<std::string> missing;
    for (const std::string& phrase : phrases) {
        // A language without a table reports every phrase but the kept one as missing, and the
        // null test comes first so that the table is not read.
        if (phrase != kKeptEnglish &&
            (table == nullptr || findText(table->translations, phrase) == nullptr)) {
            missing.push_back(phrase);
        }
    }
    // This count is for the message only. The verdict comes from the missing list, so a table with
    // surplus entries can show more entries than phrases and still pass.
    const std::size_t entries = table != nullptr ? table->translations.size() : 0;
    std::string text = std::string(code) + ": " + std::to_string(entries) + "/" +
                       std::to_string(phrases.size()) + " keys";
    if (!missing.empty()) {
        // At most three phrases are named in the message. The min matters because resize would pad
        // a shorter list with empty strings: 40 missing become 3, while 2 stay 2. The list cannot
        // become empty here, so the verdict below is unaffected.
        missing.resize(std::min<std::size_t>(missing.size(), 3));
        text += " missing " + describeList(missing);
    }
    appendCheckLine(missing.empty(), text, lines);
    const std::size_t fromChinese = table != nullptr ? table->extras.size() : 0;
    appendCheckLine(fromChinese == kTranslationsFromChinese, std::string(code) + ": overrides",
                    lines);
}

// The first three members are the arguments of MacI18n::text and the last is the result it must
// give.
struct Lookup {
    std::string_view zh;
    std::string_view en;
    std::string_view language;
    std::string_view expected;
};

// Holds when every lookup gives its text; a lookup is made only when the one before held.
bool lookupsHold(std::initializer_list<Lookup> lookups) {
    return std::all_of(lookups.begin(), lookups.end(), [](const Lookup& l) {
        return MacI18n::text(l.zh, l.en, l.language) == l.expected;
    });
}

void lookupChecks(std::vector<std::string>& lines) {
    appendCheckLine(lookupsHold({{"已另存为 A", "Saved as A", "de", "Gespeichert als A"}}),
                    "template de", lines);
    appendCheckLine(lookupsHold({{"材料测试（暂不可用）", "Material Test (not available yet)", "de",
                                  "Materialtest (noch nicht verfügbar)"}}),
                    "nested template de", lines);
    // Both lookups share the English word "Cut" and differ only in the Chinese, so the right
    // German word can be found only if the Chinese text is taken into account.
    appendCheckLine(
        lookupsHold({{"剪切", "Cut", "de", "Ausschneiden"}, {"切割", "Cut", "de", "Schneiden"}}),
        "override Cut de", lines);
    // Both ends of the range have to be carried into the translated sentence, each in its own
    // place.
    appendCheckLine(lookupsHold({{"超出范围 1–5，已调整", "Allowed range 1–5; adjusted", "ja",
                                  "許容範囲 1–5。調整しました"}}),
                    "two-arg template ja", lines);
    appendCheckLine(lookupsHold({{"中心 X 1.00  Y 2.00", "Center X 1.00  Y 2.00", "fr",
                                  "Centre X 1.00  Y 2.00"}}),
                    "format template fr", lines);
    // The expected word differs from the source in wording and not just in character forms, so
    // converting single characters would not pass.
    appendCheckLine(lookupsHold({{"设置", "Settings", "zh-Hant", "設定"}}), "zh-Hant", lines);
    appendCheckLine(
        lookupsHold({{"设置", "Settings", "zh", "设置"}, {"设置", "Settings", "en", "Settings"}}),
        "zh/en passthrough", lines);
    // A phrase without a translation must come back as the English text, not as the Chinese one or
    // as an empty string.
    appendCheckLine(lookupsHold({{"未知", "Unknown thing", "ru", "Unknown thing"}}),
                    "fallback to English", lines);
    appendCheckLine(lookupsHold({{"x", "Job Monitor", "ko", "Job Monitor"}}), "Job Monitor kept",
                    lines);
}

}  // namespace

std::vector<std::string> formatPlaceholders(std::string_view text) {
    std::vector<std::string> found;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        // The bound is tested first, so a text that ends in "%" stops here without reading past
        // its end. The cast to unsigned char is required because isdigit is undefined for the
        // negative values that bytes of non-ASCII text can have.
        while (end < text.size() &&
               (text[end] == '.' || std::isdigit(static_cast<unsigned char>(text[end])) != 0)) {
            ++end;
        }
        if (end < text.size() && (text[end] == 'd' || text[end] == 'f' || text[end] == 's')) {
            found.emplace_back(text.substr(i, end + 1 - i));
            // Continues after the whole placeholder, so its characters are not scanned twice.
            i = end + 1;
        } else {
            // Only the "%" is skipped, so in "%5 %d" the failed first try does not hide the "%d"
            // behind it.
            ++i;
        }
    }
    return found;
}

// With 18 languages, three of them source languages, the fixed lines add up to 1 for the count, 15
// × 2 for coverage and 9 lookups, which makes 40.
std::vector<std::string> i18nCheckLines() {
    std::vector<std::string> lines;
    std::vector<std::string_view> codes;
    for (const I18n::Lang& lang : I18n::languages) {
        // The "system" entry is a choice in the list and not a language with texts of its own, so
        // it must not enter the count or the checks.
        if (lang.code != "system") {
            codes.push_back(lang.code);
        }
    }
    appendCheckLine(codes.size() == 18, "18 languages (" + std::to_string(codes.size()) + ")",
                    lines);
    for (std::string_view code : codes) {
        if (!isSourceLanguage(code)) {
            coverageChecks(code, lines);
        }
    }
    lookupChecks(lines);
    for (std::string_view code : codes) {
        for (const std::string& phrase : desktop_tables::englishLines()) {
            if (phrase.find('%') == std::string::npos) {
                continue;
            }
            const std::string translated = MacI18n::text(phrase, phrase, code);
            // The lists are compared in order, so "%s of %d" does not match "%d of %s". That
            // matters because printf-style arguments are taken by position. Matching phrases add
            // no line.
            if (formatPlaceholders(translated) != formatPlaceholders(phrase)) {
                lines.push_back("FAIL " + std::string(code) + " format " + phrase + " → " +
                                translated);
            }
        }
    }
    return lines;
}

}  // namespace pelkor

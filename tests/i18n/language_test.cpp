// language_test.cpp - The language list, resolution of the setting and the picker's labels.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "i18n/i18n.h"
#include "scoped_env.h"

namespace pelkor {
namespace {

// A left-to-right mark followed by the opening of a left-to-right isolate, which `kPdi` closes.
// Together they keep a name and its brackets in order inside right-to-left text such as Arabic.
const std::string kLrm = "\u200E\u2066";
const std::string kPdi = "\u2069";

TEST(Languages, ListsSystemThenTheEighteenInterfaceLanguages) {
    ASSERT_EQ(I18n::languages.size(), 19u);
    EXPECT_EQ(I18n::languages.front().code, "system");
    std::unordered_set<std::string_view> codes;
    for (const I18n::Lang& lang : I18n::languages) {
        // `insert` reports false for a code already in the set, so a duplicate fails here and is
        // named in the message.
        EXPECT_TRUE(codes.insert(lang.code).second) << lang.code;
    }
    // Positions are fixed as well as content, counting the system entry as 0.
    EXPECT_EQ(I18n::languages[3], (I18n::Lang{"zh-Hant", "漢語", "Chinese Traditional"}));
    EXPECT_EQ(I18n::languages[14], (I18n::Lang{"pt-BR", "Português", "Portuguese BR"}));
}

TEST(Languages, EqualityAndHashTakeAllThreeMembers) {
    const I18n::Lang a{"pt", "Português", "Portuguese"};
    // This differs from `a` in the third member alone, so a comparison of code and native name
    // would wrongly find the two equal.
    const I18n::Lang b{"pt", "Português", "Portuguese BR"};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (I18n::Lang{"pt", "Português", "Portuguese"}));
    std::hash<I18n::Lang> hash;
    EXPECT_EQ(hash(a), hash(I18n::Lang{"pt", "Português", "Portuguese"}));
    // A hash may in general collide for unequal values. This pair is expected not to, which shows
    // that the third member enters the hash.
    EXPECT_NE(hash(a), hash(b));
    std::unordered_set<I18n::Lang> all(I18n::languages.begin(), I18n::languages.end());
    EXPECT_EQ(all.size(), 19u);
}

TEST(ResolveLanguage, ListedSettingWinsAfterTrimmingSpacesAndTabs) {
    // No case below uses "ja" as its setting, so "ja" as a result means that the setting was
    // passed over and the locale decided.
    const PlatformLocale japanese{"ja", "", "JP"};
    struct Case {
        const char* setting;
        const char* expected;
    };
    // Matching is exact once spaces and tabs are trimmed: "DE" and "zh-hant" fail on case, "de-AT"
    // is not shortened to "de", and a line break is not trimmed.
    const Case cases[] = {
        {"de", "de"},           {" de ", "de"}, {"\tde\t", "de"}, {"pt-BR", "pt-BR"},
        {"zh-Hant", "zh-Hant"}, {" zh ", "zh"}, {"DE", "ja"},     {"de-AT", "ja"},
        {"zh-hant", "ja"},      {"de\n", "ja"}, {"", "ja"},       {"system", "ja"},
        {" system ", "ja"},     {"xx", "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("setting '") + c.setting + "'");
        EXPECT_EQ(resolveLanguage(c.setting, japanese), c.expected);
    }
}

TEST(ResolveLanguage, PlatformLocaleDecidesChineseByScriptOrRegion) {
    struct Case {
        const char* name;
        PlatformLocale locale;
        const char* expected;
    };
    // For Chinese, either the Hant script or one of the regions TW, HK and MO is enough for
    // "zh-Hant". So Hant wins in CN, and HK wins even over the Hans script. A language outside the
    // list, or none, gives English.
    const Case cases[] = {
        {"Chinese, Hant script", {"zh", "Hant", ""}, "zh-Hant"},
        {"Chinese, Hant script in CN", {"zh", "Hant", "CN"}, "zh-Hant"},
        {"Chinese in TW", {"zh", "", "TW"}, "zh-Hant"},
        {"Chinese in HK", {"zh", "", "HK"}, "zh-Hant"},
        {"Chinese in MO", {"zh", "", "MO"}, "zh-Hant"},
        {"Chinese, Hans script in HK", {"zh", "Hans", "HK"}, "zh-Hant"},
        {"Chinese in CN", {"zh", "", "CN"}, "zh"},
        {"Chinese in SG", {"zh", "", "SG"}, "zh"},
        {"Chinese without region", {"zh", "", ""}, "zh"},
        {"Portuguese in BR", {"pt", "", "BR"}, "pt-BR"},
        {"Portuguese in PT", {"pt", "", "PT"}, "pt"},
        {"Portuguese without region", {"pt", "", ""}, "pt"},
        {"Ukrainian", {"uk", "", "UA"}, "uk"},
        {"Dutch is not an interface language", {"nl", "", "NL"}, "en"},
        {"no language code", {}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveLanguage("system", c.locale), c.expected);
    }
}

TEST(ResolveLanguage, SystemReadsTheEnvironmentAtEveryCall) {
    test::ScopedEnv env;
    env.setLang("zh_TW.UTF-8");
    EXPECT_EQ(resolveLanguage("system"), "zh-Hant");
    env.setLang("pt_BR.UTF-8");
    EXPECT_EQ(resolveLanguage("system"), "pt-BR");
    // The C locale names no language, so English is used.
    env.setLang("C.UTF-8");
    EXPECT_EQ(resolveLanguage("system"), "en");
    // `LC_ALL` takes precedence over the C locale set just before.
    env.set("LC_ALL", "de_DE.UTF-8");
    // "nl" is not a listed language, so it behaves like "system" and German comes from the
    // environment. The listed "fr" below is returned whatever the environment says.
    EXPECT_EQ(resolveLanguage(" nl "), "de");
    EXPECT_EQ(resolveLanguage("fr"), "fr");
}

TEST(LanguageDisplayName, LanguagesShowNativeAndEnglishNamesLeftToRight) {
    EXPECT_EQ(languageDisplayName("de", "en"), kLrm + "Deutsch(German)" + kPdi);
    // The native and the English name are the same here, so the bracketed part is left out.
    EXPECT_EQ(languageDisplayName("en", "de"), kLrm + "English" + kPdi);
    EXPECT_EQ(languageDisplayName("pt-BR", "ar"), kLrm + "Português(Portuguese BR)" + kPdi);
    EXPECT_EQ(languageDisplayName("zh-Hant", "zh"), kLrm + "漢語(Chinese Traditional)" + kPdi);
}

TEST(LanguageDisplayName, SystemShowsTheTranslatedWordBesideSystem) {
    // The system entry carries no direction marks, unlike the languages above.
    EXPECT_EQ(languageDisplayName("system", "zh"), "跟随系统(System)");
    EXPECT_EQ(languageDisplayName("system", "zh-Hant"), "跟隨系統(System)");
    EXPECT_EQ(languageDisplayName("system", "en"), "System");
    EXPECT_EQ(languageDisplayName("system", "ja"), "システム(System)");
    EXPECT_EQ(languageDisplayName("system", "de"), "System") << "the word is the English one";
    // An unknown code is labelled like the system entry, which matches how `resolveLanguage`
    // treats it.
    EXPECT_EQ(languageDisplayName("xx", "zh"), languageDisplayName("system", "zh"));
    EXPECT_EQ(languageDisplayName("", "en"), "System");
}

}  // namespace
}  // namespace pelkor

// platform_locale_test.cpp - Locale names from the environment become language, script, region.
#include "i18n/platform_locale.h"

#include <gtest/gtest.h>

#include "scoped_env.h"

namespace pelkor {
namespace {

// Checks how a locale name is split into language, script and region, and which environment
// variable supplies that name. Parsing accepts "_" and "-" as separators, normalizes letter case
// and drops an encoding or "@" suffix, so "zh_hans_HK" gives zh, Hans, HK. Names without a usable
// language, such as "C" or "english", give an empty PlatformLocale. The environment test changes
// real process variables through ScopedEnv.
TEST(PlatformLocale, ParsesPosixNamesAndTags) {
    struct Case {
        const char* name;
        PlatformLocale expected;
    };
    const Case cases[] = {
        {"zh_TW.UTF-8", {"zh", "", "TW"}},
        {"zh_CN.GB18030", {"zh", "", "CN"}},
        {"zh-Hant-TW", {"zh", "Hant", "TW"}},
        {"zh_hans_HK", {"zh", "Hans", "HK"}},
        {"pt_BR", {"pt", "", "BR"}},
        {"de_DE@euro", {"de", "", "DE"}},
        {"sr_RS@latin", {"sr", "", "RS"}},
        {"es_419", {"es", "", "419"}},
        {"EN_us", {"en", "", "US"}},
        {"nl", {"nl", "", ""}},
        {"C", {}},
        {"C.UTF-8", {}},
        {"POSIX", {}},
        {"", {}},
        {"english", {}},
        {"1_US", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLocaleName(c.name), c.expected);
    }
}

TEST(PlatformLocale, LcAllThenLcMessagesThenLangDecide) {
    test::ScopedEnv env;
    env.set("LC_ALL", "ja_JP.UTF-8");
    env.set("LC_MESSAGES", "fr_FR.UTF-8");
    env.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(currentPlatformLocale().language, "ja");
    env.set("LC_ALL", "");  // set but empty counts as unset
    EXPECT_EQ(currentPlatformLocale().language, "fr");
    // With LC_MESSAGES gone as well, only LANG is left to decide.
    env.unset("LC_MESSAGES");
    EXPECT_EQ(currentPlatformLocale().language, "de");
    env.unset("LANG");
    EXPECT_EQ(currentPlatformLocale(), PlatformLocale{});
}

}  // namespace
}  // namespace pelkor

// phone_texts_test.cpp - Phone-style texts by key and their chains of fallbacks.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "i18n/i18n.h"

namespace pelkor {
namespace {

// Looks up phone-style texts by key and language code and compares them with literal strings, so
// rewording a table entry means changing its expectation here as well. I18n::countKey picks the
// key for a count, and I18n::text or I18n::textIn turns a key into its text. Placeholders such as
// {n} come back unfilled, and an unknown key comes back as itself. The last test makes the same
// kind of lookup from several threads and reads the results after joining them.
TEST(PhoneTexts, FlashMessagesExistInEveryLanguage) {
    EXPECT_EQ(I18n::text("flashNameRequired", "en"), "Name required");
    EXPECT_EQ(I18n::text("flashNameRequired", "zh"), "需要名称");
    EXPECT_EQ(I18n::text("flashNameRequired", "de"), "Name erforderlich");
    EXPECT_EQ(I18n::text("flashNameRequired", "ar"), "الاسم مطلوب");
    EXPECT_EQ(I18n::text("flashNameRequired", "zh-Hant"), "需要名稱");
    EXPECT_EQ(I18n::text("flashNcImported", "ja"), "NC をインポートしました（{n} 行）");
}

// A count of one takes the key's singular form where the tables carry one; every singular
// form belongs to a count text, and says "1" where the count stood, in English.
TEST(PhoneTexts, ACountOfOneTakesTheSingularForm) {
    EXPECT_EQ(I18n::countKey("flashNcImported", 1), "flashNcImportedOne");
    EXPECT_EQ(I18n::countKey("flashNcImported", 0), "flashNcImported");
    EXPECT_EQ(I18n::countKey("flashNcImported", 2), "flashNcImported");
    // Without a singular entry the key comes back unchanged, so a caller can pass any count text
    // through countKey.
    EXPECT_EQ(I18n::countKey("flashSvgImported", 1), "flashSvgImported") << "no singular form";
    EXPECT_EQ(I18n::textIn(I18n::countKey("catProjectCount", 1), "en"), "1 project");
    EXPECT_EQ(I18n::textIn(I18n::countKey("catProjectCount", 1), "de"), "1 Projekt");
    int singular = 0;
    for (const std::string& key : I18n::tableKeys("en")) {
        // The suffix alone marks a singular form, so an English key that ends in "One" for another
        // reason would be counted and checked here too.
        if (!key.ends_with("One")) {
            continue;
        }
        ++singular;
        // Drops the three characters of "One": "flashNcImportedOne" becomes "flashNcImported".
        const std::string plural = key.substr(0, key.size() - 3);
        // A text equal to its own key is how a missing entry shows, so this demands a real count
        // text behind the singular.
        EXPECT_NE(I18n::textIn(plural, "en"), plural) << key;
        EXPECT_EQ(I18n::textIn(key, "en").find("{n}"), std::string::npos) << key;
    }
    // Adding or removing a singular form in the English table changes this number.
    EXPECT_EQ(singular, 9);
}

TEST(PhoneTexts, TraditionalChineseHasItsOwnTable) {
    EXPECT_EQ(I18n::text("language", "zh-Hant"), "語言");
    EXPECT_EQ(I18n::text("fcProvisionOk", "zh-Hant"), "配網成功 · {ip}");
    EXPECT_EQ(I18n::text("langSystem", "zh-Hant"), "跟隨系統");
    EXPECT_EQ(I18n::text("languageHint", "zh-Hant"), "應用介面語言。選擇「系統」時跟隨裝置語言。");
    // The same key in simplified characters shows that the two Chinese tables are told apart.
    EXPECT_EQ(I18n::text("langSystem", "zh"), "跟随系统");
}

// The pre-start gate, the job warnings and the first screens read in the window's language.
TEST(PhoneTexts, GateAndJobWarningsAreTranslated) {
    struct Case {
        const char* key;
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"jobGateTitle", "ar", "تأكد من منطقة العمل"},
        {"jobGateTitle", "zh-Hant", "確認工作區域"},
        {"jobGateStart", "de", "Starten"},
        {"jobGateUnlock", "fr",
         "Démarrage dans {n} s. Cliquez sur « Démarrer » pour lancer tout de suite."},
        {"jobMayStillCut", "ru",
         "Станок, возможно, ещё режет. Следите за лазером и не открывайте крышку."},
        {"jobOutOfBed", "ja",
         "ツールパスがベッドの外に出ています（X {x}、Y "
         "{y}）。開始する前にデザインをベッド内に移動してください。"},
        {"jobInches", "ko",
         "프로그램이 인치 단위(G20)로 바뀝니다. 작업은 밀리미터를 사용해야 합니다."},
        {"jobUncertainTitle", "es", "No se confirmó el fin del trabajo"},
        {"langSystem", "fr", "Système"},
        {"welcome", "tr", "PELKOR Studio'ya hoş geldiniz"},
    };
    for (const Case& c : cases) {
        // The cases share one expectation line, so the trace tells which key and language failed.
        SCOPED_TRACE(std::string(c.key) + " " + c.code);
        EXPECT_EQ(I18n::text(c.key, c.code), c.expected);
    }
}

TEST(PhoneTexts, UnknownKeysShowThemselvesInEveryLanguage) {
    for (const I18n::Lang& lang : I18n::languages) {
        SCOPED_TRACE(std::string(lang.code));
        EXPECT_EQ(I18n::text("noSuchKey", lang.code), "noSuchKey");
        EXPECT_EQ(I18n::text("", lang.code), "");
    }
}

TEST(PhoneTexts, PlaceholdersAreLeftForTheCaller) {
    EXPECT_EQ(I18n::text("catProjectCount", "en"), "{n} projects");
    // Both slots stay in the text, and a translation may order them as its grammar needs.
    EXPECT_EQ(I18n::text("flashCategoryDeletedMove", "zh"),
              "已删除「{name}」· {n} 个项目已移到默认分类");
}

TEST(PhoneTexts, SettingIsResolvedAtEveryLookup) {
    // Blanks around the code are ignored: " zh " finds the Chinese text.
    EXPECT_EQ(I18n::text("theme", " zh "), "主题");
    EXPECT_EQ(I18n::text("theme", "en"), "Theme");
}

TEST(PhoneTexts, PlatformWordingNamesThisComputer) {
    EXPECT_EQ(I18n::text("saveFailed", "en"), "Could not save your projects on this computer.");
    // The key speaks of a phone, but the wording must name the computer (电脑).
    EXPECT_EQ(I18n::text("staJoinPhone", "zh"),
              "请先让这台电脑连上 Wi‑Fi「{ssid}」，再继续。在此之前机器仍走蓝牙。");
}

TEST(PhoneTexts, FirstUseFromManyThreadsBuildsOneConsistentTable) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each thread writes its own element and the vector
    // never reallocates under them.
    std::vector<std::string> results(8);
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop goes on changing i while the threads
        // run.
        threads.emplace_back([&results, i] {
            const char* codes[] = {"en", "zh", "zh-Hant", "de"};
            // Eight threads share four codes, so two ask for each language; threads 1 and 5 both
            // ask for "zh".
            results[i] = I18n::text("flashCase", codes[i % 4]);
        });
    }
    // Joining makes the writes visible to the checks below, and destroying a thread still joinable
    // would end the program.
    for (std::thread& t : threads) {
        t.join();
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        const char* expected[] = {"Case: {title}", "案例：{title}", "案例：{title}",
                                  "Beispiel: {title}"};
        EXPECT_EQ(results[i], expected[i % 4]) << i;
    }
}

}  // namespace
}  // namespace pelkor

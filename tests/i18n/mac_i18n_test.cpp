// mac_i18n_test.cpp - Desktop text pairs and workspace keys in the interface languages.
#include "i18n/mac_i18n.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "i18n/i18n.h"
#include "scoped_env.h"

namespace pelkor {
namespace {

// A text is identified by its Chinese and English wording together, because the English alone can
// be ambiguous: "Cut" stands for two different commands.
struct PairCase {
    const char* name;
    const char* zh;
    const char* en;
    const char* setting;
    const char* expected;
};

TEST(MacI18n, PairsResolveForEachLanguage) {
    // The cases follow the order of the lookup. Chinese and English return their own half of the
    // pair. Other languages try the Chinese wording first, then the English, then templates, and
    // finally show the English. So 剪切 with "Cut" gives "Ausschneiden", while 切割 with "Cut" is
    // found through the English and gives "Schneiden". Traditional Chinese falls back to the
    // simplified text instead of the English.
    const PairCase cases[] = {
        {"Chinese passes through", "打开", "Open", "zh", "打开"},
        {"English passes through", "打开", "Open", "en", "Open"},
        {"traditional from the phrase map", "打开", "Open", "zh-Hant", "開啟"},
        {"phrase map, other entry", "适应窗口", "Zoom to Fit", "zh-Hant", "適應視窗"},
        {"clipboard Cut from the Chinese", "剪切", "Cut", "de", "Ausschneiden"},
        {"laser Cut from the English", "切割", "Cut", "de", "Schneiden"},
        {"frame tool from the Chinese", "边框", "Frame", "de", "Rahmen"},
        {"framing from the English", "走边框", "Frame", "de", "Rahmen fahren"},
        {"Chinese key wins over the English", "剪切", "Shear", "de", "Ausschneiden"},
        {"French extra key", "剪切", "Cut", "fr", "Couper"},
        {"template moves the value", "已保存 drawing.pelkor", "Saved drawing.pelkor", "de",
         "drawing.pelkor gesichert"},
        {"longer template first", "已另存为 b.svg", "Saved as b.svg", "de",
         "Gespeichert als b.svg"},
        {"captured value translated", "机器忙（运行）", "Machine busy (Run)", "de",
         "Maschine beschäftigt (Ausführen)"},
        {"two values in French", "超出范围 1–5，已调整", "Allowed range 1–5; adjusted", "fr",
         "Plage autorisée 1–5 ; ajusté"},
        {"Japanese template", "超出工作区，已限制在 0–400 × 0–400 mm",
         "Outside the bed; clamped to 0–400 × 0–400 mm", "ja",
         "作業エリア外です。0–400 × 0–400 mm に制限しました"},
        {"traditional template", "已保存 a.pelkor", "Saved a.pelkor", "zh-Hant", "已儲存 a.pelkor"},
        {"traditional template, value translated", "机器忙（运行）", "Machine busy (Run)",
         "zh-Hant", "機器忙（執行）"},
        {"unknown simplified stays simplified", "这句话不在表里", "Not in the table", "zh-Hant",
         "这句话不在表里"},
        {"no match shows the English", "切割", "Saved ", "de", "Saved "},
        {"empty stays empty", "", "", "de", ""},
        {"setting trimmed", "打开", "Open", " zh-Hant ", "開啟"},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is passed in directly, so these cases depend neither on a language source
        // nor, with a listed language, on the environment.
        EXPECT_EQ(MacI18n::text(c.zh, c.en, c.setting), c.expected);
    }
}

TEST(MacI18n, TextWithoutEntryOrTemplateShowsEnglishOutsideChinese) {
    for (const I18n::Lang& lang : I18n::languages) {
        // These three are left out because they do not end in the English text: "system" depends
        // on the environment, and both kinds of Chinese fall back to the Chinese wording.
        if (lang.code == "system" || lang.code == "zh" || lang.code == "zh-Hant") {
            continue;
        }
        SCOPED_TRACE(std::string(lang.code));
        EXPECT_EQ(MacI18n::text("没有的文字", "Nothing like this line", lang.code),
                  "Nothing like this line");
    }
}

TEST(MacI18n, WorkspaceKeysResolveThroughTheirPair) {
    test::ScopedEnv env;
    env.setLang("de_DE.UTF-8");
    // Without a source the setting is "system", so the German environment set above decides.
    setMacLanguageSource(nullptr);
    // The keys `cutSel` and `cut` give different German words, so each must lead to its own pair
    // and not just to the English "Cut".
    EXPECT_EQ(macWorkspaceText("cutSel"), "Ausschneiden");
    EXPECT_EQ(macWorkspaceText("cut"), "Schneiden");
    EXPECT_EQ(macWorkspaceText("tShear"), "Ausschneiden");
    EXPECT_EQ(macWorkspaceText("frameTool"), "Rahmen");
    EXPECT_EQ(macWorkspaceText("frame"), "Rahmen fahren");
    setMacLanguageSource([] { return std::string("zh-Hant"); });
    EXPECT_EQ(macWorkspaceText("open"), "開啟");
    // The expected text is the same in simplified and traditional Chinese.
    EXPECT_EQ(macWorkspaceText("new"), "新建");
    setMacLanguageSource([] { return std::string("en"); });
    EXPECT_EQ(macWorkspaceText("noMachine"), "No Machine");
    // The source stays set after the test ends, so it is cleared to keep later tests from
    // inheriting it.
    setMacLanguageSource(nullptr);
}

TEST(MacI18n, UnknownWorkspaceKeyShowsItselfEverywhere) {
    for (const I18n::Lang& lang : I18n::languages) {
        SCOPED_TRACE(std::string(lang.code));
        std::string code(lang.code);
        // The lambda holds its own copy of the code, so the source stays valid for as long as it
        // is installed, even after `code` goes out of scope.
        setMacLanguageSource([code] { return code; });
        EXPECT_EQ(macWorkspaceText("noSuchWorkspaceKey"), "noSuchWorkspaceKey");
    }
    setMacLanguageSource(nullptr);
}

TEST(MacI18n, MachinePanelAndSimulationKeysResolveThroughTheirTables) {
    using Lookup = std::string (*)(std::string_view);
    // The lookup is a function pointer, so one loop can run the cases of both panels.
    struct KeyCase {
        const char* name;
        Lookup lookup;
        const char* key;
        const char* setting;
        const char* expected;
    };
    // The two panels differ in their fallback: the move panel finds "speed" among the workspace
    // keys, whereas the simulation panel returns the key itself. Unknown keys come back unchanged
    // in both. The Chinese column can hold English on purpose, as "Macros" and "Job Monitor" show.
    const std::vector<KeyCase> cases = {
        {"move panel in English", macMovePanelText, "setFinish", "en", "Set Finish Position"},
        {"move panel in Chinese", macMovePanelText, "setFinish", "zh", "设置结束位置"},
        {"Chinese table holds English", macMovePanelText, "macros", "zh", "Macros"},
        {"workspace key falls through", macMovePanelText, "speed", "en", "Speed"},
        {"new line translated", macMovePanelText, "optDir4", "fr", "De haut en bas"},
        {"new line in Arabic", macMovePanelText, "savedPos", "ar", "المواضع المحفوظة"},
        {"traditional from the phrase map", macMovePanelText, "optBi", "zh-Hant", "雙向雕刻"},
        {"unknown panel key", macMovePanelText, "noSuchPanelKey", "ko", "noSuchPanelKey"},
        {"simulation in English", macSimPanelText, "play", "en", "Play"},
        {"simulation in Chinese", macSimPanelText, "play", "zh", "播放"},
        {"the tab title stays English in Chinese", macSimPanelText, "sim", "zh", "Job Monitor"},
        {"playback speed, from the Chinese", macSimPanelText, "playSpeed", "de", "Wiedergabetempo"},
        {"unknown simulation key", macSimPanelText, "noSuchSimKey", "zh", "noSuchSimKey"},
        {"no workspace fallback", macSimPanelText, "speed", "en", "speed"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string setting = c.setting;
        setMacLanguageSource([setting] { return setting; });
        EXPECT_EQ(c.lookup(c.key), c.expected);
    }
    setMacLanguageSource(nullptr);
}

TEST(MacI18n, MachinePanelTextsFollowTheSystemWithoutAStore) {
    test::ScopedEnv env;
    env.setLang("zh_CN.UTF-8");
    setMacLanguageSource(nullptr);
    // The environment zh_CN resolves to simplified Chinese, and both panels read it through the
    // same missing source.
    EXPECT_EQ(macMovePanelText("zUp"), "Z 上");
    EXPECT_EQ(macSimPanelText("reset"), "重置");
}

TEST(MacI18n, MacTextFollowsTheSystemUntilASourceIsSet) {
    test::ScopedEnv env;
    env.setLang("de_DE.UTF-8");
    setMacLanguageSource(nullptr);
    EXPECT_EQ(macLanguageSetting(), "system");
    EXPECT_EQ(macText("剪切", "Cut"), "Ausschneiden");

    std::string stored = "zh";
    // Capturing by reference lets the test change the setting behind the installed source. The new
    // value must show without another call to `setMacLanguageSource`, so a cached setting would
    // fail below.
    setMacLanguageSource([&stored] { return stored; });
    EXPECT_EQ(macText("剪切", "Cut"), "剪切");
    stored = "en";  // a changed setting shows at the next call
    EXPECT_EQ(macTextWithStoreLanguage("剪切", "Cut"), "Cut");

    // The source refers to the local `stored`, so it has to be removed before that string goes
    // away. The next line also shows that clearing it brings the system language back.
    setMacLanguageSource(nullptr);
    EXPECT_EQ(macText("剪切", "Cut"), "Ausschneiden");
}

TEST(MacI18n, FirstUseFromManyThreadsGivesTheSameTexts) {
    // Eight threads may count mismatches at once, so the counter is atomic. The check itself is
    // made once on the main thread.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&wrong] {
            // Each thread uses two languages, and both texts go through templates, so the German
            // and the traditional lookups are exercised side by side. The German one also
            // translates the captured value.
            if (MacI18n::text("机器忙（运行）", "Machine busy (Run)", "de") !=
                "Maschine beschäftigt (Ausführen)") {
                ++wrong;
            }
            if (MacI18n::text("已保存 a.pelkor", "Saved a.pelkor", "zh-Hant") !=
                "已儲存 a.pelkor") {
                ++wrong;
            }
        });
    }
    for (std::thread& t : threads) {
        // Each thread holds a reference to `wrong`, so all must finish before it is read and
        // before it goes out of scope.
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace pelkor

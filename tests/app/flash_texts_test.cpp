// flash_texts_test.cpp - Every text the store's banner can show by key exists in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "i18n/i18n.h"
#include "platform/files.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

using test::projectNamed;
using test::StoreTest;

std::vector<std::string> firstGroups(const std::string& text, const std::regex& word) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

constexpr std::uintmax_t kLargestSource = 1 << 20;

// The text of every C++ source and header under src/, with its path.
std::vector<std::pair<std::filesystem::path, std::string>> sources() {
    std::vector<std::pair<std::filesystem::path, std::string>> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PELKOR_SOURCE_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".cpp" || ext == ".h") {
            found.emplace_back(entry.path(), readFileLimited(entry.path(), kLargestSource));
        }
    }
    return found;
}

// The keys the sources hand to the banner: every literal among the arguments of a flashKey,
// flashCount(s), flashWith or localText call ("a ? b : c" included), every key looked up inside
// a setFlash call, and every "flash..." key of the English table.
std::set<std::string> keysTheBannerCanShow() {
    static const std::regex byKey(R"(\b(?:flashKey|flashCounts?|flashWith|localText)\s*\(([^;]*))");
    static const std::regex inSetFlash(R"(\bsetFlash\s*\(([^;]*))");
    static const std::regex literal(R"re("([A-Za-z]+)")re");
    static const std::regex lookedUp(R"re(I18n::text\s*\(\s*"([A-Za-z]+)")re");
    std::set<std::string> keys;
    for (const auto& [path, text] : sources()) {
        for (const std::string& args : firstGroups(text, byKey)) {
            for (const std::string& key : firstGroups(args, literal)) {
                keys.insert(key);
            }
        }
        for (const std::string& args : firstGroups(text, inSetFlash)) {
            for (const std::string& key : firstGroups(args, lookedUp)) {
                keys.insert(key);
            }
        }
    }
    for (const std::string& key : I18n::tableKeys("en")) {
        if (key.rfind("flash", 0) == 0) {
            keys.insert(key);
        }
    }
    return keys;
}

bool hasArabicLetter(const std::string& text) {
    // U+0600..U+06FF start with the UTF-8 lead bytes D8..DB.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xD8 && byte <= 0xDB;
    });
}

TEST(FlashTexts, EveryKeyTheBannerCanShowHasItsOwnTextInEveryLanguage) {
    const std::set<std::string> keys = keysTheBannerCanShow();
    // The scan must see the calls it is meant to find, from the store and the device session.
    for (const char* known : {"flashArchived", "importFailed", "flashBackupImported", "saveFailed",
                              "flashCategoryDeletedMove", "flashNcImported", "airOn", "airOff",
                              "frameSent", "staGiveUp", "fcConnectFail", "emojiRemoved"}) {
        EXPECT_TRUE(keys.count(known)) << known;
    }
    const std::vector<std::string>& english = I18n::tableKeys("en");
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        ASSERT_NE(std::find(english.begin(), english.end(), key), english.end());
        for (const I18n::Lang& lang : I18n::languages) {
            if (lang.code == "system") {
                continue;
            }
            const std::vector<std::string>& own = I18n::tableKeys(lang.code);
            EXPECT_NE(std::find(own.begin(), own.end(), key), own.end()) << lang.code;
        }
        const std::string arabic = I18n::text(key, "ar");
        EXPECT_NE(arabic, I18n::text(key, "en"));
        EXPECT_TRUE(hasArabicLetter(arabic)) << arabic;
    }
}

TEST(FlashTexts, NoBannerIsGivenAFixedEnglishText) {
    // A string literal among the arguments of setFlash or the session's flashText is a text no
    // language can translate; a lookup (I18n::text, MacI18n::text, the store's localText) may carry
    // its key literally, and a placeholder ("{name}") is filled into a looked-up text.
    static const std::regex banner(R"(\b(?:setFlash|flashText)\s*\(([^;]*))");
    static const std::regex placeholder(R"re("\{[A-Za-z]+\}")re");
    std::size_t calls = 0;
    for (const auto& [path, text] : sources()) {
        for (const std::string& found : firstGroups(text, banner)) {
            ++calls;
            const std::string args = std::regex_replace(found, placeholder, "");
            if (args.find('"') != std::string::npos &&
                args.find("I18n::text") == std::string::npos &&
                args.find("localText(") == std::string::npos) {
                ADD_FAILURE() << path.filename().string() << ": " << args;
            }
        }
    }
    // The scan must see the calls it is meant to check.
    EXPECT_GT(calls, 30u);
}

class FlashInLanguage : public StoreTest {
  protected:
    AppStore& openIn(const std::string& language) {
        AppState state;
        state.settings.language = language;
        state.projects = {projectNamed("a"), projectNamed("b")};
        storeState(state);
        return open();
    }
};

TEST_F(FlashInLanguage, TheStoresBannersFollowTheLanguageSetting) {
    AppStore& s = openIn("ar");
    const std::string b = s.projects()[1]->id;
    s.archiveProject(b);
    EXPECT_EQ(s.flash(), "تمت الأرشفة");

    const ProjectCategory gifts = *s.createCategory("Gifts", "");
    s.createProject("p", gifts.id);
    EXPECT_EQ(s.deleteCategory(gifts.id), 1);
    EXPECT_EQ(s.flash(), "تم حذف «Gifts» · نُقل 1 مشروع إلى الفئة الافتراضية");

    s.edit([](AppState& st) { st.settings.language = "de"; });
    s.restoreProject(b);
    EXPECT_EQ(s.flash(), "Wiederhergestellt");
}

}  // namespace
}  // namespace pelkor

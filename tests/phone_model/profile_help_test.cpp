// profile_help_test.cpp - The Me tab's profile texts, the avatar loader and the help screen's
// texts.
#include <gtest/gtest.h>

#include <fstream>

#include "app/files/avatar_store.h"
#include "app/files/picture.h"
#include "app/store_fixture.h"
#include "i18n/i18n.h"
#include "image/image_fixtures.h"
#include "model/device/product_profile.h"
#include "phone/model/me/avatar_loader.h"
#include "phone/model/me/help_texts.h"
#include "phone/model/me/profile_texts.h"

namespace pelkor {
namespace {

// Pins down the text helpers behind the profile and help views, first as plain functions and then
// against a store opened by the fixture, whose settings.language picks the wording. The store
// tests fix that language before they read a text, so literal expectations do not depend on the
// machine. The avatar test at the end drives a loader through the fixture's executor: a path is
// requested, the executor runs the work, and then the picture, the decode count and the change
// count are compared.
TEST(ProfileTexts, BlankNamesAndMailsShowTheirStandIns) {
    EXPECT_EQ(profileDisplayName("  \n"), "Maker");
    EXPECT_EQ(profileDisplayName("  Ada  "), "Ada");
    EXPECT_EQ(profileDisplayEmail(" \t"), "\u2014");
    EXPECT_EQ(profileDisplayEmail(" a@b.c "), "a@b.c");
    EXPECT_EQ(avatarInitial("   "), "M");
    EXPECT_EQ(avatarInitial("  ada"), "A");
    // A letter with a combining accent, and an emoji with a skin tone: each one character.
    EXPECT_EQ(avatarInitial("e\u0301mile"), "E\u0301");
    EXPECT_EQ(avatarInitial("\U0001F44B\U0001F3FDhi"), "\U0001F44B\U0001F3FD");
}

TEST(HelpTexts, BuildValuesFallBack) {
    // An empty value gives way to the second argument; a filled one is kept even when, as in the
    // next line, it is the lower version.
    EXPECT_EQ(buildValueOr("", "2.2.73"), "2.2.73");
    EXPECT_EQ(buildValueOr("0.1.0", "2.2.73"), "0.1.0");
    // Only presence is asked for here, since the line tests below build their expected texts from
    // these same two calls and so hold for whatever version is built.
    EXPECT_FALSE(appShortVersion().empty());
    EXPECT_FALSE(appBuildNumber().empty());
}

class HelpStoreTest : public test::StoreTest {
  protected:
    // English is set once the store is open, so the literal texts below match. A test that needs
    // another language edits the setting again.
    HelpStoreTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
    }
};

TEST_F(HelpStoreTest, ListsAreNumberedFromOneInEachCard) {
    const auto device = helpListLines(*store, {"helpD1", "helpD2", "helpD3", "helpD4"});
    // Stops the test on a short list, because device[3] below would read past its end.
    ASSERT_EQ(device.size(), 4u);
    EXPECT_EQ(device[0], "1. Simulator: offline dry-run, no machine required");
    EXPECT_TRUE(device[3].starts_with("4. "));
    // A second call starts at 1 again: the number is the position within the keys passed in, and
    // nothing carries over from the four lines before.
    EXPECT_TRUE(helpListLines(*store, {"helpQ1"})[0].starts_with("1. "));
}

TEST_F(HelpStoreTest, VersionBuildAndManualsFillTheirPlaceholders) {
    EXPECT_EQ(helpAboutVersionLine(*store), "PELKOR Studio v" + appShortVersion());
    EXPECT_EQ(helpAboutBuildLine(*store), "build " + appBuildNumber());
    const ProductProfile v9 = *productProfileFor("v9");
    EXPECT_EQ(productManualTitle(*store, v9), "V9 product guide");
    const std::string text = productManualText(*store, v9);
    // Work area, controller and max S are looked for as one stretch of text, so a value filled
    // into the wrong place fails as well as a missing one.
    EXPECT_NE(text.find("Work area: 160\u00d7160 mm. Controller: ESP, GRBL max S: 1000."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("host 192.168.4.1 and port 8080"), std::string::npos);
    EXPECT_EQ(text.find('{'), std::string::npos) << "every placeholder filled";
    // Braces of another name stay as they are.
    EXPECT_EQ(store->localText("helpAboutBuild", {{"{other}", "x"}}), "build {code}");
}

TEST_F(HelpStoreTest, TheChineseHelpUsesTheChineseTexts) {
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    // Both sides read the same translation, so this line proves only the numbering; the next one
    // proves that the text is not the English one.
    EXPECT_EQ(helpListLines(*store, {"helpQ1"})[0], "1. " + store->localText("helpQ1"));
    EXPECT_NE(store->localText("helpQ1"), I18n::text("helpQ1", "en"));
}

TEST_F(HelpStoreTest, TheManualAndPrivacySheetsAreTranslatedBeyondChinese) {
    store->edit([](AppState& s) { s.settings.language = "de"; });
    const std::string text = productManualText(*store, *productProfileFor("v9"));
    EXPECT_NE(text.find("Arbeitsbereich: 160\u00d7160 mm. Controller: ESP, GRBL max. S: 1000."),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find('{'), std::string::npos) << "every placeholder filled";
    for (const char* code : {"de", "ar", "zh-Hant"}) {
        SCOPED_TRACE(code);
        store->edit([code](AppState& s) { s.settings.language = code; });
        // Being different from the English text is enough here: a language that merely showed the
        // English body would fail without the test repeating each translation.
        EXPECT_NE(store->localText("privacyBody"), I18n::text("privacyBody", "en"));
    }
}

class AvatarLoaderTest : public test::StoreTest {
  protected:
    // Saves an 8 by 8 picture, 8 * 8 * 4 = 256 bytes all set to 200, and returns the path it was
    // stored under. The result is dereferenced unchecked, so the helper relies on the save
    // succeeding.
    std::filesystem::path writeAvatar() {
        RgbaImage image{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200)};
        const std::string png = test::pngBytes(image);
        // saveAvatar takes unsigned bytes while the PNG comes as a string. The pointer only
        // borrows the string's memory, so png must live until the call returns.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.data());
        return *saveAvatar(std::span<const std::uint8_t>(bytes, png.size()), dataDir());
    }
};

TEST_F(AvatarLoaderTest, OnlyFilesOfTheAvatarsFolderAreReadAndEachOnce) {
    std::filesystem::create_directories(dataDir());
    const std::filesystem::path inside = writeAvatar();
    const std::filesystem::path outside = temp.path() / "elsewhere.jpg";
    // The copy holds the same valid picture, so only its place can be the reason for refusing it.
    std::filesystem::copy_file(inside, outside);
    EXPECT_TRUE(isAvatarInDataFolder(dataDir(), inside.string()));
    EXPECT_FALSE(isAvatarInDataFolder(dataDir(), outside.string()));
    // This path leads to the same file as the accepted one, yet the detour through ".." is
    // refused, as is the relative path below.
    EXPECT_FALSE(isAvatarInDataFolder(
        dataDir(), (dataDir() / "avatars" / ".." / "avatars" / inside.filename()).string()));
    EXPECT_FALSE(isAvatarInDataFolder(dataDir(), "avatars/" + inside.filename().string()));

    AvatarLoader loader(executor, dataDir());
    int changes = 0;
    Connection c = loader.changed().connect([&] { ++changes; });
    loader.request(outside.string());
    ASSERT_TRUE(executor.runUntil([] { return true; }));
    EXPECT_EQ(loader.picture(), nullptr);
    EXPECT_EQ(loader.decodes(), 0) << "a file outside the folder is never read";

    loader.request(inside.string());
    ASSERT_TRUE(executor.runUntil([&] { return loader.picture() != nullptr; }));
    EXPECT_EQ(loader.decodes(), 1);
    // The count covers both requests so far, the refused one and the one that loaded.
    EXPECT_EQ(changes, 1);
    for (int i = 0; i < 3; ++i) {
        loader.request(inside.string());  // every redraw asks again
    }
    executor.runReady();
    EXPECT_EQ(loader.decodes(), 1);

    // Asking for no avatar clears the picture at once, without a run of the executor, and counts
    // as a change.
    loader.request(std::nullopt);
    EXPECT_EQ(loader.picture(), nullptr);
    EXPECT_EQ(changes, 2);
    // The broken file lies in the avatars folder, so it passes the place check and gets as far as
    // decoding.
    std::filesystem::path broken = dataDir() / "avatars" / "avatar_1.jpg";
    std::ofstream(broken) << "not a picture";
    loader.request(broken.string());
    // The wait is on the decode count because the picture stays null. The count rises to 2
    // although decoding fails, so it counts attempts and not successes.
    ASSERT_TRUE(executor.runUntil([&] { return loader.decodes() == 2; }));
    EXPECT_EQ(loader.picture(), nullptr) << "an unreadable file shows the initial";
}

}  // namespace
}  // namespace pelkor

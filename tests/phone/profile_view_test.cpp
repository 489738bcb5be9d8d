// profile_view_test.cpp - The Me tab, the profile sheet with an avatar pick, and the help
// screen with its sheets and links, offscreen.
#include "phone/me/profile_view.h"
#include "desktop/shot_file.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <filesystem>
#include <regex>

#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "i18n/i18n.h"
#include "image/image_fixtures.h"
#include "model/app/app_links.h"
#include "model/device/product_profile.h"
#include "phone/me/avatar_view.h"
#include "phone/me/help_sheet.h"
#include "phone/me/profile_info_sheet.h"
#include "phone/model/me/avatar_pick.h"
#include "phone/model/me/help_texts.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// Runs the Me tab with a host whose callbacks count calls, record links or return a prepared file
// name, so no browser or file dialog opens. Profile changes go through the sheet to the store and
// come back to the tab's labels. Avatars are read and written by work that the executor has to be
// run for, whereas the help screen slides on a real timer and needs real waiting.
class ProfileViewTest : public UiTest {
  protected:
    ProfileViewTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        applyInterfaceStyle(InterfaceStyle::Light);
        ProfileHost host;
        host.onSettings = [this] { ++settingsOpened; };
        host.onHistory = [this] { ++historyOpened; };
        host.onUseSimulator = [this] { ++simulators; };
        // Copies the text, because a string_view may refer to memory that is gone after the call.
        host.openUrl = [this](std::string_view url) { opened.emplace_back(url); };
        // Reads picked when the button is pressed, so a test sets it before the click. It starts
        // out empty.
        host.pickImage = [this](QWidget*) { return picked; };
        view = std::make_unique<ProfileView>(*store, std::move(host));
        view->resize(420, 760);
        view->show();
        settle();
    }
    ~ProfileViewTest() override {
        // The host's callbacks use members declared after view, which would be destroyed before
        // it, so the view is removed first by hand.
        view.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    std::unique_ptr<ProfileView> view;
    int settingsOpened = 0;
    int historyOpened = 0;
    int simulators = 0;
    std::vector<std::string> opened;
    QString picked;
};

TEST_F(ProfileViewTest, BlankProfilesShowTheirStandInsAndTheEntriesOpenTheirScreens) {
    // An e-mail of a single space counts as blank and is shown as a dash.
    store->updateProfile("Ada", " ", std::nullopt);
    settle();
    EXPECT_EQ(view->nameLabel()->text(), QStringLiteral("Ada"));
    EXPECT_EQ(view->emailLabel()->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(view->avatar()->initial(), QStringLiteral("A"));
    EXPECT_FALSE(view->avatar()->showsPicture());
    QTest::mouseClick(view->historyButton(), Qt::LeftButton);
    QTest::mouseClick(view->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(historyOpened, 1);
    EXPECT_EQ(settingsOpened, 1);
    saveShot(*view, "me_en_light.png");

    store->edit([](AppState& s) { s.settings.language = "zh"; });
    settle();
    EXPECT_EQ(view->historyButton()->text(), QString::fromStdString(I18n::text("history", "zh")));
}

TEST_F(ProfileViewTest, TheSheetOpensInTheModeAskedForEachTime) {
    view->openProfileSheet(true);
    settle();
    ASSERT_NE(view->profileSheet(), nullptr);
    EXPECT_TRUE(view->profileSheet()->editing());
    EXPECT_EQ(view->profileSheet()->shownTitle(), QStringLiteral("Edit profile"));
    // The first sheet has not been closed, so this also shows that a new request replaces its
    // editing mode with viewing.
    QTest::mouseClick(view->header(), Qt::LeftButton);
    settle();
    ASSERT_NE(view->profileSheet(), nullptr);
    EXPECT_FALSE(view->profileSheet()->editing());
    EXPECT_EQ(view->profileSheet()->shownTitle(), QStringLiteral("View profile"));
    EXPECT_FALSE(view->profileSheet()->nameField()->isVisible());
    // While viewing, the confirm button switches to editing; while editing, it saves.
    QTest::mouseClick(view->profileSheet()->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(view->profileSheet()->editing());
}

TEST_F(ProfileViewTest, APickedAvatarIsStoredInTheAvatarsFolderAndShowsOnceSaved) {
    const std::filesystem::path source = temp.path() / "photo.png";
    // 40 × 30 pixels at 4 bytes each make 4800 bytes, the size the pixel buffer must have.
    writeFile(source, pngBytes(RgbaImage{40, 30, std::vector<std::uint8_t>(40 * 30 * 4, 90)}));
    picked = QString::fromStdString(source.string());
    view->openProfileSheet(true);
    settle();
    ProfileInfoSheet* sheet = view->profileSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->changePhotoButton(), Qt::LeftButton);
    // Read, fitted and written on a worker: the window goes on meanwhile.
    EXPECT_TRUE(sheet->avatarPick().working());
    EXPECT_FALSE(sheet->changePhotoButton()->isEnabled());
    // The path appears once the worker's result has been handed back, so this is what marks a
    // successful pick.
    ASSERT_TRUE(executor.runUntil([&] { return sheet->avatarPath().has_value(); }));
    settle();
    EXPECT_TRUE(sheet->changePhotoButton()->isEnabled());
    EXPECT_FALSE(sheet->problemLabel()->isVisible());
    const std::filesystem::path stored(*sheet->avatarPath());
    EXPECT_EQ(stored.parent_path(), dataDir() / "avatars");
    // The source was a PNG; the stored copy gets a JPEG extension and a number in its name, so it
    // does not depend on what the user's file was called.
    EXPECT_TRUE(std::regex_match(stored.filename().string(), std::regex("avatar_[0-9]+\\.jpg")));
    EXPECT_TRUE(std::filesystem::is_regular_file(stored));
    // Knowing the path is not the same as having the picture: the avatar loads it in a further
    // step.
    ASSERT_TRUE(executor.runUntil([&] { return sheet->avatar()->showsPicture(); }));
    EXPECT_FALSE(store->state().profile.avatarPath) << "nothing stored before Save";

    sheet->nameField()->setText("  Grace ");
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    settle();
    // Confirming stores the path and the name together, with the spaces around the name trimmed.
    EXPECT_EQ(store->state().profile.avatarPath, stored.string());
    EXPECT_EQ(store->state().profile.name, "Grace");
    // The tab has its own avatar widget, which loads the stored file separately from the sheet's.
    ASSERT_TRUE(executor.runUntil([&] { return view->avatar()->showsPicture(); }));
    settle();
    EXPECT_EQ(view->nameLabel()->text(), QStringLiteral("Grace"));
    saveShot(*view, "me_avatar_en_light.png");
}

TEST_F(ProfileViewTest, APickedFileThatIsNoUsablePictureIsRefusedAndSaysSo) {
    EXPECT_EQ(AvatarPick::filePatterns(), "*.png *.jpg *.jpeg *.bmp *.gif");
    const std::filesystem::path heic = temp.path() / "IMG_0001.heic";
    // The length is passed because the text begins with a zero byte and would otherwise end there
    // as an empty string. The literal is split after \x18 because the f that follows is a hex
    // digit and would be read as part of the escape.
    writeFile(heic, std::string("\0\0\0\x18"
                                "ftypheic\0\0\0\0mif1heic",
                                24));
    picked = QString::fromStdString(heic.string());
    view->openProfileSheet(true);
    settle();
    ProfileInfoSheet* sheet = view->profileSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->problemLabel()->isVisible());
    QTest::mouseClick(sheet->changePhotoButton(), Qt::LeftButton);
    // A refused file yields no path, so the end of the work is awaited instead of a result.
    ASSERT_TRUE(executor.runUntil([&] { return !sheet->avatarPick().working(); }));
    settle();
    EXPECT_TRUE(sheet->avatarPick().refused());
    EXPECT_FALSE(sheet->avatarPath());
    EXPECT_TRUE(sheet->problemLabel()->isVisible());
    EXPECT_EQ(sheet->problemLabel()->text(),
              QStringLiteral("This file can't be used as a photo. Choose a PNG, JPEG, BMP or "
                             "GIF picture."));
    // Passes if the folder is missing or empty. The existence test comes first because is_empty()
    // throws for a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "avatars") &&
                 !std::filesystem::is_empty(dataDir() / "avatars"));
    saveShot(*sheet, "me_avatar_refused_en_light.png");
}

TEST_F(ProfileViewTest, AnAvatarOutsideItsFolderShowsTheInitial) {
    const std::filesystem::path outside = temp.path() / "outside.jpg";
    // A proper JPEG, so that its location is the sole reason for turning it down.
    writeFile(outside, jpegBytes(RgbaImage{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 90)}));
    store->edit([&](AppState& s) {
        s.profile.name = "  ";
        s.profile.avatarPath = outside.string();
    });
    settle();
    executor.runReady();
    EXPECT_FALSE(view->avatar()->showsPicture());
    // No decode was counted, so the path is turned away before the picture is decoded, not after.
    EXPECT_EQ(view->avatar()->loader().decodes(), 0);
    EXPECT_EQ(view->avatar()->initial(), QStringLiteral("M"));
    EXPECT_EQ(view->nameLabel()->text(), QStringLiteral("Maker"));
}

// Help is pushed in from the trailing edge and popped back out; the slide's timer runs only
// while it moves, and the screen beneath takes over when it ends.
TEST_F(ProfileViewTest, HelpSlidesInAndBackOut) {
    EXPECT_EQ(view->transition(), nullptr);
    QTest::mouseClick(view->helpButton(), Qt::LeftButton);
    // A QPointer turns null when its object is deleted, which is how the test sees the end of the
    // slide without touching a dead widget.
    QPointer<PushTransition> push = view->transition();
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->sliding());
    EXPECT_TRUE(push->isVisible());
    ASSERT_NE(view->helpView(), nullptr);
    // The slide runs on real time, so advancing the executor would not move it. After 120 ms it is
    // still under way for the picture.
    QTest::qWait(120);
    saveShot(*view, "help_push_en_light.png");
    QTRY_VERIFY_WITH_TIMEOUT(push.isNull(), 3000);
    EXPECT_EQ(view->transition(), nullptr);
    EXPECT_TRUE(view->helpView()->isVisible());

    QTest::mouseClick(view->helpView()->backButton(), Qt::LeftButton);
    QPointer<PushTransition> pop = view->transition();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->sliding());
    QTRY_VERIFY_WITH_TIMEOUT(pop.isNull(), 3000);
    // The help view is kept while it slides out and is gone once the transition has been deleted.
    EXPECT_EQ(view->helpView(), nullptr);
    EXPECT_TRUE(view->helpButton()->isVisible());
}

TEST_F(ProfileViewTest, HelpOpensManualsAndNoticeAndItsLinks) {
    QTest::mouseClick(view->helpButton(), Qt::LeftButton);
    settle();
    HelpView* help = view->helpView();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    const QStringList texts = help->texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("4. Frame: outline the job bounds before cutting")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("3. Connect the simulator, Wi‑Fi, or Bluetooth, then "
                                      "start the job")));
    saveShot(*help, "help_en_light.png");

    // Guards the two index accesses below; row 0 is the V75 guide and row 1 the V9 guide.
    ASSERT_EQ(help->manualRows().size(), 2u);
    QTest::mouseClick(help->manualRows()[1], Qt::LeftButton);
    settle();
    ASSERT_NE(help->sheet(), nullptr);
    EXPECT_EQ(help->sheet()->title(), QStringLiteral("V9 product guide"));
    EXPECT_TRUE(help->sheet()->text()->toPlainText().contains(QStringLiteral("160×160 mm")));
    QTest::mouseClick(help->sheet()->leadingButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(help->sheet(), nullptr) << "the sheet closes before the link opens";
    // Compares the whole list, so a second link opened by the same click would be noticed.
    EXPECT_EQ(opened, std::vector<std::string>{productPageFor("v9")});

    QTest::mouseClick(help->manualRows()[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(help->sheet()->title(), QStringLiteral("V75 product guide"));
    QTest::mouseClick(help->sheet()->trailingButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(opened.back(), kSupportSiteUrl);

    // Emptied so that the check after closing the notice counts nothing from the guides.
    opened.clear();
    QTest::mouseClick(help->privacyReadButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(help->sheet(), nullptr);
    // In the product guides this button opened a page; in the privacy notice the same position
    // holds Close.
    QTest::mouseClick(help->sheet()->leadingButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(help->sheet(), nullptr);
    EXPECT_TRUE(opened.empty()) << "Close opens nothing";
    QTest::mouseClick(help->privacyOnlineButton(), Qt::LeftButton);
    QTest::mouseClick(help->visitButton(), Qt::LeftButton);
    // Links are recorded in the order of the clicks, so the privacy page must come before the
    // company site.
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(kPrivacyPolicyUrl),
                                                std::string(kCompanySiteUrl)}));
    QTest::mouseClick(help->simulatorButton(), Qt::LeftButton);
    EXPECT_EQ(simulators, 1);

    QTest::mouseClick(help->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->helpView(), nullptr);
}

}  // namespace
}  // namespace pelkor::test

// start_up_test.cpp - What start-up tells the user, the launch arguments, and window sizes
// that fit the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <functional>
#include <set>

#include "desktop/files/mac_file_host.h"
#include "desktop/phone_cover.h"
#include "desktop/shell/command_line.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/screen_fit.h"
#include "desktop/shell/start_notices.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "phone/main_tab_view.h"

namespace pelkor::test {
namespace {

class StartNoticeTest : public UiTest {
  protected:
    ~StartNoticeTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }
    MainWindow& showMain() {
        store->edit([](AppState& s) { s.settings.language = "en"; });
        app = std::make_unique<PELKORApp>(*store);
        return app->showMainWindow();
    }
    std::unique_ptr<PELKORApp> app;
};

TEST_F(StartNoticeTest, ABrokenStateIsToldInANoticeNamingTheKeptFile) {
    kv.setString(kAppStateKey, "{\"projects\": [");
    open();
    MainWindow& main = showMain();
    QMessageBox* notice = showStartNotice(*store, main, StartFindings());
    ASSERT_NE(notice, nullptr);
    const std::filesystem::path kept = dataDir() / "state-unreadable-1700000000000.json";
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("could not be read")));
    EXPECT_TRUE(notice->text().contains(QString::fromStdString(kept.string())));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), &main);
    notice->close();
}

TEST_F(StartNoticeTest, AnOversizedStateAndAReadOnlyStoreAreToldTooAndAGoodStartIsQuiet) {
    kv.setString(kAppStateKey, std::string(3 << 20, ' '));
    maxStateBytes = 1 << 20;
    open();
    MainWindow& main = showMain();
    StartFindings found;
    found.readOnly = true;
    QMessageBox* notice = showStartNotice(*store, main, found);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("too large to open (3 MB)")));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("changes made now cannot be saved")));
    EXPECT_EQ(store->state().consoleLog[0],
              "! the data folder cannot be written; changes will not be saved");
    const std::filesystem::path shot =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "start-notice-en.png";
    EXPECT_TRUE(notice->grab().save(QString::fromStdString(shot.string()), "PNG"));
    notice->close();

    maxStateBytes = 0;
    app.reset();
    open();
    EXPECT_EQ(showStartNotice(*store, showMain(), StartFindings()), nullptr);
}

// A state of more projects than the library keeps: every one is kept, the rest in a file the
// notice names and offers to open. With the library full nothing comes back and the alert says
// where they stay; once the user has deleted projects, File › Open of that file brings back as
// many as fit and names the file that keeps the rest.
TEST_F(StartNoticeTest, ProjectsPastTheLimitAreNamedAndComeBackOnceThereIsRoom) {
    AppState state;
    for (int i = 0; i < 250; ++i) {
        state.projects.push_back(projectNamed("p" + std::to_string(i), i));
    }
    storeState(state);
    open();
    ASSERT_TRUE(store->projectsSetAside());
    const std::string file = store->projectsSetAside()->file;
    MainWindow& main = showMain();
    QMessageBox* notice = showStartNotice(
        *store, main, StartFindings(),
        [this](const std::filesystem::path& kept) { app->file().openFile(kept, false); });
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral(
        "50 projects past the library's limit of 200 were set aside unchanged in:")));
    EXPECT_TRUE(notice->text().contains(QString::fromStdString(file)));
    QAbstractButton* openKept = nullptr;
    for (QAbstractButton* button : notice->buttons()) {
        if (button->text() == QStringLiteral("Open the kept file")) {
            openKept = button;
        }
    }
    ASSERT_NE(openKept, nullptr);
    const std::filesystem::path shot =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "start-notice-projects-set-aside-en.png";
    EXPECT_TRUE(notice->grab().save(QString::fromStdString(shot.string()), "PNG"));

    auto* host = main.findChild<MacFileHost*>();
    ASSERT_NE(host, nullptr);
    // Opens the kept file and gives the alert that tells what came back.
    auto alertAfter = [&](const std::function<void()>& opening) -> QMessageBox* {
        opening();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            settle();
            return !app->file().busy() && host->problemAlert() != nullptr;
        }));
        return host->problemAlert();
    };
    QMessageBox* alert = alertAfter([&] { QTest::mouseClick(openKept, Qt::LeftButton); });
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(),
              QStringLiteral("Projects brought back from the kept file: 0. Still kept: 50."));
    EXPECT_TRUE(alert->informativeText().contains(QString::fromStdString(file)));
    EXPECT_EQ(store->projects().size(), 200u);
    const std::filesystem::path fullShot =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "kept-file-library-full-en.png";
    EXPECT_TRUE(alert->grab().save(QString::fromStdString(fullShot.string()), "PNG"));
    alert->close();
    notice->close();
    settle();

    // The user deletes the 10 oldest, then opens the file the notice named.
    for (int i = 0; i < 10; ++i) {
        store->deleteProject(store->projects().back()->id);
    }
    alert = alertAfter([&] { app->file().openFile(file, true); });
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(),
              QStringLiteral("Projects brought back from the kept file: 10. Still kept: 40."));
    EXPECT_FALSE(alert->informativeText().contains(QString::fromStdString(file)))
        << "the rest are in a file of their own";
    EXPECT_EQ(store->projects().size(), 200u);
    std::set<std::string> names;
    for (const SharedProject& p : store->projects()) {
        names.insert(p->name);
    }
    for (int i = 40; i < 50; ++i) {
        EXPECT_TRUE(names.count("p" + std::to_string(i))) << i;
    }
    const std::filesystem::path backShot =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "kept-file-ten-back-en.png";
    EXPECT_TRUE(alert->grab().save(QString::fromStdString(backShot.string()), "PNG"));
    alert->close();
}

TEST_F(StartNoticeTest, ADamagedStoreSaysTheLibraryWasSetAsideAndAFullDiskSaysSo) {
    open();
    MainWindow& main = showMain();
    StartFindings found;
    found.settingsSetAside = dataDir() / "store.sqlite3.unreadable-1700000000000";
    found.readOnly = true;
    found.diskFull = true;
    QMessageBox* notice = showStartNotice(*store, main, found);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral(
        "The stored projects and settings could not be read. The whole library was set aside "
        "unchanged as:\n")));
    EXPECT_TRUE(notice->text().contains(QString::fromStdString(found.settingsSetAside.string())));
    EXPECT_TRUE(notice->text().contains(QStringLiteral(
        "The disk holding the app's data is full: changes made now cannot be saved.")));
    EXPECT_FALSE(notice->text().contains(QStringLiteral("folder cannot be written")));
    const std::filesystem::path shot =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "start-notice-library-set-aside-en.png";
    EXPECT_TRUE(notice->grab().save(QString::fromStdString(shot.string()), "PNG"));
    notice->close();
}

TEST(LaunchArguments, HelpAndVersionAreAnsweredAndUnknownOptionsNamed) {
    EXPECT_EQ(informationRequested({"--help"}), usageText());
    EXPECT_EQ(informationRequested({"-platform", "offscreen", "-h"}), usageText());
    EXPECT_EQ(informationRequested({"--version"}), versionText());
    EXPECT_TRUE(versionText().starts_with("PELKOR Studio "));
    EXPECT_NE(usageText().find("--version"), std::string::npos);
    EXPECT_EQ(informationRequested({}), std::nullopt);
    EXPECT_EQ(informationRequested({"--", "--help"}), std::nullopt);

    EXPECT_EQ(unknownOption({"--frobnicate"}), "--frobnicate");
    EXPECT_EQ(unknownOption({"drawing.svg", "--x"}), "--x");
    EXPECT_EQ(unknownOption({"-x", "--", "--y"}), std::nullopt);
    EXPECT_EQ(unknownOption({}), std::nullopt);
    // Qt's own options pass, with one dash or two, and so do their values.
    EXPECT_EQ(unknownOption({"--platform", "offscreen", "-style", "--x"}), std::nullopt);
    EXPECT_EQ(unknownOption({"--style=Fusion", "-reverse", "--title", "--y", "--z"}), "--z");
    EXPECT_EQ(unknownOption({"-PELKORFileTest", "-exitAfterTest"}), std::nullopt);
}

TEST(ScreenFit, WindowsFitTheAvailableScreenButKeepTheirMinimum) {
    struct Case {
        QSize wanted, minimum, available, expected;
    };
    const Case cases[] = {
        // A 1366 x 768 screen with a 32-pixel panel.
        {{430, 860}, {300, 400}, {1366, 736}, {430, 688}},
        {{1280, 800}, {600, 400}, {1366, 736}, {1280, 688}},
        {{640, 480}, {0, 0}, {1366, 736}, {640, 480}},
        {{1280, 800}, {0, 0}, {1920, 1080}, {1280, 800}},
        // Nothing goes below what the window needs to be usable.
        {{430, 860}, {300, 500}, {400, 300}, {384, 500}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fittedWindowSize(c.wanted, c.minimum, c.available), c.expected)
            << c.wanted.width() << "x" << c.wanted.height() << " on " << c.available.width() << "x"
            << c.available.height();
    }
}

class WindowSizeTest : public UiTest {};

TEST_F(WindowSizeTest, ThePhoneStyleCoverFitsA1366By768Screen) {
    openWorkspaceStore("en", "light", [](Project&) {});
    PELKORApp app(*store);
    MainWindow& main = app.showMainWindow();
    settle();
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(main.height() + kWindowFrameAllowance.height(), available.height());
    MainTabView* phone = showPhoneCover(app, [this] { settle(); });
    ASSERT_NE(phone, nullptr);
    // Its tab bar, its only way around, needs no more than such a screen holds.
    const QSize onLaptop = fittedWindowSize({1280, 800}, main.minimumSizeHint(), {1366, 736});
    EXPECT_LE(onLaptop.height() + kWindowFrameAllowance.height(), 736);
    EXPECT_LE(phone->minimumSizeHint().height(), onLaptop.height());
    app.windows().closeAll();
    applyInterfaceStyle(InterfaceStyle::Unspecified);
    settle();
}

}  // namespace
}  // namespace pelkor::test

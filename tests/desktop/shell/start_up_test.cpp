// start_up_test.cpp - What start-up tells the user, the launch arguments, and window sizes
// that fit the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <set>

#include "app/store/stored_state.h"
#include "desktop/phone_cover.h"
#include "desktop/shell/command_line.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/screen_fit.h"
#include "desktop/shell/start_notices.h"
#include "desktop/shell/start_screen.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "phone/main_tab_view.h"

namespace pelkor::test {
namespace {

// Sets up a stored state and its limits, opens the store on them, builds the application on that
// store and reads the message box that showStartNotice makes from the store's and the
// StartFindings' reports, or checks that there is none. A state meant to be found broken, too
// large or too long has to be in place before open(), because the store judges it there. The last
// tests leave that path: the launch arguments are checked as plain function calls, window sizes as
// a table of cases, and the phone-style cover against an available height of 736 pixels.
class StartNoticeTest : public UiTest {
  protected:
    // The application is built on the base fixture's store, so it goes first, while that store
    // still exists. The interface style is put back because it belongs to the whole process and
    // would otherwise carry over into the next test.
    ~StartNoticeTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }
    // Needs open() first, since it dereferences the store. The reference it returns belongs to app
    // and ends with app.reset().
    MainWindow& showMain() {
        // The tests compare the notice with English sentences, so the language is fixed before the
        // application and its texts are built.
        store->edit([](AppState& s) { s.settings.language = "en"; });
        app = std::make_unique<PELKORApp>(*store);
        return app->showMainWindow();
    }
    std::unique_ptr<PELKORApp> app;
};

TEST_F(StartNoticeTest, ABrokenStateIsToldInANoticeNamingTheKeptFile) {
    // The text breaks off inside the array, so it cannot be parsed as JSON. It must be stored
    // before open(), which reads it and puts it aside.
    kv.setString(kAppStateKey, "{\"projects\": [");
    open();
    MainWindow& main = showMain();
    QMessageBox* notice = showStartNotice(*store, main, StartFindings());
    ASSERT_NE(notice, nullptr);
    // The whole file name is compared, number included, so the test rests on the fixture giving
    // the same number in each run.
    const std::filesystem::path kept = dataDir() / "state-unreadable-1700000000000.json";
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("could not be read")));
    EXPECT_TRUE(notice->text().contains(QString::fromStdString(kept.string())));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), &main);
    notice->close();
}

TEST_F(StartNoticeTest, AnOversizedStateAndAReadOnlyStoreAreToldTooAndAGoodStartIsQuiet) {
    // 3 << 20 is 3,145,728 bytes of spaces against a limit of 1 << 20, or 1,048,576, so the size
    // alone rules the state out. The notice tells the stored size, 3 MB, not the limit.
    kv.setString(kAppStateKey, std::string(3 << 20, ' '));
    maxStateBytes = 1 << 20;
    open();
    MainWindow& main = showMain();
    StartFindings found;
    // The two messages come from different sources: the store knows of the oversized state, while
    // the read-only finding is handed over here. One box has to carry both.
    found.readOnly = true;
    QMessageBox* notice = showStartNotice(*store, main, found);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("too large to open (3 MB)")));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("changes made now cannot be saved")));
    // The finding is also written to the console log, where it stays readable after the box is
    // closed.
    EXPECT_EQ(store->state().consoleLog[0],
              "! the data folder cannot be written; changes will not be saved");
    const std::filesystem::path shot =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "start-notice-en.png";
    EXPECT_TRUE(notice->grab().save(QString::fromStdString(shot.string()), "PNG"));
    notice->close();

    maxStateBytes = 0;
    // The application has to be gone before open() runs a second time, as it was built on the
    // store opened above.
    app.reset();
    open();
    EXPECT_EQ(showStartNotice(*store, showMain(), StartFindings()), nullptr);
}

// The start reads the library on a thread of its own behind a screen of the program's name and
// the share read; the store then takes the state as it was read, without reading it again.
TEST_F(StartNoticeTest, TheLibraryIsReadOffTheMainThreadBehindAStartScreen) {
    AppState state;
    state.projects = {projectNamed("one"), projectNamed("two")};
    storeState(state);
    std::shared_ptr<StoredState> taken;
    // The reading thread stores the share while the other callback loads it, so it has to be
    // atomic.
    std::atomic<double> share{0};
    // The pointer taken is a plain shared_ptr written by the first callback and used right after
    // this call, so the call may return only once the reading has ended.
    runShowingStartScreen(
        [&] {
            taken = std::make_shared<StoredState>(readStoredState(
                kv, kAppStateKey, kMaxStoredStateBytes, [&share](double s) { share.store(s); }));
        },
        [&share] { return share.load(); }, std::chrono::milliseconds(0));
    ASSERT_TRUE(taken && taken->state);
    EXPECT_EQ(taken->projectBytes.size(), 2u);
    EXPECT_EQ(share.load(), 1.0);

    // Broken text replaces the good state in the key-value store. A second read in open() would
    // therefore show itself as a state kept aside, or as projects that are missing.
    kv.setString(kAppStateKey, "{\"projects\": [");  // not read again
    // Has to be set before open(), which takes the finished read from here.
    storedStateRead = taken;
    open();
    ASSERT_EQ(store->projects().size(), 2u);
    EXPECT_EQ(store->projects()[1]->name, "two");
    EXPECT_FALSE(store->stateKeptAside());
    EXPECT_TRUE(store->projectSizesKnown());

    StartScreen screen;
    EXPECT_LT(screen.shownProgress(), 0) << "busy until a share is known";
    screen.showProgress(0.4);
    screen.show();
    settle();
    // The tolerance of 0.001 leaves room for a bar that counts in whole steps and cannot hold 0.4
    // exactly.
    EXPECT_NEAR(screen.shownProgress(), 0.4, 1e-3);
    const std::filesystem::path shot =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "start-screen.png";
    EXPECT_TRUE(screen.grab().save(QString::fromStdString(shot.string()), "PNG"));
}

// A state of more projects than the library keeps: every one is kept, the rest in a file the
// notice names and offers to open; opened once there is room, they come back.
TEST_F(StartNoticeTest, ProjectsPastTheLimitAreNamedAndOpenFromTheNotice) {
    AppState state;
    // 250 projects against the limit of 200 leave 50 over, which is the number the notice must
    // name.
    for (int i = 0; i < 250; ++i) {
        state.projects.push_back(projectNamed("p" + std::to_string(i), i));
    }
    storeState(state);
    open();
    ASSERT_TRUE(store->projectsSetAside());
    const std::string file = store->projectsSetAside()->file;
    MainWindow& main = showMain();
    // The notice does not open files itself. The callback given here is what its extra button
    // runs, with the path of the kept file.
    QMessageBox* notice = showStartNotice(
        *store, main, StartFindings(),
        [this](const std::filesystem::path& kept) { app->file().openFile(kept, false); });
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral(
        "50 projects past the library's limit of 200 were set aside unchanged in:")));
    EXPECT_TRUE(notice->text().contains(QString::fromStdString(file)));
    QAbstractButton* openKept = nullptr;
    // The button is looked up by its English text, which works because showMain() set the
    // language.
    for (QAbstractButton* button : notice->buttons()) {
        if (button->text() == QStringLiteral("Open the kept file")) {
            openKept = button;
        }
    }
    ASSERT_NE(openKept, nullptr);
    const std::filesystem::path shot =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "start-notice-projects-set-aside-en.png";
    EXPECT_TRUE(notice->grab().save(QString::fromStdString(shot.string()), "PNG"));

    // Room for them first: the 50 oldest of the library go.
    std::vector<std::string> oldest;
    // Places 150 to 199 are the last fifty of 200. The ids are gathered before the first delete,
    // because deleting shifts the places that follow. Afterwards 150 projects remain, and the 50
    // from the file fill the library to exactly 200 again.
    for (std::size_t i = 150; i < 200; ++i) {
        oldest.push_back(store->projects()[i]->id);
    }
    for (const std::string& id : oldest) {
        store->deleteProject(id);
    }
    QTest::mouseClick(openKept, Qt::LeftButton);
    // The click only starts the opening. The count alone could be reached while the file work is
    // still running, so the wait also asks that it is no longer busy.
    ASSERT_TRUE(
        settleUntil([this] { return store->projects().size() == 200 && !app->file().busy(); }));
    std::set<std::string> names;
    for (const SharedProject& p : store->projects()) {
        names.insert(p->name);
    }
    // The names are looked up in a set, so the order in which the projects came back does not
    // matter. A failure prints the number of the missing one.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(names.count("p" + std::to_string(i))) << i;
    }
}

TEST_F(StartNoticeTest, ADamagedStoreSaysTheLibraryWasSetAsideAndAFullDiskSaysSo) {
    open();
    MainWindow& main = showMain();
    StartFindings found;
    // The test creates no such file: the notice just prints the path it is given.
    found.settingsSetAside = dataDir() / "store.sqlite3.unreadable-1700000000000";
    found.readOnly = true;
    // With both flags set, the full disk is the more exact reason, and its sentence takes the
    // place of the one about the folder, as the last text check asserts.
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

// informationRequested gives a text to print, or nullopt when the program should go on and start.
// unknownOption gives an option it does not know, or nullopt.
TEST(LaunchArguments, HelpAndVersionAreAnsweredAndUnknownOptionsNamed) {
    EXPECT_EQ(informationRequested({"--help"}), usageText());
    // The value after -platform is stepped over, so a help option behind it is still found.
    EXPECT_EQ(informationRequested({"-platform", "offscreen", "-h"}), usageText());
    EXPECT_EQ(informationRequested({"--version"}), versionText());
    EXPECT_TRUE(versionText().starts_with("PELKOR Studio "));
    EXPECT_NE(usageText().find("--version"), std::string::npos);
    EXPECT_EQ(informationRequested({}), std::nullopt);
    // After a bare "--" the arguments are no longer options, so "--help" is taken as an ordinary
    // name.
    EXPECT_EQ(informationRequested({"--", "--help"}), std::nullopt);

    EXPECT_EQ(unknownOption({"--frobnicate"}), "--frobnicate");
    EXPECT_EQ(unknownOption({"drawing.svg", "--x"}), "--x");
    // An unknown name with one dash passes without complaint, and "--y" stands behind the "--"
    // that ends the options.
    EXPECT_EQ(unknownOption({"-x", "--", "--y"}), std::nullopt);
    EXPECT_EQ(unknownOption({}), std::nullopt);
    // Qt's own options pass, with one dash or two, and so do their values.
    EXPECT_EQ(unknownOption({"--platform", "offscreen", "-style", "--x"}), std::nullopt);
    // Read from the left: --style=Fusion carries its own value and takes nothing more, -reverse
    // has no value, --title takes "--y" as its value, and "--z" is left as the unknown one.
    EXPECT_EQ(unknownOption({"--style=Fusion", "-reverse", "--title", "--y", "--z"}), "--z");
    EXPECT_EQ(unknownOption({"-PELKORFileTest", "-exitAfterTest"}), std::nullopt);
}

TEST(ScreenFit, WindowsFitTheAvailableScreenButKeepTheirMinimum) {
    struct Case {
        QSize wanted, minimum, available, expected;
    };
    // The expected sizes follow from holding back 16 pixels of width and 48 of height for the
    // window frame: 736 - 48 = 688 and 400 - 16 = 384. The minimum is applied after that. In the
    // last case the height shrinks from 860 to 300 - 48 = 252 and is then raised to 500, although
    // the screen is only 300 high.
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
    // The minimum wins over the screen in fittedWindowSize, so a main window whose minimum height
    // is above 688 would come back taller than that and fail here.
    EXPECT_LE(onLaptop.height() + kWindowFrameAllowance.height(), 736);
    EXPECT_LE(phone->minimumSizeHint().height(), onLaptop.height());
    // The application is a local of this test and not a fixture member, so closing the windows and
    // putting the style back happen here, before it is destroyed.
    app.windows().closeAll();
    applyInterfaceStyle(InterfaceStyle::Unspecified);
    settle();
}

}  // namespace
}  // namespace pelkor::test

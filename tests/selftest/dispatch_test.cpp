// dispatch_test.cpp - The self-tests of a launch in the running application on virtual time:
// started once, in the order they fall due; the window screenshots; the language and main
// window shots and what they put back.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/ui_fixture.h"
#include "selftest/self_test_context.h"
#include "selftest/self_test_dispatcher.h"
#include "selftest/shot_writers.h"

namespace pelkor::test {
namespace {

// Runs the application with self-test arguments on virtual time and checks the reports, pictures,
// printed lines and exit codes it leaves. A test calls launch first: it sets the state, builds the
// app, the context on it and the dispatcher on the context, and hooks dispatch to the workspace
// appearing. showWindow then brings the workspace up, which starts the tests, and advance lets
// their delayed steps fall due. Files go to out, and exit codes collect in ended instead of ending
// the process.
class SelfTestRun : public UiTest {
  protected:
    ~SelfTestRun() override {
        // Reverse order of construction: the dispatcher was given the context, and the context was
        // given the app.
        dispatcher.reset();
        context.reset();
        app.reset();
    }

    // The application past onboarding in English, with the self-test arguments given.
    void launch(std::vector<std::string> arguments) {
        open();
        store->edit([](AppState& s) {
            s.onboardingDone = true;
            s.settings.language = "en";
        });
        app = std::make_unique<PELKORApp>(*store);
        context =
            std::make_unique<SelfTestContext>(*app, *store, cutOrder, std::move(arguments), out,
                                              [this](int code) { ended.push_back(code); });
        dispatcher = std::make_unique<SelfTestDispatcher>(*context);
        app->setOnWorkspaceAppear([this] { dispatcher->dispatch(); });
        std::filesystem::create_directories(out);
    }
    void showWindow() {
        app->showMainWindow().resize(1280, 800);
        settle();
    }
    void advance(int ms) {
        executor.advance(Millis(ms));
        settle();
    }
    // Gives an empty string for a missing file as well as for an empty one; exists tells them
    // apart.
    std::string read(const std::string& name) const {
        std::ifstream in(out / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(out / name); }

    std::filesystem::path out = temp.path() / "out";
    MacOptimize cutOrder{kv};
    std::unique_ptr<PELKORApp> app;
    std::unique_ptr<SelfTestContext> context;
    std::unique_ptr<SelfTestDispatcher> dispatcher;
    std::vector<int> ended;
};

TEST_F(SelfTestRun, TestsStartOnceWhenTheWorkspaceAppearsInTheOrderTheyFallDue) {
    // The start-point test is named first but falls due last, at 1500 ms against 1000 for the
    // language test, so due time decides and not argument order.
    launch({"-PELKORStartFromTest", "-PELKORI18nTest", "-PELKORGeoTest"});
    testing::internal::CaptureStdout();
    showWindow();
    ASSERT_TRUE(dispatcher->dispatched());
    EXPECT_TRUE(exists("geo-selftest.txt")) << "the geometry test runs inside the first call";
    // With the first report gone, a second run would show at once by writing the file again.
    std::filesystem::remove(out / "geo-selftest.txt");
    dispatcher->dispatch();  // the workspace appearing again
    EXPECT_FALSE(exists("geo-selftest.txt"));

    advance(999);
    EXPECT_FALSE(exists("i18n-selftest.txt"));
    advance(1);
    EXPECT_TRUE(read("i18n-selftest.txt").ends_with("\n40/40 i18n checks passed\n"));
    EXPECT_FALSE(exists("startfrom-test.txt"));
    advance(500);
    EXPECT_TRUE(exists("startfrom-test.txt"));
    EXPECT_TRUE(ended.empty()) << "the start-point test ends the program 0.3 s later";
    advance(300);
    EXPECT_EQ(ended, std::vector<int>{0});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("40/40 i18n checks passed\n\n"), std::string::npos);
    EXPECT_EQ(printed.find("PASS absolute anchor"), std::string::npos) << "not on standard output";
}

TEST_F(SelfTestRun, ExitAfterTestSavesThenEndsAfterTheFirstReport) {
    launch({"-PELKORI18nTest", "-PELKORStartFromTest", "-exitAfterTest"});
    testing::internal::CaptureStdout();
    showWindow();
    store->edit([](AppState& s) { s.settings.language = "ko"; });  // no save asked for
    advance(1000);
    // The language test's report ends the run at 1000 ms, 500 ms before the start-point test would
    // fall due.
    EXPECT_EQ(ended, std::vector<int>{0});
    EXPECT_EQ(storedState()->settings.language, "ko") << "written before the end";
    EXPECT_TRUE(exists("i18n-selftest.txt"));
    // Closes the capture: gtest allows one capture of standard output at a time, so a later test
    // could not open its own.
    testing::internal::GetCapturedStdout();
}

TEST_F(SelfTestRun, WindowShotOrTheDialogOverItAndTheContinuationAlways) {
    launch({"-PELKORShotStdout"});
    bool ran = false;
    testing::internal::CaptureStdout();
    writeNamedShot(*context, "nothing", [&] { ran = true; });
    EXPECT_TRUE(ran) << "no window: no picture, the chain goes on";
    EXPECT_FALSE(exists("nothing.png"));

    showWindow();
    writeNamedShot(*context, "window", {});
    const QImage window((out / "window.png").c_str());
    // Pictures have two pixels per logical unit each way, so the 1280x800 window gives 2560x1600.
    EXPECT_EQ(window.size(), QSize(2560, 1600));

    // This local goes at the end of the test body, before the fixture resets app, so its parent
    // window cannot try to delete an object on the stack.
    QDialog sheet(app->mainWindow());
    sheet.resize(600, 400);
    sheet.setModal(true);
    sheet.show();
    settle();
    writeNamedShot(*context, "sheet", {});
    // Twice 600x400: the picture is of the dialog and not of the window under it.
    EXPECT_EQ(QImage((out / "sheet.png").c_str()).size(), QSize(1200, 800));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("SHOTINFO presented=[\"QDialog\"] scenes=2\n"), std::string::npos)
        << printed.substr(0, 300);
    EXPECT_NE(printed.find("SHOTINFO sheet (600.0, 400.0) inWindow=true\n"), std::string::npos);
    EXPECT_NE(printed.find("SHOT " + (out / "sheet.png").string() + "\nSHOTB64 iVBORw0KGgo"),
              std::string::npos);

    sheet.close();
    settle();
    testing::internal::CaptureStdout();
    takeWindowSnapshot(*context);
    const std::string snapshot = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(snapshot.starts_with("SNAPSHOT-BEGIN 1280x800\n/9j/")) << snapshot.substr(0, 40);
    EXPECT_TRUE(snapshot.ends_with("\nSNAPSHOT-END\n"));
}

TEST_F(SelfTestRun, LanguageShotPutsTheLanguageBack) {
    launch({"-PELKORI18nShot", "de", "-exitAfterTest"});
    testing::internal::CaptureStdout();
    showWindow();
    advance(1000);
    EXPECT_EQ(store->state().settings.language, "de");
    // The language switches at 1000 ms and the picture comes at 3000, so this step stops one
    // millisecond short of it.
    advance(1999);
    EXPECT_FALSE(exists("i18n-de.png"));
    advance(1);
    EXPECT_TRUE(exists("i18n-de.png"));
    EXPECT_EQ(store->state().settings.language, "en");
    EXPECT_EQ(ended, std::vector<int>{0});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("I18NSHOT " + (out / "i18n-de.png").string() + " 1280x800\n"),
              std::string::npos);
}

TEST_F(SelfTestRun, MainShotWidensTheDockThenRestoresTheLayoutAndEnds) {
    launch({"-PELKORMainShot"});
    // Replaces the en that launch set, so that the switch to English shows below and the shot has
    // another language to put back.
    store->edit([](AppState& s) { s.settings.language = "fr"; });
    testing::internal::CaptureStdout();
    showWindow();
    EXPECT_EQ(store->state().settings.language, "en");
    advance(3000);
    EXPECT_TRUE(exists("mac-main-en.png"));
    EXPECT_EQ(app->menu().panelW(), 720);
    // At 5000 ms the second picture is there and the language is back; the end follows 500 ms
    // later.
    advance(2000);
    EXPECT_TRUE(exists("mac-main-en-wide-dock.png"));
    EXPECT_EQ(app->menu().laserH(), 430);
    EXPECT_EQ(store->state().settings.language, "fr");
    EXPECT_TRUE(ended.empty());
    advance(500);
    EXPECT_EQ(ended, std::vector<int>{0});
    testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace pelkor::test

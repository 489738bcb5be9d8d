// device_view_test.cpp - The Device tab on the simulated machine: pad jogs, bars, presets,
// the resume card and pictures of it, offscreen.
#include "phone/device/device_view.h"
#include "desktop/shot_file.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "desktop/job/job_safety_dialog.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"
#include "job/job_fixture.h"
#include "phone/device/jog_bar.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// Runs the Device tab on a session that can connect to the simulator or to a recording responder,
// so a click can be followed down to the line that was sent.
class DeviceViewTest : public SessionTest {
  protected:
    DeviceViewTest() { qtApp(); }
    // The view goes before the style changes and before the session stops, so neither reaches its
    // widgets. The settling in between runs what is still queued while the session is up.
    ~DeviceViewTest() override {
        view.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settleQt(executor);
        stopSession();
    }

    void show(const std::string& language, const std::string& theme) {
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.theme = theme;
        });
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        // The view doesn't open the connect, console and monitor screens itself but asks its host.
        // Here the host just counts, which shows that a button reached the right callback.
        DeviceViewHost host;
        host.onConnect = [this] { ++connects; };
        host.onConsole = [this] { ++consoles; };
        host.onMonitor = [this] { ++monitors; };
        view = std::make_unique<DeviceView>(*store, std::move(host));
        view->setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        view->resize(420, 1180);
        view->show();
        settleQt(executor);
    }

    std::unique_ptr<DeviceView> view;
    int connects = 0;
    int consoles = 0;
    int monitors = 0;
};

TEST_F(DeviceViewTest, WithoutAMachineThePlaceholderShowsAndTheButtonConnects) {
    show("en", "light");
    EXPECT_TRUE(view->notConnected()->isVisible());
    EXPECT_FALSE(view->jogCard()->isVisible());
    EXPECT_FALSE(view->actionCard()->isVisible());
    // Nothing that needs a machine may show: the jog pad, the actions and the caption with the
    // machine's name are hidden together.
    EXPECT_FALSE(view->caption()->isVisible());
    EXPECT_EQ(view->connectButton()->text(), QStringLiteral("Connect"));
    QTest::mouseClick(view->connectButton(), Qt::LeftButton);
    EXPECT_EQ(connects, 1);
    saveShot(*view, "device_not_connected_en_light.png");
}

TEST_F(DeviceViewTest, APadClickSendsOneRelativeJogAndTheCentreNoJog) {
    show("en", "light");
    // Uses the responder instead of the simulator because it keeps the lines it received, which
    // the test has to count.
    connectWifi();
    settleQt(executor);
    ASSERT_TRUE(view->jogCard()->isVisible());
    // Counts relative jogs by how their line begins, so other traffic such as status queries
    // doesn't disturb the number.
    auto jogs = [this] {
        const std::vector<std::string> lines = responder.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.starts_with("$J=G91"); });
    };
    // The pad is addressed by direction: (1, 0) is X plus. With a step of 5 mm and a feed of 3000
    // it must send "$J=G91 X5.000 Y0.000 F3000".
    QTest::mouseClick(view->padButton(1, 0), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return consoleHas("> jog X5.00 Y0.00"); }));
    settleQt(executor);
    EXPECT_EQ(jogs(), 1);
    // This copy serves twice: for the exact line here, and for its size below, which tells when
    // the centre button has sent something.
    const std::vector<std::string> lines = responder.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$J=G91 X5.000 Y0.000 F3000"), lines.end());

    // The centre's caption shows whole, on as many lines as it needs.
    const QToolButton* centre = view->padButton(0, 0);
    // The caption is broken by explicit newlines, so each line is measured alone and must leave 8
    // pixels of the button's width free.
    for (const QString& line : centre->text().split(QLatin1Char('\n'))) {
        EXPECT_LE(centre->fontMetrics().horizontalAdvance(line), centre->width() - 8)
            << line.toStdString();
    }
    // `simplified()` turns the line breaks into single spaces, so the check holds wherever the
    // caption was broken.
    EXPECT_EQ(centre->text().simplified(), QStringLiteral("Work origin"));
    QTest::mouseClick(view->padButton(0, 0), Qt::LeftButton);
    // Waits for a new line first. Without it the jog count could be read before the centre's
    // command went out and would pass for the wrong reason.
    ASSERT_TRUE(settle([&] { return responder.lines().size() > lines.size(); }));
    settleQt(executor);
    EXPECT_EQ(jogs(), 1) << "the centre goes to the origin, never a jog of length zero";

    QTest::mouseClick(view->consoleTile(), Qt::LeftButton);
    QTest::mouseClick(view->monitorTile(), Qt::LeftButton);
    EXPECT_EQ(consoles, 1);
    EXPECT_EQ(monitors, 1);
}

TEST_F(DeviceViewTest, PictureOnTheSimulator) {
    show("en", "light");
    connectSimulator();
    settleQt(executor);
    EXPECT_FALSE(view->notConnected()->isVisible());
    EXPECT_EQ(view->caption()->text(), QStringLiteral("PELKOR Simulator  \u00b7  simulator"));
    EXPECT_EQ(view->connectButton()->text(), QStringLiteral("Connected"));
    EXPECT_EQ(view->cellValue(1)->text(), QStringLiteral("X 0.0"));
    saveShot(*view, "device_connected_en_light.png");
}

TEST_F(DeviceViewTest, BarsAndPresetsWriteTheJogSettings) {
    show("en", "light");
    connectSimulator();
    settleQt(executor);
    JogBar* feed = view->feedBar();
    const int h = feed->height();
    // The bar's height comes from the layout, so the test first makes sure there is enough of it
    // to aim at.
    ASSERT_GT(h, 50);
    // 1 % above the bottom.
    QTest::mousePress(feed, Qt::LeftButton, {}, QPoint(feed->width() / 2, h - h / 100));
    settleQt(executor);
    // Works the value out from the real height, because a fixed number would break with each
    // change of layout. The setting is a whole number, hence the rounding.
    const std::int64_t expected =
        std::llround(jogBarValueAt(h - h / 100, h, kFeedBar));  // the bar's own mapping
    // Checked while the mouse button is still down: the press alone writes the setting, and the
    // label shows the same number.
    EXPECT_EQ(store->state().settings.jogFeed, expected);
    EXPECT_EQ(view->feedValue()->text(), QString::number(expected));
    QTest::mouseRelease(feed, Qt::LeftButton);

    // Preset 0 stands for 0.1 mm. Its mark must be on and that of preset 2 off, and the label
    // writes the step with two decimals.
    QTest::mouseClick(view->presetButton(0), Qt::LeftButton);
    settleQt(executor);
    EXPECT_DOUBLE_EQ(store->state().settings.jogStepMm, 0.1);
    EXPECT_TRUE(view->presetButton(0)->property("selected").toBool());
    EXPECT_FALSE(view->presetButton(2)->property("selected").toBool());
    EXPECT_EQ(view->stepValue()->text(), QStringLiteral("0.10"));
}

TEST_F(DeviceViewTest, ARunningJobDisablesMovesAndShowsItsProgress) {
    show("en", "light");
    connectSimulator();
    settleQt(executor);
    EXPECT_FALSE(view->progressBar()->isVisible());
    // Puts a job into the store by hand, so progress stays at 40 of 100 while the view is checked;
    // with a real job the numbers would move.
    store->edit([](AppState& s) {
        JobState job;
        job.projectName = "Coaster";
        job.status = "running";
        job.progress = 40;
        job.sent = 40;
        job.total = 100;
        s.job = job;
    });
    settleQt(executor);
    // Whatever would move the head or shift the origin is locked during a job. The emergency stop
    // and the air switch stay usable, as they are needed while it runs.
    EXPECT_FALSE(view->padButton(1, 0)->isEnabled());
    EXPECT_FALSE(view->actionTile(DeviceAction::SetZero)->isEnabled());
    EXPECT_FALSE(view->actionTile(DeviceAction::Frame)->isEnabled());
    EXPECT_TRUE(view->actionTile(DeviceAction::Estop)->isEnabled());
    EXPECT_TRUE(view->actionTile(DeviceAction::Air)->isEnabled());
    EXPECT_TRUE(view->progressBar()->isVisible());
    EXPECT_EQ(view->progressBar()->value(), 40);
}

TEST_F(DeviceViewTest, PictureInArabicDark) {
    show("ar", "dark");
    connectSimulator();
    settleQt(executor);
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    saveShot(*view, "device_connected_ar_dark.png");
}

// The resume card follows the real runner's checkpoint rules.
class DeviceResumeTest : public JobTest {
  protected:
    DeviceResumeTest() {
        qtApp();
        open();
        view = std::make_unique<DeviceView>(*store, DeviceViewHost{});
        view->resize(420, 900);
        view->show();
        settleQt(executor);
    }
    ~DeviceResumeTest() override {
        view.reset();
        settleQt(executor);
    }
    // Stores a checkpoint as an interrupted job would leave it. An empty file name empties the
    // project id as well, so that one argument makes a checkpoint with nothing to resume from.
    void checkpoint(std::int64_t sent, std::int64_t total, std::string file) {
        store->edit([&](AppState& s) {
            JobCheckpoint c;
            c.projectId = file.empty() ? "" : "proj_ABCDEF1234";
            c.projectName = "Coaster";
            c.gcodeFileName = file;
            c.sent = sent;
            c.total = total;
            s.jobCheckpoint = c;
        });
        settleQt(executor);
    }

    std::unique_ptr<DeviceView> view;
};

TEST_F(DeviceResumeTest, TheCardShowsOnlyForAResumableCheckpoint) {
    EXPECT_FALSE(view->resumeCard()->isVisible()) << "no checkpoint";
    // Each of the next three checkpoints breaks one rule: no lines at all, nothing left to send
    // (10 of 10), and no source for the lines. The fourth keeps all the rules and shows the card.
    checkpoint(0, 0, "job.gcode");
    EXPECT_FALSE(view->resumeCard()->isVisible()) << "total 0";
    checkpoint(10, 10, "job.gcode");
    EXPECT_FALSE(view->resumeCard()->isVisible()) << "all sent";
    checkpoint(3, 10, "");
    EXPECT_FALSE(view->resumeCard()->isVisible()) << "neither a file nor a project";
    checkpoint(25, 100, "job.gcode");
    ASSERT_TRUE(view->resumeCard()->isVisible());
    // The percentage is worked out from the checkpoint: 25 of 100 lines gives 25%.
    EXPECT_EQ(view->resumeBody()->text(),
              QStringLiteral("Continue “Coaster · 25%” from the last progress?"));
    // A job in the state hides the card even when it is done. The checkpoint isn't touched, which
    // is why removing the job alone brings the card back.
    for (const char* status : {"running", "paused", "done"}) {
        store->edit([status](AppState& s) {
            JobState job;
            job.status = status;
            s.job = job;
        });
        settleQt(executor);
        EXPECT_FALSE(view->resumeCard()->isVisible()) << status;
    }
    store->edit([](AppState& s) { s.job.reset(); });
    settleQt(executor);
    EXPECT_TRUE(view->resumeCard()->isVisible());
}

TEST_F(DeviceResumeTest, WithoutALinkResumeIsDisabledAndDiscardWorks) {
    // Flips the connected flag in the store, so the button's state is tested without opening or
    // closing a link.
    store->edit([](AppState& s) { s.device.connected = false; });
    checkpoint(25, 100, "job.gcode");
    ASSERT_TRUE(view->resumeCard()->isVisible());
    EXPECT_FALSE(view->resumeButton()->isEnabled());
    store->edit([](AppState& s) { s.device.connected = true; });
    settleQt(executor);
    EXPECT_TRUE(view->resumeButton()->isEnabled());
    // Resuming first opens the safety sheet, since it would start the laser. Cancelling there must
    // leave the checkpoint stored, so the user can try again.
    QTest::mouseClick(view->resumeButton(), Qt::LeftButton);
    settleQt(executor);
    ASSERT_NE(view->safetySheet(), nullptr);
    QTest::mouseClick(view->safetySheet()->cancelButton(), Qt::LeftButton);
    settleQt(executor);
    EXPECT_EQ(view->safetySheet(), nullptr);
    EXPECT_TRUE(store->state().jobCheckpoint);
    // Discarding removes the checkpoint itself, not just the card, so the card can't return on the
    // next change of the store.
    QTest::mouseClick(view->discardButton(), Qt::LeftButton);
    settleQt(executor);
    EXPECT_FALSE(store->state().jobCheckpoint);
    EXPECT_FALSE(view->resumeCard()->isVisible());
}

}  // namespace
}  // namespace pelkor::test

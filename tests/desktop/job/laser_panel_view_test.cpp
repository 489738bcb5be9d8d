// laser_panel_view_test.cpp - The dock's Laser tab in the workspace window on the simulated
// machine: job buttons and the start confirmation, the outline frame, the device menu, the
// saved program, the options sheet, and pictures of them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/files/project_file.h"
#include "desktop/bars/bar_widgets.h"
#include "desktop/job/laser_panel_view.h"
#include "desktop/job/opt_sheet_view.h"
#include "desktop/label_ink.h"
#include "desktop/model/files/design_export.h"
#include "desktop/model/files/gcode_doc.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/shot_file.h"
#include "desktop/simulator_window_fixture.h"
#include "desktop/ui_fixture.h"
#include "device/moving_machine.h"
#include "device/session_fixture.h"
#include "geometry/region_fixtures.h"
#include "job/job_fixture.h"
#include "platform/files.h"
#include "platform/serial_port.h"

namespace pelkor {
namespace {

using test::labelColumns;
using test::saveShot;

using namespace std::chrono_literals;

// Entries come back in menu order with separators left out, so a test can compare the whole menu
// with a plain list of titles.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

// Accessors look the panel up again on each call instead of keeping a pointer, because a change of
// language or tab can delete the panel in the middle of a test.
class LaserPanelViewTest : public test::SimulatorWindowTest {
  protected:
    // The workspace window over a 10 mm square at (20, 20) on a 200 × 120 bed.
    void openWorkspace(const std::string& language = "en", const std::string& theme = "light") {
        // The square spans 20 to 30 mm on both axes, which is where the coordinates expected in
        // the console and in the saved program come from.
        openWindow({test::rect("sq", 20, 20, 10, 10)}, language, theme);
    }
    // The panel shown now: the dock makes it afresh when the window's content is rebuilt.
    MacLaserPanel2& laser() const {
        // A failed lookup gives null and the cast of null stays null, so a missing panel and a
        // widget of another type both end in the throw below.
        auto* panel =
            dynamic_cast<MacLaserPanel2*>(main->findChild<QWidget*>(QStringLiteral("laserPanel")));
        if (panel == nullptr) {
            // An exception is used because the method returns a reference, and a googletest ASSERT
            // can leave void functions only.
            throw std::runtime_error("no laser panel");
        }
        return *panel;
    }
    // Writes the job's state straight into the store without going through the runner, then lets
    // the panel catch up. Tests use it to put the panel into a given state.
    void setJob(const std::string& status, std::int64_t sent, std::int64_t total) {
        store->edit([&](AppState& s) {
            // The job is created on the first call only, so later calls change the same job and
            // leave its other fields alone.
            if (!s.job) {
                s.job.emplace();
            }
            s.job->status = status;
            s.job->sent = sent;
            s.job->total = total;
        });
        settleUi();
    }
};

// Walks one job through the panel: disconnected, ready, confirmed, running, paused, resumed and
// stopped. Presses are checked against what the runner recorded, while the job's status is set by
// hand with setJob.
TEST_F(LaserPanelViewTest, StartAsksToConfirmAndTheJobButtonsReachTheRunner) {
    openWorkspace();
    EXPECT_EQ(laser().stateText()->text(), QStringLiteral("Disconnected"));
    EXPECT_FALSE(laser().startButton()->isEnabled());
    EXPECT_FALSE(laser().frameHullButton()->isEnabled());

    connectSimulator();
    settleUi();
    EXPECT_EQ(laser().stateText()->text(), QStringLiteral("Ready \u00b7 Idle"));
    ASSERT_TRUE(laser().startButton()->isEnabled());
    EXPECT_FALSE(laser().pauseButton()->isEnabled());
    EXPECT_FALSE(laser().stopButton()->isEnabled());
    EXPECT_FALSE(laser().progressRow()->isVisible());

    QTest::mouseClick(laser().startButton(), Qt::LeftButton);
    settleUi();
    // The question is held by the workspace's presenter and not by the panel, so it is fetched
    // from there.
    QMessageBox* question = workspaceView().presenter().startConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    // The button is found by its English title, which holds because the window was opened in
    // English. If none matched, nothing would be clicked and the start count below would stay 0.
    for (QAbstractButton* b : question->buttons()) {
        if (b->text() == QStringLiteral("Start")) {
            b->click();
        }
    }
    settleUi();
    EXPECT_EQ(runner().starts, 1);

    // 250 of 1000 lines sent is a quarter, hence the 25% expected below.
    setJob("running", 250, 1000);
    EXPECT_TRUE(laser().progressRow()->isVisible());
    EXPECT_EQ(laser().percentText()->text(), QStringLiteral("25%"));
    EXPECT_TRUE(laser().pauseButton()->isEnabled());
    setJob("running", 500, 1000);
    executor.advance(500ms);  // the row's own tick
    EXPECT_EQ(laser().percentText()->text(), QStringLiteral("50%"));
    saveShot(laser(), "laser-panel-running-en-light.png");

    QTest::mouseClick(laser().pauseButton(), Qt::LeftButton);
    settleUi();
    // The press on Pause reached the runner, but the panel goes by the status in the store, so the
    // test sets it to paused before expecting Start to turn into Resume.
    setJob("paused", 500, 1000);
    EXPECT_EQ(laser().startButton()->text(), QStringLiteral("Resume"));
    QTest::mouseClick(laser().startButton(), Qt::LeftButton);
    settleUi();
    // The order matters here: the flag goes up before the pause and comes down before the resume.
    EXPECT_EQ(runner().events,
              (std::vector<std::string>{"flag on", "pause", "flag off", "resume"}));
    QTest::mouseClick(laser().stopButton(), Qt::LeftButton);
    EXPECT_EQ(runner().stops, 1);
}

// Covers both frames: the outline one, which is followed until the machine is free again, and the
// rectangle one, which is limited to the selection.
TEST_F(LaserPanelViewTest, TheOutlineFrameTracesTheSquareOnTheSimulator) {
    openWorkspace();
    connectSimulator();
    settleUi();
    // Drops the lines of the connection, so that what is found below was sent after this press.
    clearConsole();
    QTest::mouseClick(laser().frameHullButton(), Qt::LeftButton);
    // Five steps of 60 ms move the clock by 300 ms in all. Going in steps lets a timer armed
    // during one step fire in a later one.
    for (int i = 0; i < 5; ++i) {
        executor.advance(60ms);
    }
    // The trace touches the square's corner at (20, 20) and, two checks below, the opposite one at
    // 20 + 10 = 30 on both axes. The checks look for the lines anywhere in the console and not for
    // their order.
    ASSERT_TRUE(settle([&] { return consoleHas("> G90 G0 X20.000 Y20.000"); }));
    EXPECT_TRUE(consoleHas("> M5"));
    EXPECT_TRUE(consoleHas("> G90 G0 X30.000 Y30.000"));
    // The outline holds the machine until the head rests after its last move.
    ASSERT_TRUE(drive([&] { return !store->machine().holder(); }));

    // The rectangle frame hands the scope to the session and clears it half a second later.
    app->workspace().setSel({"sq"});
    // With a selection and this switch on, the frame is limited to the selected elements, which
    // shows as a set of ids in jobOnlyIds.
    app->workspace().setCutSelected(true);
    settleUi();
    EXPECT_TRUE(laser().cutSelectedSwitch()->isOn());
    clearConsole();
    QTest::mouseClick(laser().frameRectButton(), Qt::LeftButton);
    // Checked before the clock moves, since the advance below is what lets the scope be cleared.
    EXPECT_TRUE(store->jobOnlyIds().has_value());
    executor.advance(500ms);
    EXPECT_FALSE(store->jobOnlyIds().has_value());
    // The frame's lines go out on worker threads that reach the machine's clock: the test
    // ends only once the whole pass is answered.
    EXPECT_TRUE(settleOnFlag([&] {
        return std::ranges::any_of(console(),
                                   [](const std::string& l) { return l.starts_with("> frame "); });
    }));
}

// Opens the menu twice, over an empty folder and over one with two ports, to show that the list is
// read afresh on opening, and then connects through its last entry.
TEST_F(LaserPanelViewTest, TheDeviceMenuListsTheFolderPortsAndConnectsTheSimulator) {
    openWorkspace();
    const std::filesystem::path dev = temp.path() / "dev";
    std::filesystem::create_directories(dev);
    // The lister reads a folder of the test's own, so the result does not depend on the ports of
    // the computer running it. The path is captured by value because the panel's model keeps the
    // function.
    app->jobPanel().setPortLister([dev] { return listSerialPorts(dev.string()); });

    // popup returns at once, unlike exec, so the test can go on while the menu is open.
    laser().deviceMenu()->popup(laser().deviceButton()->mapToGlobal(QPoint()));
    settleUi();
    EXPECT_TRUE(actionTexts(*laser().deviceMenu())
                    .contains(QStringLiteral("\u2014 no USB serial port \u2014")));
    // The menu must be closed first, so that the next popup is a new opening that lists the ports
    // again.
    laser().deviceMenu()->hide();

    // Links to /dev/null take the place of real ports. ttyUSB0 is made first, yet ttyACM0 is
    // expected first below, so the order of creation does not decide the order in the menu.
    std::filesystem::create_symlink("/dev/null", dev / "ttyUSB0");
    std::filesystem::create_symlink("/dev/null", dev / "ttyACM0");
    laser().deviceMenu()->popup(laser().deviceButton()->mapToGlobal(QPoint()));
    settleUi();
    const QStringList texts = actionTexts(*laser().deviceMenu());
    // The whole list is compared, which also shows that the entry for no port is gone once there
    // are ports.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("No Machine"), QStringLiteral("ttyACM0"),
                                  QStringLiteral("ttyUSB0"), QStringLiteral("Refresh"),
                                  QStringLiteral("Wi-Fi\u2026"), QStringLiteral("BLE\u2026"),
                                  QStringLiteral("Simulator")}));
    EXPECT_EQ(laser().deviceButton()->text(), QStringLiteral("No Machine"));

    // The count is taken before the trigger, so that the wait below can tell when connecting has
    // armed a timer. Advancing the clock any earlier would leave that timer waiting.
    const std::size_t timers = executor.pendingTimers();
    // Simulator is the last action of the menu, as the list above shows.
    laser().deviceMenu()->actions().back()->trigger();
    ASSERT_TRUE(settle([&] { return executor.pendingTimers() > timers; }));
    executor.advance(200ms);
    settleUi();
    EXPECT_EQ(device().connectionType, "simulator");
    EXPECT_EQ(laser().deviceButton()->text(), QStringLiteral("PELKOR Simulator"));
    laser().deviceMenu()->hide();
}

// Follows a save from the press to the file on disk: the program is made first, then the dialog
// opens, and the file is written after the dialog is accepted.
TEST_F(LaserPanelViewTest, SaveGcodeOffersTheProgramUnderTheProjectName) {
    openWorkspace();
    QTest::mouseClick(laser().saveButton(), Qt::LeftButton);
    ASSERT_TRUE(executor.runUntil([&] { return laser().exportDialog() != nullptr; }));
    QFileDialog* dialog = laser().exportDialog();
    // Takes the part after the last slash, so the check covers the suggested file name and not the
    // folder.
    EXPECT_EQ(dialog->selectedFiles().value(0).section('/', -1), QStringLiteral("Sign.gcode"));
    const std::filesystem::path file = temp.path() / "chosen.gcode";
    dialog->selectFile(QString::fromStdString(file.string()));
    // QFileDialog declares accept as protected, so the call goes through the public one of QDialog
    // and still reaches the file dialog's override.
    static_cast<QDialog*>(dialog)->accept();
    settleUi();
    // The write goes on after the dialog has closed, and the file may be read only once it is
    // over.
    ASSERT_TRUE(executor.runUntil([&] { return !app->jobPanel().writing(); }));
    const std::string text = GcodeDoc::read(file).text;
    // The square's lower edge ends at x = 20 + 10 = 30 and y = 20, so a cut to that corner has to
    // be in the program.
    EXPECT_NE(text.find("G1 X30.0000 Y20.0000"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(store->flash(), "G-code saved");
    // The offered program is dropped once it is saved, so it cannot open a second dialog.
    EXPECT_FALSE(app->jobPanel().exportDoc().has_value());
}

// A program made while the Laser tab was away is not offered when the tab shows again.
TEST_F(LaserPanelViewTest, AProgramMadeWhileTheTabWasAwayOpensNoDialogLater) {
    openWorkspace();
    QTest::mouseClick(laser().saveButton(), Qt::LeftButton);
    // The tab changes right after the press, while the program is still to be finished, so no
    // panel is there to offer it when it is done.
    app->workspace().setLaserTab("library");
    settleUi();
    ASSERT_TRUE(executor.runUntil([&] { return !app->jobPanel().saving(); }));
    settleUi();
    app->workspace().setLaserTab("laser");
    settleUi();
    EXPECT_EQ(laser().exportDialog(), nullptr);
    // The new panel's accessor knows its own dialog only, so the whole window is searched by
    // object name as well.
    EXPECT_EQ(main->findChild<QFileDialog*>(QStringLiteral("laserExportDialog")), nullptr);
}

// The dialog goes with the panel that opened it (a language change rebuilds the panel), and
// writes nothing.
TEST_F(LaserPanelViewTest, TheSaveDialogClosesWithItsPanel) {
    openWorkspace();
    QTest::mouseClick(laser().saveButton(), Qt::LeftButton);
    ASSERT_TRUE(executor.runUntil([&] { return laser().exportDialog() != nullptr; }));
    // QPointer turns null when its object is deleted, so both can be asked about after the rebuild
    // without touching freed memory.
    QPointer<QFileDialog> dialog = laser().exportDialog();
    QPointer<QWidget> before = &laser();
    store->edit([](AppState& s) { s.settings.language = "de"; });
    settleUi();
    // A hard stop, because the checks after it mean nothing if the old panel is still the one on
    // screen.
    ASSERT_TRUE(before.isNull()) << "the panel was not rebuilt";
    // Either outcome will do: the dialog may be deleted already or just be hidden.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_EQ(laser().exportDialog(), nullptr);

    // The new panel's own press offers its program again.
    QTest::mouseClick(laser().saveButton(), Qt::LeftButton);
    ASSERT_TRUE(executor.runUntil([&] { return laser().exportDialog() != nullptr; }));
    static_cast<QDialog*>(laser().exportDialog())->reject();
    settleUi();
}

// Import, Save GCode and Export start in the folder of the project's file, as Save As does.
TEST_F(LaserPanelViewTest, FileDialogsStartInTheFolderOfTheProjectsFile) {
    openWorkspace();
    const std::filesystem::path folder = temp.path() / "signs";
    std::filesystem::create_directories(folder);
    // The project is encoded to a real file and opened from there, because the link to a file is
    // what gives the dialogs their folder.
    Project sign;
    sign.name = "Sign";
    sign.elements = {test::rect("sq", 20, 20, 10, 10)};
    writeFileAtomically(folder / "Sign.pelkor",
                        PKProjectFile::encode(sign, store->importsFolder()));
    app->file().openFile(folder / "Sign.pelkor", true);
    ASSERT_TRUE(executor.runUntil([&] {
        settleUi();
        return !app->file().busy();
    }));
    settleUi();
    // Resolves symbolic links in the path, so the comparison also holds where the temporary folder
    // is reached through one.
    const std::filesystem::path expected = std::filesystem::weakly_canonical(folder);
    // Confirms the set-up before any dialog is opened: without the link to the file, the folder
    // would prove nothing.
    ASSERT_EQ(app->file().linkedPath(store->activeProject()->id).value_or("").parent_path(),
              expected);

    // Pairs a name for the failure trace with a function that opens one dialog and returns it, or
    // null if it did not open.
    struct Opener {
        const char* name;
        std::function<QFileDialog*()> open;
    };
    const std::vector<Opener> openers = {
        {"import",
         [&] {
             app->workspace().setShowImporter(true);
             settleUi();
             return workspaceView().presenter().importer();
         }},
        {"save gcode",
         [&]() -> QFileDialog* {
             QTest::mouseClick(laser().saveButton(), Qt::LeftButton);
             // EXPECT is used because ASSERT does not compile in a function that returns a value.
             // A null dialog is caught by the ASSERT_NE in the loop below.
             EXPECT_TRUE(executor.runUntil([&] { return laser().exportDialog() != nullptr; }));
             return laser().exportDialog();
         }},
        {"export",
         [&] {
             // Starts the export with a ready-made text, so no menu has to be opened and no design
             // drawn.
             app->menu().beginExport("<svg/>", ExportType::Svg, "svg");
             settleUi();
             return main->findChild<QFileDialog*>(QStringLiteral("menuExportDialog"));
         }},
    };
    for (const Opener& opener : openers) {
        SCOPED_TRACE(opener.name);
        QFileDialog* dialog = opener.open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), expected.string());
        // Each dialog is closed before the next opener runs, so that one cannot get in the way of
        // another.
        static_cast<QDialog*>(dialog)->reject();
        settleUi();
    }
}

// Runs the dialog twice: cancelled, which must leave selection and confirmation alone, and
// accepted, which imports the file and brings up the start question.
TEST_F(LaserPanelViewTest, RunGcodeImportsThePickedFileAndAsksToStart) {
    openWorkspace();
    connectSimulator();
    settleUi();
    // The selection is there to be watched: it has to survive the cancel and be empty after the
    // import.
    app->workspace().setSel({"sq"});
    QTest::mouseClick(laser().runButton(), Qt::LeftButton);
    ASSERT_NE(laser().runDialog(), nullptr);
    static_cast<QDialog*>(laser().runDialog())->reject();
    settleUi();
    EXPECT_EQ(laser().runDialog(), nullptr);
    EXPECT_EQ(app->workspace().sel(), IdSet{"sq"}) << "cancelling changes nothing";
    EXPECT_FALSE(app->workspace().confirmStart());

    const std::filesystem::path file = temp.path() / "square.gcode";
    GcodeDoc{"G21\nG90\nG1 X10 Y10 F600\nM5\n"}.write(file);
    QTest::mouseClick(laser().runButton(), Qt::LeftButton);
    QFileDialog* dialog = laser().runDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(file.string()));
    static_cast<QDialog*>(dialog)->accept();
    // Reading and importing go on after the dialog closes, and the request to confirm marks their
    // end.
    ASSERT_TRUE(executor.runUntil([&] { return app->workspace().confirmStart(); }));
    settleUi();
    EXPECT_TRUE(app->workspace().sel().empty());
    QMessageBox* question = workspaceView().presenter().startConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
}

TEST_F(LaserPanelViewTest, TheOptionsSheetTakesReturnAndEscape) {
    // The value is stored before the window opens. The sheet shows 9 as "Top to bottom", and
    // Return at the end of the test writes it back as 4.
    kv.setInt("mac.opt.dir", 9);
    openWorkspace();
    QTest::mouseClick(laser().optimizeButton(), Qt::LeftButton);
    settleUi();
    MacOptSheet* sheet = laser().optSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->size(), QSize(480, 640));
    saveShot(*sheet, "opt-sheet-en-light.png");

    QComboBox* direction = sheet->directionPicker();
    EXPECT_EQ(direction->currentText(), QStringLiteral("Top to bottom"));
    // With this direction the Travel switch is out of use, and a note appears in the sheet.
    EXPECT_FALSE(sheet->rowSwitch(MacOptSheet::Travel)->isEnabled());
    EXPECT_TRUE(sheet->directionNote()->isVisibleTo(sheet));
    // Home picks the first entry, index 0, which frees both switches and hides the note. The Down
    // key further on moves to index 1, where Turns is disabled again.
    QTest::keyClick(direction, Qt::Key_Home);
    EXPECT_EQ(direction->currentIndex(), 0);
    EXPECT_TRUE(sheet->rowSwitch(MacOptSheet::Travel)->isEnabled());
    EXPECT_TRUE(sheet->rowSwitch(MacOptSheet::Turns)->isEnabled());
    EXPECT_FALSE(sheet->directionNote()->isVisibleTo(sheet));
    QTest::keyClick(direction, Qt::Key_Down);
    EXPECT_FALSE(sheet->rowSwitch(MacOptSheet::Turns)->isEnabled());
    // Makes an edit that is not saved yet, so that Escape has something to drop.
    QTest::mouseClick(sheet->rowSwitch(MacOptSheet::Inner), Qt::LeftButton);
    QTest::keyClick(sheet, Qt::Key_Escape);
    settleUi();
    EXPECT_EQ(laser().optSheet(), nullptr);
    // An empty optional means that the key was not written at all, which differs from a stored
    // false.
    EXPECT_EQ(kv.getBool("mac.opt.inner"), std::nullopt) << "Escape writes nothing";

    QTest::mouseClick(laser().optimizeButton(), Qt::LeftButton);
    settleUi();
    sheet = laser().optSheet();
    ASSERT_NE(sheet, nullptr);
    // Nothing is changed this time, yet Return stores all ten options, including those that had no
    // value before.
    QTest::keyClick(sheet, Qt::Key_Return);
    settleUi();
    EXPECT_EQ(laser().optSheet(), nullptr);
    for (const char* key :
         {"mac.opt.layer", "mac.opt.inner", "mac.opt.travel", "mac.opt.dir", "mac.opt.bi",
          "mac.opt.group", "mac.opt.start", "mac.opt.corner", "mac.opt.turns", "mac.opt.overlap"}) {
        // Asks for the size of the value, so one check for presence serves switches and numbers
        // alike.
        EXPECT_TRUE(kv.valueSize(key).has_value()) << key;
    }
    EXPECT_EQ(kv.getInt("mac.opt.dir"), 4);
}

// The panel over the real job runner on the simulated machine: its buttons follow the holder of
// the machine the moment a stop ends, with no pointer motion or other event to wake them.
class LaserPanelStopTest : public LaserPanelViewTest {
  protected:
    // The store is remade before any test opens the window, so the window is built over the live
    // runner. The pointer's null initializer has run by the time this body does, so it does not
    // undo what is set here.
    LaserPanelStopTest() { remakeStore(test::liveRunnerInto(jobs)); }
    // The six buttons that need a free machine. Pause and Stop are left out, since they follow a
    // running job instead. The list is built anew on each call from the present panel.
    std::vector<QPushButton*> machineButtons() {
        return {laser().startButton(), laser().frameRectButton(), laser().frameHullButton(),
                laser().homeButton(),  laser().originButton(),    laser().runButton()};
    }

    // Points at the runner made in the constructor. The fixture uses it without deleting it.
    LiveJobRunner* jobs = nullptr;
};

TEST_F(LaserPanelStopTest, TheJobButtonsComeBackAtTheEndOfAStopWithNoOtherEvent) {
    openWorkspace();
    connectSimulator();
    settleUi();
    // Three rounds, so that anything left over from one stop would show at the start of the next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (QPushButton* button : machineButtons()) {
            ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        }
        // Starts the runner directly, past the panel's button and its question, because the end of
        // the job is what matters here.
        jobs->start();
        ASSERT_TRUE(drive([&] { return store->jobIsActive(); }));
        settleUi();
        EXPECT_FALSE(laser().startButton()->isEnabled());
        ASSERT_TRUE(laser().stopButton()->isEnabled());
        QTest::mouseClick(laser().stopButton(), Qt::LeftButton);
        // A stop does not end within the click: it is still under way here, and the wait below
        // follows it to its end.
        ASSERT_TRUE(jobs->stopping());
        // The stop's task ends on the executor; the panel hears of it on the next turn.
        ASSERT_TRUE(settleOnFlag([&] { return !jobs->stopping(); }));
        settleUi();
        for (QPushButton* button : machineButtons()) {
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        }
    }
}

// A homing and a frame hold the machine while it moves: Stop is live and ends either, the
// machine reset, and the panel's machine buttons come back.
TEST_F(LaserPanelStopTest, StopIsLiveWhileAHomingOrAFrameMovesTheMachine) {
    // Answers through the fixture's responder and counts polls and resets, which the checks below
    // compare with earlier readings.
    test::MovingMachine machine(responder);
    openWorkspace();
    connectWifi();
    settleUi();
    struct Case {
        const char* name;
        QPushButton* button;
        MachineUse holder;
    };
    // The cases hold pointers into the present panel, so they are made after the window has opened
    // and settled.
    for (const Case& c : {Case{"homing", laser().homeButton(), MachineUse::Home},
                          Case{"frame", laser().frameRectButton(), MachineUse::Frame}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.button->isEnabled());
        EXPECT_FALSE(laser().stopButton()->isEnabled());
        QTest::mouseClick(c.button, Qt::LeftButton);
        const int polls = machine.polls();
        // Two more polls than at the press show that the movement is being followed, so Stop is
        // pressed in the middle of it and not before it begins.
        ASSERT_TRUE(drive([&] { return machine.polls() >= polls + 2; }));
        settleUi();
        ASSERT_EQ(store->machine().holder(), c.holder);
        EXPECT_TRUE(laser().stopButton()->isEnabled());
        EXPECT_FALSE(laser().startButton()->isEnabled());
        if (c.holder == MachineUse::Home) {
            saveShot(laser(), "laser-panel-stop-homing-en-light.png");
        }
        // Read before the press, because the count runs on from one case to the next and each stop
        // must add exactly one reset.
        const int resets = machine.resets();
        QTest::mouseClick(laser().stopButton(), Qt::LeftButton);
        ASSERT_TRUE(drive([&] { return !store->machine().holder(); }));
        settleUi();
        EXPECT_EQ(machine.resets(), resets + 1);
        EXPECT_FALSE(laser().stopButton()->isEnabled());
        for (QPushButton* button : machineButtons()) {
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        }
    }
}

// The job-end handler belongs to the application, not to the panel on screen.
TEST_F(LaserPanelViewTest, AJobEndingWhileTheLibraryShowsStillClearsTheScope) {
    openWorkspace();
    connectSimulator();
    app->workspace().setLaserTab("library");
    settleUi();
    // Makes sure the panel is really gone, or the test would not show who handles the end of the
    // job.
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("laserPanel")), nullptr);
    setJob("running", 10, 100);
    // The scope is set by hand, as a job limited to the selection would leave it. The step from
    // running to error below counts as the job's end and clears it.
    store->setJobOnlyIds(std::set<std::string>{"sq"});
    setJob("error", 10, 100);
    EXPECT_FALSE(store->jobOnlyIds().has_value());
    EXPECT_TRUE(app->move().lastJobPos().has_value());
}

TEST_F(LaserPanelViewTest, DisconnectedInChineseDark) {
    openWorkspace("zh", "dark");
    EXPECT_EQ(laser().stateText()->text(), QStringLiteral("未连接"));
    EXPECT_EQ(laser().deviceButton()->text(), QStringLiteral("无设备"));
    EXPECT_EQ(laser().modelButton()->text(), QStringLiteral("PELKOR V75"));
    // Both figures describe one setting: an inch is 25.4 mm, and 25.4 / 0.10 = 254 dots per inch.
    EXPECT_EQ(laser().precisionReadout()->text(), QStringLiteral("0.10 mm \u00b7 254 DPI"));
    saveShot(laser(), "laser-panel-disconnected-zh-dark.png");
}

// German titles are longer than the dock is wide: the buttons give way and cut their titles,
// which they then show whole as a tooltip.
TEST_F(LaserPanelViewTest, LongTitlesFitTheDock) {
    openWorkspace("de");
    EXPECT_LE(laser().minimumSizeHint().width(), 400);
    EXPECT_LE(laser().width(), laser().parentWidget()->width());
    QPushButton* run = laser().runButton();
    // 40 pixels are too few for the German title, which forces the cut.
    run->resize(40, run->height());
    // Grabbing paints the button at its new width, so the tooltip is checked after a paint that
    // had to cut the title.
    run->grab();
    EXPECT_EQ(run->toolTip(), run->text());
}

// The job buttons draw their icon and title as one block in the middle of the button, in
// either direction, whether enabled or not.
TEST_F(LaserPanelViewTest, TheJobButtonsCentreTheirLabelsInEitherDirection) {
    openWorkspace();
    for (const char* language : {"en", "ar"}) {
        // The language changes in the open window, so laser() has to be asked again afterwards for
        // the panel now shown.
        store->edit([&](AppState& s) { s.settings.language = language; });
        settleUi();
        ASSERT_EQ(laser().layoutDirection(),
                  language == std::string("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        for (QPushButton* button :
             {laser().pauseButton(), laser().stopButton(), laser().startButton()}) {
            // At least 130 pixels wide, so there is room to spare and an off-centre label would
            // show. A button that asks for 90 gets 130, one that asks for 150 keeps 150.
            button->resize(std::max(button->sizeHint().width(), 130), button->height());
            const QImage picture = button->grab().toImage();
            const auto [first, last] = labelColumns(picture);
            const std::string name = std::string(language) + " " + button->text().toStdString();
            // With no label pixels found, labelColumns returns the picture's width and -1, so an
            // empty button fails here.
            ASSERT_LT(first, last) << name;
            const int before = first;
            // Counts the free columns right of the label. In a picture 130 wide with the label in
            // columns 40 to 88, 40 are free before it and 130 - 1 - 88 = 41 after it, a difference
            // of 1.
            const int after = picture.width() - 1 - last;
            EXPECT_GE(std::min(before, after), 6) << name;
            // Up to 4 columns of difference are let through, as letter shapes and rounding keep a
            // label from being exactly centred.
            EXPECT_LE(std::abs(before - after), 4) << name << " " << before << " | " << after;
        }
        saveShot(laser(), std::string("laser-job-buttons-") + language + ".png");
    }
}

// In Arabic the panel fits the dock and its job buttons get the width they ask for.
TEST_F(LaserPanelViewTest, ThePanelAndItsJobButtonsFitTheDockInArabic) {
    openWorkspace("ar");
    for (QPushButton* button :
         {laser().pauseButton(), laser().stopButton(), laser().startButton()}) {
        button->grab();
        // A button that had to cut its title shows the whole title as its tooltip, so a tooltip
        // equal to the title means that it was cut. The grab before it makes sure the button has
        // been painted.
        EXPECT_TRUE(button->toolTip().isEmpty() || button->toolTip() != button->text())
            << "cut: " << button->text().toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
    std::string wide;
    // Gathers the visible children that ask for more than 120 pixels. The list decides nothing and
    // is printed if the width check fails, to show which widgets are too wide.
    for (QWidget* child : laser().findChildren<QWidget*>()) {
        if (child->isVisibleTo(&laser()) && child->minimumSizeHint().width() > 120) {
            wide += child->objectName().toStdString() + " " +
                    std::to_string(child->minimumSizeHint().width()) + "; ";
        }
    }
    EXPECT_LE(laser().minimumSizeHint().width(), laser().parentWidget()->width()) << wide;
    saveShot(laser(), "laser-panel-ar-light.png");
}

}  // namespace
}  // namespace pelkor

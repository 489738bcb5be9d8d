// job_panel_test.cpp - The job panel: enable rules, header, progress, job end, framing, origin
// moves, last position, precision and the saved program, on virtual time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/model/job/job_panel.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/job/outline_hull.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_live.h"
#include "gcode/emit/precision_settings.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using test::FakeDeviceSession;
using test::WorkspaceTest;

// Drives a job panel over a fake device session, on an executor whose clock the tests move by
// hand. A test sets the machine and job state through small store edits, calls the panel, then
// reads back the lines the session was sent, the store's flash text and the job scope. The panel
// is built on the workspace, move and jog models, so the fixture takes them down and rebuilds them
// together. Delayed work runs only when the executor is advanced, so a check made just before the
// due time proves that nothing has gone out early.
class JobPanelTest : public WorkspaceTest {
  protected:
    // The default design is a 10 by 10 square with a corner at the origin. The trace tests rely on
    // it: its outline is (0,0), (10,0), (10,10), (0,10).
    JobPanelTest() { open({test::rectAt("sq", 0, 0, 10, 10)}); }
    // Member order would already destroy the panel before jog and move, which are declared ahead
    // of it. The explicit reset keeps that order even if the members are rearranged.
    ~JobPanelTest() override { panel.reset(); }

    // Swaps in a new one-project workspace. Panel, jog and move go first, in the reverse of the
    // order they are built in, since each takes references to the ones before it; they are then
    // built again on the current workspace. It ends with the machine connected and idle, so a test
    // that needs another state sets it after calling this.
    void open(std::vector<DesignElement> elements, std::string name = "Sign") {
        panel.reset();
        jog.reset();
        move.reset();
        Project p;
        p.id = "proj_main";
        p.name = std::move(name);
        p.elements = std::move(elements);
        openWith({p});
        move = std::make_unique<MacMove>(kv, *ws);
        jog = std::make_unique<MacJog>(*ws, *move);
        panel = std::make_unique<JobPanel>(*ws, *move, *jog, optimize, precision);
        // The cast is unchecked: it holds only while the store's device is the fake session. It is
        // taken again after each open, so it follows the store in use now.
        session = static_cast<FakeDeviceSession*>(&store->device());
        machine(true, "Idle");
    }
    // Sets the link and state in one edit. The position is fixed at (7, 9), which is why tests
    // that record a position expect exactly that point.
    void machine(bool connected, const std::string& state, bool isVirtual = false) {
        store->edit([&](AppState& s) {
            s.device.connected = connected;
            s.device.state = state;
            s.device.isVirtual = isVirtual;
            s.device.mposX = 7;
            s.device.mposY = 9;
        });
    }
    // Without a value the job is removed. With one, an existing job is kept and only its status
    // changes, so going from running to done looks like one job ending and not like a second job
    // appearing.
    void job(std::optional<std::string> status) {
        store->edit([&](AppState& s) {
            if (!status) {
                s.job.reset();
                return;
            }
            if (!s.job) {
                s.job.emplace();
            }
            s.job->status = *status;
        });
    }
    // Runs the work that is ready before reading, without moving the clock, so a line posted for
    // right now is included and a delayed one is not. The list grows until a test clears
    // sentTexts.
    std::vector<std::string> sent() {
        executor.runReady();
        return session->sentTexts;
    }

    // These two live as long as the fixture and are handed to every panel that open builds, so
    // options changed before an open still hold after it.
    MacOptimize optimize{kv};
    PrecisionLive precision{kv};
    std::unique_ptr<MacMove> move;
    std::unique_ptr<MacJog> jog;
    std::unique_ptr<JobPanel> panel;
    // Not owned: the store keeps the session, and open sets this pointer.
    FakeDeviceSession* session = nullptr;
};

// Status and streaming are separate inputs. A running job that is not streaming, the card case,
// still has pause and stop live. When paused, start and resume are both live but linked is not,
// and a held frame turns start and linked off while leaving frame itself on.
TEST_F(JobPanelTest, ButtonsFollowTheJobAndTheLink) {
    struct Case {
        const char* name;
        bool connected;
        std::optional<std::string> status;
        bool preparing;
        bool streaming;
        bool framing;
        JobPanelButtons want;
    };
    // pause, stop, start, resume, linked, frame
    const std::vector<Case> cases = {
        {"no job",
         true,
         std::nullopt,
         false,
         false,
         false,
         {false, false, true, false, true, true}},
        {"no link",
         false,
         std::nullopt,
         false,
         false,
         false,
         {false, false, false, false, false, false}},
        {"preparing",
         true,
         std::nullopt,
         true,
         false,
         false,
         {false, true, false, false, false, false}},
        {"running", true, "running", false, true, false, {true, true, false, false, false, false}},
        {"on the card",
         true,
         "running",
         false,
         false,
         false,
         {true, true, false, false, false, false}},
        {"paused", true, "paused", false, true, false, {false, true, true, true, false, false}},
        {"done", true, "done", false, false, false, {false, false, true, false, true, true}},
        {"framing",
         true,
         std::nullopt,
         false,
         false,
         true,
         {false, true, false, false, false, true}},
    };
    // Each pass sets every input again, so no case depends on what the one before it left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine(c.connected, "Idle");
        job(c.status);
        store->setJobPreparing(c.preparing);
        store->setJobStreaming(c.streaming);
        // Declared outside the if so that the frame still holds the machine when the buttons are
        // read below. A lease local to the if would be gone by then.
        MachineOwner::Lease frame;
        if (c.framing) {
            frame = store->machine().take(MachineUse::Frame);
        }
        const JobPanelButtons b = jobPanelButtons(*store);
        EXPECT_EQ(b.pause, c.want.pause);
        EXPECT_EQ(b.stop, c.want.stop);
        EXPECT_EQ(b.start, c.want.start);
        EXPECT_EQ(b.resume, c.want.resume);
        EXPECT_EQ(b.linked, c.want.linked);
        EXPECT_EQ(b.frame, c.want.frame);
    }
}

// A card job whose end the machine did not confirm keeps the machine while its file may still
// run: Stop is the one way out the panel offers.
TEST_F(JobPanelTest, ACardJobThatMayStillRunLeavesStopLive) {
    machine(true, "Idle");
    job("error");
    // The error status alone counts as ended, as the last check shows: with this flag off again,
    // Stop goes dead under the same status. While it is on, the flag alone keeps Stop live and the
    // other routes shut.
    runner().cardMayRunNow = true;
    const JobPanelButtons held = jobPanelButtons(*store);
    EXPECT_TRUE(held.stop);
    EXPECT_FALSE(held.start);
    EXPECT_FALSE(held.frame);
    EXPECT_FALSE(held.linked);
    runner().cardMayRunNow = false;
    EXPECT_FALSE(jobPanelButtons(*store).stop);
}

TEST_F(JobPanelTest, HeaderNamesTheMachineState) {
    struct Case {
        bool connected;
        const char* state;
        const char* language;
        const char* text;
        bool alarm;
    };
    // The link is judged before the state, so an idle state without a link reads as disconnected.
    // The state is matched without regard to case: "idle" still gives the ready text and is shown
    // as "Idle". Only the Alarm row raises the alarm flag.
    const std::vector<Case> cases = {
        {true, "Idle", "en", "Ready \u00b7 Idle", false},
        {true, "idle", "zh", "就绪 \u00b7 Idle", false},
        {true, "Alarm", "en", "Alarm", true},
        {true, "Run", "en", "Run", false},
        {false, "Idle", "en", "Disconnected", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store->edit([&](AppState& s) { s.settings.language = c.language; });
        machine(c.connected, c.state);
        const JobPanelHeader h = jobPanelHeader(*store);
        EXPECT_EQ(h.text, c.text);
        EXPECT_EQ(h.alarm, c.alarm);
    }
}

TEST_F(JobPanelTest, ProgressCountsDownWholeSeconds) {
    JobState running;
    running.execLenMm = 10;
    running.totalLenMm = 100;
    running.progress = 10;
    // Fractions of a second are cut, not rounded: 3,599,999 ms stays at 59:59 and does not become
    // an hour. 3,725,400 ms is 3725 whole seconds, which is 1 h, 2 min and 5 s. A negative
    // remainder is held at zero.
    const std::vector<std::pair<double, const char*>> cases = {
        {3'599'999, "59:59"}, {3'600'000, "1:00:00"}, {-5, "0:00"}, {3'725'400, "1:02:05"}};
    for (const auto& [ms, text] : cases) {
        running.remainMs = ms;
        EXPECT_EQ(jobPanelProgress(running, 0, *store).remaining, text);
    }
    // No lengths or times are set here, so the done status by itself has to give the full
    // percentage and a zero remainder.
    JobState done;
    done.status = "done";
    const JobPanelProgress row = jobPanelProgress(done, 0, *store);
    EXPECT_EQ(row.percentText, "100%");
    EXPECT_EQ(row.remaining, "0:00");
}

// Both calls are made before the executor runs. The flags therefore change inside the calls, and
// the runner's pause and resume follow in order once the queue is run.
TEST_F(JobPanelTest, PauseAndResumeSetTheFlagBeforeTheRunnerActs) {
    job("running");
    panel->pause();
    job("paused");
    // With a paused job this resumes at once and must not open the start confirmation, which the
    // last check confirms.
    panel->startOrResume();
    executor.runReady();
    EXPECT_EQ(runner().events,
              (std::vector<std::string>{"flag on", "flag off", "pause", "resume"}));
    EXPECT_FALSE(ws->confirmStart());
}

TEST_F(JobPanelTest, StartAppliesTheScopeAndAsksToConfirm) {
    // The switch is on but nothing is selected. The scope then stays unset, which means the whole
    // design, and does not become an empty set that would cut nothing.
    ws->setCutSelected(true);
    panel->startOrResume();
    EXPECT_EQ(store->jobOnlyIds(), std::nullopt) << "nothing selected: the whole design";
    EXPECT_TRUE(ws->confirmStart());
    ws->setSel({"sq"});
    panel->startOrResume();
    EXPECT_EQ(store->jobOnlyIds(), (std::set<std::string>{"sq"}));
    // Turning the switch off does not need a new start to take effect: applyCutSelected alone
    // drops the scope left by the earlier press.
    ws->setCutSelected(false);
    panel->applyCutSelected();
    EXPECT_EQ(store->jobOnlyIds(), std::nullopt);
    EXPECT_EQ(runner().starts, 0) << "the window's confirmation starts the job";
}

TEST_F(JobPanelTest, AJobThatEndsRecordsThePositionAndClearsTheScope) {
    ASSERT_TRUE(move->setFinishPosition(MacSavedPos{"f", "finish", 12, 34, 0, false}));
    // The fraction is cut when the line is written: 800.9 goes out as F800, where rounding would
    // give F801.
    ASSERT_TRUE(move->setSpeed(800.9));

    job("running");
    store->setJobOnlyIds(std::set<std::string>{"sq"});
    // An error ends the job as done does for the position and the scope: the machine's (7, 9) is
    // recorded and the scope is cleared. Only the finish move is left out.
    job("error");
    EXPECT_EQ(move->lastJobPos(), (Point{7, 9}));
    EXPECT_EQ(store->jobOnlyIds(), std::nullopt);
    executor.advance(2s);
    EXPECT_TRUE(sent().empty()) << "no finish move after an error";

    job("running");
    job("done");
    // The finish move is due 800 ms after the job is done. At 799 ms nothing may have gone out,
    // and the next millisecond sends it.
    executor.advance(799ms);
    EXPECT_TRUE(sent().empty());
    executor.advance(1ms);
    EXPECT_EQ(sent(), (std::vector<std::string>{"$J=G90 G21 X12.000 Y34.000 F800"}));

    session->sentTexts.clear();
    job("running");
    executor.advance(2s);
    EXPECT_TRUE(sent().empty()) << "done to running does nothing";
}

TEST_F(JobPanelTest, TheFinishMovePassesTheMoveGuard) {
    ASSERT_TRUE(move->setFinishPosition(MacSavedPos{"f", "finish", 12, 34, 0, false}));
    job("running");
    job("done");
    // The alarm comes after the job has ended but before the finish move is due. The guard has to
    // look at the state when the move fires, not when it was scheduled, or the line would go to a
    // machine in alarm.
    machine(true, "Alarm");
    executor.advance(1s);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(store->flash(), "Machine in Alarm: unlock ($X) first");
}

TEST(OutlineHull, CornersOnAHundredthGrid) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::vector<Point> hull;
    };
    // Points are rounded to hundredths before the hull is taken, so 1.004, 1.001 and 0.996 all
    // become 1 and the three points merge into one. Halves go away from zero, 0.005 to 0.01 and
    // -0.005 to -0.01, and a point with a NaN is dropped. Each hull starts at its leftmost point,
    // the lower one on a tie, and runs counter-clockwise without points that lie on an edge. 3e7
    // mm is 3e9 hundredths, more than a 32-bit integer can hold.
    const std::vector<Case> cases = {
        {"square with an inner point",
         {{10, 10}, {0, 0}, {5, 5}, {10, 0}, {0, 10}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"collinear", {{0, 0}, {5, 5}, {10, 10}}, {{0, 0}, {10, 10}}},
        {"rounding merges", {{1.004, 2}, {1.001, 2.004}, {0.996, 1.996}}, {{1, 2}}},
        {"halves away from zero", {{0.005, -0.005}, {2, 0}}, {{0.01, -0.01}, {2, 0}}},
        {"no numbers", {{std::nan(""), 1}, {3, 4}}, {{3, 4}}},
        {"negative and positive in order",
         {{-3, 1}, {2, -1}, {-3, -1}},
         {{-3, -1}, {2, -1}, {-3, 1}}},
        {"far beyond the bed", {{3e7, 0}, {1, 1}, {0, 0}}, {{0, 0}, {3e7, 0}, {1, 1}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameOutlineHull(c.points), c.hull);
    }
}

TEST(OutlineHull, BedCheckAllowsAHundredthOutside) {
    // On a bed 300 wide, 300.01 is exactly at the allowance and passes, as does -0.005. In the
    // second list -0.02 is past it, and that one corner fails the whole outline although the other
    // is well inside.
    const std::vector<Point> inside = {{-0.005, 0}, {300.01, 200}};
    const std::vector<Point> outside = {{-0.02, 0}, {10, 10}};
    EXPECT_TRUE(hullOnBed(inside, 300, 200));
    EXPECT_FALSE(hullOnBed(outside, 300, 200));
}

TEST_F(JobPanelTest, OutlineFrameTracesTheHull) {
    struct Case {
        bool isVirtual;
        const char* first;
    };
    for (const Case c :
         {Case{true, "G90 G0 X0.000 Y0.000"}, Case{false, "$J=G90 G21 X0.000 Y0.000 F300"}}) {
        SCOPED_TRACE(c.first);
        session->sentTexts.clear();
        // The jog feed of 200 does not reach the trace: the jog line expected from a real machine
        // carries F300. The simulator is sent plain G0 moves without a feed.
        store->edit([](AppState& s) { s.settings.jogFeed = 200; });
        machine(true, "Idle", c.isVirtual);
        panel->frameHull();
        // M5 turns the laser off and goes out with no delay, ahead of every move, so the outline
        // is traced without burning.
        EXPECT_EQ(sent(), (std::vector<std::string>{"M5"}));
        // The first corner follows M5 after 60 ms and each later one 60 ms after the last. The 240
        // ms below cover four more moves, which makes six lines: M5, four corners and the first
        // corner again to close the outline.
        executor.advance(59ms);
        EXPECT_EQ(sent().size(), 1u);
        executor.advance(1ms);
        EXPECT_EQ(sent().back(), c.first);
        executor.advance(240ms);
        const std::vector<std::string> lines = sent();
        ASSERT_EQ(lines.size(), 6u);
        // Being found at position 0 means the line starts with this text, so the rest of it is not
        // checked here.
        EXPECT_EQ(lines[2].find(c.isVirtual ? "G90 G0 X10.000 Y0.000" : "$J=G90 G21 X10.000"), 0u);
        EXPECT_EQ(lines[5], c.first) << "the outline closes";
        EXPECT_FALSE(panel->tracing());
    }
}

// The trace's moves never go between a job's lines or into a stop's reset pause; a job that
// takes the machine during a trace ends it.
TEST_F(JobPanelTest, AnOutlineTraceGivesWayToAJobAndAStop) {
    machine(true, "Idle", true);
    store->setJobStreaming(true);
    panel->frameHull();
    EXPECT_EQ(store->flash(), "Job running");
    store->setJobStreaming(false);
    // A stop in progress refuses a trace just as a job does, but with its own message.
    runner().stoppingNow = true;
    panel->frameHull();
    EXPECT_EQ(store->flash(), "Still stopping the last job\u2026");
    // Waiting a second shows that the refused presses were dropped and not kept back to run later.
    executor.advance(1s);
    EXPECT_TRUE(sent().empty());

    runner().stoppingNow = false;
    panel->frameHull();
    EXPECT_EQ(sent(), (std::vector<std::string>{"M5"}));
    executor.advance(60ms);
    EXPECT_EQ(sent().size(), 2u);
    // The trace has sent M5 and one corner by now. The job takes the machine before the second
    // corner is due, so the count stays at two and tracing ends by itself.
    store->setJobPreparing(true);
    executor.advance(1s);
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_FALSE(panel->tracing());
}

// The outline traced on the machine takes a held refusal away as the session's framing does; an
// outline that cannot be traced leaves it.
TEST_F(JobPanelTest, AnOutlineTracedOnTheMachineTakesAHeldRefusalAway) {
    MacOOBToast toast(executor);
    // The shared pointer refers to a local object, so it has to be cleared before this test
    // returns. The panel is reset ahead of that.
    MacOOBToast::installShared(&toast);
    const std::string refusal = "Toolpath leaves the bed (X 350.00, Y 10.00).";
    DesignElement hidden = test::rectAt("hidden", 20, 20, 10, 10);
    hidden.visible = false;
    // Two outlines that cannot be traced: one lies past the bed, the other belongs to a hidden
    // element and leaves nothing to frame. Neither sends even M5, so the held refusal has to
    // survive both.
    for (const DesignElement& untraced : {test::rectAt("far", 400, 20, 10, 10), hidden}) {
        SCOPED_TRACE(untraced.id);
        open({untraced});
        toast.hold(refusal);
        panel->frameHull();
        EXPECT_EQ(sent(), std::vector<std::string>{}) << "nothing traced";
        EXPECT_EQ(toast.text(), refusal);
    }
    open({test::rectAt("sq", 0, 0, 10, 10)});
    toast.hold(refusal);
    panel->frameHull();
    EXPECT_EQ(sent(), std::vector<std::string>{"M5"});
    EXPECT_FALSE(toast.held());
    EXPECT_EQ(toast.text(), std::nullopt);
    panel.reset();
    MacOOBToast::installShared(nullptr);
}

TEST_F(JobPanelTest, OneTraceAtATimeAndADisconnectStopsIt) {
    machine(true, "Idle", true);
    panel->frameHull();
    // After 120 ms the first trace has sent M5 and two corners. The second press drops its
    // remaining three moves and begins again from M5, so the list holds 3 + 6 = 9 lines, with none
    // of the old moves mixed into the new trace.
    executor.advance(120ms);
    panel->frameHull();
    executor.advance(1s);
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "M5", "G90 G0 X0.000 Y0.000", "G90 G0 X10.000 Y0.000", "M5",
                          "G90 G0 X0.000 Y0.000", "G90 G0 X10.000 Y0.000", "G90 G0 X10.000 Y10.000",
                          "G90 G0 X0.000 Y10.000", "G90 G0 X0.000 Y0.000"}));

    session->sentTexts.clear();
    panel->frameHull();
    executor.advance(60ms);
    // The link goes after M5 and one corner. The moves still due are not sent, so the count stays
    // at two.
    machine(false, "Idle", true);
    executor.advance(1s);
    EXPECT_EQ(sent().size(), 2u);

    session->sentTexts.clear();
    machine(true, "Idle", true);
    panel->frameHull();
    // The job prepares before the first corner is due, so M5 is all that went out.
    store->setJobPreparing(true);
    executor.advance(1s);
    EXPECT_EQ(sent(), (std::vector<std::string>{"M5"}));
}

TEST_F(JobPanelTest, OutlineFrameRefusals) {
    // The square spans X 295 to 305. Its left edge is on the bed, yet the whole outline is refused
    // and not clipped.
    open({test::rectAt("far", 295, 10, 10, 10)});
    panel->frameHull();
    EXPECT_EQ(store->flash(), "The design is outside the bed, so the frame was not sent.");
    open({});
    panel->frameHull();
    EXPECT_EQ(store->flash(), "Nothing to frame");
    executor.advance(1s);
    EXPECT_TRUE(sent().empty()) << "not even M5";
}

TEST_F(JobPanelTest, RectangleFrameClearsTheScopeLaterUnlessAJobPrepares) {
    ws->setCutSelected(true);
    ws->setSel({"sq"});
    // This frame goes through a session command and not through lines of the panel's own, so the
    // command count shows it. The scope is set first and has to stay while the frame is being
    // worked out.
    panel->frameRect();
    EXPECT_EQ(session->commands, 1);
    EXPECT_EQ(store->jobOnlyIds(), (std::set<std::string>{"sq"}));
    executor.advance(500ms);
    EXPECT_EQ(store->jobOnlyIds(), std::nullopt);

    panel->frameRect();
    // A job begins preparing within the 500 ms. Clearing the scope then would take the selection
    // away from that job, so the pending clear leaves it alone.
    store->setJobPreparing(true);
    executor.advance(1s);
    EXPECT_EQ(store->jobOnlyIds(), (std::set<std::string>{"sq"}));
}

TEST_F(JobPanelTest, GoToOriginPicksItsTarget) {
    // With a user origin the panel sends its own M5 and jog line. With an absolute start it hands
    // the move to the session, so no text is sent and the command count goes up instead.
    ASSERT_TRUE(move->setUserOrigin(Point{15, 30}));
    ws->setStartFrom("user");
    panel->goToJobOrigin();
    EXPECT_EQ(sent(), (std::vector<std::string>{"M5", "$J=G90 G21 X15.000 Y30.000 F800"}));

    session->sentTexts.clear();
    ws->setStartFrom("absolute");
    panel->goToJobOrigin();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(session->commands, 1) << "the session's move to X0 Y0";

    ws->setStartFrom("user");
    // The link is checked before anything is sent, so not even M5 goes out although a user origin
    // is set.
    machine(false, "Idle");
    panel->goToJobOrigin();
    EXPECT_EQ(store->flash(), "Connect device first");
    EXPECT_TRUE(sent().empty());
}

TEST_F(JobPanelTest, ShowLastPositionRecordsOrRefuses) {
    // Nothing is recorded yet, so switching the marker on takes the machine's present position,
    // (7, 9). Switching it off hides the marker and keeps the point.
    panel->toggleShowLast();
    EXPECT_EQ(move->lastJobPos(), (Point{7, 9}));
    EXPECT_TRUE(move->showLast());
    panel->toggleShowLast();
    EXPECT_FALSE(move->showLast());
    EXPECT_EQ(move->lastJobPos(), (Point{7, 9}));

    // With no recorded point and no link there is no position to take, so the switch stays off and
    // the reason is flashed.
    move->setLastJobPosition(std::nullopt);
    machine(false, "Idle");
    panel->toggleShowLast();
    EXPECT_FALSE(move->showLast());
    EXPECT_EQ(store->flash(), "No last position yet");
}

TEST_F(JobPanelTest, PrecisionReadoutAndHighPowerHint) {
    const std::string hint = " \u00b7 high power at least 0.12 mm";
    struct Case {
        const char* quality;
        std::int64_t power;
        bool autoMaterial;
        std::string text;
    };
    // The DPI is 25.4 divided by the interval and rounded: 25.4 / 0.06 = 423.3 gives 423, and 25.4
    // / 0.25 = 101.6 gives 102. The hint needs automatic material on, a power of at least 70 and
    // an interval below 0.12 mm. Power 69 misses it by one, and draft misses it by its interval.
    const std::vector<Case> cases = {
        {"standard", 50, true, "0.10 mm \u00b7 254 DPI"},
        {"fine", 80, true, "0.06 mm \u00b7 423 DPI" + hint},
        {"fine", 69, true, "0.06 mm \u00b7 423 DPI"},
        {"fine", 70, true, "0.06 mm \u00b7 423 DPI" + hint},
        {"fine", 90, false, "0.06 mm \u00b7 423 DPI"},
        {"draft", 90, true, "0.25 mm \u00b7 102 DPI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store->edit([&](AppState& s) {
            s.customParams.emplace();
            s.customParams->power = c.power;
        });
        kv.setBool(precisionKey(kv, "auto"), c.autoMaterial);
        panel->selectQuality(c.quality);
        EXPECT_EQ(precisionInfoText(*store, precision), c.text);
    }
    // The last case left power 90 and automatic material on, so only the interval keeps the hint
    // away: 0.12 is the least it asks for and already meets it.
    panel->selectQuality("custom");
    panel->setCustomMm(0.12);
    EXPECT_EQ(precisionInfoText(*store, precision), "0.12 mm \u00b7 212 DPI") << "0.12 no hint";
    // A custom interval above the range is held at its upper end, so 0.5 is stored as 0.3.
    panel->setCustomMm(0.5);
    EXPECT_DOUBLE_EQ(precisionCustomInterval(kv), 0.3);

    // An unknown quality is ignored, and both the live value and the stored one stay custom. The
    // title lookup differs: an unknown name is given the standard title.
    panel->selectQuality("ultra");
    EXPECT_EQ(precision.quality(), "custom");
    EXPECT_EQ(precisionQuality(kv), "custom");
    EXPECT_EQ(precisionQualityTitle(*store, "fine"), "Fine");
    EXPECT_EQ(precisionQualityTitle(*store, "other"), "Standard");
}

TEST_F(JobPanelTest, SaveGcodeWritesTheProgramUnderASafeName) {
    panel->saveGcode();
    EXPECT_TRUE(panel->saving());
    EXPECT_FALSE(panel->savingShown()) << "a short save shows no progress";
    ASSERT_TRUE(executor.runUntil([&] { return !panel->saving(); }));
    const std::optional<GcodeDoc> doc = panel->exportDoc();
    ASSERT_TRUE(doc.has_value());
    EXPECT_FALSE(doc->text.empty());
    EXPECT_EQ(doc->text.back(), '\n');
    // The last character is a newline and the one before it is not, so the program ends with
    // exactly one.
    EXPECT_NE(doc->text.substr(0, doc->text.size() - 1).back(), '\n');
    EXPECT_EQ(panel->exportName(), "Sign.gcode");
    // The delay for showing progress runs out after the save has finished. It must not turn the
    // progress on for work that is already over.
    executor.advance(JobPanel::kBusyShown);
    EXPECT_FALSE(panel->savingShown());

    // Written on a worker: the outcome is told once the main thread runs again. A failed write
    // says what the menu's exporter says.
    const auto held = std::make_shared<const GcodeDoc>(*doc);
    const std::filesystem::path file = temp.path() / "out.gcode";
    store->setFlash("before");
    panel->writeExport(held, file);
    EXPECT_TRUE(panel->writing());
    // The flash still reads as before because the worker's outcome waits for the executor. The
    // writing flag, in contrast, is already set when the call returns.
    EXPECT_EQ(store->flash(), "before");
    ASSERT_TRUE(executor.runUntil([&] { return !panel->writing(); }));
    EXPECT_EQ(GcodeDoc::read(file).text, doc->text);
    EXPECT_EQ(store->flash(), "G-code saved");
    // The folder "missing" does not exist, so opening the file fails and the failure text is
    // flashed.
    panel->writeExport(held, temp.path() / "missing" / "x.gcode");
    EXPECT_TRUE(panel->writing());
    ASSERT_TRUE(executor.runUntil([&] { return !panel->writing(); }));
    EXPECT_EQ(store->flash(), "Couldn't save the file");
    panel->clearExport();
    EXPECT_FALSE(panel->exportDoc().has_value());

    // An empty design ends within the call: no saving state, no document, only the message. The
    // name is worked out all the same. Of "a/b: c?" only the part after the slash is used, the
    // colon and the space each become an underscore, and nothing is left of the question mark.
    open({}, "a/b: c?");
    panel->saveGcode();
    EXPECT_FALSE(panel->saving());
    EXPECT_FALSE(panel->exportDoc().has_value());
    EXPECT_EQ(store->flash(), "Empty G-code");
    EXPECT_EQ(panel->exportName(), "b__c.gcode");
    EXPECT_EQ(gcodeExportName(nullptr), "job.gcode");
}

TEST_F(JobPanelTest, PickersActThroughTheSession) {
    panel->connectUsb("/dev/ttyUSB0");
    panel->connectSimulator();
    panel->disconnect();
    machine(false, "Idle");
    // Without a link this call does not reach the session, so the count below stays at one.
    panel->disconnect();
    EXPECT_EQ(session->usbPaths, (std::vector<std::string>{"/dev/ttyUSB0"}));
    EXPECT_EQ(session->simulatorConnects, 1);
    EXPECT_EQ(session->disconnects, 1);
    panel->setProfile("V9");
    // A second model built on the same store reads the profile back, which shows that it was
    // stored and not just kept in memory.
    EXPECT_EQ(MacMove(kv, *ws).profile(), "V9");
}

TEST_F(JobPanelTest, DeviceMenuListsThePortsFoundAndNamesTheMachine) {
    std::vector<std::string> found = {"/dev/serial/by-id/usb-1a86-port0", "/dev/ttyACM0"};
    // The lister captures the list by reference, so clearing it later changes what the next
    // refresh finds. The panel keeps its old list until then.
    panel->setPortLister([&] { return found; });
    int changes = 0;
    Connection c = panel->changed().connect([&] { ++changes; });
    panel->refreshPorts();
    EXPECT_EQ(panel->ports(), found);
    EXPECT_EQ(changes, 1);
    // The title is the part after the last slash, and a name without a slash is used whole.
    EXPECT_EQ(serialPortTitle(found[0]), "usb-1a86-port0");
    EXPECT_EQ(serialPortTitle("ttyUSB0"), "ttyUSB0");
    found.clear();
    panel->refreshPorts();
    EXPECT_TRUE(panel->ports().empty());

    // Without a name the connection type supplies the text. A name wins over it once set, and
    // without a link neither counts, though the name is still in the store.
    store->edit([](AppState& s) {
        s.device.connectionType = "simulator";
        s.device.name.reset();
    });
    EXPECT_EQ(jobPanelDeviceText(*store), "Simulator");
    store->edit([](AppState& s) { s.device.name = "Bench laser"; });
    EXPECT_EQ(jobPanelDeviceText(*store), "Bench laser");
    machine(false, "Idle");
    EXPECT_EQ(jobPanelDeviceText(*store), "No Machine");
}

}  // namespace
}  // namespace pelkor

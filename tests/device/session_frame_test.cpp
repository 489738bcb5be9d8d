// session_frame_test.cpp - One-shot and continuous framing, their bounds and their stops.
#include <gtest/gtest.h>

#include "device/session_fixture.h"
#include "gcode/emit/frame_program.h"
#include "model/device/device_profile.h"
#include "platform/key_value_store.h"

namespace pelkor::test {
namespace {

DesignElement rect(std::string id, double x, double y, double w, double h) {
    DesignElement e;
    e.id = std::move(id);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

class FrameTest : public SessionTest {
  protected:
    void SetUp() override {
        SharedProject project = store->createProject("Frame");
        store->editProject(project->id, [](Project& p) {
            p.bedW = 400;
            p.bedH = 400;
            p.elements = {rect("a", 10, 10, 40, 20), rect("b", 100, 100, 10, 10)};
        });
        connectWifi();
        finishSaves();  // no save timer runs out in the middle of a framing check
        clearConsole();
        store->setFlash(std::nullopt);
    }
    void setLoop(bool loop) {
        DeviceProfile profile = DeviceProfile::load(kv, "v75");
        profile.frameLoop = loop;
        profile.query = false;  // framing alone polls: the heartbeat ticks but sends nothing
        ASSERT_TRUE(profile.save(kv, "v75"));
    }
    // The program the session sends for the active project as it is now.
    std::vector<std::string> program() {
        Gcode::FrameResult r =
            Gcode::outlineProgram(kv, *store->activeProject(), ProcessParams(), 2.0);
        EXPECT_EQ(r.kind, Gcode::FrameResult::Kind::FrameProgram);
        return r.lines;
    }
    static std::size_t sentCount(const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return !l.starts_with(";"); });
    }
    // Lets 100 ms pass and waits for the framing task to finish its check: it sleeps again, or
    // sent the next pass and sleeps after it, or ended (`ended` then holds).
    void idleCheck(const std::function<bool()>& ended = nullptr) {
        const std::size_t timers = executor.pendingTimers();
        executor.advance(100ms);
        ASSERT_TRUE(settle([&] { return ended ? ended() : executor.pendingTimers() == timers; }));
    }
};

TEST_F(FrameTest, OneShotSendsEveryLineButComments) {
    store->edit([](AppState& s) { s.customParams = ProcessParams(); });
    const std::vector<std::string> lines = program();
    ASSERT_GT(lines.size(), sentCount(lines)) << "the program has a comment";
    session->frame();
    ASSERT_TRUE(settle([&] { return store->flash() == "Frame sent"; }));
    std::vector<std::string> sent;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(sent),
                 [](const std::string& l) { return !l.starts_with(";"); });
    EXPECT_EQ(responder.lines(), sent);
    EXPECT_EQ(console(),
              (std::vector<std::string>{"> frame " + std::to_string(lines.size()) + " lines"}));
    EXPECT_FALSE(session->frameLooping());
}

// The outline's moves would go between a job's lines or meet a stop's reset and "$X".
TEST_F(FrameTest, AStopUnderWayOrAJobHoldingTheMachineRefusesTheFrame) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* flash;
    } cases[] = {
        {"stopping", [this] { runner().stoppingNow = true; }, "Still stopping the last job\u2026"},
        {"streaming", [this] { store->setJobStreaming(true); }, "Job running"},
        {"preparing", [this] { store->setJobPreparing(true); }, "Still preparing\u2026"},
        {"on the card",
         [this] {
             JobState job;
             job.status = "running";
             store->edit([&job](AppState& s) { s.job = job; });
         },
         "Job running"},
    };
    int framings = 0;
    session->setFrameHook([&framings] { ++framings; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner().stoppingNow = false;
        store->setJobStreaming(false);
        store->setJobPreparing(false);
        store->edit([](AppState& s) { s.job.reset(); });
        store->setFlash(std::nullopt);
        c.setUp();
        session->frame();
        EXPECT_EQ(store->flash(), c.flash);
        EXPECT_FALSE(session->frameLooping());
        executor.runUntil([] { return false; }, 100ms);
        EXPECT_TRUE(responder.lines().empty());
    }
    EXPECT_EQ(framings, 0);
}

// A start while the outline is traced: the outline gives way before its next line.
TEST_F(FrameTest, ContinuousFramingGivesWayToAJob) {
    setLoop(true);
    const std::size_t perPass = sentCount(program());
    responder.onRealtime([](char) { return std::string("<Idle|MPos:0,0,0>\r\n"); });
    session->frame();
    ASSERT_TRUE(settle([&] { return store->flash() == "Frame sent"; }));
    EXPECT_EQ(responder.lines().size(), perPass);
    store->setJobPreparing(true);
    idleCheck([this] { return !session->frameLooping(); });
    executor.advance(1s);
    executor.runUntil([] { return false; }, 100ms);
    EXPECT_FALSE(session->frameLooping());
    EXPECT_EQ(responder.lines().size(), perPass);
}

TEST_F(FrameTest, AnErrorReplyEndsFraming) {
    int count = 0;
    responder.onLine([&count](const std::string&) {
        return ++count == 3 ? std::string("error:15\r\n") : std::string("ok\r\n");
    });
    session->frame();
    ASSERT_TRUE(settle([&] { return store->flash() == "error:15"; }));
    executor.runUntil([] { return false; }, 100ms);
    EXPECT_EQ(responder.lines().size(), 3u);
    EXPECT_EQ(console(), (std::vector<std::string>{"! frame error:15"}));
    EXPECT_FALSE(session->frameLooping());
}

TEST_F(FrameTest, OnlyTheChosenElementsAreFramedAndAnEmptyChoiceMeansAll) {
    const std::size_t all = sentCount(program());
    store->setJobOnlyIds(std::set<std::string>{});
    session->frame();
    ASSERT_TRUE(settle([&] { return store->flash() == "Frame sent"; }));
    EXPECT_EQ(responder.lines().size(), all);
    const std::vector<std::string> full = responder.lines();
    // The outline holds the machine until the head rests after its last move.
    ASSERT_TRUE(drive([&] { return !store->machine().holder(); }));

    store->setFlash(std::nullopt);
    store->setJobOnlyIds(std::set<std::string>{"a"});
    session->frame();
    ASSERT_TRUE(settle([&] { return store->flash() == "Frame sent"; }));
    const std::vector<std::string> lines = responder.lines();
    EXPECT_NE(std::vector<std::string>(lines.begin() + all, lines.end()), full)
        << "a smaller outline";
}

TEST_F(FrameTest, NothingToTraceOrOutsideTheBedSendsNothing) {
    std::vector<std::string> toasts;
    session->setToast([&](const std::string& text) { toasts.push_back(text); });
    int framings = 0;
    session->setFrameHook([&framings] { ++framings; });
    store->setJobShift([](Project& p) {
        p.elements = {rect("far", 5000, 5000, 10, 10)};
        return true;
    });
    session->frame();
    EXPECT_EQ(
        toasts,
        (std::vector<std::string>{"The design is outside the bed, so the frame was not sent."}));
    store->setJobShift([](Project& p) {
        p.elements.clear();
        return true;
    });
    session->frame();
    EXPECT_EQ(store->flash(), "Nothing to frame");
    store->setJobShift([](Project&) { return false; });
    store->setFlash(std::nullopt);
    session->frame();
    EXPECT_EQ(store->flash(), std::nullopt);
    executor.runReady();
    EXPECT_TRUE(responder.lines().empty());
    EXPECT_EQ(framings, 0);
}

TEST_F(FrameTest, AFramingThatGoesToTheMachineIsReportedBeforeItsFirstLine) {
    std::vector<std::size_t> linesAtReport;
    session->setFrameHook([&] { linesAtReport.push_back(responder.lines().size()); });
    session->frame();
    EXPECT_EQ(linesAtReport, std::vector<std::size_t>{0});
    ASSERT_TRUE(settle([&] { return store->flash() == "Frame sent"; }));
    EXPECT_EQ(linesAtReport.size(), 1u);
}

TEST_F(FrameTest, ContinuousFramingWaitsForIdleBetweenPasses) {
    setLoop(true);
    const std::size_t perPass = sentCount(program());
    responder.onRealtime([](char) { return std::string("<Run|MPos:0,0,0>\r\n"); });
    session->frame();
    EXPECT_TRUE(session->frameLooping());
    ASSERT_TRUE(settle([&] { return store->flash() == "Frame sent"; }));
    EXPECT_EQ(responder.lines().size(), perPass);
    // A machine that never reports idle gets the next pass after 600 checks.
    const std::size_t pollsBefore = responder.realtimeBytes().size();
    for (int i = 0; i < 599; ++i) {
        idleCheck();
    }
    EXPECT_EQ(responder.realtimeBytes().size(), pollsBefore + 599) << "one \"?\" per check";
    EXPECT_EQ(responder.lines().size(), perPass);
    idleCheck();
    EXPECT_EQ(responder.lines().size(), 2 * perPass);

    // An idle report lets the next pass start at the next check.
    responder.onRealtime([](char) { return std::string("<Idle|MPos:0,0,0>\r\n"); });
    idleCheck();
    EXPECT_EQ(responder.lines().size(), 3 * perPass);

    // The button stops it: no further pass.
    session->frame();
    EXPECT_FALSE(session->frameLooping());
    EXPECT_EQ(store->flash(), "Continuous framing stopped");
    idleCheck([] { return true; });
    executor.advance(1s);
    executor.runUntil([] { return false; }, 100ms);
    EXPECT_EQ(responder.lines().size(), 3 * perPass);
    EXPECT_EQ(console(),
              (std::vector<std::string>{"> frame " + std::to_string(program().size()) + " lines"}));

    // A press afterwards starts framing anew.
    session->frame();
    EXPECT_TRUE(session->frameLooping());
    EXPECT_TRUE(settle([&] { return responder.lines().size() == 4 * perPass; }));
}

TEST_F(FrameTest, ContinuousFramingStopsAfterTwoHundredPasses) {
    connectSimulator();  // its lines take no real time; it is idle after every pass
    finishSaves();
    setLoop(true);
    session->frame();
    ASSERT_TRUE(settle([&] { return store->flash() == "Frame sent"; }));
    // Each check finds the machine idle and sends another pass, after which the task waits
    // again; a wrong bound fails a check here.
    for (int pass = 1; pass < 200; ++pass) {
        SCOPED_TRACE(pass);
        idleCheck();
        ASSERT_TRUE(session->frameLooping());
    }
    idleCheck([&] { return !session->frameLooping(); });
}

TEST_F(FrameTest, AStopPressWorksEvenWhenNoPassCouldBeBuilt) {
    setLoop(true);
    session->frame();
    ASSERT_TRUE(session->frameLooping());
    store->setJobShift([](Project& p) {
        p.elements.clear();
        return true;
    });
    session->frame();
    EXPECT_FALSE(session->frameLooping());
    EXPECT_EQ(store->flash(), "Continuous framing stopped");
}

}  // namespace
}  // namespace pelkor::test

// job_card_session_test.cpp - A job on the machine's card followed through the live session's
// status polls, on a loopback machine of each board.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/live_device_session.h"
#include "device/session_quiet.h"
#include "job_fixture.h"
#include "link/grbl_responder.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// A card job's record as the card route leaves it, followed by the live session's polls of a
// loopback machine: an access-point board without a card field in its report, or a Marlin
// board answering the poll of its card print. The machine runs a motion line it is sent for
// one poll, as a short move takes.
class CardSession : public JobTest {
  protected:
    CardSession() {
        makeSession = [this](AppStore& st) -> std::unique_ptr<DeviceSession> {
            DeviceLinkOptions o;
            // Every poll here is answered: a loaded machine may take its time to answer.
            o.wifiConnectTimeout = 5s;
            o.wifi.replyTimeout = 5s;
            o.wifi.statusTimeout = 5s;
            o.wifiDialHost = [](const std::string&) { return std::string("127.0.0.1"); };
            auto made = std::make_unique<LiveDeviceSession>(st, std::move(o));
            live = made.get();
            return made;
        };
        responder.onRealtime([this](char byte) {
            if (byte != '?') {
                return std::string();
            }
            const bool moving = running || movePolls.exchange(0) > 0;
            return std::string(moving ? "<Run|MPos:1.000,2.000,0.000|FS:3000,500>\r\n"
                                      : "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
        });
        responder.onLine([this](const std::string& line) {
            if (line.starts_with("G0") || line.starts_with("G1")) {
                movePolls = 1;
            }
            if (line != "M997") {
                return std::string("ok\r\n");
            }
            return std::string(running ? "M997 PRINTING\r\nok\r\n" : "M997 IDLE\r\nok\r\n");
        });
    }
    ~CardSession() override {
        // The link goes before the machine behind it.
        store.reset();
        executor.runReady();
    }

    void connect(bool marlin) {
        store->edit([marlin](AppState& s) { s.settings.mainboard = marlin ? "marlin" : "esp"; });
        std::optional<bool> connected;
        live->connectWifi(
            "127.0.0.1", responder.port(), "ap",
            [&connected](bool ok, const std::optional<std::string>&) { connected = ok; });
        ASSERT_TRUE(executor.runUntil([&connected] { return connected.has_value(); }));
        ASSERT_TRUE(*connected);
        ASSERT_TRUE(quiet());
    }

    // The record the card route leaves once the machine was told to run the file.
    void cardJobStarted() {
        JobState job;
        job.projectId = "proj_ABCDEF1234";
        job.projectName = "Coaster";
        job.status = "running";
        job.total = 24;
        job.transport = "wifi-tcp+sd";
        job.startedAtMs = nowMs();
        store->edit([&job](AppState& s) { s.job = job; });
    }

    // One heartbeat on: its poll reaches the machine, and its reply is taken.
    void poll(bool marlin) {
        const std::size_t asked =
            marlin ? responder.lines().size() : responder.realtimeBytes().size();
        executor.advance(1s);
        ASSERT_TRUE(marlin ? responder.waitForLines(asked + 1)
                           : responder.waitForRealtime(asked + 1));
        ASSERT_TRUE(quiet());
    }
    // One second with the desktop's Move panel shown: its status poll every 250 ms beside the
    // heartbeat.
    void movePanelSecond() {
        for (int i = 0; i < 4; ++i) {
            spawn(executor, live->refreshStatus());
            ASSERT_TRUE(quiet());
            executor.advance(250ms);
            ASSERT_TRUE(quiet());
        }
    }
    // Heartbeats until the runner has ended the running card job from the replies.
    void pollUntilEnded(bool marlin) {
        for (int i = 0; i < 120 && state().job->status == "running"; ++i) {
            poll(marlin);
        }
        ASSERT_NE(state().job->status, "running");
    }
    // Heartbeats while the job's side holds the machine after an end.
    void pollWhileHeld(bool marlin) {
        for (int i = 0; i < 120 && store->machine().holder(); ++i) {
            poll(marlin);
        }
        ASSERT_FALSE(store->machine().holder());
    }
    std::size_t linesReceived(const std::string& line) const {
        const std::vector<std::string> lines = responder.lines();
        return static_cast<std::size_t>(std::ranges::count(lines, line));
    }
    bool quiet() { return sessionQuiet(executor, *live); }

    testing::GrblResponder responder;
    std::atomic<bool> running{false};  // the card runs the file
    std::atomic<int> movePolls{0};     // polls a motion line still keeps the machine running
    LiveDeviceSession* live = nullptr;
};

struct IdleFirst {
    bool marlin;
    int idleSeconds;  // the machine answers idle this long before its file runs
    bool movePanel;   // the Move panel's poll runs beside the heartbeat
};

void PrintTo(const IdleFirst& c, std::ostream* os) {
    *os << (c.marlin ? "Marlin" : "AccessPoint") << " idle " << c.idleSeconds
        << (c.movePanel ? " with the Move panel" : "");
}

class CardSessionTest : public CardSession, public ::testing::WithParamInterface<IdleFirst> {
  protected:
    void second(const IdleFirst& c) {
        if (c.movePanel) {
            movePanelSecond();
        } else {
            poll(c.marlin);
        }
    }
};

TEST_P(CardSessionTest, ACardJobRunsUntilTheMachineHasRunItsFile) {
    const IdleFirst c = GetParam();
    open();
    connect(c.marlin);
    cardJobStarted();
    for (int i = 0; i < c.idleSeconds; ++i) {
        second(c);
    }
    EXPECT_EQ(state().job->status, "running");
    EXPECT_TRUE(state().jobHistory.empty());

    running = true;
    second(c);
    second(c);
    EXPECT_EQ(state().job->status, "running");
    running = false;
    second(c);
    ASSERT_TRUE(executor.runUntil([this] { return state().job->status != "running"; }));
    EXPECT_EQ(state().job->status, "done");
    EXPECT_TRUE(consoleHas(state(), "> job finished (machine idle)"));
    EXPECT_EQ(state().jobHistory.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Boards, CardSessionTest,
                         ::testing::Values(IdleFirst{false, 4, false}, IdleFirst{false, 6, false},
                                           IdleFirst{false, 10, false}, IdleFirst{true, 4, false},
                                           IdleFirst{true, 6, false}, IdleFirst{true, 10, false},
                                           IdleFirst{false, 10, true}, IdleFirst{true, 10, true}),
                         [](const ::testing::TestParamInfo<IdleFirst>& info) {
                             return std::string(info.param.marlin ? "Marlin" : "AccessPoint") +
                                    std::to_string(info.param.idleSeconds) +
                                    (info.param.movePanel ? "WithMovePanel" : "");
                         });

struct HoldEnd {
    const char* name;
    bool marlin;
    bool stopPressed;  // else the window passes
};

void PrintTo(const HoldEnd& c, std::ostream* os) {
    *os << c.name;
}

class CardHoldTest : public CardSession, public ::testing::WithParamInterface<HoldEnd> {};

// Idle with no sign of its file: the card may still start it, so nothing else goes to the
// machine until the window for that has passed or a Stop has reset the machine. The screens
// hear when the machine is free again.
TEST_P(CardHoldTest, AfterAnUnconfirmedEndTheMachineStaysTheJobsUntilItsWindowPassesOrAStop) {
    const HoldEnd c = GetParam();
    open();
    connect(c.marlin);
    std::vector<std::optional<MachineUse>> told;  // the holder as each job notice left it
    const Connection watch = store->changed().connect([this, &told](StoreChange change) {
        if (touches(change, StoreChange::Job)) {
            told.push_back(store->machine().holder());
        }
    });
    cardJobStarted();
    pollUntilEnded(c.marlin);
    ASSERT_EQ(state().job->error, "uncertain");
    const double endedAt = nowMs();

    EXPECT_EQ(store->machine().holder(), MachineUse::Job);
    runner->start();
    EXPECT_EQ(store->flash(), "Job already running");
    EXPECT_FALSE(store->jobPreparing());
    live->sendText("G0 X5 F600");
    EXPECT_EQ(store->flash(), "Job running");
    EXPECT_FALSE(store->machine().take(MachineUse::Frame));

    if (c.stopPressed) {
        runner->requestStop();
        ASSERT_TRUE(executor.runUntil([this] { return !runner->stopping(); }));
        EXPECT_EQ(state().job->error, "stopped");
        if (c.marlin) {
            EXPECT_EQ(linesReceived("M26"), 1u);
        } else {
            EXPECT_NE(responder.realtimeBytes().find('\x18'), std::string::npos);
        }
    } else {
        const double window = static_cast<double>(LiveJobRunner::kCardStartWindow.count());
        while (nowMs() + 1000 < endedAt + window) {
            poll(c.marlin);
            ASSERT_EQ(store->machine().holder(), MachineUse::Job) << nowMs() - endedAt;
        }
        // Let go by itself, whether a poll comes or not.
        executor.advance(2s);
        EXPECT_EQ(state().job->error, "uncertain");
    }
    ASSERT_TRUE(executor.runUntil([this] { return !store->machine().holder(); }));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), std::nullopt);
    EXPECT_EQ(linesReceived("G0 X5 F600"), 0u);

    runner->start();
    EXPECT_TRUE(store->jobPreparing());
    EXPECT_NE(store->flash(), "Job already running");
}

INSTANTIATE_TEST_SUITE_P(Ends, CardHoldTest,
                         ::testing::Values(HoldEnd{"AccessPointWindowPasses", false, false},
                                           HoldEnd{"MarlinWindowPasses", true, false},
                                           HoldEnd{"AccessPointStopped", false, true},
                                           HoldEnd{"MarlinStopped", true, true}),
                         [](const ::testing::TestParamInfo<HoldEnd>& info) {
                             return std::string(info.param.name);
                         });

class CardLateTest : public CardSession, public ::testing::WithParamInterface<bool> {};

// A board that opens its file some seconds after the runner gave up waiting gets its job back.
// A Marlin board's poll answers for its card print, so its idle ends the job done; a bare run
// word says nothing of the file, so its idle ends it unconfirmed again, not done.
TEST_P(CardLateTest, ABoardThatRunsItsFileAfterAnUnconfirmedEndGetsItsJobBack) {
    const bool marlin = GetParam();
    open();
    connect(marlin);
    cardJobStarted();
    pollUntilEnded(marlin);
    ASSERT_EQ(state().job->error, "uncertain");
    for (int i = 0; i < 5; ++i) {
        poll(marlin);
    }

    running = true;
    poll(marlin);
    EXPECT_EQ(state().job->status, "running");
    EXPECT_FALSE(state().job->error);
    EXPECT_TRUE(
        consoleHas(state(), "! machine still runs the card job: shown running until it ends"));
    poll(marlin);
    running = false;
    poll(marlin);
    poll(marlin);
    if (marlin) {
        EXPECT_EQ(state().job->status, "done");
        EXPECT_EQ(state().jobHistory.size(), 1u);
        return;
    }
    EXPECT_EQ(state().job->status, "running");
    pollUntilEnded(marlin);
    EXPECT_EQ(state().job->error, "uncertain");
    EXPECT_TRUE(state().jobHistory.empty());
    EXPECT_FALSE(consoleHas(state(), "> job finished (machine idle)"));
    EXPECT_EQ(store->machine().holder(), MachineUse::Job);
}

INSTANTIATE_TEST_SUITE_P(Boards, CardLateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Marlin" : "AccessPoint";
                         });

// The user's console move after an unconfirmed end: refused while the card may still start
// its file, and once taken its run is not the card's. The job never ends done for it.
TEST_F(CardSession, TheUsersOwnMotionAfterAnUnconfirmedEndNeverEndsTheJobDone) {
    open();
    connect(false);
    cardJobStarted();
    pollUntilEnded(false);
    ASSERT_EQ(state().job->error, "uncertain");

    for (bool windowPassed : {false, true}) {
        SCOPED_TRACE(windowPassed);
        if (windowPassed) {
            pollWhileHeld(false);
        }
        const std::size_t moves = linesReceived("G0 X5 F600");
        live->sendText("G0 X5 F600");
        ASSERT_TRUE(quiet());
        EXPECT_EQ(linesReceived("G0 X5 F600"), moves + (windowPassed ? 1 : 0));
        poll(false);
        poll(false);
        poll(false);
        EXPECT_EQ(state().job->status, "error");
        EXPECT_EQ(state().job->error, "uncertain");
        EXPECT_TRUE(state().jobHistory.empty());
        EXPECT_FALSE(consoleHas(state(), "> job finished (machine idle)"));
    }
}

}  // namespace
}  // namespace pelkor::test

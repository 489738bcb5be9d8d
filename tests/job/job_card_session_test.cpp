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
// board answering the poll of its card print.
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
            return std::string(running ? "<Run|MPos:1.000,2.000,0.000|FS:3000,500>\r\n"
                                       : "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
        });
        responder.onLine([this](const std::string& line) {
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
    std::size_t linesReceived(const std::string& line) const {
        const std::vector<std::string> lines = responder.lines();
        return static_cast<std::size_t>(std::ranges::count(lines, line));
    }
    bool quiet() { return sessionQuiet(executor, *live); }

    testing::GrblResponder responder;
    std::atomic<bool> running{false};  // the card runs the file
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

}  // namespace
}  // namespace pelkor::test

// simulator_transport_test.cpp - The simulated GRBL machine, run in virtual time.
#include "link/simulator_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/line_protocol.h"
#include "link/link_errors.h"
#include "platform/error.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Drives a simulated GRBL machine with command lines and real-time bytes and checks its replies,
// its status reports and the virtual time spent. In the fixture a sleeping call moves the clock on
// by itself, so send() returns at once in real time, and a test advances the clock by hand to let
// a jog run. where() asks for a fresh status report and cuts it down to state and machine
// position. The tests that must look at a homing half way use HeldTime instead, where sleeps
// block, so each command runs on its own thread.
class SimulatorTransportTest : public ::testing::Test {
  protected:
    // Must stay above sim, which is constructed from it: members are initialised in the order they
    // are declared.
    ManualSteadyTime time;
    SimulatorTransport sim{time};
    CancelToken token;

    std::string send(const std::string& line) { return sim.send(line, token); }
    std::string status() { return sim.sendRealtime(realtime::kStatus, token); }
    // "<State|MPos:x,y,z|FS:0,0|WCO:...>" -> "State x,y,z"
    std::string where() {
        std::string line = status();
        auto bar = line.find('|');
        // The 5 skips "MPos:" itself. The search for the closing bar then starts at the numbers,
        // or it would find the bar in front of MPos again.
        auto mpos = line.find("MPos:") + 5;
        auto end = line.find('|', mpos);
        return line.substr(1, bar - 1) + " " + line.substr(mpos, end - mpos);
    }
};

TEST_F(SimulatorTransportTest, StartsIdleAtTheOriginThroughBothPaths) {
    const std::string idle = "<Idle|MPos:0.000,0.000,0.000|FS:0,0|WCO:0.000,0.000,0.000>";
    EXPECT_EQ(status(), idle);
    EXPECT_EQ(send("?"), idle);
    EXPECT_EQ(sim.type(), "simulator");
    EXPECT_TRUE(sim.isVirtual());
    EXPECT_FALSE(sim.connected());
    EXPECT_EQ(sim.name(), "PELKOR Simulator");
}

// Three lines at 8 ms each make the 24 ms; the status query and the feed hold after them leave the
// clock where it was.
TEST_F(SimulatorTransportTest, EveryLineIsAnsweredAfterEightMilliseconds) {
    auto start = time.now();
    EXPECT_EQ(send("G0 X1"), "ok");
    EXPECT_EQ(send("\r\n"), "ok");  // an empty command too
    EXPECT_EQ(sim.query("$$", 4000ms, "ok", token), "ok");
    EXPECT_EQ(time.now() - start, 24ms);
    status();
    sim.sendRealtime(realtime::kFeedHold, token);
    EXPECT_EQ(time.now() - start, 24ms) << "real-time commands answer at once";
}

TEST_F(SimulatorTransportTest, AJogMovesLinearlyInTime) {
    EXPECT_EQ(send("$J=G91 X10 F600"), "ok");  // 10 mm at 10 mm/s
    time.advance(500ms);
    EXPECT_EQ(where(), "Jog 5.000,0.000,0.000");
    time.advance(500ms);
    EXPECT_EQ(where(), "Idle 10.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, AJogNeedsAPositiveFeed) {
    // The last line fails although it names a feed: in "F 600" the space parts the letter from its
    // number, so no feed is read.
    for (const char* line : {"$J=G91 X10", "$J=G91 X10 F0", "$J=G91 X10 F-5", "$J=G91 X10 F 600"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(send(line), "error:22");
        EXPECT_EQ(where(), "Idle 0.000,0.000,0.000");
    }
}

TEST_F(SimulatorTransportTest, JogsStayOnTheBedWithinATolerance) {
    sim.setBedSize(400, 300);
    struct Case {
        const char* line;
        const char* reply;
    };
    // The tolerance lies between the two X cases: 0.0005 mm past the edge passes, 0.002 mm does
    // not. The last case brings X and Y back to 0, which the final check relies on.
    const Case cases[] = {
        {"$J=G90 X400.0005 F60000", "ok"},     {"$J=G90 X400.002 F60000", "error:15"},
        {"$J=G90 X-0.002 F60000", "error:15"}, {"$J=G90 Y300.002 F60000", "error:15"},
        {"$J=G90 Y-0.002 F60000", "error:15"}, {"$J=G90 X0 Y0 Z-50 F60000", "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(send(c.line), c.reply);
        // Ends each accepted jog before the next one: F60000 is 1000 mm/s, so even the 400 mm
        // across the bed take only 0.4 s.
        time.advance(10s);
    }
    EXPECT_EQ(where(), "Idle 0.000,0.000,-50.000") << "Z is not limited";
}

TEST_F(SimulatorTransportTest, WorkOffsetsShiftAbsoluteTargets) {
    send("G0 X12 Y7");
    // Names the current spot work zero, so the offset becomes the machine position, 12 and 7. An
    // absolute target then has it added: X5 Y5 lands on 17 and 12.
    EXPECT_EQ(send("G92 X0 Y0"), "ok");
    EXPECT_NE(status().find("|WCO:12.000,7.000,0.000>"), std::string::npos);
    send("G0 X5 Y5");
    EXPECT_EQ(where(), "Idle 17.000,12.000,0.000");
    send("$J=G90 X0 Y0 F6000");
    // The jog covers about 7.1 mm at 100 mm/s, so it is over well within the second.
    time.advance(1s);
    EXPECT_EQ(where(), "Idle 12.000,7.000,0.000");
    EXPECT_EQ(send("G92.1"), "ok");
    EXPECT_NE(status().find("|WCO:0.000,0.000,0.000>"), std::string::npos);
}

TEST_F(SimulatorTransportTest, PlainMovesJumpAndFollowTheDistanceMode) {
    // A bed smaller than the moves below shows that plain moves, unlike jogs, are not checked
    // against it.
    sim.setBedSize(10, 10);
    send("G0 X12");
    send("G92 X0");  // X offset 12
    send("G0 X5");   // absolute: 5 + 12, beyond the bed
    EXPECT_EQ(where(), "Idle 17.000,0.000,0.000");
    // The mode outlasts its line: both G1 X1 moves add 1 to 17.
    send("G91");
    send("G1 X1");
    send("G1 X1");
    EXPECT_EQ(where(), "Idle 19.000,0.000,0.000");
    // Incremental gives 19 + 5 = 24; absolute would give 5 + 12 = 17.
    send("G90 G91 X5");  // both words: incremental wins
    EXPECT_EQ(where(), "Idle 24.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, AxisWordsAreReadLikeTheMachineReadsThem) {
    struct Case {
        const char* line;
        const char* where;
    };
    // The cases build on each other, each starting where the one before ended. Reading a number
    // stops at the "e", so X1e3 is 1, and "X 5" with a space moves nothing. The M3 line leaves the
    // axes alone despite its X9.
    const Case cases[] = {
        {"G0 X1e3", "Idle 1.000,0.000,0.000"},     {"G0 X-.5", "Idle -0.500,0.000,0.000"},
        {"G0 X 5", "Idle -0.500,0.000,0.000"},     {"g0 x2 y3", "Idle 2.000,3.000,0.000"},
        {"G0 X+4.", "Idle 4.000,3.000,0.000"},     {"G00 Z1.25", "Idle 4.000,3.000,1.250"},
        {"M3 S1000 X9", "Idle 4.000,3.000,1.250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(send(c.line), "ok");
        EXPECT_EQ(where(), c.where);
    }
}

TEST_F(SimulatorTransportTest, AHomingIsAnsweredOnceTheMachineIsHome) {
    send("G0 X10 Y10");
    const auto start = time.now();
    EXPECT_EQ(send("$H"), "ok");
    EXPECT_EQ(time.now() - start, 808ms) << "its 8 ms, then the homing's 0.8 s";
    EXPECT_EQ(where(), "Idle 0.000,0.000,0.000");
}

// Time that a test moves by hand, whose sleeps wait until the test has moved it past their
// end: a call that sleeps can be watched from the test while it waits.
class HeldTime final : public SteadyTime {
  public:
    Duration now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // Registers its end time and blocks until an advance reaches it. The end is worked out under
    // the same lock that registers it, so no advance can slip in between. A cancelled token is
    // noticed when changed_ next wakes the wait.
    void sleepFor(Duration delay, const CancelToken& token) const override {
        std::unique_lock lock(mutex_);
        const Duration until = now_ + delay;
        // Keeps the iterator, so that erasing later removes this call's own entry and not another
        // one with the same end time.
        const auto mine = sleeps_.insert(until);
        changed_.notify_all();
        changed_.wait(lock, [&] { return now_ >= until || token.cancelled(); });
        // Leaves the set before a cancellation can throw, so waitForSleepers() never counts a call
        // that has gone.
        sleeps_.erase(mine);
        changed_.notify_all();
        token.throwIfCancelled();
    }
    void advance(Duration span) {
        {
            std::lock_guard lock(mutex_);
            now_ += span;
        }
        changed_.notify_all();
    }
    // Waits until exactly `count` calls sleep, each until a time still to come: every call the
    // last advance woke has gone on to its next sleep or returned.
    bool waitForSleepers(std::size_t count) const {
        std::unique_lock lock(mutex_);
        // The 10 s are real time: a call that never gets to its sleep fails the test instead of
        // hanging it.
        return changed_.wait_for(lock, 10s, [&] {
            // The count alone is not enough. Right after an advance, a woken call still has its
            // old entry in the set until it gets the lock, and that entry would be taken for a new
            // sleep.
            return sleeps_.size() == count &&
                   std::ranges::all_of(sleeps_, [&](Duration until) { return until > now_; });
        });
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Duration now_{};
    // A multiset, because two calls may sleep until the same moment and must still count as two.
    mutable std::multiset<Duration> sleeps_;
};

TEST(SimulatorHomingTest, AHomingShowsItsStateAndTheLinesThatCameMeanwhileRunOnceHome) {
    HeldTime time;
    SimulatorTransport sim{time};
    CancelToken token;
    const auto where = [&] {
        const std::string line = sim.sendRealtime(realtime::kStatus, token);
        return line.substr(1, line.find("|WCO") - 1);
    };
    // Each send runs on its own thread, since it blocks until this test moves the time past its
    // sleep.
    auto moved = std::async(std::launch::async, [&] { return sim.send("G0 X10 Y10", token); });
    ASSERT_TRUE(time.waitForSleepers(1));
    time.advance(8ms);
    ASSERT_EQ(moved.get(), "ok");

    auto homed = std::async(std::launch::async, [&] { return sim.send("$H", token); });
    ASSERT_TRUE(time.waitForSleepers(1));
    time.advance(8ms);  // the line's own 8 ms: the homing starts
    ASSERT_TRUE(time.waitForSleepers(1));
    time.advance(400ms);
    ASSERT_TRUE(time.waitForSleepers(1));
    // Half of the 800 ms homing has passed, so each axis is half way from 10 to 0.
    EXPECT_EQ(where(), "Home|MPos:5.000,5.000,0.000|FS:0,0");
    EXPECT_EQ(homed.wait_for(0s), std::future_status::timeout) << "answered before it is home";
    auto after = std::async(std::launch::async, [&] { return sim.send("G0 Y1", token); });
    // One sleeper is the homing, the other the new move in its own 8 ms.
    ASSERT_TRUE(time.waitForSleepers(2));
    time.advance(8ms);  // the move's 8 ms pass; it waits for the homing
    ASSERT_TRUE(time.waitForSleepers(2));
    // 408 of 800 ms are over, so 49 % of the 10 mm is left: 4.9.
    EXPECT_EQ(where(), "Home|MPos:4.900,4.900,0.000|FS:0,0");

    // Completes the homing's 800 ms: 400 + 8 + 392.
    time.advance(392ms);
    EXPECT_EQ(homed.get(), "ok");
    EXPECT_EQ(after.get(), "ok");
    // Y stands at 1 only because the move ran after the homing; run earlier, it would have been
    // brought back to 0.
    EXPECT_EQ(where(), "Idle|MPos:0.000,1.000,0.000|FS:0,0")
        << "the machine ends its homing, then runs what waited";
}

// A hold changes the state that is shown, not the motion: the position goes on as if there were
// none. The jog's end does not lift the hold either; that takes a cycle start.
TEST_F(SimulatorTransportTest, AHoldDoesNotStopTheClockOfAJog) {
    send("$J=G91 X10 F600");
    sim.sendRealtime(realtime::kFeedHold, token);
    time.advance(500ms);
    EXPECT_EQ(where(), "Hold:0 5.000,0.000,0.000");
    sim.sendRealtime(realtime::kCycleStart, token);
    EXPECT_EQ(where(), "Jog 5.000,0.000,0.000");
    sim.sendRealtime(realtime::kFeedHold, token);
    time.advance(1s);
    EXPECT_EQ(where(), "Hold:0 10.000,0.000,0.000");
    sim.sendRealtime(realtime::kCycleStart, token);
    EXPECT_EQ(where(), "Idle 10.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, JogCancelAndResetStopAJogWhereItIs) {
    // The jog cancel comes in two spellings, as the character U+0085 in text and as the bare byte
    // 0x85, and both must work.
    const std::pair<const char*, std::string> stops[] = {
        {"jog cancel", "\u0085"}, {"jog cancel byte", "\x85"}, {"reset", "\x18"}};
    for (const auto& [name, byte] : stops) {
        SCOPED_TRACE(name);
        // Back to the origin, as the round before left X at 2.5.
        send("G0 X0");
        send("$J=G91 X10 F600");
        sim.sendRealtime(realtime::kFeedHold, token);
        time.advance(250ms);
        EXPECT_EQ(sim.sendRealtime(byte, token), "");
        time.advance(1s);
        bool reset = byte == "\x18";
        // 250 ms at 10 mm/s give 2.5 mm, and the further second adds nothing. A reset also lifts
        // the hold, while a jog cancel leaves it on, hence the cycle start before the next round.
        EXPECT_EQ(where(), reset ? "Idle 2.500,0.000,0.000" : "Hold:0 2.500,0.000,0.000");
        sim.sendRealtime(realtime::kCycleStart, token);
    }
}

TEST(SimulatorHomingTest, AResetEndsAHomingWhereItHasGot) {
    HeldTime time;
    SimulatorTransport sim{time};
    CancelToken token;
    auto homed = std::async(std::launch::async, [&] { return sim.send("$H", token); });
    ASSERT_TRUE(time.waitForSleepers(1));
    time.advance(8ms);
    // The homing must have begun before the reset is sent, or there would be nothing to end.
    ASSERT_TRUE(time.waitForSleepers(1));
    sim.sendRealtime(realtime::kSoftReset, token);
    // Far short of the 800 ms, so only the reset can have let the homing return.
    time.advance(20ms);  // the homing looks again within this
    EXPECT_EQ(homed.get(), "ok");
    EXPECT_EQ(sim.sendRealtime(realtime::kStatus, token).substr(0, 5), "<Idle");
}

TEST_F(SimulatorTransportTest, ASecondIncrementalJogStartsFromTheFirstOnesEnd) {
    send("$J=G91 X10 F600");
    time.advance(500ms);
    // The first jog runs on during this line's 8 ms: 508 ms at 10 mm/s give 5.080. The target is
    // 10 + 10 = 20, not 15.08.
    send("$J=G91 X10 F600");  // measured from X 10; starts from where the machine is
    EXPECT_EQ(where(), "Jog 5.080,0.000,0.000");  // its own 8 ms included
    time.advance(2s);
    EXPECT_EQ(where(), "Idle 20.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, LowerCaseLinesBehaveLikeUpperCase) {
    EXPECT_EQ(send("$j=g91 x10 f600"), "ok");
    time.advance(1s);
    EXPECT_EQ(where(), "Idle 10.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, SoftResetEndsAHoldAtOnce) {
    send("$J=G91 X10 F600");
    sim.sendRealtime(realtime::kFeedHold, token);
    auto start = time.now();
    sim.softReset(token);
    EXPECT_EQ(time.now(), start);
    EXPECT_EQ(where(), "Idle 0.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, StreamingSkipsBlanksAndCommentsAndIgnoresRejections) {
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    StreamHooks hooks;
    hooks.progress = [&](std::size_t done, std::size_t total) {
        progress.emplace_back(done, total);
    };
    auto start = time.now();
    // X ends at 3, so the far jog was not carried out, yet the stream went on to G0 Y4. Progress
    // counts all five entries, the skipped ones too.
    sim.stream({"", "; comment G0 X99", "G0 X3", "$J=G90 X9999 F100", "G0 Y4"}, hooks, token);
    EXPECT_EQ(time.now() - start, 24ms) << "three lines executed, 8 ms each";
    EXPECT_EQ(where(), "Idle 3.000,4.000,0.000");
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress.back(), std::make_pair(std::size_t{5}, std::size_t{5}));
}

TEST_F(SimulatorTransportTest, StreamingPausesInFortyMillisecondStepsAndCancels) {
    int asked = 0;
    StreamHooks hooks;
    // Paused for the first two questions: two sleeps of 40 ms and the line's 8 ms make 88.
    hooks.isPaused = [&] { return ++asked <= 2; };
    auto start = time.now();
    sim.stream({"G0 X1"}, hooks, token);
    EXPECT_EQ(time.now() - start, 88ms);

    // Paused for good, so only the cancellation can end this stream; X stays at 1 because the line
    // is not run.
    hooks.isPaused = [] { return true; };
    hooks.isCancelled = [] { return true; };
    EXPECT_THROW(sim.stream({"G0 X2"}, hooks, token), CancelledError);
    EXPECT_EQ(where(), "Idle 1.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, ACancelledTokenEndsTheLineWait) {
    token.cancel();
    EXPECT_THROW(send("G0 X1"), CancelledError);
    EXPECT_THROW(sim.stream({"G0 X1"}, {}, token), CancelledError);
    // The status query still answers with the cancelled token, and shows that neither call moved
    // the machine.
    EXPECT_EQ(where(), "Idle 0.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, ACommandHoldingTwoLinesIsRefused) {
    try {
        send("G0 X1\nG0 X2");
        FAIL() << "accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kNotOneLine);
    }
    // The command is refused as a whole; its first line does not run either.
    EXPECT_EQ(where(), "Idle 0.000,0.000,0.000");
}

TEST_F(SimulatorTransportTest, TheSessionSetsTheFlagsAndDisconnectOnlyClearsConnected) {
    sim.setConnected(true);
    EXPECT_TRUE(sim.connected());
    sim.sendRealtime(realtime::kFeedHold, token);
    sim.setHeld(false);
    // Clears a flag only: the line sent next is still answered and carried out.
    sim.disconnect();
    EXPECT_FALSE(sim.connected());
    EXPECT_EQ(send("G0 X1"), "ok");
    EXPECT_EQ(where(), "Idle 1.000,0.000,0.000");
}

}  // namespace
}  // namespace pelkor

// ble_nus_transport_test.cpp - The Bluetooth LE link over the hub, against a scripted central.
#include "link/ble_nus_transport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/ble_hub.h"
#include "link/fake_ble_central.h"
#include "link/line_protocol.h"
#include "link/link_errors.h"
#include "platform/error.h"
#include "platform/steady_time.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using testing::FakeBleCentral;
using testing::uartPeripheral;

// Drives a BleNusTransport through a real BleHub down to FakeBleCentral, which answers each line
// on the thread that writes it. A test scripts the machine's replies with onLine(), connects, then
// sends single lines or streams a program and compares the outcome with what the fake recorded.
// Time-outs are measured on a ManualSteadyTime, so waits of 8 s or 180 s are checked as clock
// differences. A handler that returns an empty string plays a machine that stays silent; notify()
// then plays late or unprompted output.
constexpr const char* kMachine = "C8:2B:96:11:22:33";

// The error code and text a call fails with; {0, ""} when it returns.
template <class Fn>
std::pair<int, std::string> failureOf(Fn&& fn) {
    // Only Error is turned into a pair; an exception of another type passes through to the test
    // framework and fails the test.
    try {
        fn();
    } catch (const Error& error) {
        return {error.code(), error.description()};
    }
    return {0, ""};
}

class BleNusTransportTest : public ::testing::Test {
  protected:
    // Declaration order matters: the hub is built from the central, the executor and the clock,
    // and the link from the hub, so each must exist before its user and outlive it.
    std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>();
    VirtualExecutor main;
    ManualSteadyTime time;
    BleHub hub{central, main, time};
    BleNusTransport link{hub, kMachine, "PELKOR L1"};
    CancelToken token;

    // Gathers the (done, total) pairs of every stream in one test and is never cleared, so a
    // second stream in the same test adds to the first one's.
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    StreamHooks hooks;

    BleNusTransportTest() {
        hooks.progress = [this](std::size_t done, std::size_t total) {
            progress.emplace_back(done, total);
        };
        // The fake needs both calls before a connection: add() supplies the services it lists for
        // this id, and know() makes knows() answer true for it.
        central->add(uartPeripheral(kMachine));
        central->know(kMachine);
    }

    void connect() {
        hub.connect(link.id(), token);
        // A failed ASSERT returns from this helper only, so the test body goes on after it.
        ASSERT_TRUE(link.connected());
    }
};

TEST_F(BleNusTransportTest, IsTheHubsConnection) {
    EXPECT_EQ(link.type(), "ble");
    EXPECT_FALSE(link.isVirtual());
    EXPECT_EQ(link.displayName(), "PELKOR L1");
    EXPECT_FALSE(link.connected());
    connect();
    link.disconnect();
    EXPECT_FALSE(hub.connected());
    EXPECT_EQ(failureOf([&] { link.send("G0", token); }),
              std::make_pair(linkerr::kNotConnected,
                             std::string("BLE is disconnected; reconnect and try again")));
}

TEST_F(BleNusTransportTest, SendQueryAndStatusGoThroughTheHub) {
    // The replies are cut into 20-byte notifications. The 42 bytes for "$I" arrive as 20, 20 and
    // 2, and the first piece ends just before the "\r\n" of the version line, so the link has to
    // join pieces before it can split lines.
    central->onLine([](const std::string& line) {
        return line == "$I" ? std::string("[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n")
                            : std::string("ok\r\n");
    });
    connect();
    EXPECT_EQ(link.send("G90", token), "ok");
    EXPECT_EQ(link.query("$I", 1000ms, std::nullopt, token),
              "[VER:1.1h.20190825:]\n[OPT:V,15,128]\nok\n");
    EXPECT_EQ(link.sendRealtime("?", token), FakeBleCentral::kIdleReport);

    // From here no line is answered, so the send has to give up by itself after at least 8 s on
    // the clock.
    central->onLine([](const std::string&) { return std::string(); });
    const auto before = time.now();
    EXPECT_EQ(failureOf([&] { link.send("G4 P20", token); }).first, linkerr::kTimedOut);
    EXPECT_GE(time.now() - before, 8s);
}

TEST_F(BleNusTransportTest, SoftResetPausesThenUnlocksWhateverTheUnlockAnswers) {
    central->onLine([](const std::string&) { return std::string(); });  // "$X" unanswered
    connect();
    const auto before = time.now();
    EXPECT_NO_THROW(link.softReset(token));
    // The hex escape ends at '$', which is no hex digit, so this is the reset byte 0x18 followed
    // by the line "$X".
    EXPECT_EQ(central->writtenBytes(), "\x18$X\n");
    // The two waits add up: the pause after the reset byte, then the full time-out of the
    // unanswered "$X", whose failure softReset() must not pass on.
    EXPECT_GE(time.now() - before, 200ms + 8s);
    EXPECT_TRUE(link.connected()) << "a soft reset leaves the connection up";
}

// A reset, a restart or a new connection drops every line the machine had not answered:
// nothing is owed after it.
TEST_F(BleNusTransportTest, AResetARestartOrANewConnectionForgivesTheRepliesOwed) {
    struct Case {
        const char* name;
        std::function<void()> forgive;
    };
    const Case cases[] = {
        {"a soft reset", [&] { link.softReset(token); }},
        {"the start-up banner", [&] { central->notify("\r\nGrbl 1.1h ['$' for help]\r\n"); }},
        {"a new connection",
         [&] {
             link.disconnect();
             connect();
         }},
    };
    // "G0 X1" gets a reply unlike the usual "ok", so the test can tell that the answer returned
    // belongs to that line.
    central->onLine([](const std::string& line) {
        if (line == "$H") {
            return std::string();
        }
        return std::string(line == "G0 X1" ? "error:2\r\n" : "ok\r\n");
    });
    connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first leaves one reply owed, for "$H". Were it still owed after the forgiving
        // step, "error:2" would be taken as the answer to "$H" and the send would wait on until
        // its time-out.
        EXPECT_EQ(failureOf([&] { link.send("$H", token); }).first, linkerr::kTimedOut);
        const auto before = time.now();
        c.forgive();
        EXPECT_EQ(link.send("G0 X1", token), "error:2");
        EXPECT_LT(time.now() - before, 8s) << "a reply was taken as one owed from before";
    }
}

TEST_F(BleNusTransportTest, AProgramIsSentLineByLineWithSkipsCounted) {
    connect();
    // The empty line and the comment never reach the machine but still count, so progress runs 1,
    // 2, 3 of 3 with a single line written. That line arrives without its outer blanks.
    link.stream({"", "; outline", "  G1 X1 F600  "}, hooks, token);
    EXPECT_EQ(central->lines(), std::vector<std::string>{"G1 X1 F600"});
    using P = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(progress, (std::vector<P>{{1, 3}, {2, 3}, {3, 3}}));
    link.stream({}, hooks, token);
    EXPECT_EQ(progress.size(), 3u) << "an empty program reports nothing";
}

TEST_F(BleNusTransportTest, RepliesStopTheStreamWhereTheRuleSays) {
    // The same error:8 is given for "G1 X9" and "m5", so only the line decides whether it stops
    // the stream. The handler matches "m5" exactly, which also needs the link to trim " m5 " and
    // keep its case.
    central->onLine([](const std::string& line) {
        if (line == "G1 X9" || line == "m5") {
            return std::string("error:8\r\n");
        }
        if (line == "G1 X7") {
            return std::string("error:20\r\n");
        }
        if (line == "G1 X8") {
            return std::string("error\r\n");
        }
        if (line == "M05") {
            return std::string("ALARM:3\r\n");
        }
        return std::string("ok\r\n");
    });
    connect();
    // These must not stop the stream: error:20, an error without a number, and any error on a
    // laser-off line.
    EXPECT_NO_THROW(link.stream({"G1 X7", "G1 X8", " m5 "}, hooks, token));
    EXPECT_EQ(failureOf([&] {
                  link.stream({"G1 X1", "G1 X9", "G1 X2"}, hooks, token);
              }),
              std::make_pair(linkerr::kStreamStopped, std::string("GRBL error:8 at line 2")));
    EXPECT_EQ(failureOf([&] { link.stream({"M05"}, hooks, token); }),
              std::make_pair(linkerr::kStreamStopped, std::string("GRBL ALARM:3 at line 1")))
        << "an alarm stops even a laser-off line";
}

TEST_F(BleNusTransportTest, AStartUpBannerInPlaceOfAReplyEndsTheStreamAsARestart) {
    central->onLine([](const std::string& line) {
        return line == "G1 X2" ? std::string("\r\nGrbl 1.1h ['$' for help]\r\n")
                               : std::string("ok\r\n");
    });
    connect();
    const auto before = time.now();
    EXPECT_EQ(failureOf([&] {
                  link.stream({"G1 X1", "G1 X2", "G1 X3"}, hooks, token);
              }),
              std::make_pair(linkerr::kMachineRestarted,
                             std::string("Machine restarted: Grbl 1.1h ['$' for help]")));
    // "G1 X3" was never written, and the single progress report is the one for "G1 X1".
    EXPECT_EQ(central->lines().back(), "G1 X2");
    EXPECT_EQ(progress.size(), 1u);
    EXPECT_LT(time.now() - before, 1s) << "not after the line's time-out";
}

// The late reply of a line whose wait gave up comes before the stream's first line goes out
// (which waits for it): each rejection is still told for the line the machine refused.
TEST_F(BleNusTransportTest, ALateReplyShiftsNoRejectionOntoTheNextLine) {
    central->onLine([](const std::string& line) {
        if (line == "$H") {
            return std::string();
        }
        return std::string(line == "G1 X1" || line == "G1 X3" ? "error:20\r\n" : "ok\r\n");
    });
    connect();
    EXPECT_EQ(failureOf([&] { link.send("$H", token); }).first, linkerr::kTimedOut);
    // Arrives before the stream starts. If it were taken as the reply to "G1 X1", every answer
    // would move down by one and the first error:20 would be told for "G1 X2".
    central->notify("ok\r\n");  // the homing's late reply
    std::vector<std::string> rejected;
    // The index counts from 0, unlike the line number in a stream error's text. A rejection is
    // only reported here: all four lines still go out and count as progress.
    hooks.rejected = [&](std::size_t index, std::string_view line, std::string_view reply) {
        rejected.push_back(std::to_string(index) + " " + std::string(line) + ": " +
                           std::string(reply));
    };
    EXPECT_NO_THROW(link.stream({"G1 X1", "G1 X2", "G1 X3", "G1 X4"}, hooks, token));
    EXPECT_EQ(rejected, (std::vector<std::string>{"0 G1 X1: error:20", "2 G1 X3: error:20"}));
    EXPECT_EQ(progress.size(), 4u);
}

TEST_F(BleNusTransportTest, APauseOfAnyLengthNeverTimesOutTheLineInFlight) {
    central->onLine([](const std::string&) { return std::string(); });  // held by a feed hold
    connect();
    int asked = 0;
    hooks.isPaused = [&] {
        if (++asked == 20000) {  // 800 s of 40 ms checks, well past the 180 s per line
            central->notify("ok\r\n");
            return false;
        }
        // Checks 2 to 19999 report a pause. At 40 ms each, these 19998 checks come to 799.92 s,
        // which is why the test asks for 799 s and not 800.
        return asked > 1;  // the first look, before the line goes out, finds no pause
    };
    EXPECT_NO_THROW(link.stream({"G1 X1"}, hooks, token));
    EXPECT_EQ(progress.size(), 1u);
    EXPECT_GE(time.now(), 799s);
}

TEST_F(BleNusTransportTest, ALineWithoutAReplyTimesOutAfterItsUnpausedTime) {
    central->onLine([](const std::string&) { return std::string(); });
    connect();
    const auto before = time.now();
    EXPECT_EQ(failureOf([&] { link.stream({"G1 X1"}, hooks, token); }).first, linkerr::kTimedOut);
    EXPECT_GE(time.now() - before, 180s);
    // The upper bound shows that the wait ends close to the limit; the lower one alone would also
    // pass if the link waited far longer.
    EXPECT_LT(time.now() - before, 181s);
}

TEST_F(BleNusTransportTest, ACancelWhilePausedEndsTheStreamAtTheNextCheck) {
    connect();
    // The pause never ends, so the stream can only finish if the cancel hook is looked at during a
    // pause as well. The token stays untouched.
    hooks.isPaused = [] { return true; };
    hooks.isCancelled = [] { return true; };
    EXPECT_THROW(link.stream({"G1 X1"}, hooks, token), CancelledError);
    EXPECT_TRUE(central->writes().empty());
}

}  // namespace
}  // namespace pelkor

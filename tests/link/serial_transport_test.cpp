// serial_transport_test.cpp - The USB link against a machine at the far end of a pseudo-terminal.
#include "link/serial_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/held_lines.h"
#include "link/junk_replies.h"
#include "link/line_protocol.h"
#include "link/link_errors.h"
#include "link/owed_reply_checks.h"
#include "link/pty_machine.h"
#include "link/status_order.h"
#include "platform/error.h"
#include "platform/pty_available.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using testing::PtyMachine;
using Clock = std::chrono::steady_clock;

// Waits short enough for a test run. An unanswered command gives up after 2 s, a status query
// after 300 ms. A test that needs a wait to run out, or to last, changes that field in its own
// copy before opening the link.
SerialTimings fastTimings() {
    SerialTimings t;
    t.settle = 30ms;
    t.replyTimeout = 2s;
    t.streamLineTimeout = 2s;
    t.statusTimeout = 300ms;
    t.resetPause = 20ms;
    return t;
}

// The description of the USB error a call fails with; "" when it returns.
template <class Fn>
std::string usbErrorOf(Fn&& fn) {
    // An exception that is not an Error passes through to the caller, or into the future when this
    // runs in the background.
    try {
        fn();
    } catch (const Error& error) {
        // An Error with another code fails the test here, yet its description is still returned,
        // so the caller's comparison shows what came instead.
        EXPECT_EQ(error.code(), linkerr::kUsb);
        return error.description();
    }
    return "";
}

class SerialTransportTest : public ::testing::Test {
  protected:
    // The machine holds the far end of the pseudo-terminal and the link under test opens the near
    // end. Reports reach the fixture on the link's own thread, while the test body runs on
    // another.
    PtyMachine machine;
    pelkor::test::TempDir dev;  // a device folder whose ttyUSB0 is the pseudo-terminal
    // Built from dev.path(), so dev has to be declared ahead of it.
    std::string port = (dev.path() / "ttyUSB0").string();
    std::unique_ptr<SerialTransport> link;
    CancelToken token;

    // Guards reports, which the status handler fills. The handler signals changed after each
    // report it adds.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> reports;

    SerialTransportTest() {
        // The constructor runs before SetUp can skip the test, so it must get through without a
        // pseudo-terminal to point the symlink at.
        if (machine.available()) {
            std::filesystem::create_symlink(machine.devicePath(), port);
        }
    }
    void SetUp() override { PELKOR_SKIP_WITHOUT_PTY(); }
    // The link's own thread calls into the members below it: stop it before they go.
    ~SerialTransportTest() override { link.reset(); }

    // Gives a link that is not connected yet, for tests that run connect in the background or
    // expect it to fail. The last argument is the folder searched for ports, here the one holding
    // the symlink.
    std::unique_ptr<SerialTransport> make(SerialTimings timings = fastTimings()) {
        return std::make_unique<SerialTransport>(port, 115200, true, timings, dev.path().string());
    }

    void open(SerialTimings timings = fastTimings()) {
        // On a second call the earlier link is destroyed by this assignment, before the new one
        // connects. The order matters, as a port still held by another link is refused as busy.
        link = make(timings);
        // Set before connect, so that no report read from the start on can miss the handler.
        link->setOnStatus([this](const std::string& report) {
            std::lock_guard lock(mutex);
            reports.push_back(report);
            changed.notify_all();
        });
        link->connect(token);
    }

    // The condition is checked with the mutex held, so it may read reports directly but must not
    // lock the mutex itself. The result is false when five seconds pass without it coming true.
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, done);
    }

    // Runs fn on a thread of its own and hands its result or exception over at get(). Keep the
    // future in a named variable: its destructor waits for fn to end, so a discarded one would
    // turn this into a blocking call.
    template <class Fn>
    auto background(Fn fn) {
        return std::async(std::launch::async, std::move(fn));
    }
};

// --- Connecting ------------------------------------------------------------------------

TEST_F(SerialTransportTest, ConnectsToAListedPortOnceAndDropsTheBannerOfTheSettlingPause) {
    auto banner = background([&] {
        while (machine.deviceClosed()) {
            std::this_thread::sleep_for(1ms);  // until the link holds the device
        }
        machine.sendRaw("Grbl 1.1h ['$' for help]\r\nok\r\n");
    });
    // The banner goes out about a millisecond after the device is opened, so a pause of 150 ms
    // puts it well inside the settling time.
    SerialTimings timings = fastTimings();
    timings.settle = 150ms;
    open(timings);
    banner.get();
    EXPECT_TRUE(link->connected());
    EXPECT_EQ(link->type(), "usb");
    EXPECT_FALSE(link->isVirtual());
    EXPECT_THROW(link->connect(token), std::logic_error) << "an object connects once";

    // The machine rejects the line on purpose: were the banner's ok still in the buffer, send
    // would return "ok" and the comparison would fail.
    machine.onLine([](const std::string&) { return std::string("error:20\r\n"); });
    EXPECT_EQ(link->send("G0 X1", token), "error:20") << "the banner's ok answered nothing";
}

TEST_F(SerialTransportTest, AStoredPathIsOpenedOnlyWhenTheListingOffersIt) {
    // This path leads to a real device, but the folder lists only ttyUSB0, so the refusal comes
    // from the listing and not from the open. The second link below has it the other way round: a
    // good path and a folder that does not exist.
    SerialTransport direct(machine.devicePath(), 115200, false, fastTimings(), dev.path().string());
    EXPECT_EQ(usbErrorOf([&] { direct.connect(token); }),
              "Open " + machine.devicePath() + " failed: not a USB serial port");
    EXPECT_FALSE(direct.connected());

    SerialTransport elsewhere(port, 115200, false, fastTimings(), "/nonexistent");
    EXPECT_NE(usbErrorOf([&] { elsewhere.connect(token); }), "");
}

TEST_F(SerialTransportTest, APortHeldByAnotherLinkIsBusy) {
    open();
    auto second = make();
    EXPECT_EQ(usbErrorOf([&] { second->connect(token); }),
              "Open " + port + " failed: Device or resource busy");
    EXPECT_FALSE(second->connected());
    EXPECT_EQ(link->send("G0", token), "ok") << "the first link is untouched";
}

TEST_F(SerialTransportTest, AConnectCancelledWhileSettlingClosesThePort) {
    SerialTimings timings = fastTimings();
    // Ten seconds keep the connect inside its settling pause until the cancel comes. Left to
    // finish, it would return without an exception and fail the test.
    timings.settle = 10s;
    link = make(timings);
    auto connecting = background([&] { link->connect(token); });
    while (machine.deviceClosed()) {
        std::this_thread::sleep_for(2ms);  // until the link holds the device
    }
    token.cancel();
    EXPECT_THROW(connecting.get(), CancelledError);
    EXPECT_FALSE(link->connected());
    EXPECT_TRUE(machine.deviceClosed());
    // The port is free for the next attempt.
    CancelToken fresh;
    // The retry gets a token of its own, as the first one has been cancelled.
    auto again = make();
    EXPECT_NO_THROW(again->connect(fresh));
}

TEST_F(SerialTransportTest, ADisconnectWhileSettlingFailsTheConnectAndClosesThePort) {
    SerialTimings timings = fastTimings();
    timings.settle = 10s;
    link = make(timings);
    auto connecting = background([&] { return usbErrorOf([&] { link->connect(token); }); });
    while (machine.deviceClosed()) {
        std::this_thread::sleep_for(2ms);
    }
    // Called from the test's thread while connect still runs on the other. Unlike a cancel, it
    // ends the connect with a USB error and not with CancelledError.
    link->disconnect();
    EXPECT_EQ(connecting.get(), "USB disconnected");
    EXPECT_TRUE(machine.deviceClosed());
}

// --- Receiving -------------------------------------------------------------------------

TEST_F(SerialTransportTest, AReplySplitOverReadsIsOneLine) {
    machine.onLine([](const std::string&) { return std::string(); });  // the test answers
    open();
    auto sending = background([&] { return link->send("G0 X1", token); });
    ASSERT_TRUE(machine.waitForLines(1));
    // The second piece completes "ok" at its CR. The LF that follows alone makes an empty line,
    // which must not count as a reply. The pauses let each piece arrive in a read of its own.
    for (const char* piece : {"o", "k\r", "\n"}) {
        machine.sendRaw(piece);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(sending.get(), "ok");
    // A different reply from here on, so that anything left over from the first command would show
    // up as the wrong answer.
    machine.onLine([](const std::string&) { return std::string("error:2\r\n"); });
    EXPECT_EQ(link->send("G0 X2", token), "error:2") << "the LF of CR LF is no second line";
}

TEST_F(SerialTransportTest, StatusReportsGoToTheHandlerAndNeverAnswerACommand) {
    // The dwell gets a report and no reply, so its send has to time out. Other lines get a report,
    // a message and then the ok, of which only the ok may end the command.
    machine.onLine([](const std::string& line) {
        if (line == "G4 P9") {
            return std::string("<Run|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
        }
        return std::string("<Run|MPos:1.000,2.000,0.000|FS:500,0>\r\n[MSG:x]\r\nok\r\n");
    });
    SerialTimings timings = fastTimings();
    timings.replyTimeout = 200ms;
    open(timings);
    EXPECT_EQ(link->send("G1 X1", token), "ok");
    ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports[0], "<Run|MPos:1.000,2.000,0.000|FS:500,0>");
    EXPECT_EQ(usbErrorOf([&] { link->send("G4 P9", token); }), "Response timed out");
    EXPECT_EQ(link->sendRealtime("?", token), PtyMachine::kIdleReport);
}

TEST_F(SerialTransportTest, AStatusQueryWithoutAnswerGivesNothing) {
    machine.onRealtime([](char) { return std::string(); });
    open();
    // The report is sent and seen by the handler before the query starts, so it is certain to be
    // older than the query. The machine answers no realtime byte, which leaves nothing else to
    // return.
    machine.sendRaw("<Old|A:1>\r\n");
    ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));
    auto start = Clock::now();
    EXPECT_EQ(link->sendRealtime("?", token), "") << "a report from before the query is no answer";
    // 300 ms is the statusTimeout of fastTimings: the query waited its full time and did not
    // settle for the old report.
    EXPECT_GE(Clock::now() - start, 300ms);
}

// A status query's caller finds whoever listens for reports already told of its answer.
TEST_F(SerialTransportTest, TheStatusListenerHearsAnAnswerBeforeItsQueryReturns) {
    SerialTimings timings = fastTimings();
    // Leaves room for the answer on a slow run. A query that timed out would give an empty answer
    // and fail the comparison below.
    timings.statusTimeout = 5s;
    open(timings);
    std::string answer;
    EXPECT_TRUE(testing::listenerHeardBeforeTheQueryReturned(*link, token, answer));
    EXPECT_EQ(answer, PtyMachine::kIdleReport);
}

TEST_F(SerialTransportTest, ALateReplyNeverAnswersTheNextCommand) {
    // The dwell is left without a reply, and other lines are rejected with error:5. The late ok
    // can then be told apart from the reply that belongs to G0 X1.
    machine.onLine([](const std::string& line) {
        return line == "G4 P1" ? std::string() : std::string("error:5\r\n");
    });
    SerialTimings timings = fastTimings();
    timings.replyTimeout = 150ms;
    open(timings);
    EXPECT_EQ(usbErrorOf([&] { link->send("G4 P1", token); }), "Response timed out");
    machine.sendRaw("ok\r\n<Idle|late>\r\n");  // the dwell's reply, too late
    // The report behind it shows that the late ok has been read.
    ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));
    EXPECT_EQ(link->send("G0 X1", token), "error:5");
}

// GRBL answers every line it got, a long one late ("$H" once homing ends, a Wi-Fi scan after
// its query's window): a reply that comes after its line's wait ended answers no later line,
// which goes out only after it.
TEST_F(SerialTransportTest, AReplyThatComesAfterItsWaitAnswersNoLaterCommand) {
    // "$H", "[ESP410]" and dwells are answered by the test, and hold later lines back.
    testing::HeldLines held;
    machine.onLine([&held](const std::string& line) {
        if (line == "$H" || line == "[ESP410]" || line.starts_with("G4")) {
            held.hold();
            return std::string();
        }
        held.answersWait();
        return std::string(line == "$$" ? "$0=10\r\nok\r\n" : "error:2\r\n");
    });
    SerialTimings timings = fastTimings();
    timings.replyTimeout = 400ms;
    open(timings);
    // Cancels `token` once the machine got `count` lines.
    const auto cancelAt = [this](std::size_t count, CancelToken token) {
        // Copies of a token share one state, so cancelling this copy ends the caller's wait. The
        // count is of all lines the machine has had so far, which is why callers pass the present
        // number plus one.
        return background([this, count, token] {
            machine.waitForLines(count);
            token.cancel();
        });
    };
    const auto homingTimesOut = [&] {
        EXPECT_EQ(usbErrorOf([&] { link->send("$H", token); }), "Response timed out");
    };
    const auto homingCancelled = [&] {
        CancelToken homing;
        // Has to be a named variable. As a temporary, the future would block in its destructor,
        // waiting for a line that only the next statement sends.
        auto cancel = cancelAt(machine.lines().size() + 1, homing);
        EXPECT_THROW(link->send("$H", homing), CancelledError);
    };
    const auto sendG0 = [&] { return link->send("G0 X1", token); };
    // Each case leaves one reply owed, then sends it late while the next command is already
    // waiting. An ok taken for the wrong line shows at once: sendG0 would return "ok" and not
    // "error:2", and the $$ query would end with "ok" alone, without "$0=10".
    const testing::LateReply cases[] = {
        {"an ok, then the rejection", homingTimesOut, "ok\r\n", sendG0, "error:2"},
        {"an ok behind a report cut short", homingCancelled, "<Idle|MPos:0.000,0ok\r\n", sendG0,
         "error:2"},
        {"an ok behind text of no line form", homingCancelled, "MPos:0.000,0ok\r\n", sendG0,
         "error:2"},
        {"an ok, then a query's lines", homingCancelled, "ok\r\n",
         [&] { return link->query("$$", 3000ms, std::nullopt, token); }, "$0=10\nok"},
        {"a query answered after its window",
         [&] { EXPECT_EQ(link->query("[ESP410]", 300ms, "never", token), ""); },
         "[{\"SSID\":\"home\"}]\r\nok\r\n", sendG0, "error:2"},
        {"a cancelled query",
         [&] {
             CancelToken closed;  // the scan's sheet closes
             auto cancel = cancelAt(machine.lines().size() + 1, closed);
             EXPECT_THROW(link->query("[ESP410]", 5000ms, std::nullopt, closed), CancelledError);
         },
         "ok\r\n", sendG0, "error:2"},
        {"two slow lines in a row",
         [&] {
             EXPECT_EQ(usbErrorOf([&] { link->send("G4 P1", token); }), "Response timed out");
             // The second dwell cannot go out until the first one's ok is read. It then goes
             // unanswered and times out in turn, so the reply still owed when the case goes on is
             // the second dwell's.
             auto second =
                 background([&] { return usbErrorOf([&] { link->send("G4 P1", token); }); });
             machine.sendRaw("ok\r\n");  // the first dwell ends
             held.release();
             EXPECT_EQ(second.get(), "Response timed out");
         },
         "ok\r\n", sendG0, "error:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.leaveOwed();
        const std::size_t sent = machine.lines().size();
        auto next = background(c.next);
        // Expected to run out after 100 ms, so its result is not checked. If the line did go out
        // early, the late reply would answer it and the comparison below would fail.
        machine.waitForLines(sent + 1, 100ms);  // the next line must not be out yet
        machine.sendRaw(c.late);
        // Comes after the late reply has been written, so the machine's answer to the next line
        // cannot overtake it.
        held.release();
        EXPECT_EQ(next.get(), c.reply);
    }
}

// A line the machine never got is never answered: the command after it gets its own reply once
// its wait is over, and the one after that is answered at once.
TEST_F(SerialTransportTest, AReplyThatNeverComesHoldsUpOnlyTheNextCommand) {
    machine.onLine([](const std::string& line) {
        if (line == "$H") {
            return std::string();
        }
        return std::string(line == "G0 X1" ? "error:20\r\n" : "ok\r\n");
    });
    SerialTimings timings = fastTimings();
    // G0 X1 may be held up by the reply owed for $H until this second is over. By then nothing is
    // owed any more, so G0 X2 has to be answered in less than the same second.
    timings.replyTimeout = 1s;
    open(timings);
    EXPECT_EQ(usbErrorOf([&] { link->send("$H", token); }), "Response timed out");
    EXPECT_EQ(link->send("G0 X1", token), "error:20");
    const auto start = Clock::now();
    EXPECT_EQ(link->send("G0 X2", token), "ok");
    EXPECT_LT(Clock::now() - start, timings.replyTimeout) << "it waited for a reply still owed";
}

// A reset or a restart drops every line the machine had not answered: nothing is owed after it.
TEST_F(SerialTransportTest, AResetOrARestartForgivesTheRepliesOwed) {
    struct Case {
        const char* name;
        std::function<void()> forgive;
    };
    const Case cases[] = {
        {"a soft reset", [&] { link->softReset(token); }},
        {"the start-up banner", [&] { machine.sendRaw("\r\nGrbl 1.1h ['$' for help]\r\n"); }},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CancelToken homing;
        // The handler has its own copy of the token, and cancelling it ends the send below. Doing
        // it from here makes sure that the line has reached the machine before the wait ends.
        machine.onLine([homing](const std::string& line) {
            if (line == "$H") {
                homing.cancel();  // the line is out: its reply is owed all the same
                return std::string();
            }
            return std::string(line == "G0 X1" ? "error:2\r\n" : "ok\r\n");
        });
        EXPECT_THROW(link->send("$H", homing), CancelledError);
        const auto start = Clock::now();
        c.forgive();
        EXPECT_EQ(link->send("G0 X1", token), "error:2");
        // A reply still taken as owed would hold G0 X1 back for up to replyTimeout, 2 s here.
        EXPECT_LT(Clock::now() - start, fastTimings().replyTimeout)
            << "a reply was taken as one owed from before";
    }
}

TEST_F(SerialTransportTest, ClosingTheFarEndFailsAWaitingCommandAtOnce) {
    machine.onLine([](const std::string&) { return std::string(); });
    open();
    auto sending = background([&] { return usbErrorOf([&] { link->send("G4 P9", token); }); });
    ASSERT_TRUE(machine.waitForLines(1));
    auto start = Clock::now();
    machine.closeFarEnd();
    EXPECT_EQ(sending.get(), "USB disconnected");
    // Well under the 2 s replyTimeout, so a command that merely timed out would fail here.
    EXPECT_LT(Clock::now() - start, 1s) << "the loss is noticed, not waited out";
    EXPECT_FALSE(link->connected());
    // The command that was waiting hears "USB disconnected". Commands begun after the loss hear
    // "USB not connected", realtime bytes included.
    EXPECT_EQ(usbErrorOf([&] { link->send("G0", token); }), "USB not connected");
    EXPECT_EQ(usbErrorOf([&] { link->sendRealtime("!", token); }), "USB not connected");
}

TEST_F(SerialTransportTest, DisconnectFailsAWaitingCommandAndReleasesTheDevice) {
    machine.onLine([](const std::string&) { return std::string(); });
    open();
    auto sending = background([&] { return usbErrorOf([&] { link->send("G4 P9", token); }); });
    ASSERT_TRUE(machine.waitForLines(1));
    link->disconnect();
    EXPECT_EQ(sending.get(), "USB disconnected");
    EXPECT_TRUE(machine.deviceClosed());
}

// --- Commands --------------------------------------------------------------------------

TEST_F(SerialTransportTest, SendReturnsTheLineThatEndsTheCommand) {
    struct Case {
        const char* name;
        std::string answer;
        std::string reply;
    };
    const Case cases[] = {
        {"ok after a banner and a message", "Grbl 1.1h\r\n[MSG:Pgm End]\r\nok\r\n", "ok"},
        {"alarm", "ALARM:1\r\n", "ALARM:1"},
        {"rejection", "error:20\r\n", "error:20"},
        {"ok with text", "ok T:1\n", "ok T:1"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set under the machine's lock: the pseudo-terminal orders nothing ThreadSanitizer sees.
        machine.onLine([answer = c.answer](const std::string&) { return answer; });
        // The blanks and the CR LF around the command are trimmed before it is sent. The check
        // after the loop finds the bare "G0 X1" four times, once for each case.
        EXPECT_EQ(link->send("  G0 X1 \r\n", token), c.reply);
    }
    EXPECT_EQ(machine.lines(), std::vector<std::string>(4, "G0 X1"));
}

TEST_F(SerialTransportTest, TextJunkBeforeAReplyIsDroppedAndTold) {
    open();
    testing::DroppedLog dropped;
    link->setOnDropped(dropped.handler());
    testing::expectRepliesBehindJunk(
        testing::junkReplies(3 << 19),
        [&](const std::string& answer) {
            // Captured by value, as the handler runs later, when the machine gets its next line.
            machine.onLine([answer](const std::string&) { return answer; });
        },
        [&] { return link->send("G0 X1", token); }, dropped);
}

TEST_F(SerialTransportTest, AnEmptyOrTwoLineCommandWritesNothing) {
    open();
    EXPECT_EQ(link->send(" \t\r\n", token), "ok");
    // Caught by hand because usbErrorOf accepts only the kUsb code, and a command of two lines is
    // refused with kNotOneLine.
    try {
        link->send("G0 X1\nM3 S1000", token);
        FAIL() << "sent";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kNotOneLine);
    }
    EXPECT_EQ(link->send("G0", token), "ok");
    // Only the last command left any bytes: the blank one was answered with "ok" without being
    // written, and neither half of the two-line one went out.
    EXPECT_EQ(machine.rawBytes(), "G0\n");
}

TEST_F(SerialTransportTest, QueryCollectsLinesUntilItsEnd) {
    struct Case {
        const char* name;
        std::string answer;
        std::optional<std::string> until;
        std::string collected;
    };
    // The lines are joined with LF, the ending one included, while reports are left out and
    // "later" is not collected. With a terminator given, an ok no longer ends the query, and
    // "done" is found inside "[ESP] done".
    const Case cases[] = {
        {"first ok without a terminator", "$0=10\r\n<Idle|A:1>\r\n$1=25\r\nok\r\nlater\r\n",
         std::nullopt, "$0=10\n$1=25\nok"},
        {"an error ends it too", "error:3\r\nlater\r\n", std::nullopt, "error:3"},
        {"past ok up to the terminator", "ok\r\n[ESP] done\r\nmore\r\n", "done", "ok\n[ESP] done"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set under the machine's lock: the pseudo-terminal orders nothing ThreadSanitizer sees.
        machine.onLine([answer = c.answer](const std::string&) { return answer; });
        // Only a view of the text in cases, which outlives the call.
        std::optional<std::string_view> until;
        if (c.until) {
            until = *c.until;
        }
        EXPECT_EQ(link->query("$$", 3000ms, until, token), c.collected);
    }
}

TEST_F(SerialTransportTest, QueryRunsAtLeastItsShortestWindowAndAnEmptyOneWritesALineEnd) {
    machine.onLine([](const std::string&) {
        std::this_thread::sleep_for(100ms);
        return std::string("late\r\n");
    });
    open();
    // The answer comes 100 ms after the line, past the 50 ms asked for, so getting "late" shows
    // that the query listened for longer. "never" does not occur in the answer and cannot end it.
    EXPECT_EQ(link->query("", 50ms, "never", token), "late");
    EXPECT_EQ(machine.rawBytes(), "\n");
    EXPECT_EQ(link->query("$I", 50ms, std::string_view("LATE"), token), "late")
        << "the terminator is matched with its case";
}

TEST_F(SerialTransportTest, RealtimeCommandsGoOutAsSingleBytesPastTheGate) {
    machine.onLine([](const std::string&) { return std::string(); });
    open();
    // This command stays unanswered, so it is still waiting when the three realtime calls are
    // made. They must return without waiting for it.
    auto waiting = background([&] { return link->send("G4 P1", token); });
    ASSERT_TRUE(machine.waitForLines(1));
    EXPECT_EQ(link->sendRealtime("!", token), "");
    EXPECT_EQ(link->sendRealtime(realtime::kJogCancel, token), "");
    EXPECT_EQ(link->sendRealtime("\u00e9", token), "");
    // Six bytes for "G4 P1" and its LF, then one for each realtime command. U+00E9 takes two bytes
    // in UTF-8 but goes out as the single byte E9.
    ASSERT_TRUE(machine.waitForRaw(9));
    EXPECT_EQ(machine.rawBytes(), "G4 P1\n!\x85\xe9");
    machine.sendRaw("ok\r\n");
    EXPECT_EQ(waiting.get(), "ok");
}

TEST_F(SerialTransportTest, SoftResetIgnoresAnUnansweredUnlock) {
    machine.onLine([](const std::string&) { return std::string(); });
    SerialTimings timings = fastTimings();
    // Neither the reset nor the $X after it is answered, so the unlock's wait has to run out. This
    // keeps it short.
    timings.replyTimeout = 100ms;
    open(timings);
    EXPECT_NO_THROW(link->softReset(token));
    EXPECT_EQ(machine.rawBytes(), "\x18$X\n");
    EXPECT_TRUE(link->connected());
}

// --- Streaming -------------------------------------------------------------------------

class SerialStreamTest : public SerialTransportTest {
  protected:
    // The hook adds to this without a lock, so a test that streams in the background may read it
    // only after the future's get().
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    StreamHooks hooks;

    SerialStreamTest() {
        hooks.progress = [this](std::size_t done, std::size_t total) {
            progress.emplace_back(done, total);
        };
    }
};

TEST_F(SerialStreamTest, AProgramIsSentLineByLineWithSkipsCounted) {
    open();
    link->stream({"G90", "  ", "; outline", "\tG1 X1 F600 ", "M5"}, hooks, token);
    EXPECT_EQ(machine.lines(), (std::vector<std::string>{"G90", "G1 X1 F600", "M5"}));
    using P = std::pair<std::size_t, std::size_t>;
    // Skipped lines count as done, so the progress reaches 5 of 5 although only three lines were
    // sent.
    EXPECT_EQ(progress, (std::vector<P>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
}

TEST_F(SerialStreamTest, RejectionsAndAlarmsStopWhereTheRuleSays) {
    // Three outcomes are told apart: error:20 lets the stream go on, error:8 stops it at G1 X9 but
    // not at M5, and an alarm stops it. "M5 " with its trailing blank is treated like M5, as the
    // third stream gets past it to the alarm.
    machine.onLine([](const std::string& line) {
        if (line == "G1 X9" || line == "M5") {
            return std::string("error:8\r\n");
        }
        if (line == "G1 X7") {
            return std::string("error:20\r\n");
        }
        if (line == "G1 X6") {
            return std::string("ALARM:3\r\n");
        }
        return std::string("ok\r\n");
    });
    open();
    EXPECT_NO_THROW(link->stream({"G1 X7", "M5"}, hooks, token));
    EXPECT_EQ(usbErrorOf([&] {
                  link->stream({"G1 X1", "G1 X9", "G1 X2"}, hooks, token);
              }),
              "GRBL error:8 at line 2");
    EXPECT_EQ(usbErrorOf([&] {
                  link->stream({"M5 ", "G1 X6"}, hooks, token);
              }),
              "GRBL ALARM:3 at line 2");
    EXPECT_EQ(machine.lines().back(), "G1 X6");
}

// A controller that resets mid-job greets again where the line's reply was due: it lost the
// job, and the stream ends at once as a restart, not after the line's time-out.
TEST_F(SerialStreamTest, AStartUpBannerInPlaceOfAReplyEndsTheStreamAsARestart) {
    machine.onLine([](const std::string& line) {
        return line == "G1 X2" ? std::string("\r\nGrbl 1.1h ['$' for help]\r\n")
                               : std::string("ok\r\n");
    });
    open();
    try {
        link->stream({"G1 X1", "G1 X2", "G1 X3"}, hooks, token);
        ADD_FAILURE() << "the stream went on past the restart";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kMachineRestarted);
        EXPECT_EQ(error.description(), "Machine restarted: Grbl 1.1h ['$' for help]");
    }
    // G1 X3 was never sent, and only G1 X1 counts as done.
    EXPECT_EQ(machine.lines().back(), "G1 X2");
    EXPECT_EQ(progress.size(), 1u);
}

// The late reply of a line whose wait gave up comes once the stream has begun: the stream's
// first line waits for it, and each rejection is told for the line the machine refused.
TEST_F(SerialStreamTest, ALateReplyShiftsNoRejectionOntoTheNextLine) {
    testing::HeldLines held;  // the homing holds later lines back
    machine.onLine([&held](const std::string& line) {
        if (line == "$H") {
            held.hold();
            return std::string();
        }
        held.answersWait();
        return std::string(line == "G1 X1" || line == "G1 X3" ? "error:20\r\n" : "ok\r\n");
    });
    SerialTimings timings = fastTimings();
    timings.replyTimeout = 400ms;
    open(timings);
    EXPECT_EQ(usbErrorOf([&] { link->send("$H", token); }), "Response timed out");
    std::vector<std::string> rejected;
    hooks.rejected = [&](std::size_t index, std::string_view line, std::string_view reply) {
        rejected.push_back(std::to_string(index) + " " + std::string(line) + ": " +
                           std::string(reply));
    };
    auto streaming = background([&] {
        link->stream({"G1 X1", "G1 X2", "G1 X3", "G1 X4"}, hooks, token);
    });
    // Two lines would be $H and the stream's first. The result is not checked, since a line sent
    // too early shows in the list of rejections.
    machine.waitForLines(2, 100ms);  // the stream's first line must not be out yet
    machine.sendRaw("ok\r\n");       // the homing's late reply
    held.release();
    EXPECT_NO_THROW(streaming.get());
    // Indexes count from 0. Had the homing's ok answered G1 X1, the replies would have moved down
    // by one: the two rejections would be told at 1 and 3, for G1 X2 and G1 X4.
    EXPECT_EQ(rejected, (std::vector<std::string>{"0 G1 X1: error:20", "2 G1 X3: error:20"}));
    EXPECT_EQ(progress.size(), 4u);
}

// A reply the machine never sends holds the next job up for one ordinary reply wait at most,
// not for a streamed line's wait; the machine's word that it rests with its receive buffer
// empty settles it at once.
TEST_F(SerialStreamTest, AReplyThatNeverComesCostsOneReplyWaitAtMost) {
    machine.onLine([](const std::string& line) {
        if (line == "M8") {
            return std::string();  // never answered
        }
        return std::string(line == testing::kRefusedLine ? "error:20\r\n" : "ok\r\n");
    });
    for (const auto& c : testing::kNeverAnswered) {
        SCOPED_TRACE(c.name);
        SerialTimings timings = fastTimings();
        timings.replyTimeout = c.replyTimeout;
        // Far longer than the reply wait, so that a job held up for a streamed line's wait would
        // stand out clearly.
        timings.streamLineTimeout = 60s;
        open(timings);
        {
            // Each pass opens a new link, but reports is shared by all of them. Emptied here, it
            // makes the count of 1 below stand for this pass's own report.
            std::lock_guard lock(mutex);
            reports.clear();
        }
        CancelToken console;
        // The count is taken when the lambda is made, before M8 is sent, so the cancel waits for
        // M8 itself even if the thread starts late.
        auto cancel = background([&, sent = machine.lines().size()] {
            machine.waitForLines(sent + 1);
            console.cancel();  // the console line's wait ends; its reply is owed
        });
        EXPECT_THROW(link->send("M8", console), CancelledError);
        // With a word from the machine, the job starts only after the link has read it. Without
        // one, only the passing of the reply wait can settle what M8 owes.
        if (!c.word.empty()) {
            machine.sendRaw(c.word);
            ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));
        }
        testing::expectTheJobEndsWithTheRefusalOnItsLine(*link);
    }
}

TEST_F(SerialStreamTest, APauseHoldsTheDeadlineOfTheLineInFlight) {
    machine.onLine([](const std::string&) { return std::string(); });
    SerialTimings timings = fastTimings();
    timings.streamLineTimeout = 150ms;
    open(timings);
    // Atomic, as the test's thread sets it while the stream reads it on another.
    std::atomic<bool> paused{false};
    hooks.isPaused = [&] { return paused.load(); };
    auto streaming = background([&] { link->stream({"G1 X1"}, hooks, token); });
    ASSERT_TRUE(machine.waitForLines(1));
    // Set once the line is out, so the pause begins while its reply is awaited.
    paused = true;
    // More than three times the 150 ms allowed for a streamed line. If the deadline ran on during
    // a pause, the stream would fail with a time-out.
    std::this_thread::sleep_for(500ms);  // a feed hold holds the reply back
    machine.sendRaw("ok\r\n");
    // Lets the ok be read while the stream is still paused.
    std::this_thread::sleep_for(50ms);
    paused = false;
    EXPECT_NO_THROW(streaming.get());
    EXPECT_EQ(progress.size(), 1u);
}

TEST_F(SerialStreamTest, CancellingDuringALineFreesTheGate) {
    std::atomic<bool> cancel{false};
    machine.onLine([&](const std::string& line) {
        if (line == "G1 X2") {
            // Set from the handler, so the cancel comes when G1 X2 has arrived and its reply is
            // being awaited.
            cancel = true;
            return std::string();
        }
        return std::string("ok\r\n");
    });
    open();
    hooks.isCancelled = [&] { return cancel.load(); };
    EXPECT_THROW(link->stream({"G1 X1", "G1 X2", "G1 X3"}, hooks, token), CancelledError);
    EXPECT_EQ(machine.lines().size(), 2u);
    // The reply to G1 X2 is still owed, so this send may first wait for up to one replyTimeout. It
    // gets its ok only if the cancelled stream has let go of the gate.
    EXPECT_EQ(link->send("$X", token), "ok");
}

}  // namespace
}  // namespace pelkor

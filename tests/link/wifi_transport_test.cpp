// wifi_transport_test.cpp - The Wi-Fi link against a GRBL responder on 127.0.0.1.
#include "link/wifi_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/grbl_responder.h"
#include "link/held_lines.h"
#include "link/junk_replies.h"
#include "link/line_protocol.h"
#include "link/link_errors.h"
#include "link/owed_reply_checks.h"
#include "link/status_order.h"
#include "platform/error.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using testing::GrblResponder;
using Clock = std::chrono::steady_clock;

// Short times so that time-outs are tested without waiting for the machine's seconds.
WifiTimings fastTimings() {
    // Fields not set here keep their defaults; a test that needs another value changes the
    // returned copy before it calls open().
    WifiTimings t;
    // Also the yardstick of the tests that check no reply is still owed: a command that had to sit
    // out an old reply would take at least this long.
    t.replyTimeout = 3s;
    t.streamLineTimeout = 3s;
    t.replySlice = 100ms;
    // A status query that gets no report costs a test this whole time, since it ends with an empty
    // answer and not with an error.
    t.statusTimeout = 300ms;
    t.resetPause = 20ms;
    t.lossRetry = 10ms;
    return t;
}

// The error code a call fails with; 0 when it returns.
template <class Fn>
int codeOf(Fn&& fn) {
    // Only Error is turned into a code. An exception of another type passes through, and inside
    // background() it comes out of the future's get().
    try {
        fn();
    } catch (const Error& error) {
        return error.code();
    }
    return 0;
}

// A 127.0.0.1 socket that the test owns; closed with the object.
struct OwnedSocket {
    // Opened with the object, so the descriptor exists before bindLoopback() or a connect uses it.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ~OwnedSocket() { ::close(fd); }
    // The port in the address stays 0, which lets the system pick a free one; getsockname() then
    // reads it back, and it is returned in host byte order. The socket is bound but does not
    // listen, so a connect to it is refused until listen() is called.
    std::uint16_t bindLoopback() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
};

// A listener that never accepts and whose queue is full, so a connect gets no answer.
class SilentListener {
  public:
    // The order counts: the listener needs its port before the fillers can aim at it, and the
    // fillers must have taken the queue before a test connects. On Linux a backlog of 0 still
    // admits one connection, hence more than one filler.
    SilentListener() {
        port_ = listener_.bindLoopback();
        ::listen(listener_.fd, 0);
        for (auto& filler : fillers_) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port_);
            // A blocking connect to a full queue would hold the constructor up; a non-blocking one
            // returns at once and goes on in the background.
            fcntl(filler.fd, F_SETFL, O_NONBLOCK);
            ::connect(filler.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        std::this_thread::sleep_for(50ms);  // let the fillers take the queue
    }
    std::uint16_t port() const { return port_; }

  private:
    OwnedSocket listener_;
    // Members and not locals of the constructor, because closing them would end the connections
    // that keep the queue full.
    OwnedSocket fillers_[2];
    std::uint16_t port_ = 0;
};

// GoogleTest builds a new object for each test, so the responder, link, token and counters start
// afresh. The link's handlers run on a thread other than the test's, and hand their news over
// through reports and losses under the mutex.
class WifiTransportTest : public ::testing::Test {
  protected:
    GrblResponder responder;
    // Null until open() is called. Tests that need other hosts, ports or time-outs build their own
    // WifiTransport and leave this one empty.
    std::unique_ptr<WifiTransport> link;
    CancelToken token;

    // Guards reports and losses; the handlers change them under it and then signal changed.
    std::mutex mutex;
    std::condition_variable changed;
    // Holds each report the handler was given, in order of arrival and without a limit, unlike the
    // link's own queue, which drops old ones.
    std::vector<std::string> reports;
    // A count and not a flag, so that a second report of the same loss would show.
    int losses = 0;

    // The link's own thread calls into the members below it: stop it before they go.
    ~WifiTransportTest() override { link.reset(); }

    // The handlers are set before connect(), so a report or a loss right after connecting is not
    // missed. Waiting for the responder's side of the connection lets a test call sendRaw() or
    // dropClient() straight away. A failed ASSERT_TRUE leaves open() alone, not the test that
    // called it.
    void open(WifiTimings timings = fastTimings()) {
        link = std::make_unique<WifiTransport>("127.0.0.1", responder.port(), 2s, timings);
        link->setOnStatus([this](const std::string& report) {
            std::lock_guard lock(mutex);
            reports.push_back(report);
            changed.notify_all();
        });
        link->setOnUnexpectedClose([this] {
            std::lock_guard lock(mutex);
            ++losses;
            changed.notify_all();
        });
        link->connect(token);
        ASSERT_TRUE(responder.waitForClient());
    }

    // The condition is evaluated with the mutex held, so it may read reports and losses but must
    // not lock the mutex again. The result is false when 5 seconds pass first.
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, done);
    }

    // Runs `fn` on a thread of its own, as the app's worker calls do.
    template <class Fn>
    auto background(Fn fn) {
        // The launch policy forces a thread at once instead of running fn at get(). Keep the
        // returned future: its destructor waits for fn to end, so a discarded one would turn the
        // call into a blocking one. An exception from fn is thrown again by get().
        return std::async(std::launch::async, std::move(fn));
    }
};

// --- Connection ------------------------------------------------------------------------

TEST_F(WifiTransportTest, HostIsTrimmedAndPortClamped) {
    // Nothing is connected here: the constructor alone trims and clamps, so 70000 becomes 65535
    // and, below, -4 becomes 0.
    WifiTransport high(" 127.0.0.1\t", 70000, 1s);
    EXPECT_EQ(high.host(), "127.0.0.1");
    EXPECT_EQ(high.port(), 65535);
    EXPECT_EQ(WifiTransport("h", -4, 1s).port(), 0);
    EXPECT_EQ(high.type(), "wifi-tcp");
    EXPECT_FALSE(high.isVirtual());
    EXPECT_FALSE(high.connected());

    WifiTransport spaced("  127.0.0.1  ", responder.port(), 2s);
    spaced.connect(token);
    EXPECT_TRUE(spaced.connected());
    // The second connect is refused as a misuse with std::logic_error, not with a link error, and
    // leaves the first connection standing.
    EXPECT_THROW(spaced.connect(token), std::logic_error) << "an object connects once";
    EXPECT_TRUE(spaced.connected());
}

TEST_F(WifiTransportTest, ARefusedConnectFailsAtOnceWithTheSystemsText) {
    // Stays bound for the length of the test, so the system gives the port to nobody else, and
    // refuses connects because the socket never listens.
    OwnedSocket closedPort;
    // The 20 second limit is far above what a refusal needs; a link that wrongly waited for it
    // would make the test visibly slow.
    WifiTransport refused("127.0.0.1", closedPort.bindLoopback(), 20s);
    try {
        refused.connect(token);
        FAIL() << "connected";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kNetwork);
        EXPECT_EQ(error.description(), "Connection refused");
    }
    EXPECT_FALSE(refused.connected());
}

TEST_F(WifiTransportTest, AMachineThatDoesNotAnswerTimesOutWithoutALossReport) {
    SilentListener silent;
    WifiTransport waiting("127.0.0.1", silent.port(), 150ms);
    bool lost = false;
    waiting.setOnUnexpectedClose([&] { lost = true; });
    try {
        waiting.connect(token);
        FAIL() << "connected";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kConnectTimeout);
        // The hyphen in "Wi-Fi" is U+2011, the non-breaking one; a plain hyphen would make the
        // comparison fail.
        EXPECT_EQ(error.description(),
                  "Wi\u2011Fi connect timeout 127.0.0.1:" + std::to_string(silent.port()));
    }
    EXPECT_FALSE(waiting.connected());
    // Disconnecting after a failed connect is allowed, and must not be told as a loss, as there
    // was no connection to lose.
    waiting.disconnect();
    EXPECT_FALSE(lost);
}

TEST_F(WifiTransportTest, APendingConnectEndsOnCancelOrDisconnect) {
    SilentListener silent;
    // With a limit of 20 seconds the time-out cannot be what ends the wait. The two endings
    // differ: a cancelled token gives CancelledError, a disconnect gives an Error with
    // kNotConnected.
    WifiTransport cancelled("127.0.0.1", silent.port(), 20s);
    auto first = background([&] { cancelled.connect(token); });
    // Gives the other thread time to get into the connect, so that the cancel meets a pending one.
    std::this_thread::sleep_for(30ms);
    token.cancel();
    EXPECT_THROW(first.get(), CancelledError);

    WifiTransport closed("127.0.0.1", silent.port(), 20s);
    // The fixture's token has been cancelled by now and would end this connect too.
    CancelToken fresh;
    auto second = background([&] { return codeOf([&] { closed.connect(fresh); }); });
    std::this_thread::sleep_for(30ms);
    closed.disconnect();
    EXPECT_EQ(second.get(), linkerr::kNotConnected);
}

// --- Receiving -------------------------------------------------------------------------

TEST_F(WifiTransportTest, StatusReportsLeaveTheReplyPathAndAreQueued) {
    // Report and ok arrive in one piece. The report has to go to the handler and the queue, and
    // send() must return the ok behind it.
    responder.onLine([](const std::string&) {
        return std::string("<Run|MPos:1.000,2.000,0.000|FS:500,0>\r\nok\r\n");
    });
    open();
    EXPECT_EQ(link->send("G1 X1", token), "ok");
    ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports[0], "<Run|MPos:1.000,2.000,0.000|FS:500,0>");
    EXPECT_EQ(link->waitForStatus(0ms, token), reports[0]);
    // The call before took the report out of the queue, so a wait of 0 ms finds nothing and
    // returns an empty string at once.
    EXPECT_EQ(link->waitForStatus(0ms, token), "");
}

TEST_F(WifiTransportTest, TheQueueKeepsTheEightNewestReportsAndTheHandlerSeesAll) {
    open();
    std::string burst;
    for (int i = 1; i <= 10; ++i) {
        burst += "<Idle|N:" + std::to_string(i) + ">\r\n";
    }
    responder.sendRaw(burst);
    // The queue is read after the whole burst has been heard. Reading earlier could still find
    // reports 1 and 2, which the ninth and tenth push out.
    ASSERT_TRUE(waitFor([&] { return reports.size() == 10; }));
    for (int i = 3; i <= 10; ++i) {
        EXPECT_EQ(link->waitForStatus(5s, token), "<Idle|N:" + std::to_string(i) + ">");
    }
    EXPECT_EQ(link->waitForStatus(0ms, token), "");
}

// A report the listener has heard is there for the next query, even while the listener is
// still busy with it.
TEST_F(WifiTransportTest, AReportTheListenerHeardIsThereForTheNextQuery) {
    open();
    std::promise<void> heard;
    // Replaces the handler that open() set, so reports stays empty in this test. The promise can
    // be set once, which fits the single report sent below.
    link->setOnStatus([&heard](const std::string&) {
        heard.set_value();
        std::this_thread::sleep_for(200ms);
    });
    responder.sendRaw(std::string(GrblResponder::kIdleReport) + "\r\n");
    heard.get_future().wait();
    // The handler is still asleep here, so a wait of 0 ms succeeds only if the link queues a
    // report before it calls the handler.
    EXPECT_EQ(link->waitForStatus(0ms, token), GrblResponder::kIdleReport);
}

// Status polls go out on their own time: a homing that waits for its reply holds none back.
TEST_F(WifiTransportTest, AStatusPollGoesOutWhileALineAwaitsItsReply) {
    responder.onLine([](const std::string&) { return std::string(); });  // the test answers
    WifiTimings timings = fastTimings();
    // Keeps the homing from ending by its own time-out while the poll is watched for up to 5
    // seconds.
    timings.replyTimeout = 60s;
    open(timings);
    auto homing = background([&] { return link->send("$H", token); });
    ASSERT_TRUE(responder.waitForLines(1));
    // Runs on its own thread because a poll that did get stuck behind the homing would otherwise
    // block the test before it could send the ok.
    auto poll = background([&] { return link->sendRealtime("?", token); });
    // The outcome is stored and the ok sent in either case, so both threads can finish even when
    // the check fails.
    const bool answered = poll.wait_for(5s) == std::future_status::ready;
    EXPECT_TRUE(answered) << "the poll waited for the homing's reply";
    responder.sendRaw("ok\r\n");
    EXPECT_EQ(homing.get(), "ok");
    EXPECT_EQ(poll.get(), GrblResponder::kIdleReport);
    EXPECT_TRUE(answered);
}

TEST_F(WifiTransportTest, SplitReportsAndRepliesWithoutLineEndsAreRead) {
    // The link must take a bare "ok" as a complete reply, as no line end will follow to complete
    // it.
    responder.onLine([](const std::string&) { return std::string("ok"); });  // no line end
    open();
    responder.sendRaw("<Idle|MPos:0.000,");
    // Lets the first half arrive by itself, so the report really is put together from two reads.
    std::this_thread::sleep_for(20ms);
    responder.sendRaw("0.000,0.000|FS:0,0>");
    ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports[0], GrblResponder::kIdleReport);
    responder.sendRaw("\r\n");  // its late line end is skipped by the reply wait
    EXPECT_EQ(link->send("G0 X1", token), "ok");
}

TEST_F(WifiTransportTest, UndecodableAndMessageLinesArePassedOver) {
    // The bytes FF and FE occur in no valid UTF-8 text. The send has to pass over that line, a
    // message and an empty line before it meets its ok.
    responder.onLine(
        [](const std::string&) { return std::string("\xFF\xFE\r\n[MSG:Caution]\r\n\r\nok\r\n"); });
    open();
    EXPECT_EQ(link->send("G0 X1", token), "ok");
}

TEST_F(WifiTransportTest, ALostLinkIsReportedOnce) {
    open();
    responder.dropClient();
    ASSERT_TRUE(waitFor([&] { return losses == 1; }));
    EXPECT_FALSE(link->connected());
    EXPECT_EQ(codeOf([&] { link->send("G0 X1", token); }), linkerr::kNotConnected);
    EXPECT_EQ(codeOf([&] { link->write("?"); }), linkerr::kNotConnected);
    // On a lost link the status wait returns empty instead of throwing, unlike send() and write()
    // above.
    EXPECT_EQ(link->waitForStatus(1s, token), "");
    link->disconnect();
    // Leaves time for a wrong second report, which the count would then show.
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(mutex);
    EXPECT_EQ(losses, 1);
}

TEST_F(WifiTransportTest, DisconnectWakesALineWaiterWithNotConnectedAndReportsNoLoss) {
    open();
    // A waiter already blocked has to be woken by the disconnect; the 5 seconds are there to show
    // that it did not simply run out, since that would not give kNotConnected.
    auto waiter = background([&] { return codeOf([&] { link->waitForLine(5s, token); }); });
    std::this_thread::sleep_for(30ms);
    link->disconnect();
    EXPECT_EQ(waiter.get(), linkerr::kNotConnected);
    EXPECT_FALSE(link->connected());
    std::lock_guard lock(mutex);
    // A disconnect asked for by the caller is no unexpected close, so the handler stays silent.
    EXPECT_EQ(losses, 0);
}

// --- Commands --------------------------------------------------------------------------

TEST_F(WifiTransportTest, SendReturnsTheLineThatEndsTheCommand) {
    struct Case {
        const char* name;
        std::string answer;
        std::string reply;
    };
    const Case cases[] = {
        {"ok after a message", "[MSG:Pgm End]\r\nok\r\n", "ok"},
        {"alarm", "ALARM:1\r\n", "ALARM:1"},
        {"rejection", "error:20\r\n", "error:20"},
        {"ok with text", "OK T:1\r\n", "OK T:1"},
    };
    std::string next;
    responder.onLine([&](const std::string&) { return next; });
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set between two sends, while no line is out, since the responder's handler reads it when
        // the next line arrives.
        next = c.answer;
        EXPECT_EQ(link->send("  G0 X1\r\n", token), c.reply);
    }
    // The line end of the command is replaced by the link's own, while the leading spaces go out
    // as they are.
    EXPECT_EQ(responder.lines(), std::vector<std::string>(4, "  G0 X1"));
}

TEST_F(WifiTransportTest, TextJunkBeforeAReplyIsDroppedAndTold) {
    std::string next;
    responder.onLine([&](const std::string&) { return next; });
    open();
    testing::DroppedLog dropped;
    link->setOnDropped(dropped.handler());
    // The helper works through the two callbacks: the first sets what the machine will answer
    // next, the second sends a line and hands back its reply.
    testing::expectRepliesBehindJunk(
        testing::junkReplies(3 << 20), [&](const std::string& answer) { next = answer; },
        [&] { return link->send("G0 X1", token); }, dropped);
    // Whole lines of the machine's own forms that end in "ok" end no command.
    next = "$N0=G54ok\r\n>G54:ok\r\necho:SD card ok\r\n[MSG:ok]\r\nerror:9\r\n";
    EXPECT_EQ(link->send("G0 X1", token), "error:9");
}

TEST_F(WifiTransportTest, AnEmptyOrTwoLineCommandWritesNothing) {
    open();
    // The line separator U+2028 is stripped like a line end, which leaves an empty command: send()
    // then reports ok and query() an empty text, though the machine got nothing.
    EXPECT_EQ(link->send("\r\n\u2028", token), "ok");
    EXPECT_EQ(link->query("\n", 4000ms, std::nullopt, token), "");
    // GRBL answers each line, so two lines in one command would bring two replies, and the second
    // would be taken for the next command's.
    EXPECT_EQ(codeOf([&] { link->send("G0 X1\nM3 S1000", token); }), linkerr::kNotOneLine);
    // A carriage return alone is enough to split a command in two.
    EXPECT_EQ(codeOf([&] { link->query("$$\r$H", 300ms, "ok", token); }), linkerr::kNotOneLine);
    // Serves as a marker: lines arrive in order, so anything written by the calls above would
    // stand before it in the responder's list.
    EXPECT_EQ(link->send("G0", token), "ok");
    EXPECT_EQ(responder.lines(), std::vector<std::string>{"G0"});
}

TEST_F(WifiTransportTest, SendTimesOutWithoutAnEndingLine) {
    // A message line does not end the command, so the wait runs its full 150 ms in spite of the
    // answer.
    responder.onLine([](const std::string&) { return std::string("[MSG:busy]\r\n"); });
    WifiTimings timings = fastTimings();
    timings.replyTimeout = 150ms;
    open(timings);
    auto start = Clock::now();
    EXPECT_EQ(codeOf([&] { link->send("G4 P9", token); }), linkerr::kTimedOut);
    EXPECT_GE(Clock::now() - start, 150ms);
}

TEST_F(WifiTransportTest, ACommandIgnoresRepliesThatCameBeforeIt) {
    responder.onLine([](const std::string&) { return std::string("error:5\r\n"); });
    open();
    responder.sendRaw("ok\r\n<Idle|stale>\r\n");
    // The report was sent behind the ok on the same connection, so hearing it proves that the ok
    // has arrived too.
    ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));  // the stale ok is buffered
    EXPECT_EQ(link->send("G1 X1", token), "error:5");
}

// GRBL answers every line it got, a long one late ("$H" once homing ends, a Wi-Fi scan after
// its query's window): a reply that comes after its line's wait ended answers no later line,
// which goes out only after it.
TEST_F(WifiTransportTest, AReplyThatComesAfterItsWaitAnswersNoLaterCommand) {
    // "$H", "[ESP410]" and dwells are answered by the test, and hold later lines back.
    testing::HeldLines held;
    // An empty string means that the machine says nothing, so the line's reply stays owed until
    // the test sends it by hand.
    responder.onLine([&held](const std::string& line) {
        if (line == "$H" || line == "[ESP410]" || line.starts_with("G4")) {
            held.hold();
            return std::string();
        }
        held.answersWait();
        return std::string(line == "$I" ? "[VER:1.1h]\r\nok\r\n" : "error:2\r\n");
    });
    WifiTimings timings = fastTimings();
    timings.replyTimeout = 400ms;
    open(timings);
    // Cancels `token` once the machine got `count` lines.
    const auto cancelAt = [this](std::size_t count, CancelToken token) {
        // The copy of the token taken here shares its state with the caller's, so cancelling the
        // copy ends the caller's wait.
        return background([this, count, token] {
            responder.waitForLines(count);
            token.cancel();
        });
    };
    const auto homingTimesOut = [&] {
        EXPECT_EQ(codeOf([&] { link->send("$H", token); }), linkerr::kTimedOut);
    };
    const auto homingCancelled = [&] {
        CancelToken homing;
        // The line about to be sent will be the one after those already received. Cancelling
        // before the machine has it could leave nothing owed.
        auto cancel = cancelAt(responder.lines().size() + 1, homing);
        EXPECT_THROW(link->send("$H", homing), CancelledError);
    };
    const auto sendG0 = [&] { return link->send("G0 X1", token); };
    // Each row first leaves a reply owed, then gives the late text, the next command and the reply
    // that command must get. A late ok taken for the next command's answer would show as "ok" in
    // place of "error:2".
    const testing::LateReply cases[] = {
        {"an ok, then the rejection", homingTimesOut, "ok\r\n", sendG0, "error:2"},
        {"an ok behind a report cut short", homingCancelled, "<Idle|MPos:0.000,0ok\r\n", sendG0,
         "error:2"},
        {"an ok behind text of no line form", homingCancelled, "MPos:0.000,0ok\r\n", sendG0,
         "error:2"},
        {"an ok, then a query's lines", homingCancelled, "ok\r\n",
         [&] { return link->query("$I", 3000ms, "ok", token); }, "[VER:1.1h]\nok\n"},
        {"a query answered after its window",
         [&] { EXPECT_EQ(link->query("[ESP410]", 300ms, std::nullopt, token), ""); },
         "[{\"SSID\":\"home\"}]\r\nok\r\n", sendG0, "error:2"},
        {"a cancelled query",
         [&] {
             CancelToken closed;  // the scan's sheet closes
             auto cancel = cancelAt(responder.lines().size() + 1, closed);
             EXPECT_THROW(link->query("[ESP410]", 5000ms, std::nullopt, closed), CancelledError);
         },
         "ok\r\n", sendG0, "error:2"},
        {"two slow lines in a row",
         [&] {
             EXPECT_EQ(codeOf([&] { link->send("G4 P1", token); }), linkerr::kTimedOut);
             // Has to run in the background: this dwell is held until the first one's ok is sent
             // below, then goes out and times out itself. One reply is therefore still owed when
             // the row's own late ok comes.
             auto second = background([&] { return codeOf([&] { link->send("G4 P1", token); }); });
             responder.sendRaw("ok\r\n");  // the first dwell ends
             held.release();
             EXPECT_EQ(second.get(), linkerr::kTimedOut);
         },
         "ok\r\n", sendG0, "error:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.leaveOwed();
        const std::size_t sent = responder.lines().size();
        // Started before the late reply is sent, so that the command really has to wait for it.
        auto next = background(c.next);
        // The result is ignored because running into the 100 ms is the expected course; the wait
        // gives a line sent too early the chance to show.
        responder.waitForLines(sent + 1, 100ms);  // the next line must not be out yet
        responder.sendRaw(c.late);
        held.release();
        EXPECT_EQ(next.get(), c.reply);
    }
}

// A line the machine never got is never answered: the command after it gets its own reply once
// its wait is over, and the one after that is answered at once.
TEST_F(WifiTransportTest, AReplyThatNeverComesHoldsUpOnlyTheNextCommand) {
    responder.onLine([](const std::string& line) {
        if (line == "$H") {
            return std::string();
        }
        return std::string(line == "G0 X1" ? "error:20\r\n" : "ok\r\n");
    });
    WifiTimings timings = fastTimings();
    // Long enough that the check at the end can tell an immediate answer from one that came after
    // a full wait.
    timings.replyTimeout = 1s;
    open(timings);
    EXPECT_EQ(codeOf([&] { link->send("$H", token); }), linkerr::kTimedOut);
    EXPECT_EQ(link->send("G0 X1", token), "error:20");
    // Timed from here because the command before may spend up to a whole reply wait on the
    // homing's missing reply.
    const auto start = Clock::now();
    EXPECT_EQ(link->send("G0 X2", token), "ok");
    EXPECT_LT(Clock::now() - start, timings.replyTimeout) << "it waited for a reply still owed";
}

// A reset or a restart drops every line the machine had not answered: nothing is owed after it.
TEST_F(WifiTransportTest, AResetOrARestartForgivesTheRepliesOwed) {
    // Each row names one event after which the link must stop expecting the homing's reply.
    struct Case {
        const char* name;
        std::function<void()> forgive;
    };
    const Case cases[] = {
        {"a soft reset", [&] { link->softReset(token); }},
        {"the start-up banner", [&] { responder.sendRaw("\r\nGrbl 1.1h ['$' for help]\r\n"); }},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new token for each row, as a cancelled one stays cancelled.
        CancelToken homing;
        responder.onLine([homing](const std::string& line) {
            if (line == "$H") {
                homing.cancel();  // the line is out: its reply is owed all the same
                return std::string();
            }
            // Lines other than "G0 X1" get an ok, which the "$X" that softReset() sends needs.
            return std::string(line == "G0 X1" ? "error:2\r\n" : "ok\r\n");
        });
        EXPECT_THROW(link->send("$H", homing), CancelledError);
        const auto start = Clock::now();
        c.forgive();
        // Were the homing's reply still expected, this rejection would be taken for it and the
        // send would go on waiting.
        EXPECT_EQ(link->send("G0 X1", token), "error:2");
        EXPECT_LT(Clock::now() - start, fastTimings().replyTimeout)
            << "a reply was taken as one owed from before";
    }
}

TEST_F(WifiTransportTest, ThreeConcurrentCommandsGoOneAtATimeEachWithItsReply) {
    responder.onLine([](const std::string&) { return std::string(); });  // the test answers
    open();
    std::vector<std::future<std::string>> results;
    for (std::string command : {"G0 X1", "G0 X2", "G0 X3"}) {
        // The command is captured by value, since the loop variable is gone before the thread has
        // to be done with it.
        results.push_back(background([&, command] { return link->send(command, token); }));
    }
    for (std::size_t answered = 0; answered < 3; ++answered) {
        ASSERT_TRUE(responder.waitForLines(answered + 1));
        // Leaves time for a second line to slip out, which the count below would catch.
        std::this_thread::sleep_for(30ms);
        auto lines = responder.lines();
        ASSERT_EQ(lines.size(), answered + 1) << "a line went out before the previous reply";
        // The reply repeats the line it answers. The threads may reach the gate in any order, and
        // each result can still be matched with its own command.
        responder.sendRaw("ok " + lines.back() + "\r\n");
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].get(), "ok G0 X" + std::to_string(i + 1));
    }
}

TEST_F(WifiTransportTest, QueryCollectsEveryLineOfItsWindow) {
    // The status report in the middle goes its own way and is missing from the result, while the
    // ok is kept as an ordinary line. Each CR LF becomes a single newline.
    responder.onLine(
        [](const std::string&) { return std::string("$0=10\r\n<Idle|A:1>\r\n$1=25\r\nok\r\n"); });
    open();
    auto start = Clock::now();
    EXPECT_EQ(link->query("$$", 300ms, std::nullopt, token), "$0=10\n$1=25\nok\n");
    EXPECT_GE(Clock::now() - start, 300ms) << "without a terminator it runs to its deadline";
}

TEST_F(WifiTransportTest, AShortQueryWindowIsLengthened) {
    responder.onLine([](const std::string&) {
        std::this_thread::sleep_for(150ms);
        // Comes after 150 ms, too late for the 50 ms the query asks for but well within the 600 ms
        // set as its shortest window.
        return std::string("late\r\n");
    });
    WifiTimings timings = fastTimings();
    timings.shortestQuery = 600ms;
    open(timings);
    EXPECT_EQ(link->query("$I", 50ms, std::nullopt, token), "late\n");
}

TEST_F(WifiTransportTest, QueryEndsAtItsTerminatorOrTheEndOfAListing) {
    struct Case {
        const char* name;
        std::string answer;
        std::string until;
        std::string collected;
    };
    // The first row ends at the ok because a file line came before it, though its terminator never
    // appears. In the second, "done" matches "DONE here" whatever the case, and the matching line
    // is part of the result. Lines after the end must not turn up in the next query.
    const Case cases[] = {
        {"listing", "[FILE:/a.nc|SIZE:10]\r\nok\r\nlater\r\n", "never",
         "[FILE:/a.nc|SIZE:10]\nok\n"},
        {"terminator", "one\r\nDONE here\r\nmore\r\n", "done", "one\nDONE here\n"},
    };
    std::string next;
    responder.onLine([&](const std::string&) { return next; });
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        next = c.answer;
        EXPECT_EQ(link->query("[ESP210]", 5000ms, c.until, token), c.collected);
    }
    next = "ok\r\nx\r\n";  // an "ok" before any listing line does not end it
    EXPECT_EQ(link->query("$I", 300ms, "never", token), "ok\nx\n");
}

TEST_F(WifiTransportTest, ImmediateRealtimeBytesPassTheGate) {
    responder.onLine([](const std::string&) { return std::string(); });
    open();
    // Keeps the gate taken: its reply comes only at the end, so whatever gets out in between has
    // passed the gate.
    auto waiting = background([&] { return link->send("G4 P1", token); });
    ASSERT_TRUE(responder.waitForLines(1));
    // These bytes bring no reply, so the call returns an empty string without waiting for one.
    EXPECT_EQ(link->sendRealtime(realtime::kFeedHold, token), "");
    EXPECT_EQ(link->sendRealtime(realtime::kJogCancel, token), "");
    EXPECT_EQ(link->sendRealtime("\x85", token), "");
    link->write("?");  // the job runner's bare status byte
    ASSERT_TRUE(responder.waitForRealtime(4));
    EXPECT_EQ(responder.realtimeBytes(), "!\x85\x85?");
    // No line end is added after a realtime byte, unlike after a command.
    EXPECT_EQ(responder.rawBytes(), "G4 P1\n!\x85\x85?") << "0x85 is one byte, never UTF-8";
    responder.sendRaw("ok\r\n");
    EXPECT_EQ(waiting.get(), "ok");
}

TEST_F(WifiTransportTest, StatusQueryAnswersWithTheNextReportOnly) {
    // Read by the responder's handler through the reference, so clearing it below makes the
    // machine silent for the second query.
    bool answer = true;
    responder.onRealtime([&](char byte) {
        return byte == '?' && answer ? std::string(GrblResponder::kIdleReport) + "\r\n"
                                     : std::string();
    });
    open();
    EXPECT_EQ(link->sendRealtime("?", token), GrblResponder::kIdleReport);

    answer = false;
    responder.sendRaw("<Old|A:1>\r\n");
    // Two because the first query's answer also reached the handler; the old report is the second.
    // Once it has been heard, it is surely in from before the next query.
    ASSERT_TRUE(waitFor([&] { return reports.size() == 2; }));
    EXPECT_EQ(link->sendRealtime("?", token), "") << "reports from before the query are dropped";
}

// A status query's caller finds whoever listens for reports already told of its answer.
TEST_F(WifiTransportTest, TheStatusListenerHearsAnAnswerBeforeItsQueryReturns) {
    WifiTimings timings = fastTimings();
    timings.statusTimeout = 5s;
    open(timings);
    std::string answer;
    // The helper fills answer with what its query returned, and its result says whether the
    // listener had been told by then.
    EXPECT_TRUE(testing::listenerHeardBeforeTheQueryReturned(*link, token, answer));
    EXPECT_EQ(answer, GrblResponder::kIdleReport);
}

TEST_F(WifiTransportTest, SoftResetUnlocksAfterItsPauseAndIgnoresTheUnlocksFate) {
    responder.onLine([](const std::string&) { return std::string(); });  // "$X" never answered
    WifiTimings timings = fastTimings();
    // Bounds the wait for the unlock's reply. It runs out here, and softReset() must swallow that
    // time-out.
    timings.replyTimeout = 100ms;
    open(timings);
    EXPECT_NO_THROW(link->softReset(token));
    // The reset byte 0x18 goes out bare, and "$X" follows as an ordinary line with its line end.
    EXPECT_EQ(responder.rawBytes(), "\x18$X\n");
}

TEST_F(WifiTransportTest, ACancelledCommandFailsAtOnceAndFreesTheGate) {
    responder.onLine([](const std::string& line) {
        return line == "G4 P9" ? std::string() : std::string("ok\r\n");
    });
    open();
    // A token of its own, so that the fixture's stays usable for the command afterwards.
    CancelToken own;
    auto waiting = background([&] { link->send("G4 P9", own); });
    ASSERT_TRUE(responder.waitForLines(1));
    own.cancel();
    EXPECT_THROW(waiting.get(), CancelledError);
    // No time is checked here: the cancelled line's reply is still owed and may hold this one back
    // before it goes out.
    EXPECT_EQ(link->send("G0 X1", token), "ok");
}

// --- Streaming -------------------------------------------------------------------------

class WifiStreamTest : public WifiTransportTest {
  protected:
    // Pairs of lines done and lines in the program, in the order of the hook's calls. Tests read
    // it once stream() has ended.
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    StreamHooks hooks;

    // Sets the progress hook alone. Tests add the others as they need them, and stream() works
    // with those left empty.
    WifiStreamTest() {
        hooks.progress = [this](std::size_t done, std::size_t total) {
            progress.emplace_back(done, total);
        };
    }
};

TEST_F(WifiStreamTest, AProgramIsSentLineByLineWithSkipsCounted) {
    open();
    // The blank entry and the comment are not sent but still count as done, so progress reaches 5
    // of 5 with three lines on the wire.
    link->stream({"G90", "  ", "; outline", "G1 X1 F600\r\n", "M5"}, hooks, token);
    EXPECT_EQ(responder.lines(), (std::vector<std::string>{"G90", "G1 X1 F600", "M5"}));
    using P = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(progress, (std::vector<P>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
}

// Both the line and the error decide: error:20 on a move and error:8 on "M5" let the stream go on,
// while error:8 on a move stops it.
TEST_F(WifiStreamTest, RejectionsStopOnlyWhereTheRuleSays) {
    responder.onLine([](const std::string& line) {
        if (line == "G1 X9") {
            return std::string("error:8\r\n");
        }
        if (line == "M5" || line == "G1 X7") {
            return std::string(line == "M5" ? "error:8\r\n" : "error:20\r\n");
        }
        return std::string("ok\r\n");
    });
    open();
    EXPECT_NO_THROW(link->stream({"G1 X7", "M5"}, hooks, token));
    try {
        link->stream({"G1 X1", "G1 X9", "G1 X2"}, hooks, token);
        FAIL() << "streamed through";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kStreamStopped);
        // The message counts lines from 1, whereas the rejected hook counts them from 0.
        EXPECT_EQ(error.description(), "GRBL error:8 at line 2");
    }
    // The line after the rejected one was not sent.
    EXPECT_EQ(responder.lines().back(), "G1 X9");
}

TEST_F(WifiStreamTest, JunkAheadOfAnOkHoldsNoLine) {
    std::atomic<int> count{0};
    responder.onLine([&count](const std::string&) {
        const int n = ++count;
        if (n == 1) {
            return std::string("Grbl restarting");  // no line end; its "ok" follows apart
        }
        // Control bytes and an invalid byte stand directly before the ok on the same line; the
        // link still has to find the ok behind them.
        return std::string(n == 2 ? "\x02\xFF\x10ok\r\n" : "ok\r\n");
    });
    WifiTimings timings = fastTimings();
    timings.streamLineTimeout = 3s;
    open(timings);
    std::thread late([this] {
        responder.waitForLines(1);
        // Makes the ok arrive in a read of its own, after the unfinished text, so the two run
        // together as "Grbl restartingok".
        std::this_thread::sleep_for(50ms);
        responder.sendRaw("ok\r\n");
    });
    // A line held behind the junk would time out and throw.
    EXPECT_NO_THROW(link->stream({"G1 X1", "G1 X2", "G1 X3"}, hooks, token));
    late.join();
    EXPECT_EQ(progress.size(), 3u);
}

TEST_F(WifiStreamTest, TextJunkBeforeAnOkHoldsNoLine) {
    const std::vector<testing::JunkReply> cases = testing::junkReplies(3 << 20);
    std::atomic<std::size_t> count{0};
    responder.onLine([&](const std::string&) {
        const std::size_t n = count++;
        // The n-th line gets the n-th junk answer. The stream has one line more than there are
        // cases, so something left over from the last case would fall on that line.
        return n < cases.size() ? cases[n].answer : std::string("ok\r\n");
    });
    open();
    std::vector<std::string> rejected;
    hooks.rejected = [&](std::size_t, std::string_view, std::string_view reply) {
        // Copied into a string, as a view need not stay valid after the hook returns.
        rejected.emplace_back(reply);
    };
    // A line held behind junk would time out and throw.
    EXPECT_NO_THROW(
        link->stream(std::vector<std::string>(cases.size() + 1, "G1 X1"), hooks, token));
    EXPECT_EQ(progress.size(), cases.size() + 1);
    EXPECT_EQ(rejected, std::vector<std::string>{"error:20"});
}

// The late reply of a line whose wait gave up comes once the stream has begun: the stream's
// first line waits for it, and each rejection is told for the line the machine refused.
TEST_F(WifiStreamTest, ALateReplyShiftsNoRejectionOntoTheNextLine) {
    testing::HeldLines held;  // the homing holds later lines back
    responder.onLine([&held](const std::string& line) {
        if (line == "$H") {
            held.hold();
            return std::string();
        }
        held.answersWait();
        return std::string(line == "G1 X1" || line == "G1 X3" ? "error:20\r\n" : "ok\r\n");
    });
    WifiTimings timings = fastTimings();
    timings.replyTimeout = 400ms;
    open(timings);
    EXPECT_EQ(codeOf([&] { link->send("$H", token); }), linkerr::kTimedOut);
    std::vector<std::string> rejected;
    hooks.rejected = [&](std::size_t index, std::string_view line, std::string_view reply) {
        rejected.push_back(std::to_string(index) + " " + std::string(line) + ": " +
                           std::string(reply));
    };
    auto streaming = background([&] {
        link->stream({"G1 X1", "G1 X2", "G1 X3", "G1 X4"}, hooks, token);
    });
    responder.waitForLines(2, 100ms);  // the stream's first line must not be out yet
    responder.sendRaw("ok\r\n");       // the homing's late reply
    held.release();
    EXPECT_NO_THROW(streaming.get());
    // Taken as the first line's reply, the late ok would shift the rest by one: the rejections
    // would be told as "1 G1 X2" and "3 G1 X4".
    EXPECT_EQ(rejected, (std::vector<std::string>{"0 G1 X1: error:20", "2 G1 X3: error:20"}));
    EXPECT_EQ(progress.size(), 4u);
}

// A reply the machine never sends holds the next job up for one ordinary reply wait at most,
// not for a streamed line's wait; the machine's word that it rests with its receive buffer
// empty settles it at once.
TEST_F(WifiStreamTest, AReplyThatNeverComesCostsOneReplyWaitAtMost) {
    for (const auto& c : testing::kNeverAnswered) {
        SCOPED_TRACE(c.name);
        // A machine and a link of its own for each row, so that no owed reply carries over to the
        // next; the fixture's responder plays no part.
        GrblResponder machine;
        machine.onLine([](const std::string& line) {
            if (line == "M8") {
                return std::string();  // never answered
            }
            return std::string(line == testing::kRefusedLine ? "error:20\r\n" : "ok\r\n");
        });
        WifiTimings timings = fastTimings();
        timings.replyTimeout = c.replyTimeout;
        // Far longer than an ordinary reply wait, so a job that waited this long for the owed
        // reply would stand out clearly.
        timings.streamLineTimeout = 60s;
        WifiTransport wifi("127.0.0.1", machine.port(), 2s, timings);
        std::promise<void> heard;
        std::atomic<bool> first{true};
        wifi.setOnStatus([&](const std::string&) {
            // A promise may be set once, and a second set_value() would throw. The exchange lets
            // the first report through and passes over later ones.
            if (first.exchange(false)) {
                heard.set_value();
            }
        });
        wifi.connect(token);
        CancelToken console;
        auto cancel = background([&] {
            machine.waitForLines(1);
            console.cancel();  // the console line's wait ends; its reply is owed
        });
        EXPECT_THROW(wifi.send("M8", console), CancelledError);
        if (!c.word.empty()) {
            machine.sendRaw(c.word);
            // The job starts after the link has heard the machine's word; otherwise it could begin
            // with the reply still owed.
            ASSERT_EQ(heard.get_future().wait_for(5s), std::future_status::ready);
        }
        testing::expectTheJobEndsWithTheRefusalOnItsLine(wifi);
    }
}

// A stop resets the machine while a line waits, and that line's wait ends after the reset: the
// reset dropped the line too, and the stop's unlock is answered at once.
TEST_F(WifiStreamTest, AResetWhileALineWaitsForgivesThatLineToo) {
    responder.onLine([](const std::string& line) {
        return line == "G1 X2" ? std::string() : std::string("ok\r\n");
    });
    open();
    std::atomic<bool> stopped{false};
    hooks.isCancelled = [&] { return stopped.load(); };
    auto streaming = background([&] { link->stream({"G1 X1", "G1 X2", "G1 X3"}, hooks, token); });
    ASSERT_TRUE(responder.waitForLines(2));
    // Goes past the gate while "G1 X2" holds it. The flag is raised afterwards, so that the line's
    // wait is still open when the reset goes out.
    link->sendRealtime(realtime::kSoftReset, token);
    stopped = true;
    EXPECT_THROW(streaming.get(), CancelledError);
    const auto start = Clock::now();
    EXPECT_EQ(link->send("$X", token), "ok");
    EXPECT_LT(Clock::now() - start, fastTimings().replyTimeout)
        << "the unlock's reply was taken as the one of the line the reset dropped";
}

// An alarm stops the stream even on "M5", where an error:8 would not. Only the line before it
// counts as done.
TEST_F(WifiStreamTest, AnAlarmStopsTheStream) {
    responder.onLine([](const std::string& line) {
        return std::string(line == "M5" ? "ALARM:3\r\n" : "ok\r\n");
    });
    open();
    EXPECT_EQ(codeOf([&] {
                  link->stream({"G0 X0", "M5", "G0 X1"}, hooks, token);
              }),
              linkerr::kStreamStopped);
    EXPECT_EQ(progress.size(), 1u);
}

TEST_F(WifiStreamTest, APauseFreezesTheDeadlineOfTheLineInFlight) {
    responder.onLine([](const std::string&) { return std::string(); });
    WifiTimings timings = fastTimings();
    // The pause below lasts three times as long, so the line can succeed only if its time stands
    // still meanwhile.
    timings.streamLineTimeout = 200ms;
    open(timings);
    std::atomic<bool> paused{false};
    hooks.isPaused = [&] { return paused.load(); };
    auto streaming = background([&] { link->stream({"G1 X1"}, hooks, token); });
    ASSERT_TRUE(responder.waitForLines(1));
    paused = true;
    std::this_thread::sleep_for(600ms);  // three line time-outs
    responder.sendRaw("ok\r\n");         // arrives during the pause, read after it
    // Lets the ok arrive while the stream is still paused.
    std::this_thread::sleep_for(100ms);
    paused = false;
    EXPECT_NO_THROW(streaming.get());
    EXPECT_EQ(progress.size(), 1u);
}

TEST_F(WifiStreamTest, ALineWithoutAReplyTimesOutWhenNotPaused) {
    responder.onLine([](const std::string&) { return std::string(); });
    WifiTimings timings = fastTimings();
    // The streamed line follows this limit and not replyTimeout, which stays at 3 seconds. The
    // failure is a time-out, not the kStreamStopped of a rejection.
    timings.streamLineTimeout = 150ms;
    open(timings);
    EXPECT_EQ(codeOf([&] { link->stream({"G1 X1"}, hooks, token); }), linkerr::kTimedOut);
}

TEST_F(WifiStreamTest, CancellingAStreamFreesTheGateForTheSession) {
    std::atomic<bool> cancel{false};
    responder.onLine([&](const std::string& line) {
        if (line == "G1 X2") {
            // Raised when the second line has reached the machine, so the cancel always meets a
            // line in flight.
            cancel = true;
            return std::string();  // held: the stream sees the flag while it waits
        }
        return std::string("ok\r\n");
    });
    open();
    hooks.isCancelled = [&] { return cancel.load(); };
    EXPECT_THROW(link->stream({"G1 X1", "G1 X2", "G1 X3"}, hooks, token), CancelledError);
    // "G1 X3" must not go out once the flag has been seen.
    EXPECT_EQ(responder.lines().size(), 2u);
    EXPECT_EQ(link->send("$X", token), "ok");
}

TEST_F(WifiStreamTest, TheSessionGetsInBetweenTwoLines) {
    std::promise<void> firstLineOut;
    std::atomic<int> seen{0};
    std::atomic<bool> queued{false};
    // Blocks the responder's thread on the first line until the session's command is queued.
    // Without that the stream could finish before "$I" had been asked for, and the order would
    // prove nothing.
    responder.onLine([&](const std::string&) {
        if (seen++ == 0) {
            firstLineOut.set_value();
            // The first line's reply waits until the session's command queues behind it.
            const auto deadline = Clock::now() + 5s;
            // The deadline makes a command that never queues fail the check at the end instead of
            // hanging the test.
            while (link->commandsWaiting() == 0 && Clock::now() < deadline) {
                std::this_thread::yield();
            }
            queued = link->commandsWaiting() == 1;
        }
        return std::string("ok\r\n");
    });
    open();
    auto streaming = background([&] { link->stream({"G1 X1", "G1 X2"}, hooks, token); });
    // Sending "$I" before this point could put it ahead of the stream's first line.
    firstLineOut.get_future().wait();
    EXPECT_EQ(link->send("$I", token), "ok");
    streaming.get();
    EXPECT_TRUE(queued) << "the session's command never queued";
    auto lines = responder.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "G1 X1");
    EXPECT_EQ(lines[1], "$I") << "the session's command waited for the line in flight";
}

}  // namespace
}  // namespace pelkor

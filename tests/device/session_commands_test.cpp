// session_commands_test.cpp - Console, jog, origin, zero, unlock, air and settings reads.
#include <gtest/gtest.h>

#include "device/session_fixture.h"
#include "model/device/device_profile.h"
#include "platform/key_value_store.h"

namespace pelkor::test {
namespace {

// Runs a session Task to its end on the executor and gives its result.
template <class T>
T await(VirtualExecutor& executor, Task<T> task) {
    // Stays empty if the task does not end in time, and the caller then gets T(). For an optional
    // T that is nullopt, so only the failed EXPECT tells a stuck task from an empty answer.
    std::optional<T> result;
    // The task comes in as a parameter and so lives in the coroutine's own frame, whereas a
    // capture would belong to the lambda object. out refers to result, which is declared before
    // handle and therefore destroyed after it.
    auto run = [](Task<T> t, std::optional<T>& out) -> Task<void> { out.emplace(co_await t); };
    auto handle = spawn(executor, run(std::move(task), result));
    EXPECT_TRUE(executor.runUntil([&] { return handle.done(); }));
    return result.value_or(T());
}

class CommandTest : public SessionTest {
  protected:
    void SetUp() override {
        connectWifi();
        // Removes what connecting has written, so that the tests can compare the whole console and
        // not just its end.
        clearConsole();
        store->setFlash(std::nullopt);
    }
    // Waits for the machine to have received `count` lines in all.
    std::vector<std::string> received(std::size_t count) {
        // Waits for at least count lines but returns all of them, so a surplus line already there
        // fails an exact comparison. After a timeout the list is shorter than count.
        EXPECT_TRUE(settle([&] { return responder.lines().size() >= count; }));
        return responder.lines();
    }
    bool flashIs(const std::string& text) {
        return settle([&] { return store->flash() == text; });
    }
};

TEST_F(SessionTest, CommandsWithoutALinkAskToConnectFirst) {
    const std::vector<std::pair<std::string, std::function<void()>>> commands = {
        {"sendText", [&] { session->sendText("G0"); }},
        {"jog", [&] { session->jog(1, 0, std::nullopt); }},
        {"origin", [&] { session->goToOrigin(); }},
        {"zero", [&] { session->setZero(); }},
        {"unlock", [&] { session->unlock(); }},
        {"air", [&] { session->toggleAir(); }},
        {"frame", [&] { session->frame(); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // Without this the text left by the command before would satisfy the check.
        store->setFlash(std::nullopt);
        command();
        executor.runReady();
        EXPECT_EQ(store->flash(), "Connect device first");
    }
    store->setFlash(std::nullopt);
    session->cancelJog();
    EXPECT_EQ(await(executor, session->readSetting(10)), std::nullopt);
    EXPECT_EQ(await(executor, session->sendAndWait("G0")), std::nullopt);
    EXPECT_EQ(store->flash(), "Connect device first") << "only sendAndWait says so";
    EXPECT_TRUE(console().empty());
}

TEST_F(CommandTest, ConsoleTextIsOneTrimmedLine) {
    session->sendText("  G0 X10  ");
    EXPECT_EQ(received(1), (std::vector<std::string>{"G0 X10"}));
    ASSERT_TRUE(settle([&] { return console().size() == 2; }));
    // console() gives the oldest line first; ">" marks what was sent and "<" what came back.
    EXPECT_EQ(console(), (std::vector<std::string>{"> G0 X10", "< ok"}));

    // A line end inside the text would make two commands out of one, so the text is refused and
    // not split. Three spaces are trimmed to nothing and refused as well.
    for (const std::string bad : {"G0\nG1", "G0\rG1", "   "}) {
        store->setFlash(std::nullopt);
        session->sendText(bad);
        EXPECT_EQ(store->flash(), "Invalid command");
    }
    executor.runReady();
    EXPECT_EQ(responder.lines().size(), 1u);
}

TEST_F(CommandTest, StatusAndHoldGoOutAsRealTimeCharacters) {
    // GRBL picks '?' and '!' out of the stream at once, outside its line handling, so they arrive
    // as single bytes and no "ok" follows.
    responder.onRealtime([](char byte) {
        return byte == '?' ? std::string("<Hold:0|WPos:3,4,0>\r\n") : std::string();
    });
    session->sendText("?");
    ASSERT_TRUE(settle([&] { return console().size() == 2; }));
    EXPECT_EQ(console(), (std::vector<std::string>{"> ?", "< <Hold:0|WPos:3,4,0>"}));
    // The sub-state after the colon is dropped: "Hold:0" becomes "Hold".
    EXPECT_EQ(device().state, "Hold");
    session->sendText("!");
    executor.runReady();
    ASSERT_TRUE(responder.waitForRealtime(3));
    EXPECT_EQ(console().back(), "> !");
    EXPECT_EQ(responder.realtimeBytes().back(), '!');
}

TEST_F(CommandTest, PasswordsNeverReachTheConsole) {
    session->sendText("$54=hunter2");
    ASSERT_TRUE(settle([&] { return console().size() == 2; }));
    // This setting is masked here on its way out and in the readSetting test on its way back,
    // where $10 is shown in full.
    EXPECT_EQ(console().front(), "> $54=***");
    EXPECT_EQ(received(1).back(), "$54=hunter2") << "the machine gets the real value";
}

TEST_F(CommandTest, JogLinesUseThePointAndTheStoredFeed) {
    store->edit([](AppState& s) {
        s.settings.jogStepMm = 10;
        s.settings.jogFeed = 20;
    });
    // With no step given the stored 10 mm apply: 1 * 10 gives X10.000. The second call brings its
    // own 0.1, so -1 * 0.1 gives X-0.100 and 1 * 0.1 gives Y0.100. Both keep the stored feed, F20.
    session->jog(1, 0, std::nullopt);
    ASSERT_TRUE(settle([&] { return console().size() == 1; }));
    session->jog(-1, 1, 0.1);
    ASSERT_TRUE(settle([&] { return console().size() == 2; }));
    EXPECT_EQ(received(2),
              (std::vector<std::string>{"$J=G91 X10.000 Y0.000 F20", "$J=G91 X-0.100 Y0.100 F20"}));
    EXPECT_EQ(console(), (std::vector<std::string>{"> jog X10.00 Y0.00", "> jog X-0.10 Y0.10"}));

    session->cancelJog();
    ASSERT_TRUE(settle([&] { return console().size() == 3; }));
    EXPECT_EQ(console().back(), "> jog cancel (0x85)");
    ASSERT_TRUE(responder.waitForRealtime(2));
    // Written as a char literal: where char is signed this byte is negative, and the int 0x85
    // would not equal it.
    EXPECT_EQ(responder.realtimeBytes().back(), '\x85');
}

TEST_F(CommandTest, OriginClampsTheFeedAndChecksEachReply) {
    // One feed below the range and one above: 20 is raised to 50 and 20000 lowered to 15000. The
    // jog lines of the test above send the same 20 unchanged.
    for (const auto& [stored, sent] : {std::pair{20, 50}, std::pair{20000, 15000}}) {
        store->edit([stored](AppState& s) { s.settings.jogFeed = stored; });
        responder.onLine([](const std::string&) { return std::string("ok\r\n"); });
        // The responder keeps the lines of earlier rounds, so each round looks only at those from
        // this index on.
        const std::size_t before = responder.lines().size();
        session->goToOrigin();
        ASSERT_TRUE(flashIs("Work origin"));
        const std::string move = "$J=G90 G21 X0 Y0 F" + std::to_string(sent);
        const auto lines = received(before + 2);
        // M5 turns the laser off and has to come before the move, or the head could travel with
        // the beam on.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()),
                  (std::vector<std::string>{"M5", move}));
        EXPECT_EQ(store->state().consoleLog.front(), "> " + move);
        // Both rounds end with the same flash, so a leftover one would let the second pass before
        // it has run.
        store->setFlash(std::nullopt);
    }

    responder.onLine([](const std::string&) { return std::string("error:9\r\n"); });
    const std::size_t before = responder.lines().size();
    session->goToOrigin();
    ASSERT_TRUE(flashIs("error:9"));
    EXPECT_EQ(store->state().consoleLog.front(), "! M5 error:9");
    // The condition never holds, so this simply keeps the executor going for 100 ms, time in which
    // a move sent after the refusal would show up.
    executor.runUntil([] { return false; }, 100ms);
    EXPECT_EQ(responder.lines().size(), before + 1) << "nothing after the refused M5";
}

TEST_F(SessionTest, OriginOnTheSimulatorUsesAPlainMove) {
    connectSimulator();
    session->goToOrigin();
    ASSERT_TRUE(settle([&] { return store->flash() == "Work origin"; }));
    // The simulator gets G0 with S0 in place of the $J line. The connect line is listed too, since
    // this fixture does not clear the console.
    EXPECT_EQ(console(),
              (std::vector<std::string>{"> simulator connected", "> M5", "> G0 X0 Y0 S0"}));
}

TEST_F(CommandTest, ZeroAndUnlockDoNotExamineTheReply) {
    responder.onLine([](const std::string&) { return std::string("error:2\r\n"); });
    session->setZero();
    ASSERT_TRUE(flashIs("Zero"));
    session->unlock();
    ASSERT_TRUE(settle([&] { return console().size() == 2; }));
    // Just the two sent lines: the "error:2" replies are not logged, and "Zero" was flashed in
    // spite of one.
    EXPECT_EQ(console(), (std::vector<std::string>{"> G92 X0 Y0", "> $X"}));
    EXPECT_EQ(received(2), (std::vector<std::string>{"G92 X0 Y0", "$X"}));
}

TEST_F(CommandTest, AirAssistFollowsTheProfileAndTheReply) {
    DeviceProfile profile = DeviceProfile::load(kv, "v75");
    // Saved after the session has connected, so the M7 received below shows that the profile is
    // not fixed at connect time.
    profile.air = "M7";
    ASSERT_TRUE(profile.save(kv, "v75"));
    ASSERT_FALSE(device().airAssist);

    session->toggleAir();
    ASSERT_TRUE(flashIs("Air assist on"));
    EXPECT_TRUE(device().airAssist);
    session->toggleAir();
    ASSERT_TRUE(flashIs("Air assist off"));
    EXPECT_FALSE(device().airAssist);
    EXPECT_EQ(received(2), (std::vector<std::string>{"M7", "M9"}));
    EXPECT_EQ(store->state().consoleLog.front(), "> air OFF (M9)");

    responder.onLine([](const std::string&) { return std::string("error:20\r\n"); });
    // Air is off again, so this sends M7 a second time. The refusal leaves airAssist false, and
    // the log line starts with "!".
    session->toggleAir();
    ASSERT_TRUE(flashIs("error:20"));
    EXPECT_FALSE(device().airAssist);
    EXPECT_EQ(store->state().consoleLog.front(), "! air M7 error:20");
}

TEST_F(CommandTest, ReadSettingTriesTheListThenTheSingleSetting) {
    responder.onLine([](const std::string& line) {
        if (line == "$$") {
            return std::string("$10=1 (status report mask)\r\n$54=hunter2\r\nok\r\n");
        }
        return std::string("ok\r\n");
    });
    // The value ends before the bracketed remark: "$10=1 (status report mask)" gives "1".
    EXPECT_EQ(await(executor, session->readSetting(10)), "1");
    EXPECT_EQ(await(executor, session->readSetting(54)), "hunter2");
    // Of the whole list only the setting asked for is logged. The caller gets $54 in clear while
    // the console shows it masked.
    EXPECT_EQ(console(), (std::vector<std::string>{"< $10=1", "< $54=***"}));

    clearConsole();
    responder.onLine([](const std::string& line) {
        return line == "$50" ? std::string("$50=2\r\nok\r\n") : std::string("ok\r\n");
    });
    const std::size_t before = responder.lines().size();
    // The list comes back as a bare "ok" without $50, so the session asks for "$50" alone and
    // finds the 2 there.
    EXPECT_EQ(await(executor, session->readSetting(50)), "2");
    const std::vector<std::string> lines = responder.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()),
              (std::vector<std::string>{"$$", "$50"}));
    // Neither "$$" nor "$54" yields a value now, which ends in nullopt and the "unreadable" line.
    EXPECT_EQ(await(executor, session->readSetting(54)), std::nullopt);
    EXPECT_EQ(console(), (std::vector<std::string>{"< $50=2", "< $54 unreadable"}));
}

TEST_F(CommandTest, SendAndWaitGivesTheReply) {
    responder.onLine([](const std::string&) { return std::string("error:3\r\n"); });
    // A refusal is a reply like "ok" and is handed back as text; nullopt came back where there was
    // no link.
    EXPECT_EQ(await(executor, session->sendAndWait("$I")), "error:3");
    EXPECT_EQ(console(), (std::vector<std::string>{"> $I", "< error:3"}));
}

TEST_F(CommandTest, JunkBeforeTheReplyIsDroppedAndTold) {
    // A report cut short, then plain text.
    for (const std::string junk : {"<Idle|MPos:0.000,0", "xyz"}) {
        SCOPED_TRACE(junk);
        // The junk has no line end, so the reply arrives stuck to it, as in "xyzok", and has to be
        // recognised at the end of the line.
        responder.onLine([junk](const std::string&) { return junk + "ok\r\n"; });
        // Measured in real time: a reply that was not recognised would show as a long wait, even
        // if "ok" came out in the end.
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(await(executor, session->sendAndWait("G0 X1")), "ok");
        EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
        ASSERT_TRUE(settle([&] { return consoleHas("! dropped before a reply: " + junk); }));
    }
}

}  // namespace
}  // namespace pelkor::test

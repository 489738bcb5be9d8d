// console_send_test.cpp - The console's command line over the live session on the simulated
// machine: the Send rule, clearing, the log's order and the field's hold on the shortcuts.
#include <gtest/gtest.h>

#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/dock/console_send.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "device/session_fixture.h"

namespace pelkor {
namespace {

class ConsoleSendTest : public test::SessionTest {
  protected:
    // The workspace gets the session's store here because it is built without one.
    ConsoleSendTest() { ws.setStore(store.get()); }
    // The console refers to both the store and the workspace, so it goes first. Then the workspace
    // lets go of the store, and only after that does the session stop.
    ~ConsoleSendTest() override {
        console_.reset();
        ws.setStore(nullptr);
        stopSession();
    }
    ConsoleSend& console() { return *console_; }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    // Held by pointer so that a test can destroy the console early; it is declared after ws, whose
    // address it takes.
    std::unique_ptr<ConsoleSend> console_ = std::make_unique<ConsoleSend>(*store, &ws);
};

// Return reaches send even though the button is disabled, so send checks the connection itself.
// The refused command is cleared and nothing enters the log.
TEST_F(ConsoleSendTest, ReturnWhileDisconnectedAsksToConnectAndClears) {
    console().setCommand("G90");
    EXPECT_FALSE(console().sendEnabled()) << "the button waits for a machine";
    console().send();
    EXPECT_EQ(store->flash(), "Connect device first");
    EXPECT_EQ(console().command(), "");
    console().send();  // nothing typed: nothing happens
    EXPECT_TRUE(store->state().consoleLog.empty());
}

TEST_F(ConsoleSendTest, BlanksAreRefusedAndALineIsLoggedWithItsReply) {
    connectSimulator();
    // Drops what connecting wrote to the log, so that the two rows counted below belong to G90.
    clearConsole();
    console().setCommand("   ");
    EXPECT_TRUE(console().sendEnabled()) << "blanks are characters";
    console().send();
    EXPECT_EQ(store->flash(), "Invalid command");
    EXPECT_EQ(console().command(), "");
    EXPECT_FALSE(console().sendEnabled());

    // The blanks around the command are trimmed before it is sent, so the log shows it without
    // them.
    console().setCommand(" G90 ");
    console().send();
    EXPECT_EQ(console().command(), "");
    // The reply arrives later than the command; waiting for two rows covers both.
    ASSERT_TRUE(settle([&] { return store->state().consoleLog.size() >= 2; }));
    const std::vector<std::string> rows = consoleRows(store->state().consoleLog);
    EXPECT_EQ(rows, (std::vector<std::string>{"> G90", "< ok"})) << "oldest first";
}

TEST_F(ConsoleSendTest, TheFieldHoldsTheShortcutsWhileFocused) {
    console().setFocused(true);
    EXPECT_TRUE(ws.fieldFocused());
    console().setFocused(false);
    EXPECT_FALSE(ws.fieldFocused());
    console().setFocused(true);
    // Destroying the console has to release the hold by itself, since no focus loss follows;
    // otherwise the shortcuts would stay blocked.
    console_.reset();  // the panel goes with the field focused
    EXPECT_FALSE(ws.fieldFocused());
}

// Unlike send, sendAsTyped passes on an empty field too. The connection is checked before the
// content: the same empty command gives the connect message while offline and the invalid one once
// connected.
TEST_F(ConsoleSendTest, TheSheetHandsOverEvenABlankCommandAndClears) {
    console().sendAsTyped();
    EXPECT_EQ(store->flash(), "Connect device first");
    console().setCommand("G90");
    console().sendAsTyped();
    EXPECT_EQ(store->flash(), "Connect device first");
    EXPECT_EQ(console().command(), "");

    connectSimulator();
    // Clears the earlier message, so the next one is sure to come from the connected attempt.
    store->setFlash(std::nullopt);
    console().sendAsTyped();
    EXPECT_EQ(store->flash(), "Invalid command");
}

TEST(ConsoleRows, OldestFirstAndAtMostThreeHundred) {
    EXPECT_TRUE(consoleRows({}).empty());
    EXPECT_EQ(consoleRows({"c", "b", "a"}), (std::vector<std::string>{"a", "b", "c"}));
    std::vector<std::string> many;
    // The log is kept newest first, so 400 lines run from 400 down to 1. The newest 300 are 400 to
    // 101, and turned round they start at 101; cutting after the reversal would keep the wrong
    // end.
    for (int i = 400; i > 0; --i) {
        many.push_back(std::to_string(i));  // newest first: 400 is the newest
    }
    const std::vector<std::string> rows = consoleRows(many);
    ASSERT_EQ(rows.size(), 300u);
    EXPECT_EQ(rows.front(), "101");
    EXPECT_EQ(rows.back(), "400") << "the newest line is last, where the view follows";
}

}  // namespace
}  // namespace pelkor

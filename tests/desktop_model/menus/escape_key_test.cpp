// escape_key_test.cpp - The workspace window's one Escape over the simulated machine: the jog
// cancel on the Move tab, a macro run stopped, Exit Tool joining in.
#include <gtest/gtest.h>

#include <memory>

#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/macro_run.h"
#include "desktop/model/menus/escape_key.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "device/session_fixture.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Presses the workspace window's Escape against a simulated machine and checks both its answer and
// its effect. The fixture wires one EscapeKey to the workspace, menu, jog, macro runner and tools;
// a test sets a tab, tool or macro, then compares enabled() with what press() does. Jog cancels
// are proven by the console text, so the console is cleared before the press.
class EscapeKeyTest : public test::SessionTest {
  protected:
    EscapeKeyTest() {
        ws.setStore(store.get());
        ws.ensureProject();
        menu.showRightPanel("cuts");
    }
    ~EscapeKeyTest() override {
        // The runner was made over the store, so it goes first; then the workspace lets go of the
        // store, and the session stops last.
        runner.reset();
        ws.setStore(nullptr);
        stopSession();
    }
    bool cancelled() {
        // The cancel reaches the console some time after press() returns, so this waits for the
        // line instead of looking once.
        return settle([&] { return consoleHas("> jog cancel (0x85)"); });
    }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    MacMenu menu{kv, ws, 1440};
    MacMove move{kv, ws};
    MacJog jog{ws, move};
    MacTools tools{ws, arrange};
    std::unique_ptr<MacroRunner> runner = std::make_unique<MacroRunner>(*store);
    // Declared last because it takes the addresses of the members above, and members are built in
    // declaration order.
    EscapeKey escape{ws, &menu, &jog, runner.get(), &tools};
};

TEST_F(EscapeKeyTest, OnTheMoveTabItCancelsTheJogOfAConnectedMachine) {
    ws.setTopTab("move");
    EXPECT_TRUE(escape.moveTabShown());
    EXPECT_FALSE(escape.enabled()) << "no machine";
    EXPECT_FALSE(escape.press());

    connectSimulator();
    // Connecting may have written to the console; from here a cancel line can come only from the
    // press.
    clearConsole();
    EXPECT_TRUE(escape.enabled());
    EXPECT_TRUE(escape.press());
    EXPECT_TRUE(cancelled());

    // Another tab, the select tool: nothing to do.
    ws.setTopTab("cuts");
    EXPECT_FALSE(escape.enabled());
}

TEST_F(EscapeKeyTest, ExitToolJoinsAndCancelsTheJogToo) {
    connectSimulator();
    ws.setTool("trim");
    clearConsole();
    // The dock is on another tab, so it is the trim tool that enables Escape here.
    EXPECT_FALSE(escape.moveTabShown());
    ASSERT_TRUE(escape.enabled());
    EXPECT_TRUE(escape.press());
    EXPECT_EQ(ws.tool(), "select");
    EXPECT_TRUE(cancelled());
}

TEST_F(EscapeKeyTest, ItStopsARunningMacro) {
    connectSimulator();
    runner->start("G91\nG0 X1\nG0 X1\nG0 X1");
    // Virtual time moves far enough to have the macro under way with moves still to go; the
    // assertion below confirms it before Escape is tried.
    executor.advance(130ms);
    ASSERT_TRUE(runner->running());
    ASSERT_TRUE(escape.enabled());
    EXPECT_TRUE(escape.press());
    EXPECT_FALSE(runner->running());
}

}  // namespace
}  // namespace pelkor

// hold_jog_test.cpp - The press of a jog pad button on virtual time: tap, hold, release at the
// timer's moment, disabled presses and presses the platform abandons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/model/machine/hold_jog.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Runs HoldJog on a virtual clock and notes each callback with its time, so that order and moment
// are checked together. A press starts a 400 ms timer: a release before it fires gives a tap, and
// once it has fired the hold lasts until release, abandon or destruction. A hold that has started
// must be ended exactly once, since holdEnd is what closes the move that holdStart opened.
class HoldJogTest : public ::testing::Test {
  protected:
    HoldJogTest()
        : button(executor, {[this] { record("tap"); }, [this] { record("holdStart"); },
                            [this] { record("holdEnd"); }, [this] { return holdAllowed; }}) {}

    void record(const std::string& what) {
        calls.push_back(what + "@" + std::to_string(executor.now().count()));
    }

    VirtualExecutor executor;
    bool holdAllowed = true;
    std::vector<std::string> calls;
    // Declared last so that it is destroyed first: ending a hold in its destructor calls record(),
    // which still needs the executor and calls.
    HoldJog button;
};

TEST_F(HoldJogTest, PressesOfEveryLengthRunTheirActions) {
    struct Case {
        const char* name;
        Millis length;
        bool enabled;
        bool holdAllowed;
        std::vector<std::string> calls;
    };
    // 399 ms against 1000 ms brackets the timer. When holds aren't allowed, a long press is still
    // a tap, made at release.
    const std::vector<Case> cases = {
        {"tap", 100ms, true, true, {"tap@100"}},
        {"hold", 1000ms, true, true, {"holdStart@400", "holdEnd@1000"}},
        {"just short", 399ms, true, true, {"tap@399"}},
        {"disabled", 1000ms, false, true, {}},
        {"no long move without $J=", 1000ms, true, false, {"tap@1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualExecutor clock;
        std::vector<std::string> got;
        const auto rec = [&](const char* what) {
            return [&got, &clock, what] {
                got.push_back(std::string(what) + "@" + std::to_string(clock.now().count()));
            };
        };
        HoldJog b(clock,
                  {rec("tap"), rec("holdStart"), rec("holdEnd"), [&c] { return c.holdAllowed; }});
        b.setEnabled(c.enabled);
        b.press();
        // Half the length is subtracted again below, so an odd 399 ms splits into 199 and 200
        // without losing a millisecond. The repeated press must not restart the timer, or the hold
        // would start at 900 and not at 400.
        clock.advance(c.length / 2);
        b.press();  // a drag while pressed reports again
        clock.advance(c.length - c.length / 2);
        b.release();
        // Gives a timer left running after the release the chance to show itself as an extra call.
        clock.advance(1s);
        EXPECT_EQ(got, c.calls);
        EXPECT_FALSE(b.down());
        EXPECT_FALSE(b.holding());
    }
}

// Calls due at the same moment run in the order they were queued.
TEST_F(HoldJogTest, AReleaseAtTheTimersMomentIsEitherATapOrAWholeHold) {
    // A release queued before the press's timer runs first; one queued after runs second.
    executor.after(400ms, [this] { button.release(); });
    button.press();
    executor.advance(400ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"tap@400"}));

    calls.clear();
    button.press();
    // The clock stands at 400, so timer and release are both due at 800, the timer first.
    executor.after(400ms, [this] { button.release(); });
    executor.advance(400ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"holdStart@800", "holdEnd@800"}));
}

TEST_F(HoldJogTest, ADisabledButtonStillEndsItsHold) {
    button.press();
    executor.advance(500ms);
    // Disabling blocks new presses but must not swallow the release, or the hold would never end.
    button.setEnabled(false);
    button.release();
    EXPECT_EQ(calls, (std::vector<std::string>{"holdStart@400", "holdEnd@500"}));
    button.press();
    button.release();
    EXPECT_EQ(calls.size(), 2u) << "a disabled button accepts no new press";
}

TEST_F(HoldJogTest, AnAbandonedPressCancelsAHoldAndMakesNoStep) {
    button.press();
    executor.advance(100ms);
    button.abandon();
    executor.advance(1s);
    EXPECT_TRUE(calls.empty());

    button.press();
    executor.advance(600ms);
    button.abandon();
    // The hold was already ended by abandon(), so the late release adds neither a second holdEnd
    // nor a tap.
    button.release();
    EXPECT_EQ(calls, (std::vector<std::string>{"holdStart@1500", "holdEnd@1700"}));

    calls.clear();
    {
        // An empty last callback counts as permission to hold. Leaving the scope at 2200 ends the
        // hold that began at 1700 + 400 = 2100.
        HoldJog gone(executor, {[this] { record("tap"); },
                                [this] { record("holdStart"); },
                                [this] { record("holdEnd"); },
                                {}});
        gone.press();
        executor.advance(500ms);
    }
    executor.advance(1s);
    EXPECT_EQ(calls, (std::vector<std::string>{"holdStart@2100", "holdEnd@2200"}));
}

}  // namespace
}  // namespace pelkor

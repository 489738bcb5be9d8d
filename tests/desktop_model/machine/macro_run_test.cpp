// macro_run_test.cpp - A macro's lines and their run, 120 ms apart on virtual time, and the
// events that stop it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/store_fixture.h"
#include "desktop/model/machine/macro_run.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Splits a macro's text into sendable lines, then runs such lines through a fake device session on
// virtual time. A started run sends its first line as soon as tasks run and each further one 120
// ms later. A job, a lost link, an alarm or `stop()` ends it and drops the lines still waiting.
// The clock moves only when a test advances the executor.
TEST(MacroLinesTest, SplitsTrimsAndDropsCommentLines) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // Every separator shown ends a line, and an empty piece, such as the one between CR and LF, is
    // dropped. A line goes only if its first character after trimming is a semicolon; a comment
    // behind a command is sent along.
    const std::vector<Case> cases = {
        {"CR LF, blanks, tab", "G0 X0\r\n\r\n  ;comment\r\n\tM5  \n", {"G0 X0", "M5"}},
        {"lone CR and LF", "G90\rG0 X1\nG0 Y1", {"G90", "G0 X1", "G0 Y1"}},
        {"line and paragraph separators", "G1 X1\u2028G1 X2\u2029M5", {"G1 X1", "G1 X2", "M5"}},
        {"NEL, VT, FF", "A\u0085B\vC\fD", {"A", "B", "C", "D"}},
        {"trailing comment kept", "G0 X5 ; to the side\n; gone", {"G0 X5 ; to the side"}},
        {"only blanks and comments", " \n;a\n\t\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(macroLines(c.text), c.lines);
    }
}

class MacroRunTest : public test::StoreTest {
  protected:
    MacroRunTest() {
        open();
        session = static_cast<test::FakeDeviceSession*>(&store->device());
        machine(true, "Idle");
        runner = std::make_unique<MacroRunner>(*store);
    }
    // The runner was given the base class's store, so it must go while that still exists.
    ~MacroRunTest() override { runner.reset(); }

    void machine(bool connected, const std::string& state) {
        store->edit([&](AppState& s) {
            s.device.connected = connected;
            s.device.state = state;
        });
    }
    // When each line went out, as "line@ms".
    Lines sendsUntil(Millis end) {
        // Tasks run before each 10 ms step, so a line is stamped with the step at which it
        // appears; 120 is a multiple of 10 and comes out exact. `seen` keeps a line from being
        // listed twice within one call, and `end` itself is excluded.
        Lines out;
        std::size_t seen = 0;
        while (executor.now() < end) {
            executor.runReady();
            for (; seen < session->sentTexts.size(); ++seen) {
                out.push_back(session->sentTexts[seen] + "@" +
                              std::to_string(executor.now().count()));
            }
            executor.advance(10ms);
        }
        return out;
    }

    test::FakeDeviceSession* session = nullptr;
    std::unique_ptr<MacroRunner> runner;
};

TEST_F(MacroRunTest, LinesGoOut120MsApart) {
    runner->start("G0 X0\r\n\r\n  ;c\r\n\tM5  \n");
    EXPECT_EQ(sendsUntil(500ms), (Lines{"G0 X0@0", "M5@120"}));
    EXPECT_FALSE(runner->running());
}

TEST_F(MacroRunTest, TheRunStopsOnAJobALostLinkAnAlarmOrWhenAsked) {
    struct Case {
        const char* name;
        std::function<void()> interrupt;
    };
    const std::vector<Case> cases = {
        {"job streams", [this] { store->setJobStreaming(true); }},
        {"job prepares", [this] { store->setJobPreparing(true); }},
        {"link drops", [this] { machine(false, "Idle"); }},
        {"alarm", [this] { machine(true, "Alarm:1"); }},
        {"asked", [this] { runner->stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous row's interruption, so that this run starts on an idle, connected
        // machine.
        store->setJobStreaming(false);
        store->setJobPreparing(false);
        machine(true, "Idle");
        session->sentTexts.clear();
        runner->start("G1 X1\nG1 X2\nG1 X3\nG1 X4");
        executor.runReady();
        // Lines are due at 0, 120, 240 and 360 ms, so 130 ms falls between the second and the
        // third.
        executor.advance(130ms);
        c.interrupt();
        // No task has run since the interruption, so the run must end within the store change or
        // the call itself.
        EXPECT_FALSE(runner->running());
        // A full second covers the 240 and 360 ms marks, so a line left scheduled would show up
        // here.
        executor.advance(1s);
        EXPECT_EQ(session->sentTexts, (Lines{"G1 X1", "G1 X2"}));
    }
}

}  // namespace
}  // namespace pelkor

// stream_rule_test.cpp - Skips, progress, pause, cancellation and stops of a streamed program.
#include "link/stream_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "link/link_errors.h"
#include "platform/error.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// A link stand-in: records what was sent and answers from a table (default "ok").
class StreamRuleTest : public ::testing::Test {
  protected:
    ManualSteadyTime time;
    CancelToken token;
    std::vector<std::string> sent;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    // May be shorter than the program; lines beyond its end are answered "ok".
    std::vector<std::string> replies;  // by position in `sent`
    StreamHooks hooks;

    StreamRuleTest() {
        hooks.progress = [this](std::size_t done, std::size_t total) {
            progress.emplace_back(done, total);
        };
    }

    // Streams the lines through runStreamRule with this fixture's hooks, token and clock. Sending
    // takes no virtual time here, so the time a test measures comes from pauses alone.
    void run(const std::vector<std::string>& lines, bool examine = true) {
        StreamRuleValues values{.pauseInterval = 30ms, .examineReplies = examine, .stopCode = -4};
        runStreamRule(lines, hooks, token, values, time, [this](std::string_view entry) {
            sent.emplace_back(entry);
            // The entry is already in `sent`, so its own position is size() - 1. A test that runs
            // twice must clear `sent`, or the second run reads its replies from the wrong place.
            return sent.size() <= replies.size() ? replies[sent.size() - 1] : std::string("ok");
        });
    }

    // The description of the Error the stream stops with, or "" when it runs through.
    std::string stopOf(const std::vector<std::string>& lines) {
        try {
            run(lines);
        } catch (const Error& error) {
            // The same -4 that run() passes as stopCode, which tells a stop over a reply from the
            // refusals that carry a linkerr code.
            EXPECT_EQ(error.code(), -4);
            return error.description();
        }
        return "";
    }
};

TEST_F(StreamRuleTest, AnEmptyProgramReturnsWithoutProgress) {
    run({});
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(progress.empty());
}

TEST_F(StreamRuleTest, BlankAndCommentEntriesAreSkippedButCounted) {
    // The entry is sent without its outer blanks, and progress moves on for the three skipped
    // entries as well.
    run({"", "; a comment", "  G1 X1  ", " \t "});
    EXPECT_EQ(sent, std::vector<std::string>{"G1 X1"});
    using P = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(progress, (std::vector<P>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST_F(StreamRuleTest, WhichRepliesStopTheStream) {
    std::vector<std::string> program(14, "G1 X1");
    struct Case {
        const char* name;
        std::string entry;  // at 0-based position 11
        std::string reply;
        std::string stop;
    };
    const std::vector<Case> cases = {
        {"error 8 to a motion line", "G1 X5", "error:8", "GRBL error:8 at line 12"},
        {"error 8 with spaces", "G1 X5", "ERROR : 8\r", "GRBL ERROR : 8\r at line 12"},
        {"error 8 to laser off", "  m5  ", "error:8", ""},
        {"error 8 to program end", "M30 ;end", "error:8", ""},
        {"other code", "G1 X5", "error:20", ""},
        {"no code", "G1 X5", "error", ""},
        {"alarm to anything", "M5", "ALARM:1", "GRBL ALARM:1 at line 12"},
        {"lower-case alarm", "G1 X5", " alarm:3", "GRBL  alarm:3 at line 12"},
        {"message line", "G1 X5", "[MSG:x]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        progress.clear();
        program[11] = c.entry;
        replies.assign(12, "ok");
        replies[11] = c.reply;
        EXPECT_EQ(stopOf(program), c.stop);
        // The line that stops the stream was sent but is not counted as done, so progress ends at
        // 11.
        EXPECT_EQ(progress.size(), c.stop.empty() ? 14u : 11u);
    }
}

TEST_F(StreamRuleTest, RepliesAreNotExaminedWhereTheLinkSaysSo) {
    // Both replies would stop an examined stream at a G1 line.
    replies = {"ALARM:1", "error:8"};
    run({"G1 X1", "G1 X2", "G1 X3"}, false);
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(StreamRuleTest, PausesHoldTheNextLineAndPollAtTheInterval) {
    int asked = 0;
    // True for the first three questions; the fourth lets the line go.
    hooks.isPaused = [&] { return ++asked <= 3; };
    auto start = time.now();
    run({"G1 X1"});
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(time.now() - start, 90ms);  // three sleeps of 30 ms
}

TEST_F(StreamRuleTest, CancelledWhilePausedLeavesAtOnce) {
    hooks.isPaused = [] { return true; };
    hooks.isCancelled = [] { return true; };
    auto start = time.now();
    EXPECT_THROW(run({"G1 X1"}), CancelledError);
    // The cancellation is looked at before the pause sleeps, so not even one interval passes.
    EXPECT_EQ(time.now(), start);
    EXPECT_TRUE(sent.empty());
}

TEST_F(StreamRuleTest, TheTokenEndsTheStreamBetweenLinesAndDuringAPause) {
    // Takes the place of the fixture's hook. Cancelling once the second line is done must keep the
    // third from being sent.
    hooks.progress = [this](std::size_t done, std::size_t) {
        if (done == 2) {
            token.cancel();
        }
    };
    EXPECT_THROW(run({"G1 X1", "G1 X2", "G1 X3"}), CancelledError);
    EXPECT_EQ(sent.size(), 2u);

    // A cancelled token would end the next run before its pause, so a fresh one takes its place.
    CancelToken other;
    token = other;
    hooks.isPaused = [this] {
        token.cancel();
        // Stays paused for good, so the token is the only way out.
        return true;
    };
    EXPECT_THROW(run({"G1 X1"}), CancelledError);
}

TEST_F(StreamRuleTest, AnEntryHoldingTwoLinesIsRefusedWithItsNumber) {
    try {
        // Entries are checked as their turn comes, not all beforehand: the first line has gone out
        // by the time the second is refused.
        run({"G1 X1", "G1 X2\nM3 S1000", "G1 X3"});
        FAIL() << "streamed";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kNotOneLine);
        EXPECT_EQ(error.description(), "Line 2 holds more than one command");
    }
    EXPECT_EQ(sent, std::vector<std::string>{"G1 X1"});
    // A trailing line end is no second line.
    sent.clear();
    run({"G1 X4\r\n"});
    EXPECT_EQ(sent, std::vector<std::string>{"G1 X4"});
}

TEST_F(StreamRuleTest, CommentsStayHomeAndARealTimeByteRefusesItsLine) {
    // Comments are taken off before the search for real-time characters, so the "!", "~" and "?"
    // inside them do no harm. The entry that is all comment is skipped but still counted.
    run({"G1 X5 (done!)", "(all comment ~)", "G1 Y2 ; why?"});
    EXPECT_EQ(sent, (std::vector<std::string>{"G1 X5", "G1 Y2"}));
    EXPECT_EQ(progress.size(), 3u);

    sent.clear();
    try {
        run({"G1 X1", "G1 X2 !", "G1 X3"});
        FAIL() << "streamed";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kRealtimeByte);
        EXPECT_EQ(error.description(),
                  "Line 2 holds the real-time character \u201c!\u201d, which the machine acts "
                  "on at once: G1 X2 !");
    }
    EXPECT_EQ(sent, std::vector<std::string>{"G1 X1"});

    sent.clear();
    try {
        // A lone 0x85 is not valid UTF-8, so the message names it in hex and shows U+FFFD in the
        // quoted line.
        run({"M117 \x85"});
        FAIL() << "streamed";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(),
                  "Line 1 holds the real-time character 0x85, which the machine acts on at "
                  "once: M117 \uFFFD");
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(StreamRuleTest, PassedOverRejectionsAreReportedWithTheProgramsLineNumbers) {
    std::vector<std::tuple<std::size_t, std::string, std::string>> rejected;
    // Gets the position in the handed list from 0, the line without its comment and the reply
    // without its "\r". The lineNumber hook does not shift this index; it only serves the stop
    // message.
    hooks.rejected = [&](std::size_t index, std::string_view line, std::string_view reply) {
        rejected.emplace_back(index, line, reply);
    };
    // The handed list starts at the program's line 501.
    hooks.lineNumber = [](std::size_t index) { return index + 501; };
    replies = {"ok", "error:20\r", "ok", "error:33", "error:9"};
    try {
        run({"G1 X1", "G5 X2 (odd)", "G1 X3", "G7", "G1 X5", "G1 X6"});
        FAIL() << "streamed";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "GRBL error:9 at line 505");
    }
    using R = std::tuple<std::size_t, std::string, std::string>;
    // The reply that stops the stream is not among the rejections; it arrives as the Error alone.
    EXPECT_EQ(rejected, (std::vector<R>{{1, "G5 X2", "error:20"}, {3, "G7", "error:33"}}));
    EXPECT_EQ(sent.size(), 5u);
}

}  // namespace
}  // namespace pelkor

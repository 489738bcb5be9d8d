// cut_decision_test.cpp - The finish watch's decision table and the facts it is fed with.
#include "job/cut_decision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkor {
namespace {

// Checks how the watch over a running job decides, poll by poll, whether the job has ended and
// how. Each call to realCutDecision sees one poll's facts and returns an optional ending together
// with the idle count and the motion flag, which the caller must carry into the next poll. The
// table poses single polls, and the two tests after it chain several by feeding those results
// back. The remaining tests cover what supplies the facts: state words, the age of reports, job
// time without pauses, and time limits. This helper builds the usual starting point, a connected
// machine with a fresh report.
RealCutInput freshReport(std::string_view state) {
    RealCutInput in;
    in.connected = true;
    in.fresh = true;
    in.state = state;
    return in;
}

TEST(RealCutDecision, Table) {
    struct Case {
        const char* name;
        RealCutInput input;
        std::optional<JobEnding> ending;
        std::int64_t idle;
        bool motion;
    };
    // The input is taken by value, so each row changes its own copy and leaves the others alone.
    const auto with = [](RealCutInput in, auto change) {
        change(in);
        return in;
    };
    const std::vector<Case> cases{
        {"link lost ends interrupted whatever the state",
         with(freshReport("Idle"),
              [](auto& in) {
                  // With the link up, idle after motion would finish the job, so this row proves
                  // that a lost link is decided first.
                  in.connected = false;
                  in.seenMotion = true;
              }),
         JobEnding::Interrupted, 0, true},
        {"idle after motion is finished",
         with(freshReport("Idle"), [](auto& in) { in.seenMotion = true; }), JobEnding::Finished, 0,
         true},
        {"check mode counts as idle",
         with(freshReport(" CHECK "), [](auto& in) { in.seenMotion = true; }), JobEnding::Finished,
         0, true},
        {"run is motion and keeps watching", freshReport("Run"), std::nullopt, 0, true},
        {"hold is motion", freshReport("Hold:0"), std::nullopt, 0, true},
        {"door is motion", freshReport("Door:1"), std::nullopt, 0, true},
        {"jog and home are motion", freshReport("  jog"), std::nullopt, 0, true},
        {"any alarm code ends alarm", freshReport("Alarm:2"), JobEnding::Alarm, 0, false},
        {"idle without motion counts",
         with(freshReport("Idle"), [](auto& in) { in.idleWithoutMotion = 3; }), std::nullopt, 4,
         false},
        {"the twentieth idle report without motion is uncertain",
         with(freshReport("Idle"), [](auto& in) { in.idleWithoutMotion = 19; }),
         JobEnding::Uncertain, 20, false},
        {"another state word resets the idle count",
         with(freshReport("Sleep"), [](auto& in) { in.idleWithoutMotion = 7; }), std::nullopt, 0,
         false},
        {"a stale report is neither idle nor motion",
         with(freshReport("Run"),
              [](auto& in) {
                  // The word Run must not set the motion flag when the report is old, and the idle
                  // count drops from 7 to 0 because the twenty must come in a row.
                  in.fresh = false;
                  in.idleWithoutMotion = 7;
              }),
         std::nullopt, 0, false},
        {"a stale idle does not finish",
         with(freshReport("Idle"),
              [](auto& in) {
                  // Apart from its age this report equals the one that finishes a job. Motion seen
                  // earlier is still remembered.
                  in.fresh = false;
                  in.seenMotion = true;
              }),
         std::nullopt, 0, true},
        {"silent machine past its budget is uncertain",
         with(RealCutInput{},
              [](auto& in) {
                  in.connected = true;
                  in.silent = true;
                  // Both limits are inclusive: 12 misses and an elapsed time equal to the budget
                  // are enough.
                  in.statusMisses = 12;
                  in.elapsedMs = 60000;
                  in.budgetMs = 60000;
              }),
         JobEnding::Uncertain, 0, false},
        {"silent machine within its budget waits",
         with(RealCutInput{},
              [](auto& in) {
                  in.connected = true;
                  in.silent = true;
                  // Many misses do not make up for the one millisecond that the budget still has
                  // left.
                  in.statusMisses = 40;
                  in.elapsedMs = 59999;
                  in.budgetMs = 60000;
              }),
         std::nullopt, 0, false},
        {"silent machine with few misses waits",
         with(RealCutInput{},
              [](auto& in) {
                  in.connected = true;
                  in.silent = true;
                  // One miss short of 12 keeps the watch going, even 30 seconds past the budget.
                  in.statusMisses = 11;
                  in.elapsedMs = 90000;
                  in.budgetMs = 60000;
              }),
         std::nullopt, 0, false},
        {"without a budget a silent machine waits one poll",
         with(RealCutInput{},
              [](auto& in) {
                  in.connected = true;
                  in.silent = true;
                  in.statusMisses = 12;
                  // No budget is set here, so the wait is a single poll of 400 ms, which 399 just
                  // falls short of.
                  in.elapsedMs = 399;
              }),
         std::nullopt, 0, false},
        {"past the deadline is uncertain and keeps the motion flag",
         with(freshReport("Run"), [](auto& in) { in.pastDeadline = true; }), JobEnding::Uncertain,
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RealCutDecision d = realCutDecision(c.input);
        EXPECT_EQ(d.ending, c.ending);
        // The idle count matters only while the watch goes on or ends uncertain. For the other
        // endings the table's number is not compared.
        if (!d.ending || *d.ending == JobEnding::Uncertain) {
            EXPECT_EQ(d.idleWithoutMotion, c.idle);
        }
        EXPECT_EQ(d.seenMotion, c.motion);
    }
}

// A short job whose Run was never caught: twenty polls of fresh idle, about 8 s.
TEST(RealCutDecision, OnlyIdleEndsUncertainOnTheTwentiethPoll) {
    RealCutInput in = freshReport("Idle");
    int polls = 0;
    RealCutDecision d;
    // The count returned by one poll is the input of the next, so it climbs 1, 2, 3 up to 20. The
    // cap of 100 keeps a decision that never comes from hanging the test.
    do {
        ++polls;
        d = realCutDecision(in);
        in.idleWithoutMotion = d.idleWithoutMotion;
    } while (!d.ending && polls < 100);
    EXPECT_EQ(polls, 20);
    EXPECT_EQ(d.ending, JobEnding::Uncertain);
}

TEST(RealCutDecision, RunThenIdleFinishesOnTheFirstIdle) {
    RealCutInput in = freshReport("Run");
    RealCutDecision d = realCutDecision(in);
    ASSERT_FALSE(d.ending);
    // Without carrying the motion flag over, the idle below would count as the first idle without
    // motion instead of finishing the job.
    in.seenMotion = d.seenMotion;
    in.idleWithoutMotion = d.idleWithoutMotion;
    in.state = "Idle";
    d = realCutDecision(in);
    EXPECT_EQ(d.ending, JobEnding::Finished);
}

TEST(CutWatchFacts, MotionStates) {
    // Case and anything after a colon do not matter.
    for (const char* word : {"Run", "run:1", "Hold:1", "JOG", "Home", "Door:0", "SafetyDoor"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(isMotionState(word));
    }
    // "rerun" contains a motion word without being one, so a plain substring search would be
    // wrong.
    for (const char* word : {"Idle", "Alarm", "Check", "", "Sleep", "rerun"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(isMotionState(word));
    }
}

TEST(CutWatchFacts, FreshAndSilentStatus) {
    const double now = 100000;
    // The arguments are the report's time, the job's start and the current time. A report is fresh
    // for less than 2500 ms.
    EXPECT_TRUE(statusIsFresh(now - 2499, now - 10000, now));
    EXPECT_FALSE(statusIsFresh(now - 2500, now - 10000, now));
    // A report from before the job began belongs to the last job.
    EXPECT_FALSE(statusIsFresh(now - 100, now - 50, now));
    // A report from the same millisecond as the start already belongs to this job.
    EXPECT_TRUE(statusIsFresh(now - 100, now - 100, now));
    // Without a job only a report from this very moment is fresh.
    EXPECT_FALSE(statusIsFresh(now - 1, std::nullopt, now));
    EXPECT_TRUE(statusIsFresh(now, std::nullopt, now));

    EXPECT_FALSE(statusIsFresh(std::nullopt, now - 10000, now));
    // No report at all counts as silence. Otherwise silence begins after 8000 ms, so a report
    // between 2500 and 8000 ms old is neither fresh nor silent.
    EXPECT_TRUE(statusIsSilent(std::nullopt, now));
    EXPECT_FALSE(statusIsSilent(now - 8000, now));
    EXPECT_TRUE(statusIsSilent(now - 8001, now));
}

TEST(CutWatchFacts, ActiveJobTimeLeavesPausesOut) {
    JobSpan span;
    // A span that never began has no active time.
    EXPECT_EQ(activeJobMs(span, 5000), 0);
    span.begin(10000);
    span.pause(12000);
    span.pause(13000);  // still the pause begun at 12 s
    span.resume(15000);
    // 10000 ms since the start, less the pause from 12000 to 15000, leaves 7000. Had the second
    // pause call moved the pause's start, the result would be 8000.
    EXPECT_EQ(activeJobMs(span, 20000), 7000);
    span.pause(18000);
    // During a pause the time stands still at 18000: 8000 ms less the earlier 3000.
    EXPECT_EQ(activeJobMs(span, 20000), 5000);
    span.resume(20000);
    span.resume(21000);  // no pause to end
    // 11000 ms less the pauses of 3000 and 2000. The extra resume must not subtract anything.
    EXPECT_EQ(activeJobMs(span, 21000), 6000);
    // Time before the start counts as none.
    EXPECT_EQ(activeJobMs(span, 9000), 0);
}

TEST(CutWatchFacts, BudgetAndDeadline) {
    // Zero stays zero, which stands for having no budget.
    EXPECT_EQ(supervisionBudgetMs(0, 100), 0);
    EXPECT_EQ(supervisionBudgetMs(60000, 100), 60000);
    // At 200 % the job takes half its time: 60000 · 100 / 200. The percentage is held between 1
    // and 300, which also avoids dividing by zero.
    EXPECT_EQ(supervisionBudgetMs(60000, 200), 30000);
    EXPECT_EQ(supervisionBudgetMs(60000, 0), 6000000);   // counts as 1 %
    EXPECT_EQ(supervisionBudgetMs(60000, 1000), 20000);  // counts as 300 %
    EXPECT_EQ(realCutWatchSpanMs(60000), 510000);
    // Even a job without a known duration gets a limit, 210 seconds, so its watch cannot run on
    // without end.
    EXPECT_EQ(realCutWatchSpanMs(0), 210000);
}

}  // namespace
}  // namespace pelkor

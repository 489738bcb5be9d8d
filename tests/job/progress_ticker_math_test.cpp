// progress_ticker_math_test.cpp - The progress estimate: line bounds, feed override, pauses,
// resumed jobs and progress by path length.
#include "job/progress_ticker_math.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/app/job_state.h"

namespace pelkor {
namespace {

// A program of `lines` lines taking `msPerLine` each: cum[i] is the time before line i.
std::vector<double> evenTimeline(int lines, double msPerLine) {
    std::vector<double> cum;
    // The inclusive end gives lines + 1 entries, the last being the time of the whole program.
    // With 50 lines of 100 ms, cum[50] is 5000.
    for (int i = 0; i <= lines; ++i) {
        cum.push_back(i * msPerLine);
    }
    return cum;
}

TickerInput input(const std::vector<double>& timeline, std::int64_t startLine,
                  std::int64_t streamSent, double clockMs, double factor = 1) {
    TickerInput in;
    in.timeline = timeline;
    // The table has one entry more than the program has lines. The cast to a signed type comes
    // before the subtraction, so an empty table gives a total of -1 instead of wrapping round to a
    // huge count.
    in.total = static_cast<std::int64_t>(timeline.size()) - 1;
    in.startLine = startLine;
    in.streamSent = streamSent;
    in.clockMs = clockMs;
    in.factor = factor;
    return in;
}

TEST(TickerLineBound, Table) {
    struct Case {
        const char* name;
        std::int64_t start, sent, total, bound;
    };
    // The bound is the acknowledged count less 18, but not below the start line: 50 gives 32,
    // while 405 would give 387 and is lifted to 400. Once the count reaches the total, the margin
    // is dropped.
    const std::vector<Case> cases{
        {"18 lines behind the acknowledged count", 0, 50, 100, 32},
        {"never below the start line", 0, 10, 100, 0},
        {"a resumed job keeps its start line", 400, 405, 1000, 400},
        {"every line sent lifts the bound to the total", 0, 100, 100, 100},
        {"more acknowledged than lines", 0, 120, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tickerLineBound(c.start, c.sent, c.total), c.bound);
    }
}

TEST(ProgressEstimate, NeverPassesTheBoundWhateverTheClock) {
    const auto t = evenTimeline(100, 100);
    const auto e = estimateProgress(input(t, 0, 50, 1e9));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 32);
    EXPECT_EQ(e->execMs, 3200);
    EXPECT_EQ(e->percent, 32);
    EXPECT_EQ(e->remainMs, 6800);
}

TEST(ProgressEstimate, AllSentReachesTheLastLineButStopsAt99) {
    const auto t = evenTimeline(100, 100);
    // With all 100 lines acknowledged the bound is the end of the table, so the program time
    // reaches its full 10000 ms, while line and percent are still held at 99.
    const auto e = estimateProgress(input(t, 0, 100, 1e9));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 99);
    EXPECT_EQ(e->percent, 99);
    EXPECT_EQ(e->execMs, 10000);
    EXPECT_EQ(e->execTotalMs, 10000);
    // Nothing left by the table, yet the job is not confirmed finished.
    EXPECT_EQ(e->remainMs, 1000);
}

TEST(ProgressEstimate, InsideALine) {
    const auto t = evenTimeline(50, 100);
    const auto e = estimateProgress(input(t, 0, 50, 4525));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 45);
    EXPECT_DOUBLE_EQ(e->lineFrac, 0.25);
    EXPECT_EQ(e->percent, 90);
    // Lengths are filled in only when the input carries a path simulation, and this one has none.
    EXPECT_FALSE(e->execLenMm);
    EXPECT_FALSE(e->totalLenMm);
}

TEST(ProgressEstimate, StartsAtLineZero) {
    const auto t = evenTimeline(100, 100);
    const auto e = estimateProgress(input(t, 0, 0, 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 0);
    EXPECT_EQ(e->percent, 0);
    EXPECT_EQ(e->lineFrac, 0);
    EXPECT_EQ(e->remainMs, 10000);
}

TEST(ProgressEstimate, ResumedJobBeginsAtItsLinesTime) {
    const auto t = evenTimeline(1000, 10);
    auto e = estimateProgress(input(t, 400, 400, 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->execMs, 4000);
    EXPECT_EQ(e->line, 400);
    EXPECT_EQ(e->percent, 40);
    e = estimateProgress(input(t, 400, 700, 1000));
    ASSERT_TRUE(e);
    // The clock says line 500, but the machine holds at most 18 of the 700 acknowledged lines.
    EXPECT_EQ(e->line, 682);
    EXPECT_EQ(e->execMs, 6820);
}

TEST(ProgressEstimate, NeverFallsBelowTheMachinesQueue) {
    struct Case {
        const char* name;
        std::int64_t start, sent;
        double clockMs;
        std::int64_t line;
    };
    // 1000 lines of 10 ms; a clock far behind the acknowledged lines.
    const std::vector<Case> cases{
        {"30,000 acknowledged of a long job, scaled down", 0, 300, 20, 282},
        {"fewer lines than the queue", 0, 10, 0, 0},
        {"a resumed job never below its start", 400, 410, 0, 400},
        {"every line acknowledged", 0, 1000, 0, 982},
        {"a clock ahead stays at the bound", 0, 300, 1e9, 282},
    };
    const auto t = evenTimeline(1000, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = estimateProgress(input(t, c.start, c.sent, c.clockMs));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->line, c.line);
        EXPECT_LE(e->line, std::max(c.start, c.sent));
        EXPECT_EQ(tickerLineFloor(c.start, c.sent, 1000), std::min<std::int64_t>(c.line, 982));
    }
}

TEST(ProgressEstimate, FeedOverrideHalvesTheRemainingTime) {
    const auto t = evenTimeline(50, 1000);
    ExecClock clock(1000);
    // The clock adds wall time multiplied by the feed factor: 20000 ms since its start at 1000, at
    // double feed, is 40000 ms of program time.
    clock.tick(21000, false, feedFactor(200));
    EXPECT_EQ(clock.elapsedMs(), 40000);
    const auto e = estimateProgress(input(t, 0, 50, clock.elapsedMs(), feedFactor(200)));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 40);
    EXPECT_EQ(e->remainMs, 5000);
}

TEST(ProgressEstimate, EmptyTableOrProgramSkipsTheTick) {
    const std::vector<double> none;
    EXPECT_FALSE(estimateProgress(input(none, 0, 0, 0)));
    const std::vector<double> single{0};
    EXPECT_FALSE(estimateProgress(input(single, 0, 0, 0)));
    TickerInput one = input(single, 0, 0, 500);
    one.total = 1;
    const auto e = estimateProgress(one);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 0);
}

TEST(FeedFactor, ClampsTheOverride) {
    EXPECT_EQ(feedFactor(100), 1.0);
    EXPECT_EQ(feedFactor(200), 2.0);
    // The override is a percentage divided by 100 and held to 0.01..3. The lower limit keeps the
    // factor above zero, which matters because the remaining time shrinks in proportion to it.
    EXPECT_EQ(feedFactor(0), 0.01);
    EXPECT_EQ(feedFactor(-50), 0.01);
    EXPECT_EQ(feedFactor(500), 3.0);
}

TEST(ExecClock, StandsStillWhilePausedAndContinuesAfter) {
    ExecClock clock(0);
    clock.tick(300, false, 1);
    clock.tick(600, false, 1);
    EXPECT_EQ(clock.elapsedMs(), 600);
    clock.tick(900, true, 1);
    clock.tick(5000, true, 1);
    EXPECT_EQ(clock.elapsedMs(), 600);
    // Paused ticks add nothing but still move the clock's last reading to 5000, so this tick adds
    // 300 ms. Had the reading stayed at 600, the whole pause would be counted.
    clock.tick(5300, false, 1);
    EXPECT_EQ(clock.elapsedMs(), 900);
}

// Ten lines, each drawing one 10 mm segment.
JobSim::Packed tenSegments() {
    std::vector<JobSim::Seg> segs;
    for (int i = 0; i < 10; ++i) {
        JobSim::Seg s;
        s.ax = i * 10.0;
        s.bx = (i + 1) * 10.0;
        s.len = 10;
        s.lineIndex = i;
        // The time per segment matches the 100 ms lines of the timeline this path is tested with,
        // so both describe the same program.
        s.dtMs = 100;
        segs.push_back(s);
    }
    return JobSim::pack(std::move(segs), 0);
}

TEST(ProgressEstimate, PathSimulationGivesPercentByLength) {
    const auto t = evenTimeline(10, 100);
    const JobSim::Packed sim = tenSegments();
    ASSERT_TRUE(isUsablePathSim(sim, false));
    TickerInput in = input(t, 0, 10, 550);
    in.pathSim = &sim;
    const auto e = estimateProgress(in);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 5);
    ASSERT_TRUE(e->execLenMm);
    EXPECT_DOUBLE_EQ(*e->execLenMm, 55);
    EXPECT_EQ(e->totalLenMm, 100);
    EXPECT_EQ(e->percent, 55);
    in.clockMs = 1e6;
    EXPECT_EQ(estimateProgress(in)->percent, 99);
}

TEST(PathSimulation, UnusableWhenCutShortOrTooShort) {
    const JobSim::Packed sim = tenSegments();
    EXPECT_FALSE(isUsablePathSim(sim, true));
    EXPECT_FALSE(isUsablePathSim(JobSim::Packed::empty(), false));
    // A length of exactly 0.01 is still refused and 0.02 is accepted, so a path of practically no
    // length cannot become the base for a percentage.
    JobSim::Seg tiny;
    tiny.len = 0.01;
    EXPECT_FALSE(isUsablePathSim(JobSim::pack({tiny}, 0), false));
    tiny.len = 0.02;
    EXPECT_TRUE(isUsablePathSim(JobSim::pack({tiny}, 0), false));
}

TEST(PathSimulation, BuiltFromTheProgramOnlyWhenItDraws) {
    const std::vector<std::string> drawing{"G21",        "G90", "M4 S500", "G1 X10 Y0 F600",
                                           "G1 X10 Y10", "M5"};
    const auto sim = buildTickerPathSim(drawing, SimMotionLimits{});
    ASSERT_TRUE(sim);
    EXPECT_NEAR(sim->totalLen, 20, 1e-9);
    // Line 4 (the second cut) begins after the first 10 mm.
    EXPECT_NEAR(sim->lengthAtLine(4, sim->totalLen), 10, 1e-9);
    // G0 moves draw nothing, so there is no length to measure progress by and no simulation is
    // returned.
    const std::vector<std::string> travelOnly{"G21", "G0 X10 Y10", "G0 X0 Y0"};
    EXPECT_FALSE(buildTickerPathSim(travelOnly, SimMotionLimits{}));
}

TEST(TickerPublish, OnlyVisibleChangesArePublished) {
    const auto t = evenTimeline(50, 100);
    JobState job;
    const auto e = estimateProgress(input(t, 0, 50, 4525));
    ASSERT_TRUE(e);
    EXPECT_TRUE(tickerChangesJob(job, *e));
    applyTickerEstimate(job, *e, 50);
    EXPECT_EQ(job.sent, 45);
    EXPECT_EQ(job.total, 50);
    EXPECT_EQ(job.progress, 90);
    EXPECT_EQ(job.execTotalMs, 5000);
    EXPECT_EQ(job.execLineFrac, 0.25);
    // Applying an estimate must leave the job equal to it as far as the comparison goes, or the
    // same state would be published on each tick.
    EXPECT_FALSE(tickerChangesJob(job, *e));

    // Lines of ten seconds: within one line only the program time can change enough.
    const auto slow = evenTimeline(10, 10000);
    JobState longJob;
    // The loop below never updates this job, so each case is compared with the estimate at 1000
    // ms. The line fraction does not trigger a change by itself: at 1099 ms it has moved from 0.1
    // to 0.1099 and nothing is published.
    applyTickerEstimate(longJob, *estimateProgress(input(slow, 0, 10, 1000)), 10);
    struct Case {
        const char* name;
        double clockMs;
        bool changes;
    };
    const std::vector<Case> cases{
        {"99 ms of program time later", 1099, false},
        {"100 ms of program time later", 1100, true},
        {"the next line", 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto next = estimateProgress(input(slow, 0, 10, c.clockMs));
        ASSERT_TRUE(next);
        EXPECT_EQ(tickerChangesJob(longJob, *next), c.changes);
    }
}

TEST(TimePacedLine, Table) {
    struct Case {
        const char* name;
        std::int64_t acknowledged;
        double activeMs;
        std::int64_t estimateMs;
        std::int64_t feed;
        std::int64_t line;
    };
    // The line is the total of 1000 scaled by active time over estimate and by feed, then capped
    // at the acknowledged count: 2500 of 10000 ms gives 250, or 500 at double feed. An estimate of
    // 400 ms is too short to pace by; scaling would have given 250.
    const std::vector<Case> cases{
        {"a quarter of the time", 1000, 2500, 10000, 100, 250},
        {"twice the feed, twice as far", 1000, 2500, 10000, 200, 500},
        {"past the estimate, the acknowledged lines", 1000, 20000, 10000, 100, 1000},
        {"never past the acknowledged lines", 100, 5000, 10000, 100, 100},
        {"no estimate worth showing: the acknowledged lines", 1000, 100, 400, 100, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timePacedLine(c.acknowledged, 1000, c.activeMs, c.estimateMs, c.feed), c.line);
    }
}

}  // namespace
}  // namespace pelkor

// path_cursor_test.cpp - The preview's cursor: finished, paced, by lines, exact execution data.
#include <gtest/gtest.h>

#include "phone/model/device/path_cursor.h"
#include "phone_model/packed_paths.h"

namespace pelkor {
namespace {

constexpr double kStart = 1'700'000'000'000;

// 400 segments of 1 mm, 100 ms each: 400 mm in 40,000 ms.
PreviewPath path400() {
    return PreviewPath::of(test::straightPath(400), true);
}

PreviewJob pacedJob(double elapsedMs, std::int64_t ovFeed = 100) {
    PreviewJob job;
    job.running = true;
    job.times.startedAtMs = kStart;
    job.nowMs = kStart + elapsedMs;
    job.estimateMs = 60000;
    job.ovFeed = ovFeed;
    job.total = 402;
    job.sent = 10;
    return job;
}

TEST(PathCursor, PacingMapsTheWallClockOntoTheSimulatedTime) {
    const PreviewPath path = path400();
    struct Case {
        double elapsedMs;
        std::int64_t ovFeed;
        double length;
    };
    // 30 s of 60 s estimated reach 20 s of 40 s simulated; at 200 % the whole 40 s.
    for (const Case& c : {Case{30000, 100, 200}, Case{30000, 200, 400}, Case{30000, 0, 2},
                          Case{30000, 1000, 400}, Case{6000, 300, 120}}) {
        const PreviewJob job = pacedJob(c.elapsedMs, c.ovFeed);
        EXPECT_DOUBLE_EQ(estimatedCursorLength(job, path), c.length) << c.ovFeed;
        EXPECT_DOUBLE_EQ(pathCursorLength(job, path, estimatedCursorLength(job, path)), c.length);
    }
}

TEST(PathCursor, APauseStandsStill) {
    const PreviewPath path = path400();
    PreviewJob job = pacedJob(30000);
    job.times.pauseBeganMs = kStart + 30000;
    const double atPause = estimatedCursorLength(job, path);
    job.nowMs += 45000;  // paused for 45 s
    EXPECT_DOUBLE_EQ(estimatedCursorLength(job, path), atPause);
    // Resumed: the finished pause no longer counts.
    job.times.pauseBeganMs = 0;
    job.times.pausedTotalMs = 45000;
    EXPECT_DOUBLE_EQ(estimatedCursorLength(job, path), atPause);
}

TEST(PathCursor, FallsThroughToLinesProgressAndTheEstimate) {
    const PreviewPath lines = path400();
    const PreviewPath noLines = PreviewPath::of(test::polylinePath({{0, 0}, {100, 0}}), false);
    PreviewJob job;
    job.running = true;
    job.total = 402;
    job.sent = 50;
    job.progress = 0.25;
    // No start, no estimate: the acknowledged lines, or progress without line indices.
    EXPECT_DOUBLE_EQ(estimatedCursorLength(job, lines), 49);
    EXPECT_DOUBLE_EQ(estimatedCursorLength(job, noLines), 25);
    // An estimate without a simulated time: elapsed over the estimate.
    job.times.startedAtMs = kStart;
    job.nowMs = kStart + 5000;
    job.estimateMs = 10000;
    EXPECT_DOUBLE_EQ(estimatedCursorLength(job, noLines), 50);
    // Finished: the whole path in both lengths, and the badge at 100 %.
    job.running = false;
    job.progress = 1;
    EXPECT_DOUBLE_EQ(estimatedCursorLength(job, lines), lines.packed.totalLen);
    EXPECT_DOUBLE_EQ(pathCursorLength(job, lines, 0), lines.packed.totalLen);
    EXPECT_DOUBLE_EQ(badgeFraction(job, lines, 0), 1);
}

TEST(PathCursor, ExactDataDrawsOnlyOnAnExactPath) {
    PreviewJob job;  // the simulation player's case: no start, no estimate
    job.running = true;
    job.total = 400;
    job.sent = 100;
    job.progress = 0.4;
    job.execLenMm = 123.5;
    job.execTimeFrac = 0.5;
    const PreviewPath exact = path400();
    PreviewPath regenerated = path400();
    regenerated.exact = false;
    EXPECT_DOUBLE_EQ(pathCursorLength(job, exact, 0), 123.5);
    EXPECT_DOUBLE_EQ(pathCursorLength(job, regenerated, 0), 200);  // the time fraction
    EXPECT_DOUBLE_EQ(badgeFraction(job, exact, 0), 0.4);
    job.execLenMm.reset();
    job.execLineFrac = 0.5;
    EXPECT_DOUBLE_EQ(pathCursorLength(job, exact, 0), 99.5);  // half of line 100
}

TEST(PathCursor, ReportsFeedTrackedFractionAndRunTime) {
    const PreviewPath path = path400();
    PreviewJob job = pacedJob(30000);
    job.paramsSpeed = 777;
    PreviewReport report = previewReport(job, path, 200);
    EXPECT_DOUBLE_EQ(report.feed, 600);
    EXPECT_DOUBLE_EQ(report.pathFrac, -1);
    EXPECT_DOUBLE_EQ(report.totalDtMs, 40000);
    job.trackMachine = true;
    EXPECT_DOUBLE_EQ(previewReport(job, path, 200).pathFrac, 0.5);
    EXPECT_DOUBLE_EQ(previewReport(job, path, 400).pathFrac, 0.995);
    EXPECT_DOUBLE_EQ(badgeFraction(job, path, 400), 0.99);
    const PreviewPath empty = PreviewPath::of(JobSim::Packed::empty(), false);
    EXPECT_DOUBLE_EQ(previewReport(job, empty, 0).feed, 777);
}

}  // namespace
}  // namespace pelkor

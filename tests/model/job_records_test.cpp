// job_records_test.cpp - What a job shows as its percentage, and the line at a simulated time.
#include <gtest/gtest.h>

#include <limits>

#include "model/app/exec_timeline.h"
#include "model/app/job_history_item.h"
#include "model/app/job_state.h"
#include "platform/clock.h"

namespace pelkor {
namespace {

// Checks the numbers a job shows: its percentage while running and after it ends, the line reached
// at a simulated time, and the values a new history entry starts with. The percentage and timeline
// tests are tables of plain inputs, weighted towards the edges: zero or negative totals, NaN,
// repeated times and integers near their limit. The history test replaces the process-wide clock
// for the moment in which the entry is constructed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

JobState job(std::string status, std::int64_t progress, std::int64_t sent, std::int64_t total,
             std::optional<double> execLen = std::nullopt,
             std::optional<double> totalLen = std::nullopt) {
    JobState j;
    j.status = std::move(status);
    j.progress = progress;
    j.sent = sent;
    j.total = total;
    j.execLenMm = execLen;
    j.totalLenMm = totalLen;
    return j;
}

// The order of the rules matters. "done" gives 100 and "error" the stored progress, limited to 0
// to 100. Otherwise path lengths count if both are present and the total is positive, then lines,
// then the stored progress. Only the path share stops at 99; 250 of 200 lines shows 100.
TEST(JobRecords, DisplayPercent) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::string name;
        JobState job;
        std::int64_t percent;
    };
    const std::vector<Case> cases = {
        {"done is 100", job("done", 40, 0, 0), 100},
        {"path length never reaches 100", job("running", 0, 0, 0, 150, 100), 99},
        {"path length share", job("paused", 0, 10, 20, 25, 100), 25},
        {"path length below zero", job("running", 0, 0, 0, -5, 100), 0},
        {"no path total falls back to lines", job("running", 0, 50, 200, 25, 0), 25},
        {"one path length alone falls back to lines", job("running", 0, 50, 200, 25), 25},
        {"lines beyond the total", job("running", 0, 250, 200), 100},
        {"negative lines", job("running", 0, -3, 200), 0},
        {"lines near the integer limit", job("running", 0, kMax - 1, kMax), 99},
        {"no total shows the stored progress", job("running", 37, 5, 0), 37},
        {"error shows the stored progress", job("error", 63, 200, 200, 100, 100), 63},
        {"error above 100", job("error", 120, 0, 0), 100},
        {"error below 0", job("error", -5, 0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.job.displayPercent(), c.percent);
    }
}

TEST(JobRecords, ProgressPercent) {
    EXPECT_EQ(progressPercent(50, 200), 25);
    // 199.9 of 200 is 99.95 percent, cut down and not rounded.
    EXPECT_EQ(progressPercent(199.9, 200), 99);
    EXPECT_EQ(progressPercent(500, 200), 99);
    EXPECT_EQ(progressPercent(-1, 200), 0);
    EXPECT_EQ(progressPercent(1, 0), 0);
    EXPECT_EQ(progressPercent(1, -3), 0);
    EXPECT_EQ(progressPercent(kNaN, 10), 0);
    EXPECT_EQ(progressPercent(1, kNaN), 0);
}

TEST(JobRecords, LineIndexAtTime) {
    const ExecTimeline timeline{{0, 1, 1, 3}};
    struct Case {
        double t;
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {1, 2}, {2.5, 2}, {10, 3}, {0, 0}, {-4, 0}, {0.5, 0}, {3, 3}, {kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(timeline.lineIndexAt(c.t), c.line);
    }
    // An empty timeline also answers 0, so the result isn't always a valid index.
    EXPECT_EQ(ExecTimeline{}.lineIndexAt(5), 0u);
    EXPECT_EQ(ExecTimeline{{7}}.lineIndexAt(9), 0u);
    EXPECT_EQ((ExecTimeline{{0, 2, 2, 2, 2}}.lineIndexAt(2)), 4u);
}

TEST(JobRecords, NewHistoryEntry) {
    ManualClock clock(1'700'000'000'000.5);
    setProcessClock(&clock);
    JobHistoryItem item;
    // The clock is a local object, so the global pointer has to be reset before it goes out of
    // scope. No assertion stands in between that could return early.
    setProcessClock(nullptr);
    EXPECT_EQ(item.status, "done");
    EXPECT_EQ(item.progress, 100);
    // The half millisecond shows that the time is kept as a double without rounding.
    EXPECT_EQ(item.finishedAt, 1'700'000'000'000.5);
    EXPECT_TRUE(item.id.starts_with("hist_"));
    EXPECT_EQ(item.id.size(), 15u);
}

}  // namespace
}  // namespace pelkor

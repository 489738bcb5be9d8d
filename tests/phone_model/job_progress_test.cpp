// job_progress_test.cpp - The live percent and remaining time of a job, and their texts.
#include "phone/model/device/job_progress.h"

#include <gtest/gtest.h>

#include <limits>

namespace pelkor {
namespace {

// A fixed clock value in epoch milliseconds, passed in as "now", so the results do not depend on
// when the test runs.
constexpr double kNow = 1'700'000'000'000;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Started 15 s before kNow, so an estimate of 60 s gives 25 % and 45 s left. The stored progress
// of 7 and remaining time of 90 s differ from that on purpose: the result shows whether it was
// computed or taken from the stored fields.
JobState runningJob() {
    JobState job;
    job.projectName = "Coaster";
    job.status = "running";
    job.startedAtMs = kNow - 15'000;
    job.progress = 7;
    job.remainMs = 90'000;
    return job;
}

// Each case changes a fresh running job and a default device, then compares percent and remaining
// time together. An empty remaining time means that none can be told, which differs from 0 ms.
TEST(JobProgress, EstimateByStatusTimeAndFeed) {
    struct Case {
        const char* name;
        std::function<void(JobState&, DeviceState&)> shape;
        std::int64_t estimateMs;
        JobProgress expected;
    };
    // The feed override scales the estimate before the elapsed time is compared with it. At 200 %,
    // 60 s become 30 s, so 15 s elapsed are 50 % with 15 s left; at 900 %, held to 300 %, they
    // become 20 s, giving 75 % and 5 s. A start of 0 means not started, which is why the overrun
    // case uses 1. Estimates of 0 and 500 ms are not used, and the stored 7 and 90 s come back.
    const std::vector<Case> cases = {
        {"by time", [](JobState&, DeviceState&) {}, 60'000, {25, 45'000.0}},
        {"feed 200 %", [](JobState&, DeviceState& d) { d.ovFeed = 200; }, 60'000, {50, 15'000.0}},
        {"feed 0 % counts as 1 %",
         [](JobState&, DeviceState& d) { d.ovFeed = 0; },
         60'000,
         {0, 6'000'000.0 - 15'000}},
        {"feed above 300 % counts as 300 %",
         [](JobState&, DeviceState& d) { d.ovFeed = 900; },
         60'000,
         {75, 5'000.0}},
        {"past the estimate stays at 99",
         [](JobState& j, DeviceState&) { j.startedAtMs = 1; },
         60'000,
         {99, 0.0}},
        {"not started",
         [](JobState& j, DeviceState&) { j.startedAtMs = 0; },
         60'000,
         {0, 60'000.0}},
        {"paused 10 s ago",
         [](JobState& j, DeviceState&) {
             j.status = "paused";
             // The clock stops where the pause began: 15 s minus 10 s leaves 5 s of work, 8.3 %
             // cut to 8, with 55 s left.
             j.pauseBeganMs = kNow - 10'000;
         },
         60'000,
         {8, 55'000.0}},
        {"earlier pauses",
         [](JobState& j, DeviceState&) { j.pausedTotalMs = 3'000; },
         60'000,
         {20, 48'000.0}},
        {"no estimate", [](JobState&, DeviceState&) {}, 0, {7, 90'000.0}},
        {"estimate of 500 ms", [](JobState&, DeviceState&) {}, 500, {7, 90'000.0}},
        {"lengths on a real machine",
         [](JobState& j, DeviceState&) {
             // 30 of 100 mm gives 30 % in place of the 25 % by time, and the remaining time is
             // then the stored 90 s.
             j.execLenMm = 30;
             j.totalLenMm = 100;
         },
         60'000,
         {30, 90'000.0}},
        {"lengths on the simulated machine",
         [](JobState& j, DeviceState& d) {
             j.execLenMm = 30;
             j.totalLenMm = 100;
             // The same lengths are ignored on a virtual device, so the result falls back to the
             // 25 % by time.
             d.isVirtual = true;
         },
         60'000,
         {25, 45'000.0}},
        {"lengths over a simulator link",
         [](JobState& j, DeviceState&) {
             j.execLenMm = 30;
             j.totalLenMm = 100;
             // The device is not virtual here; the job's transport text alone is enough to have
             // the lengths ignored.
             j.transport = "Simulator+resume";
         },
         60'000,
         {25, 45'000.0}},
        {"done", [](JobState& j, DeviceState&) { j.status = "done"; }, 60'000, {100, 0.0}},
        {"error",
         [](JobState& j, DeviceState&) {
             j.status = "error";
             j.progress = 37;
         },
         60'000,
         {37, std::nullopt}},
        {"stopped",
         [](JobState& j, DeviceState&) { j.status = "stopped"; },
         60'000,
         {7, std::nullopt}},
        {"Running is not active",
         [](JobState& j, DeviceState&) { j.status = "Running"; },
         60'000,
         {7, std::nullopt}},
        {"running without a stored remaining time",
         [](JobState& j, DeviceState&) { j.remainMs.reset(); },
         0,
         {7, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because shape changes the job and the device in place and
        // nothing may carry over.
        JobState job = runningJob();
        DeviceState device;
        c.shape(job, device);
        EXPECT_EQ(jobProgressEstimate(job, kNow, c.estimateMs, device), c.expected);
    }
}

// While paused, "now" and the length of the open pause grow together, so asking a second later
// must give an equal result.
TEST(JobProgress, APausedJobStandsStill) {
    JobState job = runningJob();
    job.status = "paused";
    job.pauseBeganMs = kNow - 10'000;
    const DeviceState device;
    EXPECT_EQ(jobProgressEstimate(job, kNow, 60'000, device),
              jobProgressEstimate(job, kNow + 1'000, 60'000, device));
}

// Part seconds round up, so 59'001 ms already reads 1:00 and 0:00 does not appear while time is
// left. Negative and NaN values read 0:00, while infinity and values too large to show, such as
// 1e300, give a dash.
TEST(JobProgress, RemainingTimeText) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},
        {1, "0:01"},
        {45'000, "0:45"},
        {59'001, "1:00"},
        {3'599'000, "59:59"},
        {3'599'001, "1:00:00"},
        {3'600'000, "1:00:00"},
        {45'296'000, "12:34:56"},
        {-5'000, "0:00"},
        {kNaN, "0:00"},
        {kInf, "—"},
        {1e300, "—"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(formatRemainingMs(ms), text) << ms;
    }
}

// Running and paused jobs refresh every 500 ms, other states once a minute. The match is
// case-sensitive, so "Running" gets the slow rate. The head line leaves the time out when there is
// no remaining time.
TEST(JobProgress, RefreshAndHead) {
    JobState job = runningJob();
    EXPECT_EQ(jobProgressRefresh(job), Millis(500));
    job.status = "paused";
    EXPECT_EQ(jobProgressRefresh(job), Millis(500));
    for (const char* status : {"done", "error", "stopped", "Running"}) {
        job.status = status;
        EXPECT_EQ(jobProgressRefresh(job), Millis(60'000)) << status;
    }
    EXPECT_EQ(jobProgressHead(job, {42, std::nullopt}), "Coaster · 42%");
}

}  // namespace
}  // namespace pelkor

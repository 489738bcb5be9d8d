// job_progress.cpp - A running job's live percent and remaining time, and their one-line text.
#include "phone/model/device/job_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/store/app_store.h"
#include "model/text/unicode_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

bool isActive(const JobState& job) {
    return job.status == "running" || job.status == "paused";
}

// An open pause grows as fast as `nowMs`, so the two cancel and the result stands still: started
// at 1000 and paused at 5000, it is 4000 at any later moment.
double elapsedMs(const JobState& job, double nowMs) {
    if (!(job.startedAtMs > 0)) {
        return 0;
    }
    const double pause = job.pauseBeganMs > 0 ? std::max(0.0, nowMs - job.pauseBeganMs) : 0.0;
    const double elapsed = nowMs - job.startedAtMs - job.pausedTotalMs - pause;
    return std::isnan(elapsed) || elapsed < 0 ? 0.0 : elapsed;
}

}  // namespace

JobProgress jobProgressEstimate(const JobState& job, double nowMs, std::int64_t estimateMs,
                                const DeviceState& device) {
    if (job.status == "done") {
        // A finished job reports a remaining time of 0, whereas a failed one reports none and
        // keeps the percent it had reached.
        return {100, 0.0};
    }
    if (job.status == "error") {
        return {job.displayPercent(), std::nullopt};
    }
    const bool active = isActive(job);
    const double elapsed = elapsedMs(job, nowMs);
    double estimate = 0;
    if (estimateMs >= 1) {
        // The override is held to 1..300 %, so the divisor is at least 0.01. An estimate of 60000
        // ms at 150 % becomes 40000 ms.
        const double feed =
            static_cast<double>(std::clamp<std::int64_t>(device.ovFeed, 1, 300)) / 100;
        estimate = static_cast<double>(estimateMs) / feed;
    }
    const bool simulated =
        device.isVirtual ||
        toLowerCase(job.transport.value_or("")).find("simulator") != std::string::npos;
    const bool lengthsMissing = !job.execLenMm || !job.totalLenMm;
    // A simulated machine moves by time even when both lengths are known. With an estimate of
    // 40000 ms and 10000 ms elapsed, this run's share is 0.25 and 30000 ms remain.
    if ((lengthsMissing || simulated) && estimate > 500 && active) {
        // The estimate is of the lines this run sends: a resumed run goes on from its line.
        const auto percent = std::clamp<std::int64_t>(
            clampedTruncate<std::int64_t>(job.wholeJobShare(elapsed / estimate) * 100), 0, 99);
        return {percent, std::max(0.0, estimate - elapsed)};
    }
    // The stored remaining time is passed on only while the job is running or paused, so an
    // inactive one shows none.
    return {job.displayPercent(), active ? job.remainMs : std::nullopt};
}

JobProgress jobProgressEstimate(const JobState& job, double nowMs, const AppStore& store) {
    return jobProgressEstimate(job, nowMs, store.jobEstimateMs(), store.state().device);
}

namespace {

// `whole` decides how part seconds count, which is the only difference between the two public
// formatters. It runs before the split into fields, so a rounded-up second carries over: 59.2 s
// becomes 60 and shows as "1:00".
std::string formatClock(double ms, double (*whole)(double)) {
    const double clean = std::isnan(ms) || ms < 0 ? 0.0 : ms;
    const std::optional<std::int64_t> seconds = exactInteger<std::int64_t>(whole(clean / 1000));
    if (!seconds) {
        return "—";
    }
    const std::int64_t s = *seconds;
    char text[48];
    // 3599 seconds give "59:59" and 3600 give "1:00:00".
    if (s < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s % 3600 / 60), static_cast<long long>(s % 60));
    }
    return text;
}

}  // namespace

std::string formatRemainingMs(double ms) {
    // Rounding up keeps "0:01" on show until no time is left; 61001 ms reads "1:02" here and
    // "1:01" in `formatRemainingTime`.
    return formatClock(ms, [](double s) { return std::ceil(s); });
}

std::string formatRemainingTime(double ms) {
    return formatClock(ms, [](double s) { return std::floor(s); });
}

Millis jobProgressRefresh(const JobState& job) {
    // A change of state is noticed only at the next call, so callers must ask again after each
    // refresh.
    return isActive(job) ? Millis(500) : Millis(60'000);
}

std::string jobProgressHead(const JobState& job, const JobProgress& progress) {
    return job.projectName + " · " + std::to_string(progress.percent) + "%";
}

}  // namespace pelkor

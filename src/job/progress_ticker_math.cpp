// progress_ticker_math.cpp - Where a streamed job really is, estimated from the run-time table.
#include "job/progress_ticker_math.h"

#include <algorithm>
#include <cmath>

#include "model/app/job_state.h"
#include "platform/checked_cast.h"

namespace pelkor {

// Estimates which line a streamed job is executing from a table of cumulative times, a clock and
// the count of acknowledged lines. The clock proposes a program time, the acknowledged count
// bounds it from both sides, and line, percent and remaining time follow from the result. A path
// simulation, when given, bases the percent on length instead. The caller can then test whether
// the estimate differs enough from the job record and write it there. Feed factors made here are
// at least 0.01, so dividing by them is defined.
double feedFactor(std::int64_t feedOverridePercent) {
    return static_cast<double>(std::clamp<std::int64_t>(feedOverridePercent, 1, 300)) / 100.0;
}

std::int64_t tickerLineBound(std::int64_t startLine, std::int64_t streamSent, std::int64_t total) {
    const std::int64_t acknowledged = std::max(startLine, streamSent);
    if (acknowledged >= total) {
        return total;
    }
    return std::max(startLine, acknowledged - kTickerLineLag);
}

// While lines are still unacknowledged this equals `tickerLineBound`, so the clock has no say.
// Once all 500 of 500 are acknowledged, the floor is 482 and the bound 500, and the time table
// decides in between.
std::int64_t tickerLineFloor(std::int64_t startLine, std::int64_t streamSent, std::int64_t total) {
    const std::int64_t acknowledged = std::min(std::max(startLine, streamSent), total);
    return std::max(startLine, acknowledged - kTickerLineLag);
}

std::int64_t timePacedLine(std::int64_t acknowledged, std::int64_t total, double activeMs,
                           std::int64_t estimateMs, std::int64_t feedOverridePercent,
                           std::int64_t startLine) {
    const std::int64_t sent =
        std::clamp<std::int64_t>(acknowledged, 0, std::max<std::int64_t>(total, 0));
    // Keeping `first` at or below `sent` gives the final clamp a valid range.
    const std::int64_t first = std::clamp<std::int64_t>(startLine, 0, sent);
    const double estimate = static_cast<double>(estimateMs) / feedFactor(feedOverridePercent);
    // The negated comparisons also send NaN down this path.
    if (!(estimate > 500) || !(activeMs >= 0)) {
        return sent;
    }
    const double share = std::min(activeMs / estimate, 1.0);
    const auto reached = clampedTruncate<std::int64_t>(static_cast<double>(first) +
                                                       static_cast<double>(total - first) * share);
    return std::clamp<std::int64_t>(reached, first, sent);
}

void ExecClock::tick(double nowMs, bool paused, double factor) {
    if (!paused) {
        elapsedMs_ += (nowMs - lastTickMs_) * factor;
    }
    // Stored during a pause too, otherwise the first tick afterwards would count the whole pause
    // as run time.
    lastTickMs_ = nowMs;
}

bool isUsablePathSim(const JobSim::Packed& sim, bool truncated) {
    return !truncated && sim.totalLen > 0.01 && !sim.segs.empty();
}

std::optional<JobSim::Packed> buildTickerPathSim(std::span<const std::string> lines,
                                                 const SimMotionLimits& limits) {
    bool truncated = false;
    JobSim::Packed sim = JobSim::simulate(lines, limits, &truncated);
    if (!isUsablePathSim(sim, truncated)) {
        return std::nullopt;
    }
    return sim;
}

std::optional<TickerEstimate> estimateProgress(const TickerInput& input) {
    const auto& t = input.timeline;
    if (t.empty() || input.total <= 0) {
        return std::nullopt;
    }
    const auto last = static_cast<std::int64_t>(t.size()) - 1;
    // Clamping the index lets callers ask for the line after the last one; they get the final
    // entry.
    const auto at = [&](std::int64_t i) {
        return t[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, last))];
    };
    const std::int64_t total = input.total;
    const std::int64_t bound = tickerLineBound(input.startLine, input.streamSent, total);
    const std::int64_t floor =
        std::min(tickerLineFloor(input.startLine, input.streamSent, total), total - 1);

    TickerEstimate e;
    e.execTotalMs = t.back();
    // A machine faster than the table is still no further back than its queue.
    e.execMs = std::max(std::min(input.clockMs + at(input.startLine), at(bound)), at(floor));
    // At time 0 the search below would skip leading lines that take no time.
    if (e.execMs <= 0 || t.size() == 1) {
        e.line = std::max(std::min({std::int64_t{0}, total - 1, bound}), floor);
    } else {
        // The last line whose start time has been reached.
        const auto after = std::upper_bound(t.begin(), t.end(), e.execMs);
        const std::int64_t reached =
            after == t.begin() ? 0 : static_cast<std::int64_t>(after - t.begin()) - 1;
        e.line = std::max(std::min({reached, bound, total - 1}), floor);
    }
    e.percent = std::min<std::int64_t>(e.line * 100 / total, 99);

    const double a = at(e.line);
    const double c = at(e.line + 1);
    // A line that takes no time gives 0 instead of a division by zero.
    e.lineFrac = c > a ? std::clamp((e.execMs - a) / (c - a), 0.0, 1.0) : 0.0;

    if (input.pathSim != nullptr) {
        const JobSim::Packed& sim = *input.pathSim;
        const double from = sim.lengthAtLine(e.line, sim.totalLen);
        const double to = sim.lengthAtLine(e.line + 1, sim.totalLen);
        // Halfway through a line from 40 to 60 mm of a 200 mm path gives 50 mm, so 25 percent.
        const double done = std::clamp(from + (to - from) * e.lineFrac, 0.0, sim.totalLen);
        e.execLenMm = done;
        e.totalLenMm = sim.totalLen;
        e.percent = sim.totalLen > 0
                        ? std::clamp<std::int64_t>(
                              clampedTruncate<std::int64_t>(100.0 * done / sim.totalLen), 0, 99)
                        : 0;
    }

    const double remain = (e.execTotalMs - e.execMs) / input.factor;
    // The line stays at or below `total` - 1, so the one-second minimum applies to the end.
    e.remainMs = std::max(remain, e.line < total ? 1000.0 : 0.0);
    return e;
}

// An unset remaining time counts as -1, at least 1001 ms from an estimate's minimum of 1000, so it
// registers as a change.
bool tickerChangesJob(const JobState& job, const TickerEstimate& estimate) {
    return job.sent != estimate.line || job.progress != estimate.percent ||
           std::abs(job.remainMs.value_or(-1) - estimate.remainMs) >= 1000 ||
           std::abs(job.execMs.value_or(-1) - estimate.execMs) >= 100;
}

void applyTickerEstimate(JobState& job, const TickerEstimate& estimate, std::int64_t total) {
    job.sent = estimate.line;
    job.total = total;
    job.progress = estimate.percent;
    // Without a path simulation both lengths are unset and replace earlier ones.
    job.execLenMm = estimate.execLenMm;
    job.totalLenMm = estimate.totalLenMm;
    job.remainMs = estimate.remainMs;
    job.execMs = estimate.execMs;
    job.execTotalMs = estimate.execTotalMs;
    job.execLineFrac = estimate.lineFrac;
}

}  // namespace pelkor

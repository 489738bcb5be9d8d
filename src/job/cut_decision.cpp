// cut_decision.cpp - Whether a streamed job's machine has really stopped, from its status reports.
#include "job/cut_decision.h"

#include <algorithm>
#include <string>

namespace pelkor {

namespace {

// Judges from status reports whether a streamed job has ended and how, and does the time sums
// behind that. realCutDecision keeps no state, so seenMotion and the idle count must be carried
// from one decision into the next input. JobSpan records the start and pauses, activeJobMs derives
// the active time from it, and supervisionBudgetMs and realCutWatchSpanMs turn an estimate into
// limits.
std::string trimmedLower(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

bool motionWord(std::string_view s) {
    return s.starts_with("run") || s.starts_with("hold") || s.starts_with("jog") ||
           s.starts_with("home") || s.find("door") != std::string_view::npos;
}

// Twenty fresh idle reports in a row without motion: the job was too short to be seen.
constexpr std::int64_t kIdleReportsWithoutMotion = 20;

}  // namespace

bool isMotionState(std::string_view state) {
    return motionWord(trimmedLower(state));
}

RealCutDecision realCutDecision(const RealCutInput& input) {
    RealCutDecision decision;
    decision.seenMotion = input.seenMotion;
    if (!input.connected) {
        decision.ending = JobEnding::Interrupted;
        return decision;
    }
    // A stale report may describe the machine before this job, so its state word is ignored and
    // only the time limits below can end the watch.
    if (input.fresh) {
        const std::string s = trimmedLower(input.state);
        if (motionWord(s)) {
            decision.seenMotion = true;
        } else if (s.starts_with("alarm")) {
            decision.ending = JobEnding::Alarm;
            return decision;
        } else if (s.starts_with("idle") || s == "check") {
            // Idle proves the end only after motion; before that the machine may not have started
            // yet.
            if (decision.seenMotion) {
                decision.ending = JobEnding::Finished;
                return decision;
            }
            // Other paths leave the count at 0, so a stale report or another state breaks the row.
            // An input of 19 becomes 20 and ends the watch.
            decision.idleWithoutMotion = input.idleWithoutMotion + 1;
            if (decision.idleWithoutMotion >= kIdleReportsWithoutMotion) {
                decision.ending = JobEnding::Uncertain;
                return decision;
            }
        }
    }
    // Silence alone is not enough: 12 polls must have missed and the budget must be used up, with
    // one poll interval as the least budget when there is no estimate.
    if (input.silent && input.statusMisses >= 12 &&
        input.elapsedMs >= std::max(input.budgetMs, kCutWatchPollMs)) {
        decision.ending = JobEnding::Uncertain;
        return decision;
    }
    if (input.pastDeadline) {
        decision.ending = JobEnding::Uncertain;
    }
    return decision;
}

bool statusIsFresh(std::optional<double> statusAt, std::optional<double> jobStartedAt, double now) {
    // Without a job start, `now` takes its place, so a report stamped earlier than `now` is not
    // fresh.
    return statusAt && *statusAt >= jobStartedAt.value_or(now) && now - *statusAt < kFreshStatusMs;
}

bool statusIsSilent(std::optional<double> statusAt, double now) {
    return !statusAt || now - *statusAt > kSilentStatusMs;
}

// Does nothing unless a pause is running; a clock reading before the pause began adds 0, not a
// negative time.
void JobSpan::resume(double now) {
    if (pauseBegan) {
        pausedTotal += std::max(0.0, now - *pauseBegan);
        pauseBegan.reset();
    }
}

double activeJobMs(const JobSpan& span, double now) {
    if (!span.startedAt) {
        return 0;
    }
    // Started at 1000 with 500 of finished pauses and a pause running since 4000, at 6000 this
    // gives 5000 - 500 - 2000 = 2500, and it stays there until the pause ends.
    double active = now - *span.startedAt - span.pausedTotal;
    if (span.pauseBegan) {
        active -= std::max(0.0, now - *span.pauseBegan);
    }
    return std::max(0.0, active);
}

double supervisionBudgetMs(std::int64_t estimateMs, std::int64_t feedOverridePercent) {
    if (estimateMs < 1) {
        return 0;
    }
    // The lower clamp also keeps the divisor above 0. An estimate of 60000 ms at 200 % gives 30000
    // ms.
    const double factor =
        static_cast<double>(std::clamp<std::int64_t>(feedOverridePercent, 1, 300)) / 100.0;
    return static_cast<double>(estimateMs) / factor;
}

double realCutWatchSpanMs(double budgetMs) {
    // Worked in seconds: a budget of 10000 ms gives 80, so the 180 floor applies and the span is
    // 210000 ms; 60000 ms gives 480 + 30, or 510000 ms.
    return (std::max(budgetMs / 1000.0 * 8.0, 180.0) + 30.0) * 1000.0;
}

}  // namespace pelkor

// cut_decision.h - Whether a streamed job's machine has really stopped, from its status reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelkor {

// How the supervision of a streamed job ends.
enum class JobEnding { Finished, Alarm, Uncertain, Interrupted };

// Status polls of the cut watch and decisions of the finish watch come this often.
inline constexpr double kCutWatchPollMs = 400;
// A status report younger than this, and newer than the job's start, is fresh.
inline constexpr double kFreshStatusMs = 2500;
// No status report for longer than this (or none at all) counts as a silent machine.
inline constexpr double kSilentStatusMs = 8000;

// One look at the machine, as the finish watch gathers it every poll.
struct RealCutInput {
    bool connected = false;              // the job's link is connected
    bool fresh = false;                  // the last status report is fresh (statusIsFresh)
    std::string_view state;              // the state word of the last status report
    bool seenMotion = false;             // motion seen so far
    std::int64_t idleWithoutMotion = 0;  // fresh idle reports in a row without motion so far
    bool silent = false;                 // statusIsSilent
    std::int64_t statusMisses = 0;       // polls of the cut watch without a newer report
    double elapsedMs = 0;                // active time of the job (activeJobMs)
    double budgetMs = 0;                 // the supervision's time budget (supervisionBudgetMs)
    bool pastDeadline = false;           // later than the watch's deadline
};

// Keep watching with the new idle count, or an ending; both carry the motion flag.
struct RealCutDecision {
    std::optional<JobEnding> ending;
    std::int64_t idleWithoutMotion = 0;
    bool seenMotion = false;
};

RealCutDecision realCutDecision(const RealCutInput& input);

// A state word that shows the machine moving or held mid-job: it begins with "run", "hold",
// "jog" or "home", or contains "door", in any case and with blanks around it.
bool isMotionState(std::string_view state);

// The times below are the runner's steady milliseconds: a wall clock set back or forward
// meanwhile must neither end a job nor keep it running.

// A status report arrived after the job started (now, without a job) and under 2.5 s ago.
bool statusIsFresh(std::optional<double> statusAt, std::optional<double> jobStartedAt, double now);
// No usable status for long: none ever, or none for more than 8 s.
bool statusIsSilent(std::optional<double> statusAt, double now);

// When a job started and how long it was paused, apart from the record's wall-clock stamps.
struct JobSpan {
    std::optional<double> startedAt;   // none: no job started
    double pausedTotal = 0;            // the finished pauses
    std::optional<double> pauseBegan;  // the running pause

    void begin(double now) { *this = JobSpan{now, 0, std::nullopt}; }
    void pause(double now) {
        if (!pauseBegan) {
            pauseBegan = now;
        }
    }
    void resume(double now);
};

// The job's active time: since it started, less its finished pauses and the running one; at
// least 0, and 0 before a start.
double activeJobMs(const JobSpan& span, double now);

// The expected active run time of the whole job: the estimate scaled by the feed override
// (clamped to 1…300 %); 0 without an estimate.
double supervisionBudgetMs(std::int64_t estimateMs, std::int64_t feedOverridePercent);

// How long the finish watch waits at most: the larger of 8 × the budget and 180 s, plus 30 s.
double realCutWatchSpanMs(double budgetMs);

}  // namespace pelkor

// progress_ticker_math.h - Where a streamed job really is, estimated from the run-time table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gcode/check/job_sim.h"

namespace pelkor {

struct JobState;

// The acknowledged lines run this far ahead of what the machine executes (the planner buffer
// and the link's queue), so the estimate never passes the last acknowledged line minus this.
inline constexpr std::int64_t kTickerLineLag = 18;

// The feed override as a speed factor: the percent clamped to 1…300, over 100.
double feedFactor(std::int64_t feedOverridePercent);

// The last line the estimate may reach: every line once all are acknowledged, else the
// larger of the start line and the acknowledged count less kTickerLineLag.
std::int64_t tickerLineBound(std::int64_t startLine, std::int64_t streamSent, std::int64_t total);
// The first line the machine may still be executing: the acknowledged lines less
// kTickerLineLag (the machine's queue), never below the start line. The estimate, the job's line
// and the checkpoint never fall below it, however slowly the run-time table says the machine
// goes.
std::int64_t tickerLineFloor(std::int64_t startLine, std::int64_t streamSent, std::int64_t total);

// A virtual machine acknowledges every line at once but is shown running for the estimated
// time of the lines it was sent (`estimateMs` at 100 %, scaled by the feed override; a resumed
// run sends those from `startLine` on): the line that share of the time has reached, never
// before `startLine` nor past the acknowledged lines. The acknowledged count when there is no
// estimate worth showing (500 ms or less), as the shown progress then follows it too.
std::int64_t timePacedLine(std::int64_t acknowledged, std::int64_t total, double activeMs,
                           std::int64_t estimateMs, std::int64_t feedOverridePercent,
                           std::int64_t startLine = 0);

// Program time executed since the start line: it runs at the feed factor and stands still while
// the job is paused.
class ExecClock {
  public:
    explicit ExecClock(double nowMs) : lastTickMs_(nowMs) {}

    void tick(double nowMs, bool paused, double factor);
    // The machine is known to be at least this far: the clock goes on from there.
    void raiseTo(double elapsedMs) { elapsedMs_ = std::max(elapsedMs_, elapsedMs); }
    double elapsedMs() const { return elapsedMs_; }

  private:
    double elapsedMs_ = 0;
    double lastTickMs_;
};

// The path simulation the ticker measures progress along, when it is usable: the parse ran to
// its end and the path is longer than 0.01 mm with at least one segment.
bool isUsablePathSim(const JobSim::Packed& sim, bool truncated);
// The program's path simulation for the ticker (parsed, merged, packed), or none when it is not
// usable. Slow for large programs: run it on a worker.
std::optional<JobSim::Packed> buildTickerPathSim(std::span<const std::string> lines,
                                                 const SimMotionLimits& limits);

struct TickerInput {
    // Cumulative estimated ms before each line of the program (ExecTimeline::cum).
    std::span<const double> timeline;
    std::int64_t total = 0;       // lines of the program
    std::int64_t startLine = 0;   // 0, or the line a resumed job starts at
    std::int64_t streamSent = 0;  // lines acknowledged, counted from the program's first line
    double clockMs = 0;           // ExecClock::elapsedMs
    double factor = 1;            // feedFactor
    const JobSim::Packed* pathSim = nullptr;  // a usable path simulation, or none
};

struct TickerEstimate {
    std::int64_t line = 0;     // the line executing now
    std::int64_t percent = 0;  // 0…99
    double execMs = 0;         // program time reached, ms of the table
    double execTotalMs = 0;    // the whole program's time
    double lineFrac = 0;       // 0…1 of the way from `line` to the next
    double remainMs = 0;       // left to run, scaled by the feed factor
    std::optional<double> execLenMm;
    std::optional<double> totalLenMm;
};

// None for an empty table or a program without lines: the tick is then skipped.
std::optional<TickerEstimate> estimateProgress(const TickerInput& input);

// Whether the estimate changes something the user sees: the line, the percent, the remaining
// time by a second or more, or the program time by 100 ms or more.
bool tickerChangesJob(const JobState& job, const TickerEstimate& estimate);

// Writes the estimate into the job record (the line as `sent`, and `total`).
void applyTickerEstimate(JobState& job, const TickerEstimate& estimate, std::int64_t total);

}  // namespace pelkor

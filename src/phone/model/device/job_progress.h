// job_progress.h - A running job's live percent and remaining time, and their one-line text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/app/job_state.h"
#include "model/device/device_state.h"
#include "platform/executor.h"

namespace pelkor {

class AppStore;

// The percent to show (0..100) and the remaining time, when one is to be shown.
struct JobProgress {
    std::int64_t percent = 0;
    std::optional<double> remainingMs;

    friend bool operator==(const JobProgress&, const JobProgress&) = default;
};

// The figures of `job` at `nowMs` (milliseconds since 1970). A running or paused job with an
// estimate above 500 ms moves by time when no tool-path lengths are tracked or the machine is
// simulated (at most 99 %, paused time excluded); otherwise the job's own figures. `estimateMs`
// below 1 means no estimate; the device gives the feed override and whether it is simulated.
JobProgress jobProgressEstimate(const JobState& job, double nowMs, std::int64_t estimateMs,
                                const DeviceState& device);
// The same with the store's estimate and device state.
JobProgress jobProgressEstimate(const JobState& job, double nowMs, const AppStore& store);

// "m:ss" under an hour, else "h:mm:ss", rounded up to whole seconds; negative or not a number
// counts as 0; a time too large for a count of seconds shows "—".
std::string formatRemainingMs(double ms);
// The same with the fraction of a second dropped, as the desktop's job panel counts down.
std::string formatRemainingTime(double ms);

// How often a progress display refreshes: 0.5 s while the job runs or is paused, else 60 s.
Millis jobProgressRefresh(const JobState& job);

// The left part of the progress line: "<project name> · <percent>%".
std::string jobProgressHead(const JobState& job, const JobProgress& progress);

}  // namespace pelkor

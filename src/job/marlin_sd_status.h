// marlin_sd_status.h - The state, SD progress and file that a machine printing from its card
// reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/app/job_state.h"

namespace pelkor {

// What one status line says of a job on the card; every member may be missing.
struct MarlinSdStatus {
    // "Idle", "Run" or "Hold" for M997 replies; a status report's state word as written.
    std::optional<std::string> state;
    // The SD progress as the machine wrote it ("45.2"), read as a percentage by the caller.
    std::optional<std::string> progress;
    std::optional<std::string> file;  // bare file name, may be empty

    bool empty() const { return !state && !progress && !file; }
    // Members that `later` has replace ours.
    void mergeFrom(const MarlinSdStatus& later);
    bool operator==(const MarlinSdStatus&) const = default;
};

// One line: "M997 IDLE", "M997 PRINTING", "M997 PAUSE", "M27 45" or a status report with an
// "SD:progress,path" field. Anything else says nothing.
MarlinSdStatus parseMarlinStatus(std::string_view line);

// A whole reply: each non-empty line parsed, later lines overriding earlier ones.
MarlinSdStatus parseMarlinStatusReply(std::string_view reply);

// Lines done at `percent` (at most 100) of a program of `total` lines; the job's own count
// when the total is unknown (0 or less).
std::int64_t linesFromPercent(std::int64_t total, const JobState& job, std::int64_t percent);

}  // namespace pelkor

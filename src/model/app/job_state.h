// job_state.h - The job that runs or last ran, as the monitor, history and home screens show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/design/process_params.h"
#include "model/text/json_path.h"

namespace pelkor {

// Decoded strictly; only the optional members may be missing or null.
struct JobState {
    std::string projectId;
    std::string projectName;
    std::string status = "running";  // "running", "paused", "done" or "error"
    std::int64_t progress = 0;       // percent last published by the runner
    std::int64_t sent = 0;           // lines acknowledged
    std::int64_t total = 0;          // lines of the program
    ProcessParams params;
    std::string materialPresetId;
    std::string materialName;
    // The link's type name; "+resume" appended for a job resumed from a checkpoint.
    std::optional<std::string> transport;
    // With status "error": "ALARM", "uncertain", "interrupted" or "stopped".
    std::optional<std::string> error;
    double startedAtMs = 0;
    double pausedTotalMs = 0;
    double pauseBeganMs = 0;  // 0 when not paused
    std::optional<double> remainMs;
    std::optional<double> execMs;
    std::optional<double> execTotalMs;
    std::optional<double> execLineFrac;  // 0..1 of the current line
    std::optional<double> execLenMm;     // tool path done
    std::optional<double> totalLenMm;    // tool path of the whole program
    // A resumed run: the program line it began at (its run-time estimate covers the lines
    // from there on). Absent for a run from the first line.
    std::optional<std::int64_t> startLine;

    bool operator==(const JobState&) const = default;

    // The percentage to show, 0..100: 100 when done; else the share of the tool path (at most
    // 99) or of the acknowledged lines; a job in error shows the progress the runner stored.
    std::int64_t displayPercent() const;
    // A share (0…1) of this run's own estimated time as a share of the whole program: a resumed
    // run begins at its start line's share.
    double wholeJobShare(double runShare) const;
};

bool writeJson(JsonWriter& out, const JobState& value, const JsonPath& path);
bool readJson(const JsonValue& in, JobState& value, const JsonPath& path);

}  // namespace pelkor

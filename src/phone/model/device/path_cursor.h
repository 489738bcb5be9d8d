// path_cursor.h - Where the cursor of the job path preview stands, and what the preview tells
// its host: from the finished state, paced time, acknowledged lines or exact execution data.
#pragma once

#include <cstdint>
#include <optional>

#include "gcode/check/job_sim.h"
#include "phone/model/device/job_clock.h"

namespace pelkor {

// What the host knows about the job at one moment.
struct PreviewJob {
    std::int64_t sent = 0;
    std::int64_t total = 0;
    double progress = 0;  // 0…1
    bool running = false;
    JobTimes times;
    std::int64_t estimateMs = 0;  // the host's run-time estimate; 0 when none
    // A resumed run: the program line it began at; its estimate covers the lines from there.
    std::int64_t startLine = 0;
    bool trackMachine = false;
    std::int64_t ovFeed = 100;
    double nowMs = 0;
    std::optional<double> execLineFrac;
    std::optional<double> execLenMm;
    std::optional<double> execTimeFrac;
    std::int64_t paramsSpeed = 1000;  // the fallback feed, mm/min
};

// The packed path shown, with what the cursor rules ask of it.
struct PreviewPath {
    JobSim::Packed packed;
    // Corresponds line for line to the job's program (prepacked, or the complete live lines).
    bool exact = false;
    // Some segment carries a line index above 0.
    bool lineIndices = false;

    static PreviewPath of(JobSim::Packed packed, bool exact);
};

// The job has finished: not running and progress at least 0.999.
bool previewFinished(const PreviewJob& job);
// The length reached by mapping the active time onto the simulated run time.
double pacedPathLength(const PreviewJob& job, const PreviewPath& path);
// The length of the acknowledged lines, or progress × the path's length.
double lineProgressLength(const PreviewJob& job, const PreviewPath& path);
// The raw cursor length when the machine is not tracked (the tracked length comes from
// CutTrack).
double estimatedCursorLength(const PreviewJob& job, const PreviewPath& path);
// The displayed cursor length: the raw one, or exact execution data where the path allows.
double pathCursorLength(const PreviewJob& job, const PreviewPath& path, double rawLength);
// The badge's fraction: 1 once finished, else at most 0.99.
double badgeFraction(const PreviewJob& job, const PreviewPath& path, double rawLength);

// The three values the preview reports to its host; each is taken only when the host's rule
// accepts it (see acceptFeed and the others).
struct PreviewReport {
    double feed = -1;      // mm/min at the cursor, else the params' speed
    double pathFrac = -1;  // tracked time fraction, at most 0.995; -1 when not tracking
    double totalDtMs = 0;  // the path's simulated run time
};
PreviewReport previewReport(const PreviewJob& job, const PreviewPath& path, double rawLength);

}  // namespace pelkor

// monitor_job_card.h - Everything the job monitor shows of one job at one moment: texts,
// colours, what the preview is told, the progress and which buttons show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "i18n/palette.h"
#include "model/app/app_state.h"
#include "phone/model/device/job_monitor.h"
#include "phone/model/device/path_cursor.h"

namespace pelkor {

// A job that runs or is paused.
bool isLive(const std::string& status);

struct MonitorJobCard {
    JobState job;  // the stored job as it is shown
    std::string title;
    std::string summary;
    std::optional<std::string> error;  // a failed job's message
    std::string presetId;
    Rgba swatch;
    std::string material;
    std::string note;
    bool noteShown = false;
    std::string params;
    std::string laserMode;  // "M3" for constant power, else "M4"
    PreviewJob preview;
    std::int64_t barPercent = 0;  // 0…100
    std::string percent;
    Rgba barColor;
    std::string stats;
    double clockTotalMs = 0;
    std::vector<JobControl> controls;
};

// `stored`: the job in the store; `canResume`: the runner can pick up an interrupted job.
MonitorJobCard monitorJobCard(const JobMonitor& monitor, const MonitorFacts& facts,
                              const JobState& stored, double nowMs, bool canResume);

}  // namespace pelkor

// history_rows.h - The rows of the job history: project, outcome and link of each ended job.
#pragma once

#include <string>
#include <vector>

#include "model/app/job_history_item.h"

namespace pelkor {

struct HistoryRow {
    std::string id;
    std::string title;    // the project's name
    std::string outcome;  // "done · 100% · Basswood 3 mm": the stored status, untranslated
    std::string link;     // "Wi-Fi", "Simulator (sim)", "— (sim)"

    friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// One row per entry, in stored order (newest first).
std::vector<HistoryRow> historyRows(const std::vector<JobHistoryItem>& history);

}  // namespace pelkor

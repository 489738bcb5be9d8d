// history_rows.cpp - The rows of the job history: project, outcome and link of each ended job.
#include "phone/model/home/history_rows.h"

#include "model/device/transport_label.h"

namespace pelkor {

std::vector<HistoryRow> historyRows(const std::vector<JobHistoryItem>& history) {
    std::vector<HistoryRow> rows;
    rows.reserve(history.size());
    for (const JobHistoryItem& item : history) {
        HistoryRow row;
        row.id = item.id;
        row.title = item.projectName;
        row.outcome = item.status + " · " + std::to_string(item.progress) + "% · " + item.material;
        row.link = transportLabel(item.transport) + (item.isVirtual ? " (sim)" : "");
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace pelkor

// job_history_item.h - One finished job in the history list.
#pragma once

#include <cstdint>
#include <string>

#include "model/text/json_path.h"
#include "platform/clock.h"
#include "platform/ids.h"

namespace pelkor {

// Decoded strictly: all eight keys are required.
struct JobHistoryItem {
    JobHistoryItem() = default;
    explicit JobHistoryItem(ForDecoding) : id(), finishedAt(0) {}

    std::string id = makeId("hist");
    std::string projectName;
    std::string status = "done";
    std::int64_t progress = 100;
    std::string material;
    std::string transport;  // the link's type name
    bool isVirtual = false;
    double finishedAt = nowMs();

    bool operator==(const JobHistoryItem&) const = default;
};

bool writeJson(JsonWriter& out, const JobHistoryItem& value, const JsonPath& path);
bool readJson(const JsonValue& in, JobHistoryItem& value, const JsonPath& path);

}  // namespace pelkor

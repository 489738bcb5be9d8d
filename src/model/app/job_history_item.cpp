// job_history_item.cpp - One finished job in the history list.
#include "model/app/job_history_item.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using H = JobHistoryItem;
// Converts a history entry to and from JSON through one table used in both directions. Since no
// member is optional, an entry lacking a key fails to read instead of passing with a made-up id or
// finishing time.
constexpr auto kCoding = jsonRecord<H>(
    JsonDiscipline::Strict, jsonField("id", &H::id), jsonField("projectName", &H::projectName),
    jsonField("status", &H::status), jsonField("progress", &H::progress),
    jsonField("material", &H::material), jsonField("transport", &H::transport),
    jsonField("isVirtual", &H::isVirtual), jsonField("finishedAt", &H::finishedAt));
}  // namespace

bool writeJson(JsonWriter& out, const JobHistoryItem& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, JobHistoryItem& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor

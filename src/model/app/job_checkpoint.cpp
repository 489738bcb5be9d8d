// job_checkpoint.cpp - The resume point of a job that may have been interrupted.
#include "model/app/job_checkpoint.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using C = JobCheckpoint;
// Converts a resume point to and from JSON through one table that both functions below use, so
// what is written is read back under the same keys. The strict discipline fails the read when a
// required key is missing; the last five entries are optional members and may be absent. A new
// member needs an entry here, or it is not stored.
constexpr auto kCoding = jsonRecord<C>(
    JsonDiscipline::Strict, jsonField("projectId", &C::projectId),
    jsonField("projectName", &C::projectName), jsonField("gcodeFileName", &C::gcodeFileName),
    jsonField("sent", &C::sent), jsonField("total", &C::total), jsonField("params", &C::params),
    jsonField("materialPresetId", &C::materialPresetId),
    jsonField("materialName", &C::materialName), jsonField("interruptedAtMs", &C::interruptedAtMs),
    jsonField("reason", &C::reason), jsonField("rejectedLines", &C::rejectedLines),
    jsonField("firstRejectedLine", &C::firstRejectedLine),
    jsonField("firstRejectedText", &C::firstRejectedText),
    jsonField("firstRejectedReply", &C::firstRejectedReply),
    jsonField("rejectedAhead", &C::rejectedAhead));
}  // namespace

bool writeJson(JsonWriter& out, const JobCheckpoint& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, JobCheckpoint& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor

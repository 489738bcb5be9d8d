// job_state.cpp - The job that runs or last ran, as the monitor, history and home screens show it.
#include "model/app/job_state.h"

#include <algorithm>
#include <cmath>

#include "model/app/exec_timeline.h"
#include "model/text/json_record.h"

namespace pelkor {

namespace {
using J = JobState;
// Converts a job to and from JSON through one table, and derives from its members the percentage
// to show and the share of the whole program a run has reached. Both calculations only read the
// job, so they give usable results for a decoded job as well as a running one.
constexpr auto kCoding = jsonRecord<J>(
    JsonDiscipline::Strict, jsonField("projectId", &J::projectId),
    jsonField("projectName", &J::projectName), jsonField("status", &J::status),
    jsonField("progress", &J::progress), jsonField("sent", &J::sent), jsonField("total", &J::total),
    jsonField("params", &J::params), jsonField("materialPresetId", &J::materialPresetId),
    jsonField("materialName", &J::materialName), jsonField("transport", &J::transport),
    jsonField("error", &J::error), jsonField("startedAtMs", &J::startedAtMs),
    jsonField("pausedTotalMs", &J::pausedTotalMs), jsonField("pauseBeganMs", &J::pauseBeganMs),
    jsonField("remainMs", &J::remainMs), jsonField("execMs", &J::execMs),
    jsonField("execTotalMs", &J::execTotalMs), jsonField("execLineFrac", &J::execLineFrac),
    jsonField("execLenMm", &J::execLenMm), jsonField("totalLenMm", &J::totalLenMm),
    jsonField("startLine", &J::startLine));
}  // namespace

std::int64_t JobState::displayPercent() const {
    if (status == "done") {
        return 100;
    }
    if (status != "error") {
        if (execLenMm && totalLenMm && *totalLenMm > 0) {
            // Path length is preferred to the line count when both lengths are present, since
            // lines differ in length.
            return progressPercent(*execLenMm, *totalLenMm);
        }
        if (total > 0) {
            // sent <= total, so sent / total * 100 cannot overflow where sent * 100 could.
            std::int64_t done = std::clamp<std::int64_t>(sent, 0, total);
            __extension__ using Wide = __int128;
            // Multiplying before dividing keeps the fraction: 1 of 3 lines gives 100 / 3 = 33,
            // where 1 / 3 in integers would give 0. The wide type holds the product for any 64-bit
            // count.
            return static_cast<std::int64_t>(std::min<Wide>(Wide{done} * 100 / total, 100));
        }
    }
    return std::clamp<std::int64_t>(progress, 0, 100);
}

double JobState::wholeJobShare(double runShare) const {
    // NaN is tested first because clamp would return it unchanged.
    const double run = std::isnan(runShare) ? 0.0 : std::clamp(runShare, 0.0, 1.0);
    if (!startLine || total <= 0) {
        return run;
    }
    const double before = static_cast<double>(std::clamp<std::int64_t>(*startLine, 0, total)) /
                          static_cast<double>(total);
    return before + (1 - before) * run;
}

bool writeJson(JsonWriter& out, const JobState& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, JobState& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor

// job_checkpoint.h - The resume point of a job that may have been interrupted.
#pragma once

#include <cstdint>
#include <string>

#include "model/json_path.h"
#include "model/process_params.h"

namespace pelkor {

// Decoded strictly: all ten keys are required.
struct JobCheckpoint {
    std::string projectId;
    std::string projectName;
    std::string gcodeFileName;  // the saved copy of the program a resume reads
    std::int64_t sent = 0;      // a resume starts at this line
    std::int64_t total = 0;
    ProcessParams params;
    std::string materialPresetId;
    std::string materialName;
    double interruptedAtMs = 0;
    std::string reason = "unexpected";

    bool operator==(const JobCheckpoint&) const = default;
};

bool writeJson(JsonWriter& out, const JobCheckpoint& value, const JsonPath& path);
bool readJson(const JsonValue& in, JobCheckpoint& value, const JsonPath& path);

}  // namespace pelkor

// job_checkpoint.h - The resume point of a job that may have been interrupted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/design/process_params.h"
#include "model/text/json_path.h"

namespace pelkor {

// Decoded strictly: the first ten keys are required.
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
    // Lines the machine rejected in the runs of this job so far, and the first of them (its
    // program line number, the line as sent and the reply): a resumed job still tells them.
    // Absent while none was rejected.
    std::optional<std::int64_t> rejectedLines;
    std::optional<std::int64_t> firstRejectedLine;
    std::optional<std::string> firstRejectedText;
    std::optional<std::string> firstRejectedReply;
    // The program lines (numbered from 1) of those rejections that a resume sends again: the
    // machine may take them then, and they no longer count. Absent in checkpoints written
    // before it was kept, and while there are none.
    std::optional<std::vector<std::int64_t>> rejectedAhead;

    bool operator==(const JobCheckpoint&) const = default;
};

bool writeJson(JsonWriter& out, const JobCheckpoint& value, const JsonPath& path);
bool readJson(const JsonValue& in, JobCheckpoint& value, const JsonPath& path);

}  // namespace pelkor

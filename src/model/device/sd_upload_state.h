// sd_upload_state.h - The published progress of an upload to the machine's SD card; not stored.
#pragma once

#include <cstdint>
#include <string>

namespace pelkor {

struct SdUploadState {
    bool active = false;
    std::string fileName;
    // "idle", "reading", "uploading", "closing", then "done", "cancelled" or "error"
    std::string phase = "idle";
    std::int64_t sent = 0;  // as the upload route counts
    std::int64_t total = 0;
    double progress = 0;       // 0..1
    std::int64_t percent = 0;  // 0..100
    bool toMachine = false;    // the file is being sent to the machine
    std::string message;       // shown with the final phase

    bool operator==(const SdUploadState&) const = default;
};

}  // namespace pelkor

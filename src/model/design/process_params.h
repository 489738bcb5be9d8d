// process_params.h - The process parameters of a job: power, speed, passes and switches.
#pragma once

#include <cstdint>
#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Decoded strictly: all six keys are required.
struct ProcessParams {
    std::int64_t power = 50;    // percent
    std::int64_t speed = 1000;  // mm/min
    std::int64_t passes = 1;
    bool overscan = true;          // photo rows run on past their ends, laser off
    bool constantPower = true;     // M3 instead of the machine's laser mode
    std::string mode = "engrave";  // written into the program's header comment

    bool operator==(const ProcessParams&) const = default;
};

bool writeJson(JsonWriter& out, const ProcessParams& value, const JsonPath& path);
bool readJson(const JsonValue& in, ProcessParams& value, const JsonPath& path);

}  // namespace pelkor

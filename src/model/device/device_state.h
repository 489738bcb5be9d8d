// device_state.h - The live state of the connected machine as every screen shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Decoded strictly; the three optional members may be missing or null. Made without
// arguments it is the idle state the store puts back when it loads a stored state.
struct DeviceState {
    bool connected = false;
    bool isVirtual = false;  // the link is the built-in simulated machine
    std::optional<std::string> connectionType;
    std::optional<std::string> name;
    std::optional<std::string> firmware;
    bool airAssist = true;
    std::int64_t temperature = 18;
    std::string state = "Idle";  // state word of the last status report
    double mposX = 0;
    double mposY = 0;
    double mposZ = 0;
    double feedRate = 0;  // mm/min
    double spindle = 0;
    std::int64_t ovFeed = 100;     // percent
    std::int64_t ovSpindle = 100;  // percent
    bool lightOn = false;
    double lastStatusAt = 0;  // ms since 1970; 0 before the first report

    bool operator==(const DeviceState&) const = default;
};

bool writeJson(JsonWriter& out, const DeviceState& value, const JsonPath& path);
bool readJson(const JsonValue& in, DeviceState& value, const JsonPath& path);

}  // namespace pelkor

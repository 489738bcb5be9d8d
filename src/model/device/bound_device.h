// bound_device.h - A machine the application remembers, to reconnect to and offer again.
#pragma once

#include <optional>
#include <string>

#include "model/text/json_path.h"
#include "platform/clock.h"
#include "platform/ids.h"

namespace pelkor {

// Decoded strictly; only `ip` may be missing or null.
struct BoundDevice {
    BoundDevice() = default;
    explicit BoundDevice(ForDecoding) : id(), boundAt(0) {}

    std::string id = makeId("dev");
    std::string name;
    std::string mac;  // the session finds a machine by this, ignoring case
    std::string model;
    std::string firmware;
    std::string prefer = "ble";  // "ble" or "wifi"
    std::optional<std::string> ip;
    std::string wifiPort = "8080";
    bool wifiAvailable = false;
    double boundAt = nowMs();  // set again at each new connection

    bool operator==(const BoundDevice&) const = default;
};

bool writeJson(JsonWriter& out, const BoundDevice& value, const JsonPath& path);
bool readJson(const JsonValue& in, BoundDevice& value, const JsonPath& path);

}  // namespace pelkor

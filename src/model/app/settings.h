// settings.h - The application settings record kept in the application state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/text/json_path.h"

namespace pelkor {

// Decoded strictly: all 25 keys are required. The defaults are those of the V75 model, with
// no model chosen.
struct Settings {
    std::string language = "system";  // "system" or a language code
    std::string unit = "mm";          // "mm" or "inch"
    std::string speedUnit = "min";    // "min" or "s"; anything but "s" counts as "min"
    std::string theme = "system";     // "system", "light" or "dark"
    bool notifyJob = true;
    bool showGrid = true;
    std::int64_t baudRate = 115200;
    std::string wifiHost = "192.168.4.1";
    std::string wifiPort = "8080";
    std::string wifiPath = "/";
    std::string wifiMode = "ap";  // "ap" or "sta"
    std::int64_t grblMaxS = 1000;
    std::string laserMode = "M4";  // "M4" or "M3"
    std::string mainboard = "esp";
    bool autoReconnect = true;
    // "simulator", "usb", "ble", "wifi", "wifi-ap", "wifi-sta", "wifi-tcp" or "wifi-ws"
    std::string lastTransport;
    std::string lastBtAddress;
    std::string lastBtName;
    std::int64_t jogFeed = 3000;
    double jogStepMm = 5;
    std::vector<std::string> recentWifi;
    std::vector<std::string> sdFiles;
    bool preferSdJob = true;
    std::string productModel;
    std::string homeProjectsView = "grid";  // "grid" or "list"

    bool operator==(const Settings&) const = default;
};

bool writeJson(JsonWriter& out, const Settings& value, const JsonPath& path);
bool readJson(const JsonValue& in, Settings& value, const JsonPath& path);

}  // namespace pelkor

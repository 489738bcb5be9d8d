// ble_scan_device.h - One Bluetooth scan result, as the store lists it.
#pragma once

#include <cstdint>
#include <string>

namespace pelkor {

struct BleScanDevice {
    std::string name;
    std::string uuid;
    std::int64_t rssi = 0;  // dBm

    bool operator==(const BleScanDevice&) const = default;
};

}  // namespace pelkor

// device_link_options.h - How the device session builds its links: times, folders, the hub.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "link/serial_transport.h"
#include "link/wifi_transport.h"
#include "platform/steady_time.h"

namespace pelkor {

class BleHub;

// The defaults are the program's; tests shorten the times, point USB at a folder of their own
// and run the simulated machine on manual time.
struct DeviceLinkOptions {
    const SteadyTime* simulatorTime = &systemSteadyTime();  // must outlive the session
    std::chrono::milliseconds wifiConnectTimeout{20000};
    WifiTimings wifi;
    SerialTimings serial;
    std::string serialRoot = "/dev";
    BleHub* ble = nullptr;  // the process's hub; none where Bluetooth is not available
    // How long a settings read collects the reply to "$$", then to "$<n>".
    std::chrono::milliseconds settingsListWindow{4000};
    std::chrono::milliseconds settingWindow{2000};
    // How long a Wi-Fi set-up setting write ("$53=...") collects its reply.
    std::chrono::milliseconds settingAckWindow{3500};
    // The address a Wi-Fi link dials for a machine's host; the host itself when empty. Tests
    // keep every link on loopback with it.
    std::function<std::string(const std::string& host)> wifiDialHost;
};

}  // namespace pelkor

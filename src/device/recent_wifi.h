// recent_wifi.h - The list of recently used Wi-Fi machines, newest first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pelkor {

inline constexpr std::size_t kRecentWifiLimit = 6;

// `list` with `entry` ("host:port") moved or added to the front, every other copy of it
// removed, and no more than kRecentWifiLimit entries.
std::vector<std::string> withRecentWifi(std::vector<std::string> list, const std::string& entry);

}  // namespace pelkor

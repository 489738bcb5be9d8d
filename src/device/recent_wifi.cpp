// recent_wifi.cpp - The list of recently used Wi-Fi machines, newest first.
#include "device/recent_wifi.h"

#include <algorithm>

namespace pelkor {

std::vector<std::string> withRecentWifi(std::vector<std::string> list, const std::string& entry) {
    std::erase(list, entry);
    list.insert(list.begin(), entry);
    if (list.size() > kRecentWifiLimit) {
        list.resize(kRecentWifiLimit);
    }
    return list;
}

}  // namespace pelkor

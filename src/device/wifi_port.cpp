// wifi_port.cpp - The TCP port of a machine as the settings store it and as a link takes it.
#include "device/wifi_port.h"

#include <algorithm>
#include <charconv>

namespace pelkor {

std::int64_t portFromText(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return kDefaultWifiPort;
        }
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return kDefaultWifiPort;
    }
    return value;
}

int clampedPort(std::int64_t port) {
    return static_cast<int>(std::clamp<std::int64_t>(port, 1, 65535));
}

}  // namespace pelkor

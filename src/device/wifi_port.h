// wifi_port.h - The TCP port of a machine as the settings store it and as a link takes it.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelkor {

inline constexpr int kDefaultWifiPort = 8080;

// A stored port text as a number: an optional sign and decimal digits that fit 64 bits, else
// kDefaultWifiPort.
std::int64_t portFromText(std::string_view text);
// Any number as a port, 1...65535.
int clampedPort(std::int64_t port);

}  // namespace pelkor

// wifi_credentials.cpp - Which home-network names and passwords may go into a machine's set-up
// commands.
#include "device/wifi_credentials.h"

#include "link/line_protocol.h"

namespace pelkor {

// The checks run in a fixed order, the name before the password and each length before its
// characters, and the first rule broken gives the returned text.
std::optional<std::string> wifiCredentialsProblem(std::string_view ssid,
                                                  std::string_view password) {
    if (ssid.empty()) {
        return "SSID required";
    }
    if (ssid.size() > kMaxSsidBytes) {
        return "SSID too long (at most 32 bytes)";
    }
    if (actsInsideGrblLine(ssid, realtime::kLastExtendedByte)) {
        return "SSID may hold only printable ASCII characters other than ?, ! and ~";
    }
    // An empty password gets no check of its own, unlike an empty name, so that an open network
    // can be entered.
    if (password.size() > kMaxWifiPasswordBytes) {
        return "Password too long (at most 64 bytes)";
    }
    if (actsInsideGrblLine(password, realtime::kLastExtendedByte)) {
        return "Password may hold only printable ASCII characters other than ?, ! and ~";
    }
    return std::nullopt;
}

}  // namespace pelkor

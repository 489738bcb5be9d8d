/*
 * Turns an optional link kind into display text in three steps: a dash for absent or empty input,
 * a table lookup on a lower-cased copy, then a fallback that reuses the caller's spelling.
 */
#include "model/device/transport_label.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace pelkor {

std::string transportLabel(const std::optional<std::string>& transport) {
    if (!transport || transport->empty()) {
        return "\u2014";
    }
    std::string lower = *transport;
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "wifi-ws" is the link that speaks WebSocket to the machine.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kLabels{{
        {"simulator", "Simulator"},
        {"wifi", "Wi-Fi"},
        {"ble", "BLE"},
        {"usb", "USB"},
        {"sd", "SD"},
        {"tcp", "TCP"},
        {"wifi-ws", "WebSocket"},
        {"websocket", "WebSocket"},
        {"serial", "Serial"},
    }};
    for (const auto& [id, label] : kLabels) {
        if (lower == id) {
            return std::string(label);
        }
    }
    // Starts from the original spelling, so "myLink" becomes "MyLink"; the empty case has already
    // returned, so shown[0] exists.
    std::string shown = *transport;
    shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    return shown;
}

}  // namespace pelkor

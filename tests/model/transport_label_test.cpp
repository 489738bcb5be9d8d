// transport_label_test.cpp - Link kinds shown to the user.
#include "model/device/transport_label.h"

#include <gtest/gtest.h>

namespace pelkor {
namespace {

// An absent id and an empty one both give the dash. An unknown id only has its first letter
// raised, and a known kind must match as a whole: "wifi-ap" becomes "Wifi-ap", not a form of
// "Wi-Fi".
TEST(TransportLabel, KnownKindsIgnoreCaseAndOthersAreCapitalised) {
    const struct {
        std::optional<std::string> id;
        std::string label;
    } cases[] = {
        {std::nullopt, "\u2014"},
        {"", "\u2014"},
        {"simulator", "Simulator"},
        {"Simulator", "Simulator"},
        {"WiFi", "Wi-Fi"},
        {"ble", "BLE"},
        {"USB", "USB"},
        {"sd", "SD"},
        {"tcp", "TCP"},
        {"wifi-ws", "WebSocket"},
        {"WebSocket", "WebSocket"},
        {"serial", "Serial"},
        {"bluetooth", "Bluetooth"},
        {"wifi-ap", "Wifi-ap"},
        {"x", "X"},
    };
    for (const auto& c : cases) {
        // Names the absent id in the failure message, apart from the empty one.
        EXPECT_EQ(transportLabel(c.id), c.label) << c.id.value_or("(absent)");
    }
}

}  // namespace
}  // namespace pelkor

// device_card.h - The Home tab's device and job card: its state and texts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/app/app_state.h"

namespace pelkor {

// Looks a phone-screen text up by key in the interface language.
using TextLookup = std::function<std::string(std::string_view key)>;

// What the card shows for one state of the store.
struct DeviceCardState {
    bool jobPresent = false;
    bool jobActive = false;    // "running" or "paused", exactly
    bool highlighted = false;  // connected or a job present: green dot, accent gradient
    std::string caption;
    std::string detail;  // while no job is present; else the job's progress line shows
    bool deviceButton = false;
    bool deviceButtonOpensDevice = false;  // else it connects
    std::string deviceButtonText;
    bool progressBar = false;
    bool monitorButton = false;
};

// "X12.5 Y-3.0": one decimal with a point, whatever the locale.
std::string machinePositionText(double x, double y);
// The link kind of a connected device, or "Not connected".
std::string connectionKindText(const DeviceState& device, const TextLookup& text);
DeviceCardState deviceCardState(const AppState& state, const TextLookup& text);

}  // namespace pelkor

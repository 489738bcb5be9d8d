// status_bar.h - The texts of the workspace's status bar and its four handle switches.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/device/device_state.h"

namespace pelkor {

class MacWS;

// The switches of the selection frame's handles, in bar order.
enum class HandlePermission { Move, Size, Rotate, Shear };

struct StatusSwitch {
    HandlePermission which;
    std::string label;
    bool on = false;
};

std::vector<StatusSwitch> statusSwitches(const MacWS& ws);
void setHandlePermission(MacWS& ws, HandlePermission which, bool on);

// "x: —, y: —" while the pointer is off the canvas, else its design position and the unit.
std::string statusPointerText(const MacWS& ws);
// "Selection: W × H unit", or none when nothing is selected.
std::optional<std::string> statusSelectionText(const MacWS& ws);
// "Connected · <link>" or "Disconnected".
// A link's name as the desktop shows it: the simulator in the interface language, the other
// links by their technical names (Wi-Fi, USB, ...).
std::string linkLabel(const std::optional<std::string>& transport);
std::string statusConnectionText(const DeviceState& device);
// "<state> · X<x> Y<y>" while connected, else none.
std::optional<std::string> statusMachineText(const DeviceState& device);

}  // namespace pelkor

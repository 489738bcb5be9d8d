// machine_kind.h - Which command set a machine speaks, by the board setting: Marlin or the
// access-point firmware.
#pragma once

#include <string_view>

namespace pelkor {

enum class MachineKind {
    marlin,       // M20 listings, M28/M29 uploads, M23/M24 starts
    accessPoint,  // the Wi-Fi access-point firmware's bracket commands ("[ESP210]")
};

// Marlin exactly when the board setting, lower-cased, is "marlin"; any other value, the empty
// one included, is the access-point firmware.
MachineKind machineKindOf(std::string_view mainboard);

}  // namespace pelkor

// machine_kind.cpp - Which command set a machine speaks: Marlin's or the access-point firmware's.
#include "model/device/machine_kind.h"

#include "model/text/unicode_text.h"

namespace pelkor {

MachineKind machineKindOf(std::string_view mainboard) {
    return toLowerCase(mainboard) == "marlin" ? MachineKind::marlin : MachineKind::accessPoint;
}

}  // namespace pelkor

// wifi_setup_errors.cpp - The errors of putting a machine on the home network.
#include "device/wifi_setup_errors.h"

#include <utility>

namespace pelkor {

Error notAcknowledgedError(std::string lastFailure) {
    return Error(wifierr::kNotAcknowledged, std::move(lastFailure));
}

Error noStaIpError() {
    return Error(wifierr::kNoStaIp, "No STA IP");
}

Error ssidReadBackError(const std::string& value) {
    return Error(wifierr::kReadBackMismatch, "$53 read back \"" + value + "\"");
}

Error passwordReadBackError() {
    return Error(wifierr::kReadBackMismatch, "$54 read back mismatch");
}

}  // namespace pelkor

// wifi_setup_errors.h - The errors of putting a machine on the home network.
#pragma once

#include <string>

#include "platform/error.h"

namespace pelkor {

namespace wifierr {
inline constexpr int kNotAcknowledged = -21;   // a setting line refused or unanswered three times
inline constexpr int kNoStaIp = -22;           // no station address reported in time
inline constexpr int kReadBackMismatch = -23;  // a setting read back differs from what was written
}  // namespace wifierr

// -21 with the last failure text: "no ok", the machine's error reply or the link's error.
Error notAcknowledgedError(std::string lastFailure);
// -22 "No STA IP".
Error noStaIpError();
// -23 "$53 read back "<value>"".
Error ssidReadBackError(const std::string& value);
// -23 "$54 read back mismatch".
Error passwordReadBackError();

}  // namespace pelkor

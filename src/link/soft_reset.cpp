// soft_reset.cpp - The soft reset of a real link: the reset byte, a pause, then a courtesy unlock.
#include "link/soft_reset.h"

#include "link/line_protocol.h"
#include "platform/error.h"

namespace pelkor {

void resetThenUnlock(DeviceTransport& link, const SteadyTime& time, SteadyTime::Duration pause,
                     const CancelToken& token) {
    link.sendRealtime(realtime::kSoftReset, token);
    time.sleepFor(pause, token);
    try {
        link.send("$X", token);
    } catch (const Error&) {
        // The unlock is a courtesy: its reply and its failure do not matter.
    }
}

}  // namespace pelkor

// soft_reset.h - The soft reset of a real link: the reset byte, a pause, then a courtesy unlock.
#pragma once

#include "link/device_transport.h"
#include "platform/cancel_token.h"
#include "platform/steady_time.h"

namespace pelkor {

// Sends 0x18, waits `pause` for the controller to restart, then sends "$X"; the unlock's reply
// and its failure do not matter. A cancellation or a failure of the reset byte propagates.
void resetThenUnlock(DeviceTransport& link, const SteadyTime& time, SteadyTime::Duration pause,
                     const CancelToken& token);

}  // namespace pelkor

// sd_probe.h - Whether the machine has an SD card and how much room is left on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "job/sd_listing.h"
#include "link/device_transport.h"
#include "model/device/machine_kind.h"
#include "platform/cancel_token.h"

namespace pelkor {

struct SdProbe {
    bool present = false;  // a card was seen and no card error reported
    // As the machine reported it; kept even when the card is not present.
    std::optional<std::int64_t> freeBytes;
    // "SD present" or "no SD", then " · free " and the size when known; after a failed Marlin
    // listing, the link's words.
    std::string detail;

    bool operator==(const SdProbe&) const = default;
};

// The verdict on a listing reply. A card error ("No SD", "SD fail", "card failed",
// "error:sd") wins over any file or free space in the same reply.
SdProbe evaluateSdProbe(std::string_view reply, MachineKind kind);

// The verdict on a listing request: a failed Marlin listing is no card with the link's words;
// a failed access-point listing reads as an empty reply.
SdProbe evaluateSdProbe(const SdListingReply& reply, MachineKind kind);

// Lists the card (M20 within 2.8 s, or [ESP210] within 3.2 s) and judges the reply. Blocks;
// throws only CancelledError. The caller records `present` as the session's card memory.
SdProbe probeSd(DeviceTransport& transport, MachineKind kind, const CancelToken& token);

}  // namespace pelkor

// sd_probe.cpp - Whether the machine has an SD card and how much room is left on it.
#include "job/sd_probe.h"

#include "link/line_text.h"

namespace pelkor {

namespace {

// Judges from a listing reply whether the machine has a card and how much room it reports. probeSd
// requests the listing and passes it to evaluateSdProbe, which reads the free space and the names,
// lets seenOnCard weigh them by machine kind, and lets a reported card error overrule the result.
bool seenOnCard(std::string_view reply, MachineKind kind, bool listed,
                std::optional<std::int64_t> freeBytes) {
    if (listed) {
        return true;
    }
    if (kind == MachineKind::marlin) {
        return containsIgnoringCase(reply, "Begin file list") ||
               containsIgnoringCase(reply, "End file list") ||
               (freeBytes && containsIgnoringCase(reply, "ok"));
    }
    return containsIgnoringCase(reply, "SD Free") || containsIgnoringCase(reply, "[FILE:") ||
           freeBytes.has_value();
}

}  // namespace

SdProbe evaluateSdProbe(std::string_view reply, MachineKind kind) {
    SdProbe probe;
    probe.freeBytes = parseSdFree(reply);
    const bool listed = !parseSdFileList(reply).empty();
    const bool seen = seenOnCard(reply, kind, listed, probe.freeBytes);
    // The error only clears `present`; free space already read stays in the probe and in its text.
    probe.present = seen && !reportsSdCardError(reply);
    probe.detail = probe.present ? "SD present" : "no SD";
    if (probe.freeBytes) {
        probe.detail += " · free " + formatByteSize(*probe.freeBytes);
    }
    return probe;
}

SdProbe evaluateSdProbe(const SdListingReply& reply, MachineKind kind) {
    if (!reply.failed) {
        return evaluateSdProbe(reply.text, kind);
    }
    if (kind == MachineKind::marlin) {
        SdProbe probe;
        probe.detail = reply.error;
        return probe;
    }
    // An empty reply yields no card, no free space and the text "no SD", so the link's words are
    // not passed on.
    return evaluateSdProbe(std::string_view(), kind);
}

SdProbe probeSd(DeviceTransport& transport, MachineKind kind, const CancelToken& token) {
    return evaluateSdProbe(requestSdListing(transport, kind, sdProbeTimeLimit(kind), token), kind);
}

}  // namespace pelkor

// sd_listing.cpp - Fuzzes the reading of the machine's SD card listing and free space.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "job/sd_listing.h"

using namespace pelkor;

// Feeds one reply to the free-space, file-list and error readers, then passes what they find to
// the formatting and name-matching helpers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply = fuzz::asText(data, size);
    std::optional<std::int64_t> freeBytes = parseSdFree(reply);
    if (freeBytes) {
        (void)formatByteSize(*freeBytes);
    }
    (void)sdProbeSummary(true, freeBytes, 1'000'000);
    (void)parseSdFileList(reply);
    (void)reportsSdCardError(reply);
    SdListingReply listing{.failed = false, .text = std::string(reply), .error = {}};
    // The same text is read for two machine kinds, since the kind is an input to the reading.
    for (MachineKind kind : {MachineKind::marlin, MachineKind::accessPoint}) {
        for (const std::string& file : readSdListing(listing, kind).files) {
            (void)sdNameMatches(file, "job.gcode");
        }
    }
    // The first LF divides the input into two names, so both sides of the comparison vary.
    std::size_t split = reply.find('\n');
    if (split != std::string_view::npos) {
        (void)sdNameMatches(reply.substr(0, split), reply.substr(split + 1));
    }
    return 0;
}

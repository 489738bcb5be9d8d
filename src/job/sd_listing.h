// sd_listing.h - The machine's SD card listing: request, free space, file names and verdicts.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/device_transport.h"
#include "model/device/machine_kind.h"
#include "platform/cancel_token.h"

namespace pelkor {

// The listing command of a machine kind and the text of the line that ends its reply.
struct SdListingCommand {
    std::string_view command;  // "M20" or "[ESP210]"
    std::string_view until;    // "End file list" or "[SD Free:"
};
SdListingCommand sdListingCommand(MachineKind kind);

// Time limits of the listing: before a job (the probe) and after an upload (the check).
std::chrono::milliseconds sdProbeTimeLimit(MachineKind kind);
inline constexpr std::chrono::milliseconds kSdVerifyTimeLimit{4000};

// The raw answer to one listing request.
struct SdListingReply {
    bool failed = false;  // the request itself failed on the link
    std::string text;     // the lines received, joined by "\n"
    std::string error;    // the link's words when it failed
};

// Sends the listing command and collects its reply until the closing line or `timeLimit`.
// A link failure is recorded in the reply, not thrown; CancelledError passes through.
SdListingReply requestSdListing(DeviceTransport& transport, MachineKind kind,
                                std::chrono::milliseconds timeLimit, const CancelToken& token);

// Free space in bytes from "[SD Free: 1.5 GB]", "Free space: 512 MB", "SD Free=2048" or a
// bare "free 123456"; K, M, G and T count in powers of 1024. Nothing when the reply has none.
std::optional<std::int64_t> parseSdFree(std::string_view reply);

// File names of a listing (the access-point firmware's "[FILE:name|size]" entries, Marlin's
// "Begin file list" block, and any G-code file name anywhere), without folders, without
// duplicates ignoring case, sorted by their lower-cased text.
std::vector<std::string> parseSdFileList(std::string_view reply);

// The machine says its card is missing or broken: "No SD", "SD fail", "card failed" or
// "error:sd", in any case.
bool reportsSdCardError(std::string_view reply);

// "512 B", "12 KB", "1.5 MB", "1.50 GB"; "?" for a negative count.
std::string formatByteSize(std::int64_t bytes);

// Whether a card can take `neededBytes`, with the text the user sees.
struct SdRoom {
    bool ok = false;
    std::string text;
};
SdRoom sdProbeSummary(bool present, std::optional<std::int64_t> freeBytes,
                      std::int64_t neededBytes);

// A listing read to check an uploaded file. Only `empty` is a card that answered with a
// complete listing of no files; a failed, cut-off or card-error reply says nothing of the file.
struct SdCardListing {
    enum class Outcome {
        files,      // at least one file listed
        empty,      // a complete listing without files
        failed,     // the request failed on the link
        noListing,  // the reply lacks the listing's closing line (it timed out or was cut)
        cardError,  // the machine reported a card error
    };
    Outcome outcome = Outcome::noListing;
    std::vector<std::string> files;
};
SdCardListing readSdListing(const SdListingReply& reply, MachineKind kind);

// Whether a listing entry is the expected file: the entry holds the name ignoring case
// ("dir/job.gcode", "job.gcode 1234"), or both have the same non-empty stem ignoring case
// ("JOB.GCO" for "job.gcode": Marlin shortens names).
bool sdNameMatches(std::string_view entry, std::string_view expected);

}  // namespace pelkor

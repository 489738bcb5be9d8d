// marlin_sd_status.cpp - Fuzzes the reading of a machine's state and progress printing from its
// card.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "job/marlin_sd_status.h"
#include "model/app/job_state.h"

using namespace pelkor;

// Parses one reply with both status readers and merges the second result into the first, then
// converts percentages to line counts for a default job. No result is checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply = fuzz::asText(data, size);
    MarlinSdStatus status = parseMarlinStatusReply(reply);
    status.mergeFrom(parseMarlinStatus(reply));
    JobState job;
    // Includes percentages below 0 and above 100, and a program of zero lines.
    for (std::int64_t percent : {std::int64_t{-5}, std::int64_t{0}, std::int64_t{50},
                                 std::int64_t{100}, std::int64_t{250}}) {
        (void)linesFromPercent(1000, job, percent);
        (void)linesFromPercent(0, job, percent);
    }
    return 0;
}

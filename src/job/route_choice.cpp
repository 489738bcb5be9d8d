// route_choice.cpp - Whether a checked program is streamed over the link or run from the SD card.
#include "job/route_choice.h"

namespace pelkor {

namespace {
constexpr std::int64_t kLongJobLines = 12000;
constexpr std::int64_t kLongJobMs = 60000;
}  // namespace

bool isLongJob(std::int64_t lineCount, std::int64_t estimateMs) {
    return lineCount >= kLongJobLines || estimateMs >= kLongJobMs;
}

JobRoute chooseRoute(bool linkIsVirtual, bool preferSd, bool longJob) {
    if (linkIsVirtual) {
        return JobRoute::stream;
    }
    return preferSd || longJob ? JobRoute::sdCard : JobRoute::stream;
}

const char* routeFlashKey(bool longJob) {
    return longJob ? "flashLongJobToSd" : "flashGcodeOk";
}

}  // namespace pelkor

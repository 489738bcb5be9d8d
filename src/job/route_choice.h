// route_choice.h - Whether a checked program is streamed over the link or run from the SD card.
#pragma once

#include <cstdint>
#include <string>

namespace pelkor {

enum class JobRoute { stream, sdCard };

// At least 12000 lines, or an estimate of at least 60 s.
bool isLongJob(std::int64_t lineCount, std::int64_t estimateMs);

// The simulated machine always streams; otherwise the card is tried for long jobs and when the
// user prefers it.
JobRoute chooseRoute(bool linkIsVirtual, bool preferSd, bool longJob);

// The text key of the banner when the route is chosen ("Long job (~{dur}) → SD" or
// "G-code ok · ~{dur}").
const char* routeFlashKey(bool longJob);

}  // namespace pelkor

// stream_rule.h - The rule every link streams a program by: skips, progress, pause, stops.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/device_transport.h"
#include "platform/steady_time.h"

namespace pelkor {

struct StreamRuleValues {
    SteadyTime::Duration pauseInterval;  // between two looks at `isPaused`
    bool examineReplies = true;          // stop on alarms and on untolerated rejections
    int stopCode = 0;                    // the code of the error that stops the stream
};

// Runs `lines` through `sendLine`, which gets each entry without its comments, space-trimmed,
// unless nothing is left, sends it, and returns its reply (or throws, which ends the stream).
// An entry still holding a real-time byte is refused before anything of it is sent.
void runStreamRule(const std::vector<std::string>& lines, const StreamHooks& hooks,
                   const CancelToken& token, const StreamRuleValues& values, const SteadyTime& time,
                   const std::function<std::string(std::string_view entry)>& sendLine);

}  // namespace pelkor

// stream_rule.cpp - The rule every link streams a program by: skips, progress, pause, stops.
#include "link/stream_rule.h"

#include "link/line_protocol.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "platform/error.h"

namespace pelkor {

namespace {

bool ask(const std::function<bool()>& flag) {
    return flag && flag();
}

// Alarms always stop; a rejection stops only when neither the entry nor the code excuse it.
bool replyStopsStream(std::string_view entry, std::string_view reply) {
    std::string_view t = trimmed(reply);
    if (startsWithIgnoringCase(t, "ALARM")) {
        return true;
    }
    if (!startsWithIgnoringCase(t, "error")) {
        return false;
    }
    return !streamErrorTolerated(entry) && !grblErrorCode(reply);
}

}  // namespace

void runStreamRule(const std::vector<std::string>& lines, const StreamHooks& hooks,
                   const CancelToken& token, const StreamRuleValues& values, const SteadyTime& time,
                   const std::function<std::string(std::string_view entry)>& sendLine) {
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        while (ask(hooks.isPaused) && !ask(hooks.isCancelled)) {
            time.sleepFor(values.pauseInterval, token);
        }
        if (ask(hooks.isCancelled)) {
            throw CancelledError();
        }
        token.throwIfCancelled();
        std::string_view entry = spaceTrimmed(lines[i]);
        if (!entry.empty() && entry.front() != ';') {
            if (newlineTrimmed(entry).find_first_of("\r\n") != std::string_view::npos) {
                throw notOneLineError(i + 1);
            }
            std::string reply = sendLine(entry);
            if (values.examineReplies && replyStopsStream(entry, reply)) {
                throw streamStoppedError(values.stopCode, reply, i + 1);
            }
        }
        if (hooks.progress) {
            hooks.progress(i + 1, count);
        }
    }
}

}  // namespace pelkor

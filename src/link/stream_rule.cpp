// stream_rule.cpp - The rule every link streams a program by: skips, progress, pause, stops.
#include "link/stream_rule.h"

#include "link/line_protocol.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// A hook that is not set answers false.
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
    // Both lookups must come up empty for a rejection to stop the stream.
    return !streamErrorTolerated(entry) && !grblErrorCode(reply);
}

}  // namespace

void runStreamRule(const std::vector<std::string>& lines, const StreamHooks& hooks,
                   const CancelToken& token, const StreamRuleValues& values, const SteadyTime& time,
                   const std::function<std::string(std::string_view entry)>& sendLine) {
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Cancellation is looked at during a pause too, so a paused stream can be ended without
        // resuming it first.
        while (ask(hooks.isPaused) && !ask(hooks.isCancelled)) {
            time.sleepFor(values.pauseInterval, token);
        }
        if (ask(hooks.isCancelled)) {
            throw CancelledError();
        }
        token.throwIfCancelled();
        // This number is for error messages; the rejected hook gets the zero-based index instead.
        const std::size_t number = hooks.lineNumber ? hooks.lineNumber(i) : i + 1;
        std::string_view raw = spaceTrimmed(lines[i]);
        if (!raw.empty() && raw.front() != ';') {
            // A break at the end has been taken off by now, so "G1 X1" with a line end passes,
            // while two commands joined by one are refused. Lines that begin with a semicolon skip
            // the test.
            if (newlineTrimmed(raw).find_first_of("\r\n") != std::string_view::npos) {
                throw notOneLineError(number);
            }
        }
        const std::string entry = withoutComments(newlineTrimmed(raw));
        if (!entry.empty()) {
            // Checked after comments are removed, so such a byte inside a comment does no harm.
            // Earlier entries have already been sent.
            if (std::optional<unsigned char> byte = firstRealtimeByte(entry)) {
                throw realtimeByteError(number, entry, *byte);
            }
            std::string reply = sendLine(entry);
            if (values.examineReplies && replyStopsStream(entry, reply)) {
                throw streamStoppedError(values.stopCode, reply, number);
            }
            // Reached only by replies that did not stop the stream, so a stopping one is reported
            // by the exception alone.
            if (hooks.rejected && startsWithIgnoringCase(trimmed(reply), "error")) {
                hooks.rejected(i, entry, trimmed(reply));
            }
        }
        // Skipped lines count as well, so a completed program ends at `count` of `count`.
        if (hooks.progress) {
            hooks.progress(i + 1, count);
        }
    }
}

}  // namespace pelkor

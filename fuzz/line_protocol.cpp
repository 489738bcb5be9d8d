// line_protocol.cpp - Fuzzes the classification and tests of the machine's reply lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "link/line_protocol.h"
#include "platform/error.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line = fuzz::asText(data, size);
    ReplyClass kind = classifyReply(line);
    if (endsCommand(line) != (kind == ReplyClass::acknowledgement ||
                              kind == ReplyClass::rejection || kind == ReplyClass::alarm)) {
        fuzz::fail("endsCommand disagrees with the reply's class");
    }
    (void)isAcknowledgement(line);
    (void)isOkReply(line);
    (void)isStatusReport(line);
    (void)streamErrorTolerated(line);
    (void)grblErrorCode(line);
    (void)realtimeWireBytes(line);
    try {
        ensureOneLine(line);
    } catch (const Error&) {
        // A command of more than one line is refused: that is the answer.
    }
    return 0;
}

// link_errors.cpp - The error values of the machine links: domain "PELKOR", code, description.
#include "link/link_errors.h"

#include <utility>

namespace pelkor {

namespace {

// The USB link's words for a reply wait that ran out.
constexpr std::string_view kSerialReplyTimeout = "Response timed out";

}  // namespace

Error connectTimeoutError(std::string_view host, int port) {
    return Error(linkerr::kConnectTimeout,
                 "Wi\u2011Fi connect timeout " + std::string(host) + ":" + std::to_string(port));
}

Error notConnectedError() {
    return Error(linkerr::kNotConnected, "Not connected");
}

Error responseTimedOutError() {
    return Error(linkerr::kTimedOut, "Device response timed out");
}

Error streamStoppedError(int code, std::string_view reply, std::size_t lineNumber) {
    return Error(code, "GRBL " + std::string(reply) + " at line " + std::to_string(lineNumber));
}

Error machineRestartedError(std::string_view banner) {
    return Error(linkerr::kMachineRestarted, "Machine restarted: " + std::string(banner));
}

Error networkError(std::string systemText) {
    return Error(linkerr::kNetwork, std::move(systemText));
}

Error notOneLineError() {
    return Error(linkerr::kNotOneLine, "A command must be a single line");
}

// Shares its code with the overload without a number; only the text tells a streamed program's
// entry from a single command.
Error notOneLineError(std::size_t lineNumber) {
    return Error(linkerr::kNotOneLine,
                 "Line " + std::to_string(lineNumber) + " holds more than one command");
}

Error realtimeByteError(std::size_t lineNumber, std::string_view line, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    // Printable ASCII is shown as itself in curly quotes, "?" for instance. Any other byte is
    // shown as two hex digits: 0x85 splits into 8 and 5 and reads "0x85".
    if (byte >= 0x20 && byte < 0x7F) {
        shown = std::string("\u201c") + static_cast<char>(byte) + "\u201d";
    } else {
        shown = std::string("0x") + kHex[byte >> 4] + kHex[byte & 0xF];
    }
    // Bytes that are no text are not echoed back into the message.
    std::string text;
    // Works byte by byte, so a two-byte UTF-8 character becomes two replacement marks, and a tab
    // becomes one as well.
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            text.push_back(c);
        } else {
            text += "\uFFFD";
        }
    }
    return Error(linkerr::kRealtimeByte, "Line " + std::to_string(lineNumber) +
                                             " holds the real-time character " + shown +
                                             ", which the machine acts on at once: " + text);
}

Error serialError(std::string description) {
    return Error(linkerr::kUsb, std::move(description));
}

// The USB link reports its failures under one code, so its time-out is known only by its exact
// description. That code, -10, is also kBleNotFound, and the text check keeps "Device not found"
// from counting as a time-out. Rewording the constant or the text passed to serialError breaks the
// match.
bool isReplyTimeout(const Error& error) {
    return error.code() == linkerr::kTimedOut ||
           (error.code() == linkerr::kUsb && error.description() == kSerialReplyTimeout);
}

// Has a code apart from kUsb, so a refused port can be told from other USB failures without
// comparing texts.
Error serialPermissionError(std::string description) {
    return Error(linkerr::kUsbNoPermission, std::move(description));
}

// Same code as notConnectedError, so code that tests for a missing connection covers both; only
// the description differs.
Error bleNotConnectedError() {
    return Error(linkerr::kNotConnected, "BLE is disconnected; reconnect and try again");
}

Error bleDeviceNotFoundError() {
    return Error(linkerr::kBleNotFound, "Device not found");
}

Error bleConnectFailedError() {
    return Error(linkerr::kBleConnectFailed, "Connection failed. Move closer and retry.");
}

Error bleCancelledError() {
    return Error(linkerr::kBleCancelled, "Cancelled");
}

// Carries the same code as bleCancelledError: a lost connection and a cancelled one differ only in
// their description.
Error bleDisconnectedError() {
    return Error(linkerr::kBleCancelled, "BLE disconnected");
}

Error blePlatformError(std::string text) {
    return Error(linkerr::kBlePlatform, std::move(text));
}

Error bleCharacteristicsMissingError() {
    return Error(linkerr::kBleSetupFailed, "NUS characteristics missing");
}

// Shares its code with the missing characteristics, so both count as a failed setup and the text
// names the step.
Error bleNotifyFailedError() {
    return Error(linkerr::kBleSetupFailed, "Notify failed");
}

}  // namespace pelkor

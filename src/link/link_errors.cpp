// link_errors.cpp - The error values of the machine links: domain "PELKOR", code, description.
#include "link/link_errors.h"

#include <utility>

namespace pelkor {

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

Error networkError(std::string systemText) {
    return Error(linkerr::kNetwork, std::move(systemText));
}

Error notOneLineError() {
    return Error(linkerr::kNotOneLine, "A command must be a single line");
}

Error notOneLineError(std::size_t lineNumber) {
    return Error(linkerr::kNotOneLine,
                 "Line " + std::to_string(lineNumber) + " holds more than one command");
}

}  // namespace pelkor

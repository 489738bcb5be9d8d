// error.cpp - The one error type of machine links, the session and platform services.
#include "platform/error.h"

#include <cassert>
#include <utility>

namespace pelkor {

Error::Error(int code, std::string description)
    : std::runtime_error(description), code_(code), description_(std::move(description)) {
    assert(code < 0 && "error codes of this domain are negative");
}

}  // namespace pelkor

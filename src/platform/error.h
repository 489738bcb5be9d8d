// error.h - The one error type of machine links, the session and platform services.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelkor {

// An operation that can fail throws this: the domain "PELKOR", a negative code and a
// description a person can read ("Not connected", "Device response timed out").
class Error : public std::runtime_error {
  public:
    static constexpr std::string_view kDomain = "PELKOR";

    Error(int code, std::string description);

    std::string_view domain() const noexcept { return kDomain; }
    int code() const noexcept { return code_; }
    const std::string& description() const noexcept { return description_; }

  private:
    int code_;
    std::string description_;
};

// Codes of failures that belong to no machine link.
namespace errc {
inline constexpr int kStorageFailed = -900;  // the key-value store or a data file failed
inline constexpr int kOutOfRange = -901;     // a number did not fit where it had to go
}  // namespace errc

// Raised inside a cancelled task; deliberately not an Error, so that code which handles
// failures does not swallow a cancellation by accident.
class CancelledError : public std::exception {
  public:
    const char* what() const noexcept override { return "Cancelled"; }
};

}  // namespace pelkor

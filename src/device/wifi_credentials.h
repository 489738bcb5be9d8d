// wifi_credentials.h - Which home-network names and passwords may go into a machine's set-up
// commands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

inline constexpr std::size_t kMaxSsidBytes = 32;
inline constexpr std::size_t kMaxWifiPasswordBytes = 64;

// Why `ssid` and `password` cannot be given to the machine ("$53=", "$54=", "[ESP100]",
// "[ESP101]"), or none when they can. Values are refused, never cleaned: a name of 1 to 32
// bytes, a password of at most 64 (empty for an open network), and neither holding a line
// end, another control character, "?", "!", "~" or a byte from 0x80 up, since GRBL takes those
// out of a line as real-time commands and the machine would store something else or act on it.
// The text never quotes the password.
std::optional<std::string> wifiCredentialsProblem(std::string_view ssid, std::string_view password);

}  // namespace pelkor

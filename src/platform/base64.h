// base64.h - Base64 text of bytes (standard alphabet, padded, one line) and its strict reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

std::string base64Encode(std::string_view bytes);

// The bytes, or none when the text is not exactly what base64Encode writes: whitespace, a
// missing or misplaced "=", a length that is no multiple of four or a foreign letter all fail.
std::optional<std::string> base64DecodeStrict(std::string_view text);

}  // namespace pelkor

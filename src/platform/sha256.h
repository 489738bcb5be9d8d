// sha256.h - SHA-256 digests as lower-case hexadecimal text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);

// Each byte as a two-character "%02x" text, in order.
std::vector<std::string> digestHexPairs(const Sha256Digest& digest);

// The 64 lower-case hexadecimal digits of the digest of `bytes`.
std::string sha256Hex(std::string_view bytes);

}  // namespace pelkor

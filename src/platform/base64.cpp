// base64.cpp - Base64 text of bytes and its strict reading.
#include "platform/base64.h"

#include <array>
#include <cstdint>

namespace pelkor {

namespace {

// Converts bytes to padded Base64 text and back, refusing text the encoder would not have
// produced. Both directions pass each group of three bytes and four digits through a 24-bit number
// with the first byte highest. The encoder indexes this alphabet and the decoder uses a reverse
// table computed from it at compile time, so the two cannot drift apart.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeValues() {
    std::array<std::int8_t, 256> values{};
    for (auto& v : values) {
        // Zero cannot mark a foreign character because it is the value of "A". "=" stays at -1
        // too, which is how misplaced padding gets rejected.
        v = -1;
    }
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return values;
}

constexpr std::array<std::int8_t, 256> kValues = makeValues();

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended over their
        // neighbours' bits.
        const std::uint32_t n =
            (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
            static_cast<unsigned char>(bytes[i + 2]);
        // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The absent bytes count as zero bits: "M" alone gives "TQ==" and "Ma" gives "TWE=".
        std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) {
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64DecodeStrict(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    // Empty text passes the length check and yields an empty string, not none.
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding shortens only the last group; an "=" in any earlier place is looked up as a
        // digit and fails.
        const std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint32_t v = 0;
            if (k < digits) {
                const std::int8_t value = kValues[static_cast<unsigned char>(text[i + k])];
                if (value < 0) {
                    return std::nullopt;
                }
                v = static_cast<std::uint32_t>(value);
            }
            // Padding places still shift in six zero bits, so the bytes sit where they do in a
            // full group.
            n = (n << 6) | v;
        }
        // The bits below the last whole byte must be zero, as the encoder writes them.
        if ((digits == 3 && (n & 0xFF) != 0) || (digits == 2 && (n & 0xFFFF) != 0)) {
            // "TR==" gives 0x4D1000 and fails here; accepting it would let two texts stand for the
            // same byte "M".
            return std::nullopt;
        }
        out += static_cast<char>((n >> 16) & 0xFF);
        if (digits >= 3) {
            out += static_cast<char>((n >> 8) & 0xFF);
        }
        if (digits == 4) {
            out += static_cast<char>(n & 0xFF);
        }
    }
    return out;
}

}  // namespace pelkor

// text_decoding.cpp - Bytes of an imported file as UTF-8 text: checked UTF-8 or UTF-16.
#include "app/import/text_decoding.h"

#include <cstdint>
#include <utility>

namespace pelkor {

namespace {

// Turns raw file bytes into UTF-8 text, with bytes read as unsigned because plain char may be
// signed and the range checks would then fail. The UTF-8 path checks the input sequence by
// sequence and copies it only once all of it has passed. The Latin-1 fallback tries that path
// first and re-encodes byte by byte when it is refused, so it always yields text. The UTF-16 path
// settles the byte order, joins surrogate pairs and encodes each code point, giving nothing on
// malformed input.
std::uint8_t byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// The length of the well-formed sequence at `i`, 0 when it is not one.
std::size_t sequenceLength(std::string_view bytes, std::size_t i) {
    const std::uint8_t b0 = byteAt(bytes, i);
    if (b0 < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // Bounds for the second byte alone, the only one the lead byte can narrow: E0 80 80 fails here
    // because E0 raises the lower bound to A0.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) {
            low = 0xA0;  // no overlong forms
        } else if (b0 == 0xED) {
            high = 0x9F;  // no surrogates
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) {
            low = 0x90;
        } else if (b0 == 0xF4) {
            high = 0x8F;  // nothing beyond U+10FFFF
        }
    } else {
        return 0;
    }
    // Must precede the reads below, which would otherwise run past the end on a truncated
    // sequence.
    if (bytes.size() - i < length) {
        return 0;
    }
    const std::uint8_t b1 = byteAt(bytes, i + 1);
    if (b1 < low || b1 > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        const std::uint8_t b = byteAt(bytes, i + k);
        if (b < 0x80 || b > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Expects a code point up to 0x10FFFF that is not a surrogate, as nothing is checked here. U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::optional<std::string> decodeUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, i);
        if (length == 0) {
            return std::nullopt;
        }
        i += length;
    }
    // Drops one leading byte order mark; a second one would stay in the text.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    return std::string(bytes);
}

std::string decodeUtf8OrLatin1(std::string_view bytes) {
    if (std::optional<std::string> text = decodeUtf8(bytes)) {
        return std::move(*text);
    }
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // Latin-1 values equal their code points, so two bytes always suffice: E9 becomes C3
            // A9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::optional<std::string> decodeUtf16(std::string_view bytes) {
    // An even length lets every read below take a byte and its successor without a further bounds
    // check.
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    bool bigEndian = false;
    std::size_t at = 0;
    if (bytes.starts_with("\xFE\xFF")) {
        bigEndian = true;
        at = 2;
    } else if (bytes.starts_with("\xFF\xFE")) {
        at = 2;
    } else {
        // Without a mark, zero bytes decide: ASCII characters have a zero high byte, which
        // big-endian puts at even offsets ("A" is 00 41). A tie means little-endian.
        std::size_t evenZeros = 0;
        std::size_t oddZeros = 0;
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            evenZeros += bytes[i] == '\0' ? 1 : 0;
            oddZeros += bytes[i + 1] == '\0' ? 1 : 0;
        }
        bigEndian = evenZeros > oddZeros;
    }
    auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const std::uint32_t a = byteAt(bytes, i);
        const std::uint32_t b = byteAt(bytes, i + 1);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    while (at < bytes.size()) {
        std::uint32_t unit = unitAt(at);
        at += 2;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;  // a low surrogate alone
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (at >= bytes.size()) {
                return std::nullopt;
            }
            const std::uint32_t low = unitAt(at);
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            at += 2;
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, unit);
    }
    return out;
}

}  // namespace pelkor

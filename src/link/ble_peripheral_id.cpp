// ble_peripheral_id.cpp - The identifier of a Bluetooth LE peripheral as text: address or UUID.
#include "link/ble_peripheral_id.h"

#include "link/line_text.h"

namespace pelkor {

namespace {

// Recognises two fixed shapes of text, a 17-character address and a 36-character UUID, with one
// matcher driven by a length, a separator and its positions. Canonicalising trims first, then
// matches, then upper-cases, so lower-case input is accepted but not returned.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Hex digits with `separator` exactly at the given positions and nowhere else.
template <std::size_t N>
bool matchesPattern(std::string_view text, std::size_t length, char separator,
                    const std::size_t (&separators)[N]) {
    if (text.size() != length) {
        return false;
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // `next` walks the separator list, which must therefore ascend. Testing it against N first
        // avoids reading past the array once the last separator is matched.
        if (next < N && i == separators[next]) {
            if (text[i] != separator) {
                return false;
            }
            ++next;
            continue;
        }
        if (!isHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t kAddressColons[] = {2, 5, 8, 11, 14};
constexpr std::size_t kUuidHyphens[] = {8, 13, 18, 23};

bool isAddress(std::string_view text) {
    return matchesPattern(text, 17, ':', kAddressColons);
}

}  // namespace

std::optional<std::string> canonicalPeripheralId(std::string_view text) {
    std::string_view t = trimmed(text);
    if (!isAddress(t) && !matchesPattern(t, 36, '-', kUuidHyphens)) {
        return std::nullopt;
    }
    return upperCased(t);
}

bool isPeripheralId(std::string_view text) {
    return canonicalPeripheralId(text).has_value();
}

std::string unnamedPeripheralName(std::string_view canonicalId) {
    std::string_view tag = canonicalId;
    if (isAddress(canonicalId)) {
        // Index 17 - 8 = 9 starts the fourth pair: "AA:BB:CC:DD:EE:FF" gives "DD:EE:FF". Text of
        // another shape is cut to eight characters, or used whole if shorter.
        tag = canonicalId.substr(canonicalId.size() - 8);
    } else if (tag.size() > 8) {
        tag = tag.substr(0, 8);
    }
    return "BLE " + std::string(tag);
}

}  // namespace pelkor

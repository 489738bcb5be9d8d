// console_mask.cpp - Keeps Wi-Fi passwords out of the console log.
#include "device/console_mask.h"

#include <array>

#include "link/line_text.h"

namespace pelkor {

namespace {

// Replaces secrets in console text by "***" in two ways: by the prefix that announces them, or by
// their known value. Both functions copy the text piece by piece and leave out the secret parts.
// Prefixes must be in upper case here, because they are searched for in an upper-cased copy of the
// line.
constexpr std::array<std::string_view, 2> kSecretPrefixes = {"$54=", "[ESP101]"};

// The first place at or after `from` where a secret begins, and the prefix's length.
std::pair<std::size_t, std::size_t> nextSecret(std::string_view line, std::size_t from) {
    // Positions found in the copy are used on the original line, so upper-casing must not change
    // the length.
    const std::string upper = upperCased(line);
    std::size_t best = std::string_view::npos;
    std::size_t length = 0;
    for (std::string_view prefix : kSecretPrefixes) {
        const std::size_t at = std::string_view(upper).find(prefix, from);
        // A miss gives npos, the largest value, so it never wins.
        if (at < best) {
            best = at;
            length = prefix.size();
        }
    }
    return {best, length};
}

}  // namespace

std::string maskedConsoleLine(std::string_view line) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        auto [at, length] = nextSecret(line, pos);
        if (at == std::string_view::npos) {
            out.append(line.substr(pos));
            return out;
        }
        const std::size_t valueStart = at + length;
        std::size_t valueEnd = line.find_first_of("\r\n", valueStart);
        if (valueEnd == std::string_view::npos) {
            valueEnd = line.size();
        }
        // The prefix is kept as typed: "$54=abc" becomes "$54=***", while a bare "$54=" gains no
        // stars.
        out.append(line.substr(pos, valueStart - pos));
        if (valueEnd > valueStart) {
            out.append("***");
        }
        pos = valueEnd;
    }
}

std::string withSecretMasked(std::string_view line, std::string_view secret) {
    // An empty secret would match without moving `pos` forward, and the loop below would never
    // end.
    if (secret.empty()) {
        return std::string(line);
    }
    std::string out;
    std::size_t pos = 0;
    for (std::size_t at = line.find(secret); at != std::string_view::npos;
         at = line.find(secret, pos)) {
        out.append(line.substr(pos, at - pos));
        out.append("***");
        pos = at + secret.size();
    }
    out.append(line.substr(pos));
    return out;
}

}  // namespace pelkor

// wifi_form_checks.cpp - What the wizard's forms accept: home-network credentials and a typed
// machine address.
#include "onboarding/model/wifi_form_checks.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/store/app_store.h"
#include "device/wifi_credentials.h"
#include "link/line_protocol.h"
#include "model/text/text_lines.h"

namespace pelkor {

namespace {

// Calls `each(codePoint, bytes)` for every character; a byte that is no UTF-8 comes as -1.
template <class Each>
void forEachCharacter(std::string_view text, Each each) {
    const auto length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    while (at < length) {
        const int32_t start = at;
        UChar32 cp = -1;
        // U8_NEXT moves `at` past at least one byte, even on ill-formed input, so the loop ends
        // and `start` to `at` spans exactly the bytes behind `cp`.
        U8_NEXT(text.data(), at, length, cp);
        // A false return from `each` stops the walk, which lets the callers below end at their
        // first hit.
        if (!each(cp, text.substr(static_cast<std::size_t>(start),
                                  static_cast<std::size_t>(at - start)))) {
            return;
        }
    }
}

std::string codeName(UChar32 cp, std::string_view bytes) {
    char buffer[16];
    if (cp < 0) {
        // The cast to unsigned char keeps a byte such as 0xFF at two digits; a signed char would
        // be widened as a negative number and print as 0xFFFFFFFF.
        std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned char>(bytes[0]));
    } else {
        std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    }
    return buffer;
}

}  // namespace

bool hasWhiteSpace(std::string_view text) {
    bool found = false;
    forEachCharacter(text, [&found](UChar32 cp, std::string_view) {
        found = cp >= 0 && u_isUWhiteSpace(cp);
        return !found;
    });
    return found;
}

std::optional<std::string> refusedCharacter(std::string_view text) {
    std::optional<std::string> refused;
    forEachCharacter(text, [&refused](UChar32 cp, std::string_view bytes) {
        // The test is given the character's bytes rather than its code point, so a byte that
        // decodes to nothing is judged too.
        if (!actsInsideGrblLine(bytes, realtime::kLastExtendedByte)) {
            return true;
        }
        const bool visible = cp >= 0 && u_isgraph(cp) && !u_isUWhiteSpace(cp);
        refused = visible ? std::string(bytes) : codeName(cp, bytes);
        return false;
    });
    return refused;
}

std::optional<std::string> credentialsRefusal(const AppStore& store, std::string_view ssid,
                                              std::string_view password) {
    // With an empty name the password goes unchecked as well.
    if (ssid.empty() || !wifiCredentialsProblem(ssid, password)) {
        return std::nullopt;
    }
    const auto tooLong = [&store] {
        return store.localText("staErrTooLong",
                               {{"{ssid}", std::to_string(kMaxSsidBytes)},
                                {"{pass}", std::to_string(kMaxWifiPasswordBytes)}});
    };
    // The order decides which message the user sees: name length, name character, password length,
    // password character. Lengths count bytes, so an accented letter in UTF-8 takes two or more.
    if (ssid.size() > kMaxSsidBytes) {
        return tooLong();
    }
    if (std::optional<std::string> c = refusedCharacter(ssid)) {
        return store.localText("staErrChar", {{"{c}", *c}});
    }
    if (password.size() > kMaxWifiPasswordBytes) {
        return tooLong();
    }
    if (std::optional<std::string> c = refusedCharacter(password)) {
        return store.localText("staErrChar", {{"{c}", *c}});
    }
    return std::nullopt;
}

std::optional<std::string> normalisedIPv4(std::string_view text) {
    const std::string_view trimmed = trimSpacesAndTabs(text);
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t dot = trimmed.find('.', from);
        // Empty pieces are kept: "10.0.0." splits into "10", "0", "0" and "", which passes the
        // count of four and is refused by the empty test below.
        pieces.push_back(trimmed.substr(from, dot == std::string_view::npos ? dot : dot - from));
        if (dot == std::string_view::npos) {
            break;
        }
        from = dot + 1;
    }
    if (pieces.size() != 4) {
        return std::nullopt;
    }
    std::string address;
    for (std::string_view piece : pieces) {
        // Three digits at most also keep `value` at 999 or less, so the sum cannot overflow.
        if (piece.empty() || piece.size() > 3) {
            return std::nullopt;
        }
        int value = 0;
        for (char c : piece) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        if (value > 255) {
            return std::nullopt;
        }
        address += (address.empty() ? "" : ".") + std::to_string(value);
    }
    return address;
}

}  // namespace pelkor

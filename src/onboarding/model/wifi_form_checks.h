// wifi_form_checks.h - What the wizard's forms accept: home-network credentials and a typed
// machine address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

class AppStore;

// Whether `text` holds a Unicode white-space character (space, tab, line break, no-break
// space...).
bool hasWhiteSpace(std::string_view text);

// The first character of `text` the machine's set-up commands refuse, shown to the user: the
// character itself, or "U+000A" for one that cannot be seen (a control character, or a byte
// that is no UTF-8). None when every character is taken.
std::optional<std::string> refusedCharacter(std::string_view text);

// The user's text for what wifiCredentialsProblem refuses in `ssid` and `password` (too long,
// or which character), or none when the machine can take both. An empty name is left to the
// caller's own check.
std::optional<std::string> credentialsRefusal(const AppStore& store, std::string_view ssid,
                                              std::string_view password);

// A typed IPv4 address without the spaces and tabs around it and without leading zeros: four
// dot-separated pieces of one to three digits, each 0 to 255. None for anything else
// ("192.168..1.20", "-0.1.2.3", "256.1.1.1", "10.0.0").
std::optional<std::string> normalisedIPv4(std::string_view text);

}  // namespace pelkor

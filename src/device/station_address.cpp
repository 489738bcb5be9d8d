// station_address.cpp - Which address of a machine's Wi-Fi set-up reply the program may connect to.
#include "device/station_address.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "link/wifi_setup_replies.h"

namespace pelkor {

namespace {

// Filters the address found in a Wi-Fi set-up reply, so that a caller gets either one fit for
// connecting to or nothing. The text is compared with the fixed access point addresses, then
// parsed into four numbers for the range test; failing either step yields none.
constexpr std::array<std::string_view, 3> kAccessPointAddresses = {"192.168.4.1", "192.168.100.1",
                                                                   "192.168.0.1"};

// The four numbers of a dotted address, or none when it is not one.
std::optional<std::array<int, 4>> octets(std::string_view address) {
    std::array<int, 4> parts{};
    const char* at = address.data();
    const char* end = address.data() + address.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != '.') {
                return std::nullopt;
            }
            ++at;
        }
        auto [stop, ec] = std::from_chars(at, end, parts[i]);
        if (ec != std::errc() || stop == at || parts[i] < 0 || parts[i] > 255) {
            return std::nullopt;
        }
        at = stop;
    }
    if (at != end) {
        return std::nullopt;
    }
    return parts;
}

}  // namespace

bool isPrivateOrLinkLocalIpv4(std::string_view address) {
    const std::optional<std::array<int, 4>> n = octets(address);
    if (!n) {
        return false;
    }
    const int a = (*n)[0];
    const int b = (*n)[1];
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) ||
           (a == 169 && b == 254);
}

std::optional<std::string> stationAddressIn(std::string_view reply) {
    std::optional<std::string> address = WifiProvision::extractStaIp(reply);
    if (!address) {
        return std::nullopt;
    }
    // These addresses lie inside 192.168/16, so the range test below would let them through.
    for (std::string_view accessPoint : kAccessPointAddresses) {
        if (*address == accessPoint) {
            return std::nullopt;
        }
    }
    if (!isPrivateOrLinkLocalIpv4(*address)) {
        return std::nullopt;
    }
    return address;
}

}  // namespace pelkor

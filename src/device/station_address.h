// station_address.h - Which address of a machine's Wi-Fi set-up reply the program may connect to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

// Whether `address` is a dotted IPv4 address in a private range (10/8, 172.16/12, 192.168/16)
// or the link-local range (169.254/16).
bool isPrivateOrLinkLocalIpv4(std::string_view address);

// The machine's address on the home network in a reply to "[ESP111]" or "[ESP420]": what
// WifiProvision::extractStaIp finds, unless it is one of the addresses machines give their own
// access point (192.168.4.1, 192.168.100.1, 192.168.0.1) or lies outside the private and
// link-local ranges. A reply must not send the program to a host on the internet.
std::optional<std::string> stationAddressIn(std::string_view reply);

}  // namespace pelkor

// local_address.h - The computer's own IPv4 address on the interface of its default route.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// One IPv4 address of a network interface, as the system lists them.
struct InterfaceAddress {
    std::string interface;
    std::string address;  // dotted text
    bool up = false;
};

// The computer's IPv4 address on the network it reaches the outside through: the interface
// of the IPv4 default route (Linux has no fixed name such as "en0" for it). Nothing when there
// is no default route or that interface has no IPv4 address; never fails.
std::optional<std::string> localIPv4();

// The interface of the default route in the text of /proc/net/route: among the routes that are
// up and go to 0.0.0.0/0, the one with the lowest metric, the first of equals.
std::optional<std::string> defaultRouteInterface(std::string_view routeTable);

// The address of `interface` in `addresses`: the last one listed while the interface is up.
std::optional<std::string> interfaceIPv4(const std::vector<InterfaceAddress>& addresses,
                                         std::string_view interface);

// The IPv4 addresses of every interface (getifaddrs); empty when listing fails.
std::vector<InterfaceAddress> listIPv4Addresses();

}  // namespace pelkor

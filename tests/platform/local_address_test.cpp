// local_address_test.cpp - The computer's own IPv4 address on the default route's interface.
#include "platform/local_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace pelkor {
namespace {

// Checks the choice of the computer's own IPv4 address in two steps: a routing table in the text
// layout of Linux's /proc/net/route gives an interface name, and a list of interface addresses
// gives that interface's address. Both steps run on fixed text and lists, so their results don't
// depend on the machine. The last test reads the real interfaces and needs a loopback that is up.
constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(LocalAddress, DefaultRouteInterface) {
    struct Case {
        const char* name;
        // Rows only; the loop puts kHeader in front of them.
        std::string routes;
        std::optional<std::string> expected;
    };
    // Addresses are hex with the lowest byte first, so 010200C0 is 192.0.2.1. Flag bit 1 means up
    // and bit 2 means gateway: 0003 is usable, while 0002 loses even with metric 0 against 900.
    const std::vector<Case> cases = {
        {"one default route",
         "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         "eth0"},
        {"lowest metric wins",
         "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "enp3s0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "enp3s0"},
        {"first of equal metrics",
         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "wlan0"},
        {"a route that is not up is passed over",
         "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t0100000A\t0003\t0\t0\t900\t00000000\t0\t0\t0\n",
         "eth1"},
        {"no default route", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         std::nullopt},
        {"unreadable rows", "eth0\tzz\t0\t0003\n\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(defaultRouteInterface(kHeader + c.routes), c.expected);
    }
    EXPECT_EQ(defaultRouteInterface(""), std::nullopt);
    // A row standing where the header belongs yields nothing, even with a zero destination and the
    // up flag.
    EXPECT_EQ(defaultRouteInterface("eth0 00000000 00000000 0003 0 0 0 00000000\n"), std::nullopt);
}

TEST(LocalAddress, InterfaceIPv4TakesTheLastAddressOfTheUpInterface) {
    // wlan0 appears twice, so the order matters: .99 comes after .57 and is the one expected.
    const std::vector<InterfaceAddress> addresses = {
        {"lo", "127.0.0.1", true},
        {"wlan0", "192.168.1.57", true},
        {"eth0", "10.0.0.5", false},
        {"wlan0", "192.168.1.99", true},
    };
    EXPECT_EQ(interfaceIPv4(addresses, "wlan0"), "192.168.1.99");
    EXPECT_EQ(interfaceIPv4(addresses, "eth0"), std::nullopt);   // down
    EXPECT_EQ(interfaceIPv4(addresses, "wlan1"), std::nullopt);  // no IPv4 address
}

TEST(LocalAddress, ListsTheLoopbackAddress) {
    const std::vector<InterfaceAddress> addresses = listIPv4Addresses();
    // Other interfaces may be listed in any order, so one match is enough.
    const bool hasLoopback = std::any_of(addresses.begin(), addresses.end(), [](const auto& a) {
        return a.address == "127.0.0.1" && a.up;
    });
    EXPECT_TRUE(hasLoopback);
}

}  // namespace
}  // namespace pelkor

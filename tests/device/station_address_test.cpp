// station_address_test.cpp - Which reported addresses the program may connect to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/station_address.h"

namespace pelkor::test {
namespace {

// Gives stationAddressIn replies in several wordings and expects the address back when it is
// private or link-local, and nothing when it is public, missing or one of three access point
// addresses. The range check behind such a choice, isPrivateOrLinkLocalIpv4, is then called
// directly with malformed text.
TEST(StationAddress, OnlyPrivateAndLinkLocalAddressesOtherThanTheAccessPointsCount) {
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> address;
    };
    const std::vector<Case> cases = {
        {"home network", "IP:192.168.1.57\nok", "192.168.1.57"},
        {"ten network", "STA IP 10.0.0.23", "10.0.0.23"},
        {"172.16/12 low end", "ip=172.16.0.9", "172.16.0.9"},
        {"172.16/12 high end", "ip=172.31.255.9", "172.31.255.9"},
        {"link-local", "ip=169.254.10.2", "169.254.10.2"},
        {"just outside 172.16/12", "ip=172.32.0.9", std::nullopt},
        {"internet address", "STA IP: 203.0.113.9", std::nullopt},
        {"access point 192.168.4.1", "IP:192.168.4.1", std::nullopt},
        {"access point 192.168.100.1", "IP:192.168.100.1", std::nullopt},
        {"access point 192.168.0.1", "IP:192.168.0.1", std::nullopt},
        {"nothing", "ok", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stationAddressIn(c.reply), c.address);
    }
    // Three parts, a part above 255 and a fifth part each spoil the address, although the text
    // begins like a private one.
    EXPECT_FALSE(isPrivateOrLinkLocalIpv4("192.168.1"));
    EXPECT_FALSE(isPrivateOrLinkLocalIpv4("192.168.1.300"));
    EXPECT_FALSE(isPrivateOrLinkLocalIpv4("10.0.0.1.5"));
}

}  // namespace
}  // namespace pelkor::test

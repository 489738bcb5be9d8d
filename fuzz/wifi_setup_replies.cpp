// wifi_setup_replies.cpp - Fuzzes the parsers of the firmware's replies during Wi-Fi set-up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "link/wifi_setup_replies.h"
#include "model/text/unicode_text.h"

using namespace pelkor;

// Runs each reply parser on the same bytes and checks the network names found in them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply = fuzz::asText(data, size);
    (void)WifiProvision::looksLikeGrbl(reply);
    (void)WifiProvision::replyIsOk(reply);
    (void)WifiProvision::extractStaIp(reply);
    (void)WifiProvision::firstIpv4(reply);
    for (const std::string& ssid : WifiProvision::parseSsidList(reply)) {
        // The limit of 32 counts grapheme clusters, not bytes, so a name in a multi-byte script
        // may be longer than 32 bytes.
        if (ssid.empty() || graphemeClusters(ssid).size() > 32) {
            fuzz::fail("a network name that is empty or too long");
        }
    }
    // The candidate is offered to an empty list.
    std::vector<std::string> list;
    WifiProvision::addSsidCandidate(reply, list);
    return 0;
}

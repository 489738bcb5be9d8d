// wifi_setup_replies_test.cpp - The parsers of the firmware's replies during Wi-Fi set-up.
#include "link/wifi_setup_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelkor::WifiProvision {
namespace {

// One row of a table with a yes-or-no answer. The name goes to SCOPED_TRACE, so a failed row can
// be told from the others in the loop.
struct BoolCase {
    const char* name;
    std::string reply;
    bool expected;
};

// Text with both angle brackets is judged by machine-state words, and text without them by
// firmware words such as Grbl, VER or FluidNC. The first rule shuts out the second: "<Grbl>" names
// the firmware but holds no state word, so it is refused, while "Idle" without brackets is refused
// as well. The web page has brackets too, and fails for want of a state word.
TEST(WifiSetupReplies, LooksLikeGrbl) {
    const std::vector<BoolCase> cases = {
        {"idle report", "<Idle|MPos:0.000,0.000,0.000|FS:0,0>", true},
        {"alarm report", "<Alarm|MPos:0,0,0>", true},
        {"brackets judged by state words only", "<Grbl>", false},
        {"state word inside a longer word", "<Running>", true},
        {"brackets in either order", ">jog<", true},
        {"report among lines", "ok\r\n<Hold:0|MPos:1,2,3>\r\n", true},
        {"welcome line", "Grbl 1.1h ['$' for help]", true},
        {"version line", "[VER:1.1h.20190825:]", true},
        {"lower case", "grbl", true},
        {"FluidNC", "FluidNC v3.7.8", true},
        {"state word without brackets", "Idle", false},
        {"ok", "ok", false},
        {"empty", "", false},
        {"white space", " \t\r\n ", false},
        {"web page", "<html><body><h1>Bad Request</h1></body></html>", false},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looksLikeGrbl(c.reply), c.expected);
    }
}

// The acknowledgement has to stand as a word of its own: "ok 3" passes, while "ok:3" and "okay" do
// not. An error line outweighs an ok whether it comes before or after it, but an alarm line does
// not: "ALARM:1\nok" still counts as ok.
TEST(WifiSetupReplies, ReplyIsOk) {
    const std::vector<BoolCase> cases = {
        {"ok", "ok", true},
        {"upper case", "OK", true},
        {"spaces around", "  ok  ", true},
        {"ok with a number", "ok 3", true},
        {"line ends", "\r\nok\r\n", true},
        {"ok and colon", "ok:3", false},
        {"okay", "okay", false},
        {"error after ok", "ok\nerror:20", false},
        {"error before ok", "Error: busy\nok", false},
        {"error after ok, any case", "ok\r\nError: busy", false},
        {"empty", "", false},
        {"alarm then ok", "ALARM:1\nok", true},
        {"no acknowledgement", "[MSG:Pgm End]", false},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyIsOk(c.reply), c.expected);
    }
}

// Here std::nullopt means that the reply holds no usable address, which a plain empty string could
// not tell apart from an empty result.
struct AddressCase {
    const char* name;
    std::string reply;
    std::optional<std::string> expected;
};

TEST(WifiSetupReplies, ExtractStaIp) {
    const std::vector<AddressCase> cases = {
        {"station line", "[ESP111]\nSTA IP: 192.168.1.57\nok", "192.168.1.57"},
        {"unset address, then the station", "ip=0.0.0.0\nsta 10.0.0.8", "10.0.0.8"},
        {"only a line's first address counts",
         "mode=STA ip=0.0.0.0 gw=192.168.1.1\nsta ip 192.168.1.60", "192.168.1.60"},
        {"fallback takes a later address of the line", "mode=STA ip=0.0.0.0 gw=192.168.1.1",
         "192.168.1.1"},
        {"no keyword", "connected 172.16.5.9", "172.16.5.9"},
        {"nothing usable", "127.0.0.1\n0.0.0.0\n192.168.1.255", std::nullopt},
        {"five numbers", "1.2.3.4.5", "1.2.3.4"},
        {"number above 255", "256.1.1.1", std::nullopt},
        {"mask is not turned away", "mask 255.255.255.0", "255.255.255.0"},
        {"empty", "", std::nullopt},
        {"white space", " \r\n\t", std::nullopt},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extractStaIp(c.reply), c.expected);
    }
}

TEST(WifiSetupReplies, FirstIpv4) {
    EXPECT_EQ(firstIpv4("from 10.1.2.3 to 10.4.5.6"), "10.1.2.3");
    EXPECT_EQ(firstIpv4("[10.0.0.1]"), "10.0.0.1");
    EXPECT_EQ(firstIpv4("001.02.3.255"), "001.02.3.255");
    EXPECT_EQ(firstIpv4("a1.2.3.4"), std::nullopt);  // no word boundary before the 1
    EXPECT_EQ(firstIpv4("1.2.3"), std::nullopt);
    EXPECT_EQ(firstIpv4(""), std::nullopt);
}

// The vectors are compared element by element, so the order of the names in expected matters as
// much as the names.
struct ListCase {
    const char* name;
    std::string reply;
    std::vector<std::string> expected;
};

// A line is cut at its first comma or bar and loses its leading marks: "# Lab|6" becomes "Lab".
// The run of marks ends at the first other character, so "- * Lab" loses the dash and then the
// space, and keeps "* Lab".
TEST(WifiSetupReplies, ParseSsidListFromText) {
    // Exactly at the length limit. The row pairs it with a name of 33 characters, which is dropped
    // whole and not shortened to 32.
    const std::string name32(32, 'n');
    std::string accented32;  // "e" and a combining accent: one character each time
    for (int i = 0; i < 32; ++i) {
        // Each turn adds two code points in three UTF-8 bytes, so the name ends with 64 code
        // points and 96 bytes. A limit counted in either unit would drop it.
        accented32 += "e\u0301";
    }
    const std::vector<ListCase> cases = {
        {"plain, comma and bar lines",
         "Home\nOffice, -61, WPA2\n# Lab|6",
         {"Home", "Office", "Lab"}},
        {"repeats listed once where first seen", "Home\r\nOffice\r\nHome", {"Home", "Office"}},
        {"letter case tells names apart", "home\nHome", {"home", "Home"}},
        {"33 characters dropped, 32 kept", std::string(33, 'x') + "\n" + name32, {name32}},
        {"32 characters of two code points each", accented32, {accented32}},
        {"protocol lines add nothing", "[ESP410]\nok\nSSID  RSSI\nbegin scan\nerror:3", {}},
        {"a line holding an address", "gateway 192.168.4.1", {}},
        {"quoted name", "\"Cafe Wifi\"", {"Cafe Wifi"}},
        {"mark removal stops at a space", "- * Lab", {"* Lab"}},
        {"marks only", "#-*\n---", {}},
        {"commas only keep the line", ",,,", {",,,"}},
        {"empty", "", {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSsidList(c.reply), c.expected);
    }
}

// Names under an SSID key are collected from the whole text before the lines are read, so "Attic"
// comes ahead of "Garage" though it stands after it. A JSON value is not cut as a text line would
// be: "Lab|2,3" stays whole.
TEST(WifiSetupReplies, ParseSsidListFromJson) {
    const std::vector<ListCase> cases = {
        {"names in match order, key in any case, values whole",
         R"({"AP_LIST":[{"SSID":"Home","SIGNAL":"90"},{"ssid":"Lab|2,3","SIGNAL":"40"}]})",
         {"Home", "Lab|2,3"}},
        {"JSON names first, then text lines",
         "Garage\n{\"Ssid\" : \"Attic\"}",
         {"Attic", "Garage"}},
        // Regression: the line pass used to add the line's first comma field too, `{"SSID":"Home`.
        {"a line read as JSON is not read again", R"({"SSID":"Home","RSSI":-61})", {"Home"}},
        {"a JSON name spread over lines", "{\"SSID\":\n\"Home\"}\nLab", {"Home", "Lab"}},
        {"JSON and text name the same network", "{\"SSID\":\"Home\"}\nHome", {"Home"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSsidList(c.reply), c.expected);
    }
}

// The list is both input and output: a candidate is cleaned, checked against the names already
// there and then appended or dropped without a word to the caller.
TEST(WifiSetupReplies, AddSsidCandidate) {
    std::vector<std::string> list;
    // Outer spaces and quotes go before the comparison, which makes the next call's plain "Home" a
    // duplicate.
    addSsidCandidate("  \"Home\"  ", list);
    addSsidCandidate("Home", list);
    addSsidCandidate("[hidden]", list);
    // Nothing is left once the quotes are gone, and an empty name is not listed.
    addSsidCandidate("\"\"", list);
    addSsidCandidate("net 10.0.0.1", list);
    addSsidCandidate("Lab", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Home", "Lab"}));
}

}  // namespace
}  // namespace pelkor::WifiProvision

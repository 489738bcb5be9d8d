// session_text_test.cpp - The session's text helpers: settings replies, masks, recents, ports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/console_mask.h"
#include "device/grbl_setting_value.h"
#include "device/recent_wifi.h"
#include "device/wifi_port.h"
#include "link/line_protocol.h"

namespace pelkor {
namespace {

// Checks small text and number helpers against literal inputs, with no session or link behind
// them. They pick one value out of a settings reply, hide passwords in console lines, keep a short
// list of network names, turn stored text into a port and recognise an acknowledgement. No state
// passes from one test to another.
TEST(GrblSettingValue, FindsTheNumberedSettingOnly) {
    const std::string reply = "$10=1 (status report mask)\n$100=80.000\r\n  $13 = 0\n";
    EXPECT_EQ(grblSettingValue(reply, 10), "1");
    EXPECT_EQ(grblSettingValue(reply, 100), "80.000");
    // The number is compared whole: 1 must not match the start of $10 or $100.
    EXPECT_EQ(grblSettingValue(reply, 1), std::nullopt);
    EXPECT_EQ(grblSettingValue(reply, 13), std::nullopt) << "a space before '=' is no match";
    // Outer blanks go but the inner one stays, and the value ends at the line break.
    EXPECT_EQ(grblSettingValue("$54=  my pass \nok", 54), "my pass");
    EXPECT_EQ(grblSettingValue("", 54), std::nullopt);
}

TEST(ConsoleMask, HidesStationPasswordsWhereverTheyAppear) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"> $54=secret", "> $54=***"},
        {"< $54=secret", "< $54=***"},
        {"> [ESP101]secret", "> [ESP101]***"},
        {"> [esp101]secret", "> [esp101]***"},
        {"< $53=home\n$54=secret\n$55=1", "< $53=home\n$54=***\n$55=1"},
        {"> $154=5", "> $154=5"},
        {"> $54=", "> $54="},
        {"> G0 X10", "> G0 X10"},
    };
    // $154 merely ends in 54, so it stays readable, and in a reply of several lines just the
    // password's own line changes.
    for (const auto& [line, shown] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(maskedConsoleLine(line), shown);
    }
}

TEST(RecentWifi, KeepsSixNewestWithoutRepeats) {
    std::vector<std::string> list = {"A", "B", "A", "C", "D", "E", "F"};
    // Both old copies of A go and one returns to the front, which leaves exactly six.
    list = withRecentWifi(list, "A");
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    // G is new to a full list, so the oldest name, F, drops off.
    list = withRecentWifi(list, "G");
    EXPECT_EQ(list, (std::vector<std::string>{"G", "A", "B", "C", "D", "E"}));
}

TEST(WifiPort, ReadsStoredTextAndClamps) {
    EXPECT_EQ(portFromText("8081"), 8081);
    EXPECT_EQ(portFromText("+23"), 23);
    EXPECT_EQ(portFromText("-5"), -5);
    EXPECT_EQ(portFromText("abc"), kDefaultWifiPort);
    EXPECT_EQ(portFromText(""), kDefaultWifiPort);
    EXPECT_EQ(portFromText("+-5"), kDefaultWifiPort);
    // Digits too many for an integer give the default port, not 65535; limiting the range is left
    // to clampedPort, which is why -5 above comes back as it is.
    EXPECT_EQ(portFromText("99999999999999999999"), kDefaultWifiPort);
    EXPECT_EQ(clampedPort(0), 1);
    EXPECT_EQ(clampedPort(70000), 65535);
    EXPECT_EQ(clampedPort(8080), 8080);
}

TEST(IsOkReply, AcceptsTrimmedAcknowledgementsOnly) {
    for (const char* yes : {"ok", " OK\r\n", "ok T:25"}) {
        EXPECT_TRUE(isOkReply(yes)) << yes;
    }
    // "okay" starts with "ok" but runs on without a break, unlike "ok T:25".
    for (const char* no : {"", "error:2", "okay"}) {
        EXPECT_FALSE(isOkReply(no)) << no;
    }
}

}  // namespace
}  // namespace pelkor

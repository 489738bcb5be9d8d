// wifi_credentials_test.cpp - Refusing Wi-Fi credentials the machine cannot take, and masking a
// password.
#include "device/wifi_credentials.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/console_mask.h"

namespace pelkor {
namespace {

// Checks that a network name and password are refused, with a message for the user, when the
// machine could not receive them exactly as typed. A table covers accepted pairs, length limits
// and forbidden characters in either text; a second test covers masking a password in text to be
// shown.
TEST(WifiCredentialsTest, RefusesWhatWouldNotReachTheMachineUnchanged) {
    const std::string badSsid =
        "SSID may hold only printable ASCII characters other than ?, ! and ~";
    const std::string badPassword =
        "Password may hold only printable ASCII characters other than ?, ! and ~";
    struct Case {
        const char* name;
        std::string ssid;
        std::string password;
        std::optional<std::string> problem;
    };
    // Lengths are tested on both sides of the limit: 32 and 64 bytes pass, 33 and 65 do not. GRBL
    // acts on ?, !, ~ and control-X as soon as they arrive instead of keeping them in the line, so
    // the text would lose them and the machine would react. A line feed would end the setting
    // early: "pw\n$50=2" would leave $50=2 as a command of its own.
    const std::vector<Case> cases = {
        {"ordinary", "Home Net", "hunter2 x", std::nullopt},
        {"open network", "Cafe", "", std::nullopt},
        {"longest", std::string(32, 'n'), std::string(64, 'p'), std::nullopt},
        {"punctuation", " $Net;(1)* ", "p$w;d=\"'", std::nullopt},
        {"empty name", "", "pw", "SSID required"},
        {"name too long", std::string(33, 'n'), "pw", "SSID too long (at most 32 bytes)"},
        {"password too long", "Home", std::string(65, 'p'), "Password too long (at most 64 bytes)"},
        {"name with line feed", "Home\n$X", "pw", badSsid},
        {"name with carriage return", "Home\r", "pw", badSsid},
        {"name with status character", "Home?", "pw", badSsid},
        {"name with hold character", "Home!", "pw", badSsid},
        {"name with resume character", "~Home", "pw", badSsid},
        {"name with soft reset", "Home\x18", "pw", badSsid},
        {"name with a non-ASCII letter", "Caf\xc3\xa9", "pw", badSsid},
        {"password with line feed", "Home", "pw\n$50=2", badPassword},
        {"password with tab", "Home", "pw\tx", badPassword},
        {"password with real-time byte", "Home", "pw\x85", badPassword},
        {"password with hold character", "Home", "pw!", badPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wifiCredentialsProblem(c.ssid, c.password), c.problem);
    }
}

TEST(WifiCredentialsTest, ASecretIsMaskedWhereverItAppears) {
    // Both occurrences must go, not just the first.
    EXPECT_EQ(withSecretMasked("[MSG:pass hunter2] ok hunter2", "hunter2"),
              "[MSG:pass ***] ok ***");
    // An empty secret would match at every position, so the text has to come back unchanged.
    EXPECT_EQ(withSecretMasked("ok", ""), "ok");
    EXPECT_EQ(withSecretMasked("no secret here", "hunter2"), "no secret here");
}

}  // namespace
}  // namespace pelkor

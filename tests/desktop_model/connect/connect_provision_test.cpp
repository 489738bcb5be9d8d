// connect_provision_test.cpp - The Wi-Fi set-up sheet and the join controls over a recording
// session.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "app/store_fixture.h"
#include "desktop/model/connect/ble_wifi_login.h"
#include "desktop/model/connect/join_controls.h"

namespace pelkor::test {
namespace {

// Fixture in which the session only records requests; a test plays the machine by calling the
// stored callbacks, such as `provisionDone`, itself. The language is fixed to English because the
// tests compare shown texts, and `store->device()` is called before `fake()` dereferences the
// session.
class ProvisionTest : public StoreTest {
  protected:
    ProvisionTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        store->device();
    }
    // Both callbacks only count their calls, so a test can tell a finished set-up from a plain
    // dismissal.
    std::unique_ptr<BleWifiLogin> makeSheet() {
        return std::make_unique<BleWifiLogin>(
            *store, [this] { ++connectedCalls; }, [this] { ++dismissals; });
    }
    FakeDeviceSession& fake() { return *session(); }

    int connectedCalls = 0;
    int dismissals = 0;
};

TEST_F(ProvisionTest, PhasesShowTheirProgressTextsAndSuccessFlashesTheAddress) {
    auto sheet = makeSheet();
    // The name is trimmed before it goes to the session, but the password is passed on with its
    // spaces, since they may belong to it.
    sheet->ssid = "  Home  ";
    sheet->password = " secret ";
    sheet->startProvisioning();
    ASSERT_TRUE(sheet->busy());
    EXPECT_EQ(fake().wifiProvisions, std::vector<std::string>{"Home"});
    EXPECT_EQ(fake().provisionPasswords, std::vector<std::string>{" secret "});
    struct Case {
        const char* phase;
        const char* text;
    };
    // Several phases share one text, so the phase and its text are checked separately.
    // "join-phone" has no progress text; the join instruction tested below belongs to the name as
    // typed, with its spaces.
    for (const Case& c : std::vector<Case>{{"provision", "Setting up Wi‑Fi…"},
                                           {"wait-ip", "Checking Wi‑Fi…"},
                                           {"join-phone", ""},
                                           {"sta-mode", "Setting up Wi‑Fi…"},
                                           {"ble-off", "Setting up Wi‑Fi…"},
                                           {"sta-connect", "Checking Wi‑Fi…"}}) {
        SCOPED_TRACE(c.phase);
        fake().provisionPhase(c.phase);
        EXPECT_EQ(sheet->phase(), c.phase);
        EXPECT_EQ(sheet->phaseText(), c.text);
    }
    EXPECT_NE(sheet->joinText().find("“  Home  ”"), std::string::npos);
    // The arguments are success, reason and address. The address is what the flash shows.
    fake().provisionDone(true, std::nullopt, std::string("192.168.1.23"));
    EXPECT_FALSE(sheet->busy());
    EXPECT_EQ(store->flash(), "Wi‑Fi ready · 192.168.1.23");
    EXPECT_EQ(connectedCalls, 1);
}

TEST_F(ProvisionTest, AFailureShowsTheReasonAndTheNextRunClearsIt) {
    auto sheet = makeSheet();
    sheet->ssid = "Home";
    sheet->startProvisioning();
    fake().provisionDone(false, std::string("No STA IP"), std::nullopt);
    EXPECT_EQ(sheet->error(), "No STA IP");
    EXPECT_EQ(connectedCalls, 0);
    // The old error goes as soon as a new run starts, before its outcome is known. When that run
    // then fails without a reason, a general text takes its place.
    sheet->startProvisioning();
    EXPECT_FALSE(sheet->error());
    fake().provisionDone(false, std::nullopt, std::nullopt);
    EXPECT_EQ(sheet->error(), "Connection failed. Move closer and retry.");
}

TEST_F(ProvisionTest, ABlankNameStartsNothing) {
    auto sheet = makeSheet();
    // A tab counts as blank like a space, so the trimmed name is empty. `startProvisioning` checks
    // this itself and does not rely on the caller asking `canProvision` first.
    sheet->ssid = "  \t";
    EXPECT_FALSE(sheet->canProvision());
    sheet->startProvisioning();
    EXPECT_FALSE(sheet->busy());
    EXPECT_TRUE(fake().wifiProvisions.empty());
}

TEST_F(ProvisionTest, StartingDuringAScanClearsScanningAndTheScanRunsOnce) {
    auto sheet = makeSheet();
    sheet->scanNetworks();
    // The first scan is still unanswered, so this call is dropped and the session sees one
    // request. The fake never answers here, which means `scanning()` can only be cleared by the
    // start below.
    sheet->scanNetworks();
    EXPECT_EQ(fake().networkScans, 1);
    EXPECT_TRUE(sheet->scanning());
    sheet->ssid = "Home";
    sheet->startProvisioning();
    EXPECT_FALSE(sheet->scanning());
}

TEST_F(ProvisionTest, AScanFillsTheNearbyList) {
    auto sheet = makeSheet();
    sheet->scanNetworks();
    // Calling the stored callback stands for the end of the scan: it fills the list in the given
    // order and clears `scanning()`.
    fake().pendingScan({"Home", "Office"});
    EXPECT_FALSE(sheet->scanning());
    EXPECT_EQ(sheet->nearby(), (std::vector<std::string>{"Home", "Office"}));
}

TEST_F(ProvisionTest, CancelWhileBusyCancelsTheSessionFirstAndLateCallbacksAreDropped) {
    auto sheet = makeSheet();
    // With nothing running, cancel only dismisses the sheet and leaves the session alone. During a
    // run it does both, so the counts go from 0 and 1 to 1 and 2.
    sheet->cancel();
    EXPECT_EQ(fake().cancels, 0);
    EXPECT_EQ(dismissals, 1);
    sheet->ssid = "Home";
    sheet->startProvisioning();
    sheet->cancel();
    EXPECT_EQ(fake().cancels, 1);
    EXPECT_EQ(dismissals, 2);
    // The fake still holds the callback after the sheet is destroyed. Calling it with a success
    // must not reach `connectedCalls`.
    sheet.reset();
    fake().provisionDone(true, std::nullopt, std::string("10.0.0.9"));
    EXPECT_EQ(connectedCalls, 0);
}

TEST_F(ProvisionTest, TheJoinInstructionShowsThePasswordOnlyWhileAskedTo) {
    StaJoinButton button(*store, "Home", "pa55word");
    EXPECT_EQ(button.title(), "Join “Home” automatically");
    // Here `join()` finishes at once with an instruction for the user, so `joining()` is already
    // false when it returns.
    button.join();
    EXPECT_FALSE(button.joining());
    ASSERT_TRUE(button.msg());
    EXPECT_EQ(*button.msg(),
              "Could not join the network: On this computer, join the Home Wi‑Fi network, "
              "then click Continue.");
    button.showPassword = true;
    button.join();
    EXPECT_NE(button.msg()->find("(password pa55word)"), std::string::npos);
    // Showing the instruction does not tell the session that the network was joined; the
    // confirmation stays at 0 after two calls.
    EXPECT_EQ(fake().joinConfirms, 0);

    StaJoinButton empty(*store, "", "x");
    EXPECT_FALSE(empty.enabled());
}

TEST_F(ProvisionTest, AJoinedOutcomeConfirmsTheJoinAfterTwoSeconds) {
    StaJoinButton button(*store, "Home", "pw");
    // The delay runs on the executor's hand-driven clock: 1999 ms confirm nothing, and one more
    // reaches the 2000 ms limit. No real time passes.
    button.finishJoin({JoinResult::joined, ""});
    executor.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(fake().joinConfirms, 0);
    executor.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(fake().joinConfirms, 1);
    button.finishJoin({JoinResult::declined, ""});
    EXPECT_EQ(button.msg(), "You declined to join the network.");
}

TEST_F(ProvisionTest, TheHotspotPasswordLivesInAPrivateFileNotTheStore) {
    HotspotSettings hs(kv, temp.path() / "config");
    EXPECT_EQ(hs.defaultPassword(), "40617395");
    // A blank override counts as none, so the instruction falls back to the general network name
    // and the default password.
    hs.setSsidOverride("  ");
    int joined = 0;
    HotspotJoinPanel panel(*store, hs, [&] { ++joined; });
    panel.showPassword = true;
    panel.join();
    EXPECT_NE(panel.msg()->find("PELKOR-\u2026 Wi‑Fi network (password 40617395)"),
              std::string::npos);

    hs.setSsidOverride(" Shop ");
    hs.setPassOverride("hunter22");
    struct stat st {};
    // The mask drops the file type bits from `st_mode` and keeps the permissions; 0600 lets only
    // the owner read and write the file.
    ASSERT_EQ(::stat(hs.passFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(hs.passOverride(), "hunter22");
    EXPECT_FALSE(kv.has("hotspotPassOverride"));
    panel.showPassword = false;
    // The same panel picks up the override set after it was built, so the settings are read at
    // each join. The name appears trimmed, and the password stays out while `showPassword` is off.
    panel.join();
    EXPECT_NE(panel.msg()->find("join the Shop Wi‑Fi network, then"), std::string::npos);
    EXPECT_EQ(panel.msg()->find("hunter22"), std::string::npos);
    // An empty text removes the override. The joined callback has not run in either call, because
    // the panel only gave instructions.
    hs.setPassOverride("");
    EXPECT_EQ(hs.passOverride(), "");
    EXPECT_EQ(joined, 0);
}

}  // namespace
}  // namespace pelkor::test

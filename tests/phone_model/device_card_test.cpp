// device_card_test.cpp - The device and job card in each state, and its position text.
#include "phone/model/home/device_card.h"

#include <gtest/gtest.h>

#include "i18n/i18n.h"
#include "model/comma_locale.h"

namespace pelkor {
namespace {

// Stands in as the text lookup that deviceCardState takes, fixing the language so the card can be
// tested without a store.
std::string english(std::string_view key) {
    return I18n::text(key, "en");
}

TEST(DeviceCard, StatesAndTexts) {
    struct Case {
        const char* name;
        bool connected;
        // Compared without regard to case: "WIFI-AP" and "BLE" are recognised. An unknown or
        // absent type reads as plain "Connected".
        std::optional<std::string> type;
        // A missing name is shown as "Device".
        std::optional<std::string> deviceName;
        // Unlike the link type this is case-sensitive, so "Running" does not count as an active
        // job.
        std::optional<std::string> jobStatus;
        const char* caption;
        // Link and position when connected without a job, a hint when disconnected, and empty as
        // soon as there is a job, even an ended one.
        const char* detail;
        // True with a connection or with a job, so a finished job still lights a disconnected
        // card.
        bool highlighted;
        bool deviceButton;
        // Depends on the connection alone and is set even when the button is hidden, as in the
        // last row.
        const char* buttonText;
        // Shown for a job in whatever state, while the monitor button needs "running" or "paused"
        // and then takes the device button's place.
        bool progressBar;
        bool monitor;
    };
    // name, connected, link, device name, job status; then caption, detail, dot and accent,
    // device button, its text, progress bar, monitor button.
    // clang-format off
    const Case cases[] = {
        {"idle", false, {}, {}, {}, "Not connected", "Connect via Wi‑Fi or Bluetooth", false, true, "Connect", false, false},
        {"wifi, no name", true, "wifi", {}, {}, "Device · Wi‑Fi connected", "Wi‑Fi connected · X12.5 Y-3.0", true, true, "Device", false, false},
        {"wifi-ap", true, "WIFI-AP", "L1", {}, "L1 · Wi‑Fi connected", "Wi‑Fi connected · X12.5 Y-3.0", true, true, "Device", false, false},
        {"ble", true, "BLE", "L1", {}, "L1 · Bluetooth connected", "Bluetooth connected · X12.5 Y-3.0", true, true, "Device", false, false},
        {"simulator", true, "simulator", "Sim", {}, "Sim · Simulator", "Simulator · X12.5 Y-3.0", true, true, "Device", false, false},
        {"usb", true, "usb", "L1", {}, "L1 · Connected", "Connected · X12.5 Y-3.0", true, true, "Device", false, false},
        {"absent type", true, {}, "L1", {}, "L1 · Connected", "Connected · X12.5 Y-3.0", true, true, "Device", false, false},
        {"running", true, "wifi", "L1", "running", "L1 · running", "", true, false, "Device", true, true},
        {"paused", true, "wifi", "L1", "paused", "L1 · paused", "", true, false, "Device", true, true},
        {"Running is not active", true, "wifi", "L1", "Running", "L1 · Wi‑Fi connected", "", true, true, "Device", true, false},
        {"done, disconnected", false, {}, {}, "done", "Not connected", "", true, true, "Connect", true, false},
        {"running, disconnected", false, {}, {}, "running", "Device · running", "", true, false, "Connect", true, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.device.connected = c.connected;
        state.device.connectionType = c.type;
        state.device.name = c.deviceName;
        // Set in the disconnected rows too, where the position must not appear in the detail.
        state.device.mposX = 12.5;
        state.device.mposY = -3;
        if (c.jobStatus) {
            state.job = JobState{};
            state.job->status = *c.jobStatus;
        }
        const DeviceCardState card = deviceCardState(state, english);
        EXPECT_EQ(card.caption, c.caption);
        EXPECT_EQ(card.detail, c.detail);
        EXPECT_EQ(card.highlighted, c.highlighted);
        EXPECT_EQ(card.deviceButton, c.deviceButton);
        EXPECT_EQ(card.deviceButtonText, c.buttonText);
        // Needs no column of its own, because the button opens the device page exactly when
        // connected.
        EXPECT_EQ(card.deviceButtonOpensDevice, c.connected);
        EXPECT_EQ(card.progressBar, c.progressBar);
        EXPECT_EQ(card.monitorButton, c.monitor);
    }
}

using DeviceCardCommaLocale = test::CommaLocale;

// The text goes to a machine-style readout, so the decimal separator must stay a point under a
// locale that writes a comma.
TEST_F(DeviceCardCommaLocale, PositionKeepsThePoint) {
    EXPECT_EQ(machinePositionText(-12, 150.5), "X-12.0 Y150.5");
    EXPECT_EQ(machinePositionText(0, 0), "X0.0 Y0.0");
    // Rounding to one decimal keeps the sign: -0.04 becomes "-0.0", not "0.0".
    EXPECT_EQ(machinePositionText(0.04, -0.04), "X0.0 Y-0.0");
}

}  // namespace
}  // namespace pelkor

// window_titles_test.cpp - The default window title and the dialog windows' titles.
#include "desktop/model/shell/window_titles.h"

#include <gtest/gtest.h>

#include "app/store_fixture.h"
#include "model/app/app_state.h"

namespace pelkor::test {
namespace {

// An empty title falls back to the program name; a title that is present comes through unchanged,
// file extension included.
TEST(WindowTitles, AWindowWithoutATitleShowsTheProgramsName) {
    EXPECT_EQ(defaultWindowTitle(""), "PELKOR Studio");
    EXPECT_EQ(defaultWindowTitle("drawing.pelkor"), "drawing.pelkor");
}

// The key-value store `kv` that the tests below write to comes from the base fixture.
class DialogTitlesTest : public StoreTest {};

// The cases fix an order of fallbacks: the machine's name if connected and not empty, then a known
// product model, then the stored device type, then V75. The name "Workshop" is ignored while
// disconnected, and the unknown model "x1" is passed over. Models and types appear in capitals, so
// "v9" reads V9.
TEST_F(DialogTitlesTest, TheDeviceTitleNamesTheMachine) {
    struct Case {
        const char* name;
        bool connected;
        std::optional<std::string> deviceName;
        std::string productModel;
        std::optional<std::string> deviceType;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"a connected machine named Workshop", true, "Workshop", "v9", std::nullopt, "en",
         "Device settings for Workshop"},
        {"connected without a name: the model", true, "", "v9", std::nullopt, "en",
         "Device settings for V9"},
        {"disconnected with the V9", false, "Workshop", "V9", std::nullopt, "en",
         "Device settings for V9"},
        {"an unknown model and device type v75", false, std::nullopt, "x1", "v75", "en",
         "Device settings for V75"},
        {"nothing stored", false, std::nullopt, "", std::nullopt, "en", "Device settings for V75"},
        {"another stored device type", false, std::nullopt, "", "m3", "en",
         "Device settings for M3"},
        {"Chinese", true, "Workshop", "", std::nullopt, "zh", "设备设置：Workshop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives each pass of the loop. Without the removal, the "v75" written for the
        // fourth case would still be there in the fifth, which has to start with nothing stored.
        if (c.deviceType) {
            kv.setString("pelkor.precision.deviceType", *c.deviceType);
        } else {
            kv.remove("pelkor.precision.deviceType");
        }
        AppState state;
        state.device.connected = c.connected;
        state.device.name = c.deviceName;
        state.settings.productModel = c.productModel;
        state.settings.language = c.language;
        EXPECT_EQ(dialogWindowTitle("device", state, kv), c.expected);
    }
}

// Kinds are not checked against a list: "about" gets the same title as "settings".
TEST_F(DialogTitlesTest, EveryOtherKindIsSettingsInTheInterfaceLanguage) {
    AppState state;
    state.settings.language = "en";
    EXPECT_EQ(dialogWindowTitle("settings", state, kv), "Settings");
    EXPECT_EQ(dialogWindowTitle("about", state, kv), "Settings");
    state.settings.language = "zh";
    EXPECT_EQ(dialogWindowTitle("settings", state, kv), "设置");
    state.settings.language = "de";
    EXPECT_EQ(dialogWindowTitle("settings", state, kv), "Einstellungen");
    state.device.connected = true;
    state.device.name = "Werkbank";
    // Only the name and the difference from the English text are checked, so the German wording
    // can change without breaking this test.
    EXPECT_NE(dialogWindowTitle("device", state, kv).find("Werkbank"), std::string::npos);
    EXPECT_NE(dialogWindowTitle("device", state, kv), "Device settings for Werkbank");
}

}  // namespace
}  // namespace pelkor::test

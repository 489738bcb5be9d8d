// window_titles.cpp - The titles of the program's windows: the default one and the dialogs'.
#include "desktop/model/shell/window_titles.h"

#include "gcode/check/program_text.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"
#include "model/app/app_state.h"
#include "model/device/product_profile.h"

namespace pelkor {

// Chooses window titles from the application state, the stored settings and the interface
// language. dialogWindowTitle calls currentDeviceName only for the "device" kind, and that
// function goes through its sources in order until one yields a name.
std::string defaultWindowTitle(std::string_view title) {
    return title.empty() ? std::string("PELKOR Studio") : std::string(title);
}

std::string currentDeviceName(const AppState& state, const KeyValueStore& settings) {
    // A connected machine with a missing or empty name falls through to the product model, so the
    // title is not left with a blank.
    if (state.device.connected && state.device.name && !state.device.name->empty()) {
        return *state.device.name;
    }
    if (std::optional<ProductProfile> profile = productProfileFor(state.settings.productModel)) {
        return profile->name;
    }
    // Reached only when the stored product model has no profile.
    return Gcode::asciiUpper(precisionDeviceType(settings));
}

std::string dialogWindowTitle(std::string_view kind, const AppState& state,
                              const KeyValueStore& settings) {
    const std::string& language = state.settings.language;
    if (kind == "device") {
        const std::string name = currentDeviceName(state, settings);
        return MacI18n::text("设备设置：" + name, "Device settings for " + name, language);
    }
    return MacI18n::text("设置", "Settings", language);
}

}  // namespace pelkor

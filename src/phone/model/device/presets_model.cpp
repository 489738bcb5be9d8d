// presets_model.cpp - The material preset picker.
#include "phone/model/device/presets_model.h"

#include "i18n/i18n.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// Holds the picker's three slider values and carries them to and from the app state. load and
// select fill them from custom parameters or a preset, the setters change only the picker, and
// apply writes the result back. A set customParams is what marks the custom choice: load prefers
// it and presetChecked then rejects every row. The values stay doubles until power, speed and
// passes convert them, and apply stores those same integers.
std::int64_t sliderInt(double value, const PresetSlider& slider) {
    // The fraction is cut off, not rounded: 54.9 becomes 54. Of the slider only the minimum is
    // used, as the fallback; its maximum and step are not applied here.
    return clampedTruncate<std::int64_t>(value, static_cast<std::int64_t>(slider.min));
}

}  // namespace

void PresetPicker::load(const AppState& state) {
    if (state.customParams) {
        power_ = static_cast<double>(state.customParams->power);
        speed_ = static_cast<double>(state.customParams->speed);
        passes_ = static_cast<double>(state.customParams->passes);
        return;
    }
    const MaterialPreset& preset = materialPresetFor(state.activePresetId);
    power_ = static_cast<double>(preset.power);
    speed_ = static_cast<double>(preset.speed);
    passes_ = static_cast<double>(preset.passes);
}

void PresetPicker::select(AppState& state, const MaterialPreset& preset) {
    state.activePresetId = preset.id;
    // While customParams is set, load would keep returning it and the preset just picked would
    // show no check mark.
    state.customParams.reset();
    power_ = static_cast<double>(preset.power);
    speed_ = static_cast<double>(preset.speed);
    passes_ = static_cast<double>(preset.passes);
}

void PresetPicker::apply(AppState& state) const {
    // Starts from a fresh value, so a field not assigned below keeps its initial value and takes
    // nothing from earlier custom parameters.
    ProcessParams params;
    params.power = power();
    params.speed = speed();
    params.passes = passes();
    params.overscan = true;
    params.constantPower = true;
    params.mode = "engrave";
    state.customParams = params;
}

std::int64_t PresetPicker::power() const {
    return sliderInt(power_, kPowerSlider);
}
std::int64_t PresetPicker::speed() const {
    return sliderInt(speed_, kSpeedSlider);
}
std::int64_t PresetPicker::passes() const {
    return sliderInt(passes_, kPassesSlider);
}

bool presetChecked(const AppState& state, const MaterialPreset& preset) {
    return !state.customParams && preset.id == state.activePresetId;
}

std::string presetSummary(const MaterialPreset& preset) {
    return preset.mode + " \u00b7 " + std::to_string(preset.power) + "% \u00b7 F" +
           std::to_string(preset.speed) + " \u00b7 \u00d7" + std::to_string(preset.passes);
}

std::string powerLabel(const AppState& state, std::int64_t power) {
    return I18n::text("power", state.settings.language) + " " + std::to_string(power) + "%";
}
std::string speedLabel(const AppState& state, std::int64_t speed) {
    return I18n::text("speed", state.settings.language) + " " + std::to_string(speed) + " mm/min";
}
std::string passesLabel(const AppState& state, std::int64_t passes) {
    return I18n::text("passes", state.settings.language) + " " + std::to_string(passes);
}

}  // namespace pelkor

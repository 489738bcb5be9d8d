// presets_model.h - The material preset picker: the built-in presets or custom parameters set
// with three sliders.
#pragma once

#include <cstdint>
#include <string>

#include "model/app/app_state.h"
#include "model/device/material_preset.h"

namespace pelkor {

// One slider: its range and step.
struct PresetSlider {
    double min;
    double max;
    double step;
};
inline constexpr PresetSlider kPowerSlider{1, 100, 1};
inline constexpr PresetSlider kSpeedSlider{50, 8000, 50};
inline constexpr PresetSlider kPassesSlider{1, 10, 1};

// The slider values; the choice itself always lives in the state. Nothing is stored before
// apply or a preset is picked.
class PresetPicker {
  public:
    // The sliders take the custom parameters, or else the active preset's values.
    void load(const AppState& state);
    // Makes the preset active and drops custom parameters; the sliders follow.
    void select(AppState& state, const MaterialPreset& preset);
    // Stores the sliders as custom parameters to engrave with overscan and constant power; the
    // active preset stays.
    void apply(AppState& state) const;

    void setPower(double v) { power_ = v; }
    void setSpeed(double v) { speed_ = v; }
    void setPasses(double v) { passes_ = v; }
    // The values as integers, as they are shown and stored; not finite counts as the minimum.
    std::int64_t power() const;
    std::int64_t speed() const;
    std::int64_t passes() const;

  private:
    double power_ = 50;
    double speed_ = 1000;
    double passes_ = 1;
};

// Whether the row of `preset` shows the check mark.
bool presetChecked(const AppState& state, const MaterialPreset& preset);
// "engrave · 55% · F1800 · ×1".
std::string presetSummary(const MaterialPreset& preset);
// "Power 55%", "Speed 1800 mm/min", "Passes 1" in the language.
std::string powerLabel(const AppState& state, std::int64_t power);
std::string speedLabel(const AppState& state, std::int64_t speed);
std::string passesLabel(const AppState& state, std::int64_t passes);

}  // namespace pelkor

// presets_test.cpp - The material preset picker: pick, apply, cancel.
#include <gtest/gtest.h>

#include <limits>

#include "phone/model/device/presets_model.h"

namespace pelkor {
namespace {

// An unknown preset id loads the first preset's values, yet no row is checked, so the sliders and
// the check mark can disagree. Custom parameters, when present, win over the preset.
TEST(PresetPicker, SlidersLoadFromCustomParametersOrTheActivePreset) {
    AppState state;
    PresetPicker picker;
    state.activePresetId = "no-such-preset";
    picker.load(state);
    const MaterialPreset& oak = materialPresets().front();
    EXPECT_EQ(oak.id, "oak-3mm");
    EXPECT_EQ(picker.power(), oak.power);
    EXPECT_EQ(picker.speed(), oak.speed);
    EXPECT_FALSE(presetChecked(state, oak));  // an unknown id checks no row
    state.customParams = ProcessParams{33, 2100, 3, false, false, "cut"};
    picker.load(state);
    EXPECT_EQ(picker.power(), 33);
    EXPECT_EQ(picker.speed(), 2100);
    EXPECT_EQ(picker.passes(), 3);
    EXPECT_EQ(materialPresets().size(), 15u);
}

// One pick does three things: it stores the id, drops the custom parameters and reloads the
// sliders. If the custom parameters stayed, they would keep hiding the picked preset.
TEST(PresetPicker, APickClearsCustomParametersAndMovesTheCheckMark) {
    AppState state;
    state.customParams = ProcessParams{};
    PresetPicker picker;
    picker.load(state);
    const MaterialPreset& third = materialPresets()[2];
    picker.select(state, third);
    EXPECT_EQ(state.activePresetId, third.id);
    EXPECT_FALSE(state.customParams);
    EXPECT_TRUE(presetChecked(state, third));
    EXPECT_FALSE(presetChecked(state, materialPresets()[0]));
    EXPECT_EQ(picker.power(), third.power);
    EXPECT_EQ(picker.passes(), third.passes);
}

// Slider values arrive as doubles and are made whole: 72.9 loses its fraction and becomes 72, and
// NaN passes become 1. The state changes only at apply, so leaving the picker before that keeps
// the old parameters.
TEST(PresetPicker, ApplyStoresEngraveWithOverscanAndConstantPower) {
    AppState state;
    state.activePresetId = materialPresets()[4].id;
    PresetPicker picker;
    picker.load(state);
    picker.setPower(72.9);
    picker.setSpeed(3350);
    picker.setPasses(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(state.customParams) << "moving the sliders stores nothing";
    picker.apply(state);
    ASSERT_TRUE(state.customParams);
    EXPECT_EQ(*state.customParams, (ProcessParams{72, 3350, 1, true, true, "engrave"}));
    EXPECT_EQ(state.activePresetId, materialPresets()[4].id);
    // The id is kept after apply, but its row loses the check mark because custom parameters are
    // now in force.
    EXPECT_FALSE(presetChecked(state, materialPresets()[4]));
}

// The row summary takes no state and writes the speed as F1800, while the slider labels take the
// state, whose language is set to English here.
TEST(PresetPicker, RowsAndSliderTexts) {
    AppState state;
    state.settings.language = "en";
    MaterialPreset preset;
    preset.mode = "engrave";
    preset.power = 55;
    preset.speed = 1800;
    preset.passes = 1;
    EXPECT_EQ(presetSummary(preset), "engrave · 55% · F1800 · ×1");
    EXPECT_EQ(powerLabel(state, 55), "Power 55%");
    EXPECT_EQ(speedLabel(state, 1800), "Speed 1800 mm/min");
    EXPECT_EQ(passesLabel(state, 2), "Passes 2");
}

}  // namespace
}  // namespace pelkor

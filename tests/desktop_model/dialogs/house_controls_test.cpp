// house_controls_test.cpp - The house controls' rules: knob colours, picker titles, slider range.
#include "desktop/model/dialogs/house_controls.h"

#include <gtest/gtest.h>

namespace pelkor::test {
namespace {

// The enabled flag is decided first: a disabled knob is grey whether on or off, which the last
// line checks by comparing both states.
TEST(HouseControls, TheKnobTrackIsGreenOnRedOffGreyDisabled) {
    EXPECT_EQ(knobTrackColour(true, true), (Rgba{0.13, 0.78, 0.2, 1}));
    EXPECT_EQ(knobTrackColour(false, true), (Rgba{0.72, 0.07, 0.07, 1}));
    EXPECT_EQ(knobTrackColour(true, false), (Rgba{0.55, 0.55, 0.55, 1}));
    EXPECT_EQ(knobTrackColour(false, false), knobTrackColour(true, false));
}

TEST(HouseControls, APickerShowsTheSelectedTitleOrTheUnknownId) {
    // The id mm appears twice, so the lookup has to choose; it takes the earlier entry.
    const PickerItems items = {{"mm", "Millimetres"}, {"in", "Inches"}, {"mm", "Second"}};
    EXPECT_EQ(pickerShownTitle(items, "in"), "Inches");
    EXPECT_EQ(pickerShownTitle(items, "mm"), "Millimetres") << "the first match";
    EXPECT_EQ(pickerShownTitle(items, "pt"), "pt");
    EXPECT_EQ(pickerShownTitle({}, ""), "");
}

TEST(HouseControls, TheSliderRunsOverItsNamesAndShowsAClampedOne) {
    EXPECT_EQ(sliderMaximum(3), 2);
    EXPECT_EQ(sliderMaximum(1), 1);
    // The shown index is held between 0 and the count less one. With a single name the maximum is
    // still 1, yet position 1 shows index 0.
    EXPECT_EQ(sliderShownIndex(7, 3), 2u);
    EXPECT_EQ(sliderShownIndex(-2, 3), 0u);
    EXPECT_EQ(sliderShownIndex(1, 3), 1u);
    EXPECT_EQ(sliderShownIndex(1, 1), 0u);
}

}  // namespace
}  // namespace pelkor::test

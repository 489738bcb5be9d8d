// house_controls.h - The rules of the house dialog controls that do not need a window.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "i18n/palette.h"

namespace pelkor {

// The switch's track: green when on, red when off, grey when disabled.
Rgba knobTrackColour(bool on, bool enabled);

// A picker's entries: id and title.
using PickerItems = std::vector<std::pair<std::string, std::string>>;
// The title of the first entry whose id is `selected`, or `selected` itself.
std::string pickerShownTitle(const PickerItems& items, const std::string& selected);

// A slider over `count` names runs from 0 to count - 1, and 0 to 1 for a single name.
int sliderMaximum(std::size_t count);
// The position whose name shows: `index` held to 0 … count - 1.
std::size_t sliderShownIndex(int index, std::size_t count);

}  // namespace pelkor

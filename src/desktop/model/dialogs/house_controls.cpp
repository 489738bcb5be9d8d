// house_controls.cpp - The rules of the house dialog controls that do not need a window.
#include "desktop/model/dialogs/house_controls.h"

#include <algorithm>
#include <limits>

namespace pelkor {

// Small stateless rules for dialog controls: the switch track's colour, the picker's title and the
// slider's range and position.
Rgba knobTrackColour(bool on, bool enabled) {
    if (!enabled) {
        return {0.55, 0.55, 0.55, 1};
    }
    return on ? Rgba{0.13, 0.78, 0.2, 1} : Rgba{0.72, 0.07, 0.07, 1};
}

std::string pickerShownTitle(const PickerItems& items, const std::string& selected) {
    // The first match wins if a value is listed twice.
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const auto& item) { return item.first == selected; });
    return found == items.end() ? selected : found->second;
}

int sliderMaximum(std::size_t count) {
    if (count <= 1) {
        // One or no items still gives a range of 0 to 1, never an empty one.
        return 1;
    }
    return static_cast<int>(std::min<std::size_t>(count - 1, std::numeric_limits<int>::max()));
}

std::size_t sliderShownIndex(int index, std::size_t count) {
    // Tested before the cast, which would turn -1 into a huge index and select the last item; a
    // zero count would also wrap in count - 1.
    if (count == 0 || index <= 0) {
        return 0;
    }
    return std::min(static_cast<std::size_t>(index), count - 1);
}

}  // namespace pelkor

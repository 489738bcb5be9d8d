// palette_bar.h - The 32 colour chips under the canvas that put the selection on a layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/palette.h"

namespace pelkor {

class MacWS;

struct PaletteChip {
    enum class Border { None, Used, Picked };  // Used: white; Picked: the primary colour

    std::int64_t layer = 0;
    Rgba color;
    std::string label;  // "05", "T1"; a single space while labels are off
    bool whiteText = false;
    Border border = Border::None;
    std::string help;  // "Assign to layer C05"
};

inline constexpr std::int64_t kPaletteChips = 32;

// The chips for layers 0 to 31 as the workspace stands.
std::vector<PaletteChip> paletteChips(const MacWS& ws, bool labels);
// White on the dark chips of a fixed list (0, 9, 10, 25, 27), black on all others.
bool paletteLabelIsWhite(std::int64_t layer);
// The bar reacts only while something is selected.
bool paletteEnabled(const MacWS& ws);
// Puts the selection on the chip's layer (made when missing) and picks it; one undo step.
void paletteChipClicked(MacWS& ws, std::int64_t layer);

}  // namespace pelkor

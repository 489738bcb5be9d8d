// palette_bar.cpp - The 32 colour chips under the canvas that put the selection on a layer.
#include "desktop/model/bars/palette_bar.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "desktop/model/workspace/mac_ws.h"
#include "i18n/layer_palette.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Builds the chips afresh from the workspace's layers and its picked layer, so a result is right
// only until the workspace changes. A chip's position is its layer index, and a layer numbered 32
// or above has no chip. A click goes straight to putSelectionOnLayer without asking paletteEnabled
// first.
std::vector<PaletteChip> paletteChips(const MacWS& ws, bool labels) {
    std::unordered_set<std::int64_t> used;
    for (const LayerParams& l : ws.layers()) {
        used.insert(l.index);
    }
    const std::optional<int>& picked = ws.selLayer();
    const std::string assign = macWorkspaceText("assignLayer") + " C";
    std::vector<PaletteChip> chips;
    chips.reserve(kPaletteChips);
    for (std::int64_t n = 0; n < kPaletteChips; ++n) {
        PaletteChip chip;
        chip.layer = n;
        chip.color = layerColorAt(n);
        const std::string label = layerLabel(n);
        chip.label = labels ? label : " ";
        chip.whiteText = paletteLabelIsWhite(n);
        // Picked is tested first and so wins over Used; a picked layer with no entry in layers()
        // gets its border too.
        if (picked && *picked == n) {
            chip.border = PaletteChip::Border::Picked;
        } else if (used.contains(n)) {
            chip.border = PaletteChip::Border::Used;
        }
        // Uses the real label, not chip.label, which is a blank while labels are off.
        chip.help = assign + label;
        chips.push_back(std::move(chip));
    }
    return chips;
}

bool paletteLabelIsWhite(std::int64_t layer) {
    constexpr std::array<std::int64_t, 5> kWhite = {0, 9, 10, 25, 27};
    return std::find(kWhite.begin(), kWhite.end(), layer) != kWhite.end();
}

bool paletteEnabled(const MacWS& ws) {
    return !ws.sel().empty();
}

void paletteChipClicked(MacWS& ws, std::int64_t layer) {
    ws.putSelectionOnLayer(layer);
}

}  // namespace pelkor

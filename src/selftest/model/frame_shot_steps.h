// frame_shot_steps.h - What the hover, handle and ruler shots draw and check.
#pragma once

#include <string>
#include <vector>

#include "desktop/model/workspace/mac_ws.h"
#include "model/design/design_element.h"

namespace pelkor {

// One tile of the hover sheet: the hovered handle, the sample's rotation and the caption.
struct HoverShotCase {
    int handle = 0;
    double rotation = 0;
    std::string caption;
};
std::vector<HoverShotCase> hoverShotCases();

// The shots' sample: a 40 × 28 engraved rectangle at (20, 20), centred on (40, 34), fresh id.
DesignElement frameShotSample(double rotation);

// Tiles of w × h laid out `columns` to a row: the sheet's size.
ViewSize shotSheetSize(std::size_t tiles, int columns, double w, double h);

// The ruler checks that need no pan: labels of 0, -20 mm and -1 in, and the cursor readout.
std::vector<std::string> rulerLabelCheckLines(const MacWS& ws);
// "panned into negative area (x, y)" for the design point under the view point.
std::string negativeAreaCheckLine(Point model);

}  // namespace pelkor

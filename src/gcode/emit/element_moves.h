// element_moves.h - The G-code lines that cut, mark or engrave one design element.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "gcode/emit/move_emitters.h"
#include "image/grey_bitmap.h"
#include "model/design/design_element.h"
#include "platform/cancel_token.h"

namespace pelkor {
class KeyValueStore;
}

namespace pelkor::Gcode {

// What the program writer knows when it emits one element of a section.
struct ElementMovesInput {
    std::int64_t s = 0;     // the section's spindle value before the per-mode scaling
    std::int64_t f = 1000;  // mm/min
    std::int64_t maxS = 1000;
    std::int64_t power = 0;  // the section's power in percent, for the photo profile
    std::string presetId;
    std::string matName;
    const std::map<std::string, GreyBitmap>* grids = nullptr;  // photo grids by element id
    double overscan = 0;                                       // mm; ignored in "cut" mode
    double bedW = 0;
    double bedH = 0;
    double curX = 0;  // the writer's current point
    double curY = 0;
    bool bidirectional = false;
    bool bestStart = false;
    bool chooseCorners = false;
    bool rotaryOn = false;              // circles go out as polygons, since Y alone is scaled
    const CancelToken* stop = nullptr;  // looked at between a photo's rows
};

// A comment naming the element, its outline, its fill when filled and not cut, and "S0" when
// anything burned. Reads the curve tolerance and, for bidirectional fills, the scan offset of
// the current device type from `store`; images go to the photo raster. An unknown type gives
// only "; skip <type>". Never fails.
Lines elementMoves(const KeyValueStore& store, const DesignElement& element,
                   const ElementMovesInput& in);

}  // namespace pelkor::Gcode

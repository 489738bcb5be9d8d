// photo_raster.h - The scan rows that engrave a photo element, with its box as the fallback.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/shapes/rect.h"
#include "image/grey_bitmap.h"
#include "image/photo_raster_profile.h"
#include "model/design/design_element.h"
#include "platform/cancel_token.h"

namespace pelkor {
class KeyValueStore;
}

namespace pelkor::Gcode::PhotoRaster {

// Samples c0 … c1 in scan order (c1 < c0 on a reversed row) burned at level s.
struct Run {
    std::int64_t c0 = 0;
    std::int64_t c1 = 0;
    std::int64_t s = 0;
    bool operator==(const Run&) const = default;
};

struct RasterInput {
    std::int64_t outlineS = 0;  // the fallback outline's S
    std::int64_t feed = 1000;
    std::int64_t rasterS = 1000;  // full darkness
    std::int64_t powerPercent = 0;
    std::string presetId;
    std::string materialName;
    Rect box;  // the element's box, in its own frame
    double overscan = 0;
    double bedW = 0;
    double bedH = 0;
    double curX = 0;
    double curY = 0;
    const GreyBitmap* grid = nullptr;  // the element's sample grid, when there is one
    bool bidirectional = false;
    // Looked at between rows: once cancelled, the raster ends with CancelledError.
    const CancelToken* stop = nullptr;
};

// A longer raster for one element is cut here, with a warning comment.
inline constexpr std::size_t kMaxRasterLines = 3'000'000;

// The line interval and material tuning of the precision level in force.
RasterPrecision rasterPrecision(const KeyValueStore& store);

// Rows top first, each a series of feed moves whose S follows the darkness. Without a grid the
// picture is read from `src`; a cut-mode element, a missing or unreadable picture, or nothing
// dark enough to burn traces the box instead ("; image outline …"). Never fails.
std::vector<std::string> emit(const KeyValueStore& store, const DesignElement& element,
                              const RasterInput& in);

// The runs of equal non-zero level along one row of tone values in scan order.
std::vector<Run> rowRuns(std::span<const double> values, bool forward, std::int64_t maxLevel,
                         std::int64_t minLevel, double skipWhite);

}  // namespace pelkor::Gcode::PhotoRaster

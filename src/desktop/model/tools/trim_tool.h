// trim_tool.h - The trim tool: the outlines it may cut and trim, the piece under the pointer and
// what a trimmed element becomes.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/layer_params.h"

namespace pelkor {

class MacWS;

// One element that takes part in trimming: its place in the element list, its outline and the
// box of each contour's points (null for a contour without points).
struct TrimEntry {
    std::size_t index = 0;
    std::vector<VectorOps::Contour> contours;
    std::vector<Rect> boxes;
};

// The outlines of the element list it was built from; renewed when that list, the layer
// records or the hidden layer keys change.
struct TrimCache {
    std::vector<DesignElement> els;
    std::optional<std::vector<LayerParams>> layers;
    std::set<std::string> hidden;
    std::vector<TrimEntry> all;
};

// What a trim at a point would do to the element at `index` of the active list.
struct TrimPick {
    std::size_t index = 0;
    std::size_t contour = 0;
    std::vector<VectorOps::Contour> contours;
    std::vector<std::vector<Point>> remaining;
    std::vector<Point> removed;
};

// The pick radius of the tab and trim tools: 7 view points, in mm.
double toolPickRadius(const MacWS& ws);

// The cache for the active project's element list, rebuilt in `cache` when it is stale. Visible
// elements on a shown layer take part, images and bar codes excepted; locked ones only cut.
const TrimCache& trimCacheFor(const MacWS& ws, std::optional<TrimCache>& cache);

// The nearest unlocked contour within the pick radius, cut by the other contours whose boxes meet
// its box grown by 0.01 mm; none without a store, a project, a contour or a crossing.
std::optional<TrimPick> trimPieceAt(const MacWS& ws, std::optional<TrimCache>& cache, Point p);

// Replaces the picked element with its untouched contours (same id and group) and the remaining
// pieces ("Trim", open, unfilled, new ids); the results become the selection. `undo` records a
// snapshot first. Without a piece and unless `quiet`, says "No intersections to trim this
// segment" when the point is over an element. Whether it trimmed.
bool trimAt(MacWS& ws, std::optional<TrimCache>& cache, bool undo, bool quiet, Point p);

}  // namespace pelkor

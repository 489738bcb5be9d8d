// stroke_order.cpp - Runs of freehand strokes reordered to shorten the travel between them.
#include "gcode/order/stroke_order.h"

#include "gcode/order/nearest_walk.h"

namespace pelkor::Gcode {

namespace {

// Reorders neighbouring freehand strokes while the rest of the list stays in place. A single pass
// carries the current point along: an element that is no stroke is moved straight to the output,
// while a run of strokes is collected by its first and last points, ordered by the nearest walk
// and then moved out in that order. The end point of one run is the start of the search in the
// next.
Point asPoint(const PointF& p) {
    return {p.x, p.y};
}

}  // namespace

bool isFreehandStroke(const DesignElement& element) {
    bool drawn = element.type == "draw" || (element.type == "polyline" && element.name == "Draw");
    return drawn && element.points && !element.points->empty();
}

std::vector<DesignElement> orderStrokeRuns(std::vector<DesignElement> elements) {
    std::vector<DesignElement> out;
    out.reserve(elements.size());
    Point current{0, 0};
    std::size_t index = 0;
    while (index < elements.size()) {
        if (!isFreehandStroke(elements[index])) {
            // The last point has to be read before the element is moved to the output below.
            if (elements[index].points && !elements[index].points->empty()) {
                current = asPoint(elements[index].points->back());
            }
            out.push_back(std::move(elements[index]));
            ++index;
            continue;
        }
        const std::string mode = elements[index].mode;
        std::size_t end = index;
        std::vector<Point> firsts;
        std::vector<Point> lasts;
        while (end < elements.size() && isFreehandStroke(elements[end]) &&
               elements[end].mode == mode) {
            firsts.push_back(asPoint(elements[end].points->front()));
            lasts.push_back(asPoint(elements[end].points->back()));
            ++end;
        }
        NearestWalkResult walk = nearestWalk(firsts, lasts, current, false);
        // The order holds offsets within the run, hence index + k. It must name each stroke of the
        // run once, because the elements are moved out.
        for (std::size_t k : walk.order) {
            out.push_back(std::move(elements[index + k]));
        }
        current = walk.end;
        index = end;
    }
    return out;
}

}  // namespace pelkor::Gcode

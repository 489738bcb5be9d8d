// bed_flip.cpp - Designs drawn with y growing downward stood the right way up on the bed.
#include "library/bed_flip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/shapes/bezier_flatten.h"

namespace pelkor {

namespace {

// Mirrors design elements top to bottom by replacing each y with ySum - y. The helpers build up
// from one coordinate to a point with its handles, a list of points and a list of lists, and
// flipVertically applies them to the elements in place. flipToBed and flipWithinBounds differ only
// in the ySum they pass: the fixed frame height, or the lowest plus the highest y of the outlines.
// A second flip with the same sum undoes the first.
void flipY(double& y, double ySum) {
    y = ySum - y;
}

void flipHandle(std::optional<double>& y, double ySum) {
    if (y) {
        flipY(*y, ySum);
    }
}

void flipPoints(std::vector<PointF>& points, double ySum) {
    for (PointF& point : points) {
        flipY(point.y, ySum);
        // Handles are mirrored as positions, not as offsets from the point, hence the same sum. An
        // absent handle stays absent.
        flipHandle(point.iy, ySum);
        flipHandle(point.oy, ySum);
    }
}

void flipLists(SharedList<std::vector<PointF>>& lists, double ySum) {
    if (lists) {
        for (std::vector<PointF>& list : *lists) {
            flipPoints(list, ySum);
        }
    }
}

// Whether the element's outline is its points rather than its box.
bool drawnByPoints(const DesignElement& element) {
    return element.type == "path" ? static_cast<bool>(element.paths)
                                  : static_cast<bool>(element.points);
}

// Widens [low, high] to the finite y of the element's outline.
void widenToOutline(const DesignElement& element, double& low, double& high) {
    auto take = [&](double y) {
        // One NaN or infinite coordinate would otherwise spoil the sum for the whole drawing.
        if (std::isfinite(y)) {
            low = std::min(low, y);
            high = std::max(high, y);
        }
    };
    auto takePoints = [&](const std::vector<PointF>& points) {
        for (const PointF& p : points) {
            take(p.y);
        }
    };
    if (!drawnByPoints(element)) {
        take(element.y);
        take(element.y + element.h);
    } else if (element.type == "path") {
        for (const std::vector<PointF>& sub : *element.paths) {
            takePoints(sub);
        }
    } else {
        takePoints(*element.points);
    }
}

}  // namespace

void flipVertically(std::vector<DesignElement>& elements, double ySum) {
    for (DesignElement& element : elements) {
        // This only decides how the box is renewed. Points, sub-paths and bez lists are all
        // flipped wherever present, so that they keep matching each other.
        const bool byPoints = drawnByPoints(element);
        if (element.points) {
            flipPoints(*element.points, ySum);
        }
        flipLists(element.paths, ySum);
        flipLists(element.bez, ySum);
        if (byPoints) {
            VectorOps::refitBounds(element);
        } else {
            // The far edge becomes the new y: with ySum 200, a box at y 10 of height 30 moves to
            // 160.
            element.y = ySum - (element.y + element.h);
        }
    }
}

void flipToBed(std::vector<DesignElement>& elements) {
    flipVertically(elements, kTemplateFrameHeight);
}

void flipWithinBounds(std::vector<DesignElement>& elements) {
    double low = INFINITY;
    double high = -INFINITY;
    for (const DesignElement& element : elements) {
        widenToOutline(element, low, high);
    }
    // Without any finite y, low stays above high and the elements are left as they are. A span of
    // 20 to 80 gives the sum 100, which swaps its two ends.
    if (low <= high) {
        flipVertically(elements, low + high);
    }
}

}  // namespace pelkor

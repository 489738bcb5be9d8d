// flow_placement.cpp - Where a flow layout puts its children: left to right, wrapping to rows.
#include "desktop/model/dialogs/flow_placement.h"

#include <algorithm>
#include <limits>

namespace pelkor {

// Measures and places children in rows, using one running x and the height of the current row.
// Both functions repeat the same wrapping rule, so a change to one must be made in the other or
// the measured height will not match the placement. With three 40 × 20 children, spacing 10 and
// width 100, the third wraps and the size is 100 × 50.
ViewSize flowSizeThatFits(const std::vector<ViewSize>& children, double spacing,
                          std::optional<double> width) {
    const double available = width.value_or(std::numeric_limits<double>::infinity());
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    double widest = 0;
    for (const ViewSize& child : children) {
        if (x > 0 && x + child.width > available) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += child.width + spacing;
        rowHeight = std::max(rowHeight, child.height);
        widest = std::max(widest, x);
    }
    return {std::min(widest, available), y + rowHeight};
}

std::vector<Point> flowPlacement(const std::vector<ViewSize>& children, double spacing,
                                 const Rect& bounds) {
    std::vector<Point> corners;
    corners.reserve(children.size());
    const double minX = bounds.minX();
    const double maxX = bounds.maxX();
    double x = minX;
    double y = bounds.minY();
    double rowHeight = 0;
    for (const ViewSize& child : children) {
        // Comparing with minX lets the first child of a row stay even if it is too wide; otherwise
        // it would wrap and leave an empty row above.
        if (x > minX && x + child.width > maxX) {
            y += rowHeight + spacing;
            x = minX;
            rowHeight = 0;
        }
        corners.push_back({x, y});
        x += child.width + spacing;
        rowHeight = std::max(rowHeight, child.height);
    }
    return corners;
}

}  // namespace pelkor

// arrange_actions.cpp - Packing the selection into rows and pushing it to an edge.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/bars/arrange_units.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"

namespace pelkor {

namespace {

// Moves the selected units on the bed, either packed into rows from the low corner or pushed
// towards one edge. Both actions take the selection, turn it into units, collect one offset per
// object id and apply all offsets together at the end, so the boxes read on the way are the ones
// from before the move. The edge buffer is kept free along the bed's sides, and the padding
// between units or before obstacles. This first tolerance absorbs rounding when a unit exactly
// fills its space.
constexpr double kFit = 1e-9;
// Shapes that overlap by no more than this count as merely touching, so they do not block each
// other.
constexpr double kTouch = 1e-6;

// Negative or not a number counts as 0.
double nonNegative(double v) {
    return v > 0 ? v : 0;
}

enum class Edge { Left, Right, Top, Bottom };

Edge edgeOf(std::string_view direction) {
    if (direction == "left") {
        return Edge::Left;
    }
    if (direction == "right") {
        return Edge::Right;
    }
    if (direction == "top") {
        return Edge::Top;
    }
    // Any other word also means the bottom.
    return Edge::Bottom;
}

// Holds the bed size, edge buffer and padding for a push in one direction, so the callers need no
// case for each edge. Y grows towards the top edge.
struct EdgeFrame {
    Edge edge;
    double w;
    double h;
    double buf;
    double pad;

    // Distance left before the unit reaches the buffer. It is negative when the unit is already
    // past it.
    double gap(const Rect& u) const {
        switch (edge) {
            case Edge::Left:
                return u.minX() - buf;
            case Edge::Right:
                return (w - buf) - u.maxX();
            case Edge::Top:
                return (h - buf) - u.maxY();
            case Edge::Bottom:
                return u.minY() - buf;
        }
        return 0;
    }

    // The gap to an obstacle in the path of U, or none when it is not in the path.
    std::optional<double> obstacleGap(const Rect& u, const Rect& o) const {
        // A unit sliding along an obstacle's side shares only a border with it, and must not be
        // stopped by it.
        const bool acrossY = o.minY() < u.maxY() - kTouch && o.maxY() > u.minY() + kTouch;
        const bool acrossX = o.minX() < u.maxX() - kTouch && o.maxX() > u.minX() + kTouch;
        switch (edge) {
            case Edge::Left:
                if (acrossY && o.maxX() <= u.minX() + kTouch) {
                    return u.minX() - o.maxX();
                }
                break;
            case Edge::Right:
                if (acrossY && o.minX() >= u.maxX() - kTouch) {
                    return o.minX() - u.maxX();
                }
                break;
            case Edge::Top:
                if (acrossX && o.minY() >= u.maxY() - kTouch) {
                    return o.minY() - u.maxY();
                }
                break;
            case Edge::Bottom:
                if (acrossX && o.maxY() <= u.minY() + kTouch) {
                    return u.minY() - o.maxY();
                }
                break;
        }
        // Obstacles behind the unit, beside its path or already overlapping it along the path do
        // not limit the move.
        return std::nullopt;
    }

    // Obstacles never push a unit back, but the edge can. Moving left with a buffer of 5, a unit
    // at 50 and an obstacle ending at 30 with padding 2 may go min(20 - 2, 45) = 18. A unit at 2
    // gets -3, which offset() turns into a move of 3 to the right.
    double limit(const Rect& u, const std::vector<Rect>& obstacles) const {
        double obstacleLimit = std::numeric_limits<double>::infinity();
        for (const Rect& o : obstacles) {
            if (std::optional<double> g = obstacleGap(u, o)) {
                obstacleLimit = std::min(obstacleLimit, std::max(0.0, *g - pad));
            }
        }
        return std::min(obstacleLimit, gap(u));
    }

    Point offset(double d) const {
        switch (edge) {
            case Edge::Left:
                return {-d, 0};
            case Edge::Right:
                return {d, 0};
            case Edge::Top:
                return {0, d};
            case Edge::Bottom:
                return {0, -d};
        }
        return {};
    }
};

// A unit without finite bounds stays where it is.
void giveOffset(std::map<std::string, Point>& offsets, const MacArrange::Unit& unit, Point d) {
    if (!isFinite(d)) {
        return;
    }
    for (const std::string& id : unit.ids) {
        offsets[id] = d;
    }
}

}  // namespace

void MacArrange::pack(MacWS& ws) const {
    std::optional<ArrangeSelection> selection = arrangeSelection(ws);
    if (!selection) {
        return;
    }
    const double w = ws.bedW();
    const double h = ws.bedH();
    const double buf = nonNegative(edgeBuffer_);
    const double pad = nonNegative(padding_);
    std::vector<Unit> units = arrangeUnitsForEdgeMove(selection->moving, lockInner_);
    sortRectsTallestFirst(units);

    double x = buf;
    double y = buf;
    double rowHeight = 0;
    bool overflow = false;
    std::map<std::string, Point> offsets;
    for (const Unit& unit : units) {
        const double uw = unit.box.width;
        const double uh = unit.box.height;
        // A row wraps only when it already holds a unit, so one wider than the bed does not leave
        // an empty row behind. With a bed of 100, buffer 5, padding 2 and widths 40, 40 and 20,
        // the units start at 5 and 47; the third would end at 109, past 95, and starts a new row.
        if (x > buf + kFit && x + uw > w - buf + kFit) {
            y += rowHeight + pad;
            x = buf;
            rowHeight = 0;
        }
        // A unit that does not fit is still placed; only the message changes.
        if (x + uw > w - buf + kFit || y + uh > h - buf + kFit) {
            overflow = true;
        }
        giveOffset(offsets, unit, {x - unit.box.minX(), y - unit.box.minY()});
        x += uw + pad;
        rowHeight = std::max(rowHeight, uh);
    }
    applyArrangeFrames(ws, offsets);
    if (overflow) {
        macFlash(ws, "部分对象超出工作区", "Not all objects fit in the work area");
    } else {
        // Counts units, so several ids moved as one unit count once.
        const std::string n = std::to_string(units.size());
        macFlash(ws, "已紧凑排列 " + n + " 个对象",
                 units.size() == 1 ? "Packed 1 object" : "Packed " + n + " objects");
    }
}

void MacArrange::moveToEdge(MacWS& ws, std::string_view direction) const {
    std::optional<ArrangeSelection> selection = arrangeSelection(ws);
    if (!selection) {
        return;
    }
    const EdgeFrame frame{edgeOf(direction), ws.bedW(), ws.bedH(), nonNegative(edgeBuffer_),
                          nonNegative(padding_)};
    std::vector<Unit> units = arrangeUnitsForEdgeMove(selection->moving, lockInner_);
    std::map<std::string, Point> offsets;
    if (moveAsGroup_) {
        // The whole group moves by the smallest distance any unit allows, which keeps the units'
        // positions relative to each other. An empty list gets 0 so that the distance stays
        // finite.
        double d = units.empty() ? 0 : std::numeric_limits<double>::infinity();
        for (const Unit& unit : units) {
            d = std::min(d, frame.limit(unit.box, selection->obstacles));
        }
        for (const Unit& unit : units) {
            giveOffset(offsets, unit, frame.offset(d));
        }
    } else {
        // The order follows the gap to the edge, because each unit becomes an obstacle for those
        // after it. Pushing left with buffer 5 and padding 2, units 10 wide at 20 and 50 on the
        // same height end at 5 and 17 when the nearer goes first.
        std::stable_sort(units.begin(), units.end(), [&](const Unit& a, const Unit& b) {
            return edgeGapCompare(frame.gap(a.box), frame.gap(b.box));
        });
        std::vector<Rect> obstacles = selection->obstacles;
        for (const Unit& unit : units) {
            const double d = frame.limit(unit.box, obstacles);
            const Point o = frame.offset(d);
            giveOffset(offsets, unit, o);
            // The obstacle is the box at its new place; the old one would stop later units too
            // early.
            Rect moved = unit.box;
            moved.x += o.x;
            moved.y += o.y;
            obstacles.push_back(moved);
        }
    }
    if (!applyArrangeFrames(ws, offsets)) {
        macFlash(ws, "已在边缘", "Already at the edge");
    }
}

}  // namespace pelkor

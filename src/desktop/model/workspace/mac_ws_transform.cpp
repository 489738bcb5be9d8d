// mac_ws_transform.cpp - Flip, rotate, align and distribute the selection.
#include "desktop/model/workspace/mac_ws.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/model/bars/arrange_units.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/workspace/element_offset.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {

// Turns, mirrors, aligns and spreads the selected elements in bed coordinates, where y grows
// upwards. The selection methods first gather what all elements share, such as bounds, pivots or
// offsets, and the element methods then apply it to one element at a time. Positions are measured
// with elementLocalBounds and changed with offsetElement, so turning or mirroring a group means a
// shift of each element plus a change of its own rotation or flip flag.
void MacWS::rotateSelection(bool undo, double angle) {
    const std::optional<Rect> bounds = selectionBounds();
    const std::vector<DesignElement> selected = selectedElements();
    const bool several = selected.size() > 1;
    // Without the rotation lock every unit turns about its own centre.
    std::map<std::string, Point> pivots;
    // With the lock on, the map stays empty and rotateElement falls back to the centre of the
    // common bounds.
    if (several && !arrange_.lockRotation()) {
        pivots = groupCentresById(selected, arrange_.lockInner());
    }
    editSelectedTexts(undo,
                      [&](DesignElement& e) { rotateElement(e, several, pivots, angle, bounds); });
}

void MacWS::rotateElement(DesignElement& element, bool several,
                          const std::map<std::string, Point>& pivots, double angle,
                          const std::optional<Rect>& bounds) {
    if (several) {
        std::optional<Point> pivot;
        if (auto it = pivots.find(element.id); it != pivots.end()) {
            pivot = it->second;
        } else if (bounds) {
            pivot = bounds->center();
        }
        if (pivot) {
            const Point c = elementLocalBounds(element).center();
            const double t = angle * std::numbers::pi / 180;
            const Point d = c - *pivot;
            // Moves only the element's centre round the pivot. With pivot (0,0), centre (10,0) and
            // 90 degrees it lands on (0,10), a shift of (-10,10).
            const Point turned{pivot->x + std::cos(t) * d.x - std::sin(t) * d.y,
                               pivot->y + std::sin(t) * d.x + std::cos(t) * d.y};
            offsetElement(element, turned.x - c.x, turned.y - c.y);
        }
    }
    // The result keeps its sign and stays within 360 either way: 350 + 20 gives 10, -350 - 20
    // gives -10.
    element.rotation = std::fmod(element.rotation + angle, 360);
}

void MacWS::flipElement(DesignElement& element, bool several, const std::optional<Rect>& bounds,
                        bool horizontal) {
    if (several && bounds) {
        const Rect b = elementLocalBounds(element);
        if (horizontal) {
            // Mirrors the centre across the group's middle: with the middle at 50, a centre at 30
            // moves by 40 to 70.
            offsetElement(element, 2 * (bounds->midX() - b.midX()), 0);
        } else {
            offsetElement(element, 0, 2 * (bounds->midY() - b.midY()));
        }
    }
    // A mirror image turns the other way, so 30 degrees become -30. The test keeps 0 from becoming
    // -0.
    if (element.rotation != 0) {
        element.rotation = -element.rotation;
    }
    if (horizontal) {
        element.flipH = !element.flipH;
    } else {
        element.flipV = !element.flipV;
    }
}

void MacWS::align(std::string_view mode) {
    const std::size_t n = selectedElements().size();
    if (n == 0) {
        return;
    }
    // A single element is aligned to the bed, several to their common bounds.
    const Rect reference = n == 1 ? Rect{0, 0, bedW(), bedH()} : selectionBounds().value_or(Rect{});
    alignSelection(true, mode, reference);
}

void MacWS::alignElement(DesignElement& element, std::string_view mode, const Rect& reference) {
    const Rect b = elementLocalBounds(element);
    double dx = 0;
    double dy = 0;
    if (mode == "left") {
        dx = reference.minX() - b.x;
    } else if (mode == "right") {
        dx = reference.maxX() - (b.x + b.width);
    } else if (mode == "hcenter") {
        dx = reference.midX() - b.midX();
    } else if (mode == "top") {
        // Top is the larger y: with a reference up to 300 and an element from 20 to 70, dy is 230.
        dy = reference.maxY() - (b.y + b.height);
    } else if (mode == "bottom") {
        dy = reference.minY() - b.y;
    } else if (mode == "vcenter") {
        dy = reference.midY() - b.midY();
    } else if (mode == "center") {
        dx = reference.midX() - b.midX();
        dy = reference.midY() - b.midY();
    } else {
        // An unknown mode leaves the element where it is.
        return;
    }
    offsetElement(element, dx, dy);
}

void MacWS::distribute(bool horizontal) {
    struct Entry {
        std::string id;
        double centre;
    };
    std::vector<Entry> entries;
    for (const DesignElement& e : selectedElements()) {
        const Rect b = elementLocalBounds(e);
        entries.push_back({e.id, horizontal ? b.midX() : b.midY()});
    }
    const std::size_t n = entries.size();
    // The two outermost centres stay put, so fewer than three leave nothing to move; n - 1 below
    // is also never zero.
    if (n < 3) {
        return;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.centre < b.centre; });
    const double first = entries.front().centre;
    const double last = entries.back().centre;
    std::map<std::string, double> offsets;
    for (std::size_t i = 0; i < n; ++i) {
        // Spaces the centres evenly, not the gaps: centres 0, 10 and 100 give the middle one the
        // target 50 and the offset 40.
        const double target =
            (last - first) * static_cast<double>(i) / static_cast<double>(n - 1) + first;
        offsets[entries[i].id] = target - entries[i].centre;
    }
    shiftSelectionByMap(true, offsets, horizontal);
}

void MacWS::shiftElementByMap(DesignElement& element, const std::map<std::string, double>& offsets,
                              bool horizontal) {
    auto it = offsets.find(element.id);
    // An element without an entry in the map is not moved.
    const double d = it != offsets.end() ? it->second : 0;
    if (horizontal) {
        offsetElement(element, d, 0);
    } else {
        offsetElement(element, 0, d);
    }
}

}  // namespace pelkor

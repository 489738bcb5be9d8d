// geometry_checks.cpp - The geometry core's own checks plus the turn of an element about a point.
#include "selftest/model/geometry_checks.h"

#include <cmath>
#include <numbers>

#include "desktop/model/workspace/element_offset.h"
#include "gcode/check/check_lines.h"
#include "gcode/check/geometry_self_test.h"
#include "geometry/shapes/element_geometry.h"
#include "library/element_builders.h"

namespace pelkor {

std::vector<std::string> geometryCheckLines(const KeyValueStore& settings) {
    std::vector<std::string> lines = VectorOps::selfTest(settings);
    DesignElement square = shapeElement("rect", 5, -5, 10, 10, "engrave");
    const Rect box = elementLocalBounds(square);
    // The box runs from 5 to 15 in x and from -5 to 5 in y, so its centre is (10, 0).
    const Point c{box.midX(), box.midY()};
    const double a = std::numbers::pi / 2;
    const Point turned{c.x * std::cos(a) - c.y * std::sin(a),
                       c.x * std::sin(a) + c.y * std::cos(a)};
    // The turned centre is (0, 10), so the element moves by (-10, 10) without its corners being
    // turned.
    offsetElement(square, turned.x - c.x, turned.y - c.y);
    const Rect moved = elementLocalBounds(square);
    // The tolerance is needed because cos(π/2) in doubles is a tiny non-zero number, so the centre
    // does not land exactly on 0.
    appendCheckLine(std::abs(moved.midX() - 0) < 1e-6 && std::abs(moved.midY() - 10) < 1e-6,
                    "rotateAbout 90° (10,0)→(0,10)", lines);
    return lines;
}

}  // namespace pelkor

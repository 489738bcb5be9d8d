// element_translation_test.cpp - An element moved by the workspace's move is recognised with
// its shift; any other change is not a move.
#include "desktop/model/canvas/element_translation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/model/workspace/element_offset.h"
#include "geometry/shapes/bezier_flatten.h"

namespace pelkor {
namespace {

// Leaves the handles unset, which makes this a plain corner point.
PointF at(double x, double y) {
    PointF p;
    p.x = x;
    p.y = y;
    return p;
}

// Builds one sample per kind of geometry. "bez" is a name used only here: it gives a "path" that
// has curve handles. The place is the same for all kinds and is not fitted to the points.
DesignElement shape(const std::string& type) {
    DesignElement e;
    e.id = "el_" + type;
    e.type = type;
    e.x = 12.5;
    e.y = 30.25;
    if (type == "polyline") {
        e.points = std::vector<PointF>{at(1, 2), at(5, 2), at(5, 9)};
    } else if (type == "path") {
        e.paths = std::vector<std::vector<PointF>>{{at(1, 1), at(4, 1)}, {at(7, 7), at(8, 9)}};
    } else if (type == "bez") {
        e.type = "path";
        PointF a = at(0, 0);
        a.ox = 2;
        a.oy = 3;
        PointF b = at(10, 0);
        b.ix = 8;
        b.iy = -3;
        e.bez = std::vector<std::vector<PointF>>{{a, b}};
        // Fills the flattened sub-paths from the curve, so the element holds its outline twice and
        // a move must shift both alike.
        VectorOps::rebuildFromBez(e);  // its flattened sub-paths
    }
    return e;
}

TEST(ElementTranslation, StepsOfTheWorkspacesMoveAddUpToOneShift) {
    for (const char* type : {"rect", "ellipse", "text", "polyline", "path", "bez"}) {
        SCOPED_TRACE(type);
        const DesignElement from = shape(type);
        DesignElement to = from;
        // An unchanged element counts as a move by zero, not as "no move".
        EXPECT_EQ(elementTranslation(from, to), (Point{0, 0}));
        // Many small steps, as a drag makes them: their sums round unlike one shift.
        for (int i = 0; i < 40; ++i) {
            // 40 steps add up to 40 × 0.1 = 4 and 40 × -0.3 = -12, but with rounding errors that
            // differ from value to value. Comparing the shifts exactly would reject a real drag.
            offsetElement(to, 0.1, -0.3);
        }
        const std::optional<Point> by = elementTranslation(from, to);
        ASSERT_TRUE(by);
        EXPECT_NEAR(by->x, 4, 1e-9);
        EXPECT_NEAR(by->y, -12, 1e-9);
    }
}

TEST(ElementTranslation, AnyOtherChangeIsNoMove) {
    // Each change starts from a fresh polyline. The NaN case matters because NaN compares false
    // with everything, so a test for "too far apart" alone would let it through.
    const std::vector<std::pair<const char*, std::function<void(DesignElement&)>>> changes = {
        {"a wider box", [](DesignElement& e) { e.w += 1; }},
        {"turned", [](DesignElement& e) { e.rotation = 15; }},
        {"another mode", [](DesignElement& e) { e.mode = "cut"; }},
        {"one point moved alone",
         [](DesignElement& e) {
             // The whole shape moves by 2 first, so the place and the other points agree and only
             // the second point, at 2.5, gives the change away.
             offsetElement(e, 2, 2);
             (*e.points)[1].x += 0.5;
         }},
        {"a point more", [](DesignElement& e) { e.points->push_back(at(3, 3)); }},
        {"the place moved without the points", [](DesignElement& e) { e.x += 2; }},
        {"a point not finite", [](DesignElement& e) { e.x = std::nan(""); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const DesignElement from = shape("polyline");
        DesignElement to = from;
        change(to);
        EXPECT_FALSE(elementTranslation(from, to));
    }
    // A handle that comes or goes, in a Bézier outline moved otherwise whole.
    const DesignElement from = shape("bez");
    DesignElement to = from;
    offsetElement(to, 1, 1);
    (*to.bez)[0][0].ox.reset();
    // All coordinates still agree on a shift of (1, 1); only the missing handle makes this another
    // shape.
    EXPECT_FALSE(elementTranslation(from, to));
}

}  // namespace
}  // namespace pelkor

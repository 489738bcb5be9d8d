// editor_outline_test.cpp - A path's outline, sub-paths and Bézier form stay with the box the
// editor shows when it is copied.
#include <cmath>
#include <numbers>

#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"
#include "phone/model/editor/element_box.h"
#include "phone/model/editor/element_edits.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using EditorOutline = EditorTest;

PointF handled(double x, double y, double ox, double oy) {
    PointF p = pointAt(x, y);
    p.ox = ox;
    p.oy = oy;
    return p;
}

// A closed curved path as an import makes it: the Bézier form, its flattened sub-path and the
// box of that, about 100..140 × 57..90 mm.
DesignElement curvedPath() {
    DesignElement path = shapeAt("q", "path", 0, 0, 1, 1);
    path.mode = "cut";
    path.bez = std::vector<std::vector<PointF>>{
        {handled(100, 60, 120, 50), pointAt(140, 60), pointAt(120, 90)}};
    VectorOps::rebuildFromBez(path);
    return path;
}

// An open curve as an import makes it: a polyline of the flattened points beside its Bézier form.
DesignElement curvedPolyline() {
    DesignElement line = shapeAt("c", "polyline", 0, 0, 1, 1);
    line.bez = std::vector<std::vector<PointF>>{{handled(100, 60, 110, 90), pointAt(140, 70)}};
    VectorOps::rebuildFromBez(line);
    return line;
}

bool sameBox(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 &&
           std::abs(a.width - b.width) < 1e-6 && std::abs(a.height - b.height) < 1e-6;
}

// Every point the G-code burns (the outline turned and mirrored about its own box) lies in the
// box the editor shows once turned back and mirrored about that box, as its hit test does.
void expectOutlineInBox(const DesignElement& e, const std::string& route) {
    const Rect box = editorElementBox(e);
    EXPECT_TRUE(sameBox(elementLocalBounds(e), box)) << route;
    const Point c = box.center();
    const double a = -e.rotation * std::numbers::pi / 180;
    int points = 0;
    for (const VectorOps::Contour& contour : VectorOps::outline(e)) {
        for (Point q : contour.pts) {
            const Point d = q - c;
            Point p{c.x + d.x * std::cos(a) - d.y * std::sin(a),
                    c.y + d.x * std::sin(a) + d.y * std::cos(a)};
            p.x = e.flipH ? 2 * c.x - p.x : p.x;
            p.y = e.flipV ? 2 * c.y - p.y : p.y;
            const bool inside = p.x > box.x - 1e-6 && p.x < box.x + box.width + 1e-6 &&
                                p.y > box.y - 1e-6 && p.y < box.y + box.height + 1e-6;
            EXPECT_TRUE(inside) << route << ": " << q.x << ", " << q.y << " outside the box at "
                                << box.x << ", " << box.y;
            ++points;
        }
    }
    EXPECT_GT(points, 2) << route;
}

TEST_F(EditorOutline, ADuplicateTakesTheOutlineAndBezierFormWithItsBox) {
    for (const DesignElement& original : {curvedPath(), curvedPolyline()}) {
        ASSERT_TRUE(VectorOps::bezMatchesPoints(original)) << original.type;
        openWith({projectSelecting(original)});
        editor->handleTapped(SelectionHandle::Duplicate, false);
        ASSERT_EQ(stored().elements.size(), 2u);
        EXPECT_EQ(stored().elements[0], original) << original.type;
        const DesignElement copy = stored().elements[1];
        const Rect was = editorElementBox(original);
        EXPECT_TRUE(sameBox(editorElementBox(copy), {was.x + 8, was.y + 8, was.width, was.height}))
            << original.type;
        expectOutlineInBox(copy, "duplicate of a " + original.type);
        // The curve is the same one, handles and all, 8 mm over.
        const PointF& start = (*copy.bez)[0][0];
        EXPECT_NEAR(start.x, 108, 1e-9) << original.type;
        EXPECT_NEAR(*start.ox, (*original.bez)[0][0].ox.value() + 8, 1e-9) << original.type;
        EXPECT_NEAR(*start.oy, (*original.bez)[0][0].oy.value() + 8, 1e-9) << original.type;
        EXPECT_TRUE(VectorOps::bezMatchesPoints(copy)) << original.type;

        editor->undoDraft();
        EXPECT_EQ(stored().elements, std::vector{original}) << original.type;
        editor->redoDraft();
        ASSERT_EQ(stored().elements.size(), 2u);
        EXPECT_EQ(stored().elements[1], copy) << original.type;
    }
}

TEST_F(EditorOutline, ADuplicatedPolylineKeepsTheHandlesOfItsPoints) {
    DesignElement line = shapeAt("p", "polyline", 0, 0, 1, 1);
    line.points = std::vector{pointAt(10, 10), handled(20, 20, 25, 26)};
    openWith({projectSelecting(line)});
    editor->duplicateSelected();
    const DesignElement& copy = stored().elements.at(1);
    const PointF& end = copy.points->at(1);
    EXPECT_NEAR(end.x, 28, 1e-9);
    ASSERT_TRUE(end.ox && end.oy);
    EXPECT_NEAR(*end.ox, 33, 1e-9);
    EXPECT_NEAR(*end.oy, 34, 1e-9);
    EXPECT_FALSE(end.ix);
}

}  // namespace
}  // namespace pelkor::test

// editor_outline_test.cpp - A path's outline, sub-paths and Bézier form stay with the box the
// editor shows through every route that copies, moves, sizes, turns or mirrors it.
#include <cmath>
#include <functional>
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

// The copy, then each route of the editor in turn on it: the outline the G-code burns stays in
// the box the editor draws and grabs; routes that only move it keep the Bézier form exact.
TEST_F(EditorOutline, EveryRouteKeepsTheOutlineInTheBoxShown) {
    struct Route {
        const char* name;
        bool moves;  // only moves it: the Bézier form still flattens to the outline
        std::function<void(const DesignElement&)> run;
    };
    const auto handleDrag = [this](Point from, Point by) {
        drag(from, {from + by * 0.5, from + by});
    };
    const std::vector<Route> routes = {
        {"duplicate", true,
         [this](const DesignElement&) { editor->handleTapped(SelectionHandle::Duplicate, false); }},
        {"move", true,
         [this](const DesignElement& e) {
             const Point c = editorElementBox(e).center();
             drag(at(c.x, c.y), {at(c.x + 6, c.y - 3), at(c.x + 12, c.y - 5)});
         }},
        {"x field", true,
         [this](const DesignElement& e) { editor->commitDimension('x', e.id, 30); }},
        {"y field", true,
         [this](const DesignElement& e) { editor->commitDimension('y', e.id, 40); }},
        {"align", true, [this](const DesignElement&) { editor->alignSelected('c', 'm'); }},
        {"rotate tap", true,
         [this](const DesignElement&) { editor->handleTapped(SelectionHandle::Rotate, false); }},
        {"rotate field", true,
         [this](const DesignElement& e) { editor->commitDimension('r', e.id, 30); }},
        {"mirror", true, [this](const DesignElement& e) { editor->toggleFlipH(e.id); }},
        {"rotate drag", true,
         [&, this](const DesignElement& e) {
             handleDrag(editor->rotateHandleScreenPoint(e), {40, 25});
         }},
        {"flip", true, [this](const DesignElement& e) { editor->toggleFlipV(e.id); }},
        {"width field", false,
         [this](const DesignElement& e) { editor->commitDimension('w', e.id, 60); }},
        {"scale step", false,
         [this](const DesignElement&) { editor->handleTapped(SelectionHandle::Scale, true); }},
        {"scale drag", false,
         [&, this](const DesignElement& e) {
             handleDrag(editor->handleScreenPoint("se", e), {30, 20});
         }},
        {"corner drag", false,
         [&, this](const DesignElement& e) {
             handleDrag(editor->cornerScreenPoint("ne", e), {-15, 10});
         }},
    };
    for (const DesignElement& original : {curvedPath(), curvedPolyline()}) {
        openWith({projectSelecting(original)});
        bool exact = true;
        for (const Route& route : routes) {
            ASSERT_NE(editor->selectedElement(), nullptr) << route.name;
            const DesignElement selected = *editor->selectedElement();
            const std::size_t steps = editor->undoStack.size();
            route.run(selected);
            EXPECT_EQ(editor->undoStack.size(), steps + 1) << route.name;
            const std::string what = original.type + " after " + route.name;
            const DesignElement& now = *editor->selectedElement();
            ASSERT_TRUE(stored().selectedId == now.id) << what;
            expectOutlineInBox(now, what);
            exact = exact && route.moves;
            if (exact) {
                EXPECT_TRUE(VectorOps::bezMatchesPoints(now)) << what;
            }
        }
        // Undone step by step, then redone: every snapshot holds the outline in its box.
        while (!editor->undoStack.empty()) {
            editor->undoDraft();
            for (const DesignElement& e : stored().elements) {
                expectOutlineInBox(e, original.type + " undone");
            }
        }
        EXPECT_EQ(stored().elements, std::vector{original});
        while (!editor->redoStack.empty()) {
            editor->redoDraft();
            for (const DesignElement& e : stored().elements) {
                expectOutlineInBox(e, original.type + " redone");
            }
        }
        EXPECT_EQ(stored().elements.size(), 2u);
    }
}

// A long curve is flattened in the most steps whatever its size, so a scaled copy of the points
// is still the flattened Bézier form when that form is scaled with them.
TEST_F(EditorOutline, SizingALongCurveKeepsItsBezierForm) {
    DesignElement curve = shapeAt("c", "polyline", 0, 0, 1, 1);
    curve.bez = std::vector<std::vector<PointF>>{{handled(40, 40, 100, 160), pointAt(200, 60)}};
    VectorOps::rebuildFromBez(curve);
    ASSERT_EQ(curve.points->size(), 401u);
    const std::vector<std::pair<const char*, std::function<void(const DesignElement&)>>> routes{
        {"scale step",
         [this](const DesignElement&) { editor->handleTapped(SelectionHandle::Scale, false); }},
        {"width field",
         [this](const DesignElement& e) { editor->commitDimension('w', e.id, 150); }},
        {"scale drag",
         [this](const DesignElement& e) {
             const Point from = editor->handleScreenPoint("se", e);
             drag(from, {from + Point{10, 6}, from + Point{20, 12}});
         }},
        {"corner drag",
         [this](const DesignElement& e) {
             const Point from = editor->cornerScreenPoint("ne", e);
             drag(from, {from + Point{-8, 4}, from + Point{-16, 8}});
         }},
    };
    for (const auto& [name, run] : routes) {
        openWith({projectSelecting(curve)});
        run(curve);
        const DesignElement& sized = stored().elements.at(0);
        EXPECT_NE(editorElementBox(sized).width, editorElementBox(curve).width) << name;
        EXPECT_TRUE(VectorOps::bezMatchesPoints(sized)) << name;
    }
}

// A stored path whose box lies away from its sub-paths (an older copy's) opens with the box on
// the outline, its sub-path list still the one the store holds.
TEST_F(EditorOutline, ADraftFitsAPathsBoxToItsSubPaths) {
    DesignElement path = curvedPath();
    const Rect outline = elementLocalBounds(path);
    path.x += 8;
    path.y += 8;
    openWithElements({path});
    const DesignElement& opened = editor->draft->elements.at(0);
    EXPECT_TRUE(sameBox(editorElementBox(opened), outline))
        << opened.x << ", " << opened.y << " " << opened.w << " × " << opened.h;
    expectOutlineInBox(opened, "opened");
    EXPECT_TRUE(opened.paths.sharesWith(stored().elements.at(0).paths));
}

}  // namespace
}  // namespace pelkor::test

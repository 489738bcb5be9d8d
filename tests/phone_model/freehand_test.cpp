// freehand_test.cpp - Stroke smoothing and the eraser's cut, alone and through the canvas drag.
#include <cmath>
#include <limits>

#include "phone/model/editor/freehand.h"
#include "phone_model/editor_fixture.h"
#include "platform/key_value_store.h"

namespace pelkor::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<PointF> pts(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<PointF> out;
    for (auto [x, y] : xy) {
        out.push_back(pointAt(x, y));
    }
    return out;
}

// The name Draw matters: the eraser cuts a polyline that has it and leaves one named otherwise.
// The 1 × 1 box does not match the points; boxes checked after an erase are computed from the
// points.
DesignElement stroke(std::string id, std::vector<PointF> points, std::string type = "draw") {
    DesignElement e = shapeAt(std::move(id), std::move(type), 0, 0, 1, 1);
    e.name = "Draw";
    e.points = std::move(points);
    return e;
}

TEST(Freehand, SmoothingClosesSimplifiesAndDropsBadPoints) {
    std::vector<PointF> line;
    for (int i = 0; i <= 20; ++i) {
        line.push_back(pointAt(i * 0.5, 0));
    }
    struct Case {
        const char* name;
        std::vector<PointF> in;
        std::vector<PointF> out;
        bool closed;
    };
    // A stroke closes when its ends are at most 2 mm apart and its path is long enough: 3 + 3 + 3
    // + 1 = 10 mm closes, 3.5 mm does not. Closing makes the first point the last one too. The
    // sliver would close by these rules, but three points with the first repeated enclose nothing,
    // so it is reported open.
    const Case cases[] = {
        {"ends 2 mm apart, 10 mm long", pts({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 2}}),
         pts({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}), true},
        {"ends 2.01 mm apart", pts({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 2.01}}),
         pts({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 2.01}}), false},
        {"a loop under 8 mm", pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}}),
         pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}}), false},
        {"collinear points", line, pts({{0, 0}, {10, 0}}), false},
        {"a sliver that simplifies to 3", pts({{0, 0}, {5, 0}, {2, 0}, {0, 1}}),
         pts({{0, 0}, {5, 0}, {0, 0}}), false},
        {"non-finite points", pts({{kNaN, 1}, {1, 1}, {2, kInf}}), pts({{1, 1}}), false},
    };
    for (const Case& c : cases) {
        const SmoothedStroke s = smoothStroke(c.in, false);
        EXPECT_EQ(s.points, c.out) << c.name;
        EXPECT_EQ(s.closed, c.closed) << c.name;
    }
    // Smoothing cuts the square's corners and keeps the ring closed on its first point.
    const SmoothedStroke round = smoothStroke(pts({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 2}}), true);
    EXPECT_TRUE(round.closed);
    EXPECT_EQ(round.points.front(), round.points.back());
    EXPECT_GT(round.points.size(), 5u);
    // No point may come within 0.5 mm of a corner; one that did would mean the corner was kept.
    for (const PointF& p : round.points) {
        for (const PointF& corner : pts({{0, 0}, {3, 0}, {3, 3}, {0, 3}})) {
            EXPECT_GT(std::hypot(p.x - corner.x, p.y - corner.y), 0.5);
        }
    }
}

TEST(Freehand, TheSmoothingSwitchIsTrueUnlessStoredFalse) {
    // Declared before the store, so the directory object outlives the open database.
    TempDir temp;
    KeyValueStore kv(temp.path() / "kv.sqlite3");
    EXPECT_TRUE(smoothDrawEnabled(kv));
    struct Case {
        KvValue stored;
        bool enabled;
    };
    // A stored boolean false is what switches smoothing off. Text and numbers, 0 included, are of
    // another type and leave it on, as does a missing key.
    for (const Case& c : {Case{false, false}, Case{true, true}, Case{std::string("no"), true},
                          Case{std::int64_t{0}, true}, Case{0.0, true}}) {
        kv.set(kSmoothDrawKey, c.stored);
        EXPECT_EQ(smoothDrawEnabled(kv), c.enabled) << c.stored.index();
    }
}

// The circle of radius 2 around x 10 removes 8 to 12. The first piece keeps the id and the second
// gets a new one; both inherit type, name and mode. Boxes are made anew from the points: x 12 and
// w 8 for the second, with height 1 for a flat line.
TEST(Freehand, AnEraseThroughTheMiddleLeavesTwoPieces) {
    std::vector<DesignElement> list{stroke("s", pts({{0, 0}, {20, 0}}))};
    list[0].mode = "cut";
    ASSERT_TRUE(eraseStrokesAt(list, 10, 0, 2));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "s");
    EXPECT_EQ(list[1].id.rfind("el_", 0), 0u);
    EXPECT_EQ(list[1].id.size(), 13u);
    for (const DesignElement& e : list) {
        EXPECT_EQ(e.type, "draw");
        EXPECT_EQ(e.name, "Draw");
        EXPECT_EQ(e.mode, "cut");
        EXPECT_EQ(e.h, 1);  // at least 1 mm
    }
    EXPECT_EQ(list[0].points->front(), pointAt(0, 0));
    EXPECT_NEAR(list[0].points->back().x, 8, 1e-9);  // on the circle: kept
    EXPECT_NEAR(list[1].points->front().x, 12, 1e-9);
    EXPECT_EQ(list[1].points->back(), pointAt(20, 0));
    EXPECT_NEAR(list[1].x, 12, 1e-9);
    EXPECT_NEAR(list[1].w, 8, 1e-9);
}

TEST(Freehand, ARingCutJoinsAcrossItsSeam) {
    const std::vector<PointF> ring = pts({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}});
    struct Case {
        double x, y;
        PointF front, back;
        std::size_t count;  // the corners kept and the two ends; no seam point twice
    };
    // Both cuts leave one open piece. At (10, 20) it runs from (8, 20) through the corners (0,
    // 20), (0, 0), (20, 0) and (20, 20) to (12, 20), six points with the seam (0, 0) once. At the
    // seam the corner (0, 0) itself is erased, so three corners and two ends remain.
    for (const Case& c : {Case{10, 20, pointAt(8, 20), pointAt(12, 20), 6},  // off the seam
                          Case{0, 0, pointAt(2, 0), pointAt(0, 2), 5}}) {    // at the seam
        std::vector<DesignElement> list{stroke("r", ring, "polyline")};
        ASSERT_TRUE(eraseStrokesAt(list, c.x, c.y, 2));
        ASSERT_EQ(list.size(), 1u) << c.x;
        // The ring is no longer closed, so the polyline becomes a draw stroke, under its old id.
        EXPECT_EQ(list[0].type, "draw");
        EXPECT_EQ(list[0].id, "r");
        EXPECT_NEAR(list[0].points->front().x, c.front.x, 1e-9);
        EXPECT_NEAR(list[0].points->front().y, c.front.y, 1e-9);
        EXPECT_NEAR(list[0].points->back().x, c.back.x, 1e-9);
        EXPECT_NEAR(list[0].points->back().y, c.back.y, 1e-9);
        EXPECT_EQ(list[0].points->size(), c.count);
    }
}

TEST(Freehand, TheEraserLeavesWhatItMayNotCut) {
    DesignElement hidden = stroke("h", pts({{0, 0}, {20, 0}}));
    hidden.visible = false;
    DesignElement locked = stroke("l", pts({{0, 0}, {20, 0}}));
    locked.locked = true;
    DesignElement other = stroke("o", pts({{0, 0}, {20, 0}}), "polyline");
    other.name = "Outline";
    const DesignElement open = stroke("d", pts({{0, 0}, {20, 0}}));
    struct Case {
        const char* name;
        DesignElement e;
        double x, y;
    };
    // An erase that cuts nothing returns false and leaves the list equal to what it was. The last
    // case misses narrowly: the line is 2.1 mm away with a radius of 2.
    for (const Case& c : {Case{"hidden", hidden, 10, 0}, Case{"locked", locked, 10, 0},
                          Case{"not drawn", other, 10, 0}, Case{"far", open, 10, 9},
                          Case{"near, nothing inside", open, 10, 2.1}}) {
        std::vector<DesignElement> list{c.e};
        EXPECT_FALSE(eraseStrokesAt(list, c.x, c.y, 2)) << c.name;
        EXPECT_EQ(list, std::vector{c.e}) << c.name;
    }
    // Erasing all of it, or leaving only crumbs under 0.2 mm, removes the stroke.
    for (double radius : {3.0, 0.45}) {
        // The 1 mm stroke lies wholly within radius 3; with 0.45 two ends of 0.05 mm remain, which
        // are dropped. The other element runs through the same spot and survives because of its
        // name.
        std::vector<DesignElement> list{stroke("d", pts({{0, 0}, {1, 0}})), other};
        EXPECT_TRUE(eraseStrokesAt(list, 0.5, 0, radius)) << radius;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].id, "o");
    }
}

TEST(Freehand, ATurnedStrokeIsCutWhereItIsDrawn) {
    DesignElement turned = stroke("t", pts({{0, 0}, {20, 0}}));
    turned.rotation = 90;  // about (10, 0.5): drawn from (10.5, -9.5) up to (10.5, 10.5)
    turned.flipH = true;
    std::vector<DesignElement> list{turned};
    // The eraser is placed where the stroke is seen. The pieces are stored as drawn, with rotation
    // and mirror worked into the points, so both are reset; leaving them set would turn the pieces
    // twice.
    ASSERT_TRUE(eraseStrokesAt(list, 10.5, 0.5, 2));
    ASSERT_EQ(list.size(), 2u);
    for (const DesignElement& e : list) {
        EXPECT_EQ(e.rotation, 0);
        EXPECT_FALSE(e.flipH);
        for (const PointF& p : *e.points) {
            EXPECT_NEAR(p.x, 10.5, 1e-9);
            EXPECT_TRUE(p.y <= -1.5 + 1e-9 || p.y >= 2.5 - 1e-9) << p.y;
        }
    }
    // Mirrored, the stroke's first point ends up at the top.
    EXPECT_NEAR(list[0].points->front().y, 10.5, 1e-9);
}

// ---- Through the canvas

using EditorFreehand = EditorTest;

// The tap must also keep the earlier selection, as no element was made to take its place.
TEST_F(EditorFreehand, ADrawTapLeavesNoElementAndNoUndoStep) {
    Project p;
    p.id = "proj_main";
    p.elements = {shapeAt("r", "rect", 10, 10, 20, 20)};
    p.selectedId = "r";
    openWith({p});
    editor->toolTapped("draw");
    // Under 0.15 mm from the touch-down: still a tap.
    drag(at(100, 100), {at(100.1, 100)});
    EXPECT_EQ(editor->draft->elements.size(), 1u);
    EXPECT_EQ(editor->draft->selectedId, "r");
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_TRUE(editor->liveStroke.empty());
}

TEST_F(EditorFreehand, AStrokeIsSmoothedStoredAndReported) {
    openWithElements({});
    // Without smoothing the point counts in the log are exact: the touch-down and 11 moves make 12
    // raw points, and a straight line needs just its two ends.
    kv.setBool(kSmoothDrawKey, false);
    editor->toolTapped("draw");
    std::vector<Point> path;
    for (int i = 1; i <= 11; ++i) {
        path.push_back(at(50 + i * 2, 50));
    }
    testing::internal::CaptureStdout();
    drag(at(50, 50), path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PKDraw stroke raw=12 final=2 closed=false\n");
    ASSERT_EQ(stored().elements.size(), 1u);
    const DesignElement& e = stored().elements[0];
    EXPECT_EQ(e.type, "draw");
    EXPECT_EQ(e.name, "Draw");
    EXPECT_EQ(e.id.rfind("el_", 0), 0u);
    EXPECT_EQ(stored().selectedId, e.id);
    EXPECT_NEAR(e.x, 50, 0.01);
    EXPECT_NEAR(e.w, 22, 0.01);
    EXPECT_EQ(editor->undoStack.size(), 1u);

    // A stroke whose ends meet becomes a closed polyline that the eraser still cuts.
    testing::internal::CaptureStdout();
    // The last point is 1 mm from the first, so the ring closes and its end moves onto the start;
    // the count stays 5.
    drag(at(100, 100), {at(120, 100), at(120, 120), at(100, 120), at(100, 101)});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PKDraw stroke raw=5 final=5 closed=true\n");
    ASSERT_EQ(stored().elements.size(), 2u);
    EXPECT_EQ(stored().elements[1].type, "polyline");
    EXPECT_EQ(stored().elements[1].name, "Draw");
    editor->toolTapped("eraser");
    // Crosses the edge at y 120. A ring cut once gives one piece, so the number of elements stays
    // 2.
    drag(at(110, 125), {at(110, 115)});
    ASSERT_EQ(stored().elements.size(), 2u);
    EXPECT_EQ(stored().elements[1].type, "draw");
}

TEST_F(EditorFreehand, AnEraserDragSplitsAStrokeInOneUndoStep) {
    openWithElements({stroke("s", pts({{20, 50}, {120, 50}}))});
    editor->setEraserMm(2);
    editor->toolTapped("eraser");
    // A fast move: sampled every millimetre, so the cut runs the whole way.
    drag(at(60, 60), {at(60, 40)});
    ASSERT_EQ(stored().elements.size(), 2u);
    // Neither end of the move is within 2 mm of the line at y 50; the samples between them make
    // the cut from 58 to 62.
    EXPECT_NEAR(stored().elements[0].points->back().x, 58, 1e-6);
    EXPECT_NEAR(stored().elements[1].points->front().x, 62, 1e-6);
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_FALSE(editor->eraserAt);
    editor->undoDraft();
    EXPECT_EQ(stored().elements.size(), 1u);
}

TEST_F(EditorFreehand, AnEraserDragThatCutsNothingLeavesNoTrace) {
    openWithElements({stroke("s", pts({{20, 50}, {120, 50}}))});
    editor->toolTapped("draw");
    drag(at(20, 150), {at(40, 150)});  // one undo step to keep
    editor->undoDraft();
    editor->redoDraft();
    ASSERT_EQ(editor->undoStack.size(), 1u);
    const Project before = stored();
    // Moves the clock, so that a write to the store would show as a new update time.
    executor.advance(Millis{5});
    editor->toolTapped("eraser");
    drag(at(60, 100), {at(70, 100), at(80, 100)});
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_EQ(stored(), before);  // not even the update time moved
}

TEST_F(EditorFreehand, TheEraserRadiusIsClampedAndErasingAllClearsTheSelection) {
    openWithElements({});
    struct Case {
        double stored, used;
    };
    for (const Case& c : {Case{0.5, 1}, Case{25, 10}, Case{4, 4}, Case{kNaN, 1}}) {
        // The size is limited on the way to the radius: 25 works as 10 and NaN as 1.
        editor->setEraserMm(c.stored);
        EXPECT_EQ(editor->eraserRadiusMm(), c.used) << c.stored;
    }
    Project p;
    p.id = "proj_main";
    p.elements = {stroke("s", pts({{50, 50}, {55, 50}}))};
    p.selectedId = "s";
    openWith({p});
    // Used as 10 mm, which covers the stroke from 50 to 55 around the tap at 52. Its id must not
    // stay selected once the element is gone.
    editor->setEraserMm(25);
    editor->toolTapped("eraser");
    tap(at(52, 50));
    EXPECT_TRUE(stored().elements.empty());
    EXPECT_FALSE(stored().selectedId);
}

}  // namespace
}  // namespace pelkor::test

// stroke_eraser_test.cpp - The eraser: which strokes it cuts, the pieces it leaves and where
// they stay, rotated and flipped strokes included.
#include <gtest/gtest.h>

#include "app/store/app_store.h"
#include "desktop/model/canvas/stroke_eraser.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {
namespace {

using test::anchor;
using test::WorkspaceTest;

// Erases at one point of a stroke and compares the pieces that remain in the active project with
// point lists worked out by hand. The helper strokes share one fixed 40 × 1 frame, whatever their
// points are, and the fixture opens them and then counts store changes, so a test can tell an
// erase that wrote from one that did nothing. Points are compared as stored for upright strokes,
// and through the element's world transform where rotation or flipping moves them away from their
// stored place.
DesignElement stroke(std::string id, std::string type, std::vector<Point> points) {
    DesignElement e;
    e.id = std::move(id);
    e.type = std::move(type);
    std::vector<PointF> pts;
    for (const Point p : points) {
        pts.push_back(anchor(p.x, p.y));
    }
    e.points = std::move(pts);
    e.x = 0;
    e.y = 0;
    e.w = 40;
    e.h = 1;
    return e;
}

// The 10 mm spacing is more than twice the 3 mm reach, so a single press can take at most one of
// these points.
const std::vector<Point> kFive{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};

std::vector<Point> pointsOf(const DesignElement& e) {
    std::vector<Point> out;
    for (const PointF& p : e.points.value_or(std::vector<PointF>{})) {
        out.push_back({p.x, p.y});
    }
    return out;
}

class EraserTest : public WorkspaceTest {
  protected:
    MacWS& openStrokes(std::vector<DesignElement> elements) {
        MacWS& w = openWithElements(std::move(elements));
        // Reset and connected after the project is open, so that opening it does not count; what
        // follows in the test is the eraser's own doing.
        writes = 0;
        watch = store->changed().connect([this](StoreChange) { ++writes; });
        return w;
    }
    int writes = 0;
    Connection watch;
};

TEST_F(EraserTest, APointInTheMiddleSplitsTheStrokeInPlace) {
    DesignElement before = test::rectAt("before", 100, 100, 5, 5);
    DesignElement after = test::rectAt("after", 100, 100, 5, 5);
    DesignElement line = stroke("line", "polyline", kFive);
    line.layer = 4;
    line.groupId = "grp_G";
    MacWS& w = openStrokes({before, line, after});
    // The press is 1 mm from (20, 0) and about 10.05 mm from its neighbours: just the middle point
    // goes, leaving two runs of two points.
    eraseNearPoint(w, {20, 1});
    const std::vector<DesignElement>& list = active().elements;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].id, "before");
    EXPECT_EQ(list[3].id, "after");
    EXPECT_EQ(pointsOf(list[1]), (std::vector<Point>{{0, 0}, {10, 0}}));
    EXPECT_EQ(pointsOf(list[2]), (std::vector<Point>{{30, 0}, {40, 0}}));
    for (const DesignElement& piece : {list[1], list[2]}) {
        EXPECT_NE(piece.id, "line");
        // rfind with position 0 looks at the start of the string alone, so this is a prefix test.
        EXPECT_EQ(piece.id.rfind("el_", 0), 0u);
        EXPECT_EQ(piece.type, "polyline");
        EXPECT_EQ(piece.layer, 4);
        EXPECT_EQ(piece.groupId, "grp_G");
        EXPECT_EQ(piece.w, 10);
        EXPECT_EQ(piece.h, 1);  // refitted, at least 1 mm
    }
    // Each piece gets a box of its own: the second starts at its first remaining point, x = 30,
    // not at the old stroke's origin.
    EXPECT_EQ(list[1].x, 0);
    EXPECT_EQ(list[2].x, 30);
    EXPECT_NE(list[1].id, list[2].id);
    // Removing the stroke and inserting both pieces must reach the store as a single change.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(w.undoStack().empty());  // the press takes the gesture's one snapshot
}

TEST_F(EraserTest, RunsAndWhatIsLeftOfThem) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        Point at;
        std::vector<std::vector<Point>> pieces;
    };
    // A run of neighbouring kept points survives if it has at least two. In the one-point case the
    // three points at x = 0 lie within 1 mm of the press, which leaves (20, 0) and (20, 1) each
    // alone between erased neighbours, so nothing remains. In the closed outline (20, 0) goes; its
    // ends share (0, 0) but stay two pieces rather than one joined run.
    const std::vector<Case> cases = {
        {"the first point only shortens", kFive, {0, 0}, {{{10, 0}, {20, 0}, {30, 0}, {40, 0}}}},
        {"the last point only shortens", kFive, {41, 0}, {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}}},
        {"all points within: removed", {{0, 0}, {1, 0}, {2, 1}}, {1, 0}, {}},
        {"kept runs of one point: removed", {{0, 0}, {20, 0}, {0, 1}, {20, 1}, {0, 2}}, {0, 1}, {}},
        {"exactly 3.0 away is erased", kFive, {20, 3}, {{{0, 0}, {10, 0}}, {{30, 0}, {40, 0}}}},
        {"a closed outline does not join across its ends",
         {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}},
         {20, 0},
         {{{0, 0}, {10, 0}}, {{20, 10}, {0, 10}, {0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openStrokes({stroke("s", "draw", c.points)});
        eraseNearPoint(*ws, c.at);
        std::vector<std::vector<Point>> got;
        for (const DesignElement& e : active().elements) {
            EXPECT_EQ(e.type, "draw");
            got.push_back(pointsOf(e));
        }
        EXPECT_EQ(got, c.pieces);
    }
}

TEST_F(EraserTest, OnlyVisibleUnlockedStrokesAreTouched) {
    DesignElement hidden = stroke("hidden", "draw", kFive);
    hidden.visible = false;
    DesignElement locked = stroke("locked", "draw", kFive);
    locked.locked = true;
    DesignElement path = stroke("path", "path", kFive);
    path.paths = std::vector<std::vector<PointF>>{*path.points};
    DesignElement text = test::textAt("text", 15, -2, "W");
    MacWS& w = openStrokes({hidden, locked, path, test::rectAt("rect", 18, -2, 4, 4), text,
                            stroke("empty", "draw", {})});
    // A copy, since a reference to the live list would compare it with itself afterwards.
    const std::vector<DesignElement> before = active().elements;
    // This point lies on the middle point of the hidden, locked and path elements and inside the
    // rectangle, so distance alone would not spare them.
    eraseNearPoint(w, {20, 0});
    eraseNearPoint(w, {200, 150});  // over empty canvas
    EXPECT_EQ(active().elements, before);
    EXPECT_EQ(writes, 0);
}

// Where the stroke's points are drawn: the stored points through its frame's transform.
std::vector<Point> drawnPoints(const DesignElement& e) {
    const Affine t = elementWorldTransform(e);
    std::vector<Point> out;
    for (const Point p : pointsOf(e)) {
        out.push_back(t.map(p));
    }
    return out;
}

void expectNear(const std::vector<Point>& got, const std::vector<Point>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

TEST_F(EraserTest, RotatedAndFlippedStrokesAreErasedWhereTheyAreDrawn) {
    DesignElement turned = stroke("turned", "draw", kFive);
    turned.rotation = 90;
    DesignElement mirrored =
        stroke("mirrored", "draw", {{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 0}});
    mirrored.flipH = true;
    for (const DesignElement& s : {turned, mirrored}) {
        SCOPED_TRACE(s.id);
        // Taken from the local copy before erasing, in stroke order. The mirrored points lie
        // symmetrically about x = 20, so dropping the wrong end would leave the same positions
        // reversed in part; comparing in order tells the two apart.
        const std::vector<Point> drawn = drawnPoints(s);
        openStrokes({s});
        // The pointer on the drawn first point, far from where that point is stored.
        ASSERT_GT(distance(drawn.front(), pointsOf(s).front()), 2 * kEraserRadius);
        eraseNearPoint(*ws, drawn.front());
        ASSERT_EQ(active().elements.size(), 1u);
        const DesignElement& piece = active().elements.front();
        // The turn and the flip have moved into the piece's points. Keeping them on the element as
        // well would apply them twice, and about the centre of a new, smaller box.
        EXPECT_EQ(piece.rotation, 0);
        EXPECT_FALSE(piece.flipH);
        EXPECT_FALSE(piece.flipV);
        // The rest stays exactly where it was drawn.
        expectNear(drawnPoints(piece), std::vector<Point>(drawn.begin() + 1, drawn.end()));
    }
}

TEST_F(EraserTest, NothingWithoutAStoreOrAProject) {
    MacWS& w = makeWorkspace();
    // This call has no expectation of its own: it has to return normally. The counter covers the
    // second call, on a project without elements.
    eraseNearPoint(w, {0, 0});
    openStrokes({});
    eraseNearPoint(*ws, {0, 0});
    EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace pelkor

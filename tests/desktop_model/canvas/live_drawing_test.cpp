// live_drawing_test.cpp - The live changes of the shape being drawn: frame, ends, a change in
// place, appended points and the click placement, each written straight to the store.
#include <gtest/gtest.h>

#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/canvas/live_drawing.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::anchor;
using test::rectAt;
using test::WorkspaceTest;

// Each kind gets the same box, at (5, 6) and 7 by 8, so a test can tell a kept frame from a
// refitted one.
DesignElement typed(std::string id, std::string type) {
    DesignElement e = rectAt(std::move(id), 5, 6, 7, 8);
    e.type = std::move(type);
    return e;
}

class LiveDrawingTest : public WorkspaceTest {
  protected:
    // Starts counting only after the elements are open, so the writes of the set-up are not
    // included.
    MacWS& openLive() {
        MacWS& w = openWithElements({typed("rect", "rect"), typed("line", "line"),
                                     typed("poly", "polyline"), typed("draw", "draw")});
        watch = store->changed().connect([this](StoreChange) { ++writes; });
        return w;
    }
    int writes = 0;
    // Holds the connection to the store for the length of the test.
    Connection watch;
};

TEST_F(LiveDrawingTest, FrameAndEnds) {
    MacWS& w = openLive();
    setElementFrameLive(w, "rect", 1, 2, 30, 40);
    EXPECT_EQ(element("rect").x, 1);
    EXPECT_EQ(element("rect").y, 2);
    EXPECT_EQ(element("rect").w, 30);
    EXPECT_EQ(element("rect").h, 40);

    // A line keeps its frame; a polyline fits its box to the ends, at least 1 mm a side.
    setElementEndsLive(w, "line", {10, 10}, {40, 10});
    EXPECT_EQ(*element("line").points, (std::vector<PointF>{anchor(10, 10), anchor(40, 10)}));
    EXPECT_EQ(element("line").x, 5);
    EXPECT_EQ(element("line").w, 7);
    // The box runs from 10 to 40 in x, which gives a width of 30. The ends are level, so the
    // height would be 0 and is raised to 1.
    setElementEndsLive(w, "poly", {10, 10}, {40, 10});
    EXPECT_EQ(element("poly").x, 10);
    EXPECT_EQ(element("poly").w, 30);
    EXPECT_EQ(element("poly").h, 1);
    // Three calls, three writes: each live change reaches the store in a single write, and none
    // leaves an undo step.
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(LiveDrawingTest, PointsAppendedAndChangesInPlace) {
    MacWS& w = openLive();
    // The element has no points yet, so the first append has to create the list.
    appendElementPointLive(w, "draw", {3, 4});
    EXPECT_EQ(*element("draw").points, (std::vector<PointF>{anchor(3, 4)}));
    // The box follows the points: from (3, 4) to (13, 9) it is 10 wide and 5 high.
    appendElementPointLive(w, "draw", {13, 9});
    EXPECT_EQ(element("draw").points->size(), 2u);
    EXPECT_EQ(element("draw").x, 3);
    EXPECT_EQ(element("draw").w, 10);
    EXPECT_EQ(element("draw").h, 5);

    editElementByIdLive(w, "poly", [](DesignElement& e) {
        e.points = hexagonPoints({50, 50}, 10, 0);
        // Replacing the points does not touch the box; without this call it would keep its old
        // width of 7.
        refitIfPathLike(e);
    });
    // Six corners and the first one again, which closes the outline.
    EXPECT_EQ(element("poly").points->size(), 7u);
    EXPECT_EQ(element("poly").points->front(), element("poly").points->back());
    // At angle 0 two corners lie on the horizontal through the centre, so the width is twice the
    // radius.
    EXPECT_NEAR(element("poly").w, 20, 1e-9);
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(LiveDrawingTest, AClickPlacesTheKindsDefaultGeometry) {
    MacWS& w = openLive();
    // Only the size changes here, to 40 by 30; the click point does not move the rectangle.
    placeClickShapeLive(w, "rect", "rect", {70, 80});
    EXPECT_EQ(element("rect").x, 5);  // the corner stays
    EXPECT_EQ(element("rect").w, 40);
    EXPECT_EQ(element("rect").h, 30);
    placeClickShapeLive(w, "line", "line", {70, 80});
    // The default line runs 30 to the right of the click, from 70 to 100.
    EXPECT_EQ(*element("line").points, (std::vector<PointF>{anchor(70, 80), anchor(100, 80)}));
    placeClickShapeLive(w, "poly", "polygon", {70, 80});
    const std::vector<PointF>& hexagon = *element("poly").points;
    ASSERT_EQ(hexagon.size(), 7u);
    // The hexagon is centred on the click with a radius of 15: its first corner is at 70 + 15 = 85
    // and the opposite one, index 3, at 70 - 15 = 55.
    EXPECT_EQ(hexagon.front(), anchor(85, 80));
    EXPECT_EQ(hexagon.back(), hexagon.front());
    EXPECT_NEAR(hexagon[3].x, 55, 1e-9);
}

TEST_F(LiveDrawingTest, AnIdNoLongerThereChangesNothing) {
    MacWS& w = openLive();
    // A copy, so the later comparison is against the state before the calls.
    const std::vector<DesignElement> before = active().elements;
    setElementFrameLive(w, "gone", 1, 2, 3, 4);
    setElementEndsLive(w, "gone", {0, 0}, {1, 1});
    appendElementPointLive(w, "gone", {0, 0});
    placeClickShapeLive(w, "gone", "rect", {0, 0});
    EXPECT_EQ(active().elements, before);
    // An unknown id must not even cause an unchanged write, because listeners would be told of a
    // change that never happened.
    EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace pelkor

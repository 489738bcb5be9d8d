// xform_drag_test.cpp - Resizing, rotating and skewing the selection through its frame handles,
// with one undo step per drag.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/model/select/selection_frame.h"
#include "desktop/model/select/xform_drag.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {
namespace {

using test::polylineOf;
using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// Drives the selection frame's handle drags through beginTransformDrag, dragTransformHandle and
// endTransformDrag, in that order, and then reads the elements, the readout and the undo stack.
// The press sets up w.xform(), the moves work on it, and the readout is checked before the
// release. Handles 0 to 8 are used as a 3 × 3 grid counted row by row from the top left, so 8
// minus a handle is its opposite and 4 is the centre; 12 and 18 turn, 20 and 21 skew. Coordinates
// are millimetres with y growing upwards, and x, y is a box's bottom-left corner.
void expectBox(const DesignElement& e, const Rect& box) {
    EXPECT_NEAR(e.x, box.x, 1e-9);
    EXPECT_NEAR(e.y, box.y, 1e-9);
    EXPECT_NEAR(e.w, box.width, 1e-9);
    EXPECT_NEAR(e.h, box.height, 1e-9);
}

// An element's x, y, w and h describe its box before rotation, so the corners of a turned element
// can be compared only after this mapping.
Point worldCorner(const DesignElement& e, Point local) {
    return elementWorldTransform(e).map(local);
}

class DragTest : public WorkspaceTest {
  protected:
    // Each call opens a workspace with an empty undo stack, so the table tests can call it once
    // per case and still expect exactly one undo step after a drag.
    MacWS& show(std::vector<DesignElement> elements, IdSet sel) {
        MacWS& w = openWithElements(std::move(elements));
        w.setSel(std::move(sel));
        w.setAllowShear(true);
        return w;
    }
    // Press on the handle at `from`, one step to `to` (model mm), release.
    void drag(MacWS& w, int handle, Point from, Point to, bool shift = false, bool option = false) {
        beginTransformDrag(w, handle, from);
        dragTransformHandle(w, arrange, shift, option, to);
        endTransformDrag(w);
    }
};

TEST_F(DragTest, SizeByHandles) {
    // A 40 × 20 rectangle at (50, 50): left 50, right 90, bottom 50, top 70.
    struct Case {
        std::string name;
        int handle;
        Point from;
        Point to;
        bool shift;
        bool option;
        Rect box;
    };
    // Without Alt the opposite edge or corner stays and the dragged one goes to the pointer: in
    // the first row 130 - 50 gives width 80 and 70 - 40 gives height 30. With Alt the centre (70,
    // 60) stays, so a top edge 15 above it makes a height of 30 from y 45. Shift on a corner takes
    // the larger scale: 80 / 40 = 2 beats 25 / 20 = 1.25, hence 80 × 40 from y 30.
    const std::vector<Case> cases = {
        {"bottom-right to 80 × 30 keeps the top-left",
         8,
         {90, 50},
         {130, 40},
         false,
         false,
         {50, 40, 80, 30}},
        {"the right edge changes only the width",
         5,
         {90, 60},
         {110, 90},
         true,
         false,
         {50, 50, 60, 20}},
        {"the top edge changes only the height",
         1,
         {70, 70},
         {10, 80},
         false,
         false,
         {50, 50, 40, 30}},
        {"past the left edge: 1 mm, no flip", 5, {90, 60}, {0, 60}, false, false, {50, 50, 1, 20}},
        {"Alt on the top edge grows about the centre",
         1,
         {70, 70},
         {70, 75},
         false,
         true,
         {50, 45, 40, 30}},
        {"Alt on a corner scales about the centre",
         2,
         {90, 70},
         {110, 80},
         false,
         true,
         {30, 40, 80, 40}},
        {"Shift on a corner keeps the ratio",
         8,
         {90, 50},
         {130, 45},
         true,
         false,
         {50, 30, 80, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = show({rectAt("r", 50, 50, 40, 20)}, {"r"});
        drag(w, c.handle, c.from, c.to, c.shift, c.option);
        expectBox(element("r"), c.box);
        EXPECT_EQ(w.undoStack().size(), 1u);
    }
}

TEST_F(DragTest, OneUndoStepRestoresAndAStillPressLeavesNothing) {
    MacWS& w = show({rectAt("r", 50, 50, 40, 20), rectAt("s", 100, 50, 10, 10)}, {"r", "s"});
    // A copy, because the drags below change the active project in place of the one compared
    // against.
    const Project before = active();

    beginTransformDrag(w, 8, {111, 50});
    // The undo step is already there at the press, before any move; a release without a change has
    // to take it off again and return false.
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_FALSE(endTransformDrag(w));
    EXPECT_EQ(active().elements, before.elements);
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_FALSE(w.xform());

    beginTransformDrag(w, 8, {111, 50});
    // Thirteen moves, x from 112 to 160, must still add up to a single undo step.
    for (double x = 112; x <= 160; x += 4) {
        dragTransformHandle(w, arrange, false, false, {x, 40});
    }
    EXPECT_TRUE(endTransformDrag(w));
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_TRUE(w.redoStack().empty());
    EXPECT_NE(active().elements, before.elements);
    // Both grew about the common top-left corner (50, 70).
    EXPECT_NEAR(element("r").x, 50, 1e-9);
    // The two share one frame from x 50 to 110. With its right edge at 160 the scale is 110 / 60,
    // which puts the left side of s near 141.7: positions scale as well as sizes.
    EXPECT_GT(element("s").x, 100);
    w.undo();
    EXPECT_EQ(active().elements, before.elements);
}

TEST_F(DragTest, ManyDragsKeepTheLimit) {
    MacWS& w = show({rectAt("r", 50, 50, 40, 20)}, {"r"});
    for (int i = 0; i < 205; ++i) {
        drag(w, 5, {90, 60}, {91.0 + i, 60});
    }
    EXPECT_EQ(w.undoStack().size(), MacWS::kUndoLimit);
    // The edge goes to the pointer itself and is not shifted by the pointer's travel: the last
    // drag ends at 91 + 204 = 295, and 295 - 50 = 245. Adding up the travel of all drags would
    // give a far wider box.
    EXPECT_NEAR(element("r").w, 41 + 204, 1e-9);
}

TEST_F(DragTest, TurnedElementKeepsItsOppositeCorner) {
    DesignElement e = rectAt("r", 50, 50, 40, 20);
    e.rotation = 30;
    MacWS& w = show({e}, {"r"});
    const Point fixed = worldCorner(element("r"), {50, 70});  // the top-left, opposite handle 8
    // The pointer at the bottom-right corner of a 60 × 30 box, turned with the frame.
    const XFrame frame = *selectionFrame(w);
    // Both points are given for the unturned box and then turned with the frame. Seen from the
    // top-left corner (50, 70), the pointer at (110, 40) is 60 across and 30 down.
    drag(w, 8, frame.rotatePoint({90, 50}), frame.rotatePoint({110, 40}));
    const DesignElement& after = element("r");
    EXPECT_NEAR(after.w, 60, 1e-9);
    EXPECT_NEAR(after.h, 30, 1e-9);
    EXPECT_EQ(after.rotation, 30);
    // Compared in world space, since x and y of a turned box may change although its visible
    // corner stays. The top is y + h because y grows upwards.
    const Point now = worldCorner(after, {after.x, after.y + after.h});
    EXPECT_NEAR(now.x, fixed.x, 1e-9);
    EXPECT_NEAR(now.y, fixed.y, 1e-9);
}

TEST_F(DragTest, PolylinePointsScaleWithTheirBox) {
    MacWS& w = show(
        {polylineOf("p", {test::anchor(0, 0), test::anchor(10, 5), test::anchor(20, 10)})}, {"p"});
    // The left edge at 0 stays and the width goes from 20 to 40, so each x doubles while the y
    // values keep their place.
    drag(w, 5, {20, 5}, {40, 5});
    const std::vector<PointF>& pts = *element("p").points;
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_NEAR(pts[1].x, 20, 1e-9);
    EXPECT_NEAR(pts[2].x, 40, 1e-9);
    EXPECT_NEAR(pts[2].y, 10, 1e-9);
}

TEST_F(DragTest, TextStretch) {
    struct Case {
        std::string name;
        double fontSize;
        int handle;
        double sx;
        double sy;
        double newSize;
        std::optional<double> stretch;
    };
    // The height scale goes into the font size, which stops at 2, and the stretch makes up the
    // rest of the width: sx × old size / new size. For the corner row that is 1.5 × 10 / 20 =
    // 0.75. In the floor row 3 × 0.25 = 0.75 is raised to 2, so the stretch becomes 3 / 2 = 1.5
    // and the text keeps its width.
    const std::vector<Case> cases = {
        {"right edge, twice the width", 10, 5, 2, 1, 10, 2.0},
        {"top edge, 1.5 times the height", 10, 1, 1, 1.5, 15, 1 / 1.5},
        {"corner, 1.5 wide and twice high", 10, 2, 1.5, 2, 20, 0.75},
        {"the font floor", 3, 1, 1, 0.25, 2, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement t = textAt("t", 50, 50, "Hello");
        t.fontSize = c.fontSize;
        MacWS& w = show({t}, {"t"});
        const Rect b = elementLocalBounds(element("t"));
        // The anchor is the opposite handle; the pointer lands where the scales put the handle.
        const Point h = handlePoint(c.handle, b);
        const Point a = handlePoint(8 - c.handle, b);
        const Point to{a.x + (h.x - a.x) * c.sx, a.y + (h.y - a.y) * c.sy};
        drag(w, c.handle, h, to);
        const DesignElement& after = element("t");
        EXPECT_NEAR(after.fontSize, c.newSize, 1e-9);
        // Stops the test before the next line reads an optional that holds nothing.
        ASSERT_EQ(after.textScaleX.has_value(), c.stretch.has_value());
        EXPECT_NEAR(*after.textScaleX, *c.stretch, 1e-9);
    }
}

TEST_F(DragTest, RotateWithShiftSnapsTheFinalAngle) {
    struct Case {
        double start;
        bool shift;
        double turn;  // degrees of pointer travel about the centre
        double rotation;
        std::string readout;
    };
    // Shift snaps the resulting angle and not the travel: 10 + 40 = 50 goes to 45, whereas a
    // snapped travel of 45 would end at 55. Angles past 180 wrap round, so 170 + 20 = 190 is
    // stored and shown as -170.
    const Case cases[] = {{0, true, 40, 45, "45.0°"},
                          {10, true, 40, 45, "45.0°"},
                          {0, false, 40, 40, "40.0°"},
                          {170, false, 20, -170, "-170.0°"},
                          {0, false, 90, 90, "90.0°"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.turn);
        DesignElement e = rectAt("r", 50, 50, 40, 20);
        e.rotation = c.start;
        MacWS& w = show({e}, {"r"});
        const Point centre{70, 60};
        const auto at = [&](double degrees) {
            const double t = degrees * std::numbers::pi / 180;
            return Point{centre.x + 30 * std::cos(t), centre.y + 30 * std::sin(t)};
        };
        // The press lies at 20° on a circle round the centre, so a turn that took the pointer's
        // own angle instead of its travel would be 20° off.
        beginTransformDrag(w, 12, at(20));
        dragTransformHandle(w, arrange, c.shift, false, at(20 + c.turn));
        EXPECT_EQ(w.xform()->readout, c.readout);
        EXPECT_TRUE(endTransformDrag(w));
        EXPECT_NEAR(element("r").rotation, c.rotation, 1e-9);
        const Point mid = elementLocalBounds(element("r")).center();
        EXPECT_NEAR(mid.x, 70, 1e-9);
        EXPECT_NEAR(mid.y, 60, 1e-9);
        EXPECT_EQ(w.undoStack().size(), 1u);
    }
}

TEST_F(DragTest, AGroupTurnsAboutItsOwnCentre) {
    arrange.setLockRotation(false);
    DesignElement a = rectAt("a", 0, 0, 10, 10);
    DesignElement b = rectAt("b", 30, 0, 10, 10);
    a.groupId = b.groupId = "g";
    MacWS& w = show({a, b, rectAt("c", 100, 100, 10, 10)}, {"a", "b", "c"});
    // The frame spans (0, 0) to (110, 110), centre (55, 55): a quarter turn about it.
    drag(w, 18, {85, 55}, {55, 85});
    // The pointer's angle is measured about the frame's centre, but the turn is applied about the
    // centre of the group, (20, 5): the middle of a lies 15 to its left and ends 15 below it, at
    // (20, -10). About the frame's centre it would land at (105, 5).
    EXPECT_NEAR(elementLocalBounds(element("a")).center().x, 20, 1e-9);
    EXPECT_NEAR(elementLocalBounds(element("a")).center().y, -10, 1e-9);
    // Being in no group, c turns on the spot; about the frame's centre its middle would move to x
    // 5.
    EXPECT_NEAR(elementLocalBounds(element("c")).center().x, 105, 1e-9);
    EXPECT_EQ(element("c").rotation, 90);
}

TEST_F(DragTest, SkewTurnsARectangleIntoAPolyline) {
    MacWS& w = show({rectAt("r", 50, 50, 40, 20)}, {"r"});
    beginTransformDrag(w, 20, {80, 70});
    dragTransformHandle(w, arrange, false, false, {90, 70});
    // The top edge moves 10 over a height of 20, and atan(10 / 20) is 26.6°.
    EXPECT_EQ(w.xform()->readout, "Skew 26.6°");
    endTransformDrag(w);
    const DesignElement& after = element("r");
    EXPECT_EQ(after.type, "polyline");
    ASSERT_TRUE(after.points);
    std::vector<Point> pts;
    for (const PointF& p : *after.points) {
        pts.push_back({p.x, p.y});
    }
    // The top edge moved 10 mm to the right, the bottom edge stayed.
    for (Point corner : {Point{50, 50}, Point{90, 50}, Point{60, 70}, Point{100, 70}}) {
        // Looks for each corner anywhere in the list, so the test does not depend on the
        // polyline's starting point or direction.
        EXPECT_TRUE(std::any_of(pts.begin(), pts.end(),
                                [&](Point p) { return distance(p, corner) < 1e-9; }))
            << corner.x << ", " << corner.y;
    }
}

// The right handle skews over the width of 40. A move of 24 gives atan(0.6), about 31°, which
// Shift snaps to 30. A move of 4000 gives about 89.4°, held at 80; with Shift the result is 75,
// the last multiple of 15 within that limit.
TEST_F(DragTest, SkewLimitsAndText) {
    struct Case {
        std::string name;
        int handle;
        bool shift;
        Point to;
        std::string readout;
    };
    // A 40 × 20 rectangle at (50, 50); the right skew handle is pressed at (90, 64).
    const Case cases[] = {
        {"vertical snaps to 15°", 21, true, {90, 64 + 40 * 0.6}, "Skew 30.0°"},
        {"never past 80°", 21, false, {90, 64 + 4000}, "Skew 80.0°"},
        {"75° with Shift", 21, true, {90, 64 + 4000}, "Skew 75.0°"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = show({rectAt("r", 50, 50, 40, 20)}, {"r"});
        beginTransformDrag(w, c.handle, {90, 64});
        dragTransformHandle(w, arrange, c.shift, false, c.to);
        EXPECT_EQ(w.xform()->readout, c.readout);
        endTransformDrag(w);
    }
    MacWS& w = show({textAt("t", 50, 50, "Hi")}, {"t"});
    const Rect b = elementLocalBounds(element("t"));
    drag(w, 20, handlePoint(20, b), handlePoint(20, b) + Point{5, 0});
    // Skewed text turns into a path but keeps its id, so whatever refers to the element by id
    // still finds it.
    EXPECT_EQ(element("t").type, "path");
    EXPECT_EQ(element("t").id, "t");
}

TEST_F(DragTest, InchReadout) {
    // Built by hand because show() takes no settings and the unit has to be in the state that is
    // opened.
    Project p;
    p.id = "proj_main";
    p.elements = {rectAt("r", 50, 50, 40, 20)};
    AppState state;
    state.settings.unit = "inch";
    MacWS& w = openWith({p}, state);
    w.setSel({"r"});
    beginTransformDrag(w, 5, {90, 60});
    dragTransformHandle(w, arrange, false, false, {100.8, 60});
    // The model stays in millimetres and only the readout converts: (100.8 - 50) / 25.4 = 2.000
    // and 20 / 25.4 = 0.787.
    EXPECT_EQ(w.xform()->readout, "2.000 × 0.787 in");
    endTransformDrag(w);
}

TEST_F(DragTest, PressStartsNothingWithoutAFrameOrOnTheCentre) {
    MacWS& w = show({rectAt("r", 50, 50, 40, 20)}, {"r"});
    beginTransformDrag(w, 4, {70, 60});
    EXPECT_FALSE(w.xform());
    w.setSel({});
    beginTransformDrag(w, 8, {90, 50});
    EXPECT_FALSE(w.xform());
    // As a press that starts a drag adds an undo step at once, an empty stack shows that both
    // presses were turned away before that.
    EXPECT_TRUE(w.undoStack().empty());
}

}  // namespace
}  // namespace pelkor

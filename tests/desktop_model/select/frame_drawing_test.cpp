// frame_drawing_test.cpp - The drawing steps of the selection frame, the drag readout and the
// hover hint.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/model/select/frame_drawing.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/select/xform_drag.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;

// The first two points must be the ends of one level edge, left to right, so this holds only for
// squares that are not turned.
double sideOf(const std::vector<Point>& square) {
    return square[1].x - square[0].x;
}

using FrameDrawing = test::FrameViewTest;

// The shapes come back as a plain list, so the checks find each part by its index and rely on a
// fixed order. Size 1.7 tells which measures grow with the handle scale and which stay: the
// squares and arcs grow, while the outline's width and dashes and the start dot do not.
TEST_F(FrameDrawing, ColoursAndSizes) {
    struct Case {
        bool dark;
        double k;
        double outline;
        double handles;
    };
    for (const Case c :
         {Case{false, 1, 0.22, 0.56}, Case{true, 1, 0.88, 0.78}, Case{false, 1.7, 0.22, 0.56}}) {
        SCOPED_TRACE(testing::Message() << c.dark << " " << c.k);
        MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {"r"});
        const OverlayDrawing d = transformFrameDrawing(w, c.dark, c.k);
        // Asserted rather than expected, because the indexing below would run past a shorter list.
        ASSERT_EQ(d.shapes.size(), 6u);  // outline, arcs, arrowheads, squares, skew, start dot
        const OverlayShape& outline = d.shapes[0];
        EXPECT_EQ(outline.color, (Rgba{c.outline, c.outline, c.outline, 1}));
        EXPECT_EQ(outline.width, 1.2);
        EXPECT_EQ(outline.dash, (std::vector<double>{5, 3}));
        EXPECT_TRUE(outline.closed);
        EXPECT_EQ(outline.lines[0],
                  (std::vector<Point>{{50, 100}, {150, 100}, {150, 150}, {50, 150}}));

        const OverlayShape& arcs = d.shapes[1];
        ASSERT_EQ(arcs.lines.size(), 4u);
        // (40, 90) is the corner handle's place, 10 left of and 10 above the outline's corner at
        // (50, 100). The arc's radius is 15 at scale 1 and 25.5 at 1.7.
        EXPECT_NEAR(distance(arcs.lines[0].front(), {40, 90}), 15 * c.k, 1e-9);
        EXPECT_TRUE(arcs.roundCaps);
        EXPECT_EQ(d.shapes[2].lines.size(), 8u);  // two arrowheads per arc
        // An arrowhead's tip lies 4 beyond the arc's end whatever the scale.
        EXPECT_NEAR(distance(d.shapes[2].lines[0][0], arcs.lines[0].front()), 4, 1e-9);

        const OverlayShape& squares = d.shapes[3];
        EXPECT_EQ(squares.color, (Rgba{c.handles, c.handles, c.handles, 1}));
        // Nine squares: the centre, four corners and four sides. At scale 1.7 a side is 8 * 1.7 =
        // 13.6.
        ASSERT_EQ(squares.lines.size(), 9u);
        EXPECT_NEAR(sideOf(squares.lines[0]), 8 * c.k, 1e-9);
        const OverlayShape& skew = d.shapes[4];
        EXPECT_EQ(skew.color, (Rgba{0.52, 0.52, 0.6, 1}));
        EXPECT_EQ(skew.lines.size(), 2u);
        // The skew squares are smaller than the others, 6 against 8, and grow by the same factor.
        EXPECT_NEAR(sideOf(skew.lines[0]), 6 * c.k, 1e-9);
        // The dot on the rectangle's first outline corner.
        const OverlayShape& dot = d.shapes[5];
        ASSERT_EQ(dot.circles.size(), 1u);
        EXPECT_EQ(dot.circles[0].radius, 4.5);
        EXPECT_EQ(dot.color, (Rgba{0.36, 0.4, 1.0, 1}));
        EXPECT_FALSE(d.label);
    }
}

// The frame's size decides the number of squares, while the kind and number of selected shapes
// decide the dot. The two shapes together span 50 to 180 both ways, so their frame has room for
// all nine squares although one of them is small.
TEST_F(FrameDrawing, SmallFramesImagesAndSeveralShapes) {
    const DesignElement photo = test::imageAt("img", 0, 0, 20, 20);
    struct Case {
        std::string name;
        IdSet sel;
        std::size_t squares;
        bool dot;
    };
    const std::vector<Case> cases = {
        {"a small frame: centre and corners", {"small"}, 5, true},
        {"an image: no dot, no skew", {"img"}, 5, false},
        {"two shapes: no dot", {"r", "small"}, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w =
            show({rectAt("r", 50, 50, 100, 50), rectAt("small", 160, 160, 20, 20), photo}, c.sel);
        const OverlayDrawing d = transformFrameDrawing(w, false, 1);
        // Four is the least that lets index 3 be read; the total differs between cases, since an
        // image has neither skew squares nor dot.
        ASSERT_GE(d.shapes.size(), 4u);
        EXPECT_EQ(d.shapes[3].lines.size(), c.squares);
        // The dot is drawn last, so the last shape has circles only when there is a dot.
        const bool hasDot = !d.shapes.back().circles.empty();
        EXPECT_EQ(hasDot, c.dot);
    }
    // With nothing selected there is no frame, and the drawing is empty instead of holding empty
    // shapes.
    MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {});
    EXPECT_TRUE(transformFrameDrawing(w, false, 1).shapes.empty());
}

TEST_F(FrameDrawing, TheReadoutFollowsThePointerDuringAMovedDrag) {
    MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {"r"});
    // The handle functions are called directly here, without pointer events, so the cursor that
    // places the readout has to be set by hand.
    w.setCursor(Point{160, 40});
    beginTransformDrag(w, 8, {150, 50});
    EXPECT_FALSE(transformFrameDrawing(w, false, 1).label) << "not before the first step";
    // The dragged corner goes from (150, 50) to (160, 40) while the opposite one stays at (50,
    // 100), so the 100 × 50 frame becomes 110 × 60.
    dragTransformHandle(w, arrange, false, false, {160, 40});
    const std::optional<OverlayLabel> label = transformFrameDrawing(w, false, 1).label;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "110.00 × 60.00 mm");
    // The label stands clear of the pointer: its x is the cursor's 160 plus 16.
    EXPECT_EQ(label->origin, (Point{176, 178}));
    EXPECT_EQ(label->background, (Rgba{0, 0, 0, 0.75}));
    endTransformDrag(w);
    EXPECT_FALSE(transformFrameDrawing(w, false, 1).label);
}

TEST(HintTiming, FadeAndPulse) {
    struct Case {
        double t;
        double fade;
        double pulse;
    };
    for (const Case c : {Case{0, 0, 0}, Case{0.075, 0.5, 0}, Case{0.15, 1, 0}, Case{0.7, 1, 1},
                         Case{1.25, 1, 0}}) {
        const HintTiming h = hintTiming(c.t);
        EXPECT_NEAR(h.fade, c.fade, 1e-9) << c.t;
        EXPECT_NEAR(h.pulse, c.pulse, 1e-9) << c.t;
    }
}

TEST_F(FrameDrawing, HintSizes) {
    MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {"r"});
    // selectionFrame gives an optional, which holds a frame here because a shape is selected.
    const XFrame frame = *selectionFrame(w);
    // Shapes of a square hint: fill, edge, shadow, badge, ring, shafts, heads.
    struct Case {
        int handle;
        double t;
        double k;
        double side;
        double badgeRadius;
    };
    // At the pulse's peak a square is 1.57 times its resting side: 8 becomes 12.56 and the skew
    // square's 6 becomes 9.42. The badge starts at 0.7 of its full radius, 12.5 * 0.7 = 8.75, and
    // unlike the square it ignores the handle scale.
    for (const Case c : {Case{0, 0, 1, 8, 8.75}, Case{0, 0.7, 1, 12.56, 12.5},
                         Case{20, 0.7, 1, 9.42, 12.5}, Case{0, 0.7, 1.7, 12.56 * 1.7, 12.5}}) {
        SCOPED_TRACE(testing::Message() << c.handle << " at " << c.t << " k " << c.k);
        const OverlayDrawing d = handleHintDrawing(w, c.handle, frame, c.t, c.k);
        ASSERT_EQ(d.shapes.size(), 7u);
        EXPECT_NEAR(sideOf(d.shapes[0].lines[0]), c.side, 1e-9);
        EXPECT_NEAR(d.shapes[3].circles[0].radius, c.badgeRadius, 1e-9);
        // The fill's full opacity is 0.9, multiplied by the fade, which is 0 at the start and 1 by
        // 0.7 s.
        EXPECT_NEAR(d.shapes[0].color.a, c.t == 0 ? 0 : 0.9, 1e-9);
    }
    // At the pulse's peak a corner arrow has half-length 7.6: heads at ±7.6 from the badge,
    // which lies 24 out from the handle along the corner's diagonal.
    const OverlayDrawing corner = handleHintDrawing(w, 0, frame, 0.7, 1);
    const Point badge = corner.shapes[3].circles[0].centre;
    // A distance of 24 along the diagonal is 24 / √2, about 16.97, on each axis, which puts the
    // badge near (23.03, 73.03).
    const double out = 24 / std::numbers::sqrt2;
    EXPECT_NEAR(badge.x, 40 - out, 1e-9);
    EXPECT_NEAR(badge.y, 90 - out, 1e-9);
    EXPECT_NEAR(distance(corner.shapes[6].lines[0][0], badge), 7.6, 1e-9);

    // The centre's badge: 26 up and to the right of the centre.
    const Point centre = handleHintDrawing(w, 4, frame, 0.7, 1).shapes[3].circles[0].centre;
    EXPECT_NEAR(centre.x, 100 + 26 / std::numbers::sqrt2, 1e-9);
    EXPECT_NEAR(centre.y, 125 - 26 / std::numbers::sqrt2, 1e-9);
}

// The badge's distance has a fixed part of 12 and a part that grows with the scale: 42 at scale 1
// and 63 at 1.7. This keeps it outside the growing arc, whose radius goes from 15 to 25.5.
TEST_F(FrameDrawing, RotateHintGrowsWithTheHandleScale) {
    MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {"r"});
    const XFrame frame = *selectionFrame(w);
    const Point p{40, 90};  // the top-left corner handle
    for (double k : {1.0, 1.7}) {
        SCOPED_TRACE(k);
        // Arc, shadow, badge, ring, glyph arc, arrowhead.
        const OverlayDrawing d = handleHintDrawing(w, 10, frame, 0.7, k);
        ASSERT_EQ(d.shapes.size(), 6u);
        // The arc is centred on the corner handle itself, so a rotate hint and a square hint of
        // the same corner share one point.
        EXPECT_NEAR(distance(d.shapes[0].lines[0].front(), p), 15 * k, 1e-9);
        EXPECT_NEAR(distance(d.shapes[2].circles[0].centre, p), 12 + 30 * k, 1e-9);
        EXPECT_NEAR(d.shapes[2].circles[0].radius, 12.5, 1e-9);
    }
}

TEST_F(FrameDrawing, MiddleArrowsTurnWithTheFrame) {
    DesignElement upright = rectAt("r", 50, 50, 100, 50);
    // A quarter turn makes the check sharp: an arrow that ignored the frame's rotation would lie
    // level instead of upright.
    upright.rotation = 90;
    MacWS& w = show({upright}, {"r"});
    const OverlayDrawing d = handleHintDrawing(w, 3, *selectionFrame(w), 0.7, 1);
    const std::vector<Point>& shaft = d.shapes[5].lines[0];
    EXPECT_NEAR(shaft[0].x, shaft[1].x, 1e-9) << "handle 3 shows a vertical arrow";
    // Equal x values alone would also hold for an arrow of no length, so the shaft must have a
    // real extent too.
    EXPECT_GT(std::abs(shaft[0].y - shaft[1].y), 5);
}

TEST_F(FrameDrawing, TheHoverHintIsShownOnlyWhileAHandleRests) {
    MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {"r"});
    const double now = w.hoverSince();
    EXPECT_FALSE(hoverHintDrawing(w, now, 1)) << "no handle hovered";
    w.setHoverHandle(8);
    // The hover clock counts milliseconds and handleHintDrawing takes seconds, so 700 here matches
    // 0.7 below.
    const std::optional<OverlayDrawing> hint = hoverHintDrawing(w, w.hoverSince() + 700, 1);
    ASSERT_TRUE(hint);
    EXPECT_EQ(*hint, handleHintDrawing(w, 8, *selectionFrame(w), 0.7, 1));
    w.setHoverHandle(20);
    // The hover on the skew handle is still set; the hint goes because the frame has stopped
    // offering that handle.
    w.setAllowShear(false);
    EXPECT_FALSE(hoverHintDrawing(w, now, 1)) << "a handle no longer offered";
    w.setHoverHandle(12);
    beginTransformDrag(w, 12, {150, 100});
    EXPECT_FALSE(w.hoverHandle()) << "the press ends the hover";
    // The hover is put back by hand, so that the running drag is the only reason left for the hint
    // to be absent.
    w.setHoverHandle(12);
    EXPECT_FALSE(hoverHintDrawing(w, now, 1)) << "nothing during a drag";
    endTransformDrag(w);
}

// Cells fill row by row. With 4 columns index 5 is column 1 of row 1, hence (250, 210). A column
// count of 0 works as 1, so index 3 lands in the fourth row at y = 30.
TEST(PreviewGrid, CellsAndArrowHeads) {
    EXPECT_EQ(imageGridCell(0, 4, 250, 210), (Rect{0, 0, 250, 210}));
    EXPECT_EQ(imageGridCell(5, 4, 250, 210), (Rect{250, 210, 250, 210}));
    EXPECT_EQ(imageGridCell(3, 0, 10, 10), (Rect{0, 30, 10, 10}));
    const std::vector<Point> head = arrowHead({10, 0}, {1, 0}, 1);
    // The two back corners lie 4.2 behind the tip and 3.2 to either side of the direction.
    const Point expected[] = {{10, 0}, {5.8, 3.2}, {5.8, -3.2}};
    ASSERT_EQ(head.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(distance(head[i], expected[i]), 0, 1e-12) << i;
    }
}

}  // namespace
}  // namespace pelkor

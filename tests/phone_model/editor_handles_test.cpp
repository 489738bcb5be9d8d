// editor_handles_test.cpp - The selection's handles: positions, grabs, taps, long presses,
// rotate, scale and corner drags, scaling by kind and the tap actions.
#include <cmath>
#include <limits>

#include "phone/model/editor/element_box.h"
#include "phone/model/editor/element_scale.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using EditorHandles = EditorTest;

// The tolerance holds for each axis separately. The points may be in canvas points or bed
// millimetres, as long as both are in the same unit.
void expectNear(Point a, Point b, const std::string& what, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

// The bed is 300 mm wide in every case; the parameter sets only its height.
Project selecting(DesignElement e, double bed = 200) {
    Project p;
    p.id = "proj_main";
    p.bedW = 300;
    p.bedH = bed;
    // The id has to be copied before the next line moves the element away.
    p.selectedId = e.id;
    p.elements = {std::move(e)};
    return p;
}

// Bed y grows upwards and canvas y downwards, so the "nw" corner of this box is the bed point
// (100, 120), and "above" on the canvas means a smaller y.
TEST_F(EditorHandles, HandlesSitOutsideTheCornersAndFollowTurnsAndMirrors) {
    DesignElement r = shapeAt("r", "rect", 100, 100, 40, 20);
    openWith({selecting(r)});
    const double s = editor->scale;
    const Point nw = at(100, 120);
    const Point c = at(120, 110);
    // The corner handles stand 32 points beyond the corner, on the line from the centre through
    // it. The distance is in canvas points, so it doesn't depend on the zoom.
    const Point out = (nw - c) * (32 / length(nw - c));
    expectNear(editor->handleScreenPoint("nw", r), nw + out, "delete");
    expectNear(editor->rotateHandleScreenPoint(r), at(120, 120) - Point{0, 28}, "rotate");

    // The vertical mirror swaps top and bottom, so the rotate handle hangs 28 points below the
    // lower edge and "nw" names the lower-left point.
    r.flipV = true;
    expectNear(editor->rotateHandleScreenPoint(r), at(120, 100) + Point{0, 28}, "flipped");
    expectNear(editor->cornerScreenPoint("nw", r), at(100, 100), "flipped corner");

    r.flipV = false;
    r.rotation = 90;  // the top edge faces left
    expectNear(editor->rotateHandleScreenPoint(r), at(110, 110) - Point{28, 0}, "turned");
    // From the centre the corner is (-20, 10) in bed millimetres. A quarter turn makes that (-10,
    // -20), and the flipped y axis turns it into (-10, 20) times the scale.
    expectNear(editor->cornerScreenPoint("nw", r), c + Point{-10 * s, 20 * s}, "turned corner");

    // A locked element offers only its lock handle; the points of the other handles answer with
    // nothing.
    r.locked = true;
    EXPECT_EQ(editor->handleAt(r, editor->handleScreenPoint("sw", r)), SelectionHandle::Lock);
    EXPECT_FALSE(editor->handleAt(r, editor->rotateHandleScreenPoint(r)));
    EXPECT_FALSE(editor->handleAt(r, editor->handleScreenPoint("nw", r)));
}

TEST_F(EditorHandles, TheRotateHandleWinsWithin18PointsAndTiesGoToTheLaterHandle) {
    // On a 2 × 2 mm box the handles crowd together: rotate and delete are about 24.4 points apart,
    // so their reaches overlap.
    const DesignElement small = shapeAt("s", "rect", 100, 100, 2, 2);
    openWith({selecting(small)});
    const Point rot = editor->rotateHandleScreenPoint(small);
    const Point del = editor->handleScreenPoint("nw", small);
    const Point toward = (del - rot) * (1 / length(del - rot));
    // At 17.9 points from the rotate handle the delete handle is only about 6.5 away, yet rotate
    // wins. Just past 18 the nearest handle decides again.
    EXPECT_EQ(editor->handleAt(small, rot + toward * 17.9), SelectionHandle::Rotate);
    EXPECT_EQ(editor->handleAt(small, rot + toward * 18.1), SelectionHandle::Delete);
    // This point is 16.5 points from the delete handle on the side away from the box, which is
    // already out of its reach.
    EXPECT_FALSE(editor->handleAt(small, del + Point{-16.5, 0}));
    // Halfway between the delete and the lock handle of a flat box, both equally near: the
    // later wins.
    const DesignElement flat = shapeAt("f", "rect", 100, 100, 40, 1);
    const Point left = editor->handleScreenPoint("nw", flat);
    const Point lock = editor->handleScreenPoint("sw", flat);
    const Point mid = (left + lock) * 0.5;
    // The tie has to be exact, otherwise the next check would only show which handle is nearer.
    ASSERT_DOUBLE_EQ(distance(mid, left), distance(mid, lock));
    EXPECT_EQ(editor->handleAt(flat, mid), SelectionHandle::Lock);
    EXPECT_EQ(editor->handleAt(flat, left), SelectionHandle::Delete);
    // Corners: strictly within 12 points.
    const DesignElement big = shapeAt("b", "rect", 100, 100, 40, 20);
    // The corner is looked up on the element passed in, so it needn't be the one in the draft.
    EXPECT_EQ(editor->resizeCornerAt(big, at(140, 100) + Point{11.9, 0}), "se");
    EXPECT_FALSE(editor->resizeCornerAt(big, at(140, 100) + Point{12, 0}));
}

// The delete handle does nothing when dragged, so the element count tells a tap from a drag. A tap
// leaves 0 elements and 1 undo step, a drag leaves 1 element and no step, hence 1 - left.
TEST_F(EditorHandles, APressWithin10PointsIsATapAndBeyondItIsADrag) {
    struct Case {
        double move;
        std::size_t left;
    };
    for (const Case& c : {Case{10, 0}, Case{10.5, 1}}) {
        const DesignElement r = shapeAt("r", "rect", 100, 100, 40, 20);
        openWith({selecting(r)});
        const Point h = editor->handleScreenPoint("nw", r);
        drag(h, {h + Point{c.move, 0}});
        EXPECT_EQ(stored().elements.size(), c.left) << c.move;
        EXPECT_EQ(editor->undoStack.size(), 1 - c.left) << c.move;
    }
}

// A short tap adds 90 degrees and a long one takes 90 away: 300 becomes 390, stored as 30, or 210.
// A hold of 450 ms already counts as long, one of 400 does not.
TEST_F(EditorHandles, ALongPressOnTheRotateHandleTurnsBack) {
    struct Case {
        Millis held;
        double rotation;
    };
    for (const Case& c : {Case{Millis{400}, 30}, Case{Millis{450}, 210}, Case{Millis{500}, 210}}) {
        DesignElement r = shapeAt("r", "rect", 100, 100, 40, 20);
        r.rotation = 300;
        openWith({selecting(r)});
        const Point h = editor->rotateHandleScreenPoint(r);
        editor->canvasDragChanged({h, h});
        // The hold passes on virtual time between press and release, so the test doesn't wait.
        executor.advance(c.held);
        // The release 3 points away stays within the 10-point limit and still counts as a tap.
        editor->canvasDragEnded({h, h + Point{3, 0}});
        EXPECT_DOUBLE_EQ(stored().elements[0].rotation, c.rotation) << c.held.count();
        EXPECT_EQ(editor->undoStack.size(), 1u);
    }
}

TEST_F(EditorHandles, RotationSnapsTo15DegreesWithin2AndAHalf) {
    openWith({selecting(shapeAt("r", "rect", 100, 100, 40, 20))});
    const Point c = at(120, 110);
    struct Case {
        double base, result;
    };
    // The angle is first brought into 0..360, then snapped. 722.4 becomes 2.4, near enough to 0,
    // and 358 snaps up to 360, stored as 0. 86 is 4 degrees from 90 and stays.
    for (const Case& k :
         {Case{88, 90}, Case{86, 86}, Case{358, 0}, Case{-30, 330}, Case{722.4, 0}, Case{44, 45}}) {
        LiveDrag drag;
        drag.kind = LiveDrag::Kind::Rotate;
        drag.elId = "r";
        drag.baseRot = k.base;
        // Press and current point are the same, so the finger adds no turn and the base rotation
        // alone decides the result.
        editor->rotateDrag(drag, {c + Point{50, 0}, c + Point{50, 0}});
        EXPECT_NEAR(editor->draft->elements[0].rotation, k.result, 1e-9) << k.base;
    }
    // A quarter turn of the finger, clockwise on the screen, turns the element by -90.
    const DesignElement r = editor->draft->elements[0];
    // The rotation is put back to 0 so that the handle stands straight above the centre; moving
    // from there to the right of the centre is then exactly a quarter turn.
    editor->draft->elements[0].rotation = 0;
    const Point h = editor->rotateHandleScreenPoint(editor->draft->elements[0]);
    drag(h, {c + Point{60, 0}});
    EXPECT_NEAR(stored().elements[0].rotation, 270, 1e-9);
}

// Each event scales from the size at the press, not from the previous event, so the order and
// number of events don't affect the final size.
TEST_F(EditorHandles, TheScaleHandleScalesAlongTheDiagonalInOneUndoStep) {
    const DesignElement r = shapeAt("r", "rect", 100, 100, 40, 20);
    openWith({selecting(r)});
    const Point h = editor->handleScreenPoint("se", r);
    const Point dir = (at(140, 100) - at(120, 110)) * (1 / length(at(140, 100) - at(120, 110)));
    editor->canvasDragChanged({h, h});
    editor->canvasDragChanged({h, h + dir * 10.5});
    // The factor is 1 + distance / 80, so 10.5 points along the diagonal give 1.13125 and a width
    // of 45.25 mm.
    EXPECT_NEAR(editor->draft->elements[0].w, 40 * (10.5 / 80 + 1), 1e-9);
    EXPECT_NEAR(editor->draft->elements[0].w / 40, 1.13, 0.005);
    // The grabbed handle stays where it was taken.
    expectNear(editor->handleDrawPoint(SelectionHandle::Scale, editor->draft->elements[0]), h,
               "anchor");
    // 80 points double the box to 80 × 40, with the lower-left corner fixed.
    editor->canvasDragChanged({h, h + dir * 80});
    EXPECT_NEAR(editor->draft->elements[0].w, 80, 1e-9);
    EXPECT_NEAR(editor->draft->elements[0].h, 40, 1e-9);
    EXPECT_EQ(editor->draft->elements[0].x, 100);
    editor->canvasDragChanged({h, h + dir * 10000});
    // 10000 points would ask for a factor of 126; the limit of 6 gives 40 × 6 = 240 mm, well
    // inside twice the 300 mm bed.
    EXPECT_NEAR(editor->draft->elements[0].w, 240, 1e-9);
    editor->canvasDragEnded({h, h + dir * 10000});
    EXPECT_NEAR(stored().elements[0].w, 240, 1e-9);
    EXPECT_EQ(editor->undoStack.size(), 1u);
    editor->undoDraft();
    EXPECT_EQ(stored().elements[0].w, 40);
}

// The corner to keep is compared as a bed point after turn and mirror. Resizing moves the box
// centre, about which both are applied, so a fixed x and y alone wouldn't hold it in place.
TEST_F(EditorHandles, ACornerResizeKeepsTheOppositeCornerWithTurnsAndMirrors) {
    struct Case {
        const char* type;
        double rotation;
        bool flipH, flipV;
    };
    for (const Case& c : {Case{"rect", 0, false, false}, Case{"rect", 30, false, false},
                          Case{"rect", 0, true, false}, Case{"rect", 30, false, true},
                          Case{"ellipse", 200, true, true}, Case{"draw", 45, true, false}}) {
        DesignElement e = shapeAt("e", c.type, 100, 100, 40, 20);
        if (e.type == "draw") {
            // These points span the same 100..140 × 100..120 box as the other kinds, so the centre
            // used below suits each case.
            e.points = std::vector{pointAt(100, 100), pointAt(140, 120), pointAt(120, 100)};
        }
        e.rotation = c.rotation;
        e.flipH = c.flipH;
        e.flipV = c.flipV;
        openWith({selecting(e)});
        const std::string what = std::string(c.type) + " " + std::to_string(c.rotation) +
                                 (c.flipH ? " H" : "") + (c.flipV ? " V" : "");
        const Point pinned = EditorModel::oppositeCornerPoint(e, "se");
        const Point grip = editor->cornerScreenPoint("se", e);
        const Point out = grip - at(120, 110);
        // The grip moves 20 points, about 17.2 mm, directly away from the centre. That direction
        // enlarges both sides whatever the turn or mirror.
        drag(grip, {grip + out * (20 / length(out))});
        const DesignElement& after = stored().elements[0];
        expectNear(EditorModel::oppositeCornerPoint(after, "se"), pinned, what);
        const Rect box = editorElementBox(after);
        EXPECT_GT(box.width, 40.5) << what;  // the outward move grows it, mirrored or not
        EXPECT_GT(box.height, 20.5) << what;
        EXPECT_DOUBLE_EQ(after.rotation, c.rotation) << what;
        EXPECT_EQ(editor->undoStack.size(), 1u) << what;
    }
    // Dragged across the pinned corner: the 4 mm floor.
    const DesignElement r = shapeAt("r", "rect", 100, 100, 40, 20);
    openWith({selecting(r)});
    // The grip goes past the pinned corner (100, 120) on both axes. The box doesn't flip over: it
    // stops at 4 × 4 with its upper-left corner still there, so y becomes 116.
    drag(editor->cornerScreenPoint("se", r), {at(90, 130)});
    EXPECT_NEAR(stored().elements[0].w, 4, 1e-9);
    EXPECT_NEAR(stored().elements[0].h, 4, 1e-9);
    expectNear({stored().elements[0].x, stored().elements[0].y + 4}, {100, 120}, "floor");
}

// Scaling works from a base of box, points and font size taken beforehand; the element's current
// size plays no part.
TEST(ElementScale, ScalingFromTheBaseByKind) {
    Project bed400;
    bed400.bedW = 400;
    bed400.bedH = 400;
    Project bed100;
    bed100.bedW = 100;
    bed100.bedH = 100;
    const DesignElement square = shapeAt("r", "rect", 10, 10, 40, 40);
    struct Case {
        const char* name;
        double factor;
        const Project* bed;
        double w, h;
    };
    // The factor is held to 0.2..6 and then the box to twice the bed, so ×6 gives 240 mm on the
    // large bed but 200 on the 100 mm one. Not-a-number falls to the lower limit, 40 × 0.2 = 8,
    // and without a bed the factor limit still holds.
    for (const Case& c :
         {Case{"x6", 6, &bed400, 240, 240}, Case{"x10 is x6", 10, &bed400, 240, 240},
          Case{"twice the bed", 6, &bed100, 200, 200}, Case{"x0.05 is x0.2", 0.05, &bed400, 8, 8},
          Case{"not a number", std::nan(""), &bed400, 8, 8},
          Case{"no draft", 20, nullptr, 240, 240}}) {
        DesignElement e = square;
        scaleElementFromBase(e, {{10, 10, 40, 40}, std::nullopt, 16}, c.factor, c.bed);
        EXPECT_NEAR(e.w, c.w, 1e-9) << c.name;
        EXPECT_NEAR(e.h, c.h, 1e-9) << c.name;
        EXPECT_EQ(e.x, 10) << c.name;
    }
    DesignElement text = shapeAt("t", "text", 10, 10, 20, 10);
    text.text = "Hi";
    // One element serves both cases because the font comes from the base size of 20: 20 × 6 = 120,
    // while 20 × 0.2 = 4 is raised to the floor of 6.
    for (auto [factor, font] : {std::pair{10.0, 120.0}, std::pair{0.1, 6.0}}) {
        scaleElementFromBase(text, {{10, 10, 20, 10}, std::nullopt, 20}, factor, &bed400);
        EXPECT_DOUBLE_EQ(text.fontSize, font);
    }
    DesignElement code = shapeAt("c", "barcode", 10, 10, 2, 2);
    code.points = std::vector{pointAt(10, 10), pointAt(12, 12)};
    // Half of 2 mm is below the 8 mm floor for codes. The points follow the size reached, not the
    // factor asked for: 8 / 2 = 4, so (12, 12) goes to 10 + 2 × 4 = 18.
    scaleElementFromBase(code, {{10, 10, 2, 2}, code.points, 16}, 0.5, &bed400);
    EXPECT_EQ(code.w, 8);
    EXPECT_EQ(code.h, 8);
    EXPECT_EQ(code.points->back(), pointAt(18, 18));
    DesignElement bars = shapeAt("c", "barcode", 10, 10, 40, 20);
    bars.fontFamily = "code128";
    // The caption font would be 10 × 3 = 30 and is held at 24.
    scaleElementFromBase(bars, {{10, 10, 40, 20}, std::nullopt, 10}, 3, &bed400);
    EXPECT_EQ(bars.fontSize, 24);
    bars.fontSize = 0.3;
    // A base font of 0.3 is kept as it is rather than scaled to 0.9.
    scaleElementFromBase(bars, {{10, 10, 40, 20}, std::nullopt, 0.3}, 3, &bed400);
    EXPECT_EQ(bars.fontSize, 0.3);
    DesignElement shape = shapeAt("d", "draw", 0, 0, 1, 1);
    PointF curved = pointAt(14, 30);
    curved.ox = 1;
    shape.points = std::vector{pointAt(10, 20), curved};
    scaleElementFromBase(shape, {{10, 20, 4, 10}, shape.points, 16}, 2, &bed400);
    // The points double about the base corner (10, 20), so (14, 30) goes to (18, 40). The
    // comparison is of whole points, so it also shows that the curve handle is dropped.
    EXPECT_EQ(*shape.points, (std::vector{pointAt(10, 20), pointAt(18, 40)}));
    EXPECT_EQ(shape.w, 8);
    // A line drawn right to left keeps its direction and its place.
    DesignElement line = shapeAt("l", "line", 50, 10, -10, 0);
    // The line runs from 50 back to 40. Its base box has a positive width, and the left end at 40
    // stays fixed, so x becomes 60 when the width becomes -20.
    scaleElementFromBase(line, {{40, 10, 10, 1}, std::nullopt, 16}, 2, &bed400);
    EXPECT_EQ(line.w, -20);
    EXPECT_EQ(line.x + line.w, 40);
}

// One step multiplies by 1.12 or 0.88, and each side is limited by itself: 140 × 1.12 = 156.8 is
// cut to 150, while the height still grows in full to 44.8.
TEST(ElementScale, OneStepKeepsEachKindsLimits) {
    Project bed;
    bed.bedW = 100;
    bed.bedH = 100;
    struct Case {
        const char* name;
        DesignElement e;
        bool grow;
        double w, h, x;
    };
    DesignElement line = shapeAt("l", "line", 50, 10, -10, 0);
    for (const Case& c :
         {Case{"rect", shapeAt("r", "rect", 0, 0, 100, 40), true, 112, 44.8, 0},
          Case{"to 1.5 beds", shapeAt("r", "rect", 0, 0, 140, 40), true, 150, 44.8, 0},
          Case{"to 5 mm", shapeAt("r", "rect", 3, 0, 5.5, 5.5), false, 5, 5, 3},
          Case{"a code to 8 mm", shapeAt("c", "barcode", 0, 0, 8.5, 20), false, 8, 17.6, 0},
          Case{"a reversed line", line, true, -11.2, 0, 51.2}}) {
        DesignElement e = c.e;
        stepScaleElement(e, c.grow, &bed);
        EXPECT_NEAR(e.w, c.w, 1e-9) << c.name;
        EXPECT_NEAR(e.h, c.h, 1e-9) << c.name;
        EXPECT_NEAR(e.x, c.x, 1e-9) << c.name;
    }
    DesignElement text = shapeAt("t", "text", 10, 10, 20, 10);
    text.text = "Hi";
    // 110 × 1.12 = 123.2 is cut to 120 and 6.5 × 0.88 = 5.72 is raised to 6; 20 × 1.12 = 22.4 lies
    // between the limits.
    for (auto [from, grow, to] : {std::tuple{110.0, true, 120.0}, std::tuple{6.5, false, 6.0},
                                  std::tuple{20.0, true, 22.4}}) {
        text.fontSize = from;
        stepScaleElement(text, grow, &bed);
        EXPECT_NEAR(text.fontSize, to, 1e-9) << from;
    }
    DesignElement code = shapeAt("c", "barcode", 0, 0, 40, 20);
    code.fontFamily = "code128";
    code.fontSize = 10;
    stepScaleElement(code, false, &bed);
    EXPECT_NEAR(code.fontSize, 8.8, 1e-9);
    // The caption font follows the step for code128 only; as a QR code the same element keeps its
    // 8.8.
    code.fontFamily = "qr";
    stepScaleElement(code, false, &bed);
    EXPECT_NEAR(code.fontSize, 8.8, 1e-9);
}

// The taps run in sequence on one element, each starting from the state the last one left. Calling
// handleTapped directly skips the hit test, so duplicate and delete act here even though the
// element is locked by then.
TEST_F(EditorHandles, EachHandleTapIsOneUndoStep) {
    DesignElement r = shapeAt("r", "rect", 10, 10, 100, 40);
    r.points = std::vector{pointAt(1, 2)};
    r.locked = false;
    openWith({selecting(r, 100)});
    struct Case {
        SelectionHandle handle;
        bool longPress;
    };
    editor->handleTapped(SelectionHandle::Rotate, false);
    EXPECT_EQ(stored().elements[0].rotation, 90);
    editor->handleTapped(SelectionHandle::Scale, false);
    EXPECT_NEAR(stored().elements[0].w, 112, 1e-9);
    editor->handleTapped(SelectionHandle::Scale, true);
    // A long press on the scale handle shrinks, from the 112 mm just reached: 112 × 0.88 = 98.56.
    EXPECT_NEAR(stored().elements[0].w, 112 * 0.88, 1e-9);
    editor->handleTapped(SelectionHandle::Lock, false);
    EXPECT_TRUE(stored().elements[0].locked);
    editor->handleTapped(SelectionHandle::Duplicate, true);
    ASSERT_EQ(stored().elements.size(), 2u);
    // The reference points into the stored project, so its checks all come before the delete that
    // removes this element.
    const DesignElement& copy = stored().elements[1];
    EXPECT_EQ(copy.x, 18);
    EXPECT_EQ(copy.y, 18);
    // The copy is shifted by 8 mm on both axes, and its points go with it: (1, 2) becomes (9, 10).
    EXPECT_EQ(*copy.points, std::vector{pointAt(9, 10)});
    EXPECT_TRUE(copy.locked);
    EXPECT_EQ(copy.id.rfind("el_", 0), 0u);
    EXPECT_EQ(copy.id.size(), 13u);
    EXPECT_EQ(stored().selectedId, copy.id);
    editor->handleTapped(SelectionHandle::Delete, false);
    // Delete takes the selected copy, leaves the original and clears the selection.
    EXPECT_EQ(stored().elements.size(), 1u);
    EXPECT_FALSE(stored().selectedId);
    EXPECT_EQ(editor->undoStack.size(), 6u);
    // Without a selection nothing happens and no step is taken.
    for (SelectionHandle h :
         {SelectionHandle::Delete, SelectionHandle::Duplicate, SelectionHandle::Lock,
          SelectionHandle::Scale, SelectionHandle::Rotate}) {
        editor->handleTapped(h, false);
    }
    EXPECT_EQ(editor->undoStack.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        editor->undoDraft();
    }
    // Comparing whole elements shows that the six undos bring back every field, not just those
    // checked above.
    EXPECT_EQ(stored().elements, std::vector{r});
}

TEST(RotationBadge, WholeDegreesOrADash) {
    struct Case {
        double rotation;
        const char* text;
    };
    // The angle is rounded before it is wrapped, so 359.6 shows 0 rather than 360. The sign is
    // kept: -30 isn't turned into 330 as a rotation drag would do.
    for (const Case& c : {Case{359.6, "0\u00b0"}, Case{-30, "-30\u00b0"}, Case{370, "10\u00b0"},
                          Case{-std::numeric_limits<double>::infinity(), "\u2014"}}) {
        EXPECT_EQ(rotationBadgeText(c.rotation), c.text) << c.rotation;
    }
}

}  // namespace
}  // namespace pelkor::test

// editor_gesture_test.cpp - The canvas drag: hit tests, selection, moves, pans, new shapes, text.
#include "phone/model/editor/element_edits.h"
#include "phone/model/editor/element_scale.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using EditorGesture = EditorTest;

// The cases pair points where the stored box and the drawn one disagree, so a hit test that
// ignored the turn, the mirror, the visibility or the list order would fail at least one of them.
TEST_F(EditorGesture, HitTestsFollowTurnsMirrorsVisibilityAndOrder) {
    DesignElement turned = shapeAt("turned", "rect", 100, 100, 40, 10);  // centre (120, 105)
    // A quarter turn about the centre makes the 40 × 10 box cover 115..125 × 85..125 instead of
    // 100..140 × 100..110.
    turned.rotation = 90;
    DesignElement mirrored = shapeAt("mirrored", "rect", 200, 100, 40, 10);
    mirrored.rotation = 30;
    mirrored.flipH = true;
    DesignElement hidden = shapeAt("hidden", "rect", 10, 10, 50, 50);
    hidden.visible = false;
    DesignElement locked = shapeAt("locked", "rect", 20, 150, 20, 20);
    locked.locked = true;
    // A later element lies over an earlier one, so "hidden" has to come after "under" for the
    // point (20, 20) to test anything.
    EditorModel& e = openWithElements(
        {shapeAt("under", "rect", 10, 10, 30, 30), hidden, turned, mirrored, locked});
    struct Case {
        Point mm;
        const char* hit;
    };
    for (const Case& c : {
             Case{{120, 120}, "turned"},  // inside the turned box, outside the stored one
             Case{{135, 105}, ""},        // inside the stored box, outside the turned one
             Case{{20, 20}, "under"},     // the hidden element on top is passed over
             Case{{30, 160}, "locked"},   // locked elements are hit
             Case{{41.5, 20}, "under"},   // within the 4-point tolerance (1.16 points per mm)
             Case{{45, 20}, ""},
         }) {
        // The tolerance is passed in millimetres, hence the division: 4 / 1.16 is about 3.45 mm.
        // "under" ends at x = 40, so 41.5 is 1.5 mm off and still hits, while 45 is 5 mm off and
        // misses.
        const std::optional<DesignElement> hit = e.hitTestElement(c.mm, 4 / e.scale);
        EXPECT_EQ(hit ? hit->id : "", c.hit) << c.mm.x << "," << c.mm.y;
    }
    // Mirrored and turned: a point of the element's own frame, mapped out through both.
    const DesignElement::Point out = mirrored.transformPoint(235, 108);
    // With no tolerance the box edge is exact. In its own frame the element spans 200..240 ×
    // 100..110, so (235, 108) lies inside and (245, 108) lies 5 mm past the right edge.
    ASSERT_TRUE(e.hitTestElement({out.x, out.y}, 0));
    EXPECT_EQ(e.hitTestElement({out.x, out.y}, 0)->id, "mirrored");
    const DesignElement::Point outside = mirrored.transformPoint(245, 108);
    EXPECT_FALSE(e.hitTestElement({outside.x, outside.y}, 0));
}

// Clearing the selection reaches the store when the finger lifts, yet it takes no undo snapshot,
// because only the selection changed.
TEST_F(EditorGesture, ATapOnEmptyCanvasClearsTheSelectionAndCommits) {
    Project p;
    p.id = "proj_main";
    p.elements = {shapeAt("r", "rect", 10, 10, 20, 20)};
    p.selectedId = "r";
    openWith({p});
    tap(at(200, 150));
    EXPECT_FALSE(editor->draft->selectedId.has_value());
    EXPECT_FALSE(stored().selectedId.has_value());
    EXPECT_TRUE(editor->undoStack.empty());
}

// The offset is measured from the press point, and the snapshot waits until the dead zone is left.
// A press that merely selects therefore commits the selection without adding an undo step.
TEST_F(EditorGesture, AMoveKeepsADeadZoneAndTakesOneUndoStep) {
    openWithElements({shapeAt("r", "rect", 10, 10, 20, 20)});
    const Point from = at(20, 20);
    // 0.1 mm in both axes: selected, not moved, no snapshot.
    drag(from, {at(20.1, 20.1)});
    EXPECT_EQ(stored().selectedId, "r");
    EXPECT_EQ(editor->draft->elements[0].x, 10);
    EXPECT_TRUE(editor->undoStack.empty());
    // 0.2 mm in x is a move.
    drag(from, {at(20.2, 20)});
    EXPECT_NEAR(editor->draft->elements[0].x, 10.2, 1e-9);
    EXPECT_EQ(editor->undoStack.size(), 1u);
    // Three move events make one step. The element starts this drag at 10.2 from the one before,
    // and the whole offset of (20, 10) takes it to (30.2, 20).
    drag(from, {at(25, 22), at(30, 25), at(40, 30)});
    EXPECT_NEAR(stored().elements[0].x, 30.2, 1e-9);
    EXPECT_NEAR(stored().elements[0].y, 20, 1e-9);
    EXPECT_EQ(editor->undoStack.size(), 2u);
}

TEST_F(EditorGesture, MovingAPolylineMovesItsPointsAndDropsTheirHandles) {
    // The stored box of 1 × 1 at the origin is wrong on purpose: the press at (15, 15) can hit
    // only if the box comes from the points.
    DesignElement line = shapeAt("p", "polyline", 0, 0, 1, 1);
    PointF curved = pointAt(20, 20);
    curved.ox = 25;
    curved.oy = 25;
    line.points = std::vector{pointAt(10, 10), curved};
    openWithElements({line});
    // The offset is (5, -3), so the second point goes from (20, 20) to (25, 17). The box is then
    // taken from the moved points, which gives x = 15 and a width of 10.
    drag(at(15, 15), {at(20, 12)});
    const DesignElement& moved = stored().elements[0];
    ASSERT_EQ(moved.points->size(), 2u);
    EXPECT_NEAR((*moved.points)[1].x, 25, 1e-9);
    EXPECT_NEAR((*moved.points)[1].y, 17, 1e-9);
    EXPECT_FALSE((*moved.points)[1].ox.has_value());
    EXPECT_NEAR(moved.x, 15, 1e-9);
    EXPECT_NEAR(moved.w, 10, 1e-9);
}

// A path with a sub-path and its Bézier form, both in bed millimetres, in the box 10..30 × 10..20.
DesignElement pathAt() {
    DesignElement path = shapeAt("q", "path", 10, 10, 20, 10);
    path.paths =
        std::vector<std::vector<PointF>>{{pointAt(10, 10), pointAt(30, 10), pointAt(30, 20)}};
    // One incoming handle is enough to show whether the handles travel with their point.
    PointF handled = pointAt(30, 20);
    handled.ix = 28;
    handled.iy = 20;
    path.bez = std::vector<std::vector<PointF>>{{pointAt(10, 10), pointAt(30, 10), handled}};
    return path;
}

// Unlike a polyline, a path keeps its handles. The offset (5, 3) applies to both forms alike: the
// end point (30, 20) becomes (35, 23) and its handle (28, 20) becomes (33, 23). If only one form
// moved, the two would no longer describe the same outline.
TEST_F(EditorGesture, MovingAPathCarriesItsSubPathsAndBezierForm) {
    openWithElements({pathAt()});
    drag(at(20, 10.5), {at(25, 13.5)});
    const DesignElement& moved = stored().elements[0];
    EXPECT_NEAR(moved.x, 15, 1e-9);
    EXPECT_NEAR(moved.y, 13, 1e-9);
    ASSERT_TRUE(moved.paths && moved.bez);
    EXPECT_NEAR((*moved.paths)[0][0].x, 15, 1e-9);
    EXPECT_NEAR((*moved.paths)[0][2].y, 23, 1e-9);
    const PointF& end = (*moved.bez)[0][2];
    EXPECT_NEAR(end.x, 35, 1e-9);
    EXPECT_NEAR(*end.ix, 33, 1e-9);
    EXPECT_NEAR(*end.iy, 23, 1e-9);
}

// Each way of changing the box has to map the points and handles by the same rule, measured from
// the box's lower-left corner.
TEST_F(EditorGesture, ResizingOrPlacingAPathByItsBoxMapsItsSubPaths) {
    DesignElement wide = pathAt();
    // The factor is 40 / 20 = 2 about x = 10, so the point at 30 goes to 50 and the handle at 28
    // goes to 10 + 18 × 2 = 46.
    applyDimension(wide, 'w', 40);  // twice as wide from the left edge
    EXPECT_NEAR((*wide.paths)[0][1].x, 50, 1e-9);
    EXPECT_NEAR((*wide.bez)[0][2].ix.value(), 46, 1e-9);

    DesignElement placed = pathAt();
    // Left and bottom put the box at (0, 0), a shift of -10 on both axes, so the top point drops
    // from 20 to 10.
    alignElementOnBed(placed, 300, 200, 'l', 'b');
    EXPECT_NEAR((*placed.paths)[0][0].x, 0, 1e-9);
    EXPECT_NEAR((*placed.paths)[0][2].y, 10, 1e-9);

    DesignElement grown = pathAt();
    stepScaleElement(grown, true, nullptr);
    EXPECT_NEAR((*grown.paths)[0][1].x, 10 + 20 * 1.12, 1e-9);
    EXPECT_NEAR((*grown.paths)[0][2].y, 10 + 10 * 1.12, 1e-9);
}

TEST_F(EditorGesture, ALockedElementIsSelectedButNotMoved) {
    DesignElement locked = shapeAt("l", "rect", 10, 10, 20, 20);
    locked.locked = true;
    openWithElements({locked});
    // The press still selects, so a locked element can be reached to unlock it, but the 30 mm drag
    // leaves its position and the undo stack alone.
    drag(at(20, 20), {at(50, 50)});
    EXPECT_EQ(stored().selectedId, "l");
    EXPECT_EQ(stored().elements[0].x, 10);
    EXPECT_TRUE(editor->undoStack.empty());
}

TEST_F(EditorGesture, PanningMovesTheView) {
    EditorModel& e = openWithElements({});
    const Point before = e.origin;
    // Nothing lies under the press, so the drag pans. The result is the last point minus the
    // first, (30, -10); adding up the offsets of both events would give 40 in x.
    drag({200, 200}, {{210, 205}, {230, 190}});
    EXPECT_NEAR(e.origin.x, before.x + 30, 1e-9);
    EXPECT_NEAR(e.origin.y, before.y - 10, 1e-9);
}

TEST_F(EditorGesture, NewShapesAreAtLeastFourMillimetres) {
    EditorModel& e = openWithElements({});
    e.toolTapped("rect");
    // A press without movement has no size of its own, so the minimum applies and the press point
    // becomes the lower-left corner.
    tap(at(50, 60));
    ASSERT_EQ(stored().elements.size(), 1u);
    const DesignElement rect = stored().elements[0];
    EXPECT_EQ(rect.type, "rect");
    EXPECT_NEAR(rect.x, 50, 1e-9);
    EXPECT_NEAR(rect.y, 60, 1e-9);
    EXPECT_EQ(rect.w, 4);
    EXPECT_EQ(rect.h, 4);
    EXPECT_EQ(stored().selectedId, rect.id);
    // A new id is "el_" followed by ten characters, 13 in all.
    EXPECT_EQ(rect.id.rfind("el_", 0), 0u);
    EXPECT_EQ(rect.id.size(), 13u);
    EXPECT_EQ(e.undoStack.size(), 1u);
    // The tool stays active after drawing, so several shapes can be placed in a row.
    EXPECT_EQ(e.tool, "rect");
    e.undoDraft();
    EXPECT_TRUE(stored().elements.empty());

    // Towards the lower left: the upper-right corner stays at the start.
    e.toolTapped("ellipse");
    // The first event spans just 2 × 1 mm, under the minimum; the last spans 30 × 20, so the shape
    // ends at (70, 80) with its far corner back at (100, 100).
    drag(at(100, 100), {at(98, 99), at(70, 80)});
    const DesignElement ellipse = stored().elements[0];
    EXPECT_EQ(ellipse.type, "ellipse");
    EXPECT_NEAR(ellipse.x, 70, 1e-9);
    EXPECT_NEAR(ellipse.y, 80, 1e-9);
    EXPECT_NEAR(ellipse.x + ellipse.w, 100, 1e-9);
    EXPECT_NEAR(ellipse.y + ellipse.h, 100, 1e-9);
    EXPECT_EQ(e.undoStack.size(), 1u);
}

TEST_F(EditorGesture, TheTextToolTapsUpToEightPointsAndPansBeyond) {
    EditorModel& e = openWithElements({});
    e.toolTapped("text");
    const Point from = at(60, 90);
    drag(from, {{from.x + 8, from.y}});
    EXPECT_TRUE(e.showTextDlg);
    EXPECT_TRUE(e.textDlgCreate);
    EXPECT_EQ(e.textDraft, e.text("defaultTextSample"));
    // The text goes where the press began, not where the finger lifted about 6.9 mm further right
    // (8 / 1.16).
    EXPECT_NEAR(e.pendingText.x, 60, 1e-9);
    EXPECT_NEAR(e.pendingText.y, 90, 1e-9);

    // The flag is lowered by hand so that the next drag can show that a pan leaves the dialog
    // closed.
    e.showTextDlg = false;
    const Point before = e.origin;
    drag(from, {{from.x + 9, from.y}, {from.x + 19, from.y + 4}});
    EXPECT_FALSE(e.showTextDlg);
    // The pan starts after the threshold: only the movement past it moves the view.
    EXPECT_NEAR(e.origin.x, before.x + 10, 1e-9);
    EXPECT_NEAR(e.origin.y, before.y + 4, 1e-9);

    // Tapping the active text tool again asks for a text at (0.2, 0.45) of the bed.
    e.toolTapped("text");
    EXPECT_TRUE(e.showTextDlg);
    // On the 300 × 200 bed this is 0.2 × 300 = 60 and 0.45 × 200 = 90.
    EXPECT_NEAR(e.pendingText.x, 60, 1e-9);
    EXPECT_NEAR(e.pendingText.y, 90, 1e-9);
}

// Some tools are actions rather than modes: the camera only reports a message and leaves the
// select tool active, and the barcode tool opens its panel. The eraser becomes the active tool.
TEST_F(EditorGesture, ToolTaps) {
    EditorModel& e = openWithElements({});
    e.toolTapped("camera");
    EXPECT_EQ(e.tool, "select");
    EXPECT_EQ(store->flash(), "Camera is not available");
    // An id is planted first so that the test can see the barcode tap drop it and start from the
    // default draft.
    e.codesEditingId = "el_code";
    e.toolTapped("barcode");
    EXPECT_TRUE(e.showCodes);
    EXPECT_EQ(e.barcodeDraft, "PELKOR");
    EXPECT_FALSE(e.codesEditingId.has_value());
    e.toolTapped("eraser");
    EXPECT_EQ(e.tool, "eraser");
}

}  // namespace
}  // namespace pelkor::test

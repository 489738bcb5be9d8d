// print_cut_test.cpp - Print and cut: the solution from the four points, the preview line, the
// alignment of the design, the machine position in design coordinates and the design targets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/model/laser/print_cut.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/element_geometry.h"
#include "model/device/device_profile.h"

namespace pelkor {
namespace {

using test::expectCentre;
using test::polylineOf;
using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

using PrintCut = WorkspaceTest;

// Checks print and cut from the arithmetic up to the sheet. solvePrintCut() turns two design
// points and two laser points into a rotation, scale, move and pivot; alignOutput() applies such a
// solution to the open project as one undo step, and alignElements() does the same work on a bare
// Project. Points that give no solution must leave the project untouched and disable the sheet's
// button. The last tests cover where the points come from: the reported machine position and the
// selection.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 10 mm square centred on the second design mark (100, 0).
DesignElement markAtB() {
    return rectAt("el_mark", 95, -5, 10, 10);
}

// The points are listed as design A, design B, laser A, laser B, then the scale switch. Design A
// to B runs 100 mm along X and laser A to B runs along Y, hence the turn of 90°. Another laserB on
// the same line changes the ratio alone.
PrintCutPoints quarterTurn(Point laserB = {10, 110}) {
    return {{0, 0}, {100, 0}, {10, 10}, laserB, false};
}

TEST_F(PrintCut, TheInitialPointsMoveNothingButLeaveAnUndoStep) {
    MacWS& w = openWithElements({rectAt("el_a", 30, 30, 20, 10)});
    // 370 is out of range beforehand, so the result shows that an alignment by 0° still normalises
    // the rotation: 370 − 360 = 10.
    store->editProject("proj_main", [](Project& p) { p.elements[0].rotation = 370; });
    const PrintCutPoints points;
    const PrintCutSolution s = solvePrintCut(points);
    EXPECT_FALSE(s.invalid);
    EXPECT_EQ(s.rotation, 0);
    EXPECT_EQ(s.scale, 1);
    EXPECT_EQ(s.move, (Point{0, 0}));
    EXPECT_EQ(printCutPreviewLine(s), "Rotate 0.00°, scale 1.0000, move X 0.00 Y 0.00 mm");

    EXPECT_TRUE(alignOutput(w, points));
    const DesignElement& a = element("el_a");
    EXPECT_EQ(a.x, 30);
    EXPECT_EQ(a.y, 30);
    EXPECT_EQ(a.rotation, 10) << "reduced modulo 360";
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_EQ(store->flash(), "Aligned to the printed marks");
}

TEST_F(PrintCut, AQuarterTurnCarriesTheSecondMarkOntoTheSecondLaserPoint) {
    MacWS& w = openWithElements({markAtB()});
    const PrintCutSolution s = solvePrintCut(quarterTurn());
    EXPECT_NEAR(s.rotation, 90, 1e-9);
    EXPECT_NEAR(s.scale, 1, 1e-12);
    EXPECT_EQ(s.move, (Point{10, 10}));
    EXPECT_EQ(s.pivot, (Point{0, 0}));
    EXPECT_EQ(printCutPreviewLine(s), "Rotate 90.00°, scale 1.0000, move X 10.00 Y 10.00 mm");

    ASSERT_TRUE(alignOutput(w, quarterTurn()));
    // The centre (100, 0) turns about the pivot (0, 0) to (0, 100), and the move by (10, 10) then
    // brings it to (10, 110).
    expectCentre(element("el_mark"), {10, 110});
    EXPECT_NEAR(element("el_mark").rotation, 90, 1e-9);
    w.undo();
    EXPECT_EQ(element("el_mark"), markAtB()) << "one undo restores the project";
}

TEST_F(PrintCut, ScalingFollowsTheSwitch) {
    DesignElement label = textAt("el_t", 0, 0, "A");
    label.fontSize = 8;
    for (bool useScale : {true, false}) {
        SCOPED_TRACE(useScale ? "switch on" : "switch off");
        MacWS& w = openWithElements({markAtB(), label});
        // The laser points are now 200 mm apart against 100 mm in the design, so the ratio is 2.
        PrintCutPoints points = quarterTurn({10, 210});
        points.useScale = useScale;
        EXPECT_EQ(printCutPreviewLine(solvePrintCut(points)),
                  "Rotate 90.00°, scale 2.0000, move X 10.00 Y 10.00 mm")
            << "the ratio shows either way";
        ASSERT_TRUE(alignOutput(w, points));
        const DesignElement& mark = element("el_mark");
        EXPECT_NEAR(mark.w, useScale ? 20 : 10, 1e-9);
        EXPECT_NEAR(mark.h, useScale ? 20 : 10, 1e-9);
        // With the switch off the first mark still meets its laser point, but the second stays 100
        // mm from it and ends at (10, 110) instead of (10, 210).
        expectCentre(mark, useScale ? Point{10, 210} : Point{10, 110});
        EXPECT_NEAR(element("el_t").fontSize, useScale ? 16 : 8, 1e-9);
    }
}

TEST_F(PrintCut, RotationsStayWithinATurnKeepingTheSign) {
    struct Case {
        double rotation, turn, expected;
    };
    // The sum is reduced like fmod, which keeps its sign: 350 + 20 = 370 becomes 10, and -10 − 355
    // = -365 becomes -5, not 355.
    for (const Case c : {Case{350, 20, 10}, Case{-10, -355, -5}, Case{0, 90, 90}}) {
        Project p;
        DesignElement e = rectAt("el_a", 0, 0, 10, 10);
        e.rotation = c.rotation;
        p.elements = {e};
        // The pivot (5, 5) is the centre of the box, so it turns in place. The empty id set stands
        // for the whole project here.
        alignElements(p, {}, c.turn, 0, 0, {5, 5}, 1);
        EXPECT_NEAR(p.elements[0].rotation, c.expected, 1e-9) << c.rotation << " + " << c.turn;
    }
}

TEST_F(PrintCut, LockedElementsStayAndAnEmptySelectionTakesTheRest) {
    DesignElement locked = rectAt("el_locked", 0, 0, 10, 10);
    locked.locked = true;
    MacWS& w =
        openWithElements({rectAt("el_a", 0, 0, 10, 10), locked, rectAt("el_b", 50, 0, 10, 10)});
    PrintCutPoints points;
    // Both laser points lie 5 mm to the right of the default design points (20, 20) and (120, 80),
    // which makes a pure move of 5 in X.
    points.lA = {25, 20};
    points.lB = {125, 80};
    w.setSel({});
    ASSERT_TRUE(alignOutput(w, points));
    EXPECT_EQ(element("el_a").x, 5);
    EXPECT_EQ(element("el_b").x, 55);
    EXPECT_EQ(element("el_locked"), locked);

    w.setSel({"el_a"});
    ASSERT_TRUE(alignOutput(w, points));
    // The second alignment adds to the first: 5 + 5 = 10, while el_b keeps the 55 of the first
    // run.
    EXPECT_EQ(element("el_a").x, 10);
    EXPECT_EQ(element("el_b").x, 55) << "not selected";
}

TEST_F(PrintCut, AFlatPathScaledKeepsItsFlatAxisAndStaysFinite) {
    Project p;
    p.elements = {polylineOf("el_h", {test::anchor(0, 10), test::anchor(40, 10)})};
    // The box is fitted before its centre is read, so that the centre compared below belongs to
    // the real outline.
    refitIfPathLike(p.elements[0]);
    const Point before = elementLocalBounds(p.elements[0]).center();
    // The path has no height, so a scale worked out as new height over old height would be 0 / 0
    // and spread NaN into the points.
    alignElements(p, {}, 0, 0, 0, {0, 0}, 2);
    const DesignElement& e = p.elements[0];
    ASSERT_TRUE(e.points);
    for (const PointF& point : *e.points) {
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
        EXPECT_EQ(point.y, e.points->front().y) << "still flat";
    }
    EXPECT_NEAR(e.points->back().x - e.points->front().x, 80, 1e-9);
    expectCentre(e, {2 * before.x, 2 * before.y});

    // A box without height scales finitely too.
    Project flat;
    flat.elements = {rectAt("el_r", 10, 10, 40, 0)};
    const Point flatBefore = elementLocalBounds(flat.elements[0]).center();
    alignElements(flat, {}, 0, 0, 0, {0, 0}, 2);
    const DesignElement& r = flat.elements[0];
    for (double v : {r.x, r.y, r.w, r.h}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_NEAR(r.w, 80, 1e-9);
    // Scaling by 2 about (0, 0) doubles the distance of the centre from the origin as well as the
    // width.
    expectCentre(r, {2 * flatBefore.x, 2 * flatBefore.y});
}

TEST_F(PrintCut, PointsTooCloseOrNotNumbersGiveNoSolution) {
    struct Case {
        const char* name;
        PrintCutPoints points;
    };
    // The limit applies to the design pair and the laser pair alike, and a distance of exactly 0.5
    // mm is still too close. NaN compares false with everything, so a plain "distance <= 0.5"
    // check would let it through.
    const Case cases[] = {
        {"laser points together", {{20, 20}, {120, 80}, {20, 20}, {20, 20}, false}},
        {"design points 0.4 mm apart", {{20, 20}, {20.4, 20}, {20, 20}, {120, 80}, false}},
        {"exactly 0.5 mm", {{0, 0}, {0.5, 0}, {0, 0}, {100, 0}, false}},
        {"a NaN design point", {{kNaN, 20}, {120, 80}, {20, 20}, {120, 80}, false}},
        {"a NaN laser point", {{20, 20}, {120, 80}, {20, 20}, {120, kNaN}, true}},
        {"an infinite point",
         {{20, 20}, {std::numeric_limits<double>::infinity(), 80}, {20, 20}, {120, 80}, true}},
    };
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintCutSolution s = solvePrintCut(c.points);
        EXPECT_TRUE(s.invalid);
        EXPECT_EQ(printCutPreviewLine(s), "The two points are too close");
        EXPECT_FALSE(alignOutput(w, c.points));
        LaserToolSheet sheet(w, "printcut");
        // The sheet must refuse the same points as alignOutput(), or its button would be enabled
        // and do nothing.
        sheet.points = c.points;
        ASSERT_EQ(sheet.buttons().size(), 1u);
        EXPECT_EQ(sheet.buttons()[0].text, "Align Output");
        EXPECT_FALSE(sheet.buttons()[0].enabled);
    }
    EXPECT_TRUE(w.undoStack().empty()) << "nothing changed";
    EXPECT_EQ(element("el_a"), rectAt("el_a", 0, 0, 10, 10));
}

TEST_F(PrintCut, TheMachinePositionFollowsTheOriginCorner) {
    struct Case {
        std::int64_t origin;
        Point expected;
    };
    // On a 400 × 400 bed the position (30, 40) is mirrored per axis: origin 0 flips Y to 400 − 40
    // = 360, 3 flips X to 400 − 30 = 370, 1 flips both and 2 flips neither. An unknown value such
    // as 7 is taken like 2.
    for (const Case c : {Case{0, {30, 360}}, Case{1, {370, 360}}, Case{2, {30, 40}},
                         Case{3, {370, 40}}, Case{7, {30, 40}}}) {
        EXPECT_EQ(laserPointInDesign(c.origin, {30, 40}, 400, 400), c.expected) << c.origin;
    }
}

TEST_F(PrintCut, TheLaserButtonsTakeTheReportedPositionThroughTheProfile) {
    Project p;
    p.id = "proj_main";
    p.bedW = 400;
    p.bedH = 400;
    MacWS& w = openWith({p});
    DeviceProfile profile = DeviceProfile::load(kv, "v75");
    profile.origin = 1;
    ASSERT_TRUE(profile.save(kv, "v75"));
    machine(true, "Idle", 30, 40);
    LaserToolSheet sheet(w, "printcut");
    // True sets laser point A and false sets B. The other point has to keep its value, here the
    // default (120, 80).
    sheet.setLaserPoint(true);
    EXPECT_EQ(sheet.points.lA, (Point{370, 360}));
    EXPECT_EQ(sheet.points.lB, (Point{120, 80}));
    sheet.setLaserPoint(false);
    EXPECT_EQ(sheet.points.lB, (Point{370, 360}));
}

TEST_F(PrintCut, DesignTargetsComeFromTheSelection) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10), rectAt("el_b", 40, 20, 20, 10),
                                 rectAt("el_c", 100, 100, 10, 10)});
    LaserToolSheet sheet(w, "printcut");
    EXPECT_FALSE(sheet.canUseSelection());
    sheet.useSelectionTargets();
    EXPECT_EQ(sheet.points, PrintCutPoints{}) << "nothing selected: nothing changes";

    // Exactly two selected elements give their centres as targets. The ids are named in reverse,
    // yet el_a comes first because the order is that of the project.
    w.setSel({"el_b", "el_a"});
    sheet.useSelectionTargets();
    EXPECT_EQ(sheet.points.dA, (Point{5, 5})) << "centres in project order";
    EXPECT_EQ(sheet.points.dB, (Point{50, 25}));

    // One element, or more than two, gives no pair of centres, so the lower and upper corners of
    // the selection box are used instead.
    for (const IdSet& sel : {IdSet{"el_b"}, IdSet{"el_a", "el_b", "el_c"}}) {
        w.setSel(sel);
        sheet.useSelectionTargets();
        const Rect box = *w.selectionBounds();
        EXPECT_EQ(sheet.points.dA, (Point{box.minX(), box.minY()}));
        EXPECT_EQ(sheet.points.dB, (Point{box.maxX(), box.maxY()}));
    }
}

}  // namespace
}  // namespace pelkor

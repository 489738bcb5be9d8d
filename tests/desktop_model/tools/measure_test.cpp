// measure_test.cpp - The measure tool: measured outlines and areas, the info rows and their
// formats, picking a segment, following the selection and the store, and the card's drag.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/model/tools/mac_measure.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::anchor;
using test::ellipseAt;
using test::polylineOf;
using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// Keeps only the values in row order, so a whole card can be compared with one list: nodes, lines,
// curves, perimeter, width, height, closed or open, and area.
std::vector<std::string> values(const std::vector<MeasureRow>& rows) {
    std::vector<std::string> out;
    for (const MeasureRow& row : rows) {
        out.push_back(row.value);
    }
    return out;
}

class MeasureTest : public WorkspaceTest {
  protected:
    // Opens the elements, selects the given ids and starts a new measure on them. The selection
    // comes before start because start measures what is selected at that moment.
    MacMeasure& measureOf(std::vector<DesignElement> elements, IdSet sel) {
        // The former measure was built on the workspace and store of the call before, so it goes
        // before the next project is opened.
        measure.reset();
        MacWS& w = openWithElements(std::move(elements));
        measure = std::make_unique<MacMeasure>(w, *store);
        w.setSel(std::move(sel));
        measure->start();
        return *measure;
    }
    std::unique_ptr<MacMeasure> measure;
};

TEST_F(MeasureTest, RectangleRowsInMillimetresAndInches) {
    MacMeasure& m = measureOf({rectAt("r", 10, 10, 40, 30)}, {"r"});
    ASSERT_TRUE(m.isOpen());
    // Perimeter 2 × (40 + 30) = 140 and area 40 × 30 = 1200, with a comma between the thousands.
    EXPECT_EQ(values(m.shapeInfoRows()),
              (std::vector<std::string>{"4", "4", "0", "140.00 mm", "40.00 mm", "30.00 mm",
                                        "Closed", "1,200.00 mm^2"}));
    EXPECT_EQ(m.shapeInfoRows()[0].label, "Nodes:");
    // The unit changes only the formatting: 140 / 25.4 = 5.512 and 1200 / 645.16 = 1.860, now with
    // three decimals.
    m.setInch(true);
    EXPECT_EQ(values(m.shapeInfoRows()),
              (std::vector<std::string>{"4", "4", "0", "5.512 in", "1.575 in", "1.181 in", "Closed",
                                        "1.860 in^2"}));
    // A new measure takes the unit of the settings again.
    m.refresh({"r"});
    EXPECT_FALSE(m.inch());
}

TEST_F(MeasureTest, TotalsAddUpOverShapesWithTheBoundsOfTheirUnion) {
    // The rectangle covers x 20 … 120 and y 30 … 102, the polyline x 10 … 40 and y 10 … 50. The
    // union is therefore 110 × 92, which neither shape has alone.
    MacMeasure& m = measureOf({rectAt("r", 20, 30, 100, 72),
                               polylineOf("p", {anchor(10, 10), anchor(40, 10), anchor(40, 50)})},
                              {"r", "p"});
    const MeasureTotals t = m.totals();
    EXPECT_EQ(t.nodes, 7);
    EXPECT_EQ(t.lines, 6);
    EXPECT_EQ(t.curves, 0);
    // The rectangle adds 344 and the polyline's two lines add 30 + 40. The polyline is open, so it
    // adds length but no area, and 100 × 72 = 7200 is the rectangle's alone.
    EXPECT_NEAR(t.perimeter, 414, 1e-9);
    EXPECT_NEAR(t.area, 7200, 1e-9);
    EXPECT_NEAR(t.width, 110, 1e-9);
    EXPECT_NEAR(t.height, 92, 1e-9);
    EXPECT_EQ(t.closed, 1);
    EXPECT_EQ(t.open, 1);
    m.reset();
    EXPECT_EQ(m.totals(), MeasureTotals{});
}

TEST_F(MeasureTest, CircleQuartersAreArcsWithTheExactArea) {
    MacMeasure& m = measureOf({ellipseAt("c", 10, 10, 20, 20)}, {"c"});
    ASSERT_EQ(m.segs().size(), 4u);
    for (const MSeg& seg : m.segs()) {
        // Each quarter is sampled as 64 chords, which takes 65 points with both ends included.
        EXPECT_EQ(seg.pts.size(), 65u);
        ASSERT_TRUE(seg.arcR);
        EXPECT_NEAR(*seg.arcR, 10, 1e-9);
    }
    // The polygon of chords would come out smaller than the circle, so a tolerance of 1e-9 holds
    // only if the area uses the arc's radius and not the sampled points.
    EXPECT_NEAR(measuredArea(m.shapes()[0]), 100 * std::numbers::pi, 1e-9);
    EXPECT_EQ(values(m.shapeInfoRows()),
              (std::vector<std::string>{"4", "0", "4", "62.83 mm", "20.00 mm", "20.00 mm", "Closed",
                                        "314.16 mm^2"}));
    // Segments count from 0, so index 2 is the third quarter. Row 5 holds its radius, row 6 its
    // centre and row 1 its start point.
    m.setSegIndex(2);
    const std::vector<MeasureRow> rows = m.segmentInfoRows();
    EXPECT_EQ(rows[5].value, "10.00 mm");
    EXPECT_EQ(rows[6].value, "20.00x, 20.00y");
    EXPECT_EQ(rows[1].value, "10.00x, 20.00y");  // the third quarter starts at 180°

    // Turned or mirrored, a circle stays a circle; the perimeter is the 256-chord polygon's.
    DesignElement turned = ellipseAt("t", 0, 0, 20, 20);
    turned.rotation = 37;
    turned.flipH = true;
    const MShape shape = measureElement(turned);
    EXPECT_TRUE(shape.subs[0].segs[1].arcC.has_value());
    EXPECT_NEAR(measuredArea(shape), 100 * std::numbers::pi, 1e-9);
    double perimeter = 0;
    for (const MSeg& seg : shape.subs[0].segs) {
        perimeter += seg.length();
    }
    // Chords cut inside the circle, so their sum stays below 2πr. With 256 of them the shortfall
    // is about 0.0016 mm, well within the limit of 0.01.
    EXPECT_LT(perimeter, 20 * std::numbers::pi);
    EXPECT_GT(perimeter, 20 * std::numbers::pi - 0.01);
}

TEST_F(MeasureTest, EllipseHasNoArcs) {
    // With half axes of 15 and 10 no single radius fits a quarter, so the segments are curves
    // without arc data. The area still matches π × 15 × 10 to 1e-9.
    const MShape shape = measureElement(ellipseAt("e", 0, 0, 30, 20));
    for (const MSeg& seg : shape.subs[0].segs) {
        EXPECT_TRUE(seg.curve);
        EXPECT_FALSE(seg.arcC);
        EXPECT_FALSE(seg.arcR);
    }
    EXPECT_EQ(shape.subs[0].nodes, 4);
    EXPECT_NEAR(measuredArea(shape), 150 * std::numbers::pi, 1e-9);
}

TEST(MeasuredOutline, NestedContoursAlternateInAndOut) {
    Path frame;
    for (double inset : {0.0, 5.0, 10.0}) {  // 30², 20² and 10² squares, one inside the other
        const double a = inset;
        const double b = 30 - inset;
        // The three squares run in the same direction, so what adds or subtracts a contour is how
        // deeply it is nested and not which way it was drawn.
        const std::vector<Point> square{{a, a}, {b, a}, {b, b}, {a, b}};
        frame.addPolygon(square, true);
    }
    MShape shape{"f", measurePath(frame, Affine::identity()), std::nullopt};
    ASSERT_EQ(shape.subs.size(), 3u);
    EXPECT_EQ(shape.subs[0].nodes, 4);
    EXPECT_NEAR(measuredArea(shape), 900 - 400 + 100, 1e-9);
    // Without the innermost square only the outer one and its hole remain: 900 − 400 = 500.
    shape.subs.pop_back();
    EXPECT_NEAR(measuredArea(shape), 500, 1e-9);
}

TEST(MeasuredOutline, PathLinesCurvesAndCloses) {
    Path p;
    // The third line ends at the start point, so the triangle has three segments and three nodes,
    // with the start counted once. A close from elsewhere would need a line of its own.
    p.moveTo({0, 0});
    p.lineTo({10, 0});
    p.lineTo({10, 10});
    p.lineTo({0, 0});  // already back at the start: the close adds nothing
    p.close();
    p.moveTo({20, 0});
    // An open contour has one node more than it has segments, so this single curve gives two nodes
    // even though both lie on the same spot.
    p.quadTo({20, 0}, {20, 0});  // a curve of length 0 stays
    const std::vector<MSub> subs = measurePath(p, Affine::translation(1, 2));
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_TRUE(subs[0].closed);
    EXPECT_EQ(subs[0].segs.size(), 3u);
    EXPECT_EQ(subs[0].nodes, 3);
    // The points are stored after the transform: the translation by (1, 2) moves the line's ends
    // to (1, 2) and (11, 2).
    EXPECT_EQ(subs[0].segs[0].pts, (std::vector<Point>{{1, 2}, {11, 2}}));
    EXPECT_FALSE(subs[1].closed);
    EXPECT_EQ(subs[1].nodes, 2);
    EXPECT_EQ(subs[1].segs[0].pts.size(), 17u);
    EXPECT_TRUE(subs[1].segs[0].curve);
    // Of the 17 samples, index 8 is the middle at t = 0.5. There x = (3 × 10 + 10) / 8 = 5 and y =
    // (3 × 10 + 3 × 10) / 8 = 7.5.
    EXPECT_EQ(sampleBezier({0, 0}, {{0, 10}, {10, 10}}, {10, 0})[8], (Point{5, 7.5}));
}

TEST_F(MeasureTest, OpenAndMixedShapes) {
    MacMeasure& m = measureOf(
        {rectAt("r", 0, 0, 40, 30), polylineOf("p", {anchor(0, 0), anchor(10, 0), anchor(10, 10)})},
        {"p"});
    // An open shape leaves the area value empty instead of showing zero.
    EXPECT_EQ(
        values(m.shapeInfoRows()),
        (std::vector<std::string>{"3", "2", "0", "20.00 mm", "10.00 mm", "10.00 mm", "Open", ""}));
    // The ids are passed as p and r but come back in the order of the project. With both kinds
    // present, the state row gives the two counts and the area row sums the closed shape only.
    m.refresh({"p", "r"});
    EXPECT_EQ(m.ids(), (std::vector<std::string>{"r", "p"}));  // drawing order
    EXPECT_EQ(m.shapeInfoRows()[6].value, "Closed 1 / Open 1");
    EXPECT_EQ(m.shapeInfoRows()[7].value, "1,200.00 mm^2");
}

TEST_F(MeasureTest, TextIsMeasuredThroughItsGlyphs) {
    MacMeasure& m = measureOf({textAt("t", 10, 10, "O")}, {"t"});
    ASSERT_TRUE(m.isOpen());
    const MShape& shape = m.shapes()[0];
    ASSERT_EQ(shape.subs.size(), 2u);  // the ring and its counter
    EXPECT_TRUE(shape.subs[0].closed);
    const double area = measuredArea(shape);
    EXPECT_GT(area, 1);
    // Measured alone, each contour counts as filled, so the larger of the two results is the area
    // of the O without its hole.
    double outer = 0;
    for (const MSub& sub : shape.subs) {
        MShape alone{"x", {sub}, std::nullopt};
        outer = std::max(outer, measuredArea(alone));
    }
    // The factor asks the counter to take at least a fifth of the outer area, which avoids exact
    // numbers that would depend on the font.
    EXPECT_LT(area, outer * 0.8);  // the counter is taken out
}

TEST_F(MeasureTest, SegmentRowsDeltaAndAngle) {
    struct Case {
        Point from, to;
        std::string length, delta, angle;
    };
    // The delta is end minus start and the angle is measured from the x axis, with up as positive.
    // The last two cases are about rounding: −0.04° must read "0.0°" without a minus sign, and a
    // length of 0.0004 mm reads as zero.
    const std::vector<Case> cases{
        {{0, 0}, {10, 10}, "14.14 mm", "10.00x, 10.00y", "45.0°"},
        {{10, 0}, {0, 0}, "10.00 mm", "-10.00x, 0.00y", "180.0°"},
        {{0, 10}, {0, 0}, "10.00 mm", "0.00x, -10.00y", "-90.0°"},
        {{0, 0}, {100, -0.0698}, "100.00 mm", "100.00x, -0.07y", "0.0°"},  // −0.04°
        {{0, 0}, {0.0004, 0}, "0.00 mm", "0.00x, 0.00y", "0.0°"},
    };
    for (const Case& c : cases) {
        MacMeasure& m = measureOf(
            {polylineOf("l", {anchor(c.from.x, c.from.y), anchor(c.to.x, c.to.y)})}, {"l"});
        const std::vector<MeasureRow> rows = m.segmentInfoRows();
        EXPECT_EQ(rows[0].value, c.length);
        EXPECT_EQ(rows[3].value, c.delta);
        EXPECT_EQ(rows[4].value, c.angle);
        // Row 5 is the radius, which a straight line does not have.
        EXPECT_EQ(rows[5].value, "");
    }
    // A negative value that rounds to zero must lose its sign, or the card would show "-0.00".
    EXPECT_EQ(measure->formatLength(-0.0004), "0.00 mm");
    EXPECT_EQ(measure->formatPoint({-0.0004, 12.5}), "0.00x, 12.50y");
    measure->setInch(true);
    // 25.4 mm is one inch, and 0.01 mm is about 0.0004 in, which vanishes at three decimals. One
    // square inch is 645.16 mm², so the area below comes out as 1234.5.
    EXPECT_EQ(measure->formatPoint({25.4, 0.01}), "1.000x, 0.000y in");
    EXPECT_EQ(measure->formatArea(645.16 * 1234.5), "1,234.500 in^2");
}

TEST_F(MeasureTest, PickReachFollowsTheZoomAndTiesKeepTheFirst) {
    MacMeasure& m = measureOf({polylineOf("a", {anchor(0, 2), anchor(10, 2)}),
                               polylineOf("b", {anchor(0, -2), anchor(10, -2)})},
                              {"a", "b"});
    ws->setScale(2);  // reach 3 mm
    // The point is 2 mm from both lines, and the first one wins the tie. One millimetre lower it
    // is 1 mm from b and 3 mm from a, so b is picked. Indices run on across the shapes, which
    // makes b's only segment number 1.
    EXPECT_EQ(m.pickSegment({5, 0}), 0);
    EXPECT_EQ(m.pickSegment({5, -1}), 1);
    // Line a lies at y = 2, so 4.9 is 2.9 mm away and within reach, while 5.1 is 3.1 mm away and
    // outside.
    EXPECT_EQ(m.pickSegment({5, 4.9}), 0);
    EXPECT_EQ(m.pickSegment({5, 5.1}), std::nullopt);
    EXPECT_EQ(m.pickSegment({-2.9, -2}), 1);  // past the end, to the end point
    EXPECT_EQ(m.pickSegment({-3.1, -2}), std::nullopt);

    // The canvas reaches it through the editing tools, only while the card is open.
    MacTools tools(*ws, arrange);
    tools.setMeasure(&m);
    ASSERT_EQ(tools.pickMeasuredSegment({5, -1}), 1);
    tools.setMeasuredSegment(1);
    EXPECT_EQ(m.segIndex(), 1);
    // The select tool is active, so it is the open card alone that makes an exit possible, and
    // leaving closes it.
    EXPECT_TRUE(tools.canExitTool());
    tools.exitTool();
    EXPECT_FALSE(m.isOpen());
    EXPECT_EQ(tools.pickMeasuredSegment({5, -1}), std::nullopt);
    EXPECT_EQ(ws->tool(), "select");
}

TEST_F(MeasureTest, StartTogglesAndAsksForASelection) {
    MacMeasure& m = measureOf({rectAt("r", 0, 0, 40, 30)}, {});
    // The helper has already called start with nothing selected, which is the refusal checked
    // here.
    EXPECT_FALSE(m.isOpen());
    EXPECT_EQ(store->flash(), "Select shapes first");
    ws->setSel({"gone"});
    m.start();
    EXPECT_FALSE(m.isOpen());  // nothing of the selection is in the project
    ws->setSel({"r"});
    m.start();
    EXPECT_TRUE(m.isOpen());
    m.setInch(true);
    // Calling start on an open measure closes it and empties its segments, but leaves the
    // selection on the canvas alone.
    m.start();
    EXPECT_FALSE(m.isOpen());
    EXPECT_TRUE(m.segs().empty());
    EXPECT_TRUE(m.inch());  // reset keeps the unit
    EXPECT_EQ(ws->sel(), (IdSet{"r"}));
}

TEST_F(MeasureTest, FollowsTheSelectionAndTheStore) {
    MacMeasure& m = measureOf({rectAt("a", 0, 0, 40, 30), rectAt("b", 50, 0, 10, 10)}, {"a"});
    // Index 3 is the last of the first rectangle's four segments. The new selection below must put
    // it back to 0, as the number would otherwise point into a different list.
    m.setSegIndex(3);
    ws->setSel({});  // an emptied selection keeps the measure
    EXPECT_EQ(m.ids(), (std::vector<std::string>{"a"}));
    ws->setSel({"a", "b"});
    EXPECT_EQ(m.ids(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m.segIndex(), 0);
    m.setSegIndex(7);

    // Deletes through the workspace and not through the measure, which has to notice by itself.
    // The edit can be undone, which the test uses further down.
    const auto remove = [&](const IdSet& ids) {
        ws->edit(true, [&](Project& p) {
            std::erase_if(p.elements, [&](const DesignElement& e) { return ids.contains(e.id); });
        });
    };
    remove({"b"});
    // The edit only schedules the new measurement, so the eight old segments are still there until
    // the executor runs.
    EXPECT_EQ(m.segs().size(), 8u);  // re-measured on the next turn
    executor.runReady();
    EXPECT_EQ(m.segs().size(), 4u);
    // Index 7 was the last of eight segments. Only four are left, so it falls back to 0 instead of
    // pointing past the end.
    EXPECT_EQ(m.segIndex(), 0);
    EXPECT_EQ(m.shapeInfoRows()[7].value, "1,200.00 mm^2");

    ws->undo();
    executor.runReady();
    EXPECT_EQ(m.segs().size(), 8u);

    // With none of the measured shapes left there is nothing to show, so the card closes.
    remove({"a", "b"});
    executor.runReady();
    EXPECT_FALSE(m.isOpen());
}

TEST_F(MeasureTest, HighlightOfThePickedSegment) {
    MacMeasure& m = measureOf({polylineOf("l", {anchor(0, 0), anchor(10, 10)})}, {"l"});
    // A scale and an offset that change the coordinates make sure that the overlay is given in
    // view points and not in bed millimetres.
    ws->setScale(2);
    ws->setOffset({5, 5});
    const OverlayDrawing drawing = m.overlay();
    // The first shape is the thick line along the segment, the second a filled dot that marks its
    // start point and so its direction.
    ASSERT_EQ(drawing.shapes.size(), 2u);
    EXPECT_EQ(drawing.shapes[0].lines[0],
              (std::vector<Point>{ws->toView({0, 0}), ws->toView({10, 10})}));
    EXPECT_EQ(drawing.shapes[0].width, 3);
    EXPECT_TRUE(drawing.shapes[0].roundCaps);
    EXPECT_TRUE(drawing.shapes[1].fill);
    EXPECT_EQ(drawing.shapes[1].circles[0].centre, ws->toView({0, 0}));
    EXPECT_EQ(drawing.shapes[1].circles[0].radius, 4);
    m.reset();
    EXPECT_TRUE(m.overlay().shapes.empty());
}

// Each call to moved gives the whole distance since the drag began, not the step since the last
// call. The card's offset is that distance added to where the former drag left it.
TEST(MeasureCardDrag, MovesOnlyPastTheThresholdAndKeepsItsOffset) {
    MeasureCardDrag drag;
    drag.moved({6, 7});  // 9.2 points
    EXPECT_EQ(drag.offset(), (Point{0, 0}));
    // The first drag stayed under 10 points, so ending it leaves nothing behind for the next one
    // to build on.
    drag.ended();
    drag.moved({6, 8});  // 10 points
    EXPECT_EQ(drag.offset(), (Point{6, 8}));
    drag.moved({2, 1});  // once it holds, small moves count
    EXPECT_EQ(drag.offset(), (Point{2, 1}));
    drag.ended();
    drag.moved({30, 0});
    // The second drag ended at (2, 1), and moving by (30, 0) from there gives (32, 1).
    EXPECT_EQ(drag.offset(), (Point{32, 1}));
    drag.ended();
    EXPECT_EQ(drag.offset(), (Point{32, 1}));
}

}  // namespace
}  // namespace pelkor

// hatch_rows_test.cpp - Sampled hatch rows, row grouping and orientation, corners and start points.
#include "gcode/emit/hatch_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gcode/emit/start_point.h"
#include "model/device/device_profile.h"

namespace pelkor::Gcode {
namespace {

// Checks the stages that turn a shape into burn rows, and the choice of where a contour begins.
// sampleHatch cuts a path into segments, groupRows collects segments of nearly equal y into rows,
// and orientRows flips and shifts them to suit the head position and the device profile.
// cornerIndices and chooseStart work on plain point lists instead. The shapes are small squares,
// rings and circles whose rows and corners can be worked out by hand.
Path square(double x, double y, double side, bool clockwise = false) {
    Path path;
    std::vector<Point> pts = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (clockwise) {
        std::reverse(pts.begin(), pts.end());
    }
    path.addPolygon(pts, true);
    return path;
}

TEST(SampleHatch, SquareRowsAlternate) {
    std::vector<HatchSegment> hatch = sampleHatch(square(0, 0, 10), false, 0.35);
    // Rows start half an interval in: 0.175 + 28 x 0.35 = 9.975 is the 29th, and the next, 10.325,
    // would be outside.
    ASSERT_EQ(hatch.size(), 29u);  // y = 0.175 … 9.975
    EXPECT_NEAR(hatch[0][0].y, 0.175, 1e-9);
    EXPECT_NEAR(hatch[0][0].x, 0, 1e-9);
    EXPECT_NEAR(hatch[0][1].x, 10, 1e-9);  // still open after the last sample: ends at maxX
    EXPECT_NEAR(hatch[1][0].x, 10, 1e-9);  // row 1 runs the other way
    EXPECT_NEAR(hatch[1][1].x, 0, 1e-9);
    EXPECT_NEAR(hatch.back()[0].y, 9.975, 1e-9);
}

TEST(SampleHatch, ThinShapesAndBadIntervals) {
    // Both shapes are 10 high, so many rows cross them; the width of each row decides. At 0.3
    // nothing is kept, at 0.31 the rows appear.
    Path thin;
    thin.addPolygon(std::vector<Point>{{0, 0}, {0.3, 0}, {0.3, 10}, {0, 10}}, true);
    EXPECT_TRUE(sampleHatch(thin, false, 0.35).empty());
    Path wider;
    wider.addPolygon(std::vector<Point>{{0, 0}, {0.31, 0}, {0.31, 10}, {0, 10}}, true);
    EXPECT_FALSE(sampleHatch(wider, false, 0.35).empty());
    // A zero or negative interval gives an empty result; a step of zero would never move on from
    // the first row.
    EXPECT_TRUE(sampleHatch(square(0, 0, 10), false, 0).empty());
    EXPECT_TRUE(sampleHatch(square(0, 0, 10), false, -1).empty());
    EXPECT_TRUE(sampleHatch(Path(), false, 0.35).empty());
}

TEST(SampleHatch, RingWithAHole) {
    Path ring = square(0, 0, 10);
    ring.append(square(3, 3, 4, true));  // opposite winding: a hole under the non-zero rule
    std::vector<HatchRow> rows = groupRows(sampleHatch(ring, false, 1.0));
    // Rows at y = 0.5, 1.5, …, 9.5; rows 3 … 6 (y 3.5 … 6.5) cross the hole.
    ASSERT_EQ(rows.size(), 10u);
    const HatchRow& odd = rows[3];
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_LT(odd[0][0].x, 5);            // left piece first
    EXPECT_GT(odd[0][0].x, odd[0][1].x);  // burned right to left
    EXPECT_GT(odd[1][0].x, 5);
    EXPECT_GT(odd[1][0].x, odd[1][1].x);
    const HatchRow& even = rows[4];
    ASSERT_EQ(even.size(), 2u);
    EXPECT_LT(even[0][0].x, even[0][1].x);

    // The flag changes the order of the pieces in a reversed row. With false the row burns 3 to 0
    // and then 10 to 7, jumping back across the ring; with true it burns 10 to 7 and then 3 to 0,
    // in one sweep.
    std::vector<HatchRow> both = groupRows(sampleHatch(ring, true, 1.0));
    EXPECT_GT(both[3][0][0].x, 5);  // right piece first
    EXPECT_GT(both[3][0][0].x, both[3][0][1].x);
    EXPECT_LT(both[3][1][0].x, 5);
}

TEST(GroupRows, WithinTwoHundredthsShareARow) {
    auto seg = [](double y) { return HatchSegment{Point{0, y}, Point{1, y}}; };
    EXPECT_EQ(groupRows(std::vector<HatchSegment>{seg(1.000), seg(1.015)}).size(), 1u);
    EXPECT_EQ(groupRows(std::vector<HatchSegment>{seg(1.000), seg(1.020)}).size(), 2u);
}

DesignElement unitFrame() {
    DesignElement e;
    e.x = 0;
    e.y = 0;
    e.w = 10;
    e.h = 10;
    return e;
}

TEST(OrientRows, StartsAtTheNearerEndAndShiftsReverseRows) {
    std::vector<HatchSegment> rows = {
        {Point{0, 1}, Point{10, 1}},
        {Point{10, 2}, Point{0, 2}},
    };
    DeviceProfile off;
    // From x = -1 the first row's start at 0 is the nearer end, so nothing changes. From x = 11
    // its end at 10 is nearer, and both rows are flipped together, which keeps them alternating.
    std::vector<HatchSegment> same = orientRows(rows, unitFrame(), 6000, -1, 1, off);
    EXPECT_EQ(same, rows);
    std::vector<HatchSegment> turned = orientRows(rows, unitFrame(), 6000, 11, 1, off);
    ASSERT_EQ(turned.size(), 2u);
    EXPECT_EQ(turned[0], (HatchSegment{Point{10, 1}, Point{0, 1}}));
    EXPECT_EQ(turned[1], (HatchSegment{Point{0, 2}, Point{10, 2}}));

    DeviceProfile scan;
    scan.scanOn = true;
    scan.scanLaser = 1;
    ScanOffsetRow row;
    row.speed = 100;
    row.shift = 0.1;
    scan.scan = {row};
    // The shift is applied after the flip: row 0 now runs right to left and moves by +0.1, while
    // row 1 runs left to right and stays where it was.
    std::vector<HatchSegment> shifted = orientRows(rows, unitFrame(), 6000, 11, 1, scan);
    EXPECT_NEAR(shifted[0][0].x, 10.1, 1e-12);
    EXPECT_NEAR(shifted[0][1].x, 0.1, 1e-12);
    EXPECT_EQ(shifted[1], turned[1]);
    EXPECT_TRUE(orientRows({}, unitFrame(), 6000, 0, 0, scan).empty());
}

TEST(StartPoints, CornerIndices) {
    const std::vector<Point> squareRing = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Index 0 counts although the list does not repeat its first point, so the ring is treated as
    // closed. Each step of the 64-point circle turns by just 5.625 degrees, too little for a
    // corner.
    EXPECT_EQ(cornerIndices(squareRing), (std::vector<std::size_t>{0, 1, 2, 3}));
    std::vector<Point> circle;
    for (int k = 0; k < 64; ++k) {
        double a = k * 2 * std::numbers::pi / 64;
        circle.push_back({5 * std::cos(a), 5 * std::sin(a)});
    }
    EXPECT_TRUE(cornerIndices(circle).empty());
    EXPECT_EQ(cornerIndices(std::vector<Point>{{0, 0}, {1, 1}}), (std::vector<std::size_t>{0, 1}));
}

TEST(StartPoints, ChooseStart) {
    const std::vector<Point> closedSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // A closed list is rotated, not reversed: the old closing point is dropped and the new start
    // repeated at the end, so the count stays at five.
    std::vector<Point> fromThird = chooseStart(closedSquare, false, 10.5, 10.5);
    EXPECT_EQ(fromThird, (std::vector<Point>{{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(chooseStart(closedSquare, true, -1, -1), closedSquare);

    std::vector<Point> circle;
    for (int k = 0; k < 64; ++k) {
        double a = k * 2 * std::numbers::pi / 64;
        circle.push_back({5 * std::cos(a), 5 * std::sin(a)});
    }
    // Copies the first point because the closing point has to match it; computing the cosine and
    // sine of a full turn could differ by rounding.
    circle.push_back(circle.front());
    std::vector<Point> started = chooseStart(circle, true, 0, 6);
    EXPECT_NEAR(started.front().x, 0, 1e-9);
    EXPECT_NEAR(started.front().y, 5, 1e-9);
    EXPECT_EQ(started.back(), started.front());

    const std::vector<Point> line = {{0, 0}, {10, 0}};
    EXPECT_EQ(chooseStart(line, false, 12, 0), (std::vector<Point>{{10, 0}, {0, 0}}));
    // The far end is nearer by only 5.02 - 4.98 = 0.04, too small a gain to reverse the line.
    EXPECT_EQ(chooseStart(line, false, 5.02, 0), line);
    // Three points without the closing repeat are an open list.
    const std::vector<Point> triangle = {{0, 0}, {10, 0}, {5, 8}};
    EXPECT_EQ(chooseStart(triangle, false, 5, 9), (std::vector<Point>{{5, 8}, {10, 0}, {0, 0}}));
}

}  // namespace
}  // namespace pelkor::Gcode

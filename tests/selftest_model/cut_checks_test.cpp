// cut_checks_test.cpp - G-code read back as cuts, the tab gaps on the test circle, point keys,
// polygon and ellipse distances, and the node filters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/element_builders.h"
#include "selftest/model/cut_checks.h"

namespace pelkor {
namespace {

// A node without handles: the four optional fields after x and y stay empty.
PointF node(double x, double y) {
    return {x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// Takes the node by value and returns the changed copy. Passing nullopt for one coordinate makes a
// half handle, which the filter test needs.
PointF withOut(PointF p, std::optional<double> ox, std::optional<double> oy) {
    p.ox = ox;
    p.oy = oy;
    return p;
}

TEST(CutChecks, NumberAfterTheLetterReadsOnlySignPointAndDigits) {
    struct Case {
        const char* line;
        char letter;
        std::optional<double> expected;
    };
    // The number must begin right after the first such letter, so a space or a plus sign gives
    // nothing. Reading stops at the first other character: "1e3" gives 1. The characters taken
    // must then form one number as a whole, so "1.2.3", "1-2", "-" and "." are refused instead of
    // being cut short.
    const Case cases[] = {
        {"G1 X-.5 Y2", 'X', -0.5},
        {"G1 X-.5 Y2", 'Y', 2},
        {"G1 X1e3", 'X', 1},
        {"G1 X+5", 'X', std::nullopt},
        {"G1 X 5", 'X', std::nullopt},
        {"G1 Y5", 'X', std::nullopt},
        {"G1 X-", 'X', std::nullopt},
        {"G1 X.", 'X', std::nullopt},
        {"G1 X1.2.3", 'X', std::nullopt},
        {"G1 X1-2", 'X', std::nullopt},
        {"G0 X12.25Y3", 'X', 12.25},
        {"G1 X3 X4", 'X', 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gcodeNumberAfter(c.line, c.letter), c.expected) << c.line << " " << c.letter;
    }
}

TEST(CutChecks, CutSegmentsFollowTheLaserOnMovesOnly) {
    // A cut needs a known start and both coordinates. The first G1 only sets the position (1, 1);
    // M5 and the comment line leave it at (2, 1). G0 moves it without a cut, so the next segment
    // starts at (10, 10).
    const std::vector<std::string> program = {
        "G1 X1 Y1 S500",  // no position yet: no cut
        "G1 X2 Y1",        "M5",        "; G1 X9 Y9", "G0 X10 Y10",
        "G1 X20",  // no Y: skipped, the position stays
        "G1 X20 Y10 S800", "G0 X30 Y0", "G1 X30 Y5",  "G10 X99 Y99 L2",
    };
    const std::vector<CutSegment> expected = {
        {1, 1, 2, 1}, {10, 10, 20, 10}, {30, 0, 30, 5}, {30, 5, 99, 99}};
    EXPECT_EQ(gcodeCutSegments(program), expected);
    // An empty program gives an empty list.
    EXPECT_TRUE(gcodeCutSegments({}).empty());
}

TEST(CutChecks, ClosestCutDistanceTakesTheNearestPointAndCut) {
    const std::vector<std::string> program = {"G0 X0 Y0", "G1 X10 Y0", "G0 X0 Y5", "G1 X10 Y5"};
    const std::vector<Point> onCut = {{5, 0}};
    // The point (20, 0) is 10 from the end of the first cut. The point (5, 2) is 2 from the first
    // cut and 3 from the second, so the smallest over all pairs is 2.
    const std::vector<Point> between = {{20, 0}, {5, 2}};
    EXPECT_DOUBLE_EQ(closestCutDistance(program, onCut), 0);
    EXPECT_DOUBLE_EQ(closestCutDistance(program, between), 2);
    // A single G0 makes no cut, so there is nothing to measure. No cuts and no points both give
    // kNoDistance, which callers must tell from a real distance.
    EXPECT_DOUBLE_EQ(closestCutDistance(std::vector<std::string>{"G0 X0 Y0"}, onCut), kNoDistance);
    EXPECT_DOUBLE_EQ(closestCutDistance(program, {}), kNoDistance);
}

TEST(CutChecks, TabGapsLieOnTheTestCircleAwayFromEveryCut) {
    // The circle's top point (160, 60); a horizontal cut below it at the gap given.
    const auto cutBelow = [](double gap) {
        return std::vector<CutSegment>{{150, 60 - gap, 170, 60 - gap}};
    };
    struct Case {
        Point p;
        std::vector<CutSegment> cuts;
        bool gap;
    };
    // The points fit a circle about (160, 40) with radius 20. A point may lie less than 0.01 off
    // it: 60.0099 passes and 19.99 doesn't. The nearest cut must also be far enough away, with the
    // limit between 0.48 and 0.49. With no cuts there is no gap to speak of, so the answer is
    // false.
    const Case cases[] = {
        {{160, 60}, cutBelow(0.49), true},
        {{160, 60}, cutBelow(0.48), false},
        {{160, 60}, cutBelow(5), true},
        {{160, 19.99}, cutBelow(5), false},  // 0.01 off the circle
        {{160, 60.0099}, cutBelow(5), true},
        {{180, 40}, {{180, 45, 180, 50}}, true},  // 5 mm along the cut's line
        {{160, 60}, {}, false},
        {{100, 100}, cutBelow(5), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTabGapOnTestCircle(c.p, c.cuts), c.gap) << c.p.x << "," << c.p.y;
    }
}

TEST(CutChecks, TabPointKeysAreTenthsRoundedHalfAwayFromZero) {
    struct Case {
        Point p;
        const char* key;
    };
    // Each coordinate is multiplied by ten and rounded: 12.34 gives 123.4, so 123, and -5.06 gives
    // -50.6, so -51. Halves go outward, 2.5 to 3 and -2.5 to -3. A zero is written without a minus
    // sign, as for -0.04 and -0.0; otherwise one place could get two keys.
    const Case cases[] = {
        {{12.34, -5.06}, "123,-51"}, {{0.05, -0.04}, "1,0"}, {{-0.05, 0.04}, "-1,0"},
        {{0.25, -0.25}, "3,-3"},     {{0, -0.0}, "0,0"},     {{160, 20}, "1600,200"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tabPointKey(c.p), c.key);
    }
}

TEST(CutChecks, DistanceToPolygonClosesThePolygon) {
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The distance is to the edges, so a point inside gets 5 and not 0.
    EXPECT_DOUBLE_EQ(distanceToPolygon(square, {5, 5}), 5);
    EXPECT_DOUBLE_EQ(distanceToPolygon(square, {-3, 5}), 3);  // the closing edge
    // Beyond the corner (10, 10) the nearest point is the corner itself: 3 across and 4 up give 5.
    EXPECT_DOUBLE_EQ(distanceToPolygon(square, {13, 14}), 5);
    // A single point still counts as an outline; (1, 1) to (4, 5) is again 3 and 4, so 5.
    const std::vector<Point> one = {{1, 1}};
    EXPECT_DOUBLE_EQ(distanceToPolygon(one, {4, 5}), 5);
    // The doubled point makes an edge of length zero, which must not lead to a division by zero.
    // The nearest place is (3, 0), 4 away.
    const std::vector<Point> repeated = {{0, 0}, {0, 0}, {6, 0}};
    EXPECT_DOUBLE_EQ(distanceToPolygon(repeated, {3, 4}), 4);
    // With no points there is no nearest one, and infinity lets a smallest-value search go on
    // unharmed.
    EXPECT_EQ(distanceToPolygon({}, {0, 0}), std::numeric_limits<double>::infinity());
}

TEST(CutChecks, EllipseDeviationMeasuresTheFirstOutline) {
    // The node2 test's ellipse (70, 40) with radii 30 and 20.
    const DesignElement onIt = shapeElement("ellipse", 40, 20, 60, 40, "cut");
    EXPECT_LT(ellipseDeviation(onIt), 1e-9);
    // The box from 37 to 103 keeps the centre at 70 but has an x radius of 33. The relative error
    // is scaled by the smaller radius, 0.1 * 20 = 2, though the real gap at the ends is 3.
    const DesignElement wider = shapeElement("ellipse", 37, 20, 66, 40, "cut");
    EXPECT_NEAR(ellipseDeviation(wider), 0.1 * 20, 1e-9);  // 33 / 30 − 1 at the x ends
    // A path with no points has no first outline, so the result is kNoDistance rather than a
    // perfect 0.
    DesignElement empty = shapeElement("rect", 0, 0, 1, 1, "cut");
    empty.type = "path";
    EXPECT_DOUBLE_EQ(ellipseDeviation(empty), kNoDistance);
}

TEST(CutChecks, NodeFiltersKeepTheInputOrder) {
    // Four nodes chosen for the edges of the filters: a full handle, half a handle, none, and a
    // handle at (0, 0).
    const std::vector<PointF> nodes = {withOut(node(12, 0), 1, 2),
                                       withOut(node(3, 1), 4, std::nullopt), node(10, 2),
                                       withOut(node(9.99, 3), 0, 0)};
    // Both handle coordinates must be present, and their values don't matter: the handle at (0, 0)
    // counts and the half handle doesn't.
    EXPECT_EQ(pointsWithOutHandle(nodes), (std::vector<PointF>{nodes[0], nodes[3]}));
    // The limit is inclusive: x = 10 is kept and 9.99 is dropped.
    EXPECT_EQ(pointsFromX10(nodes), (std::vector<PointF>{nodes[0], nodes[2]}));
    // Index 7 lies past the end and is ignored. The nodes left over keep their original indexes, 0
    // and 2, instead of being numbered anew.
    const std::vector<std::size_t> skip = {1, 3, 7};
    const std::vector<std::pair<std::size_t, PointF>> rest = {{0, nodes[0]}, {2, nodes[2]}};
    EXPECT_EQ(pointsNotAtIndices(nodes, skip), rest);
    EXPECT_TRUE(pointsFromX10({}).empty());
}

TEST(CutChecks, OutlinePointsAndWidthsByElement) {
    const DesignElement rect = shapeElement("rect", 0, 0, 40, 10, "cut");
    const std::optional<Point> start = outlinePointOfElement(rect, 0);
    // The perimeter is 100, so half of it is 50: one side of 40 and one of 10, which leads from a
    // corner to the opposite one.
    const std::optional<Point> half = outlinePointOfElement(rect, 0.5);
    ASSERT_TRUE(start && half);
    EXPECT_NEAR(distance(*start, *half), std::hypot(40, 10), 1e-9);  // opposite corners
    DesignElement blank = rect;
    blank.type = "path";
    EXPECT_FALSE(outlinePointOfElement(blank, 0));

    Project project;
    DesignElement a = rect;
    a.id = "a";
    DesignElement b = rect;
    b.id = "b";
    // The id "b" appears twice on purpose: only the first match gets the new width.
    project.elements = {a, b, b};
    setElementWidth(project, "b", 150);
    EXPECT_EQ(project.elements[0], a);
    EXPECT_DOUBLE_EQ(project.elements[1].w, 150);
    EXPECT_EQ(project.elements[2], b);
    const Project before = project;
    // An unknown id must leave the project equal to its copy, with nothing added.
    setElementWidth(project, "none", 3);
    EXPECT_EQ(project, before);
}

}  // namespace
}  // namespace pelkor

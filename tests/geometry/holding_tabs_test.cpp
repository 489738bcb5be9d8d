// holding_tabs_test.cpp - Tabs along contours, sub-paths, contour parameters, inner contours.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/regions/holding_tabs.h"

namespace pelkor::VectorOps {
namespace {

// 10 × 10 mm from the corner (0, 0), counter-clockwise: perimeter 40 mm.
const std::vector<Point> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// This adds up only the listed segments, without a closing side. That suits tabs and pieces, which
// are open stretches, but for kSquare it gives 30 and not 40.
double lengthOf(const std::vector<Point>& pts) {
    return contourLength(pts);
}

void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(CutTabs, TwoTabsOnASquareMidSides) {
    // A fraction of the perimeter marks the centre of a tab. 0.125 × 40 = 5 gives a tab from 4 to
    // 6 on the bottom side, and 0.625 × 40 = 25 one from 24 to 26 on the top side, which runs
    // right to left. The two pieces share the other 36 mm.
    double fractions[] = {0.125, 0.625};
    TabCut cut = cutTabs(kSquare, true, fractions, 2);
    ASSERT_EQ(cut.tabs.size(), 2u);
    ASSERT_EQ(cut.pieces.size(), 2u);
    for (const auto& piece : cut.pieces) {
        EXPECT_NEAR(lengthOf(piece), 18, 1e-9);
    }
    for (const auto& tab : cut.tabs) {
        EXPECT_NEAR(lengthOf(tab), 2, 1e-9);
    }
    expectNear(cut.tabs[0].front(), {4, 0});
    expectNear(cut.tabs[0].back(), {6, 0});
    expectNear(cut.tabs[1].front(), {6, 10});
    expectNear(cut.tabs[1].back(), {4, 10});
}

TEST(CutTabs, MergingAndWrapping) {
    struct Case {
        const char* name;
        std::vector<double> fractions;
        double width;
        std::size_t tabs;
        std::vector<double> tabLengths;
        std::vector<double> pieceLengths;
    };
    // Tabs are compared as stretches of the 40 mm outline. Centres at 4 and 5 give 3 to 5 and 4 to
    // 6, which merge into 3 to 6, leaving 37. Fractions 0 and 1 mark the same place, so their tabs
    // coincide across the start. In every row the tabs and pieces together make up 40.
    const Case cases[] = {
        {"a tab at 0 runs across the first point", {0}, 2, 1, {2}, {38}},
        {"tabs closer than their width merge", {0.1, 0.125}, 2, 1, {3}, {37}},
        {"0 and 1 merge into one tab across the start", {0, 1}, 2, 1, {2}, {38}},
        {"fractions beyond the range act as 0 and 1", {-3, 4}, 2, 1, {2}, {38}},
        {"a width under 0.05 mm counts as 0.05", {0.5}, 0.01, 1, {0.05}, {39.95}},
        {"a width of half the perimeter cuts nothing", {0.5}, 20, 0, {}, {40}},
        {"no fractions cut nothing", {}, 2, 0, {}, {40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabCut cut = cutTabs(kSquare, true, c.fractions, c.width);
        ASSERT_EQ(cut.tabs.size(), c.tabs);
        for (std::size_t i = 0; i < c.tabLengths.size(); ++i) {
            EXPECT_NEAR(lengthOf(cut.tabs[i]), c.tabLengths[i], 1e-9);
        }
        ASSERT_EQ(cut.pieces.size(), c.pieceLengths.size());
        for (std::size_t i = 0; i < c.pieceLengths.size(); ++i) {
            EXPECT_NEAR(lengthOf(cut.pieces[i]), c.pieceLengths[i], 1e-9);
        }
    }
    // Uncut, a closed contour comes back returning to its start.
    TabCut whole = cutTabs(kSquare, true, {}, 2);
    // The fifth point repeats the first, so the piece can be followed as an open list without
    // losing the closing side.
    EXPECT_EQ(whole.pieces[0].size(), 5u);
    EXPECT_EQ(whole.pieces[0].back(), kSquare.front());
}

TEST(CutTabs, ShortContours) {
    const std::vector<Point> tiny{{0, 0}, {0.05, 0}};  // 0.1 mm closed
    double half[] = {0.5};
    // The width of 0.01 is first raised to 0.05, which is already half of the 0.1 mm perimeter, so
    // no tab is cut.
    TabCut nothing = cutTabs(tiny, true, half, 0.01);
    EXPECT_TRUE(nothing.tabs.empty());
    const std::vector<Point> six{{0, 0}, {3, 0}};  // perimeter 6 closed
    // The closed perimeter counts the way there and back, so a width of 3 is exactly half of 6 and
    // that limit itself cuts nothing.
    EXPECT_TRUE(cutTabs(six, true, half, 3).tabs.empty());
}

TEST(CutTabs, OpenContourClampsAtItsEnds) {
    const std::vector<Point> line{{0, 0}, {10, 0}};
    double atStart[] = {0};
    TabCut cut = cutTabs(line, false, atStart, 2);
    ASSERT_EQ(cut.tabs.size(), 1u);
    // Centred on the start, the tab would cover -1 to 1. An open contour has nothing to wrap onto,
    // so only 0 to 1 remains and the tab is half as long.
    EXPECT_NEAR(lengthOf(cut.tabs[0]), 1, 1e-9);
    ASSERT_EQ(cut.pieces.size(), 1u);
    expectNear(cut.pieces[0].front(), {1, 0});
    expectNear(cut.pieces[0].back(), {10, 0});
    // Uncut, an open contour returns unchanged, with no repeated start as a closed one has.
    TabCut whole = cutTabs(line, false, {}, 2);
    EXPECT_EQ(whole.pieces[0], line);
}

TEST(SubpathBetween, WrapsAndClamps) {
    // Positions are lengths along the outline and may pass the perimeter. 39 lies at (0, 1) on the
    // last side and 41 wraps to 1, at (1, 0), so the stretch passes through the first corner.
    auto across = subpathBetween(kSquare, true, 39, 41);
    EXPECT_NEAR(lengthOf(across), 2, 1e-9);
    expectNear(across.front(), {0, 1});
    expectNear(across.back(), {1, 0});

    // An end before the start does not run back to 12, which would be (10, 2). The stretch ends
    // where it begins, at 15, and still has at least two points.
    auto backwards = subpathBetween(kSquare, true, 15, 12);
    ASSERT_GE(backwards.size(), 2u);
    expectNear(backwards.front(), {10, 5});
    expectNear(backwards.back(), {10, 5});

    const std::vector<Point> line{{0, 0}, {10, 0}};
    // Both positions are limited to the ends, 0 and 10, giving the whole line.
    auto clamped = subpathBetween(line, false, -5, 50);
    EXPECT_EQ(clamped, line);
    EXPECT_TRUE(subpathBetween(std::vector<Point>{{1, 1}}, false, 0, 1).empty());
    // Two equal points have no length to measure along, so the result is empty even for a closed
    // contour.
    EXPECT_TRUE(subpathBetween(std::vector<Point>{{1, 1}, {1, 1}}, true, 0, 1).empty());
}

TEST(Perimeter, ClosedAndOpen) {
    // Closing adds the side from the last point back to the first, 10 mm here.
    EXPECT_EQ(perimeter(kSquare, true), 40);
    EXPECT_EQ(perimeter(kSquare, false), 30);
    EXPECT_EQ(contourLength(kSquare), 30);
    EXPECT_EQ(perimeter(std::vector<Point>{{3, 3}}, true), 0);
}

TEST(PointInPolygon, EdgesOfSmallerCoordinatesCountAsInside) {
    struct Case {
        Point p;
        bool inside;
    };
    // Edges at the smaller x or y are inside and those at the larger are outside. Two squares side
    // by side therefore never both claim a point on their common edge.
    for (Case c : {Case{{5, 5}, true}, Case{{0, 5}, true}, Case{{5, 0}, true}, Case{{10, 5}, false},
                   Case{{5, 10}, false}, Case{{-1, 5}, false}}) {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(pointInPolygon(kSquare, c.p.x, c.p.y), c.inside);
    }
    EXPECT_FALSE(pointInPolygon({}, 0, 0));
}

TEST(EvenOddInside, ListsTogetherMakeHoles) {
    const std::vector<std::vector<Point>> ring{kSquare, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}};
    // A point is inside when an odd number of lists contain it: (1, 5) lies in the outer square
    // only, (5, 5) in both.
    EXPECT_TRUE(evenOddInside(ring, 1, 5));
    EXPECT_FALSE(evenOddInside(ring, 5, 5));  // inside both: the hole
    EXPECT_FALSE(evenOddInside(ring, 12, 5));
    // A two-point list has no inside and does not flip the state.
    EXPECT_TRUE(evenOddInside({kSquare, {{0, 5}, {20, 5}}}, 5, 5));
    EXPECT_FALSE(evenOddInside({}, 0, 0));
}

TEST(InnerContourFlags, RingsAndEqualSquares) {
    std::vector<Contour> ring{{kSquare, true}, {{{2, 2}, {8, 2}, {8, 8}, {2, 8}}, true}};
    // The flags keep the order of the contours, one for each.
    EXPECT_EQ(innerContourFlags(ring), (std::vector<bool>{false, true}));
    std::vector<Contour> equal{{kSquare, true}, {kSquare, true}};
    // Equal contours must not mark each other as inner, or neither would remain as the outer one.
    EXPECT_EQ(innerContourFlags(equal), (std::vector<bool>{false, false}));
    // A line inside counts as inner; a contour inside an open one does not.
    std::vector<Contour> lineInside{{kSquare, true}, {{{3, 3}, {4, 4}}, false}};
    EXPECT_EQ(innerContourFlags(lineInside), (std::vector<bool>{false, true}));
    std::vector<Contour> openOuter{{kSquare, false}, {{{2, 2}, {3, 2}, {3, 3}}, true}};
    EXPECT_EQ(innerContourFlags(openOuter), (std::vector<bool>{false, false}));
    // An empty contour neither contains anything nor counts as inner, but it keeps its place so
    // that the flags still match the contours.
    std::vector<Contour> emptyOne{{{}, true}, {kSquare, true}};
    EXPECT_EQ(innerContourFlags(emptyOne), (std::vector<bool>{false, false}));
}

TEST(ContourParameters, PointAtAndNearest) {
    std::vector<Contour> contours{{kSquare, true}};
    // The whole part of a parameter picks the contour and the fraction the share of its perimeter.
    // 0.25 of 40 mm reaches (10, 0), while 1.5 would need a second contour.
    auto quarter = pointAtParameter(contours, 0.25);
    ASSERT_TRUE(quarter);
    expectNear(*quarter, {10, 0});
    EXPECT_FALSE(pointAtParameter(contours, 1.5));
    EXPECT_FALSE(pointAtParameter(contours, -0.5));

    // The nearest point is (5, 0), 5 mm along the 40, so u is 0.125. The distance of 1 is within
    // the limit of 2, whereas the centre of the square is 5 from every side and finds nothing.
    auto hit = nearestParameter(contours, {5, -1}, 2);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->u, 0.125, 1e-12);
    EXPECT_NEAR(hit->distance, 1, 1e-12);
    EXPECT_FALSE(nearestParameter(contours, {5, 5}, 2));

    std::vector<Contour> open{{{{0, 0}, {10, 0}}, false}, {{{0, 5}, {10, 5}}, false}};
    auto end = nearestParameter(open, {12, 0}, 5);
    ASSERT_TRUE(end);
    // The end of the first contour stays just below 1, because 1 itself would mean the start of
    // the second.
    EXPECT_DOUBLE_EQ(end->u, 0.999999);
    // Equal distances keep the earlier contour.
    auto tie = nearestParameter(open, {5, 2.5}, 5);
    ASSERT_TRUE(tie);
    // The point is 2.5 from both lines. Choosing the second would give 1.5.
    EXPECT_NEAR(tie->u, 0.5, 1e-12);
}

}  // namespace
}  // namespace pelkor::VectorOps

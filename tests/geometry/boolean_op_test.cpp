// boolean_op_test.cpp - Union, subtraction and intersection of element regions; result elements.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/region_fixtures.h"
#include "geometry/regions/boolean_op.h"
#include "geometry/regions/contour_area.h"
#include "geometry/shapes/element_from_contours.h"

namespace pelkor::VectorOps {
namespace {

using test::ellipse;
using test::rect;

// The squares share the 10 × 10 corner from (10, 10) to (20, 20). That gives 400 + 400 − 100 = 700
// for the union, 400 − 100 = 300 for either difference and 100 for the intersection.
const std::vector<DesignElement> kSquares{rect("A", 0, 0, 20, 20), rect("B", 10, 10, 20, 20)};

TEST(Boolean, OverlappingSquares) {
    struct Case {
        const char* op;
        double area;
        std::size_t contours;
    };
    for (Case c : {Case{"union", 700, 1}, Case{"subtract", 300, 1}, Case{"intersect", 100, 1},
                   Case{"weld", 700, 1}}) {
        SCOPED_TRACE(c.op);
        // The target id matters for subtraction, where it names the base. The other operations are
        // symmetric, so passing it to them changes nothing here.
        auto result = boolean(kSquares, c.op, std::string("A"));
        ASSERT_TRUE(result);
        EXPECT_NEAR(polygonArea(*result), c.area, 1e-6);
        EXPECT_EQ(result->size(), c.contours);
        for (const Contour& contour : *result) {
            EXPECT_TRUE(contour.closed);
            EXPECT_GT(contour.pts.size(), 2u);
        }
    }
}

TEST(Boolean, SubtractStartsFromTheTargetOrElseTheFirstRegion) {
    // Either order of subtraction leaves an area of 300, so the area cannot show which square was
    // the base; the bounds have to.
    auto fromB = boolean(kSquares, "subtract", std::string("B"));
    ASSERT_TRUE(fromB);
    EXPECT_NEAR(polygonArea(*fromB), 300, 1e-6);
    EXPECT_GT(test::boundsOf(*fromB).maxX, 29);  // B's far corner stays

    // A target that is an open line takes no part, so the base is A.
    std::vector<DesignElement> withLine{test::line("L", {0, 0}, {50, 50}), kSquares[0],
                                        kSquares[1]};
    // Although L is named as the target and comes first in the list, the base falls to the first
    // closed region. B − A would span x = 10 to 30 instead of 0 to 20.
    auto fromA = boolean(withLine, "subtract", std::string("L"));
    ASSERT_TRUE(fromA);
    EXPECT_NEAR(test::boundsOf(*fromA).minX, 0, 1e-9);
    EXPECT_NEAR(test::boundsOf(*fromA).maxX, 20, 1e-9);
}

// Two concentric circles of radius 20 and 10 give an outer contour and a hole, returned as two
// contours of one result.
TEST(Boolean, RingFromNestedEllipses) {
    std::vector<DesignElement> rings{ellipse("big", 0, 0, 40, 40),
                                     ellipse("small", 10, 10, 20, 20)};
    auto ring = boolean(rings, "subtract", std::string("big"));
    ASSERT_TRUE(ring);
    ASSERT_EQ(ring->size(), 2u);
    // These areas are unsigned and in ascending order, so the hole comes first. The tolerances are
    // wide because the circles are flattened into polygons, whose area differs a little from the
    // true circle's.
    auto areas = test::sortedAreas(*ring);
    EXPECT_NEAR(areas[1], 400 * std::numbers::pi, 5);
    EXPECT_NEAR(areas[0], 100 * std::numbers::pi, 3);
    // The hole runs the other way round, so the signed areas add up to the ring.
    EXPECT_NEAR(polygonArea(*ring), 300 * std::numbers::pi, 8);
}

TEST(Boolean, UnionCases) {
    // A union accepts a single region, unlike intersection and subtraction, which need two.
    auto single = boolean(std::vector{rect("A", 0, 0, 10, 10)}, "union");
    ASSERT_TRUE(single);
    ASSERT_EQ(single->size(), 1u);
    EXPECT_NEAR(polygonArea(*single), 100, 1e-9);

    auto disjoint =
        boolean(std::vector{rect("A", 0, 0, 10, 10), rect("B", 20, 0, 10, 10)}, "union");
    ASSERT_TRUE(disjoint);
    // Regions that do not touch stay separate contours within the one result.
    EXPECT_EQ(disjoint->size(), 2u);
}

// An empty optional means the operation had too few regions to run, which differs from a run that
// leaves no area. Open lines enclose nothing and are not counted, so a square and a line make only
// one region.
TEST(Boolean, TooFewClosedRegionsGiveNothing) {
    const DesignElement open = test::line("L", {0, 0}, {10, 10});
    EXPECT_FALSE(boolean(std::vector<DesignElement>{}, "union"));
    EXPECT_FALSE(boolean(std::vector{open}, "union"));
    EXPECT_FALSE(boolean(std::vector{rect("A", 0, 0, 10, 10)}, "intersect"));
    EXPECT_FALSE(boolean(std::vector{rect("A", 0, 0, 10, 10), open}, "intersect"));
    EXPECT_FALSE(boolean(std::vector{rect("A", 0, 0, 10, 10), open}, "subtract"));
}

TEST(Boolean, EmptyRegionsGiveAnEmptyList) {
    // The small square lies wholly inside the big one, so subtracting the big one leaves nothing.
    // The operation did run, so the result is present but has no contours.
    auto none = boolean(std::vector{rect("small", 5, 5, 2, 2), rect("big", 0, 0, 20, 20)},
                        "subtract", std::string("small"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    auto apart =
        boolean(std::vector{rect("A", 0, 0, 10, 10), rect("B", 20, 0, 10, 10)}, "intersect");
    ASSERT_TRUE(apart);
    EXPECT_TRUE(apart->empty());
}

// Within one element, area covered twice counts as outside. The squares of 100 each lose their
// shared 25, giving 75 + 75 = 150.
TEST(Boolean, OneElementsOverlappingSubpathsCancelUnderEvenOdd) {
    // Two 10 × 10 squares drawn in one path, overlapping by 5 × 5.
    const DesignElement e = test::pathElement(
        "P", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
    auto result = boolean(std::vector{e}, "union");
    ASSERT_TRUE(result);
    EXPECT_NEAR(polygonArea(*result), 150, 1e-6);
    // The unsigned sum rules out an outline with a hole: an outer contour of 175 and a hole of 25
    // also have a signed area of 150, but their unsigned areas add up to 200.
    double total = 0;
    for (double a : test::sortedAreas(*result)) {
        total += a;
    }
    EXPECT_NEAR(total, 150, 1e-6);
}

TEST(Boolean, SliversAreDropped) {
    // The rectangles share a strip 0.0002 mm wide.
    struct Case {
        // Only the height differs between the cases while the strip stays equally narrow, so it is
        // the area that decides what is dropped, not the width.
        double height;
        std::size_t contours;
    };
    for (Case c : {Case{0.25, 0}, Case{10, 1}}) {  // 0.00005 mm² goes, 0.002 mm² stays
        SCOPED_TRACE(c.height);
        const DesignElement b =
            test::pathElement("B", {{{9.9998, 0}, {20, 0}, {20, c.height}, {9.9998, c.height}}});
        auto strip = boolean(std::vector{rect("A", 0, 0, 10, 10), b}, "intersect");
        // Dropping the only contour still leaves a present, empty list, as for regions that do not
        // overlap.
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->size(), c.contours);
    }
}

TEST(Boolean, TextKeepsTheCountersOfItsLetters) {
    DesignElement text = test::box("text", "T", 10, 10, 40, 20);
    text.text = "AB";
    text.fontSize = 20;
    auto welded = boolean(std::vector{text}, "union");
    ASSERT_TRUE(welded);
    // A lower bound, because the exact number of contours depends on the font's outlines. Filling
    // in the counters would leave just the two letter shapes and fail this.
    EXPECT_GE(welded->size(), 3u);  // A with one counter, B with two
}

TEST(Boolean, ElementsBeyondTheCoordinateRangeTakeNoPart) {
    // At x = 200000 mm the second square is left out, so one region remains and the intersection
    // gives nothing. Had it taken part, two regions lying apart would have given a present, empty
    // list.
    auto result =
        boolean(std::vector{rect("A", 0, 0, 10, 10), rect("far", 2e5, 0, 10, 10)}, "intersect");
    EXPECT_FALSE(result);
}

TEST(ElementFromContours, OpenAndClosedResults) {
    // Mode, fill and layer differ from a plain rectangle's so that copying them shows in the
    // result; the rotation is set to show that it is not copied.
    DesignElement templ = rect("T", 0, 0, 5, 5);
    templ.mode = "cut";
    templ.fill = true;
    templ.layer = 3;
    templ.rotation = 30;

    // An open contour becomes a polyline. Its points are taken as final positions, so the rotation
    // is 0 and the box is fitted to them: from (1, 2) to (5, 7), a size of 4 × 5.
    auto polyline = elementFromContours({{{{1, 2}, {5, 7}}, false}}, templ, "Trim");
    ASSERT_TRUE(polyline);
    EXPECT_EQ(polyline->type, "polyline");
    ASSERT_TRUE(polyline->points);
    EXPECT_EQ(polyline->points->size(), 2u);
    EXPECT_FALSE(polyline->paths);
    EXPECT_EQ(polyline->name, "Trim");
    EXPECT_EQ(polyline->mode, "cut");
    EXPECT_TRUE(polyline->fill);
    EXPECT_EQ(polyline->layer, 3);
    EXPECT_EQ(polyline->rotation, 0);
    EXPECT_NE(polyline->id, templ.id);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // of the newly made id.
    EXPECT_EQ(polyline->id.rfind("el_", 0), 0u);
    EXPECT_EQ(polyline->x, 1);
    EXPECT_EQ(polyline->y, 2);
    EXPECT_EQ(polyline->w, 4);
    EXPECT_EQ(polyline->h, 5);

    // A closed contour makes the result a path. The second contour has a single point, which draws
    // nothing, and is left out of the sub-paths.
    auto path = elementFromContours({{{{0, 0}, {10, 0}, {10, 10}}, true}, {{{3, 3}}, false}}, templ,
                                    "Weld");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type, "path");
    ASSERT_TRUE(path->paths);
    EXPECT_EQ(path->paths->size(), 1u);
    EXPECT_FALSE(path->points);
    EXPECT_EQ(path->w, 10);

    // When no contour has enough points to draw, there is no element at all, just as for an empty
    // list.
    EXPECT_FALSE(elementFromContours({{{{3, 3}}, false}}, templ, "None"));
    EXPECT_FALSE(elementFromContours({}, templ, "None"));
}

}  // namespace
}  // namespace pelkor::VectorOps

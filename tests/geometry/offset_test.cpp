// offset_test.cpp - Outlines grown and shrunk with mitred, round and bevelled corners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/region_fixtures.h"
#include "geometry/regions/contour_area.h"
#include "geometry/regions/offset.h"

namespace pelkor::VectorOps {
namespace {

using test::rect;

constexpr double kPi = std::numbers::pi;

TEST(Offset, SquareGrownWithEachJoin) {
    struct Case {
        const char* join;
        double area;
        double tolerance;
    };
    // 10 × 10 grown by 2: the square, four 10 × 2 sides, and four corners.
    for (Case c : {Case{"miter", 196, 1e-6}, Case{"round", 180 + 4 * kPi, 0.1},
                   Case{"bevel", 196 - 4 * 2, 1e-6}, Case{"square", 180 + 4 * kPi, 0.1}}) {
        SCOPED_TRACE(c.join);
        auto grown = offset(std::vector{rect("R", 0, 0, 10, 10)}, c.join, 2);
        ASSERT_EQ(grown.size(), 1u);
        EXPECT_TRUE(grown[0].closed);
        EXPECT_NEAR(polygonArea(grown), c.area, c.tolerance);
        test::Bounds b = test::boundsOf(grown);
        EXPECT_NEAR(b.minX, -2, 0.01);
        EXPECT_NEAR(b.maxY, 12, 0.01);
        EXPECT_NEAR(b.width(), 14, 0.01);
        EXPECT_NEAR(b.height(), 14, 0.01);
    }
}

TEST(Offset, SelfTestAreas) {
    const std::vector<DesignElement> a{rect("A", 0, 0, 20, 20)};
    EXPECT_NEAR(polygonArea(offset(a, "miter", 2)), 576, 2);
    EXPECT_NEAR(polygonArea(offset(a, "miter", -2)), 256, 2);
    EXPECT_NEAR(polygonArea(offset(a, "round", 2)), 572.5663706143591, 3);
}

TEST(Offset, InsetsKeepSharpCornersAndCanConsumeTheShape) {
    for (const char* join : {"miter", "round", "bevel"}) {
        SCOPED_TRACE(join);
        auto inset = offset(std::vector{rect("R", 0, 0, 10, 10)}, join, -2);
        ASSERT_EQ(inset.size(), 1u);
        EXPECT_NEAR(polygonArea(inset), 36, 1e-6);
        test::Bounds b = test::boundsOf(inset);
        EXPECT_NEAR(b.minX, 2, 1e-6);
        EXPECT_NEAR(b.width(), 6, 1e-6);
        EXPECT_TRUE(offset(std::vector{rect("R", 0, 0, 10, 10)}, join, -5).empty());
        EXPECT_TRUE(offset(std::vector{rect("R", 0, 0, 10, 10)}, join, -7).empty());
    }
}

TEST(Offset, CornersOfAnLShapeFollowTheJoin) {
    // 300 mm², 80 mm of outline, five convex corners and one reflex corner at (10, 10).
    const DesignElement l =
        test::pathElement("L", {{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}});
    struct Case {
        const char* join;
        double distance;
        double area;
    };
    for (Case c :
         {// Growing: each convex corner adds its join, the reflex one overlaps 2 × 2.
          Case{"miter", 2, 300 + 160 + 5 * 4 - 4}, Case{"bevel", 2, 300 + 160 + 5 * 2 - 4},
          Case{"round", 2, 300 + 160 + 5 * kPi - 4},
          // Shrinking: the corners stay sharp, the reflex corner takes the join.
          Case{"miter", -2, 156}, Case{"bevel", -2, 156 + 2}, Case{"round", -2, 156 + 4 - kPi}}) {
        SCOPED_TRACE(std::string(c.join) + " " + std::to_string(c.distance));
        auto result = offset(std::vector{l}, c.join, c.distance);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_NEAR(polygonArea(result), c.area, 0.1);  // round joins are polygons
    }
}

TEST(Offset, RingGrowsOutwardAndItsHoleShrinks) {
    // An outer square with a square hole, both running the same way: the hole is a hole.
    const DesignElement ring = test::pathElement(
        "ring", {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
    struct Case {
        const char* join;
        double distance;
        double outer;
        double hole;
    };
    // The corners that take the join are the outer ones when growing and the hole's when
    // shrinking; the others stay sharp.
    for (Case c : {Case{"miter", 1, 22 * 22, 8 * 8}, Case{"bevel", 1, 22 * 22 - 2, 8 * 8},
                   Case{"round", 1, 22 * 22 - (4 - kPi), 8 * 8},
                   Case{"miter", -1, 18 * 18, 12 * 12}, Case{"bevel", -1, 18 * 18, 12 * 12 - 2},
                   Case{"round", -1, 18 * 18, 12 * 12 - (4 - kPi)}}) {
        SCOPED_TRACE(std::string(c.join) + " " + std::to_string(c.distance));
        auto result = offset(std::vector{ring}, c.join, c.distance);
        ASSERT_EQ(result.size(), 2u);
        auto areas = test::sortedAreas(result);
        EXPECT_NEAR(areas[0], c.hole, 0.05);  // round corners are polygons inside the arc
        EXPECT_NEAR(areas[1], c.outer, 0.05);
        EXPECT_NEAR(polygonArea(result), c.outer - c.hole, 0.1);
    }
}

TEST(Offset, OverlappingShapesMergeIntoOneOutline) {
    auto merged = offset(std::vector{rect("A", 0, 0, 10, 10), rect("B", 5, 5, 10, 10)}, "miter", 1);
    ASSERT_EQ(merged.size(), 1u);
    // The 175 mm² union, its 60 mm perimeter, six convex corners (+1) and two concave (−1).
    EXPECT_NEAR(polygonArea(merged), 175 + 60 + 6 - 2, 1e-6);
}

TEST(Offset, OpenLinesBecomeRoundCappedSlotsWhenGrowing) {
    const DesignElement l = test::line("L", {0, 0}, {10, 0});
    for (const char* join : {"miter", "round", "bevel"}) {
        SCOPED_TRACE(join);
        auto slot = offset(std::vector{l}, join, 1);
        ASSERT_EQ(slot.size(), 1u);
        EXPECT_NEAR(polygonArea(slot), 20 + kPi, 0.05);
        test::Bounds b = test::boundsOf(slot);
        EXPECT_NEAR(b.minX, -1, 0.01);
        EXPECT_NEAR(b.maxX, 11, 0.01);
        EXPECT_NEAR(b.height(), 2, 0.01);
        EXPECT_TRUE(offset(std::vector{l}, join, -1).empty());
    }
}

TEST(Offset, BevelledPolylineCutsItsOuterCorner) {
    DesignElement bend = test::box("polyline", "V", 0, 0, 1, 1);
    bend.points = test::pointFs({{0, 0}, {10, 0}, {10, 10}});
    // Two 10 × 2 strips overlapping in a 1 × 1 square, the corner triangle (½), and two
    // half-disc caps of radius 1.
    EXPECT_NEAR(polygonArea(offset(std::vector{bend}, "bevel", 1)), 40 - 1 + 0.5 + kPi, 0.05);
    EXPECT_NEAR(polygonArea(offset(std::vector{bend}, "miter", 1)), 40 - 1 + 1 + kPi, 0.05);
}

TEST(Offset, MitresBeyondTheLimitAreBevelled) {
    // The tip at (20, 0) is 5.7° sharp: its miter would reach 20 times the distance.
    const DesignElement spike = test::pathElement("S", {{{0, 0}, {20, 0}, {0, 2}}});
    auto mitred = offset(std::vector{spike}, "miter", 1);
    auto bevelled = offset(std::vector{spike}, "bevel", 1);
    ASSERT_EQ(mitred.size(), 1u);
    ASSERT_EQ(bevelled.size(), 1u);
    EXPECT_NEAR(test::boundsOf(mitred).maxX, 20 + 2 / std::hypot(20, 2), 1e-3);
    EXPECT_NEAR(test::boundsOf(mitred).maxX, test::boundsOf(bevelled).maxX, 1e-9);
    // The two blunt corners keep their miters: (0, 0) reaches (-1, -1).
    EXPECT_NEAR(test::boundsOf(mitred).minX, -1, 1e-9);
    EXPECT_NEAR(test::boundsOf(mitred).minY, -1, 1e-9);
    EXPECT_GT(polygonArea(mitred), polygonArea(bevelled));
}

TEST(Offset, NothingToDo) {
    const std::vector<DesignElement> r{rect("R", 0, 0, 10, 10)};
    EXPECT_TRUE(offset(r, "miter", 0.00005).empty());
    EXPECT_TRUE(offset(r, "miter", -0.00005).empty());
    EXPECT_TRUE(offset(r, "miter", NAN).empty());
    EXPECT_TRUE(offset(std::vector<DesignElement>{}, "miter", 2).empty());
}

TEST(Offset, ClosedOutlinePathFollowsTheFillRuleOfTheType) {
    EXPECT_FALSE(closedOutlinePath(test::line("L", {0, 0}, {1, 1})));
    auto region = closedOutlinePath(rect("R", 0, 0, 10, 10));
    ASSERT_TRUE(region);
    EXPECT_NEAR(polygonArea(region->contours()), 100, 1e-9);
}

}  // namespace
}  // namespace pelkor::VectorOps

// hatch_fill_test.cpp - Scan-line hatching: rows, directions, holes and degenerate input.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/regions/hatch_fill.h"

namespace pelkor::VectorOps {
namespace {

std::vector<Point> square(double x0, double y0, double size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

TEST(HatchLines, SquareRowsAlternateDirection) {
    auto segments = hatchLines({square(0, 0, 10)}, 1);
    ASSERT_EQ(segments.size(), 10u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        double y = 0.5 + double(i);
        EXPECT_NEAR(segments[i][0].y, y, 1e-9);
        EXPECT_EQ(segments[i][0].y, segments[i][1].y);
        bool leftToRight = i % 2 == 0;
        EXPECT_NEAR(segments[i][0].x, leftToRight ? 0 : 10, 1e-9);
        EXPECT_NEAR(segments[i][1].x, leftToRight ? 10 : 0, 1e-9);
    }
}

TEST(HatchLines, RingLeavesTheHoleOut) {
    // Outer 0..10, hole 3..7: rows at 3.5 … 6.5 cross it.
    auto segments = hatchLines({square(0, 0, 10), square(3, 3, 4)}, 1);
    ASSERT_EQ(segments.size(), 14u);
    std::size_t k = 0;
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        bool throughHole = row >= 3 && row <= 6;
        bool leftToRight = row % 2 == 0;
        if (!throughHole) {
            ++k;
            continue;
        }
        const auto& first = segments[k];
        const auto& second = segments[k + 1];
        k += 2;
        if (leftToRight) {
            EXPECT_EQ(first[0].x, 0);
            EXPECT_EQ(first[1].x, 3);
            EXPECT_EQ(second[0].x, 7);
        } else {
            // The right-hand stretch first, running right to left.
            EXPECT_EQ(first[0].x, 10);
            EXPECT_EQ(first[1].x, 7);
            EXPECT_EQ(second[0].x, 3);
            EXPECT_EQ(second[1].x, 0);
        }
    }
}

TEST(HatchLines, DegenerateInput) {
    struct Case {
        const char* name;
        std::vector<std::vector<Point>> polygons;
        double interval;
    };
    const Case cases[] = {
        {"no points", {}, 1},
        {"height at most half the interval", {{{0, 0}, {10, 0}, {10, 0.5}, {0, 0.5}}}, 1},
        {"interval of 0.01", {square(0, 0, 10)}, 0.01},
        {"interval not a number", {square(0, 0, 10)}, NAN},
        {"a lone line", {{{0, 0}, {10, 10}}}, 1},
        {"a sliver under 0.05 mm", {{{0, 0}, {0.04, 0}, {0.04, 10}, {0, 10}}}, 1},
        {"absurdly many rows", {square(0, 0, 1e9)}, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hatchLines(c.polygons, c.interval).empty());
    }
    EXPECT_EQ(hatchLines({square(0, 0, 1)}, 0.011).size(), 91u);
}

TEST(HatchLines, TwoPointListsStillSetTheVerticalExtent) {
    // The line from y = −10 moves the first row down to −9.5, below the square.
    auto segments = hatchLines({square(0, 0, 2), {{5, -10}, {5, -10}}}, 1);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_NEAR(segments[0][0].y, 0.5, 1e-9);
}

TEST(HatchLines, VertexOnARowCountsWhereTheOutlinePasses) {
    // A diamond with vertices on the rows' heights: the side vertices at y = 1.5 lie on a row.
    std::vector<Point> diamond{{1.5, 0}, {3, 1.5}, {1.5, 3}, {0, 1.5}};
    auto segments = hatchLines({diamond}, 1);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_NEAR(segments[1][0].x, 3, 1e-9);  // row 1 runs right to left across the full width
    EXPECT_NEAR(segments[1][1].x, 0, 1e-9);
}

}  // namespace
}  // namespace pelkor::VectorOps

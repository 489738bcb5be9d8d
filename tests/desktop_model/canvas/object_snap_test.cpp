// object_snap_test.cpp - The pull of a dragged box onto other objects' lines and the grid.
#include "desktop/model/canvas/object_snap.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pelkor {
namespace {

// The expected delta is signed, what to add to the moving line to reach the candidate; empty means
// nothing is in reach.
struct DeltaCase {
    const char* name;
    std::vector<double> moving;
    std::vector<double> candidates;
    double tolerance;
    std::optional<double> expected;
};

TEST(ObjectSnap, NearestSnapDeltaTakesTheSmallestDifferenceFirstMetOnTies) {
    // A later pair wins only if it is strictly closer. With 10 and 20 against 11 and 19 the
    // distances are both 1, and the first moving line decides for +1. The tolerance itself still
    // counts as in reach. A line already in place gives 0, which is not the same as no result.
    const std::vector<DeltaCase> cases = {
        {"right edge onto left edge", {40, 45.6, 51.2}, {52, 56, 60}, 1, 0.8},
        {"exactly the tolerance snaps", {10}, {12}, 2, 2},
        {"just above does not", {10}, {12.0001}, 2, std::nullopt},
        {"equal distances: first candidate", {10}, {9, 11}, 2, -1},
        {"equal distances: first candidate, reversed", {10}, {11, 9}, 2, 1},
        {"equal distances: first moving line", {10, 20}, {11, 19}, 2, 1},
        {"smaller wins over earlier", {10, 20}, {12, 20.5}, 3, 0.5},
        {"no moving lines", {}, {1}, 5, std::nullopt},
        {"no candidates", {1}, {}, 5, std::nullopt},
        {"already on a line", {5}, {5}, 1, 0},
    };
    for (const DeltaCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<double> d = nearestSnapDelta(c.moving, c.candidates, c.tolerance);
        ASSERT_EQ(d.has_value(), c.expected.has_value());
        if (d) {
            EXPECT_NEAR(*d, *c.expected, 1e-9);
        }
    }
}

// Objects and grid have separate tolerances. An axis on which nothing pulls is expected as 0.
struct OffsetCase {
    const char* name;
    std::vector<Rect> others;
    std::optional<double> grid;
    Rect moving;
    double objectTolerance;
    double gridTolerance;
    Point expected;
};

TEST(ObjectSnap, ObjectsFirstPerAxisThenTheGridForTheCorner) {
    const std::vector<OffsetCase> cases = {
        {"onto the other's left edge",
         {{52, 0, 8, 100}},
         std::nullopt,
         {40, 200, 11.2, 5},
         1,
         0,
         {0.8, 0}},
        {"grid only", {}, 2.5, {41.2, 10.4, 3, 3}, 0, 1.25, {-1.2, -0.4}},
        {"object in x, grid in y",
         {{52, 0, 8, 1000}},
         2.5,
         {40, 10.4, 11.2, 5},
         1,
         1.25,
         {0.8, -0.4}},
        {"centres line up", {{0, 0, 20, 20}}, std::nullopt, {5.5, 100, 10, 4}, 1, 0, {-0.5, 0}},
        {"a negative size is normalised",
         {{52, 0, 8, 100}},
         std::nullopt,
         {51.2, 200, -11.2, 5},
         1,
         0,
         {0.8, 0}},
        {"object tolerance 0", {{52, 0, 8, 100}}, std::nullopt, {40, 200, 11.2, 5}, 0, 0, {0, 0}},
        {"grid step 0", {}, 0.0, {41.2, 10.4, 3, 3}, 1, 1.25, {0, 0}},
        {"neither", {}, std::nullopt, {41.2, 10.4, 3, 3}, 1, 1.25, {0, 0}},
        {"halves round away from zero", {}, 2.0, {-3, 3, 1, 1}, 0, 1, {-1, 1}},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Point d =
            objectSnapOffset(c.others, c.grid, c.moving, c.objectTolerance, c.gridTolerance);
        // Differences such as 52 - 51.2 are not exact in binary, hence the small tolerance.
        EXPECT_NEAR(d.x, c.expected.x, 1e-9);
        EXPECT_NEAR(d.y, c.expected.y, 1e-9);
    }
}

}  // namespace
}  // namespace pelkor

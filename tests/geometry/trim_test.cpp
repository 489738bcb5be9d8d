// trim_test.cpp - Trimming a contour between the crossings around a picked place.
#include <gtest/gtest.h>

#include "geometry/regions/trim.h"

namespace pelkor::VectorOps {
namespace {

using Pieces = std::vector<std::vector<Point>>;

// Places on a contour are given as segment index plus fraction. Here the bottom is 0 to 1, the
// right side 1 to 2, the top 2 to 3 and the closing left side 3 to 4.
const std::vector<Point> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The line x = 5 crosses the bottom at parameter 0.5 and the top at 2.5.
const std::vector<Contour> kMiddleCut{{{{5, -5}, {5, 15}}, false}};

void expectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    // A wrong count returns from this helper before the loop can index past the end of `actual`.
    // It does not stop the calling test.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Crossings are computed in floating point, so coordinates are compared within a small
        // margin instead of exactly.
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9);
    }
}

TEST(Trim, SegmentParameters) {
    // The first argument is the number of segments: 4 includes the closing side of the square, 3
    // treats the same points as an open line.
    EXPECT_EQ(pointAtSegmentParameter(4, kSquare, 0.5), (Point{5, 0}));
    EXPECT_EQ(pointAtSegmentParameter(4, kSquare, 4), (Point{0, 0}));      // closed: back to start
    // Parameter 3.5 is half a segment past the end of the open line, so the last segment, running
    // from x = 10 to 0, is extended to -5.
    EXPECT_EQ(pointAtSegmentParameter(3, kSquare, 3.5), (Point{-5, 10}));  // extrapolated
    SegmentHit hit = nearestSegmentParameter(4, kSquare, {-1, 2});
    // The nearest side is the left one, segment 3, which runs down from (0, 10). At y = 2 it is
    // 0.8 of the way along, hence 3.8.
    EXPECT_DOUBLE_EQ(hit.u, 3.8);
    EXPECT_DOUBLE_EQ(hit.distance, 1);
    // With no segments to search, the parameter is 0.
    EXPECT_EQ(nearestSegmentParameter(0, kSquare, {3, 3}).u, 0);
}

TEST(Trim, ClosedSquareCutInTheMiddle) {
    struct Case {
        const char* name;
        Point picked;
        std::vector<Point> remaining;
    };
    const std::vector<Case> cases{
        {"left side", {0, 5}, {{5, 0}, {10, 0}, {10, 10}, {5, 10}}},
        {"right side", {10, 5}, {{5, 10}, {0, 10}, {0, 0}, {5, 0}}},
        // Before the first crossing: the stretch wraps back to the last one.
        {"bottom left, before every crossing", {2, 0}, {{5, 0}, {10, 0}, {10, 10}, {5, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pick at (0, 5) has parameter 3.5, past the last crossing at 2.5, so the stretch from
        // 2.5 over the start to 0.5 is removed. What remains runs from 0.5 to 2.5. A pick at (10,
        // 5) has 1.5 and removes exactly the other part.
        auto pieces = trimRemainder(kSquare, true, kMiddleCut, c.picked);
        ASSERT_TRUE(pieces);
        ASSERT_EQ(pieces->size(), 1u);
        expectPoints((*pieces)[0], c.remaining);
    }
}

TEST(Trim, TrimPieceGivesTheRemovedStretch) {
    auto result = trimPiece(kSquare, true, kMiddleCut, {0, 5});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->remaining.size(), 1u);
    // The removed stretch passes through the start corner (0, 0) and keeps the direction of the
    // contour, ending where the remaining piece begins.
    expectPoints(result->removed, {{5, 10}, {0, 10}, {0, 0}, {5, 0}});

    auto line = trimPiece(std::vector<Point>{{0, 0}, {30, 0}}, false,
                          {{{{10, -5}, {10, 5}}, false}, {{{20, -5}, {20, 5}}, false}}, {15, 0});
    ASSERT_TRUE(line);
    ASSERT_EQ(line->remaining.size(), 2u);
    expectPoints(line->removed, {{10, 0}, {20, 0}});
}

TEST(Trim, OpenLineCases) {
    const std::vector<Point> target{{0, 0}, {30, 0}};
    const std::vector<Contour> both{{{{10, -5}, {10, 5}}, false}, {{{20, -5}, {20, 5}}, false}};
    const std::vector<Contour> one{{{{10, -5}, {10, 5}}, false}};
    // The first cutter crosses at the very first point of the target, so no piece is left in front
    // of it.
    const std::vector<Contour> atStart{{{{0, -5}, {0, 5}}, false}, {{{20, -5}, {20, 5}}, false}};
    struct Case {
        const char* name;
        // The cases point at the vectors above, which therefore have to outlive them.
        const std::vector<Contour>* cutters;
        Point picked;
        Pieces remaining;
    };
    const std::vector<Case> cases{
        {"middle between two cuts", &both, {15, 0}, {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}}},
        {"before a single cut", &one, {5, 0}, {{{10, 0}, {30, 0}}}},
        {"after a single cut", &one, {25, 0}, {{{0, 0}, {10, 0}}}},
        {"crossed at its first point", &atStart, {5, 0}, {{{20, 0}, {30, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An open line does not wrap. With a single crossing at x = 10, a pick at 5 removes
        // everything back to the start and a pick at 25 everything up to the end.
        auto pieces = trimRemainder(target, false, *c.cutters, c.picked);
        ASSERT_TRUE(pieces);
        ASSERT_EQ(pieces->size(), c.remaining.size());
        for (std::size_t i = 0; i < c.remaining.size(); ++i) {
            expectPoints((*pieces)[i], c.remaining[i]);
        }
    }
}

TEST(Trim, NothingToTrim) {
    // This cutter stops inside the square, so it crosses the bottom and never reaches the top. One
    // crossing does not bound a stretch on a closed contour.
    const std::vector<Contour> once{{{{5, -5}, {5, 5}}, false}};
    EXPECT_FALSE(trimRemainder(kSquare, true, once, {0, 5}));  // a closed square crossed once
    EXPECT_FALSE(trimRemainder(std::vector<Point>{{0, 0}, {30, 0}}, false, {}, {5, 0}));
    // A single point has no segment that could be crossed.
    EXPECT_FALSE(trimRemainder(std::vector<Point>{{0, 0}}, false, kMiddleCut, {0, 0}));
    EXPECT_FALSE(trimPiece(kSquare, true, {}, {0, 5}));
    // Parallel overlapping segments record no crossing.
    EXPECT_FALSE(trimRemainder(std::vector<Point>{{0, 0}, {30, 0}}, false,
                               {{{{5, 0}, {25, 0}}, false}}, {15, 0}));
}

TEST(Trim, CrossingsAtOnePointCountOnce) {
    // Two cutter segments meet on the target at x = 10; a second cutter crosses at x = 20.
    const std::vector<Contour> cutters{{{{5, -5}, {10, 0}, {15, -5}}, false},
                                       {{{20, -5}, {20, 5}}, false}};
    // The pick at x = 15 lies between the two distinct crossings, so the pieces end at 10 and
    // start again at 20.
    auto pieces = trimRemainder(std::vector<Point>{{0, 0}, {30, 0}}, false, cutters, {15, 0});
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), 2u);
    EXPECT_NEAR((*pieces)[0].back().x, 10, 1e-9);
    EXPECT_NEAR((*pieces)[1].front().x, 20, 1e-9);
}

TEST(Trim, FigureEightTrimsAtItsOwnCrossing) {
    // A bow tie: its first and third segments cross at (5, 5).
    const std::vector<Point> bow{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    // No cutter is given, so the contour's own crossing supplies both ends, at parameters 0.5 and
    // 2.5. The pick at (10, 5) has 1.5 and removes the stretch between them, leaving a loop that
    // starts and ends at (5, 5).
    auto pieces = trimRemainder(bow, true, {}, {10, 5});
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), 1u);
    expectPoints((*pieces)[0], {{5, 5}, {0, 10}, {0, 0}, {5, 5}});
}

TEST(Trim, CutterEndingJustShortOfTheTargetStillCrosses) {
    // The cutter ends 1e-10 mm short of the target's second segment.
    const std::vector<Point> target{{0, 0}, {10, 0}, {10, 10}};
    const std::vector<Contour> cutter{{{{5, 5}, {10 - 1e-10, 5}}, false}};
    // The crossing counts as parameter 1.5 and the pick at (10, 8) is at 1.8, so the end of the
    // line goes and the rest stops at (10, 5).
    auto pieces = trimRemainder(target, false, cutter, {10, 8});
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), 1u);
    expectPoints((*pieces)[0], {{0, 0}, {10, 0}, {10, 5}});
}

TEST(Trim, CrossingJustBeforeASegmentStartIsClampedToIt) {
    // At x = -5e-9 the cutter meets the target's line 5e-10 of a segment before its start.
    const std::vector<Contour> cutters{{{{-5e-9, -5}, {-5e-9, 5}}, false},
                                       {{{20, -5}, {20, 5}}, false}};
    auto pieces = trimRemainder(std::vector<Point>{{0, 0}, {30, 0}}, false, cutters, {5, 0});
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), 1u);  // nothing before a crossing at 0
    // The removed stretch runs from the start to the cut at x = 20, so only the last 10 units
    // remain.
    expectPoints((*pieces)[0], {{20, 0}, {30, 0}});
}

TEST(Trim, ShortPiecesAreDroppedFromTheResult) {
    const std::vector<Contour> nearEnd{{{{29.99, -5}, {29.99, 5}}, false}};
    auto result = trimPiece(std::vector<Point>{{0, 0}, {30, 0}}, false, nearEnd, {10, 0});
    // A result with no remaining pieces differs from no result: the crossing at 29.99 was found
    // and the stretch before it removed.
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->remaining.empty());  // 0.01 mm is under 0.05 mm
}

}  // namespace
}  // namespace pelkor::VectorOps

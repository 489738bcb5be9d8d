// cut_order_test.cpp - Section order, groups, direction sorts, nearest neighbour and inner first.
#include "gcode/order/cut_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gcode/order/containment_map.h"
#include "gcode/order/nearest_walk.h"

namespace pelkor::Gcode {
namespace {

// A 1 × 1 rectangle centred on (cx, cy): its centroid is (cx, cy).
DesignElement at(const std::string& id, double cx, double cy) {
    DesignElement e;
    e.id = id;
    e.type = "rect";
    // x and y name a corner, so half the unit size comes off to put the middle at the given point.
    e.x = cx - 0.5;
    e.y = cy - 0.5;
    e.w = 1;
    e.h = 1;
    return e;
}

DesignElement box(const std::string& id, double x, double y, double w, double h) {
    // Borrows the id and the rect type from at(), then replaces its placement and size in full;
    // here x and y are the corner, not the centre.
    DesignElement e = at(id, 0, 0);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

std::vector<std::string> ids(const std::vector<DesignElement>& elements) {
    std::vector<std::string> out;
    for (const DesignElement& e : elements) {
        out.push_back(e.id);
    }
    return out;
}

using Ids = std::vector<std::string>;

TEST(CutOptimize, DefaultsAndNonReorderingFieldsKeepTheOrder) {
    // The order is neither sorted by x nor nearest first, which would give b, c, a, so any
    // reordering would show.
    const std::vector<DesignElement> elements = {at("a", 30, 0), at("b", 10, 0), at("c", 20, 5)};
    EXPECT_EQ(CutOptimize::defaults(), CutOptimize());
    EXPECT_TRUE(CutOptimize::defaults().orderByLayer);
    CutOptimize options;
    options.bidirectional = true;
    options.bestStart = true;
    options.chooseCorners = true;
    options.removeOverlaps = true;
    EXPECT_EQ(ids(orderGroupElements(elements, CutOptimize::defaults())), ids(elements));
    EXPECT_EQ(ids(orderGroupElements(elements, options)), ids(elements));
}

TEST(CutOrder, NearestNeighbourWithAndWithoutTheTurnPenalty) {
    CutOptimize travel;
    travel.reduceTravel = true;
    // The walk starts at the origin: b is 5 away, then a is 5 further on, then c.
    EXPECT_EQ(ids(orderWithinBlock({at("a", 10, 0), at("b", 5, 0), at("c", 20, 0)}, travel)),
              (Ids{"b", "a", "c"}));

    const std::vector<DesignElement> three = {at("p1", 1, 0), at("p5", 5, 0), at("m2", -2, 0)};
    // From p1, m2 is 3 away and p5 is 4, so plain distance turns back to m2.
    EXPECT_EQ(ids(orderWithinBlock(three, travel)), (Ids{"p1", "m2", "p5"}));
    CutOptimize turns;
    turns.reduceTurns = true;
    // Going back to m2 reverses the heading, so its 3 counts as 6 and p5 wins with 4.
    EXPECT_EQ(ids(orderWithinBlock(three, turns)), (Ids{"p1", "p5", "m2"}));

    // Blocks go the same way.
    std::vector<Block> blocks = {{three[0]}, {three[1]}, {three[2]}};
    std::vector<Block> ordered = nearestNeighbourOrder(blocks, true);
    EXPECT_EQ(ordered[1][0].id, "p5");
    EXPECT_EQ(nearestNeighbourOrder(blocks, false)[1][0].id, "m2");
}

TEST(CutOrder, CloseCandidatesAreNeverPenalised) {
    // x1 → x2 heads up; b lies 0.045 mm from x2 and slightly behind, c 0.07 mm ahead. Doubled,
    // b would lose to c; within 0.05 mm it counts its own distance.
    CutOptimize turns;
    turns.reduceTurns = true;
    // From x1, b is about 1.0005 away and x2 exactly 1, so the walk reaches x2 first and sets the
    // upward heading that the case needs.
    const std::vector<DesignElement> elements = {at("c", 0.5, 1.07), at("b", 0.545, 0.9995),
                                                 at("x2", 0.5, 1), at("x1", 0.5, 0)};
    EXPECT_EQ(ids(orderWithinBlock(elements, turns)), (Ids{"x1", "x2", "b", "c"}));
}

TEST(CutOrder, DirectionsAreStable) {
    struct Case {
        std::int64_t direction;
        Ids expected;
    };
    const std::vector<DesignElement> elements = {at("a", 10, 5), at("b", 10, 1), at("c", 3, 9)};
    // Directions 1 and 2 sort by x, rising and falling; a and b tie at 10 and keep their input
    // order both times. Directions 3 and 4 do the same by y, where b is 1, a is 5 and c is 9.
    const std::vector<Case> cases = {
        {1, {"c", "a", "b"}}, {2, {"a", "b", "c"}}, {3, {"b", "a", "c"}},
        {4, {"c", "a", "b"}}, {7, {"c", "a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        CutOptimize options;
        options.direction = c.direction;
        options.reduceTravel = true;  // a direction wins over nearest neighbour
        EXPECT_EQ(ids(orderWithinBlock(elements, options)), c.expected);
    }
}

TEST(CutOrder, GroupsStayTogether) {
    DesignElement a = at("A", 50, 0);
    a.groupId = "g";
    DesignElement b = at("B", 10, 0);
    DesignElement c = at("C", 1, 0);
    c.groupId = "g";
    DesignElement d = at("D", 5, 0);
    // An empty group id counts as no group, so D gets a block of its own just as B does.
    d.groupId = "";
    std::vector<Block> blocks = blocksByGroupId({a, b, c, d});
    ASSERT_EQ(blocks.size(), 3u);
    // C joins the block that A opened, ahead of B, although B comes before it in the input.
    EXPECT_EQ(ids(blocks[0]), (Ids{"A", "C"}));
    EXPECT_EQ(ids(blocks[1]), (Ids{"B"}));
    EXPECT_EQ(ids(blocks[2]), (Ids{"D"}));

    // Sorted singly, C at x 1 would be cut first; its block's centroid holds it back behind D and
    // B.
    CutOptimize options;
    options.orderByGroup = true;
    options.direction = 1;
    // Block centroids x: [A, C] 25.5, [B] 10, [D] 5; inside the group C (1) before A (50).
    EXPECT_EQ(ids(orderGroupElements({a, b, c, d}, options)), (Ids{"D", "B", "C", "A"}));
}

TEST(CutOrder, InnerFirst) {
    DesignElement square = box("square", 0, 0, 100, 100);
    DesignElement circle = box("circle", 10, 10, 5, 5);
    circle.type = "ellipse";
    DesignElement outside = at("outside", 200, 200);
    CutOptimize options;
    options.innerFirst = true;
    // The circle's centre (12.5, 12.5) lies in the square, so it goes first. Nothing holds the
    // other two, which keep their input order.
    EXPECT_EQ(ids(orderGroupElements({square, outside, circle}, options)),
              (Ids{"circle", "square", "outside"}));

    // Concentric: each holds the other's centroid, both have depth 1 and keep their order.
    DesignElement big = box("big", 0, 0, 10, 10);
    DesignElement small = box("small", 4, 4, 2, 2);
    auto depths = containmentMap(std::vector<DesignElement>{big, small});
    EXPECT_EQ(depths["big"], 1);
    EXPECT_EQ(depths["small"], 1);
    EXPECT_EQ(ids(orderGroupElements({big, small}, options)), (Ids{"big", "small"}));

    // An open contour holds nothing.
    DesignElement line = box("line", -50, 50, 200, 0);
    line.type = "line";
    DesignElement dot = at("dot", 50, 60);
    auto lineDepths = containmentMap(std::vector<DesignElement>{line, dot});
    EXPECT_EQ(lineDepths["dot"], 0);
    EXPECT_EQ(lineDepths["line"], 0);

    // Nested three deep: innermost first.
    DesignElement mid = box("mid", 10, 10, 30, 30);
    // The centre of mid, (25, 25), lies outside core, which ends at 22, so holding runs one way
    // here and the depths are 0, 1 and 2.
    DesignElement core = box("core", 18, 18, 4, 4);
    EXPECT_EQ(ids(orderGroupElements({square, mid, core}, options)),
              (Ids{"core", "mid", "square"}));
}

TEST(CutOrder, SectionsLeftToRightByTheirFirstElement) {
    // The second elements are placed to mislead: by smallest x (0 against 10) or by mean x (150
    // against 255) this section would come first. Only the first elements, 300 against 10, put the
    // other one ahead.
    LayerSection right{std::nullopt, {at("r1", 300, 0), at("r2", 0, 0)}};
    LayerSection left{std::nullopt, {at("l1", 10, 0), at("l2", 500, 0)}};
    CutOptimize options;
    std::vector<LayerSection> kept = optimizeCutOrder({right, left}, options);
    EXPECT_EQ(kept[0].elements[0].id, "r1");
    options.orderByLayer = false;
    std::vector<LayerSection> sorted = optimizeCutOrder({right, left}, options);
    EXPECT_EQ(sorted[0].elements[0].id, "l1");
    EXPECT_EQ(sorted[1].elements[0].id, "r1");
}

// The plain quadratic nearest-neighbour walk, to check the grid against.
std::vector<std::size_t> referenceWalk(const std::vector<Point>& pts, bool penalty) {
    std::vector<std::size_t> remaining(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        remaining[i] = i;
    }
    std::vector<std::size_t> order;
    // c is the current point and p the one before it; c - p is the heading. Both start at the
    // origin, and the first step is never penalised because there is no heading yet.
    Point c{0, 0};
    Point p{0, 0};
    bool first = true;
    while (!remaining.empty()) {
        std::size_t bestAt = 0;
        if (remaining.size() > 1) {
            double best = 0;
            for (std::size_t k = 0; k < remaining.size(); ++k) {
                Point v = pts[remaining[k]] - c;
                Point m = c - p;
                double d = length(v);
                // A negative dot product means a turn of more than 90 degrees, which doubles the
                // distance. Steps of 0.05 or less are exempt, which also keeps the two divisions
                // away from zero.
                if (penalty && !first && length(v) > 0.05 && length(m) > 0.05 &&
                    dot(v * (1 / length(v)), m * (1 / length(m))) < 0) {
                    d *= 2;
                }
                // The strict comparison leaves a tie with the earliest candidate, hence the lowest
                // index.
                if (k == 0 || d < best) {
                    best = d;
                    bestAt = k;
                }
            }
        }
        std::size_t item = remaining[bestAt];
        // Erasing keeps the rest in ascending order; swapping in the last item would be quicker
        // but would change which point wins a tie.
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(bestAt));
        order.push_back(item);
        // p must take the old point before c moves on, or the heading would be zero.
        p = c;
        c = pts[item];
        first = false;
    }
    return order;
}

TEST(NearestWalk, AgreesWithTheQuadraticWalk) {
    // A fixed seed gives the same points on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Whole-number coordinates make ties common; some rounds are clustered or on a line.
        std::uniform_int_distribution<int> coordinate(-20, round % 3 == 0 ? 20 : 200);
        std::vector<Point> pts;
        for (int i = 0; i < 300; ++i) {
            double x = coordinate(random);
            double y = round % 4 == 1 ? 0.0 : static_cast<double>(coordinate(random));
            pts.push_back({x, y});
        }
        for (bool penalty : {false, true}) {
            // The orders must match index for index, so the grid search has to settle ties as the
            // plain walk does.
            EXPECT_EQ(nearestWalk(pts, pts, Point{0, 0}, penalty).order,
                      referenceWalk(pts, penalty));
        }
    }
}

TEST(NearestWalk, PointsThatAreNotFiniteComeLast) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Point> pts = {{nan, 0}, {5, 0}, {1, 0}};
    // Index 0 has no usable distance, so it waits until 1 and 5 have been visited in order of
    // distance.
    EXPECT_EQ(nearestWalk(pts, pts, Point{0, 0}, false).order, (std::vector<std::size_t>{2, 1, 0}));
    EXPECT_TRUE(nearestWalk({}, {}, Point{0, 0}, true).order.empty());
}

TEST(NearestWalk, FarApartPointsStayDefined) {
    // Coordinates whose differences overflow must not upset the grid.
    std::vector<Point> pts = {{1e308, 0}, {-1e308, 5}, {3, 4}, {-1e308, -1e308}};
    std::vector<std::size_t> order = nearestWalk(pts, pts, Point{0, 0}, true).order;
    // With overflowing distances no particular order is expected, so sorting reduces the check to
    // each index appearing exactly once.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
    // (3, 4) is 5 from the origin and the rest are immensely far, so the first step is still
    // certain.
    EXPECT_EQ(nearestWalk(pts, pts, Point{0, 0}, false).order.front(), 2u);

    std::vector<DesignElement> far = {box("a", 1e300, 0, 10, 10), box("b", -1e300, 0, 1e300, 5),
                                      at("c", 5, 5)};
    auto depths = containmentMap(far);
    // The depths themselves are not checked, just that each element gets an entry.
    EXPECT_EQ(depths.size(), 3u);
}

}  // namespace
}  // namespace pelkor::Gcode
